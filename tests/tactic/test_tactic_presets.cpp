#include "../config/kespConfigTestHelpers.h"
#include "kespCEasyController.h"
#include "kespCEasyDataModel.h"
#include "kespCNimbConfig.h"
#include "kespCNimbConfigLoader.h"
#include "kespCPushButton.h"
#include "kespCTacticBoard.h"
#include "kespCTacticControlBar.h"
#include "kespCTacticScene.h"
#include "kespCTacticSetting.h"
#include "kespCTacticWidget.h"
#include "tacticTestHelpers.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QScopedPointer>

namespace {

// The board, its bar and a controller over a data model with the presets
// read from the preset file, as start-up and the main view wire them.
struct Wired
{
    QScopedPointer<kespCNimbConfig> presets;
    kespCEasyDataModel model;
    kespCEasyController controller{&model};
    QWidget window;
    kespCTacticWidget* board;
    kespCTacticControlBar* bar;

    explicit Wired(kespIConstants::KESPSPORTS sport = kespIConstants::HANDBALL)
    {
        kespCNimbConfigLoader loader;
        presets.reset(loader.getNimbConfig());
        model.setNimbConfig(presets.data());
        board = new kespCTacticWidget(&window);
        bar = new kespCTacticControlBar(&window);
        board->setGeometry(0, 0, 1280, 720);
        bar->move(1290, 0);
        window.resize(1400, 720);
        board->setSports(sport);
        controller.setTacticWidget(board);
        controller.connectTacticControlBar(bar);
        window.show();
    }
    kespCTacticScene* scene() const { return board->getTacticBoard()->getTacticScene(); }
    QGraphicsView* view() const { return board->getTacticBoard(); }
    void press(int slot, int holdMs)
    {
        QAbstractButton* button = bar->getPresetButton(slot);
        QTest::mousePress(button, Qt::LeftButton);
        if (holdMs > 0)
            QTest::qWait(holdMs);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
};

QStringList describe(kespCTacticSetting* s)
{
    if (!s)
        return {QStringLiteral("null")};
    QStringList out{QStringLiteral("%1 %2 ball %3,%4")
                        .arg(s->getShortCutKey())
                        .arg(s->isFullCourt() ? "full" : "half")
                        .arg(s->getBallSetting().x())
                        .arg(s->getBallSetting().y())};
    for (const QMap<int, QPointF>* map : {s->getDefenseSetting(), s->getOffenseSetting()}) {
        QStringList team;
        if (map) {
            for (auto it = map->constBegin(); it != map->constEnd(); ++it)
                team << QStringLiteral("%1@%2,%3").arg(it.key()).arg(it.value().x()).arg(it.value().y());
        }
        out << (map ? team.join(QLatin1Char(' ')) : QStringLiteral("-"));
    }
    return out;
}

// The board now, without the slot number a stored preset carries.
QStringList boardNow(kespCTacticWidget* board)
{
    QScopedPointer<kespCTacticSetting> now(board->getTacticSetting());
    QStringList d = describe(now.data());
    d[0] = d[0].section(QLatin1Char(' '), 1);
    return d;
}

QStringList withoutSlot(QStringList d)
{
    d[0] = d[0].section(QLatin1Char(' '), 1);
    return d;
}

// The "shortCut" values of the preset file, in file order.
QStringList fileSlots()
{
    QStringList found;
    for (const QString& line : kespCanonicalXml(kespReadBytes(kespCNimbConfigLoader::presetFilePath()))) {
        if (line.trimmed().startsWith(QLatin1String("kespTacticSetting ")))
            found << line.section(QStringLiteral("shortCut=\""), 1).section(QLatin1Char('"'), 0, 0);
    }
    return found;
}

kespCTacticSetting* preset(bool full, QPointF ball)
{
    auto* p = new kespCTacticSetting();
    p->setFullCourt(full);
    p->setBallSetting(ball);
    p->setDefenseSetting(new QMap<int, QPointF>{{1, QPointF(10, 20)}});
    p->setOffenseSetting(new QMap<int, QPointF>{{2, QPointF(30, 40)}});
    return p;
}

} // namespace

class TestTacticPresets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void saveMoveLoadAndRestart();
    void nothingUntilTheBoardIsKnown();
    void savesReplaceAndOrder();
    void failedWriteKeepsThePreset();
    void emptySlotsAndOddPresets();
    void boardGoneBeforeController();
};

void TestTacticPresets::initTestCase()
{
    kespSetApplicationNames();
    QVERIFY(kespCNimbConfigLoader::presetFilePath().startsWith(kespTestRoot()));
}

void TestTacticPresets::init()
{
    QDir(QFileInfo(kespCNimbConfigLoader::presetFilePath()).absolutePath()).removeRecursively();
}

