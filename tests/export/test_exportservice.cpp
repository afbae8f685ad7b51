// The export service's rules that need no ffmpeg run: time arguments, the
// rate a source plays at, frames and samples of a length, where a cut
// starts, what ffprobe says of a source, how a long join is grouped, the
// progress steps of a title card, scenes and playlists that cannot be
// exported, and project exports that end before any ffmpeg run.
#include "exportTestHelpers.h"

#include "kespCExportSzeneInfoParams.h"

#include <memory>
#include <vector>

// Checks the export service's calculations with tables of inputs and expected results, then runs
// whole exports that must end before ffmpeg starts. QtTest pairs each test with the slot of the
// same name plus "_data" and calls the test once per row, so the two names must stay in step. The
// calculation tests call static functions of the service and touch no shared state. The last two
// tests depend on initTestCase, which puts a script in place of ffmpeg that leaves a marker file
// when started; a missing marker proves that no ffmpeg ran. That marker and the KESP_FFMPEG
// setting are shared by the whole class.
class TestExportService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void timeArguments_data();
    void timeArguments();
    void playingRate_data();
    void playingRate();
    void framesAndSamples_data();
    void framesAndSamples();
    void cutStartsWithTheFrameShown_data();
    void cutStartsWithTheFrameShown();
    void sourceFactsOfAProbe_data();
    void sourceFactsOfAProbe();
    void joinGroups_data();
    void joinGroups();
    void nothingToExport_data();
    void nothingToExport();
    void projectWithoutWork_data();
    void projectWithoutWork();

private:
    QString m_ffmpeg;
    // Made by the stand-in ffmpeg when it runs.
    QString m_ran;
};

void TestExportService::initTestCase()
{
    // An ffmpeg that only notes that it was started.
    m_ran = kespTestRoot() + QStringLiteral("/recording-ffmpeg.ran");
    // A marker left by an earlier run of the test program would make each later check for "ffmpeg
    // was not started" fail.
    QFile::remove(m_ran);
    // The script also exits with 1, so an export that does reach it gets a failed step rather than
    // an apparent success.
    m_ffmpeg = kespStandInProgram(QStringLiteral("recording-ffmpeg"), QStringLiteral("touch '%1'\nexit 1").arg(m_ran));
    QVERIFY(!m_ffmpeg.isEmpty());
    kespUseTool("KESP_FFMPEG", m_ffmpeg);
}

void TestExportService::cleanupTestCase()
{
    kespRestoreTools();
}

void TestExportService::timeArguments_data()
{
    // Hours are not wrapped into days: 90061001 ms is 25 h (90000000) plus 61001 ms, which is 1
    // min 1 s 1 ms, so the text is 25:01:01.001. A formatter for times of day would start again at
    // 00 here.
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00:00.000";
    QTest::newRow("minute and a half") << qint64(83500) << "00:01:23.500";
    QTest::newRow("an hour less a millisecond") << qint64(3599999) << "00:59:59.999";
    QTest::newRow("a day less a millisecond") << qint64(86399999) << "23:59:59.999";
    QTest::newRow("a day") << qint64(86400000) << "24:00:00.000";
    QTest::newRow("more than a day") << qint64(90061001) << "25:01:01.001";
    // 360000000 / 3600000 is 100 hours: two digits are the least width of the hours, not their
    // limit.
    QTest::newRow("more than four days") << qint64(360000000) << "100:00:00.000";
    // A negative time is held at zero, so no minus sign gets into the argument.
    QTest::newRow("negative") << qint64(-5) << "00:00:00.000";
}

void TestExportService::timeArguments()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(kespCStableExportService::toTimeArgument(ms), text);
}

