/*
 * Checks sizes, positions and dialog results that depend on a real display, and saves pictures of
 * the widgets. The expected numbers hold for a 1920 x 1080 screen only, so initTestCase skips the
 * whole class on another size. The message box test has to act from inside the box's own event
 * loop: a timer callback looks, takes pictures and clicks, and the checks follow once exec() has
 * returned.
 */
#include "kespCMessageBox.h"
#include "kespCPlayrateSlider.h"
#include "kespCPushButton.h"
#include "kespCScreenService.h"
#include "kespTestSupport.h"
#include "widgetTestHelpers.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// These run on the suite's X display (Xvfb, one 1920 x 1080 screen), so the
// sizes come from the real screen, not from a test layout.
class TestOnScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void screenServiceReadsTheDisplay();
    void buttonSizeClasses_data();
    void buttonSizeClasses();
    void messageBoxes_data();
    void messageBoxes();
    void transportRowScreenshot();
};

void TestOnScreen::initTestCase()
{
    // A skip in initTestCase keeps all the other test functions from running, so they can rely on
    // this size.
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    if (size != QSize(1920, 1080))
        QSKIP(qPrintable(QStringLiteral("needs a 1920 x 1080 screen, have %1 x %2").arg(size.width()).arg(size.height())));
}

void TestOnScreen::screenServiceReadsTheDisplay()
{
    kespCScreenService service;
    QCOMPARE(service.getNumberOfScreens(), QGuiApplication::screens().size());
    QCOMPARE(service.getPrimaryScreen().size(), QSize(1920, 1080));
    // 0.18 of 1080 is 194.4, giving 194; 0.05 of 1920 in the next line is exactly 96.
    QCOMPARE(service.calculateSize(0.18, QStringLiteral("height")), 194);
    QCOMPARE(service.calculateSize(0.05, QStringLiteral("width")), 96);
    // With a single screen the service answers with a rectangle of -1 values instead of a real
    // one. With more screens this is not checked.
    if (QGuiApplication::screens().size() == 1)
        QCOMPARE(service.getSecondaryScreen(), QRect(-1, -1, -1, -1));
}

void TestOnScreen::buttonSizeClasses_data()
{
    QTest::addColumn<int>("sizeClass");
    QTest::addColumn<int>("side");
    // The sides match 1 to 4 percent of the screen width in half-percent steps, rounded to the
    // nearest pixel: 0.015 of 1920 is 28.8, giving 29, and 0.02 is 38.4, giving 38.
    const QList<QPair<kespCPushButton::ButtonSize, int>> sides{
        {kespCPushButton::SIZE_010, 19}, {kespCPushButton::SIZE_015, 29}, {kespCPushButton::SIZE_020, 38},
        {kespCPushButton::SIZE_025, 48}, {kespCPushButton::SIZE_030, 58}, {kespCPushButton::SIZE_035, 67},
        {kespCPushButton::SIZE_040, 77}};
    for (const auto& size : sides)
        QTest::newRow(qPrintable(QString::number(size.first))) << int(size.first) << size.second;
    // A number outside the listed classes gets 194, the same as 0.18 of the screen height.
    QTest::newRow("other") << 9 << 194;
}

void TestOnScreen::buttonSizeClasses()
{
    QFETCH(int, sizeClass);
    QFETCH(int, side);
    kespCPushButton button(kespIIconFactory::PLAYICON, static_cast<kespCPushButton::ButtonSize>(sizeClass));
    QCOMPARE(button.iconSize(), QSize(side, side));
    QCOMPARE(button.getButtonWidth(), side);
}

void TestOnScreen::messageBoxes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answerButton");
    QTest::addColumn<int>("result");
    QTest::newRow("notice") << 0 << "Die Szene wurde exportiert." << "ok" << int(QDialog::Accepted);
    // The one row that expects Rejected, so both ways of leaving a box are covered.
    QTest::newRow("confirm") << 1 << "Export wirklich abbrechen?" << "abbrechen" << int(QDialog::Rejected);
    QTest::newRow("question") << 2 << "Soll die Zeichnung gelöscht werden?" << "ja" << int(QDialog::Accepted);
}

void TestOnScreen::messageBoxes()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, answerButton);
    QFETCH(int, result);

    // A light window behind the box shows what its translucent margin looks like.
    QWidget backdrop;
    backdrop.setStyleSheet(QStringLiteral("background-color: rgb(230,230,230);"));
    backdrop.setGeometry(QRect(0, 0, 1920, 1080));
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));

    kespCMessageBox box(static_cast<kespIConstants::MESSAGETYPE>(kind), text);
    // Seen while the box is up and checked once exec() has returned: the
    // box is closed whatever happens here, so a failure cannot hang the test.
    bool exposed = false;
    QPoint position;
    QString shot;
    // Queued before exec() because exec() blocks; the callback then runs in the box's event loop.
    // It may capture locals by reference, as exec() returns before they go out of scope.
    QTimer::singleShot(0, &box, [&] {
        exposed = QTest::qWaitForWindowExposed(&box);
        position = box.pos();
        shot = saveShot(&box, QStringLiteral("messagebox_%1").arg(kind));
        // What the display shows: a frameless, translucent box without a
        // compositor behind it.
        QTest::qWait(200);
        // The grabbed area reaches 20 pixels beyond the box on each side, hence the 40 added to
        // width and height, so the backdrop is visible around it.
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0, box.x() - 20, box.y() - 20,
                                                                             box.width() + 40, box.height() + 40);
        screen.save(QFileInfo(shot).absolutePath() + QStringLiteral("/messagebox_screen_%1.png").arg(kind));
        for (QPushButton* button : box.findChildren<QPushButton*>()) {
            if (button->text() == answerButton) {
                QTest::mouseClick(button, Qt::LeftButton);
                // The click normally ends the box, so the search stops at the first match.
                break;
            }
        }
        // Reached with the box still open when no button has the expected text or the click had no
        // effect. 99 is neither Accepted nor Rejected, so exec() returns and the comparison below
        // fails.
        if (box.isVisible())
            box.done(99);
    });
    QCOMPARE(box.exec(), result);
    QVERIFY(exposed);
    // Centred on the primary screen.
    QCOMPARE(position, QPoint(960 - box.width() / 2, 540 - box.height() / 2));
    QVERIFY(QFile::exists(shot));
}

void TestOnScreen::transportRowScreenshot()
{
    QWidget row;
    row.setStyleSheet(QStringLiteral("background-color: rgb(127,127,127);"));
    QHBoxLayout* layout = new QHBoxLayout(&row);
    // The order of this list is the order of the buttons from left to right; the row owns them as
    // their parent.
    for (auto type : {kespIIconFactory::JUMPRWNDICON, kespIIconFactory::RWDICON, kespIIconFactory::PLAYICON,
                      kespIIconFactory::FWDICON, kespIIconFactory::JUMPFWDICON, kespIIconFactory::SOUNDICON})
        layout->addWidget(new kespCPushButton(type, kespCPushButton::SIZE_020, &row));
    kespCPlayrateSlider* slider = new kespCPlayrateSlider(&row);
    // Reserves room for the slider beside the buttons, as the row is never given a size of its
    // own.
    slider->setMinimumSize(160, 40);
    layout->addWidget(slider);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    // Only the existence of the picture is checked; how the row looks is left to whoever opens it.
    QVERIFY(QFile::exists(saveShot(&row, QStringLiteral("transport_row"))));
}

KESP_TEST_MAIN(TestOnScreen)
#include "test_widgets_onscreen.moc"
