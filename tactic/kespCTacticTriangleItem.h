#ifndef KESPCTACTICTRIANGLEITEM_H
#define KESPCTACTICTRIANGLEITEM_H

#include <QColor>
#include <QGraphicsPolygonItem>

#include "kespITacticItem.h"

// A numbered player triangle (the second team in handball): dragged with the
// left button; each right-button press turns it by 45 degrees in place.
class kespCTacticTriangleItem : public QGraphicsPolygonItem, public kespITacticItem
{
public:
    kespCTacticTriangleItem(int side, QColor fill, QColor outline, int number, QGraphicsItem* parent = nullptr);
    ~kespCTacticTriangleItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget = nullptr) override;
    int getNumber() override;

    int getSide() const { return m_side; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int m_number;
    int m_side;
};

#endif // KESPCTACTICTRIANGLEITEM_H
