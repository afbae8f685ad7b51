#ifndef KESPCGRAPHICSARCITEM_H
#define KESPCGRAPHICSARCITEM_H

#include <QColor>
#include <QGraphicsEllipseItem>
#include <QPointF>

// An open arc of a circle, tilted about its horizontal axis in perspective
// by the height/width ratio it is given, painted with a colour that fades
// to white towards its lower part.
class kespCGraphicsArcItem : public QGraphicsEllipseItem
{
public:
    kespCGraphicsArcItem(double x, double y, double width, double height, QGraphicsItem* parent = nullptr);
    ~kespCGraphicsArcItem() override;

    // (0, 0) means no centre: setRect then places the circle at (x, y).
    void setCenter(QPointF center);
    // The colour of the upper part; its alpha is always 200.
    void setColor(QColor color);
    // A circle of diameter width; height / width sets the tilt.
    void setRect(double x, double y, double width, double height);
    void applyTransformation();

    QPointF getCenter() const { return m_center; }
    double getRatio() const { return m_ratio; }
    QColor getColor() const { return m_color; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPointF m_center;
    double m_ratio;
    QColor m_color;
};

#endif // KESPCGRAPHICSARCITEM_H