void TestExportService::playingRate_data()
{
    QTest::addColumn<QString>("declared"); // r_frame_rate
    QTest::addColumn<QString>("average");  // avg_frame_rate
    QTest::addColumn<qint64>("num");
    QTest::addColumn<qint64>("den");
    QTest::newRow("constant 25") << "25/1" << "25/1" << qint64(25) << qint64(1);
    QTest::newRow("NTSC, exact") << "30000/1001" << "30000/1001" << qint64(30000) << qint64(1001);
    // 2997/100 is 29.97 and 30000/1001 is 29.97003: a rounded average must lead back to the exact
    // fraction, or a long export would drift against its source.
    QTest::newRow("NTSC, average rounded") << "30000/1001" << "2997/100" << qint64(30000) << qint64(1001);
    // ffprobe writes 0/0 for a rate it does not know; the other of the two rates then decides
    // alone.
    QTest::newRow("no average") << "50/1" << "0/0" << qint64(50) << qint64(1);
    QTest::newRow("no declared rate") << "0/0" << "25/1" << qint64(25) << qint64(1);
    // A phone declares the step of its clock; it plays at its average.
    QTest::newRow("phone, 240 declared, 30 played") << "240/1" << "14400/479" << qint64(30) << qint64(1);
    // 6250/251 is about 24.90, near enough to 25 to be taken as 25/1. The declared 250 has no say,
    // as it is far from what is played.
    QTest::newRow("phone, 250 declared, 25 played") << "250/1" << "6250/251" << qint64(25) << qint64(1);
    QTest::newRow("phone, a time base declared") << "90000/1" << "3600000/119711" << qint64(30) << qint64(1);
    QTest::newRow("phone, NTSC played") << "600/1" << "1798200/60000" << qint64(30000) << qint64(1001);
    // An interlaced camcorder declares its fields.
    QTest::newRow("interlaced 50 fields") << "50/1" << "25/1" << qint64(25) << qint64(1);
    QTest::newRow("an unusual rate") << "1000/1" << "12/1" << qint64(12) << qint64(1);
    // 12.345 is near no usual rate, so the average is kept as it is and only reduced: 12345/1000
    // divided by 5 on both sides gives 2469/200.
    QTest::newRow("an unusual average") << "1000/1" << "12345/1000" << qint64(2469) << qint64(200);
    QTest::newRow("neither") << "0/0" << "0/0" << qint64(0) << qint64(0);
    QTest::newRow("text") << "abc" << "25/x" << qint64(0) << qint64(0);
    // A declared rate without an average is believed only when it is plausible: 50/1 is accepted
    // above, 90000/1 gives 0/0, the same answer as for unreadable text.
    QTest::newRow("a time base alone") << "90000/1" << "0/0" << qint64(0) << qint64(0);
}

void TestExportService::playingRate()
{
    QFETCH(QString, declared);
    QFETCH(QString, average);
    QFETCH(qint64, num);
    QFETCH(qint64, den);
    // The pairs are compared number by number, not as quotients, so 50/2 would fail where 25/1 is
    // expected. Results have to come back reduced.
    QCOMPARE(kespCStableExportService::playingRate(declared, average), qMakePair(num, den));
}

void TestExportService::framesAndSamples_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("num");
    QTest::addColumn<qint64>("den");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("samples");
    // The sample counts are for 48000 samples a second: 20 frames at 25 last 0.8 s, and 0.8 *
    // 48000 is 38400.
    QTest::newRow("0.8 s at 25") << qint64(800) << qint64(25) << qint64(1) << qint64(20) << qint64(38400);
    // 819 ms * 25 / 1000 is 20.475 frames and rounds to 20; the 821 ms of the next row are 20.525
    // and round to 21.
    QTest::newRow("nearest, below") << qint64(819) << qint64(25) << qint64(1) << qint64(20) << qint64(38400);
    QTest::newRow("nearest, above") << qint64(821) << qint64(25) << qint64(1) << qint64(21) << qint64(40320);
    // 2.5 s at 25 is 62.5 frames. The half goes up to 63, and 63 * 1920 samples a frame is 120960.
    QTest::newRow("half a frame goes up") << qint64(2500) << qint64(25) << qint64(1) << qint64(63) << qint64(120960);
    // 10 ms are a quarter of a frame, which would round to none. The least result is one frame, so
    // that no piece is empty; a length of 0 gets one as well.
    QTest::newRow("shorter than a frame") << qint64(10) << qint64(25) << qint64(1) << qint64(1) << qint64(1920);
    QTest::newRow("nothing") << qint64(0) << qint64(50) << qint64(1) << qint64(1) << qint64(960);
    QTest::newRow("NTSC second") << qint64(1001) << qint64(30000) << qint64(1001) << qint64(30) << qint64(48048);
    // One frame at 30000/1001 lasts 1601.6 samples, rounded to 1602. Over 30 frames the product is
    // exactly 48048, so the rounding has to come after the multiplication, not once per frame.
    QTest::newRow("NTSC, samples to the nearest") << qint64(33) << qint64(30000) << qint64(1001) << qint64(1) << qint64(1602);
    QTest::newRow("an hour at 50") << qint64(3600000) << qint64(50) << qint64(1) << qint64(180000) << qint64(172800000);
}

