/*
 * Turns button presses into load, save and court signals, telling a short press from a long one
 * with a single-shot timer and an elapsed-time clock. A press stores the slot and starts both;
 * then either the release loads or the timeout saves, and whichever acts first sets the stored
 * slot back to -1, so that one press cannot do both. The court button works apart from this and
 * flips its state as soon as it is pressed.
 */
#include "kespCTacticControlBar.h"

#include "kespCPushButton.h"
#include "kespIConstants.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// Used both as the timer's interval and as the limit in the release handler; the two must agree,
// or a press could fall between load and save.
const int HOLD_MS = 1000;
}

kespCTacticControlBar::kespCTacticControlBar(QWidget* parent)
    : QGroupBox(parent)
    , m_courtButton(nullptr)
    , m_holdTimer(nullptr)
    , m_pressedSlot(-1)
    , m_presetButtonCount(8)
    , m_buttonGroup(nullptr)
    , m_fullCourt(false)
{
    // Runs before setFixedSize because it computes m_fixedSize from the button size and the number
    // of preset buttons.
    init();
    setMinimumWidth(1);
    setMinimumHeight(1);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setLookAndFeel();
    setFixedSize(m_fixedSize);

    m_holdTimer = new QTimer(this);
    m_holdTimer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which would let a press of
    // 950 ms both save and load.
    m_holdTimer->setTimerType(Qt::PreciseTimer);
    connect(m_holdTimer, &QTimer::timeout, this, &kespCTacticControlBar::on_pressTimerTimeout);
}

kespCTacticControlBar::~kespCTacticControlBar() = default;

bool kespCTacticControlBar::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched);
    Q_UNUSED(event);
    // False lets the watched object handle the event as usual.
    return false;
}

QAbstractButton* kespCTacticControlBar::getPresetButton(int slot) const
{
    return m_buttonGroup ? m_buttonGroup->button(slot) : nullptr;
}

void kespCTacticControlBar::init()
{
    m_fullCourt = false;
    m_courtButton = new kespCPushButton(kespIIconFactory::COURTFULLICON, kespCPushButton::SIZE_025, this);

    m_buttonGroup = new QButtonGroup(this);
    m_buttonGroup->setExclusive(true);

    int side = 0;
    {
        // A temporary button, built just to read the width of this icon button size. It is
        // destroyed at the end of the block, before the layout exists, so it never shows in the
        // bar.
        kespCPushButton measure(kespIIconFactory::DRAW_FREEHAND, kespCPushButton::SIZE_025, this);
        side = measure.getButtonWidth();
    }

    QVBoxLayout* layout = new QVBoxLayout();
    layout->addStretch();
    layout->addWidget(m_courtButton);
    for (int i = 0; i < m_presetButtonCount; ++i) {
        QPushButton* button = new QPushButton(QString::number(i + 1), this);
        button->setFixedSize(side, side);
        // The id is the slot number, one less than the label: button "3" reports slot 2.
        m_buttonGroup->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch();
    setLayout(layout);
    layout->setContentsMargins(5, 10, 5, 10);

    // The height counts one row more than the presets, for the court button, plus the top and
    // bottom margins of 10. With a side of 40 the bar is 52 wide and 9 * 50 + 20 = 470 high.
    m_fixedSize = QSize(side + 12, (m_presetButtonCount + 1) * (side + 10) + 20);

    connect(m_buttonGroup, &QButtonGroup::idPressed, this, &kespCTacticControlBar::on_btnPressed);
    connect(m_buttonGroup, &QButtonGroup::idReleased, this, &kespCTacticControlBar::on_btnReleased);
    connect(m_courtButton, &QPushButton::pressed, this, &kespCTacticControlBar::on_courtBtnPress);
}

void kespCTacticControlBar::setLookAndFeel()
{
    setStyleSheet(QStringLiteral("QGroupBox {background-color:") + kespLIGHTGREY
                  + QStringLiteral(";border-top-left-radius: 0px;border-top-right-radius: 10px;"
                                   "border-bottom-left-radius: 0px;border-bottom-right-radius: 10px;"
                                   "border-bottom: 2px solid white;border-left: 0px solid white;"
                                   "border-right: 2px solid white;border-top: 2px solid white;}"
                                   "QPushButton {border: 1px solid white;border-radius: 5px;background-color:")
                  + kespDarkGrey
                  + QStringLiteral(";font-size: 18pt;color: white;}QPushButton:hover {border: 2px solid white;}"));
}

void kespCTacticControlBar::changeCourtBtn_state(bool isFull)
{
    if (m_fullCourt == isFull)
        return;
    m_fullCourt = isFull;
    // The icon shows the court that a press would switch to, not the one in use.
    m_courtButton->setNewIcon(isFull ? kespIIconFactory::COURTHALFICON : kespIIconFactory::COURTFULLICON);
}

void kespCTacticControlBar::on_courtBtnPress()
{
    m_fullCourt = !m_fullCourt;
    m_courtButton->setNewIcon(m_fullCourt ? kespIIconFactory::COURTHALFICON : kespIIconFactory::COURTFULLICON);
    emit toggleCourt_sig(m_fullCourt);
}

void kespCTacticControlBar::on_btnPressed(int id)
{
    // A second press before the first is settled takes over the slot and restarts clock and timer.
    m_pressedSlot = id;
    m_pressTime.start();
    m_holdTimer->start(HOLD_MS);
}

// A release after 999 ms still loads. From 1000 ms on it returns without stopping the timer, so a
// timeout that is due but not yet delivered can still save.
void kespCTacticControlBar::on_btnReleased(int id)
{
    // After a save the slot is cleared: the release of that press does nothing.
    if (m_pressedSlot != id || m_pressTime.elapsed() > HOLD_MS - 1)
        return;
    m_holdTimer->stop();
    m_pressedSlot = -1;
    emit loadSetting_sig(id);
}

void kespCTacticControlBar::on_pressTimerTimeout()
{
    if (m_pressedSlot == -1)
        return;
    const int slot = m_pressedSlot;
    // Cleared first: a slot connected here may run an event loop.
    m_pressedSlot = -1;
    emit saveSetting_sig(slot);
    // Tool tips take their colours from the inactive group, so that is the group changed here. The
    // palette applies to the tool tips of the whole application.
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::Inactive, QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::ToolTipText, QColor(89, 89, 89));
    QToolTip::setPalette(palette);
    QToolTip::showText(mapToGlobal(QPoint(width(), 0)), tr("saved..."), this);
}
