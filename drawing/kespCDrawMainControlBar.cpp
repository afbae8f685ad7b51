/*
 * Builds a tool bar, vertical or horizontal, that can be dragged along its edge and turns clicks
 * into signals for the selected tool, colour, line style and pen size. Tool clicks run through one
 * button group into buttonClickedSlot(), which moves the highlight and emits the mode; the option
 * menus report through their triggered() signals. The animation variant adds start, step and save
 * buttons, which stay null in the plain variant and are therefore checked before use. Which
 * buttons are enabled depends on the stack size reported from outside and on whether an animation
 * is running, so the order of the enabling and disabling helpers matters.
 */
#include "kespCDrawMainControlBar.h"

#include "kespCColorMenu.h"
#include "kespCGenericMenu.h"
#include "kespCGenericMenuButton.h"
#include "kespCGenericMultiButton.h"
#include "kespCIconFactory.h"
#include "kespIConstants.h"
#include "kespResourceInit.h"

#include <QAction>
#include <QBitmap>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {
// These ids name the buttons in the tool group and are also the values kept in m_currentId and
// m_lastToolId. A new tool group needs an id here, a case in getMultiButton() and an addButton()
// call in init().
const int GROUP_FREEHAND = 0;
const int GROUP_MOUSEGRAB = 10;
const int GROUP_LINES = 20;
const int GROUP_SHAPES = 30;
const int GROUP_SPOTS = 40;
const int GROUP_TEXT = 50;
const int GROUP_CHAINS = 60;
const int GROUP_PLAYERMOVE = 70;
// A press of the step-forward button at least this long jumps to the end.
const int LONG_PRESS_MS = 1000;

const QString ICON_FOLDER = QStringLiteral("://Resources/kespIcons/");

using Paint = kespCQtAVGraphicsPaint;
using Icons = kespIIconFactory;

QString menuPicture(const char* file)
{
    return ICON_FOLDER + QLatin1String(file);
}

// One tool of a multi-button: its mode, its two icons and its menu picture.
struct Tool
{
    Paint::GRAPHICSMODE mode;
    Icons::IconType icon;
    Icons::IconType checkedIcon;
    const char* picture;
};

// Numbers the tools from 0 in list order, so in the line button the plain line is 0 and the snake
// arrow 3. Returns the button it was given, which lets the create methods build and fill it in one
// expression.
kespCGenericMultiButton* withTools(kespCGenericMultiButton* button, std::initializer_list<Tool> tools)
{
    int id = 0;
    for (const Tool& tool : tools)
        button->addButton(id++, tool.mode, tool.icon, tool.checkedIcon, menuPicture(tool.picture));
    return button;
}
} // namespace

kespCDrawMainControlBar::kespCDrawMainControlBar(FUNCTIONALITY functionality, CONTROLLAY layout, QWidget* parent)
    : QGroupBox(parent)
    , m_functionality(functionality)
    , m_layout(layout)
{
    // Has to come before init(), which loads the menu pictures and the colour icon from resource
    // paths.
    kespEnsureResources();
    kespCQtAVGraphicsPaint::registerMetaTypes();
    init();
    setMinimumWidth(1);
    setMinimumHeight(1);
    setAttribute(Qt::WA_TranslucentBackground);
    setLookAndFeel();
}

kespCDrawMainControlBar::~kespCDrawMainControlBar()
{
    // The timer is created without a parent, so it is deleted here. It exists only once the
    // step-forward button has been pressed; deleting null does nothing.
    delete m_forwardTimer;
}

// --- construction -------------------------------------------------------------

kespCGenericMultiButton* kespCDrawMainControlBar::newMultiButton(kespCPushButton::ButtonSize size)
{
    const auto corner = m_layout == LAYOUT_VERTICAL ? kespCPushButton::MENUINDICATOR_TOPLEFT
                                                    : kespCPushButton::MENUINDICATOR_BOTTOMRIGHT;
    return new kespCGenericMultiButton(size, corner, this);
}

kespCGenericMultiButton* kespCDrawMainControlBar::createLineMultiButton(kespCPushButton::ButtonSize size)
{
    return withTools(newMultiButton(size),
                     {{Paint::GRAPHICS_LINE, Icons::DRAW_LINE, Icons::DRAW_LINE_CHECKED, "kespDrawMenu_Line.png"},
                      {Paint::GRAPHICS_ARROW, Icons::DRAW_ARROW, Icons::DRAW_ARROW_CHECKED, "kespDrawMenu_Arrow.png"},
                      {Paint::GRAPHICS_CURVEDARROW, Icons::DRAW_CURVEDARROW, Icons::DRAW_CURVEDARROW_CHECKED,
                       "kespDrawMenu_CurvedArrow.png"},
                      {Paint::GRAPHICS_SNAKEARROW, Icons::DRAW_SNAKEARROW, Icons::DRAW_SNAKEARROW_CHECKED,
                       "kespDrawMenu_SnakeArrow.png"}});
}

