/*
 * Tests two time fields that work in different ways. The spin box keeps milliseconds as its value,
 * shows them as hours, minutes and seconds, and changes by steps only. The line edit takes typed
 * digits through an input mask and reports the time in milliseconds by a signal when Return is
 * pressed. Text set by the program, incomplete entries and impossible times must not send that
 * signal.
 */
#include "kespCTimeLineEdit.h"
#include "kespCTimeSpinBox.h"
#include "kespTestSupport.h"

#include <QLineEdit>
#include <QStyleOptionSpinBox>

class TestTimeFields : public QObject
{
    Q_OBJECT
private slots:
    void spinBoxText_data();
    void spinBoxText();
    void newSpinBox();
    void spinBoxUpButtonStepsOneSecond();

    void lineEditEntry_data();
    void lineEditEntry();
    void lineEditStartsAtZeroAndIgnoresProgramText();
    void lineEditIncompleteEntryEmitsNothing();
    void lineEditRepeatsUnchangedEntry();
    void lineEditFilterSwallowsPressesAndEnter();
};

void TestTimeFields::spinBoxText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << "00:00:00";
    QTest::newRow("65 s") << 65000 << "00:01:05";
    // Parts of a second are dropped, so 1999 still shows one second.
    QTest::newRow("milliseconds cut off") << 1999 << "00:00:01";
    QTest::newRow("just below an hour") << 3599999 << "00:59:59";
    QTest::newRow("nine hours") << 32400000 << "09:00:00";
    QTest::newRow("23:59:59") << 86399000 << "23:59:59";
    QTest::newRow("negative") << -1 << "";
    // 24 * 3600 * 1000 = 86400000 is the first value past the last time of day. From there on, and
    // below zero, the text is empty.
    QTest::newRow("a day is no time of day") << 86400000 << "";
    QTest::newRow("sixty hours") << 216000000 << "";
}

void TestTimeFields::spinBoxText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    kespCTimeSpinBox box;
    // Calls the conversion directly, because setValue() would hold the value within the box's
    // range, which ends at nine hours.
    QCOMPARE(box.textFromValue(value), text);
}

void TestTimeFields::newSpinBox()
{
    kespCTimeSpinBox box;
    QCOMPARE(box.text(), QStringLiteral("00:00:00"));
    QCOMPARE(box.minimum(), 0);
    QCOMPARE(box.maximum(), 32400000);
    QCOMPARE(box.singleStep(), 1000);
    QCOMPARE(box.focusPolicy(), Qt::NoFocus);
    QLineEdit* edit = box.findChild<QLineEdit*>();
    QVERIFY(edit && edit->isReadOnly());
    QTest::keyClicks(edit, QStringLiteral("12"));
    QCOMPARE(box.value(), 0);
    // 3600000 + 2 * 60000 + 3 * 1000 = 3723000, one hour, two minutes and three seconds.
    box.setValue(3723000);
    QCOMPARE(box.text(), QStringLiteral("01:02:03"));
}

void TestTimeFields::spinBoxUpButtonStepsOneSecond()
{
    kespCTimeSpinBox box;
    box.resize(120, 30);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The style needs these fields to work out where the up button is, so the option is filled by
    // hand to find the point to click.
    QStyleOptionSpinBox option;
    option.initFrom(&box);
    option.subControls = QStyle::SC_SpinBoxUp;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled;
    option.frame = true;
    const QRect up = box.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &box);
    QVERIFY(!up.isEmpty());
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, up.center());
    // One click is one single step, 1000 milliseconds, which moves the shown time by a second.
    QCOMPARE(box.value(), 1000);
    QCOMPARE(box.text(), QStringLiteral("00:00:01"));
}

void TestTimeFields::lineEditEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("emits");
    QTest::addColumn<qint64>("milliseconds");

    // The digits fill the places of the mask and skip the colons: "10203" becomes 1:02:03, or 3723
    // seconds.
    QTest::newRow("1:02:03") << "10203" << true << qint64(3723000);
    QTest::newRow("largest 9:59:59") << "95959" << true << qint64(35999000);
    QTest::newRow("zero") << "00000" << true << qint64(0);
    // The mask checks only for digits, so 0:60:00 can be typed in full. It is no valid time, so no
    // signal is sent.
    QTest::newRow("sixty minutes") << "06000" << false << qint64(0);
    QTest::newRow("75 seconds") << "00075" << false << qint64(0);
    // Only the 1 gets through, which leaves the other places blank and the entry incomplete.
    QTest::newRow("letters are held back by the mask") << "a1b" << false << qint64(0);
}

