/*
 * Checks the drawing tool bar and the menus and buttons it is built from, with no drawing view
 * attached. Each test builds its own widgets, drives them through menu actions, clicks or direct
 * slot calls, and reads the outcome from getters, icon types and signal spies. What the tests
 * share is the screen layout set in initTestCase, because button and menu widths are derived from
 * the screen height. A slot ending in _data fills the table that Qt Test feeds row by row to the
 * slot of the same name, so its columns must match the QFETCH names and types there.
 */
#include "drawviewTestHelpers.h"

#include "kespCColorMenu.h"
#include "kespCDrawMainControlBar.h"
#include "kespCDrawSubControlBar.h"
#include "kespCGenericMenu.h"
#include "kespCGenericMenuButton.h"
#include "kespCGenericMultiButton.h"
#include "kespCLineStyleMenu.h"
#include "kespCScreenService.h"
#include "kespTestSupport.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidgetAction>

namespace {
using Bar = kespCDrawMainControlBar;

// Takes the first argument of each recorded signal in the order of emission. Comparing whole lists
// also checks how often the signal came, which a look at the last value would miss.
QList<int> modesOf(const QSignalSpy& spy)
{
    QList<int> modes;
    for (const QList<QVariant>& call : spy)
        modes << call.at(0).value<int>();
    return modes;
}

// Chooses entry index of a menu as a click on it does.
void choose(QMenu* menu, int index)
{
    // Triggering the action reaches the menu's triggered signal without the menu being open. The
    // index is the position in the menu, not the id in the action's data, and it must exist.
    menu->actions().at(index)->trigger();
}

// The cast is unchecked, so only buttons derived from kespCPushButton may be passed. The int
// result allows arithmetic on neighbouring icon numbers, which toolSelection uses.
int iconOf(QAbstractButton* button)
{
    return int(static_cast<kespCPushButton*>(button)->iconType());
}
} // namespace

// Qt Test runs the private slots in the order of declaration. No widget is kept as a member, so a
// test can be run alone and a failed one leaves no bar behind for the next.
class TestDrawViewToolbar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    // menus and buttons
    void menuWidths_data();
    void menuWidths();
    void colourMenuEntries();
    void lineStyleMenuEntries();
    void genericMenuIcons();
    void menuButtonCorners();
    void multiButtonChoice();
    void multiButtonContextMenuOpensLeft();
    void subControlBarSelection();

    // drawing tool bar
    void newDrawingBar();
    void stackSizeEnablesUndo_data();
    void stackSizeEnablesUndo();
    void sameChoiceSignalsOnce();
    void penAndColourChoices();
    void toolSelection_data();
    void toolSelection();
    void uncheckAllReturnsToLastTool_data();
    void uncheckAllReturnsToLastTool();
    void clearButton();
    void layoutOrder_data();
    void layoutOrder();
    void dragStaysInsideParent();
    void colourSwatch();

    // animation variant
    void startAnimationOnlyWhenReady();
    void stepForwardLongPress_data();
    void stepForwardLongPress();
    void saveAndClose();
};

void TestDrawViewToolbar::initTestCase()
{
    drawviewQuietItems();
    // Must come before the first widget is made. The height of 1080 leads to int(0.18 x 1080) =
    // 194, and from there to the sides of 38 and 48 pixels expected below, whatever monitor the
    // tests run on.
    kespCScreenService::setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)}, 0);
}

void TestDrawViewToolbar::cleanupTestCase()
{
    kespCScreenService::clearScreenLayoutForTesting();
}

void TestDrawViewToolbar::menuWidths_data()
{
    // With -1 the menu works out its width from the screen; a positive number is taken as the
    // width itself.
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("entry");
    // int(int(0.18 x 1080) x 0.2) = 38; entries int(0.95 w) x int(0.9 w).
    QTest::newRow("from the screen") << -1 << 38 << QSize(36, 34);
    // Fractions are cut off, not rounded: 0.95 x 48 = 45.6 gives 45 and 0.9 x 48 = 43.2 gives 43.
    QTest::newRow("button side") << 48 << 48 << QSize(45, 43);
}

void TestDrawViewToolbar::menuWidths()
{
    QFETCH(int, given);
    QFETCH(int, width);
    QFETCH(QSize, entry);
    kespCColorMenu colours(given, nullptr);
    kespCLineStyleMenu styles(given, nullptr);
    kespCGenericMenu generic(given, nullptr);
    // Unlike the other two, this menu starts without entries, and first() in the loop needs one.
    generic.addMenuItem(1, QStringLiteral("://Resources/kespIcons/penSize_small.png"));
    // The casts give the braced list a single element type; three different menu classes would not
    // agree on one.
    for (QMenu* menu : {static_cast<QMenu*>(&colours), static_cast<QMenu*>(&styles), static_cast<QMenu*>(&generic)}) {
        // Equal minimum and maximum fix the width, so a layout or a long entry cannot change it.
        QCOMPARE(menu->minimumWidth(), width);
        QCOMPARE(menu->maximumWidth(), width);
        auto* action = qobject_cast<QWidgetAction*>(menu->actions().first());
        QVERIFY(action);
        QCOMPARE(action->defaultWidget()->size(), entry);
        // As a child of the menu the entry widget is deleted together with it.
        QCOMPARE(action->defaultWidget()->parentWidget(), menu);
    }
}

