#ifndef KESPCTACTICCONTROLBAR_H
#define KESPCTACTICCONTROLBAR_H

#include <QElapsedTimer>
#include <QGroupBox>
#include <QSize>

class QAbstractButton;
class QButtonGroup;
class QTimer;
class kespCPushButton;

// The narrow vertical bar beside the tactic board: a court button that
// switches between full and half court and eight preset buttons "1" to "8"
// (slots 0 to 7). A short press asks for the slot's preset to be loaded;
// holding a button for one second asks for the board to be saved into the
// slot, once, and shows "saved...". The bar only emits signals.
class kespCTacticControlBar : public QGroupBox
{
    Q_OBJECT
public:
    explicit kespCTacticControlBar(QWidget* parent = nullptr);
    ~kespCTacticControlBar() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Test and layout access.
    kespCPushButton* getCourtButton() const { return m_courtButton; }
    QAbstractButton* getPresetButton(int slot) const;
    bool isFullCourtState() const { return m_fullCourt; }
    int getPressedSlot() const { return m_pressedSlot; }

signals:
    void loadSetting_sig(int slot);
    void saveSetting_sig(int slot);
    void toggleCourt_sig(bool full);

public slots:
    // Shows the court button in the given state without emitting
    // toggleCourt_sig; nothing when the state is already that.
    void changeCourtBtn_state(bool isFull);

private slots:
    void on_btnPressed(int id);
    void on_btnReleased(int id);
    void on_pressTimerTimeout();
    void on_courtBtnPress();

private:
    void init();
    void setLookAndFeel();

    kespCPushButton* m_courtButton;
    QTimer* m_holdTimer;
    QElapsedTimer m_pressTime;
    int m_pressedSlot;
    int m_presetButtonCount;
    QSize m_fixedSize;
    QButtonGroup* m_buttonGroup;
    bool m_fullCourt;
};

#endif // KESPCTACTICCONTROLBAR_H
