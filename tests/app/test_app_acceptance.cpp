// The real application on the test's X display with generated clips, used
// as a user would: started with a clip on the command line it plays within
// 3 s; drawing grabs a frame; closing the window while it plays ends the
// process with status 0 within 2 s and leaves no frame files; a second
// start hands its file to the first and ends, a second start without a
// file changes nothing.
#include "kespCSingleApplication.h"
#include "kespIPathConfig.h"
#include "kespNimb.h"
#include "kespTestSupport.h"
#include "x11Probe.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>

#include <memory>

namespace {
// The application started with arguments, its output merged.
std::unique_ptr<QProcess> startApp(const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QString(KESP_APP_EXE), args);
    p->waitForStarted(5000);
    return p;
}

QImage grab(const QRect& r)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

void endApp(QProcess* p)
{
    if (p->state() == QProcess::NotRunning)
        return;
    p->terminate();
    if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(5000);
    }
}
} // namespace

class TestAppAcceptance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playsDrawsAndCloses();
    void secondStart();

private:
    // Waits for the application's window and until its picture moves
    // (three grabs, each differing from the one before). Returns the window.
    quint32 waitPlaying(QProcess* app, int timeoutMs, qint64* elapsedMs = nullptr);
    QStringList workFiles() const;

    X11Probe m_x;
    QString m_clipA;
    QString m_clipB;
};

void TestAppAcceptance::initTestCase()
{
    QVERIFY(m_x.isConnected());
    kespClipSpec spec;
    spec.name = QStringLiteral("spiel a.mp4");
    spec.size = QSize(640, 360);
    spec.seconds = 8.0;
    m_clipA = kespMakeClip(kespTestRoot() + QStringLiteral("/videos"), spec);
    spec.name = QStringLiteral("spiel b.mp4");
    spec.source = QStringLiteral("testsrc");
    m_clipB = kespMakeClip(kespTestRoot() + QStringLiteral("/videos"), spec);
    QVERIFY(!m_clipA.isEmpty() && !m_clipB.isEmpty());
}

quint32 TestAppAcceptance::waitPlaying(QProcess* app, int timeoutMs, qint64* elapsedMs)
{
    QElapsedTimer t;
    t.start();
    quint32 window = 0;
    QImage last;
    int changes = 0;
    while (t.elapsed() < timeoutMs && app->state() == QProcess::Running) {
        if (!window)
            window = m_x.mainWindowOf(app->processId());
        if (window) {
            const QImage now = grab(m_x.geometry(window));
            changes = (!last.isNull() && now != last) ? changes + 1 : 0;
            last = now;
            if (changes >= 2) {
                if (elapsedMs)
                    *elapsedMs = t.elapsed();
                return window;
            }
        }
        QTest::qWait(150);
    }
    return 0;
}

QStringList TestAppAcceptance::workFiles() const
{
    const QString work = QDir::tempPath() + QStringLiteral("/velmora/kesp");
    QStringList found;
    QDirIterator it(work, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

void TestAppAcceptance::playsDrawsAndCloses()
{
    QElapsedTimer started;
    started.start();
    auto app = startApp({m_clipA});
    qint64 playingAfter = -1;
    const quint32 window = waitPlaying(app.get(), 3000, &playingAfter);
    const qint64 sinceStart = started.elapsed();
    QVERIFY2(window, qPrintable(QString::fromUtf8(app->readAll().right(3000))));
    qInfo("playing %lld ms after the start", sinceStart);
    QVERIFY2(sinceStart <= 3300, qPrintable(QString::number(sinceStart)));

    // P: drawing on a still grabbed into the work folder.
    QVERIFY(workFiles().isEmpty());
    m_x.focus(window);
    QTest::qWait(200);
    QVERIFY(m_x.pressKey(window, 'p'));
    QTRY_VERIFY_WITH_TIMEOUT(!workFiles().isEmpty(), 5000);
    // Space plays again (drawing ends); P draws again, then the window is
    // closed while drawing over the playing video's still.
    QVERIFY(m_x.pressKey(window, ' '));
    QTRY_VERIFY_WITH_TIMEOUT(workFiles().isEmpty(), 5000);
    QVERIFY(waitPlaying(app.get(), 3000));
    QVERIFY(m_x.pressKey(window, 'p'));
    QTRY_VERIFY_WITH_TIMEOUT(!workFiles().isEmpty(), 5000);
    QVERIFY(m_x.pressKey(window, ' '));
    QVERIFY(waitPlaying(app.get(), 3000));

    QElapsedTimer closing;
    closing.start();
    QVERIFY(m_x.requestClose(window));
    const bool ended = app->waitForFinished(2000);
    const qint64 took = closing.elapsed();
    QVERIFY2(ended, "still running 2 s after the close");
    qInfo("ended %lld ms after the close request", took);
    QVERIFY2(took <= 2000, qPrintable(QString::number(took)));
    QCOMPARE(app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->exitCode(), 0);
    QCOMPARE(workFiles(), QStringList());
    QVERIFY(!QFile::exists(kespNimb::localServerName()));
    endApp(app.get());
}

void TestAppAcceptance::secondStart()
{
    auto first = startApp({m_clipA});
    const quint32 window = waitPlaying(first.get(), 10000);
    QVERIFY(window);
    QByteArray log;

    // With a file: the first instance opens and plays it.
    auto second = startApp({m_clipB});
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    const QByteArray opened = "Video wird geöffnet: " + m_clipB.toUtf8();
    QTRY_VERIFY_WITH_TIMEOUT((log += first->readAll()).contains(opened), 10000);
    QVERIFY(waitPlaying(first.get(), 5000));

    // Without a file nothing changes.
    auto third = startApp({});
    QVERIFY(third->waitForFinished(15000));
    QCOMPARE(third->exitCode(), 0);
    QTest::qWait(500);
    log += first->readAll();
    // Two openings: the command line's and the second start's.
    QCOMPARE(log.count("Video wird geöffnet: "), 2);
    QCOMPARE(first->state(), QProcess::Running);

    QVERIFY(m_x.requestClose(window));
    QVERIFY(first->waitForFinished(5000));
    QCOMPARE(first->exitCode(), 0);
    endApp(first.get());
}

KESP_TEST_MAIN_OWN_DISPLAY(TestAppAcceptance)
#include "test_app_acceptance.moc"
