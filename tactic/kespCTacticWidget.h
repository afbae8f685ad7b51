#ifndef KESPCTACTICWIDGET_H
#define KESPCTACTICWIDGET_H

#include <QWidget>

#include "kespIConstants.h"

class QBoxLayout;
class kespCTacticBoard;
class kespCTacticSetting;

// The tactic-board page of the player: a black area that keeps the board at
// 16:9 in its middle, whatever the size of the video area. The only entry
// point of the board for the rest of the application.
class kespCTacticWidget : public QWidget
{
    Q_OBJECT
public:
    explicit kespCTacticWidget(QWidget* parent = nullptr);
    ~kespCTacticWidget() override;

    // Starts the board again on the half court of the sport; 9 (not
    // defined) and the current sport leave it as it is.
    void setSports(kespIConstants::KESPSPORTS sport);
    // Full court when true, half court when false, tokens back at the new
    // court's defaults; nothing when the court already has that size.
    void toggleFullCourt(bool full);
    // The board now as a new preset that the caller owns; never null.
    kespCTacticSetting* getTacticSetting();

    kespCTacticBoard* getTacticBoard() const { return m_board; }

public slots:
    // Court size, ball and tokens from the preset, which stays the caller's.
    // Null does nothing.
    void setTacticSetting(kespCTacticSetting* setting);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_layout;
    kespCTacticBoard* m_board;
    float m_aspectWidth;
    float m_aspectHeight;
};

#endif // KESPCTACTICWIDGET_H