kespCGenericMultiButton* kespCDrawMainControlBar::createSphereMultiButton(kespCPushButton::ButtonSize size)
{
    return withTools(
        newMultiButton(size),
        {{Paint::GRAPHICS_CIRCLE, Icons::DRAW_ELLIPSE, Icons::DRAW_ELLIPSE_CHECKED, "kespDrawMenu_Ellipse.png"},
         {Paint::GRAPHICS_RECTANGLE, Icons::DRAW_RECTANGLE, Icons::DRAW_RECTANGLE_CHECKED, "kespDrawMenu_Rectangle.png"},
         {Paint::GRAPHICS_POLYGON, Icons::DRAW_POLYGON, Icons::DRAW_POLYGON_CHECKED, "kespDrawMenu_Polygon.png"}});
}

kespCGenericMultiButton* kespCDrawMainControlBar::createSpotMultiButton(kespCPushButton::ButtonSize size)
{
    return withTools(newMultiButton(size),
                     {{Paint::GRAPHICS_SPOT, Icons::DRAW_SPOTCIRCLE, Icons::DRAW_SPOTCIRCLE_CHECKED, "kespDrawMenu_Spot.png"},
                      {Paint::GRAPHICS_SPOTELLIPSE, Icons::DRAW_SPOTELLIPSE, Icons::DRAW_SPOTELLIPSE_CHECKED,
                       "kespDrawMenu_SpotEllipse.png"},
                      {Paint::GRAPHICS_HIGHLIGHTELLIPSE, Icons::DRAW_HIGHLIGHTELLIPSE,
                       Icons::DRAW_HIGHLIGHTELLIPSE_CHECKED, "kespDrawMenu_HighlightEllipse.png"}});
}

kespCGenericMultiButton* kespCDrawMainControlBar::createTextMultiButton(kespCPushButton::ButtonSize size)
{
    return withTools(newMultiButton(size),
                     {{Paint::GRAPHICS_TEXT, Icons::DRAW_TEXT, Icons::DRAW_TEXT_CHECKED, "kespDrawMenu_Text.png"},
                      {Paint::GRAPHICS_NAMEITEM, Icons::DRAW_NAMEITEM, Icons::DRAW_NAMEITEM_CHECKED,
                       "kespDrawMenu_NameItem.png"}});
}

kespCGenericMultiButton* kespCDrawMainControlBar::createChainMultiButton(kespCPushButton::ButtonSize size)
{
    return withTools(newMultiButton(size),
                     {{Paint::GRAPHICS_CHAINELLIPSE, Icons::DRAW_CHAINELLIPSE, Icons::DRAW_CHAINELLIPSE_CHECKED,
                       "kespDrawMenu_ChainEllipse.png"},
                      {Paint::GRAPHICS_CHAINCIRCLE, Icons::DRAW_CHAINCIRCLE, Icons::DRAW_CHAINCIRCLE_CHECKED,
                       "kespDrawMenu_ChainCircle.png"}});
}

kespCGenericMultiButton* kespCDrawMainControlBar::createPlayerMoveButton(kespCPushButton::ButtonSize size)
{
    return withTools(newMultiButton(size), {{Paint::GRAPHICS_MOVEPLAYER, Icons::DRAW_MOVEPLAYER,
                                             Icons::DRAW_MOVEPLAYER_CHECKED, "kespDrawMenu_MovePlayer.png"}});
}

// Shared set-up for the colour, line style and pen size buttons: a square of the given side with
// an icon at 80 percent of it, so side 50 gives a 40 x 40 icon. The event filter on the button
// lets eventFilter() open the menu on a mouse press.
void kespCDrawMainControlBar::setUpMenuButton(QPushButton* button, QMenu* menu, int side)
{
    button->setFixedSize(side, side);
    button->setIconSize(QSize(int(side * 0.8), int(side * 0.8)));
    button->installEventFilter(this);
    button->setMenu(menu);
    // Beside a vertical bar the menu is moved to the button's left (eventFilter).
    if (m_layout == LAYOUT_VERTICAL)
        menu->installEventFilter(this);
}

