/*
 * Checks three small record types: TrackInfo for a playlist entry, MouseState for a mouse binding,
 * and Command, which joins an action with its keys and two mouse bindings. All of them can be
 * written to a QVariantMap and read back, and a large part of the tests follows that round trip,
 * including maps with missing entries. The mouse tests also build states from real Qt events and
 * check the number tables behind them: a button index, a bit mask of modifiers and a press kind.
 * Command comes last because its maps contain those of MouseState.
 */
#include "Command.h"
#include "MouseState.h"
#include "TrackInfo.h"
#include "kespTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

// Qt Test keeps table cells as QVariant, so these two types have to be declared at global scope
// before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestMediaRecords : public QObject
{
    Q_OBJECT
private slots:
    void trackText();
    void trackMaps();
    void trackLists();
    void mouseEvents_data();
    void mouseEvents();
    void wheelEvents_data();
    void wheelEvents();
    void mouseFlags_data();
    void mouseFlags();
    void mouseTexts_data();
    void mouseTexts();
    void mouseTables();
    void mouseHash_data();
    void mouseHash();
    void mouseMaps();
    void commands();
};

// An empty text is replaced by the URL when the record is built. toString() shows the blank in the
// file name as a blank and not as %20, and that readable form is what the user sees.
void TestMediaRecords::trackText()
{
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/videos/a b.mkv"));
    const QUuid list = QUuid::createUuid();
    const TrackInfo unnamed(url, list, QUuid::createUuid(), QString(), 12.5, 3.0);
    QCOMPARE(unnamed.text, url.toString());
    QCOMPARE(unnamed.text, QStringLiteral("file:///videos/a b.mkv"));
    const TrackInfo named(url, list, QUuid::createUuid(), QStringLiteral("Spiel"), 12.5, 3.0);
    QCOMPARE(named.text, QStringLiteral("Spiel"));
    // Equal by URL alone.
    QVERIFY(unnamed == named);
    // List, item and text are the same as in named, so only the different URL can make the two
    // unequal.
    QVERIFY(!(named == TrackInfo(QUrl(QStringLiteral("http://x/y")), list, named.item, named.text)));
}

void TestMediaRecords::trackMaps()
{
    const TrackInfo track(QUrl(QStringLiteral("http://example.org/s.ts")), QUuid::createUuid(),
                          QUuid::createUuid(), QStringLiteral("Stream"), 90.0, 12.25);
    const QVariantMap map = track.toVMap();
    // QVariantMap sorts by key, so the names are compared in alphabetical order and not in the
    // order of the fields.
    QCOMPARE(map.keys(), QStringList({"item", "length", "list", "position", "text", "url"}));
    // The values keep their own types in the map instead of turning into text, so a change of type
    // here would alter the stored form.
    QCOMPARE(map.value("url").type(), QVariant::Url);
    QCOMPARE(map.value("list").type(), QVariant::Uuid);
    QCOMPARE(map.value("length").type(), QVariant::Double);

    TrackInfo read;
    read.fromVMap(map);
    QCOMPARE(read.url, track.url);
    QCOMPARE(read.list, track.list);
    QCOMPARE(read.item, track.item);
    QCOMPARE(read.text, track.text);
    QCOMPARE(read.length, 90.0);
    QCOMPARE(read.position, 12.25);

    // The fallback from text to URL applies to reading as well, not only to the constructor.
    QVariantMap noText = map;
    noText.remove("text");
    read.fromVMap(noText);
    QCOMPARE(read.text, QStringLiteral("http://example.org/s.ts"));

    // The record still holds the stream from the previous read, so this shows that missing entries
    // reset their fields instead of keeping the old values. The text stays empty because the URL
    // it would fall back to is empty too.
    read.fromVMap(QVariantMap());
    QVERIFY(read.url.isEmpty());
    QVERIFY(read.list.isNull());
    QVERIFY(read.item.isNull());
    QCOMPARE(read.text, QString());
    QCOMPARE(read.length, 0.0);
    QCOMPARE(read.position, 0.0);
}

void TestMediaRecords::trackLists()
{
    const QList<TrackInfo> tracks = {TrackInfo(QUrl(QStringLiteral("file:///a.mp4")), QUuid(), QUuid(), "A"),
                                     TrackInfo(QUrl(QStringLiteral("file:///b.mp4")), QUuid(), QUuid(), "B"),
                                     TrackInfo(QUrl(QStringLiteral("file:///c.mp4")), QUuid(), QUuid(), "C")};
    const QVariantList list = TrackInfo::tracksToVList(tracks);
    QCOMPARE(list.size(), 3);
    const QList<TrackInfo> back = TrackInfo::tracksFromVList(list);
    // The size is checked before the loop, because at() must not be called with an index past the
    // end.
    QCOMPARE(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(back.at(i).url, tracks.at(i).url);
        QCOMPARE(back.at(i).text, tracks.at(i).text);
    }
    QVERIFY(TrackInfo::tracksFromVList({}).isEmpty());
}