void TestExportService::framesAndSamples()
{
    QFETCH(qint64, ms);
    QFETCH(qint64, num);
    QFETCH(qint64, den);
    QFETCH(qint64, frames);
    QFETCH(qint64, samples);
    QCOMPARE(kespCStableExportService::framesFor(ms, {num, den}), frames);
    // The samples are derived from the frame count, not from the milliseconds, so that sound and
    // picture end together: 819 ms become 20 frames and 38400 samples, while 819 * 48 would be
    // 39312.
    QCOMPARE(kespCStableExportService::samplesFor(frames, {num, den}), samples);
}

void TestExportService::cutStartsWithTheFrameShown_data()
{
    QTest::addColumn<qint64>("num");
    QTest::addColumn<double>("pictureStart");
    QTest::addColumn<double>("pictureEnd");
    QTest::addColumn<bool>("index");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<double>("frameTime"); // the time of the frame shown at start
    // Frame 12 stands from 0.48 s to 0.52 s at 25 a second.
    QTest::newRow("inside a frame") << qint64(25) << 0.0 << 10.0 << true << qint64(500) << 0.48;
    QTest::newRow("on a frame") << qint64(25) << 0.0 << 10.0 << true << qint64(480) << 0.48;
    // The player's times are milliseconds cut down: 33 ms is frame 1 at 30.
    QTest::newRow("a millisecond cut down") << qint64(30) << 0.0 << 10.0 << true << qint64(33) << 1.0 / 30;
    // There is no room for a quarter frame before time 0, so the expected picture start is held at
    // 0.
    QTest::newRow("the start") << qint64(25) << 0.0 << 10.0 << true << qint64(0) << 0.0;
    // The picture of a camcorder file starts a little after its sound.
    QTest::newRow("picture starts late") << qint64(25) << 0.005333 << 10.0 << false << qint64(2000) << 1.965333;
    // At 2 ms no picture is shown yet, the first comes at 5.333 ms; the cut takes that first frame
    // instead of a point before it.
    QTest::newRow("before the first picture") << qint64(25) << 0.005333 << 10.0 << false << qint64(2) << 0.005333;
    // A time past the last frame takes the last frame.
    QTest::newRow("inside the last frame") << qint64(25) << 0.0 << 12.0 << true << qint64(11970) << 11.96;
    // With the picture ending at 12.0 s and frames of 0.04 s, the last frame starts at 11.96 s.
    // Any later start is pulled back to it, so the cut still has a picture to begin with.
    QTest::newRow("past the end") << qint64(25) << 0.0 << 12.0 << true << qint64(15000) << 11.96;
    // A negative end means that the length is not known. Nothing is pulled back then, and 15000 ms
    // stays 15.0 s, which is frame 375 at 25.
    QTest::newRow("end unknown") << qint64(25) << 0.0 << -1.0 << true << qint64(15000) << 15.0;
}

void TestExportService::cutStartsWithTheFrameShown()
{
    QFETCH(qint64, num);
    QFETCH(double, pictureStart);
    QFETCH(double, pictureEnd);
    QFETCH(bool, index);
    QFETCH(qint64, start);
    QFETCH(double, frameTime);
    kespCStableExportService::SourceFacts facts;
    facts.known = true;
    facts.rate = {num, 1};
    facts.pictureStart = pictureStart;
    facts.pictureEnd = pictureEnd;
    facts.seeksOnKeyFrames = index;
    // The source rate is also passed as the output rate, so the frame count checked below depends
    // on the 800 ms alone.
    const auto plan = kespCStableExportService::planCut(facts, start, 800, {num, 1});
    // At 25 a second the quarter is 0.01 s: for frame 12 at 0.48 s the picture cut lies at 0.47 s,
    // after frame 11 at 0.44 s. The first frame from there on is frame 12 even if its time stamp
    // is off by a little.
    const double quarter = 0.25 / num;
    // The picture begins a quarter frame before that frame, the sound at it.
    QVERIFY2(qAbs(plan.seekSeconds + plan.pictureSkipSeconds - qMax(0.0, frameTime - quarter)) < 1e-6,
             qPrintable(QStringLiteral("%1 + %2").arg(plan.seekSeconds).arg(plan.pictureSkipSeconds)));
    // Seek and skip are added because only their sum is the place in the source; how it is divided
    // between the two depends on the container.
    QVERIFY2(qAbs(plan.seekSeconds + plan.soundSkipSeconds - frameTime) < 1e-6,
             qPrintable(QStringLiteral("%1 + %2").arg(plan.seekSeconds).arg(plan.soundSkipSeconds)));
    // Without an index the decoder starts well ahead, to meet a key frame.
    if (index)
        QCOMPARE(plan.pictureSkipSeconds, 0.0);
    else
        QVERIFY(plan.seekSeconds <= qMax(0.0, frameTime - 5.0));
    // Integer division is exact for the rates used here: 25 gives 20 frames and 30 gives 24. A row
    // with a rate such as 24 would need rounding to the nearest.
    QCOMPARE(plan.frames, qint64(num * 800 / 1000));
}