void kespCDrawMainControlBar::createColorToolButton(int side)
{
    m_colorButton = new QPushButton(this);
    m_colorButton->setIcon(createColorToolButtonIcon(m_color));
    m_colorMenu = new kespCColorMenu(side, this);
    setUpMenuButton(m_colorButton, m_colorMenu, side);
    m_colorButton->setStyleSheet(kespCGenericMenuButton::styleSheetFor(m_layout == LAYOUT_VERTICAL
                                                                           ? kespCGenericMenuButton::MENUIND_LEFTTOP
                                                                           : kespCGenericMenuButton::MENUIND_RIGHTBOTTOM));
    connect(m_colorMenu, &QMenu::triggered, this, &kespCDrawMainControlBar::on_colorChange);
}

// The menu must already hold shownItem, because its icon is fetched from the menu here. The create
// methods therefore add their items before calling this.
kespCGenericMenuButton* kespCDrawMainControlBar::newOptionButton(kespCGenericMenu* menu, int side, int shownItem)
{
    auto* button = new kespCGenericMenuButton(this);
    setUpMenuButton(button, menu, side);
    button->setIcon(menu->getIcon(shownItem));
    if (m_layout == LAYOUT_VERTICAL)
        button->setMenuPosition(kespCGenericMenuButton::MENUIND_LEFTTOP);
    return button;
}

void kespCDrawMainControlBar::createPenSizeButton(int side)
{
    // The item ids 1 to 3 are the pen size steps themselves: on_penSizeChanged() reads them back
    // from the action, compares them with m_penSizeStep and emits them unchanged.
    m_penSizeMenu = new kespCGenericMenu(side, this);
    m_penSizeMenu->addMenuItem(1, menuPicture("penSize_small.png"));
    m_penSizeMenu->addMenuItem(2, menuPicture("penSize_medium.png"));
    m_penSizeMenu->addMenuItem(3, menuPicture("penSize_big.png"));
    m_penSizeButton = newOptionButton(m_penSizeMenu, side, m_penSizeStep);
    connect(m_penSizeMenu, &QMenu::triggered, this, &kespCDrawMainControlBar::on_penSizeChanged);
}

void kespCDrawMainControlBar::createLineStyleButton(int side)
{
    // Id 1 is the value on_lineStyleChange() turns into a dashed pen; any other id gives a solid
    // one. A further style needs its own case there as well as an item here.
    m_lineStyleMenu = new kespCGenericMenu(side, this);
    m_lineStyleMenu->addMenuItem(0, menuPicture("kespLineArt_solid.png"));
    m_lineStyleMenu->addMenuItem(1, menuPicture("kespLineArt_dashed.png"));
    m_lineStyleButton = newOptionButton(m_lineStyleMenu, side, 0);
    connect(m_lineStyleMenu, &QMenu::triggered, this, &kespCDrawMainControlBar::on_lineStyleChange);
}

// The line runs across the bar's direction and covers 90 percent of a button: with side 50 it is
// 45 pixels wide in a vertical bar and 45 pixels high in a horizontal one.
QLabel* kespCDrawMainControlBar::createSeparator(int side)
{
    auto* separator = new QLabel(this);
    if (m_layout == LAYOUT_VERTICAL) {
        separator->setFrameStyle(QFrame::HLine | QFrame::Raised);
        separator->setMinimumHeight(10);
        separator->setFixedWidth(int(0.9 * side));
    } else {
        separator->setFixedHeight(int(0.9 * side));
        separator->setFixedWidth(3);
        separator->setStyleSheet(QStringLiteral("QLabel{background-color: white;border: 1px outset gray;}"));
    }
    return separator;
}

