#ifndef KESPCTACTICCIRCITEM_H
#define KESPCTACTICCIRCITEM_H

#include <QColor>
#include <QGraphicsEllipseItem>

#include "kespITacticItem.h"

// A numbered player disc of the tactic board, dragged with the left button.
class kespCTacticCircItem : public QGraphicsEllipseItem, public kespITacticItem
{
public:
    kespCTacticCircItem(int diameter, QColor fill, QColor outline, int number, QGraphicsItem* parent = nullptr);
    ~kespCTacticCircItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget = nullptr) override;
    int getNumber() override;

    int getDiameter() const { return m_diameter; }

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int m_number;
    int m_diameter;
};

// Pen and number font shared by the two token shapes.
QPen kespTacticTokenPen(int size, const QColor& outline);
QFont kespTacticNumberFont(int size);

#endif // KESPCTACTICCIRCITEM_H