// Each row pairs a Qt event with the numbers expected from it. The modifier mask uses 1 for Shift,
// 2 for Control, 4 for Alt and 8 for Meta. The press kind is 0 for down, 1 for up and 2 for twice.
void TestMediaRecords::mouseEvents_data()
{
    QTest::addColumn<Qt::MouseButton>("eventButton");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("mod");
    QTest::addColumn<QString>("text");

    QTest::newRow("Shift+Control Left Twice")
        << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << 2 << 2 << 3
        << "Shift+Control Left Twice";
    QTest::newRow("Left Twice") << Qt::LeftButton << Qt::KeyboardModifiers() << 2 << 2 << 0 << "Left Twice";
    QTest::newRow("Right Down") << Qt::RightButton << Qt::KeyboardModifiers() << 0 << 3 << 0 << "Right Down";
    // Alt is 4 and Meta is 8, which together give the expected mask of 12.
    QTest::newRow("Alt+Meta Middle Up") << Qt::MiddleButton
                                        << Qt::KeyboardModifiers(Qt::AltModifier | Qt::MetaModifier) << 1 << 4
                                        << 12 << "Alt+Meta Middle Up";
    // The keypad flag only tells where a key sits and has no bit in the mask, so Shift alone
    // remains, as 1.
    QTest::newRow("keypad flag dropped") << Qt::BackButton
                                         << Qt::KeyboardModifiers(Qt::KeypadModifier | Qt::ShiftModifier) << 0
                                         << 5 << 1 << "Shift Back Down";
    QTest::newRow("extra button 4") << Qt::ExtraButton4 << Qt::KeyboardModifiers() << 1 << 8 << 0
                                    << "XButton4 Up";
    // An extra button is stored as its Qt number plus 4, so 24 becomes 28, the last index of the
    // button table.
    QTest::newRow("extra button 24") << Qt::ExtraButton24 << Qt::KeyboardModifiers() << 1 << 28 << 0
                                     << "XButton24 Up";
    // Without a button the whole state falls back to the default: Shift and the requested "twice"
    // are both dropped.
    QTest::newRow("no button: default") << Qt::NoButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << 2 << 0
                                        << 0 << "None";
}

void TestMediaRecords::mouseEvents()
{
    QFETCH(Qt::MouseButton, eventButton);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, press);
    QFETCH(int, button);
    QFETCH(int, mod);
    QFETCH(QString, text);

    // The event type is a press in every row. Down, up or twice comes only from the second
    // argument of fromMouseEvent, so the caller has to pass the right kind.
    const QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), eventButton, eventButton, modifiers);
    const MouseState state = MouseState::fromMouseEvent(&event, MouseState::MousePress(press));
    QCOMPARE(state.button, button);
    QCOMPARE(state.mod, mod);
    // A state without a button has the default press kind 1, whatever kind was requested.
    QCOMPARE(int(state.press), button == 0 ? 1 : press);
    QCOMPARE(state.toString(), text);
    // The way back to Qt flags is checked only for real buttons. The keypad flag is masked out
    // because it was already lost on the way in.
    if (button != 0) {
        QCOMPARE(state.mouseButtons(), Qt::MouseButtons(eventButton));
        QCOMPARE(state.keyModifiers(), modifiers & ~Qt::KeypadModifier);
    }
}

// Only the sign of the vertical delta counts, not its size: -15 is a small part of the usual 120
// for one notch and still reads as down.
void TestMediaRecords::wheelEvents_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("button");

    QTest::newRow("down") << QPoint(0, -120) << Qt::KeyboardModifiers() << "Wheel Down" << 1;
    QTest::newRow("up") << QPoint(0, 120) << Qt::KeyboardModifiers() << "Wheel Up" << 1;
    // The vertical part is 0 here, which is not negative, so a purely sideways turn reads as up.
    // Only a delta of zero in both directions gives the empty state.
    QTest::newRow("horizontal only reads up") << QPoint(-120, 0) << Qt::KeyboardModifiers() << "Wheel Up" << 1;
    QTest::newRow("control down") << QPoint(0, -15) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                  << "Control Wheel Down" << 1;
    QTest::newRow("no delta") << QPoint(0, 0) << Qt::KeyboardModifiers() << "None" << 0;
}

void TestMediaRecords::wheelEvents()
{
    QFETCH(QPoint, delta);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(int, button);
    // The pixel delta is left at zero, so the result can come only from the angle delta.
    const QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), delta, Qt::NoButton, modifiers,
                            Qt::NoScrollPhase, false);
    const MouseState state = MouseState::fromWheelEvent(&event);
    QCOMPARE(state.button, button);
    QCOMPARE(state.isWheel(), button == 1);
    QCOMPARE(state.toString(), text);
}