// Creates the widgets in dependency order: the group before its buttons, the freehand button
// before the option buttons that copy its width, and everything before the layout and the first
// tool selection.
void kespCDrawMainControlBar::init()
{
    m_toolGroup = new QButtonGroup(this);
    m_toolGroup->setExclusive(true);

    const bool animation = m_functionality == FUNC_ANIMATION;
    const auto size = animation ? kespCPushButton::SIZE_020 : kespCPushButton::SIZE_025;

    m_lineButton = createLineMultiButton(size);
    m_shapeButton = createSphereMultiButton(size);
    m_spotButton = createSpotMultiButton(size);
    m_textButton = createTextMultiButton(size);
    m_chainButton = createChainMultiButton(size);
    m_playerMoveButton = createPlayerMoveButton(size);
    // Created in the animation variant too, although it is hidden there: its width sets the side
    // of the option buttons and separators and is what getFullSizeWidth() returns.
    m_freehandButton = new kespCPushButton(kespIIconFactory::DRAW_FREEHAND, size, this);
    m_mouseGrabButton = new kespCPushButton(kespIIconFactory::DRAW_MOUSEGRAB, size, this);

    m_toolGroup->addButton(m_freehandButton, GROUP_FREEHAND);
    m_toolGroup->addButton(m_mouseGrabButton, GROUP_MOUSEGRAB);
    m_toolGroup->addButton(m_lineButton, GROUP_LINES);
    m_toolGroup->addButton(m_shapeButton, GROUP_SHAPES);
    m_toolGroup->addButton(m_spotButton, GROUP_SPOTS);
    m_toolGroup->addButton(m_playerMoveButton, GROUP_PLAYERMOVE);
    m_toolGroup->addButton(m_textButton, GROUP_TEXT);
    m_toolGroup->addButton(m_chainButton, GROUP_CHAINS);

    if (animation) {
        m_startAnimationButton = new kespCPushButton(kespIIconFactory::DRAW_ANIMATION, size, this);
        m_stepBackButton = new kespCPushButton(kespIIconFactory::DRAW_ANIMATION_PREV, size, this);
        m_stepForwardButton = new kespCPushButton(kespIIconFactory::DRAW_ANIMATION_NEXT, size, this);
        connect(m_startAnimationButton, &QAbstractButton::clicked, this, &kespCDrawMainControlBar::on_startAnimation);
        connect(m_stepBackButton, &QAbstractButton::clicked, this, &kespCDrawMainControlBar::on_animationBackward);
        // Uses pressed and released instead of clicked, because the length of the press decides
        // between one step and a jump to the end.
        connect(m_stepForwardButton, &QAbstractButton::pressed, this, &kespCDrawMainControlBar::on_fwdBtnPressed);
        connect(m_stepForwardButton, &QAbstractButton::released, this, &kespCDrawMainControlBar::on_fwdBtnReleased);
        m_stepForwardButton->setEnabled(false);
        m_stepBackButton->setEnabled(false);
        m_saveButton = new kespCPushButton(kespIIconFactory::SAVEICON, size, this);
        m_clearButton = new kespCPushButton(kespIIconFactory::CANCELICON, size, this);
        connect(m_saveButton, &QAbstractButton::clicked, this, &kespCDrawMainControlBar::on_saveButtonClick);
        connect(m_clearButton, &QAbstractButton::clicked, this, &kespCDrawMainControlBar::on_closeButtonClick);
    } else {
        m_clearButton = new kespCPushButton(kespIIconFactory::DELETEICON, size, this);
        connect(m_clearButton, &QAbstractButton::clicked, this, &kespCDrawMainControlBar::clearDrawingSlot);
    }

    m_undoButton = new kespCPushButton(kespIIconFactory::UNDO, size, this);
    connect(m_toolGroup, &QButtonGroup::idClicked, this, &kespCDrawMainControlBar::buttonClickedSlot);
    connect(m_undoButton, &QAbstractButton::clicked, this, &kespCDrawMainControlBar::undoDrawingSlot);

    // Nothing has been drawn yet, so undo, save, animation start and mouse grab begin disabled
    // until updateStackSize() reports a positive size. The call comes after all four could have
    // been created.
    disableStackButtons();

    const int side = m_freehandButton->getButtonWidth();
    createColorToolButton(side);
    createPenSizeButton(side);
    createLineStyleButton(side);

    const bool vertical = m_layout == LAYOUT_VERTICAL;
    QBoxLayout* box;
    if (vertical) {
        box = new QVBoxLayout();
        box->setContentsMargins(5, 10, 5, 10);
        box->setSpacing(4);
    } else {
        box = new QHBoxLayout();
        box->setContentsMargins(10, 5, 10, 5);
        box->setSpacing(0);
    }
    // Buttons are pushed to one side of the box, left in a vertical bar and top in a horizontal
    // one, while the separators are centred.
    const Qt::Alignment align = vertical ? Qt::AlignLeft : Qt::AlignTop;
    auto add = [box, align](QWidget* w) { box->addWidget(w, 0, align); };
    auto addSeparator = [this, box, side]() { box->addWidget(createSeparator(side), 0, Qt::AlignCenter); };

    add(m_colorButton);
    box->addSpacing(4);
    add(m_lineStyleButton);
    box->addSpacing(4);
    add(m_penSizeButton);
    box->addSpacing(10);
    addSeparator();
    box->addSpacing(8);
    add(m_mouseGrabButton);
    if (animation)
        m_freehandButton->hide();
    else
        add(m_freehandButton);
    add(m_lineButton);
    add(m_shapeButton);
    add(m_spotButton);
    add(m_chainButton);
    add(m_playerMoveButton);
    add(m_textButton);
    box->addSpacing(8);
    addSeparator();
    box->addSpacing(8);
    if (animation) {
        add(m_startAnimationButton);
        add(m_stepBackButton);
        add(m_stepForwardButton);
        box->addSpacing(8);
        addSeparator();
        box->addSpacing(8);
    }
    add(m_undoButton);
    if (m_saveButton)
        add(m_saveButton);
    add(m_clearButton);

    setLayout(box);
    // Selects the starting tool, which needs the tool buttons to exist. As this runs inside the
    // constructor, an owner that connects afterwards misses this first graphicsModeSelection and
    // can ask getCurrentMode() instead.
    buttonClickedSlot(animation ? GROUP_SPOTS : GROUP_FREEHAND);
}

