#ifndef KESPCTACTICWIDGET_H
#define KESPCTACTICWIDGET_H

#include <QPointer>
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

    // The bar that the host lays over this widget's left edge. The board
    // keeps a strip of the bar's width free there and fits itself, 16:9,
    // into the rest, so that no token lies under the bar. Null: no strip.
    void setControlBar(QWidget* bar);
    // The width of the strip kept free for the bar (0 without one).
    int reservedWidth() const;

public slots:
    // Court size, ball and tokens from the preset, which stays the caller's.
    // Null does nothing.
    void setTacticSetting(kespCTacticSetting* setting);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutBoard();

    QBoxLayout* m_layout;
    kespCTacticBoard* m_board;
    float m_aspectWidth;
    float m_aspectHeight;
    QPointer<QWidget> m_controlBar;
};

#endif // KESPCTACTICWIDGET_H