// These rows go the opposite way, from stored numbers to Qt flags, and include numbers that no
// event could have produced.
void TestMediaRecords::mouseFlags_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("mod");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("none") << 0 << 0 << 0 << 0;
    // Qt has no button flag for the wheel, so index 1 gives 0, while the modifier is still
    // translated.
    QTest::newRow("wheel has no flag") << 1 << 1 << 0 << int(Qt::ShiftModifier);
    QTest::newRow("left") << 2 << 2 << int(Qt::LeftButton) << int(Qt::ControlModifier);
    QTest::newRow("meta") << 3 << 8 << int(Qt::RightButton) << int(Qt::MetaModifier);
    QTest::newRow("all four") << 4 << 15 << int(Qt::MiddleButton)
                              << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // From index 2 on, the flag is 1 shifted left by the index minus 2: left is 1 << 0, and index
    // 28 is 1 << 26.
    QTest::newRow("button 28 is extra 24") << 28 << 0 << (1 << 26) << 0;
    QTest::newRow("past the table") << 29 << 16 << 0 << 0;
    // The index must be checked before any shift. Shifting a 32-bit value by 58 is undefined in
    // C++ and could give some other button.
    QTest::newRow("far past the table") << 60 << 0 << 0 << 0;
    // In -1 all bits are set, so all four modifiers come out. The negative button index gives
    // none.
    QTest::newRow("negative") << -3 << -1 << 0 << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                      Qt::MetaModifier);
}

void TestMediaRecords::mouseFlags()
{
    QFETCH(int, button);
    QFETCH(int, mod);
    QFETCH(int, buttons);
    QFETCH(int, modifiers);
    const MouseState state(button, mod, MouseState::MouseDown);
    QCOMPARE(int(state.mouseButtons()), buttons);
    QCOMPARE(int(state.keyModifiers()), modifiers);
}

void TestMediaRecords::mouseTexts_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0 << "None";
    QTest::newRow("negative") << -4 << "None";
    QTest::newRow("1") << 1 << "Shift";
    QTest::newRow("3") << 3 << "Shift+Control";
    QTest::newRow("6") << 6 << "Control+Alt";
    QTest::newRow("15") << 15 << "Shift+Control+Alt+Meta";
    // "None" appears only for zero and negative masks. A mask with nothing but unknown bits gives
    // an empty text, so the two cases can be told apart.
    QTest::newRow("16 only high bits") << 16 << "";
    QTest::newRow("17 high bit ignored") << 17 << "Shift";
}

void TestMediaRecords::mouseTexts()
{
    QFETCH(int, mask);
    QFETCH(QString, text);
    QCOMPARE(MouseState::multiModToText(mask), text);
}

// Checks the tables at both ends: the last valid index gives a name, and the next one gives an
// empty text instead of reading past the table. The count of 16 covers every combination of the
// four modifier bits.
void TestMediaRecords::mouseTables()
{
    QCOMPARE(MouseState::buttonToTextCount(), 29);
    QCOMPARE(MouseState::modToTextCount(), 4);
    QCOMPARE(MouseState::pressToTextCount(), 3);
    QCOMPARE(MouseState::multiModToTextCount(), 16);
    const QStringList first = {"None", "Wheel", "Left", "Right", "Middle", "Back", "Forward", "Task"};
    for (int i = 0; i < first.size(); ++i)
        QCOMPARE(MouseState::buttonToText(i), first.at(i));
    // The names follow the index minus 4, so this range runs from XButton4 to XButton24.
    for (int i = 8; i <= 28; ++i)
        QCOMPARE(MouseState::buttonToText(i), QStringLiteral("XButton%1").arg(i - 4));
    QCOMPARE(MouseState::buttonToText(29), QString());
    QCOMPARE(MouseState::buttonToText(-1), QString());
    QCOMPARE(MouseState::modToText(0), QStringLiteral("Shift"));
    QCOMPARE(MouseState::modToText(3), QStringLiteral("Meta"));
    QCOMPARE(MouseState::modToText(4), QString());
    QCOMPARE(MouseState::pressToText(0), QStringLiteral("Down"));
    QCOMPARE(MouseState::pressToText(2), QStringLiteral("Twice"));
    QCOMPARE(MouseState::pressToText(3), QString());

    // The default state has no button and counts as false, and its press kind is up. It therefore
    // never looks like a pressed button.
    const MouseState none;
    QCOMPARE(none.button, 0);
    QCOMPARE(none.mod, 0);
    QCOMPARE(int(none.press), 1);
    QVERIFY(!none);
    QVERIFY(!none.isPress());
    QVERIFY(MouseState(2, 0, MouseState::MouseDown).isPress());
    QVERIFY(MouseState(2, 0, MouseState::MouseTwice).isTwice());
    // A double click counts as a press too, so code that must tell the two apart has to ask
    // isTwice as well.
    QVERIFY(MouseState(2, 0, MouseState::MouseTwice).isPress());
    QVERIFY(MouseState(2, 1, MouseState::MouseUp) == MouseState(2, 1, MouseState::MouseUp));
    QVERIFY(!(MouseState(2, 1, MouseState::MouseUp) == MouseState(2, 1, MouseState::MouseDown)));
}