void kespCDrawMainControlBar::setLookAndFeel()
{
    // Rounded and framed on the sides away from the edge the bar sits at:
    // the right edge for the vertical bar, the top edge for the horizontal one.
    const bool vertical = m_layout == LAYOUT_VERTICAL;
    // For the vertical bar the arguments give a top-left radius of 10, a bottom-right radius of 0,
    // no right border and a 2 pixel top border. The horizontal bar gets 0, 10, 2 and 0 in the same
    // places.
    setStyleSheet(QStringLiteral("QGroupBox {background-color:%1;border-top-left-radius: %2px;border-top-right-radius: 0px;"
                                 "border-bottom-left-radius: 10px;border-bottom-right-radius: %3px;border-bottom: 2px solid "
                                 "white;border-left: 2px solid white;border-right: %4px solid white;border-top: %5px solid "
                                 "white;}")
                      .arg(kespLIGHTGREY)
                      .arg(vertical ? 10 : 0)
                      .arg(vertical ? 0 : 10)
                      .arg(vertical ? 0 : 2)
                      .arg(vertical ? 2 : 0));
}

// Recolours a template picture: its white pixels take the given colour, its black pixels become
// gray and all others stay as they are. When the picture can't be loaded the result is an empty
// icon.
QIcon kespCDrawMainControlBar::createColorToolButtonIcon(QColor color)
{
    kespEnsureResources();
    QPixmap picture(QStringLiteral("://Resources/kespIcons/colorPick.png"));
    if (picture.isNull())
        return QIcon();
    QPixmap colorPart(picture.size());
    colorPart.fill(color);
    // MaskOutColor makes the pixels that match the colour the opaque ones, so this layer covers
    // just the white area. Both masks are taken before the painter starts to change the picture
    // they are read from.
    colorPart.setMask(picture.createMaskFromColor(Qt::white, Qt::MaskOutColor));
    QPixmap framePart(picture.size());
    framePart.fill(Qt::gray);
    framePart.setMask(picture.createMaskFromColor(Qt::black, Qt::MaskOutColor));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, colorPart);
    painter.drawPixmap(0, 0, framePart);
    painter.end();
    return QIcon(picture);
}

// --- tools ------------------------------------------------------------------

kespCGenericMultiButton* kespCDrawMainControlBar::getMultiButton(int id) const
{
    // Freehand and mouse grab are plain buttons without a tool list, so they end in the default
    // case and give null. Callers handle those two ids first or test the result.
    switch (id) {
    case GROUP_LINES: return m_lineButton;
    case GROUP_SHAPES: return m_shapeButton;
    case GROUP_SPOTS: return m_spotButton;
    case GROUP_TEXT: return m_textButton;
    case GROUP_CHAINS: return m_chainButton;
    case GROUP_PLAYERMOVE: return m_playerMoveButton;
    default: return nullptr;
    }
}

// Plain buttons show their state by swapping icons, multi-buttons through setChecked(). An id that
// belongs to no button changes nothing.
void kespCDrawMainControlBar::showUnselected(int id)
{
    if (id == GROUP_FREEHAND)
        m_freehandButton->setNewIcon(kespIIconFactory::DRAW_FREEHAND);
    else if (id == GROUP_MOUSEGRAB)
        m_mouseGrabButton->setNewIcon(kespIIconFactory::DRAW_MOUSEGRAB);
    else if (kespCGenericMultiButton* button = getMultiButton(id))
        button->setChecked(false);
}

