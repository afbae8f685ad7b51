#ifndef KESPCGRAPHICSELLIPSEITEM_H
#define KESPCGRAPHICSELLIPSEITEM_H

#include <QGraphicsEllipseItem>
#include <QPointF>

// An ellipse that can be placed by its centre.
class kespCGraphicsEllipseItem : public QGraphicsEllipseItem
{
public:
    kespCGraphicsEllipseItem();
    ~kespCGraphicsEllipseItem() override;

    // (0, 0) means no centre.
    void setCenter(QPointF center);
    // Centred on the centre when one is set, else at (x, y).
    void setRect(double x, double y, double width, double height);

    QPointF getCenter() const { return m_center; }

private:
    QPointF m_center;
};

#endif // KESPCGRAPHICSELLIPSEITEM_H