void TestExportService::sourceFactsOfAProbe_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<qint64>("num");
    QTest::addColumn<double>("pictureStart");
    QTest::addColumn<bool>("index");
    const QByteArray mp4 = R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","avg_frame_rate":"25/1",)"
                           R"("start_time":"0.000000","duration":"10.000000"},{"codec_type":"audio","channels":2,)"
                           R"("start_time":"0.000000"}],"format":{"format_name":"mov,mp4,m4a,3gp,3g2,mj2",)"
                           R"("start_time":"0.000000","duration":"10.010000"}})";
    QTest::newRow("mp4") << mp4 << true << true << qint64(25) << 0.0 << true;
    // A transport stream names its streams under its program as well.
    const QByteArray mts = R"({"programs":[{"streams":[{"codec_type":"video","r_frame_rate":"50/1",)"
                           R"("avg_frame_rate":"25/1"},{"codec_type":"audio","channels":2}]}],)"
                           R"("streams":[{"codec_type":"video","r_frame_rate":"50/1","avg_frame_rate":"25/1",)"
                           R"("start_time":"1.405333"},{"codec_type":"audio","channels":2,"start_time":"1.400000"}],)"
                           R"("format":{"format_name":"mpegts","start_time":"1.400000","duration":"10.0"}})";
    // Times count from the start of the container: 1.405333 - 1.400000 leaves 0.005333. The rate
    // is 25 although 50 is declared, as playingRate decides it, and a transport stream counts as
    // having no index to seek by.
    QTest::newRow("mts") << mts << true << true << qint64(25) << 0.005333 << false;
    const QByteArray silent = R"({"streams":[{"codec_type":"video","r_frame_rate":"30/1","avg_frame_rate":"30/1"}],)"
                              R"("format":{"format_name":"avi"}})";
    QTest::newRow("silent avi") << silent << true << false << qint64(30) << 0.0 << true;
    const QByteArray noChannels = R"({"streams":[{"codec_type":"video","r_frame_rate":"30/1","avg_frame_rate":"30/1"},)"
                                  R"({"codec_type":"audio","channels":0}],"format":{}})";
    // An audio stream with no channels holds nothing to decode, so it counts as no sound.
    QTest::newRow("sound without channels") << noChannels << true << false << qint64(30) << 0.0 << true;
    const QByteArray soundOnly = R"({"streams":[{"codec_type":"audio","channels":2}],"format":{}})";
    QTest::newRow("no picture") << soundOnly << false << true << qint64(0) << 0.0 << true;
    // When the probe gives no answer, sound is assumed and the rate stays 0. Callers have to look
    // at known before they use the rate.
    QTest::newRow("no answer") << QByteArray() << false << true << qint64(0) << 0.0 << true;
    QTest::newRow("not JSON") << QByteArray("2\n2\n") << false << true << qint64(0) << 0.0 << true;
    const QByteArray badTimes = R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","avg_frame_rate":"25/1",)"
                                R"("start_time":"N/A"}],"format":{"start_time":"nan"}})";
    // Qt reads the text "nan" as a valid number, so a successful conversion is not enough: the
    // start has to come out as 0, not as NaN.
    QTest::newRow("times not given") << badTimes << true << false << qint64(25) << 0.0 << true;
}

void TestExportService::sourceFactsOfAProbe()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, known);
    QFETCH(bool, audio);
    QFETCH(qint64, num);
    QFETCH(double, pictureStart);
    QFETCH(bool, index);
    const auto facts = kespCStableExportService::sourceFactsOf(json);
    QCOMPARE(facts.known, known);
    QCOMPARE(facts.hasAudio, audio);
    QCOMPARE(facts.rate.first, num);
    // A NaN fails this check too, since any comparison with NaN is false.
    QVERIFY2(qAbs(facts.pictureStart - pictureStart) < 1e-9, qPrintable(QString::number(facts.pictureStart)));
    QCOMPARE(facts.seeksOnKeyFrames, index);
}

