/*
 * Checks the dialog base class and the message box: window flags, keys, placement, buttons with
 * the results of exec(), and room for a long text. A box that blocks in exec() is answered through
 * execAndAnswer(), which queues the answer before it starts the box. init() simulates a 1920x1080
 * screen for each test function or data row. cleanup() removes that screen and deletes leftover
 * top-level widgets, so that a window of one test does not influence the next.
 */
#include "kespCDialogWidget.h"
#include "kespCMessageBox.h"
#include "kespCPixmapLabel.h"
#include "kespCScreenService.h"
#include "kespTestSupport.h"
#include "widgetTestHelpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// What exec() returns when `act` left the box open.
const int NOT_ANSWERED = 99;

// Runs exec() and, once the box is up, lets `act` answer it. The box is
// closed whatever `act` does or fails to do, so that exec() returns and the
// test ends with its failure instead of hanging; checks belong after it.
int execAndAnswer(QDialog& dialog, const std::function<void(QDialog&)>& act)
{
    bool shown = false;
    // exec() blocks, so the answer is queued first and runs once exec() spins the event loop.
    // `shown` may be captured by reference because this function does not return before exec()
    // does. With the dialog as context, the call is dropped should the dialog be destroyed.
    QTimer::singleShot(0, &dialog, [&dialog, &shown, act] {
        shown = QTest::qWaitFor([&dialog] { return dialog.isVisible(); });
        if (shown)
            act(dialog);
        // A click that missed its button leaves the box open. done(99) then ends exec() with a
        // result that is neither Accepted (1) nor Rejected (0), and the caller's comparison fails.
        if (dialog.isVisible())
            dialog.done(NOT_ANSWERED);
    });
    const int result = dialog.exec();
    // QFAIL holds a plain `return;`, which a function returning int cannot use, so qFail() is
    // called directly and the result is still returned.
    if (!shown)
        QTest::qFail("the box was not shown", __FILE__, __LINE__);
    return result;
}

class RecordingDialog : public kespCDialogWidget
{
public:
    int rejects = 0;
    void reject() override
    {
        // The count lets a test tell a reject from a dialog that was closed in another way.
        ++rejects;
        kespCDialogWidget::reject();
    }
};
} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dialogBaseIsModalFramelessTranslucent();
    void dialogKeys_data();
    void dialogKeys();
    void dialogCentresOnMainWindow();
    void dialogCentresOnScreenWithoutMainWindow();
    void dialogCentresInsideParent();

    void messageBoxKinds_data();
    void messageBoxKinds();
    void messageBoxEscapeRejectsEveryKind_data();
    void messageBoxEscapeRejectsEveryKind();
    void messageBoxReturnPressesOk();
    void messageBoxSizesAndPlacement();
    void messageBoxWithParentStaysAWindow();
    void messageBoxKeepsALongTextWhole();
};

void TestDialogs::init()
{
    kespCScreenService::setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)}, 0);
}

void TestDialogs::cleanup()
{
    kespCScreenService::clearScreenLayoutForTesting();
    // Widgets on a test's stack are gone by now, since cleanup() runs after the test function has
    // returned. What remains was left on the heap; a leftover main window could become the one
    // that dialogs centre on.
    qDeleteAll(QApplication::topLevelWidgets());
}

void TestDialogs::dialogBaseIsModalFramelessTranslucent()
{
    kespCDialogWidget dialog;
    QVERIFY(dialog.isModal());
    // Only the frameless hint was asked for; Qt adds the window type itself.
    QCOMPARE(dialog.windowFlags() & ~Qt::WindowType_Mask, Qt::WindowFlags(Qt::FramelessWindowHint));
    QCOMPARE(dialog.windowType(), Qt::Window);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(dialog.styleSheet().contains(QStringLiteral("QWidget #titleGroupBox")));
}

void TestDialogs::dialogKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("focusInLineEdit");
    QTest::addColumn<bool>("rejected");

    QTest::newRow("escape") << int(Qt::Key_Escape) << false << true;
    QTest::newRow("backspace on a button") << int(Qt::Key_Backspace) << false << true;
    QTest::newRow("delete on a button") << int(Qt::Key_Delete) << false << true;
    // The line edit uses up Backspace, so the key does not reach the dialog. Escape in the next
    // row is passed on by the line edit and rejects.
    QTest::newRow("backspace in a line edit edits") << int(Qt::Key_Backspace) << true << false;
    QTest::newRow("escape in a line edit") << int(Qt::Key_Escape) << true << true;
    QTest::newRow("letter on a button") << int(Qt::Key_A) << false << false;
}