void kespCDrawMainControlBar::buttonClickedSlot(int id)
{
    // Mouse grab is left out so that uncheckAll() can go back to the last real drawing tool. After
    // lines (20) and then mouse grab (10), m_lastToolId is still 20.
    if (id != GROUP_MOUSEGRAB)
        m_lastToolId = id;
    // The old button is reset before the new one is marked. In the other order, clicking the tool
    // that is already selected would leave it shown as unselected.
    showUnselected(m_currentId);
    if (id == GROUP_FREEHAND) {
        m_freehandButton->setNewIcon(kespIIconFactory::DRAW_FREEHAND_CHECKED);
        emit graphicsModeSelection(kespCQtAVGraphicsPaint::GRAPHICS_FREEHAND);
    } else if (id == GROUP_MOUSEGRAB) {
        m_mouseGrabButton->setNewIcon(kespIIconFactory::DRAW_MOUSEGRAB_CHECKED);
        emit graphicsModeSelection(kespCQtAVGraphicsPaint::GRAPHICS_MOVEITEMS);
    } else if (kespCGenericMultiButton* button = getMultiButton(id)) {
        button->setChecked(true);
        // A multi-button stands for several modes, so the emitted one is whichever tool it
        // currently holds, not something fixed by the group id.
        emit graphicsModeSelection(button->getCurrentMode());
    }
    m_currentId = id;
}

// The mode passed in is ignored: whatever it is, the bar returns to its last drawing tool.
void kespCDrawMainControlBar::clearSelection(kespCQtAVGraphicsPaint::GRAPHICSMODE)
{
    uncheckAll();
}

// Mouse grab, like any id without a button, falls through to GRAPHICS_MOVEITEMS, the same mode
// buttonClickedSlot() emits for it.
kespCQtAVGraphicsPaint::GRAPHICSMODE kespCDrawMainControlBar::getCurrentMode()
{
    if (m_currentId == GROUP_FREEHAND)
        return kespCQtAVGraphicsPaint::GRAPHICS_FREEHAND;
    if (kespCGenericMultiButton* button = getMultiButton(m_currentId))
        return button->getCurrentMode();
    return kespCQtAVGraphicsPaint::GRAPHICS_MOVEITEMS;
}

// Returns the bar to drawing with the last tool. The first call disables the mouse grab button
// along with the others and the second enables it again, so the two must stay in this order; undo,
// save and animation start remain disabled. Selecting the tool emits its mode again.
void kespCDrawMainControlBar::uncheckAll()
{
    disableStackButtons();
    // Enables the mouse grab again and shows it unselected.
    switchAnimationControl(false);
    int id = m_lastToolId;
    if (id == GROUP_MOUSEGRAB)
        id = m_functionality == FUNC_ANIMATION ? GROUP_SPOTS : GROUP_FREEHAND;
    buttonClickedSlot(id);
}

void kespCDrawMainControlBar::enableMouseGrabbing()
{
    // Takes the same path as a click, so the previous tool loses its highlight and
    // GRAPHICS_MOVEITEMS is emitted.
    buttonClickedSlot(GROUP_MOUSEGRAB);
}

void kespCDrawMainControlBar::setColor(QColor color)
{
    // Only stores the value: the button's icon stays as it is and no signal is emitted.
    m_color = color;
}

void kespCDrawMainControlBar::setAnimationModeReady(bool ready)
{
    // Changes no button by itself; the start button follows the flag at the next updateStackSize()
    // call with a positive size.
    m_animationModeReady = ready;
}

int kespCDrawMainControlBar::getFullSizeWidth() const
{
    return m_freehandButton->getButtonWidth();
}

// Changes the icon only. The selected tool stays the same and no mode is emitted, unlike in
// enableMouseGrabbing().
void kespCDrawMainControlBar::switchMouseGrabMode(bool on)
{
    m_mouseGrabButton->setNewIcon(on ? kespIIconFactory::DRAW_MOUSEGRAB_CHECKED : kespIIconFactory::DRAW_MOUSEGRAB);
}

// Matches the buttons to the number of items on the drawing stack. With size 0 or less there is
// nothing to undo, save, animate or move, so all four buttons go off.
void kespCDrawMainControlBar::updateStackSize(int size)
{
    if (size <= 0) {
        disableStackButtons();
        return;
    }
    if (m_startAnimationButton)
        m_startAnimationButton->setEnabled(m_animationModeReady);
    // Undo stays off during an animation even when the stack grows, while saving remains possible.
    // With size 3 and an animation running, save is enabled and undo is not.
    m_undoButton->setEnabled(!m_animationRunning);
    m_mouseGrabButton->setEnabled(true);
    if (m_saveButton)
        m_saveButton->setEnabled(true);
}

