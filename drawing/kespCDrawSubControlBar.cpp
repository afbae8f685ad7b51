/*
 * Builds a column of three icon buttons with group ids 0 to 2; a click stores the id as the
 * selection, and uncheckAll or clearSelection resets it to -1.
 */
#include "kespCDrawSubControlBar.h"

#include "kespCPushButton.h"
#include "kespIConstants.h"

#include <QButtonGroup>
#include <QVBoxLayout>

kespCDrawSubControlBar::kespCDrawSubControlBar(QWidget* parent)
    : QGroupBox(parent)
{
    init();
    setLookAndFeel();
}

kespCDrawSubControlBar::~kespCDrawSubControlBar() = default;

void kespCDrawSubControlBar::init()
{
    m_buttonGroup = new QButtonGroup(this);
    const kespCPushButton::ButtonSize sizes[] = {kespCPushButton::SIZE_030, kespCPushButton::SIZE_030,
                                                 kespCPushButton::SIZE_035};
    auto* layout = new QVBoxLayout();
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new kespCPushButton(kespIIconFactory::DELETEICON, sizes[i], this);
        // The array index doubles as the group id, so a click on the last button, the SIZE_035
        // one, reaches buttonClickedSlot as 2.
        m_buttonGroup->addButton(m_buttons[i], i);
        layout->addWidget(m_buttons[i], 0, Qt::AlignCenter);
    }
    // Takes up the spare height, so the buttons stay together at the top.
    layout->addStretch();
    setLayout(layout);
    connect(m_buttonGroup, &QButtonGroup::idClicked, this, &kespCDrawSubControlBar::buttonClickedSlot);
}

void kespCDrawSubControlBar::setLookAndFeel()
{
    setStyleSheet(QStringLiteral("QGroupBox {background-color:") + kespLIGHTGREY
                  + QStringLiteral(";border-radius: 5px;}"));
}

void kespCDrawSubControlBar::uncheckAll()
{
    m_selectedId = -1;
}

// The mode is ignored: whatever its value, the stored id is dropped, while the buttons themselves
// are left untouched.
void kespCDrawSubControlBar::clearSelection(kespCQtAVGraphicsPaint::GRAPHICSMODE)
{
    m_selectedId = -1;
}

void kespCDrawSubControlBar::buttonClickedSlot(int id)
{
    m_selectedId = id;
}