void TestTimeFields::lineEditEntry()
{
    QFETCH(QString, typed);
    QFETCH(bool, emits);
    QFETCH(qint64, milliseconds);

    kespCTimeLineEdit field;
    QSignalSpy spy(&field, &kespCTimeLineEdit::setCurrentTime_sig);
    // The field starts with zeros, so they are cleared and the cursor is put on the first place
    // before typing.
    field.selectAll();
    field.del();
    field.home(false);
    QTest::keyClicks(&field, typed);
    // Kept to show that Return leaves the text as typed, in the rejected rows too.
    const QString shown = field.text();
    QTest::keyClick(&field, Qt::Key_Return);
    // A wrong count ends the test here, so the signal's argument below is read only when there is
    // one.
    QCOMPARE(spy.count(), emits ? 1 : 0);
    if (emits)
        QCOMPARE(spy.at(0).at(0).value<qint64>(), milliseconds);
    QCOMPARE(field.text(), shown);
}

void TestTimeFields::lineEditStartsAtZeroAndIgnoresProgramText()
{
    kespCTimeLineEdit field;
    QCOMPARE(field.text(), QStringLiteral("0:00:00"));
    QCOMPARE(field.inputMask(), QStringLiteral("9:99:99"));
    QCOMPARE(field.focusPolicy(), Qt::ClickFocus);
    QCOMPARE(field.alignment(), Qt::AlignRight);
    QSignalSpy spy(&field, &kespCTimeLineEdit::setCurrentTime_sig);
    field.setText(QStringLiteral("0:12:34"));
    QCOMPARE(field.text(), QStringLiteral("0:12:34"));
    QCOMPARE(spy.count(), 0);
}

void TestTimeFields::lineEditIncompleteEntryEmitsNothing()
{
    QWidget window;
    kespCTimeLineEdit* field = new kespCTimeLineEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A widget can have the keyboard focus only in an active window, and the test needs a real
    // change of focus.
    window.activateWindow();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    QSignalSpy spy(field, &kespCTimeLineEdit::setCurrentTime_sig);
    field->setText(QStringLiteral("1:23:45"));
    field->end(false);
    // Removes the last digit, leaving 1:23:4 with one place blank.
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(!field->hasAcceptableInput());
    // Leaving the field and pressing Return both end an entry, and neither may report the
    // incomplete time. The key is sent straight to the field, although the other one has the focus
    // by then.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(spy.count(), 0);
}

void TestTimeFields::lineEditRepeatsUnchangedEntry()
{
    kespCTimeLineEdit field;
    QSignalSpy spy(&field, &kespCTimeLineEdit::setCurrentTime_sig);
    field.setText(QStringLiteral("0:00:42"));
    QTest::keyClick(&field, Qt::Key_Return);
    // The second Return follows without any edit and must still report the time, so an unchanged
    // value isn't held back.
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<qint64>(), qint64(42000));
}

void TestTimeFields::lineEditFilterSwallowsPressesAndEnter()
{
    kespCTimeLineEdit field;
    QLineEdit watched;
    // The field is also an event filter, here placed on an ordinary line edit to see which keys it
    // lets through.
    watched.installEventFilter(&field);
    QTest::keyClicks(&watched, QStringLiteral("ab"));
    QCOMPARE(watched.text(), QStringLiteral("ab"));
    QSignalSpy returned(&watched, &QLineEdit::returnPressed);
    // An ordinary line edit treats the keypad's Enter like Return. The count of 0 shows that the
    // filter stops it, while letters and the main Return key still arrive.
    QTest::keyClick(&watched, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(returned.count(), 0);
    QTest::keyClick(&watched, Qt::Key_Return);
    QCOMPARE(returned.count(), 1);
}

KESP_TEST_MAIN(TestTimeFields)
#include "test_widgets_time.moc"