void TestDialogs::dialogKeys()
{
    QFETCH(int, key);
    QFETCH(bool, focusInLineEdit);
    QFETCH(bool, rejected);

    RecordingDialog dialog;
    QVBoxLayout* layout = new QVBoxLayout(&dialog);
    QLineEdit* edit = new QLineEdit(QStringLiteral("abc"), &dialog);
    QPushButton* button = new QPushButton(QStringLiteral("weiter"), &dialog);
    button->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(button);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget* target = focusInLineEdit ? static_cast<QWidget*>(edit) : button;
    target->setFocus();
    // Puts the cursor behind "abc" with nothing selected, so that Backspace removes just the "c".
    edit->end(false);

    // The key goes to the focused child, not to the dialog, so that it takes the real way: the
    // child first, then its parent if the child ignores it.
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(dialog.rejects > 0, rejected);
    QCOMPARE(dialog.isVisible(), !rejected);
    if (focusInLineEdit && !rejected)
        QCOMPARE(edit->text(), QStringLiteral("ab"));
}

void TestDialogs::dialogCentresOnMainWindow()
{
    QMainWindow mainWindow;
    mainWindow.setGeometry(0, 0, 1920, 1080);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    // The window system may not put the window at (0, 0), so the expected position starts from
    // where it really is.
    const QPoint corner = mainWindow.mapToGlobal(QPoint(0, 0));

    kespCDialogWidget dialog;
    dialog.resize(400, 300);
    dialog.show();
    // (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390. The position is read straight after
    // show(), without waiting for events, so it must be set while show() runs.
    QCOMPARE(dialog.pos(), corner + QPoint(760, 390));
}

void TestDialogs::dialogCentresOnScreenWithoutMainWindow()
{
    kespCScreenService::setScreenLayoutForTesting({QRect(0, 0, 1001, 801)}, 0);
    kespCDialogWidget dialog;
    dialog.resize(300, 200);
    dialog.show();
    // Halves are cut separately: 500 - 150, 400 - 100.
    QCOMPARE(dialog.pos(), QPoint(350, 300));
}

void TestDialogs::dialogCentresInsideParent()
{
    QWidget parent;
    parent.resize(1001, 600);
    kespCDialogWidget* dialog = new kespCDialogWidget(&parent);
    dialog->resize(300, 200);
    parent.show();
    dialog->show();
    // 500 - 150 = 350 and 300 - 100 = 200, without the parent's own place on the screen: a dialog
    // with a parent is positioned in the parent's coordinates.
    QCOMPARE(dialog->pos(), QPoint(350, 200));
}

void TestDialogs::messageBoxKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("okText");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<bool>("clickOk");
    QTest::addColumn<int>("result");

    QTest::newRow("notice ok") << 0 << "ok" << QString() << true << int(QDialog::Accepted);
    QTest::newRow("confirm ok") << 1 << "ok" << "abbrechen" << true << int(QDialog::Accepted);
    QTest::newRow("confirm cancel") << 1 << "ok" << "abbrechen" << false << int(QDialog::Rejected);
    QTest::newRow("question yes") << 2 << "ja" << "nein" << true << int(QDialog::Accepted);
    QTest::newRow("question no") << 2 << "ja" << "nein" << false << int(QDialog::Rejected);
    // 3 is none of the kinds above and must fall back to the single ok button. An empty second
    // text means that the box has just one button.
    QTest::newRow("unknown kind is a notice") << 3 << "ok" << QString() << true << int(QDialog::Accepted);
}

void TestDialogs::messageBoxKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, okText);
    QFETCH(QString, secondText);
    QFETCH(bool, clickOk);
    QFETCH(int, result);

    kespCMessageBox box(static_cast<kespIConstants::MESSAGETYPE>(kind), QStringLiteral("Die Datei wurde gespeichert."));
    QCOMPARE(box.okButton()->text(), okText);
    QVERIFY(box.okButton()->isDefault());
    QCOMPARE(box.findChildren<QPushButton*>().size(), secondText.isEmpty() ? 1 : 2);
    if (!secondText.isEmpty()) {
        QCOMPARE(box.secondButton()->text(), secondText);
        // The rejecting button sits left of the accepting one.
        box.show();
        // The layout gives the buttons their places when the box is shown, hence show() first.
        // Both are mapped to the box, since a button's own x() counts from its direct parent.
        QVERIFY(box.secondButton()->mapTo(&box, QPoint(0, 0)).x() < box.okButton()->mapTo(&box, QPoint(0, 0)).x());
        box.hide();
    }
    QVERIFY(box.isModal());

    const int answer = execAndAnswer(box, [clickOk](QDialog& d) {
        kespCMessageBox& mb = static_cast<kespCMessageBox&>(d);
        QTest::mouseClick(clickOk ? mb.okButton() : mb.secondButton(), Qt::LeftButton);
    });
    QCOMPARE(answer, result);
}

void TestDialogs::messageBoxEscapeRejectsEveryKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("notice") << 0;
    QTest::newRow("confirm") << 1;
    QTest::newRow("question") << 2;
}

