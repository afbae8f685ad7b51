// The seek slider against the state model and a fake player: drags near
// the end, the click-to-jump rule and position updates that must not seek.
#include "fakeVideoPlayer.h"
#include "kespCSeekSlider.h"
#include "kespTestSupport.h"

#include <QSignalSpy>

namespace {
// A slider over a rig with a video open and the handle at a position.
struct SliderRig : FakePlayerRig
{
    kespCVideo video{QStringLiteral("/videos/game.mp4")};
    kespCSeekSlider slider{*model, nullptr};
    SliderRig(qint64 total, qint64 at) : FakePlayerRig(total)
    {
        model->setCurrentVideo(&video);
        model->setPPState(true);
        player.at(at);
        player.reset();
    }
};
} // namespace

class TestSeekSlider : public QObject
{
    Q_OBJECT
private slots:
    void follows();
    void drags_data();
    void drags();
    void clicks_data();
    void clicks();
    void beforeFirstUpdate();
    void noLengthKnown_data();
    void noLengthKnown();
    void styleSheet();
};

void TestSeekSlider::follows()
{
    SliderRig rig(60000, 1000);
    QCOMPARE(rig.slider.maximum(), 60000);
    QCOMPARE(rig.slider.minimum(), 0);
    QCOMPARE(rig.slider.value(), 1000);
    QCOMPARE(rig.slider.storedTotalTime(), qint64(60000));
    for (qint64 t = 1083; t < 3000; t += 83)
        rig.player.at(t);
    QCOMPARE(rig.slider.value(), 2992);
    // Updates from playback move the handle only.
    QVERIFY(rig.player.seeks.isEmpty());
    // A stop rewinds the model without a time update: the handle goes too.
    rig.model->setStopState(true);
    QCOMPARE(rig.slider.value(), 0);
    QVERIFY(rig.player.seeks.isEmpty());
}

void TestSeekSlider::drags_data()
{
    QTest::addColumn<int>("to");
    QTest::addColumn<qint64>("seek"); // -1: no seek
    QTest::newRow("59,000") << 59000 << qint64(59000);
    QTest::newRow("59,449") << 59449 << qint64(59449);
    QTest::newRow("59,450") << 59450 << qint64(-1);
    QTest::newRow("59,700") << 59700 << qint64(-1);
    QTest::newRow("59,900 pulled to 59,800, refused") << 59900 << qint64(-1);
    QTest::newRow("60,000") << 60000 << qint64(-1);
    QTest::newRow("0") << 0 << qint64(0);
}

void TestSeekSlider::drags()
{
    QFETCH(int, to);
    QFETCH(qint64, seek);
    SliderRig rig(60000, 30000);
    // A drag moves the value as the user moves the handle.
    rig.slider.setSliderDown(true);
    rig.slider.setSliderPosition(to);
    rig.slider.setSliderDown(false);
    QCOMPARE(rig.player.seeks, seek < 0 ? QList<qint64>{} : QList<qint64>{seek});
    QCOMPARE(rig.model->getCurrentPlayBackTime(), seek < 0 ? qint64(30000) : seek);
}

void TestSeekSlider::clicks_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("button");
    QTest::addColumn<qint64>("seek"); // -1: no jump
    QTest::newRow("x 60: 2,000 away") << 60 << int(Qt::LeftButton) << qint64(12000);
    QTest::newRow("x 55: 1,000 away") << 55 << int(Qt::LeftButton) << qint64(-1);
    QTest::newRow("x 58: 1,600 away") << 58 << int(Qt::LeftButton) << qint64(11600);
    QTest::newRow("x 250") << 250 << int(Qt::LeftButton) << qint64(50000);
    QTest::newRow("x 0") << 0 << int(Qt::LeftButton) << qint64(0);
    QTest::newRow("x 499: into the last 550 ms") << 499 << int(Qt::LeftButton) << qint64(-2);
    QTest::newRow("right button") << 400 << int(Qt::RightButton) << qint64(-1);
}