void TestExportService::joinGroups_data()
{
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("bound");
    QTest::addColumn<int>("nameChars");
    QTest::newRow("3000 clips, short names") << 3000 << 200 << 80;
    // One clip over the bound already needs groups of 2, which makes 101 groups; 200 clips still
    // fit as groups of 1.
    QTest::newRow("201 clips") << 201 << 200 << 80;
    QTest::newRow("the bound exactly") << 200 << 200 << 80;
    // 399 / 200 cut down would be groups of 1 and so 399 groups. Rounded up, groups of 2 make
    // exactly 200.
    QTest::newRow("399 clips, no floor") << 399 << 200 << 80;
    // A work folder of a long path: the names, not their count, decide.
    QTest::newRow("40 clips, names of 3.5 KiB") << 40 << 200 << 3600;
    // 65536 / 4097 leaves room for 15 names. Groups of 67 make 15 groups, while groups of 66 would
    // make 16, so 67 is the smallest size that fits.
    QTest::newRow("1000 clips, names of 4 KiB") << 1000 << 200 << 4096;
    QTest::newRow("a small bound") << 10 << 2 << 80;
}

void TestExportService::joinGroups()
{
    QFETCH(int, parts);
    QFETCH(int, bound);
    QFETCH(int, nameChars);
    const int size = kespCStableExportService::joinGroupSize(parts, bound, nameChars);
    // This has to come before the division below: a failed QVERIFY leaves the function, so a size
    // of 0 never becomes a divisor.
    QVERIFY(size >= 1);
    // Adding size - 1 rounds the quotient up, because a last group that is not full is still a
    // group: 201 parts in groups of 2 give 202 / 2 = 101. The last check uses the same formula for
    // groups one smaller, which must break a limit.
    const int groups = (parts + size - 1) / size;
    QVERIFY2(groups <= bound, qPrintable(QStringLiteral("%1 groups of %2").arg(groups).arg(size)));
    // The names of the groups fit the one argument of the final join.
    QVERIFY2(qint64(groups) * (nameChars + 1) <= 64 * 1024,
             qPrintable(QStringLiteral("%1 groups of %2").arg(groups).arg(size)));
    // And no group takes more than it must.
    QVERIFY2(size == 1 || (parts + size - 2) / (size - 1) > qMin(bound, 64 * 1024 / (nameChars + 1)),
             qPrintable(QStringLiteral("%1 groups of %2").arg(groups).arg(size)));
}

void TestExportService::nothingToExport_data()
{
    QTest::addColumn<bool>("withScene");
    QTest::addColumn<qint64>("titleMs");
    QTest::addColumn<QString>("titleText");
    QTest::addColumn<QStringList>("events");
    // Nothing to encode: the join has nothing, the encode no input.
    QTest::newRow("empty playlist") << false << qint64(0) << QString() << QStringList({"auto", "finished", "fail"});
    // A scene that ends where it starts fails before ffmpeg runs.
    QTest::newRow("scene without length") << true << qint64(0) << QString() << QStringList({"step", "finished", "fail"});
    // A card with a time but no text counts its step and makes no clip.
    QTest::newRow("title card without text")
        << true << qint64(1000) << QString() << QStringList({"step", "step", "finished", "fail"});
    QTest::newRow("title card without time")
        << true << qint64(0) << QStringLiteral("Titel") << QStringList({"step", "finished", "fail"});
}

