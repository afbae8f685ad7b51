// The earlier self-contained player plays the red-then-green clip through
// our callback-shaped frame layer.
#include "kespCPushButton.h"
#include "kespCmpvVideoPlayer.h"
#include "kespTestSupport.h"

#include <QVBoxLayout>

namespace {

const int kWait = 20000;

QColor centreOf(kespCmpvVideoPlayer& player)
{
    const QImage image = player.grabFramebuffer();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// No seek or step under way any more.
bool settled(kespCmpvVideoPlayer& player)
{
    return !player.getProperty(QStringLiteral("seeking")).toBool();
}

} // namespace

class TestEarlierPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playsTheClip();
    void movedToAnotherWindow();
    void playbackRate_data();
    void playbackRate();
    void loadRules();
    void mutedPlayerStaysSilent();

private:
    QString m_clip;
};

void TestEarlierPlayer::initTestCase()
{
    m_clip = kespMakeColorClip(kespTestRoot() + QStringLiteral("/clips"), QStringLiteral("redgreen.mp4"),
                               {{Qt::red, 2.0}, {Qt::green, 2.0}});
    QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the test clip");
}

void TestEarlierPlayer::playsTheClip()
{
    kespCmpvVideoPlayer player;
    QVERIFY(player.isValid());
    player.setProperty(QStringLiteral("ao"), QStringLiteral("null"));
    player.setProperty(QStringLiteral("hwdec"), QStringLiteral("no"));
    player.resize(640, 480);
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));

    QSignalSpy positions(&player, &kespCmpvVideoPlayer::positionChanged);
    QSignalSpy durations(&player, &kespCmpvVideoPlayer::durationChanged);
    player.loadVideo(m_clip);
    QCOMPARE(player.state(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!durations.isEmpty() && durations.last().at(0).toInt() >= 3900, kWait);
    QCOMPARE(player.getTotalPlaybackTime(), qint64(durations.last().at(0).toInt()));
    QTRY_VERIFY_WITH_TIMEOUT(positions.count() >= 3, kWait);
    // Reported only in steps of 160 ms or more; position 0 itself never.
    int last = 0;
    for (const auto& args : positions) {
        QVERIFY(qAbs(args.at(0).toInt() - last) >= 160);
        last = args.at(0).toInt();
    }

    player.pause();
    QCOMPARE(player.state(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(player.isSeekable(), kWait);
    player.seekTo(1000);
    QTRY_COMPARE_WITH_TIMEOUT(player.getCurrentPlayBackTime(), qint64(1000), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(settled(player), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(kespColorDistance(centreOf(player), Qt::red) < 48, kWait);
    player.setTime(3000);
    QTRY_COMPARE_WITH_TIMEOUT(player.getCurrentPlayBackTime(), qint64(3000), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(settled(player), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(kespColorDistance(centreOf(player), Qt::green) < 48, kWait);
    player.stepFrameForward();
    QTRY_COMPARE_WITH_TIMEOUT(player.getCurrentPlayBackTime(), qint64(3040), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(settled(player), kWait);
    player.stepFrameBackward();
    QTRY_COMPARE_WITH_TIMEOUT(player.getCurrentPlayBackTime(), qint64(3000), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(settled(player), kWait);
    player.seekTo(1880); // a frame boundary: the last red frame but one
    QTRY_COMPARE_WITH_TIMEOUT(player.getCurrentPlayBackTime(), qint64(1880), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(kespColorDistance(centreOf(player), Qt::red) < 48, kWait);

    player.stop();
    QCOMPARE(player.state(), 2); // stop pauses without changing the state
    player.hardStop();
    QTRY_VERIFY_WITH_TIMEOUT(player.getCurrentVideo().isEmpty(), kWait);
}

void TestEarlierPlayer::movedToAnotherWindow()
{
    // A new top-level window means a new OpenGL context: the player rebuilds
    // its renderer and shows the file again where it stood.
    QWidget first;
    first.resize(640, 480);
    auto* firstLayout = new QVBoxLayout(&first);
    auto* player = new kespCmpvVideoPlayer(&first);
    firstLayout->addWidget(player);
    player->setProperty(QStringLiteral("ao"), QStringLiteral("null"));
    player->setProperty(QStringLiteral("hwdec"), QStringLiteral("no"));
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    player->loadVideo(m_clip);
    player->pause();
    QTRY_VERIFY_WITH_TIMEOUT(player->isSeekable(), kWait);
    // A seek sent after the file opened but before its playback started
    // was lost under load (libmpv never queued it): the first frame shows
    // once playback has started.
    QTRY_VERIFY_WITH_TIMEOUT(kespColorDistance(centreOf(*player), Qt::red) < 48, kWait);
    player->seekTo(1000);
    QTRY_COMPARE_WITH_TIMEOUT(player->getCurrentPlayBackTime(), qint64(1000), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*player), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(kespColorDistance(centreOf(*player), Qt::red) < 48, kWait);

    QWidget second;
    second.resize(480, 360);
    auto* secondLayout = new QVBoxLayout(&second);
    secondLayout->addWidget(player);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QTRY_VERIFY_WITH_TIMEOUT(kespColorDistance(centreOf(*player), Qt::red) < 48, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(player->getCurrentPlayBackTime(), qint64(1000), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*player), kWait);
    QVERIFY(player->getProperty(QStringLiteral("pause")).toBool());
    player->seekTo(3000);
    QTRY_COMPARE_WITH_TIMEOUT(player->getCurrentPlayBackTime(), qint64(3000), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(kespColorDistance(centreOf(*player), Qt::green) < 48, kWait);
    delete player;
}

void TestEarlierPlayer::playbackRate_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("speed");
    QTest::newRow("above six") << 7.0 << 8.0;
    QTest::newRow("six") << 6.0 << 6.0;
    QTest::newRow("slow") << 0.25 << 0.25;
}

void TestEarlierPlayer::playbackRate()
{
    QFETCH(double, rate);
    QFETCH(double, speed);
    kespCmpvVideoPlayer player;
    player.setPlaybackrate(rate);
    QCOMPARE(player.getPlaybackrate(), speed);
}

void TestEarlierPlayer::loadRules()
{
    kespCmpvVideoPlayer player;
    player.setProperty(QStringLiteral("ao"), QStringLiteral("null"));
    player.resize(320, 240);
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    player.loadVideo(QString()); // nothing loaded: nothing happens
    QCOMPARE(player.state(), 0);
    player.loadVideo(QStringLiteral("av://lavfi:testsrc")); // not a local file: refused
    QCOMPARE(player.state(), 0);
    player.loadVideo(m_clip);
    player.pause();
    QTRY_COMPARE_WITH_TIMEOUT(player.getCurrentVideo(), m_clip, kWait);
    player.loadVideo(m_clip); // the same file: only resumes
    QCOMPARE(player.state(), 1);
    QCOMPARE(player.getProperty(QStringLiteral("pause")).toBool(), false);
    QCOMPARE(player.getCurrentVideo(), m_clip);
}

void TestEarlierPlayer::mutedPlayerStaysSilent()
{
    // Without a sound device there is no volume to read back; what stays
    // testable is that a muted player offers no delete button.
    kespCmpvVideoPlayer muted(nullptr, true);
    QVERIFY(!muted.deleteButton());
    kespCmpvVideoPlayer normal;
    QVERIFY(normal.deleteButton());
    QVERIFY(!normal.deleteButton()->isVisible());
}

KESP_TEST_MAIN(TestEarlierPlayer)
#include "test_earlierplayer.moc"
