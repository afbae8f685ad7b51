#ifndef KESPCTACTICBALLITEM_H
#define KESPCTACTICBALLITEM_H

#include <QGraphicsPixmapItem>

// The ball of the tactic board: a square picture of the sport's ball,
// dragged with the left button.
class kespCTacticBallItem : public QGraphicsPixmapItem
{
public:
    enum BALLTYPE : int {
        SOCCER = 0,
        HANDBALL = 1,
        BASKETBALL = 2
    };

    kespCTacticBallItem(BALLTYPE type, int size, QGraphicsItem* parent = nullptr);
    ~kespCTacticBallItem() override;

    void createPixmap();

    BALLTYPE getBallType() const { return m_ballType; }
    int getSize() const { return m_size; }
    // Resource path of a ball type's picture; unknown types get the handball.
    static QString pictureFile(int type);

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int m_size;
    BALLTYPE m_ballType;
};

#endif // KESPCTACTICBALLITEM_H