void TestExportService::nothingToExport()
{
    QFETCH(bool, withScene);
    QFETCH(qint64, titleMs);
    QFETCH(QString, titleText);
    QFETCH(QStringList, events);
    QList<QPair<qint64, qint64>> ranges;
    // Without a scene the list of ranges stays empty and the playlist has nothing in it; with one,
    // start and end are both 1000 ms.
    if (withScene)
        ranges << qMakePair(qint64(1000), qint64(1000));
    kespExportFixture scene(kespTestRoot() + QStringLiteral("/clip.mp4"), ranges);
    scene.setTitle(titleText, titleMs);
    const QString target = kespTestRoot() + QStringLiteral("/nothing.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    const kespExportRun run = kespRunExport(service);
    QVERIFY(!run.result);
    QCOMPARE(run.events, events);
    // The marker is removed just once, in initTestCase. A row that starts ffmpeg therefore also
    // makes the rows and tests after it fail, so look at the first failure.
    QVERIFY(!QFileInfo::exists(m_ran));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestExportService::projectWithoutWork_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("playlists");
    QTest::addColumn<bool>("target");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("folders");
    // "null": no list; "": an empty list; "e": a playlist without scenes;
    // "0": a null entry.
    QTest::newRow("one file, no list") << 0 << "null" << true << false << QStringList();
    QTest::newRow("one file, empty list") << 0 << "" << true << false << QStringList();
    QTest::newRow("one file, only empty playlists") << 0 << "e0e" << true << false << QStringList();
    QTest::newRow("one file, no target") << 0 << "e" << false << false << QStringList();
    QTest::newRow("per chapter, no list") << 1 << "null" << true << false << QStringList();
    // An empty list is no work and succeeds, but a chapter without scenes in the next row fails,
    // as its file cannot be made.
    QTest::newRow("per chapter, empty list") << 1 << "" << true << true << QStringList();
    QTest::newRow("per chapter, empty playlist") << 1 << "e" << true << false << QStringList();
    QTest::newRow("per chapter, no target") << 1 << "" << false << false << QStringList();
    QTest::newRow("per scene, no list") << 2 << "null" << true << false << QStringList();
    // The null entry is passed over but keeps its place in the count, so the third playlist is
    // "Kapitel 3". Each playlist gets its folder even without scenes.
    QTest::newRow("per scene, empty playlists") << 2 << "e0e" << true << true << QStringList({"Kapitel 1", "Kapitel 3"});
    QTest::newRow("mode 3 is per scene") << 3 << "e" << true << true << QStringList({"Kapitel 1"});
    QTest::newRow("mode -1 is per scene") << -1 << "e" << true << true << QStringList({"Kapitel 1"});
}

void TestExportService::projectWithoutWork()
{
    QFETCH(int, mode);
    QFETCH(QString, playlists);
    QFETCH(bool, target);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, folders);
    const QString folder = kespTestRoot() + QStringLiteral("/project-") + QString::number(qHash(QTest::currentDataTag()));
    // Folders left by an earlier run would show up in the listing at the end as if this export had
    // made them.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    kespCVideo video(kespTestRoot() + QStringLiteral("/clip.mp4"));
    // Declared after the video, so that the playlists are destroyed before the video they point
    // to. The list below holds bare pointers and frees nothing.
    std::vector<std::unique_ptr<kespCPlaylist>> owned;
    QList<kespIPlaylist *> list;
    // The word "null" also goes through this loop and builds four playlists; they are not used,
    // since the service is then given a null pointer instead of the list.
    for (int i = 0; i < playlists.size(); ++i) {
        if (playlists.at(i) == QLatin1Char('0')) {
            list << nullptr;
            continue;
        }
        owned.emplace_back(new kespCPlaylist(i + 1, QStringLiteral("Kapitel %1").arg(i + 1), &video,
                                             new QList<kespITagElement *>()));
        list << owned.back().get();
    }
    // Mode 0 takes the path of a file, the other modes that of a folder. "out" is not created
    // here, so a folder found in it later was made by the export.
    const QString out = !target ? QString() : mode == 0 ? folder + QStringLiteral("/project.mp4") : folder + QStringLiteral("/out");
    kespCPlaylistExportParams params;
    // The service owns the overlay parameters and the category list in them.
    auto *info = new kespCExportSzeneInfoParams(3000, true, true, true, 1, new QList<kespICategory *>());
    auto *title = new kespCPlaylistTitle(QStringLiteral("Saison"), QString(), 2000, QStringLiteral("white"),
                                         QStringLiteral("center"), QStringLiteral("center"), QString());
    auto *service = new kespCStableExportService(playlists == QLatin1String("null") ? nullptr : &list, out, &params, mode,
                                                 3000, 1000, QString(), QString(), true, title, info);
    const kespExportRun run = kespRunExport(*service);
    // The service goes first because it was given the title's pointer. The title remains the
    // test's own to delete, unlike the overlay parameters.
    delete service;
    delete title;
    QCOMPARE(run.result, succeeds);
    // The whole list is compared, so a progress step or a delivered file would fail the row as
    // well.
    QCOMPARE(run.events, QStringList({"finished", succeeds ? "success" : "fail"}));
    QVERIFY(!QFileInfo::exists(m_ran));
    QVERIFY(kespExportFoldersLeft().isEmpty());
    // An empty path would make QDir list the current directory, so rows without a target must not
    // reach the listing.
    if (mode == 0 || !target)
        return;
    // A folder that does not exist gives an empty list too, so rows that expect no folders do not
    // tell a missing "out" from an empty one.
    const QStringList made = QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(made, folders);
}

KESP_TEST_MAIN(TestExportService)
#include "test_exportservice.moc"