// Switches between drawing and stepping through an animation: with on set, the step buttons work
// and the tools and options are locked, otherwise the reverse. It does not touch
// m_animationRunning, which the callers keep themselves.
void kespCDrawMainControlBar::switchAnimationControl(bool on)
{
    QWidget* tools[] = {m_lineButton,   m_shapeButton,     m_spotButton,      m_textButton,
                        m_chainButton,  m_playerMoveButton, m_colorButton,    m_lineStyleButton,
                        m_penSizeButton};
    if (m_stepForwardButton)
        m_stepForwardButton->setEnabled(on);
    if (m_stepBackButton)
        m_stepBackButton->setEnabled(on);
    m_mouseGrabButton->setEnabled(true);
    for (QWidget* w : tools)
        w->setEnabled(!on);
    // Undo is only switched off here. Leaving the animation doesn't enable it again, since that
    // depends on the stack size and is left to updateStackSize().
    if (on)
        m_undoButton->setEnabled(false);
    m_mouseGrabButton->setNewIcon(on ? kespIIconFactory::DRAW_MOUSEGRAB_CHECKED : kespIIconFactory::DRAW_MOUSEGRAB);
}

// --- buttons ----------------------------------------------------------------

void kespCDrawMainControlBar::disableStackButtons()
{
    // The start and save buttons are null in the plain variant, hence the test inside the loop.
    for (kespCPushButton* button : {m_startAnimationButton, m_saveButton, m_undoButton, m_mouseGrabButton}) {
        if (button)
            button->setEnabled(false);
    }
}

// The stack buttons are disabled last because switchAnimationControl(false) enables the mouse grab
// button. Here that button ends up disabled, whereas in uncheckAll(), which calls the two the
// other way round, it ends up enabled.
void kespCDrawMainControlBar::endAnimationControls()
{
    m_animationRunning = false;
    switchAnimationControl(false);
    disableStackButtons();
}

void kespCDrawMainControlBar::undoDrawingSlot()
{
    emit undoDrawing_click();
}

void kespCDrawMainControlBar::clearDrawingSlot()
{
    // The signal goes out before the buttons are reset, so a directly connected receiver that
    // calls updateStackSize() can't leave them enabled afterwards.
    emit clearDrawing_click();
    endAnimationControls();
}

void kespCDrawMainControlBar::on_saveButtonClick()
{
    // The flag has to be read before endAnimationControls() clears it, because it decides whether
    // the animation or the still drawing is saved.
    if (m_animationRunning)
        emit animation_save();
    else
        emit saveDrawing_click();
    endAnimationControls();
}

void kespCDrawMainControlBar::on_closeButtonClick()
{
    emit closeDrawing_click();
    endAnimationControls();
}

void kespCDrawMainControlBar::on_startAnimation()
{
    // Ignores a second start while one is running, and any call made when the start button is
    // missing or disabled, so calling the slot directly obeys the same conditions as a click.
    if (m_animationRunning || !m_startAnimationButton || !m_startAnimationButton->isEnabled())
        return;
    switchAnimationControl(true);
    // Set before the signal, so that an updateStackSize() call made in answer to it already sees a
    // running animation and keeps undo disabled.
    m_animationRunning = true;
    emit animation_start();
}

void kespCDrawMainControlBar::on_animationBackward()
{
    emit animation_jumpBackward();
}

void kespCDrawMainControlBar::on_animationForward()
{
    emit animation_jumpForward();
}

void kespCDrawMainControlBar::on_fwdBtnPressed()
{
    // Starts two clocks for the same press: the elapsed timer tells the release handler how long
    // the button was held, and the QTimer acts while it is still down. Held for 300 ms, the
    // release stops the timer and steps once; held for 1500 ms, the timeout jumps to the end and
    // the release does nothing.
    m_forwardPressTime.start();
    if (!m_forwardTimer) {
        m_forwardTimer = new QTimer();
        connect(m_forwardTimer, &QTimer::timeout, this, &kespCDrawMainControlBar::on_fwdPressTimeTimeout);
    }
    m_forwardTimer->start(LONG_PRESS_MS);
}

void kespCDrawMainControlBar::on_fwdBtnReleased()
{
    // A press of 1000 ms or more belongs to the timeout, so the release returns without stopping
    // the timer or stepping; 999 ms still counts as short. An invalid time means no press was
    // recorded.
    if (!m_forwardPressTime.isValid() || m_forwardPressTime.elapsed() > LONG_PRESS_MS - 1)
        return;
    if (m_forwardTimer)
        m_forwardTimer->stop();
    emit animation_jumpForward();
}

