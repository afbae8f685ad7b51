// The tool bar's menus as a user opens them on a real screen: the option
// menus open at the press on their button, to its left, and a click on an
// entry chooses it; a right click on a tool button opens its tool menu.
#include "drawviewTestHelpers.h"
#include "drawviewWiring.h"

#include "kespCColorMenu.h"
#include "kespCGenericMenu.h"
#include "kespCGenericMenuButton.h"
#include "kespCGenericMultiButton.h"
#include "kespTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QWidgetAction>

#include <functional>

namespace {
// What the timer found while the menu was open. If no menu showed, the geometry stays invalid and
// clicked stays false, and the tests check both.
struct PopupSeen
{
    // In screen coordinates, since a popup is a window of its own. Buttons have to be mapped to
    // global before they are compared with it.
    QRect geometry;
    bool clicked = false;
};

// While open blocks in a menu, clicks the entry index of the menu that
// shows, after recording where it showed.
PopupSeen clickInPopup(int index, const std::function<void()>& open, const QString& shotName = QString())
{
    PopupSeen seen;
    // Has to be started before open, which does not return while the menu is up. The lambda holds
    // seen by reference, so open must keep an event loop running until these 300 ms have passed.
    QTimer::singleShot(300, [&seen, index, shotName] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen.geometry = menu->geometry();
        if (!shotName.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(kespShotPath(shotName));
        // The entries are widgets inside QWidgetActions, so the click goes to the widget and not
        // to the action. The index has to lie within the menu's actions.
        auto* action = qobject_cast<QWidgetAction*>(menu->actions().at(index));
        QWidget* entry = action ? action->defaultWidget() : nullptr;
        if (entry) {
            QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, entry->rect().center());
            seen.clicked = true;
        }
        // Whatever happened, this menu must not stay open.
        QPointer<QMenu> shown(menu);
        // The click normally closes the menu and may delete it, hence the QPointer. It is copied
        // into the lambda, because this timer can fire after the function has returned.
        QTimer::singleShot(200, [shown] {
            if (shown && shown->isVisible())
                shown->close();
        });
    });
    open();
    // Lets events that are still queued after the menu closes run before the caller looks at the
    // result.
    QTest::qWait(50);
    return seen;
}
} // namespace

// The tests look at both ends of the wiring: what the tool bar shows or sends, and what the
// drawing view holds afterwards.
class TestDrawViewOnscreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void optionMenusOpenLeftOfTheirButton_data();
    void optionMenusOpenLeftOfTheirButton();
    void toolMenuByRightClick();
};

void TestDrawViewOnscreen::initTestCase()
{
    drawviewQuietItems();
}

void TestDrawViewOnscreen::optionMenusOpenLeftOfTheirButton_data()
{
    QTest::addColumn<int>("button"); // 0 colour, 1 line style, 2 pen size
    QTest::addColumn<int>("entry");
    QTest::newRow("colour: blue") << 0 << 4;
    QTest::newRow("line style: dashed") << 1 << 1;
    QTest::newRow("pen size: big") << 2 << 2;
}

void TestDrawViewOnscreen::optionMenusOpenLeftOfTheirButton()
{
    QFETCH(int, button);
    QFETCH(int, entry);
    DrawPage page(QSize(960, 540));
    QVERIFY(page.ok);
    // Moves the page away from the screen corner, which leaves room for menus to its left. The
    // wait gives the window system time to carry out the move before positions are read.
    page.page->move(200, 100);
    QTest::qWait(50);
    // The order has to match the numbers in the button column, and so do the screenshot names
    // below.
    QPushButton* buttons[] = {page.bar->getColorButton(), page.bar->getLineStyleButton(),
                              page.bar->getPenSizeButton()};
    QPushButton* target = buttons[button];
    QSignalSpy colours(page.bar, &kespCDrawMainControlBar::colorModeSelection);
    QSignalSpy styles(page.bar, &kespCDrawMainControlBar::lineStyleSelection);
    QSignalSpy pens(page.bar, &kespCDrawMainControlBar::penSizeSelection);

    const char* names[] = {"onscreen_menu_color", "onscreen_menu_linestyle", "onscreen_menu_pensize"};
    // The menu opens on the press and blocks inside it, so the release cannot be sent until the
    // menu has closed.
    const PopupSeen seen = clickInPopup(entry, [target] {
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    }, QString::fromLatin1(names[button]));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    QVERIFY(seen.geometry.isValid());
    QVERIFY(seen.clicked);
    // Left of the button, its top at the button's top.
    const QRect global(target->mapToGlobal(QPoint(0, 0)), target->size());
    // QRect::right is the last pixel inside the rectangle, so a strict comparison means that menu
    // and button do not overlap at all.
    QVERIFY2(seen.geometry.right() < global.left(), qPrintable(QStringLiteral("%1 / %2").arg(seen.geometry.right()).arg(global.left())));
    QVERIFY2(qAbs(seen.geometry.top() - global.top()) <= 2,
             qPrintable(QStringLiteral("%1 / %2").arg(seen.geometry.top()).arg(global.top())));
    QVERIFY(!QApplication::activePopupWidget());

    switch (button) {
    case 0:
        QCOMPARE(colours.size(), 1);
        QCOMPARE(page.view->getGraphicsColor(), QColor(Qt::blue));
        break;
    case 1:
        QCOMPARE(styles.size(), 1);
        QCOMPARE(page.view->getGraphicsLineStyle(), Qt::DashLine);
        break;
    case 2:
        QCOMPARE(pens.size(), 1);
        // The view gives back a width and not the choice made: entry 2, the big pen, reads as 12.
        QCOMPARE(page.view->getGraphicsPenSize(), 12);
        break;
    }
}

// Follows a tool from the menu to a finished drawing: a right click opens the menu, entry 1 makes
// the arrow the current tool, and a drag in the view then has to produce an arrow.
void TestDrawViewOnscreen::toolMenuByRightClick()
{
    DrawPage page(QSize(960, 540));
    QVERIFY(page.ok);
    kespCGenericMultiButton* lines = page.bar->getMultiButton(20);
    QSignalSpy modes(page.bar, &kespCDrawMainControlBar::graphicsModeSelection);
    const PopupSeen seen = clickInPopup(1, [lines] {
        QTest::mouseClick(lines, Qt::RightButton, Qt::NoModifier, lines->rect().center());
    }, QStringLiteral("onscreen_menu_lines"));
    QVERIFY(seen.clicked);
    const QRect global(lines->mapToGlobal(QPoint(0, 0)), lines->size());
    // This position is exact, unlike that of the option menus: a menu 100 pixels wide would start
    // 102 pixels left of the button, at the same height.
    QCOMPARE(seen.geometry.topLeft(), global.topLeft() - QPoint(lines->getMenu()->width() + 2, 0));
    QCOMPARE(page.view->getGraphicsMode(), kespCQtAVGraphicsPaint::GRAPHICS_ARROW);
    // The button keeps its id 20 whichever of its tools is chosen.
    QCOMPARE(page.bar->getCurrentId(), 20);

    QWidget* vp = page.view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(vp, QPoint(300, 200));
    // Released beyond the last move, so the view also has to accept an end point it has not seen
    // in a move event.
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QCOMPARE(page.view->getStackSize(), 1);
    QCOMPARE(page.view->undoStack().last()->getType(), kespIAnimationObject::OBJ_ARROW);
    // The bar's undo button follows the view, so it being enabled shows that the new stack size
    // reached the bar.
    QVERIFY(page.bar->getUndoButton()->isEnabled());
}

KESP_TEST_MAIN(TestDrawViewOnscreen)
#include "test_drawview_onscreen.moc"