void TestDrawViewToolbar::colourMenuEntries()
{
    kespCColorMenu menu(-1, nullptr);
    // The order matters beyond this test: the tool bar tests choose colours by position, 2 for red
    // and 4 for blue.
    const QList<QColor> expected = {Qt::black, Qt::white, Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QCOMPARE(menu.actions().size(), 6);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(menu.actions().at(i)->data().value<QColor>(), expected.at(i));
    QSignalSpy triggered(&menu, &QMenu::triggered);
    choose(&menu, 3);
    QCOMPARE(triggered.size(), 1);
    // The colour travels in the data of the triggered action. Entry 3 is Qt::green, the full (0,
    // 255, 0), and not the darker green Qt also names.
    QCOMPARE(triggered.at(0).at(0).value<QAction*>()->data().value<QColor>(), QColor(0, 255, 0));
    auto* swatch = qobject_cast<QWidgetAction*>(menu.actions().at(4))->defaultWidget();
    // The match is exact, so the style must be written with lower-case hex digits, without a space
    // after the colon and with the closing semicolon.
    QVERIFY(swatch->styleSheet().contains(QStringLiteral("background-color:#0000ff;")));
    QCOMPARE(menu.createColorIcon(Qt::red).pixmap(100, 100).toImage().pixelColor(50, 50), QColor(Qt::red));
}

void TestDrawViewToolbar::lineStyleMenuEntries()
{
    kespCLineStyleMenu menu(48, nullptr);
    QCOMPARE(menu.actions().size(), 2);
    // The data are plain indexes and not Qt::PenStyle values, in which solid is 1 and dashed is 2.
    // The bar translates them: its entry 1 signals Qt::DashLine.
    QCOMPARE(menu.actions().at(0)->data().toInt(), 0);
    QCOMPARE(menu.actions().at(1)->data().toInt(), 1);
    QVERIFY(!menu.createStyleIcon(Qt::DashLine).isNull());
    QVERIFY(menu.createStyleIcon(Qt::DashLine).toImage() != menu.createStyleIcon(Qt::SolidLine).toImage());
    QVERIFY(menu.styleSheet().contains(QStringLiteral("padding-left: -2px;")));
}

void TestDrawViewToolbar::genericMenuIcons()
{
    kespCGenericMenu menu(48, nullptr);
    menu.addMenuItem(2, QStringLiteral("://Resources/kespIcons/penSize_medium.png"));
    // An entry's picture can be given as a resource path or as an icon type. Ids may have gaps and
    // are independent of the position: id 7 sits at position 1.
    menu.addMenuItem(7, kespIIconFactory::UNDO);
    QVERIFY(!menu.getIcon(2).isNull());
    QVERIFY(!menu.getIcon(7).isNull());
    // An id that was never added gives a null icon, so a caller can test for it.
    QVERIFY(menu.getIcon(5).isNull());
    QCOMPARE(menu.actions().size(), 2);
    QCOMPARE(menu.actions().at(1)->data().toInt(), 7);
    // The entry shows its picture across the entry's width.
    auto* label = qobject_cast<QLabel*>(qobject_cast<QWidgetAction*>(menu.actions().at(0))->defaultWidget());
    QVERIFY(label && !label->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(label->pixmap(Qt::ReturnByValue).width(), label->width());
}

void TestDrawViewToolbar::menuButtonCorners()
{
    kespCGenericMenuButton button(nullptr);
    // A new button has its indicator at the bottom right before any position is set.
    QVERIFY(button.styleSheet().contains(QStringLiteral("kespDropDownGray.png);subcontrol-position: right bottom;")));
    button.setMenuPosition(kespCGenericMenuButton::MENUIND_LEFTTOP);
    const QString left = button.styleSheet();
    QVERIFY(left.contains(QStringLiteral("kespDropLeftGray.png);subcontrol-position: left top;")));
    // The frame style has to stay in front of the indicator rule when the position changes. The
    // text is compared character by character, including the double space after solid.
    QVERIFY(left.startsWith(QStringLiteral("QPushButton { border: 1px solid  rgb(89,89,89);background-color: "
                                           "rgb(230,230,230);border-radius: 5px; }")));
    // The value 5 is cast in without a named position. The button has to ignore it and keep the
    // style sheet it has, rather than lose its frame or indicator.
    button.setMenuPosition(kespCGenericMenuButton::MENUINDPOS(5));
    QCOMPARE(button.styleSheet(), left);
}

void TestDrawViewToolbar::multiButtonChoice()
{
    kespCGenericMultiButton button(kespCPushButton::SIZE_025, kespCPushButton::MENUINDICATOR_TOPLEFT, nullptr);
    button.addButton(0, kespCQtAVGraphicsPaint::GRAPHICS_LINE, kespIIconFactory::DRAW_LINE,
                     kespIIconFactory::DRAW_LINE_CHECKED, QStringLiteral("://Resources/kespIcons/kespDrawMenu_Line.png"));
    button.addButton(2, kespCQtAVGraphicsPaint::GRAPHICS_CURVEDARROW, kespIIconFactory::DRAW_CURVEDARROW,
                     kespIIconFactory::DRAW_CURVEDARROW_CHECKED,
                     QStringLiteral("://Resources/kespIcons/kespDrawMenu_CurvedArrow.png"));
    // Id 1 is added after id 2, so position 1 and id 1 are different entries and the test can tell
    // which of the two the button goes by.
    button.addButton(1, kespCQtAVGraphicsPaint::GRAPHICS_ARROW, kespIIconFactory::DRAW_ARROW,
                     kespIIconFactory::DRAW_ARROW_CHECKED, QStringLiteral("://Resources/kespIcons/kespDrawMenu_Arrow.png"));
    // The entry with id 0 is current from the start, with its plain icon because the button is not
    // checked yet.
    QCOMPARE(iconOf(&button), int(kespIIconFactory::DRAW_LINE));
    QCOMPARE(button.getCurrentMode(), kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    // The menu takes over the button's width, so its entries line up with the button.
    QCOMPARE(button.getMenu()->getMenuWidth(), button.getButtonWidth());
    QCOMPARE(button.contextMenuPolicy(), Qt::CustomContextMenu);

    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // Entries are in the menu in the order they were added.
    choose(button.getMenu(), 1);
    // A choice in the menu counts as one click of the button, so listeners need no separate
    // handling for the menu. Position 1 holds id 2, hence the curved arrow below.
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(button.getCurrentId(), 2);
    QCOMPARE(iconOf(&button), int(kespIIconFactory::DRAW_CURVEDARROW_CHECKED));
    QCOMPARE(button.getCurrentMode(), kespCQtAVGraphicsPaint::GRAPHICS_CURVEDARROW);
    button.setChecked(false);
    // Unchecking swaps the icon but keeps the entry: the curved arrow stays current and goes back
    // to its plain picture.
    QCOMPARE(iconOf(&button), int(kespIIconFactory::DRAW_CURVEDARROW));
    button.setChecked(true);
    QCOMPARE(iconOf(&button), int(kespIIconFactory::DRAW_CURVEDARROW_CHECKED));
    // Neither toggle() nor setChecked() emits clicked, so the icon has to follow the checked state
    // itself and not the click.
    button.toggle();
    QCOMPARE(iconOf(&button), int(kespIIconFactory::DRAW_CURVEDARROW));
    // A left click shows the checked icon of the current entry.
    button.click();
    QCOMPARE(iconOf(&button), int(kespIIconFactory::DRAW_CURVEDARROW_CHECKED));

    button.addButton(3, kespCQtAVGraphicsPaint::GRAPHICS_SNAKEARROW, kespIIconFactory::DRAW_SNAKEARROW,
                     kespIIconFactory::DRAW_SNAKEARROW_CHECKED, QString());
    // Adding an entry takes the choice back from id 2 to id 0 and shows the plain icon again. Add
    // all entries before choosing one, or the choice is lost.
    QCOMPARE(button.getCurrentId(), 0);
    QCOMPARE(iconOf(&button), int(kespIIconFactory::DRAW_LINE));

    // An action without an int selects entry 0.
    QAction stray(QStringLiteral("x"), nullptr);
    // QVariant converts text that is not a number to the int 0, which is a valid id here.
    stray.setData(QStringLiteral("nonsense"));
    emit button.getMenu()->triggered(&stray);
    QCOMPARE(button.getCurrentId(), 0);
}

void TestDrawViewToolbar::multiButtonContextMenuOpensLeft()
{
    QWidget page;
    page.resize(600, 400);
    // The page owns the button and deletes it when the test ends.
    auto* button = new kespCGenericMultiButton(kespCPushButton::SIZE_025, kespCPushButton::MENUINDICATOR_TOPLEFT, &page);
    button->addButton(0, kespCQtAVGraphicsPaint::GRAPHICS_TEXT, kespIIconFactory::DRAW_TEXT,
                      kespIIconFactory::DRAW_TEXT_CHECKED, QStringLiteral("://Resources/kespIcons/kespDrawMenu_Text.png"));
    button->addButton(1, kespCQtAVGraphicsPaint::GRAPHICS_NAMEITEM, kespIIconFactory::DRAW_NAMEITEM,
                      kespIIconFactory::DRAW_NAMEITEM_CHECKED,
                      QStringLiteral("://Resources/kespIcons/kespDrawMenu_NameItem.png"));
    // Leaves 500 pixels of the page on the left, where the menu is expected to open.
    button->move(500, 100);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QRect shown;
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // The request below returns only after the menu has closed, so the timer must be armed first.
    // Its lambda runs in the menu's own event loop, while the captured locals are still alive.
    QTimer::singleShot(200, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = menu->geometry();
            menu->actions().at(1)->trigger();
            // Triggering an action does not close an open popup; without this call the request
            // would keep waiting.
            menu->close();
        }
    });
    emit button->customContextMenuRequested(QPoint(5, 5));
    const QPoint buttonTopLeft = button->mapToGlobal(QPoint(0, 0));
    // Stays invalid when no menu was open as the timer fired, so the position checks below never
    // run on an empty rectangle.
    QVERIFY(shown.isValid());
    // The menu ends two pixels left of the button with the tops level: a menu 48 wide starts 50
    // pixels to the left. The point (5, 5) passed in the request plays no part.
    QCOMPARE(shown.topLeft(), buttonTopLeft + QPoint(-button->getMenu()->width() - 2, 0));
    QCOMPARE(button->getCurrentMode(), kespCQtAVGraphicsPaint::GRAPHICS_NAMEITEM);
    QCOMPARE(clicked.size(), 1);
}

void TestDrawViewToolbar::subControlBarSelection()
{
    kespCDrawSubControlBar bar(nullptr);
    // An id of -1 means that no button is selected. Both uncheckAll and clearSelection have to
    // lead back to it, and the click between them gives the second call something to clear.
    QCOMPARE(bar.getSelectedId(), -1);
    QCOMPARE(bar.getButtonGroup()->buttons().size(), 3);
    bar.getButtonGroup()->button(1)->click();
    QCOMPARE(bar.getSelectedId(), 1);
    bar.uncheckAll();
    QCOMPARE(bar.getSelectedId(), -1);
    bar.getButtonGroup()->button(2)->click();
    bar.clearSelection(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    QCOMPARE(bar.getSelectedId(), -1);
}

void TestDrawViewToolbar::newDrawingBar()
{
    Bar bar(Bar::FUNC_DRAWING, Bar::LAYOUT_VERTICAL, nullptr);
    // Id 0 and mode 0 both belong to freehand, which is why its button shows the checked icon
    // below.
    QCOMPARE(bar.getCurrentId(), 0);
    QCOMPARE(int(bar.getCurrentMode()), 0);
    QCOMPARE(bar.getCurrentPenSize(), 2);
    QCOMPARE(bar.getCurrentLineStyle(), Qt::SolidLine);
    QCOMPARE(bar.getCurrentColor(), QColor(Qt::red));
    QCOMPARE(iconOf(bar.getFreehandButton()), int(kespIIconFactory::DRAW_FREEHAND_CHECKED));
    // With nothing drawn there is nothing to undo or move. The clear button is enabled all the
    // same and does not depend on the stack.
    QVERIFY(!bar.getUndoButton()->isEnabled());
    QVERIFY(!bar.getMouseGrabButton()->isEnabled());
    QVERIFY(bar.getClearOrCloseButton()->isEnabled());
    QCOMPARE(iconOf(bar.getClearOrCloseButton()), int(kespIIconFactory::DELETEICON));
    // A drawing bar creates neither of these buttons and the getters return null, so code that
    // handles both variants must test the pointers.
    QVERIFY(!bar.getSaveButton());
    QVERIFY(!bar.getStartAnimationButton());
    // Size class 3 on a 1080-pixel screen: int(194 x 0.25).
    QCOMPARE(bar.getFullSizeWidth(), 48);
    QCOMPARE(bar.getColorButton()->size(), QSize(48, 48));
    QCOMPARE(bar.getColorButton()->iconSize(), QSize(38, 38));
    QCOMPARE(bar.getColorMenu()->getMenuWidth(), 48);
    QVERIFY(bar.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(bar.styleSheet().startsWith(QStringLiteral("QGroupBox {background-color: rgb(200,200,200);border-top-left-radius: 10px;")));
    QVERIFY(!bar.getLineStyleButton()->icon().isNull());
    QVERIFY(!bar.getPenSizeButton()->icon().isNull());
    // An animation bar's tools are a size smaller and start with the spots.
    Bar animation(Bar::FUNC_ANIMATION, Bar::LAYOUT_VERTICAL, nullptr);
    // One size smaller means int(194 x 0.2) = 38 instead of int(194 x 0.25) = 48.
    QCOMPARE(animation.getFullSizeWidth(), 38);
    // Group 40 holds the spots, and 53 is the mode of its first entry.
    QCOMPARE(animation.getCurrentId(), 40);
    QCOMPARE(int(animation.getCurrentMode()), 53);
}

void TestDrawViewToolbar::stackSizeEnablesUndo_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("0") << 0 << false;
    // A negative size counts as an empty stack.
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("3") << 3 << true;
}

void TestDrawViewToolbar::stackSizeEnablesUndo()
{
    QFETCH(int, size);
    QFETCH(bool, enabled);
    Bar bar(Bar::FUNC_DRAWING, Bar::LAYOUT_VERTICAL, nullptr);
    // Puts the buttons into the opposite state first, so the size under test has to change them.
    // For 0 the bar goes from 3 to 0, for 3 it goes from 0 to 3.
    bar.updateStackSize(enabled ? 0 : 3);
    bar.updateStackSize(size);
    QCOMPARE(bar.getUndoButton()->isEnabled(), enabled);
    QCOMPARE(bar.getMouseGrabButton()->isEnabled(), enabled);
    QVERIFY(bar.getClearOrCloseButton()->isEnabled());

    Bar animation(Bar::FUNC_ANIMATION, Bar::LAYOUT_VERTICAL, nullptr);
    // Starting needs the ready flag as well as something on the stack. With the flag set, the size
    // alone decides about both buttons.
    animation.setAnimationModeReady(true);
    animation.updateStackSize(size);
    QCOMPARE(animation.getStartAnimationButton()->isEnabled(), enabled);
    QCOMPARE(animation.getSaveButton()->isEnabled(), enabled);
    QVERIFY(animation.getClearOrCloseButton()->isEnabled());
}

void TestDrawViewToolbar::sameChoiceSignalsOnce()
{
    Bar bar(Bar::FUNC_DRAWING, Bar::LAYOUT_VERTICAL, nullptr);
    QSignalSpy styles(&bar, &Bar::lineStyleSelection);
    QSignalSpy colours(&bar, &Bar::colorModeSelection);
    QSignalSpy pens(&bar, &Bar::penSizeSelection);
    choose(bar.getLineStyleMenu(), 1);
    choose(bar.getLineStyleMenu(), 1);
    // The second choice of the dashed line changes nothing and stays silent, so a listener is told
    // about real changes only.
    QCOMPARE(styles.size(), 1);
    QCOMPARE(styles.at(0).at(0).value<Qt::PenStyle>(), Qt::DashLine);
    QCOMPARE(bar.getCurrentLineStyle(), Qt::DashLine);
    // The current colour and pen size are no change either.
    choose(bar.getColorMenu(), 2);
    // Pen sizes are one more than the position: entry 1 is size 2, which a new bar already has,
    // just as colour entry 2 is its red.
    choose(bar.getPenSizeMenu(), 1);
    QVERIFY(colours.isEmpty());
    QVERIFY(pens.isEmpty());
}

void TestDrawViewToolbar::penAndColourChoices()
{
    Bar bar(Bar::FUNC_DRAWING, Bar::LAYOUT_VERTICAL, nullptr);
    QSignalSpy colours(&bar, &Bar::colorModeSelection);
    QSignalSpy pens(&bar, &Bar::penSizeSelection);
    // Kept as an image because images compare by pixels. After the choice of blue the button must
    // show a different swatch.
    const QImage redSwatch = bar.getColorButton()->icon().pixmap(38, 38).toImage();
    choose(bar.getColorMenu(), 4);
    QCOMPARE(colours.size(), 1);
    QCOMPARE(colours.at(0).at(0).value<QColor>(), QColor(Qt::blue));
    QCOMPARE(bar.getCurrentColor(), QColor(Qt::blue));
    QVERIFY(bar.getColorButton()->icon().pixmap(38, 38).toImage() != redSwatch);
    choose(bar.getPenSizeMenu(), 2);
    QCOMPARE(pens.size(), 1);
    // Position 2 stands for pen size 3.
    QCOMPARE(pens.at(0).at(0).toInt(), 3);
    QCOMPARE(bar.getCurrentPenSize(), 3);
    // setColor only stores.
    bar.setColor(Qt::yellow);
    QCOMPARE(bar.getCurrentColor(), QColor(Qt::yellow));
    // The count is still the one signal from the menu, so code that sets the colour this way has
    // to inform other listeners itself.
    QCOMPARE(colours.size(), 1);
}

void TestDrawViewToolbar::toolSelection_data()
{
    // The group is the id of the multi button, the entry is the position in its menu and the mode
    // is the number expected in the signal. As the modes are plain numbers, renumbering the enum
    // makes rows fail.
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("mode");
    QTest::newRow("line") << 20 << 0 << 10;
    QTest::newRow("arrow") << 20 << 1 << 20;
    QTest::newRow("curved arrow") << 20 << 2 << 61;
    QTest::newRow("snake arrow") << 20 << 3 << 21;
    QTest::newRow("ellipse") << 30 << 0 << 50;
    QTest::newRow("rectangle") << 30 << 1 << 30;
    QTest::newRow("polygon") << 30 << 2 << 80;
    QTest::newRow("spot") << 40 << 0 << 53;
    QTest::newRow("spot ellipse") << 40 << 1 << 52;
    QTest::newRow("highlight") << 40 << 2 << 51;
    QTest::newRow("text") << 50 << 0 << 90;
    QTest::newRow("name") << 50 << 1 << 91;
    QTest::newRow("chain of ellipses") << 60 << 0 << 54;
    QTest::newRow("chain of circles") << 60 << 1 << 55;
    QTest::newRow("player move") << 70 << 0 << 95;
}

void TestDrawViewToolbar::toolSelection()
{
    QFETCH(int, group);
    QFETCH(int, entry);
    QFETCH(int, mode);
    Bar bar(Bar::FUNC_DRAWING, Bar::LAYOUT_VERTICAL, nullptr);
    QSignalSpy modes(&bar, &Bar::graphicsModeSelection);
    choose(bar.getMultiButton(group)->getMenu(), entry);
    // Exactly one signal is allowed. The button's click and the menu's choice must not both report
    // the mode.
    QCOMPARE(modesOf(modes), QList<int>{mode});
    QCOMPARE(bar.getCurrentId(), group);
    QCOMPARE(int(bar.getCurrentMode()), mode);
    // Freehand was checked in the new bar, so choosing another tool has to take its checked icon
    // away.
    QCOMPARE(iconOf(bar.getFreehandButton()), int(kespIIconFactory::DRAW_FREEHAND));
    // The chosen tool shows its checked icon (the number after the plain
    // one), and the plain one when another tool is chosen.
    const int checked = iconOf(bar.getMultiButton(group));
    bar.getFreehandButton()->click();
    QCOMPARE(iconOf(bar.getMultiButton(group)), checked - 1);
    QCOMPARE(modesOf(modes).last(), 0);
}

void TestDrawViewToolbar::uncheckAllReturnsToLastTool_data()
{
    // The functionality is cast to the bar's enum, 0 for drawing and 1 for animation. A first of
    // -1 means that no drawing tool was clicked before the move tool; the bar then falls back on
    // its starting tool, freehand (0) or the spot (53).
    QTest::addColumn<int>("functionality");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("expected");
    QTest::newRow("drawing, after chains") << 0 << 60 << 54;
    QTest::newRow("drawing, move items only") << 0 << -1 << 0;
    QTest::newRow("animation, move items only") << 1 << -1 << 53;
}

void TestDrawViewToolbar::uncheckAllReturnsToLastTool()
{
    QFETCH(int, functionality);
    QFETCH(int, first);
    QFETCH(int, expected);
    Bar bar(Bar::FUNCTIONALITY(functionality), Bar::LAYOUT_VERTICAL, nullptr);
    if (first > 0)
        bar.buttonClickedSlot(first);
    else
        bar.buttonClickedSlot(10);
    // With items on the stack the move and undo buttons are enabled, so the check after uncheckAll
    // sees undo really being switched off.
    bar.updateStackSize(2);
    // Created after the preparation, so the list holds only the modes sent by grabbing and
    // unchecking.
    QSignalSpy modes(&bar, &Bar::graphicsModeSelection);
    bar.enableMouseGrabbing();
    QCOMPARE(bar.getCurrentId(), 10);
    QCOMPARE(iconOf(bar.getMouseGrabButton()), int(kespIIconFactory::DRAW_MOUSEGRAB_CHECKED));
    bar.uncheckAll();
    // Mode 1 is the move tool. It is reported even in the rows where tool 10 was already current,
    // so tools differ here from colours and pens, where a repeated choice is silent. After the
    // chains the list is 1, 54.
    QCOMPARE(modesOf(modes), (QList<int>{1, expected}));
    QCOMPARE(iconOf(bar.getMouseGrabButton()), int(kespIIconFactory::DRAW_MOUSEGRAB));
    QVERIFY(!bar.getUndoButton()->isEnabled());
    // The mode passed in does not become the tool: line is mode 10, yet the bar stays with the
    // expected one, such as 54.
    bar.clearSelection(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    QCOMPARE(modesOf(modes).last(), expected);
}

void TestDrawViewToolbar::clearButton()
{
    Bar bar(Bar::FUNC_DRAWING, Bar::LAYOUT_VERTICAL, nullptr);
    // A disabled button ignores click(), so undo needs something on the stack before it can
    // signal.
    bar.updateStackSize(2);
    QSignalSpy cleared(&bar, &Bar::clearDrawing_click);
    QSignalSpy undone(&bar, &Bar::undoDrawing_click);
    bar.getUndoButton()->click();
    QCOMPARE(undone.size(), 1);
    bar.getClearOrCloseButton()->click();
    QCOMPARE(cleared.size(), 1);
    // The bar switches both buttons off by itself on clearing, without waiting for a new stack
    // size.
    QVERIFY(!bar.getUndoButton()->isEnabled());
    QVERIFY(!bar.getMouseGrabButton()->isEnabled());
    // Without an animation variant, starting one does nothing.
    QSignalSpy started(&bar, &Bar::animation_start);
    bar.on_startAnimation();
    QVERIFY(started.isEmpty());
}

void TestDrawViewToolbar::layoutOrder_data()
{
    QTest::addColumn<int>("layout");
    QTest::newRow("vertical") << int(Bar::LAYOUT_VERTICAL);
    QTest::newRow("horizontal") << int(Bar::LAYOUT_HORIZONTAL);
}

void TestDrawViewToolbar::layoutOrder()
{
    QFETCH(int, layout);
    Bar bar(Bar::FUNC_DRAWING, Bar::CONTROLLAY(layout), nullptr);
    // Gives the bar the size its layout asks for. The positions are read only after the window is
    // exposed, when the layout has placed the buttons.
    bar.adjustSize();
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const bool vertical = layout == Bar::LAYOUT_VERTICAL;
    // Measures along the bar's direction, so one list of widgets serves both layouts.
    auto along = [vertical](QWidget* w) { return vertical ? w->geometry().center().y() : w->geometry().center().x(); };
    // The order on the bar does not follow the ids: groups 60 and 70 come before 50.
    const QList<QWidget*> order = {bar.getColorButton(),    bar.getLineStyleButton(), bar.getPenSizeButton(),
                                   bar.getMouseGrabButton(), bar.getFreehandButton(),  bar.getMultiButton(20),
                                   bar.getMultiButton(30),   bar.getMultiButton(40),   bar.getMultiButton(60),
                                   bar.getMultiButton(70),   bar.getMultiButton(50),   bar.getUndoButton(),
                                   bar.getClearOrCloseButton()};
    for (int i = 1; i < order.size(); ++i)
        QVERIFY2(along(order[i - 1]) < along(order[i]), qPrintable(QString::number(i)));
    // Everything lies inside the bar.
    for (QWidget* w : order)
        QVERIFY(bar.rect().contains(w->geometry()));
    // Searches direct children only, because entries of the generic menus are labels too and would
    // be counted as separators.
    const QList<QLabel*> separators = bar.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(separators.size(), 2);
    for (QLabel* separator : separators) {
        if (vertical) {
            QCOMPARE(separator->frameStyle(), 36);
            // Nine tenths of the 48-pixel button side, cut from 43.2 to 43.
            QCOMPARE(separator->width(), int(0.9 * 48));
        } else {
            QCOMPARE(separator->width(), 3);
            QCOMPARE(separator->height(), int(0.9 * 48));
        }
    }
}

void TestDrawViewToolbar::dragStaysInsideParent()
{
    QWidget page;
    page.resize(800, 900);
    auto* bar = new Bar(Bar::FUNC_DRAWING, Bar::LAYOUT_VERTICAL, &page);
    bar->adjustSize();
    bar->move(700, 100);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Three pixels below the top edge the press lands on the bar itself and not on a button, which
    // would take the mouse.
    const QPoint grip(bar->width() / 2, 3);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(bar, grip + QPoint(-40, -30));
    // From y = 100, 30 up gives 70. The 40 pixels sideways are dropped although x = 660 would
    // still be inside the page: a vertical bar moves along y only.
    QCOMPARE(bar->pos(), QPoint(700, 70));
    QTest::mouseMove(bar, grip + QPoint(0, -500));
    // Mouse positions are relative to the bar, which now stands at 70. Going up by 500 would give
    // -430, so it is held at the page's top edge.
    QCOMPARE(bar->pos(), QPoint(700, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, -500));
    // Nor past the bottom.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(bar, grip + QPoint(0, 2000));
    // The lower limit counts the bar's own height, so its bottom edge stops at the page's 900 and
    // the whole bar stays in view.
    QCOMPARE(bar->y(), 900 - bar->height());
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, grip);
}

void TestDrawViewToolbar::colourSwatch()
{
    Bar bar(Bar::FUNC_DRAWING, Bar::LAYOUT_VERTICAL, nullptr);
    const QImage swatch = bar.createColorToolButtonIcon(QColor(0, 0, 255)).pixmap(128, 128).toImage();
    // An icon does not scale its pixmaps up, so the full 128 pixels show that the swatch is drawn
    // at least that large.
    QCOMPARE(swatch.size(), QSize(128, 128));
    // The middle takes the colour, the frame turns grey, the corners stay clear.
    QCOMPARE(swatch.pixelColor(64, 64), QColor(0, 0, 255));
    QCOMPARE(swatch.pixelColor(64, 14), QColor(Qt::gray));
    QCOMPARE(swatch.pixelColor(1, 1).alpha(), 0);
}

void TestDrawViewToolbar::startAnimationOnlyWhenReady()
{
    Bar bar(Bar::FUNC_ANIMATION, Bar::LAYOUT_HORIZONTAL, nullptr);
    // The animation bar has a freehand button but hides it. The bar is not shown in this test, so
    // isHidden() is needed: it reports explicit hiding, while isVisible() would be false for each
    // button.
    QVERIFY(bar.getFreehandButton()->isHidden());
    QCOMPARE(iconOf(bar.getClearOrCloseButton()), int(kespIIconFactory::CANCELICON));
    QSignalSpy started(&bar, &Bar::animation_start);
    bar.updateStackSize(2);
    bar.on_startAnimation();
    // Two items on the stack are not enough without the ready flag. The slot checks this itself,
    // since calling it directly goes past the disabled start button.
    QVERIFY(started.isEmpty());
    bar.setAnimationModeReady(true);
    // The flag comes first, then the stack size, then the start. The other animation tests keep to
    // this order too.
    bar.updateStackSize(2);
    bar.on_startAnimation();
    QCOMPARE(started.size(), 1);
    QVERIFY(bar.isAnimationRunning());
    QVERIFY(bar.getStepForwardButton()->isEnabled());
    QVERIFY(bar.getStepBackButton()->isEnabled());
    // While the animation runs, drawing tools and colour are locked and stepping is open. The move
    // tool becomes the active one, as its checked icon below shows.
    QVERIFY(!bar.getMultiButton(20)->isEnabled());
    QVERIFY(!bar.getColorButton()->isEnabled());
    QVERIFY(!bar.getUndoButton()->isEnabled());
    QCOMPARE(iconOf(bar.getMouseGrabButton()), int(kespIIconFactory::DRAW_MOUSEGRAB_CHECKED));
    // Undo stays off while recording.
    bar.updateStackSize(3);
    QVERIFY(!bar.getUndoButton()->isEnabled());
    bar.on_startAnimation();
    // A second start during a running animation is ignored, so the count stays at 1.
    QCOMPARE(started.size(), 1);
    QSignalSpy back(&bar, &Bar::animation_jumpBackward);
    bar.getStepBackButton()->click();
    QCOMPARE(back.size(), 1);
}

void TestDrawViewToolbar::stepForwardLongPress_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<int>("forward");
    QTest::addColumn<int>("toEnd");
    // The limit for a long press lies between 300 and 1200 milliseconds; both rows keep well away
    // from it so that a slow machine does not tip them over.
    QTest::newRow("short press") << 300 << 1 << 0;
    QTest::newRow("held") << 1200 << 0 << 1;
}

void TestDrawViewToolbar::stepForwardLongPress()
{
    QFETCH(int, holdMs);
    QFETCH(int, forward);
    QFETCH(int, toEnd);
    Bar bar(Bar::FUNC_ANIMATION, Bar::LAYOUT_VERTICAL, nullptr);
    // Brings the bar into the running state, in which the step buttons are enabled and accept a
    // press.
    bar.setAnimationModeReady(true);
    bar.updateStackSize(1);
    bar.on_startAnimation();
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy forwardSpy(&bar, &Bar::animation_jumpForward);
    QSignalSpy endSpy(&bar, &Bar::animation_jumpEnd);
    QWidget* button = bar.getStepForwardButton();
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    // Waits with the event loop running. A plain sleep would keep the long-press timer from
    // firing.
    QTest::qWait(holdMs);
    // A single step is sent on release, never during the hold, because until then the press may
    // still become a long one. The jump to the end comes while the button is down.
    QCOMPARE(forwardSpy.size(), 0);
    QCOMPARE(endSpy.size(), toEnd);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    // After a long press the release must not add a single step on top of the jump.
    QCOMPARE(forwardSpy.size(), forward);
    QCOMPARE(endSpy.size(), toEnd);
    // Leaves time for a late or repeated jump to show up after the release.
    QTest::qWait(50);
    QCOMPARE(endSpy.size(), toEnd);
}

void TestDrawViewToolbar::saveAndClose()
{
    Bar bar(Bar::FUNC_ANIMATION, Bar::LAYOUT_VERTICAL, nullptr);
    QSignalSpy saved(&bar, &Bar::saveDrawing_click);
    QSignalSpy animationSaved(&bar, &Bar::animation_save);
    QSignalSpy closed(&bar, &Bar::closeDrawing_click);
    bar.setAnimationModeReady(true);
    bar.updateStackSize(1);
    bar.getSaveButton()->click();
    QCOMPARE(saved.size(), 1);
    // Saving switches the button off until the next stack size arrives. That is why the size is
    // reported again before the second save; a click on the disabled button would do nothing.
    QVERIFY(!bar.getSaveButton()->isEnabled());
    bar.updateStackSize(1);
    bar.on_startAnimation();
    bar.getSaveButton()->click();
    // The same button sends another signal while the animation runs: animation_save instead of
    // saveDrawing_click, whose count stays at 1. It also ends the run and unlocks the tools.
    QCOMPARE(animationSaved.size(), 1);
    QCOMPARE(saved.size(), 1);
    QVERIFY(!bar.isAnimationRunning());
    QVERIFY(bar.getMultiButton(30)->isEnabled());
    bar.getClearOrCloseButton()->click();
    QCOMPARE(closed.size(), 1);
}

// The class is declared in a source file, so its moc output has to be included after it; without
// that the meta-object code is missing at link time.
KESP_TEST_MAIN(TestDrawViewToolbar)
#include "test_drawview_toolbar.moc"