void kespCDrawMainControlBar::on_fwdPressTimeTimeout()
{
    // A QTimer repeats by default. Without this stop the jump to the end would be emitted again
    // every second while the timer ran on.
    m_forwardTimer->stop();
    emit animation_jumpEnd();
}

// --- option menus -------------------------------------------------------------

void kespCDrawMainControlBar::on_colorChange(QAction* action)
{
    const QVariant data = action ? action->data() : QVariant();
    const QColor color = data.canConvert<QColor>() ? data.value<QColor>() : QColor();
    // Picking the colour already in use ends here, so the icon is not rebuilt and no signal is
    // sent for an unchanged choice.
    if (color == m_color)
        return;
    m_color = color;
    m_colorButton->setIcon(createColorToolButtonIcon(color));
    emit colorModeSelection(color);
}

void kespCDrawMainControlBar::on_lineStyleChange(QAction* action)
{
    // A missing action counts as id 0 and so as the solid style.
    const int v = action ? action->data().toInt() : 0;
    const Qt::PenStyle style = v == 1 ? Qt::DashLine : Qt::SolidLine;
    if (style == m_lineStyle)
        return;
    // The new style is stored before the signal, so choosing it again in the menu is recognised as
    // no change.
    m_lineStyle = style;
    m_lineStyleButton->setIcon(m_lineStyleMenu->getIcon(v));
    emit lineStyleSelection(style);
}

void kespCDrawMainControlBar::on_penSizeChanged(QAction* action)
{
    const int v = action ? action->data().toInt() : 0;
    if (v == m_penSizeStep)
        return;
    m_penSizeStep = v;
    m_penSizeButton->setIcon(m_penSizeMenu->getIcon(v));
    // Sends the step, 1 to 3 for the menu's items, and not a width in pixels; turning it into a
    // width is up to the receiver.
    emit penSizeSelection(v);
}

// --- events -------------------------------------------------------------------

bool kespCDrawMainControlBar::eventFilter(QObject* object, QEvent* event)
{
    // The filter is installed while init() is still creating the later buttons, so an event can
    // arrive when some of these pointers are not set yet; they are skipped.
    QPushButton* buttons[] = {m_colorButton, m_lineStyleButton, m_penSizeButton};
    for (QPushButton* button : buttons) {
        if (!button)
            continue;
        // Any mouse button counts. Returning true keeps the press from the button itself, which
        // has already been clicked in code.
        if (object == button && event->type() == QEvent::MouseButtonPress) {
            // The menu opens at the press, not at the release.
            button->click();
            return true;
        }
        // Reached only for a vertical bar, since setUpMenuButton() installs the filter on the
        // menus for that layout alone.
        if (button->menu() && object == button->menu() && event->type() == QEvent::Show) {
            // Opens to the left of the button, its top at the button's top.
            QMenu* menu = button->menu();
            // Assumes the menu was placed directly below the button. With a 50 x 50 button at
            // (900, 100) the menu appears at (900, 150) and moves to (848, 100), which leaves a
            // gap of 2 pixels.
            menu->move(menu->x() - button->width() - 2, menu->y() - button->height());
            return true;
        }
    }
    return QGroupBox::eventFilter(object, event);
}

void kespCDrawMainControlBar::mousePressEvent(QMouseEvent* event)
{
    // The anchor is in screen coordinates because the bar moves under the mouse during a drag,
    // which would shift positions relative to the bar itself.
    m_dragAnchor = event->globalPos();
}

// Drags the bar along one axis only, up and down when vertical and sideways when horizontal, and
// keeps it inside the parent. Without a parent only the lower limit of 0 applies.
void kespCDrawMainControlBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPos();
    QWidget* parent = parentWidget();
    if (m_layout == LAYOUT_VERTICAL) {
        int y = this->y() + global.y() - m_dragAnchor.y();
        if (parent)
            y = std::min(y, parent->height() - height());
        // The limit of 0 is applied last, so a bar taller than its parent stays at the top. With y
        // 40, height 400, parent height 600 and the mouse moved down by 220, the sum 260 is cut to
        // 200.
        move(x(), std::max(0, y));
    } else {
        int x = this->x() + global.x() - m_dragAnchor.x();
        if (parent)
            x = std::min(x, parent->width() - width());
        move(std::max(0, x), y());
    }
    // Each move is measured from the previous one, so the anchor follows the mouse even while the
    // bar is held at a limit. Moving back then shifts the bar at once, without first making up the
    // distance overshot.
    m_dragAnchor = global;
    raise();
}
