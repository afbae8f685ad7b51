/*
 * Checks which text each kind of line edit accepts, and how a field behaves once
 * activateClearButton has made it clear-only. Text reaches the field in two ways: setText stores
 * it unfiltered, so hasAcceptableInput can judge it as a whole, while simulated key presses pass
 * the validator one by one and refused ones never appear. The clear-only tests need a window that
 * is really shown, because they use the mouse, the clear button, the context menu and the
 * clipboard. In that mode the program can still set the text, but the user can only empty it.
 */
#include "kespCLineEdit.h"
#include "kespTestSupport.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QToolButton>

class TestLineEdit : public QObject
{
    Q_OBJECT
private slots:
    void acceptsByKind_data();
    void acceptsByKind();
    void typingStopsAtThePattern_data();
    void typingStopsAtThePattern();
    void playlistTitleWithStartingText();
    void clearOnlyField();
    void clearOnlyFieldTakesNoPastedText();
};

void TestLineEdit::acceptsByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");

    // Exactly the limit of kind 1; the row after it adds one character to cross the limit.
    const QString twenty(20, QLatin1Char('a'));
    QTest::newRow("text: words, umlauts, digits, brackets, stop") << 0 << "Über 3 Tore (Halbzeit) in Köln." << true;
    // The pattern needs at least one character, so an untouched field of this kind does not count
    // as acceptable.
    QTest::newRow("text: empty") << 0 << "" << false;
    QTest::newRow("text: semicolon refused") << 0 << "a;b" << false;
    QTest::newRow("text: quote refused") << 0 << "a\"b" << false;
    QTest::newRow("name: 20") << 1 << twenty << true;
    QTest::newRow("name: 21") << 1 << twenty + "a" << false;
    QTest::newRow("shirt: 7") << 2 << "7" << true;
    QTest::newRow("shirt: 07") << 2 << "07" << true;
    QTest::newRow("shirt: 100") << 2 << "100" << false;
    QTest::newRow("shirt: letter") << 2 << "a" << false;
    QTest::newRow("category: 25") << 3 << QString(25, 'x') << true;
    QTest::newRow("category: 26") << 3 << QString(26, 'x') << false;
    QTest::newRow("time: -12") << 5 << "-12" << true;
    QTest::newRow("time: 123") << 5 << "123" << true;
    // Two digits, with or without a minus sign, and three digits pass; one digit alone is not a
    // complete time.
    QTest::newRow("time: single digit") << 5 << "1" << false;
    QTest::newRow("file name: 63") << 6 << QString(63, 'f') << true;
    QTest::newRow("file name: 64") << 6 << QString(64, 'f') << false;
    // The dot is what is refused here, so a name has to be entered without its ending.
    QTest::newRow("file name: ending refused") << 6 << "szene.mp4" << false;
    QTest::newRow("file name: slash refused") << 6 << "../szene" << false;
    QTest::newRow("file name: umlauts, blanks, #+-_") << 6 << "Spiel #2 gegen Köln_A+B-C" << true;
    QTest::newRow("playlist: 60") << 7 << QString(60, 't') << true;
    QTest::newRow("playlist: 61") << 7 << QString(61, 't') << false;
    QTest::newRow("playlist: slash and colon") << 7 << "Halbzeit 1/2: Abwehr" << true;
    QTest::newRow("playlist: comma refused") << 7 << "a,b" << false;
    QTest::newRow("result: 12") << 8 << "12" << true;
    QTest::newRow("result: 123") << 8 << "123" << false;
    // Numbers without a pattern of their own fall back to general text. The semicolon shows that
    // its character rules apply, and the 100 characters in the next rows show that no length limit
    // of another kind does.
    QTest::newRow("kind 9 is text") << 9 << "a;b" << false;
    QTest::newRow("kind 9 is text, long") << 9 << QString(100, 'a') << true;
    QTest::newRow("kind -1 is text") << -1 << QString(100, 'a') << true;
    // The comma tells general text from the playlist kind, which refuses it.
    QTest::newRow("kind 4 is text") << 4 << "Zeile, mit Komma" << true;
}

void TestLineEdit::acceptsByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, acceptable);
    // The cast lets the rows use numbers such as 9 and -1 to reach the fallback.
    kespCLineEdit field(static_cast<kespIConstants::LINEEDITTYPE>(kind));
    // setText does not consult the validator, so even refused text is stored and can be judged in
    // the next line.
    field.setText(text);
    QCOMPARE(field.hasAcceptableInput(), acceptable);
    QVERIFY(!field.testAttribute(Qt::WA_MacShowFocusRect));
}

void TestLineEdit::typingStopsAtThePattern_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("shirt keeps two digits") << 2 << "123" << "12";
    // A refused key leaves the text as it was and typing goes on: the a is dropped, the 7 stays,
    // the b is dropped.
    QTest::newRow("shirt refuses letters") << 2 << "a7b" << "7";
    QTest::newRow("name stops at 20") << 1 << QString(25, 'n') << QString(20, 'n');
    QTest::newRow("file name drops the dot") << 6 << "clip.mp4" << "clipmp4";
    QTest::newRow("text drops semicolons") << 0 << "a;b;c" << "abc";
}