// The hash puts the button from bit 17 up, the modifiers from bit 9 and the press kind at the
// bottom. With a mask of at most 15 and a kind of at most 2 the parts cannot overlap. Left with
// Shift down gives 262144 + 512 = 262656.
void TestMediaRecords::mouseHash_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("mod");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("hash");

    QTest::newRow("left shift down") << 2 << 1 << 0 << ((2 << 17) ^ (1 << 9));
    // Without a button the hash is 0 whatever the other fields hold, so all empty states share one
    // value.
    QTest::newRow("no button is 0") << 0 << 5 << 2 << 0;
    QTest::newRow("wheel up") << 1 << 0 << 1 << ((1 << 17) ^ 1);
    QTest::newRow("all fields") << 28 << 15 << 2 << ((28 << 17) ^ 2 ^ (15 << 9));
}

void TestMediaRecords::mouseHash()
{
    QFETCH(int, button);
    QFETCH(int, mod);
    QFETCH(int, press);
    QFETCH(int, hash);
    QCOMPARE(MouseState(button, mod, MouseState::MousePress(press)).mouseHash(), hash);
}

void TestMediaRecords::mouseMaps()
{
    const MouseState state(3, 6, MouseState::MouseTwice);
    const QVariantMap map = state.toVMap();
    // The extra brackets keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE(map, (QVariantMap{{"button", 3}, {"mod", 6}, {"press", 2}}));
    MouseState read;
    read.fromVMap(map);
    QVERIFY(read == state);

    // A missing press reads as 0 (down), not the default up.
    read.fromVMap(QVariantMap{{"button", 2}});
    // The record held 3, 6 and twice from the read before, so the zeros below show that missing
    // entries overwrite old values.
    QCOMPARE(read.button, 2);
    QCOMPARE(read.mod, 0);
    QCOMPARE(int(read.press), 0);
}

// Follows a command from the empty record through an action, a map and back, up to the deletion of
// the action. The steps build on each other: the map written in the middle is the one changed and
// read later.
void TestMediaRecords::commands()
{
    const Command empty;
    QCOMPARE(empty.toString(), QString());
    QVERIFY(empty.keys.isEmpty());
    QVERIFY(!empty.fullscreen && !empty.windowed);

    // The test object is the parent, so the action is freed even if a check fails and the function
    // returns early.
    auto* action = new QAction(QStringLiteral("Abspielen"), this);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    const MouseState full(2, 0, MouseState::MouseTwice);
    const MouseState windowed(1, 2, MouseState::MouseDown);
    Command command(action, full, windowed);
    QCOMPARE(command.toString(), QStringLiteral("Abspielen"));
    // The constructor stores the action but does not take over its shortcut. The keys stay empty
    // until fromAction is called.
    QVERIFY(command.keys.isEmpty());

    command.fromAction(action);
    QCOMPARE(command.keys, QKeySequence(QStringLiteral("Ctrl+P")));

    const QVariantMap map = command.toVMap();
    QCOMPARE(map.value("keys").value<QKeySequence>(), QKeySequence(QStringLiteral("Ctrl+P")));
    // Each mouse binding is stored as a nested map in the same form MouseState writes for itself.
    QCOMPARE(map.value("fullscreen").toMap(), full.toVMap());
    QCOMPARE(map.value("windowed").toMap(), windowed.toVMap());

    // Reading keeps the action and takes keys and bindings from the map;
    // a shortcut stored as text is read too.
    Command read;
    // The map carries no action, so it has to be set beforehand. This call also sets the keys to
    // Ctrl+P, which the map then replaces with Ctrl+Shift+S.
    read.fromAction(action);
    QVariantMap stored = map;
    stored.insert("keys", QStringLiteral("Ctrl+Shift+S"));
    read.fromVMap(stored);
    QCOMPARE(read.toString(), QStringLiteral("Abspielen"));
    QCOMPARE(read.keys, QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QVERIFY(read.fullscreen == full);
    QVERIFY(read.windowed == windowed);

    // A record that outlives its action reads as having none.
    delete action;
    // The text disappears together with the action, so it was not a copy kept in the record.
    QCOMPARE(read.toString(), QString());
}

KESP_TEST_MAIN(TestMediaRecords)
#include "test_media_records.moc"
