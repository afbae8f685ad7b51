#ifndef KESPCTACTICBOARD_H
#define KESPCTACTICBOARD_H

#include <QGraphicsView>

#include "kespIConstants.h"

class kespCTacticScene;
class kespCTacticSetting;

// The graphics view of the tactic board: shows the current tactic scene
// fitted to the view, without scroll bars and without wheel zoom. A change
// of sport replaces the scene and starts again from the half court.
class kespCTacticBoard : public QGraphicsView
{
public:
    explicit kespCTacticBoard(QWidget* parent = nullptr);
    ~kespCTacticBoard() override;

    // The value 9 (not defined) and the current sport are ignored.
    void setSports(kespIConstants::KESPSPORTS sport);
    void updateTacticScene();
    // Null does nothing; the preset stays the caller's.
    void setTacticSetting(kespCTacticSetting* setting);
    // A new preset of the board (the caller owns it); null without a scene.
    kespCTacticSetting* getTacticSetting();
    // Switches the court; the tokens go back to the new court's defaults.
    void toggleFullCourt(bool full);

    kespIConstants::KESPSPORTS getSports() const { return m_sport; }
    kespCTacticScene* getTacticScene() const { return m_scene; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void fitScene(Qt::AspectRatioMode mode);

    kespCTacticScene* m_scene;
    kespIConstants::KESPSPORTS m_sport;
};

#endif // KESPCTACTICBOARD_H
