/*
 * Combines several drawing tools in one button: a click uses the current tool, and a menu opened
 * by the context request switches to another. Modes, icons and pictures are kept in tables under a
 * shared id, and m_currentId selects the entry in use. A menu choice updates that id and then
 * clicks the button, so both routes end in the same clicked signal.
 */
#include "kespCGenericMultiButton.h"

#include "kespCGenericMenu.h"

#include <QAction>

kespCGenericMultiButton::kespCGenericMultiButton(kespCPushButton::ButtonSize buttonSize,
                                                 kespCPushButton::MENUINDICATORPOS indicator, QWidget* parent)
    : kespCPushButton(kespIIconFactory::DELETEICON, buttonSize, parent)
    , m_indicator(indicator)
{
    init();
}

kespCGenericMultiButton::~kespCGenericMultiButton() = default;

void kespCGenericMultiButton::init()
{
    showMenuIndicator(m_indicator);
    // The menu is as wide as the button, and as its child it is deleted with it.
    m_menu = new kespCGenericMenu(getButtonWidth(), this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QAbstractButton::clicked, this, &kespCGenericMultiButton::on_btnPressed);
    connect(this, &QWidget::customContextMenuRequested, this, &kespCGenericMultiButton::on_customContextMenu);
    connect(m_menu, &QMenu::triggered, this, &kespCGenericMultiButton::on_menuSelection);
}

void kespCGenericMultiButton::addButton(int id, kespCQtAVGraphicsPaint::GRAPHICSMODE mode,
                                        kespIIconFactory::IconType normalIcon, kespIIconFactory::IconType checkedIcon,
                                        QString pictureFile)
{
    m_modes.insert(id, mode);
    m_normalIcons.insert(id, normalIcon);
    m_checkedIcons.insert(id, checkedIcon);
    m_pictures.insert(id, pictureFile);
    m_menu->addMenuItem(id, pictureFile);
    // Each call goes back to id 0 and its normal icon, so the tools should be added before the
    // user picks one, and one of them needs the id 0.
    setNewIcon(m_normalIcons.value(0, static_cast<kespIIconFactory::IconType>(0)));
    m_currentId = 0;
}

kespCQtAVGraphicsPaint::GRAPHICSMODE kespCGenericMultiButton::getCurrentMode()
{
    // Freehand is the answer while no mode is stored under the current id.
    return m_modes.value(m_currentId, kespCQtAVGraphicsPaint::GRAPHICS_FREEHAND);
}

void kespCGenericMultiButton::setLookAndFeel()
{
    setStyleSheet(QStringLiteral(
        "QPushButton::menu-indicator {subcontrol-position: right bottom;subcontrol-origin: padding;top: -4px;right: 2px;}"));
}

void kespCGenericMultiButton::setChecked(bool on)
{
    // Swaps the icon along with the state, because each tool has separate pictures for checked and
    // normal.
    setNewIcon(on ? m_checkedIcons.value(m_currentId, static_cast<kespIIconFactory::IconType>(0))
                  : m_normalIcons.value(m_currentId, static_cast<kespIIconFactory::IconType>(0)));
    kespCPushButton::setChecked(on);
}

void kespCGenericMultiButton::toggle()
{
    setNewIcon(m_normalIcons.value(m_currentId, static_cast<kespIIconFactory::IconType>(0)));
}

void kespCGenericMultiButton::on_btnPressed()
{
    setNewIcon(m_checkedIcons.value(m_currentId, static_cast<kespIIconFactory::IconType>(0)));
}

void kespCGenericMultiButton::on_menuSelection(QAction* action)
{
    bool ok = false;
    const int id = action ? action->data().toInt(&ok) : 0;
    // Falls back to the first tool when the action carries no number.
    m_currentId = ok ? id : 0;
    setNewIcon(m_checkedIcons.value(m_currentId, static_cast<kespIIconFactory::IconType>(0)));
    // Must come after the id is stored: click() runs the connected slots at once, and they may ask
    // getCurrentMode().
    click();
}

void kespCGenericMultiButton::on_customContextMenu(QPoint)
{
    // Opens to the left of the button with a gap of 2 pixels: a menu 40 wide starts at x = -42,
    // counted from the button's edge. exec() expects screen coordinates and returns when the menu
    // closes.
    m_menu->exec(mapToGlobal(QPoint(-m_menu->width() - 2, 0)));
}
