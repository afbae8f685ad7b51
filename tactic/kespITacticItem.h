#ifndef KESPITACTICITEM_H
#define KESPITACTICITEM_H

class QGraphicsItem;

// A numbered token of the tactic board. The scene reaches it from a
// QGraphicsItem by a dynamic cast; tokens are always deleted as
// QGraphicsItem, never through this interface.
class kespITacticItem
{
public:
    virtual int getNumber() = 0;

protected:
    ~kespITacticItem() = default;
};

// The rule every movable board item follows after the base item has moved
// it: keep it at least 2 pixels inside the scene's edges, measured with the
// item's bounding rectangle. An item outside a scene is left alone.
void kespKeepTacticItemInScene(QGraphicsItem* item);

#endif // KESPITACTICITEM_H
