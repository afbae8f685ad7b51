#ifndef KESPCDRAWMAINCONTROLBAR_H
#define KESPCDRAWMAINCONTROLBAR_H

#include <QColor>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QIcon>
#include <QPoint>

#include "kespCPushButton.h"
#include "kespCQtAVGraphicsPaint.h"

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class kespCColorMenu;
class kespCGenericMenu;
class kespCGenericMenuButton;
class kespCGenericMultiButton;

// The tool bar beside the drawing view: colour, line style and pen size,
// the tools, undo and clear (drawing variant) or the controls of an
// animation recording (animation variant). It does not know the view: it
// emits its choices and takes back the size of the view's undo stack; the
// video container wires the two together.
class kespCDrawMainControlBar : public QGroupBox
{
    Q_OBJECT
public:
    enum FUNCTIONALITY : int {
        FUNC_DRAWING = 0,
        FUNC_ANIMATION = 1
    };
    enum CONTROLLAY : int {
        LAYOUT_HORIZONTAL = 0,
        LAYOUT_VERTICAL = 1
    };

    kespCDrawMainControlBar(FUNCTIONALITY functionality, CONTROLLAY layout, QWidget* parent);
    ~kespCDrawMainControlBar() override;

    QColor getCurrentColor() const { return m_color; }
    Qt::PenStyle getCurrentLineStyle() const { return m_lineStyle; }
    // The step, 1 to 3.
    int getCurrentPenSize() const { return m_penSizeStep; }
    // The selected tool: 0 freehand, a multi-button's tool, else 1.
    kespCQtAVGraphicsPaint::GRAPHICSMODE getCurrentMode();
    void setAnimationModeReady(bool ready);
    bool isAnimationModeReady() const { return m_animationModeReady; }
    bool isAnimationRunning() const { return m_animationRunning; }
    // Shows no tool selected, then selects the last drawing tool again.
    void uncheckAll();
    void switchAnimationControl(bool on);
    void switchMouseGrabMode(bool on);
    int getFullSizeWidth() const;
    void setLookAndFeel();
    QIcon createColorToolButtonIcon(QColor color);