void TestLineEdit::typingStopsAtThePattern()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    kespCLineEdit field(static_cast<kespIConstants::LINEEDITTYPE>(kind));
    // Keys arrive one at a time, so each intermediate text has to get past the validator, unlike
    // with setText.
    QTest::keyClicks(&field, typed);
    QCOMPARE(field.text(), shown);
}

void TestLineEdit::playlistTitleWithStartingText()
{
    // With a starting text the playlist kind validates as general text.
    kespCLineEdit withText(kespIConstants::LINEEDIT_PLAYLISTTITLE, QStringLiteral("Titel"));
    QCOMPARE(withText.text(), QStringLiteral("Titel"));
    // The comma is the probe: the playlist pattern refuses it, general text takes it. The same
    // text is used for the plain field below.
    withText.setText(QStringLiteral("a,b"));
    QVERIFY(withText.hasAcceptableInput());

    kespCLineEdit plain(kespIConstants::LINEEDIT_PLAYLISTTITLE);
    plain.setText(QStringLiteral("a,b"));
    QVERIFY(!plain.hasAcceptableInput());

    kespCLineEdit textOnly(QStringLiteral("Start"));
    QCOMPARE(textOnly.text(), QStringLiteral("Start"));
    // 80 characters would exceed the playlist limit of 60, so passing shows that general text is
    // in force.
    textOnly.setText(QString(80, 'a'));
    QVERIFY(textOnly.hasAcceptableInput());
}

void TestLineEdit::clearOnlyField()
{
    QWidget window;
    // The window owns the field and deletes it at the end of the test.
    kespCLineEdit* field = new kespCLineEdit(&window);
    field->setGeometry(10, 10, 300, 30);
    field->setText(QStringLiteral("bild.png"));
    field->activateClearButton();
    window.resize(320, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::keyClicks(field, QStringLiteral("xyz"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), QStringLiteral("bild.png"));
    // Position 3 is away from the click point near the left edge, so a click that still moved the
    // cursor would be noticed.
    field->setCursorPosition(3);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 15));
    QCOMPARE(field->cursorPosition(), 3);
    // A cursor width of 0 hides the text cursor, so the field does not look editable.
    QCOMPARE(field->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, field), 0);

    // Only user input is blocked; the program must still be able to replace the text.
    field->setText(QStringLiteral("anderes.png"));
    QCOMPARE(field->text(), QStringLiteral("anderes.png"));

    QToolButton* clear = field->findChild<QToolButton*>();
    QVERIFY(clear);
    // The button may not be visible at once, so the test waits for it before clicking.
    QTRY_VERIFY(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(field->text(), QString());
    // The emptied field fades its clear button out; let that finish.
    QTRY_VERIFY(clear->property("opacity").toReal() < 0.01 || !clear->isVisible());
}

void TestLineEdit::clearOnlyFieldTakesNoPastedText()
{
    QWidget window;
    kespCLineEdit* field = new kespCLineEdit(&window);
    field->setGeometry(10, 10, 300, 30);
    field->setText(QStringLiteral("bild.png"));
    field->activateClearButton();
    window.resize(320, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The menu's paste action reads the clipboard and the middle button reads the X selection, so
    // both are filled with text that must not turn up.
    QGuiApplication::clipboard()->setText(QStringLiteral("fremd.png"));
    QGuiApplication::clipboard()->setText(QStringLiteral("fremd.png"), QClipboard::Selection);

    // Paste from the context menu (the press that opens it is swallowed,
    // but the window system sends the menu event all the same).
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 15), field->mapToGlobal(QPoint(5, 15)));
    QApplication::sendEvent(field, &menuEvent);
    // The field may open no menu at all. There is nothing to trigger then, and the text check
    // below still has to hold.
    if (QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // Only the start of the label is compared, because a shortcut text can follow it.
        for (QAction* action : menu->actions())
            if (action->isEnabled() && action->text().startsWith(QLatin1String("&Paste")))
                action->trigger();
        // Closed so that no popup is still active when the mouse click below is sent.
        menu->close();
    }
    QCOMPARE(field->text(), QStringLiteral("bild.png"));

    // Paste of the X selection by the middle button.
    QTest::mouseClick(field, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 15));
    QCOMPARE(field->text(), QStringLiteral("bild.png"));

    // Text dropped onto the field.
    QVERIFY(!field->acceptDrops());
    // The drag events keep only a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    data.setText(QStringLiteral("fremd.png"));
    QDragEnterEvent enter(QPoint(5, 15), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QDropEvent drop(QPointF(5, 15), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    QCOMPARE(field->text(), QStringLiteral("bild.png"));
}

KESP_TEST_MAIN(TestLineEdit)
#include "test_widgets_lineedit.moc"