void TestTacticPresets::saveMoveLoadAndRestart()
{
    QStringList stored;
    QPointF storedPlace;
    {
        Wired w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // On the full court, with a token moved by hand.
        QTest::mousePress(w.bar->getCourtButton(), Qt::LeftButton);
        QTest::mouseRelease(w.bar->getCourtButton(), Qt::LeftButton);
        QCOMPARE(w.scene()->getCourtCode(), 0);
        QGraphicsItem* token = w.scene()->getTeamAItems().at(2);
        tacticDrag(w.view(), tacticCentre(token), tacticCentre(token) + QPointF(-200, 100));
        storedPlace = token->pos();
        QVERIFY(storedPlace != QPointF(655, 453));
        stored = boardNow(w.board);

        // Holding button "3" stores the board into slot 2 and writes the file.
        w.press(2, 1100);
        QCOMPARE(fileSlots(), QStringList{"2"});
        QCOMPARE(withoutSlot(describe(w.model.loadTacticSetting(2))), stored);
        QCOMPARE(w.model.loadTacticSetting(2)->getShortCutKey(), 2);

        // Back to the half court, a token dragged away: a short press on "3"
        // brings back the court, the token and the court button.
        QTest::mousePress(w.bar->getCourtButton(), Qt::LeftButton);
        QTest::mouseRelease(w.bar->getCourtButton(), Qt::LeftButton);
        QCOMPARE(w.scene()->getCourtCode(), 1);
        QVERIFY(!w.bar->isFullCourtState());
        token = w.scene()->getTeamAItems().at(2);
        tacticDrag(w.view(), tacticCentre(token), QPointF(900, 600));
        QVERIFY(boardNow(w.board) != stored);
        w.press(2, 0);
        QCOMPARE(boardNow(w.board), stored);
        QCOMPARE(w.scene()->getCourtCode(), 0);
        QCOMPARE(w.scene()->getTeamAItems().at(2)->pos(), storedPlace);
        QVERIFY(w.bar->isFullCourtState());
        QCOMPARE(w.bar->getCourtButton()->iconType(), kespIIconFactory::COURTHALFICON);
    }
    // A new start reads the file: the same preset loads.
    Wired again;
    QVERIFY(QTest::qWaitForWindowExposed(&again.window));
    QVERIFY(boardNow(again.board) != stored);
    again.controller.on_loadTacticSetting(2);
    QCOMPARE(boardNow(again.board), stored);
    QVERIFY(again.bar->isFullCourtState());
}

void TestTacticPresets::nothingUntilTheBoardIsKnown()
{
    kespCNimbConfig presets;
    kespCEasyDataModel model;
    model.setNimbConfig(&presets);
    kespCEasyController controller(&model);
    controller.on_saveTacticSetting(0);
    controller.on_loadTacticSetting(0);
    controller.on_toggleCourt(true);
    controller.connectTacticControlBar(nullptr);
    QVERIFY(!controller.getTacticControlBar());
    QVERIFY(presets.getTacticSettingMap()->isEmpty());
    QVERIFY(!QFile::exists(kespCNimbConfigLoader::presetFilePath()));

    // A bar alone does not make the slots work either.
    kespCTacticControlBar bar;
    controller.connectTacticControlBar(&bar);
    // Connecting it again adds no second connection.
    controller.connectTacticControlBar(&bar);
    emit bar.saveSetting_sig(1);
    QVERIFY(presets.getTacticSettingMap()->isEmpty());

    // With the board known, one signal gives one save.
    kespCTacticWidget board;
    controller.setTacticWidget(&board);
    kespCTacticSetting* first = nullptr;
    QMetaObject::invokeMethod(&bar, "saveSetting_sig", Q_ARG(int, 1));
    QCOMPARE(presets.getTacticSettingMap()->keys(), QList<int>{1});
    first = presets.getTacticSettingMap()->value(1);
    QVERIFY(first);
    QCOMPARE(fileSlots(), QStringList{"1"});
    controller.on_toggleCourt(true);
    QCOMPARE(board.getTacticBoard()->getTacticScene()->getCourtCode(), 0);

    // A data model without presets: nothing stored, nothing leaked.
    kespCEasyDataModel emptyModel;
    kespCEasyController idle(&emptyModel);
    idle.setTacticWidget(&board);
    idle.on_saveTacticSetting(3);
    idle.on_loadTacticSetting(3);
    QVERIFY(!emptyModel.loadTacticSetting(3));
    QVERIFY(!emptyModel.writeNimbConfig());
}

void TestTacticPresets::savesReplaceAndOrder()
{
    kespCNimbConfig presets;
    kespCEasyDataModel model;
    model.setNimbConfig(&presets);
    QVERIFY(model.saveTacticSetting(2, preset(false, {1, 1})));
    QVERIFY(model.saveTacticSetting(0, preset(true, {2, 2})));
    QVERIFY(model.saveTacticSetting(5, preset(false, {3, 3})));
    QCOMPARE(fileSlots(), (QStringList{"0", "2", "5"}));

    // The second save into a slot replaces (and frees) the first; the
    // preset carries the slot number whatever it carried before.
    kespCTacticSetting* second = preset(true, {9, 9});
    second->setShortCutKey(6);
    QVERIFY(model.saveTacticSetting(2, second));
    QCOMPARE(model.loadTacticSetting(2), second);
    QCOMPARE(second->getShortCutKey(), 2);
    QCOMPARE(presets.getTacticSettingMap()->size(), 3);
    QCOMPARE(fileSlots(), (QStringList{"0", "2", "5"}));
    kespCNimbConfigLoader reread;
    QScopedPointer<kespCNimbConfig> fromFile(reread.getNimbConfig());
    QCOMPARE(describe(fromFile->getTacticSettingMap()->value(2)), describe(second));

    // The stored preset given again for its own slot stays; given for
    // another slot it moves there: each preset is held once and freed once.
    QVERIFY(model.saveTacticSetting(2, second));
    QCOMPARE(model.loadTacticSetting(2), second);
    QVERIFY(model.saveTacticSetting(7, second));
    QCOMPARE(presets.getTacticSettingMap()->keys(), (QList<int>{0, 5, 7}));
    QCOMPARE(second->getShortCutKey(), 7);
    QCOMPARE(fileSlots(), (QStringList{"0", "5", "7"}));
}