void TestSeekSlider::clicks()
{
    QFETCH(int, x);
    QFETCH(int, button);
    QFETCH(qint64, seek);
    SliderRig rig(100000, 10000);
    rig.slider.setFixedWidth(500);
    rig.slider.resize(500, 20);
    rig.slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.slider));
    QTest::mouseClick(&rig.slider, Qt::MouseButton(button), Qt::NoModifier, QPoint(x, rig.slider.height() / 2));
    if (seek >= 0) {
        QVERIFY(!rig.player.seeks.isEmpty());
        QCOMPARE(rig.player.seeks.first(), seek);
        QCOMPARE(rig.model->getCurrentPlayBackTime(), seek);
    } else if (seek == -1) {
        // No jump: whatever QSlider does with the press stays near the handle.
        for (qint64 s : qAsConst(rig.player.seeks))
            QVERIFY2(qAbs(s - 10000) <= rig.slider.pageStep(), qPrintable(QString::number(s)));
        QVERIFY(qAbs(rig.model->getCurrentPlayBackTime() - 10000) <= rig.slider.pageStep());
    } else {
        // The jump is asked for, and refused so near the end.
        QVERIFY(rig.player.seeks.isEmpty());
        QCOMPARE(rig.model->getCurrentPlayBackTime(), qint64(10000));
    }
}

void TestSeekSlider::beforeFirstUpdate()
{
    // Before any position update the length is unknown: nothing seeks.
    FakePlayerRig rig(0);
    kespCVideo video(QStringLiteral("/videos/game.mp4"));
    rig.model->setCurrentVideo(&video);
    kespCSeekSlider slider(*rig.model, nullptr);
    slider.setMaximum(1000);
    slider.setValue(500);
    QVERIFY(rig.player.seeks.isEmpty());
}

void TestSeekSlider::noLengthKnown_data()
{
    // libmpv reports an unknown length and position (no file, between two
    // files, a stream) as -1000 ms.
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("position");
    QTest::newRow("no length") << qint64(-1000) << qint64(40);
    QTest::newRow("no length, no position") << qint64(-1000) << qint64(-1000);
    QTest::newRow("length 0") << qint64(0) << qint64(500);
}

void TestSeekSlider::noLengthKnown()
{
    QFETCH(qint64, total);
    QFETCH(qint64, position);
    SliderRig rig(total, 0);
    rig.player.at(position);
    // The range stays at 0 and above, the handle at its start.
    QCOMPARE(rig.slider.minimum(), 0);
    QCOMPARE(rig.slider.maximum(), 0);
    QCOMPARE(rig.slider.value(), 0);
    QCOMPARE(rig.slider.storedTotalTime(), qint64(0));
    QVERIFY(rig.player.seeks.isEmpty());
    // Once the length is known, the handle follows again.
    rig.player.total = 60000;
    rig.model->setTotalTime(0);
    rig.player.at(2000);
    QCOMPARE(rig.slider.maximum(), 60000);
    QCOMPARE(rig.slider.value(), 2000);
}

void TestSeekSlider::styleSheet()
{
    FakePlayerRig rig;
    kespCSeekSlider slider(*rig.model, nullptr);
    const QString sheet = slider.styleSheet();
    QVERIFY(sheet.startsWith(QStringLiteral("QSlider::handle:horizontal {width: 16px;")));
    QVERIFY(sheet.contains(QStringLiteral("QSlider::groove:horizontal {background: rgb(61,90,139);;position: absolute;")));
    QVERIFY(sheet.contains(QStringLiteral("image: url(://Resources/kespIcons/pressed/kespSlider.png);")));
    QVERIFY(sheet.endsWith(QStringLiteral("height: 8px;border-radius: 4px;}")));
    QCOMPARE(slider.orientation(), Qt::Horizontal);
    QVERIFY(QFile::exists(QStringLiteral("://Resources/kespIcons/pressed/kespSlider.png")));
}

KESP_TEST_MAIN(TestSeekSlider)
#include "test_seekslider.moc"