void TestDialogs::messageBoxEscapeRejectsEveryKind()
{
    QFETCH(int, kind);
    kespCMessageBox box(static_cast<kespIConstants::MESSAGETYPE>(kind), QStringLiteral("Abbrechen?"));
    // A notice has only an ok button, yet Escape must give Rejected there too, so its result is
    // not always Accepted.
    const int answer = execAndAnswer(box, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    QCOMPARE(answer, int(QDialog::Rejected));
}

void TestDialogs::messageBoxReturnPressesOk()
{
    kespCMessageBox box(kespIConstants::MESSAGE_QUESTION, QStringLiteral("Weiter?"));
    // Return is sent to the box, not to a button: QDialog then clicks the default button, which is
    // why the ok button has to be the default.
    const int answer = execAndAnswer(box, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); });
    QCOMPARE(answer, int(QDialog::Accepted));
}

void TestDialogs::messageBoxSizesAndPlacement()
{
    kespCMessageBox box(QStringLiteral("Hinweis"));
    kespCPixmapLabel* icon = box.findChild<kespCPixmapLabel*>();
    QVERIFY(icon);
    QCOMPARE(icon->maximumSize(), QSize(96, 96));
    QVERIFY(!icon->pixmap(Qt::ReturnByValue).isNull());
    QGroupBox* panel = box.findChild<QGroupBox*>();
    QVERIFY(panel);
    QCOMPARE(panel->minimumSize(), QSize(480, 192));

    // Always on the primary screen, whatever else exists.
    QMainWindow mainWindow;
    // Centred on this main window the box would have its middle at (400, 300); expected is (960,
    // 540), the middle of the simulated screen.
    mainWindow.setGeometry(100, 100, 600, 400);
    mainWindow.show();
    box.show();
    QCOMPARE(box.pos(), QPoint(960 - box.width() / 2, 540 - box.height() / 2));
}

void TestDialogs::messageBoxWithParentStaysAWindow()
{
    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    kespCMessageBox* box = new kespCMessageBox(QStringLiteral("Hinweis"), &parent);
    // Unlike the base dialog, which is placed inside its parent, the box stays a window of its
    // own. The parent still deletes it, so the test does not.
    QVERIFY(box->isWindow());
    QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
    const int answer = execAndAnswer(*box, [](QDialog& d) {
        QTest::mouseClick(static_cast<kespCMessageBox&>(d).okButton(), Qt::LeftButton);
    });
    QCOMPARE(answer, int(QDialog::Accepted));
}

void TestDialogs::messageBoxKeepsALongTextWhole()
{
    const QString text = QStringLiteral("Die Datei /home/trainer/Videos/Spieltag 12/Halbzeit 2/Szene 0815 gegen den TSV.mp4 "
                                        "konnte nicht gelesen werden. Bitte prüfen Sie, ob die Datei vorhanden ist und ob "
                                        "Sie Leserechte haben.");
    kespCMessageBox box(text);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QLabel* label = nullptr;
    for (QLabel* candidate : box.findChildren<QLabel*>())
        if (candidate->text() == text)
            label = candidate;
    // The label is found by its full text; a box that shortened or split the text would leave the
    // pointer null and fail here.
    QVERIFY(label);
    kespCPixmapLabel* icon = box.findChild<kespCPixmapLabel*>();
    QGroupBox* panel = box.findChild<QGroupBox*>();
    // The whole text has room inside the panel, beside an icon that keeps its size.
    const int wrap = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
    // Measured with the label's own font and wrap setting, so text that needs more lines than the
    // label has room for gives a rectangle that sticks out of it.
    const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(), Qt::AlignCenter | wrap, text);
    QVERIFY2(label->contentsRect().contains(needed), qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                                                                    .arg(needed.width()).arg(needed.height())
                                                                    .arg(label->width()).arg(label->height())));
    QVERIFY(panel->rect().contains(QRect(label->mapTo(panel, QPoint(0, 0)), label->size())));
    QVERIFY2(icon->width() >= 48, qPrintable(QString::number(icon->width())));
    QVERIFY(icon->geometry().right() < label->geometry().left());
    // A short text stays on one line.
    kespCMessageBox shortBox(QStringLiteral("Die Szene wurde exportiert."));
    shortBox.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shortBox));
    // A second line takes the needed height to about two font heights, so staying below that limit
    // means one line.
    for (QLabel* candidate : shortBox.findChildren<QLabel*>())
        if (candidate->text() == QStringLiteral("Die Szene wurde exportiert."))
            QVERIFY(candidate->heightForWidth(candidate->width()) < 2 * candidate->fontMetrics().height());
}

KESP_TEST_MAIN(TestDialogs)
#include "test_widgets_dialogs.moc"