void TestTacticPresets::failedWriteKeepsThePreset()
{
    kespCNimbConfig presets;
    kespCEasyDataModel model;
    model.setNimbConfig(&presets);
    QVERIFY(model.saveTacticSetting(1, preset(false, {1, 1})));
    const QString path = kespCNimbConfigLoader::presetFilePath();
    const QByteArray before = kespReadBytes(path);
    QVERIFY(!before.isEmpty());

    kespCTacticSetting* big = preset(true, {4, 4});
    auto* many = new QMap<int, QPointF>();
    for (int i = 0; i < 200; ++i)
        many->insert(i, QPointF(i * 1.5, i * 2.5));
    big->setOffenseSetting(many);
    bool stored = false;
    QByteArray out;
    {
        const kespFileSizeLimit limit(before.size() + 16);
        out = kespCaptureStdout([&] { stored = model.saveTacticSetting(4, big); });
    }
    QVERIFY(stored);
    QCOMPARE(kespLogLines(out), QStringList{"FATAL: Config-Datei konnte nicht geschrieben werden."});
    // The file is whole, the preset is kept in memory for the next save.
    QCOMPARE(kespReadBytes(path), before);
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"kespOrbel.cfg"});
    QCOMPARE(model.loadTacticSetting(4), big);
    QVERIFY(model.writeNimbConfig());
    QCOMPARE(fileSlots(), (QStringList{"1", "4"}));
}

void TestTacticPresets::emptySlotsAndOddPresets()
{
    Wired w(kespIConstants::BASKETBALL);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const QStringList start = boardNow(w.board);

    // No preset file, nothing saved: short presses change nothing.
    for (int slot : {0, 3, 7})
        w.press(slot, 0);
    QCOMPARE(boardNow(w.board), start);
    QVERIFY(!w.bar->isFullCourtState());
    QVERIFY(!w.model.loadTacticSetting(-1));
    QVERIFY(!w.model.loadTacticSetting(42));

    // A null preset is refused and leaves the slot as it was.
    QVERIFY(w.model.saveTacticSetting(3, preset(false, {1, 1})));
    kespCTacticSetting* kept = w.model.loadTacticSetting(3);
    QVERIFY(!w.model.saveTacticSetting(3, nullptr));
    QCOMPARE(w.model.loadTacticSetting(3), kept);

    // A preset without maps empties both teams and keeps the ball.
    auto* bare = new kespCTacticSetting();
    bare->setFullCourt(true);
    bare->setBallSetting(QPointF(100, 200));
    QVERIFY(w.model.saveTacticSetting(6, bare));
    w.press(6, 0);
    QVERIFY(w.scene()->getTeamAItems().isEmpty());
    QVERIFY(w.scene()->getTeamBItems().isEmpty());
    QCOMPARE(w.scene()->getCourtCode(), 4);
    QVERIFY(w.bar->isFullCourtState());
    QCOMPARE(boardNow(w.board), (QStringList{"full ball 100,200", "", ""}));
    // Stored back from the file it is the same.
    kespCNimbConfigLoader reread;
    QScopedPointer<kespCNimbConfig> fromFile(reread.getNimbConfig());
    QCOMPARE(describe(fromFile->getTacticSettingMap()->value(6)), (QStringList{"6 full ball 100,200", "-", "-"}));
}

void TestTacticPresets::boardGoneBeforeController()
{
    kespCNimbConfig presets;
    kespCEasyDataModel model;
    model.setNimbConfig(&presets);
    kespCEasyController controller(&model);
    auto* board = new kespCTacticWidget();
    auto* bar = new kespCTacticControlBar();
    controller.setTacticWidget(board);
    controller.connectTacticControlBar(bar);
    controller.on_saveTacticSetting(0);
    QVERIFY(model.loadTacticSetting(0));
    delete bar;
    delete board;
    QVERIFY(!controller.getTacticWidget());
    QVERIFY(!controller.getTacticControlBar());
    controller.on_loadTacticSetting(0);
    controller.on_saveTacticSetting(1);
    controller.on_toggleCourt(true);
    QCOMPARE(presets.getTacticSettingMap()->keys(), QList<int>{0});
}

KESP_TEST_MAIN(TestTacticPresets)
#include "test_tactic_presets.moc"
