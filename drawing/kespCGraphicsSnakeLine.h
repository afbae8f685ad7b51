#ifndef KESPCGRAPHICSSNAKELINE_H
#define KESPCGRAPHICSSNAKELINE_H

#include <QGraphicsLineItem>

// A line drawn as a wave from its end point back towards its start, with
// the item's pen; a dashed pen draws the wave in pieces.
class kespCGraphicsSnakeLine : public QGraphicsLineItem
{
public:
    explicit kespCGraphicsSnakeLine(QGraphicsItem* parent = nullptr);
    ~kespCGraphicsSnakeLine() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

#endif // KESPCGRAPHICSSNAKELINE_H