    // What the bar is made of, for the container's layout and for tests.
    FUNCTIONALITY getFunctionality() const { return m_functionality; }
    CONTROLLAY getControlLayout() const { return m_layout; }
    int getCurrentId() const { return m_currentId; }
    int getLastToolId() const { return m_lastToolId; }
    QButtonGroup* getToolGroup() const { return m_toolGroup; }
    kespCPushButton* getFreehandButton() const { return m_freehandButton; }
    kespCPushButton* getMouseGrabButton() const { return m_mouseGrabButton; }
    // The multi-button of a group id 20 to 70; null for any other id.
    kespCGenericMultiButton* getMultiButton(int id) const;
    kespCPushButton* getUndoButton() const { return m_undoButton; }
    kespCPushButton* getClearOrCloseButton() const { return m_clearButton; }
    kespCPushButton* getSaveButton() const { return m_saveButton; }
    kespCPushButton* getStartAnimationButton() const { return m_startAnimationButton; }
    kespCPushButton* getStepBackButton() const { return m_stepBackButton; }
    kespCPushButton* getStepForwardButton() const { return m_stepForwardButton; }
    QPushButton* getColorButton() const { return m_colorButton; }
    kespCColorMenu* getColorMenu() const { return m_colorMenu; }
    kespCGenericMenuButton* getLineStyleButton() const { return m_lineStyleButton; }
    kespCGenericMenu* getLineStyleMenu() const { return m_lineStyleMenu; }
    kespCGenericMenuButton* getPenSizeButton() const { return m_penSizeButton; }
    kespCGenericMenu* getPenSizeMenu() const { return m_penSizeMenu; }

signals:
    void graphicsModeSelection(kespCQtAVGraphicsPaint::GRAPHICSMODE mode);
    void colorModeSelection(QColor color);
    void lineStyleSelection(Qt::PenStyle style);
    void penSizeSelection(int step);
    void undoDrawing_click();
    void redoDrawing_click();
    void clearDrawing_click();
    void saveDrawing_click();
    void closeDrawing_click();
    void animation_start();
    void animation_jumpForward();
    void animation_jumpEnd();
    void animation_jumpBackward();
    void animation_stepSize(int step);
    void animation_save();

public slots:
    // Selects a tool by its group id.
    void buttonClickedSlot(int id);
    void clearSelection(kespCQtAVGraphicsPaint::GRAPHICSMODE mode);
    void updateStackSize(int size);
    void enableMouseGrabbing();
    // Stores the colour only (no icon change, no signal).
    void setColor(QColor color);
    void on_startAnimation();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void undoDrawingSlot();
    void clearDrawingSlot();
    void on_saveButtonClick();
    void on_closeButtonClick();
    void on_colorChange(QAction* action);
    void on_lineStyleChange(QAction* action);
    void on_penSizeChanged(QAction* action);
    void on_animationBackward();
    void on_animationForward();
    void on_fwdBtnPressed();
    void on_fwdBtnReleased();
    void on_fwdPressTimeTimeout();

private:
    void init();
    kespCGenericMultiButton* createLineMultiButton(kespCPushButton::ButtonSize size);
    kespCGenericMultiButton* createSphereMultiButton(kespCPushButton::ButtonSize size);
    kespCGenericMultiButton* createSpotMultiButton(kespCPushButton::ButtonSize size);
    kespCGenericMultiButton* createPlayerMoveButton(kespCPushButton::ButtonSize size);
    kespCGenericMultiButton* createChainMultiButton(kespCPushButton::ButtonSize size);
    kespCGenericMultiButton* createTextMultiButton(kespCPushButton::ButtonSize size);
    void createColorToolButton(int side);
    void createPenSizeButton(int side);
    void createLineStyleButton(int side);
    kespCGenericMultiButton* newMultiButton(kespCPushButton::ButtonSize size);
    // Size, event filter and menu of a button that opens a menu of options.
    void setUpMenuButton(QPushButton* button, QMenu* menu, int side);
    // A menu button that shows the icon of the menu's item shownItem.
    kespCGenericMenuButton* newOptionButton(kespCGenericMenu* menu, int side, int shownItem);
    QLabel* createSeparator(int side);
    // Shows the tool of a group id unselected.
    void showUnselected(int id);
    // Start, save, undo and mouse grab: what needs items on the stack.
    void disableStackButtons();
    void endAnimationControls();

    FUNCTIONALITY m_functionality;
    CONTROLLAY m_layout;
    QButtonGroup* m_toolGroup = nullptr;
    kespCPushButton* m_freehandButton = nullptr;
    kespCPushButton* m_mouseGrabButton = nullptr;
    kespCGenericMultiButton* m_lineButton = nullptr;
    kespCGenericMultiButton* m_shapeButton = nullptr;
    kespCGenericMultiButton* m_spotButton = nullptr;
    kespCGenericMultiButton* m_textButton = nullptr;
    kespCGenericMultiButton* m_chainButton = nullptr;
    kespCGenericMultiButton* m_playerMoveButton = nullptr;
    kespCPushButton* m_startAnimationButton = nullptr;
    kespCPushButton* m_stepBackButton = nullptr;
    kespCPushButton* m_stepForwardButton = nullptr;
    kespCPushButton* m_undoButton = nullptr;
    kespCPushButton* m_clearButton = nullptr;
    kespCPushButton* m_saveButton = nullptr;
    QPushButton* m_colorButton = nullptr;
    kespCColorMenu* m_colorMenu = nullptr;
    kespCGenericMenu* m_lineStyleMenu = nullptr;
    kespCGenericMenuButton* m_lineStyleButton = nullptr;
    kespCGenericMenu* m_penSizeMenu = nullptr;
    kespCGenericMenuButton* m_penSizeButton = nullptr;
    QPoint m_dragAnchor;
    int m_currentId = -1;
    int m_lastToolId = 0;
    int m_penSizeStep = 2;
    Qt::PenStyle m_lineStyle = Qt::SolidLine;
    QColor m_color = Qt::red;
    bool m_animationRunning = false;
    bool m_animationModeReady = false;
    QTimer* m_forwardTimer = nullptr;
    QElapsedTimer m_forwardPressTime;
};

#endif // KESPCDRAWMAINCONTROLBAR_H
