// The command lines, list files, byte joins, names and signals of the earlier
// export services, recorded by stand-ins for ffmpeg and ffprobe (through
// KESP_FFMPEG / KESP_FFPROBE): no real ffmpeg runs here.
#include "earlierTestHelpers.h"

#include "kespCEarlierExportSteps.h"
#include "kespCExportNames.h"

#include <QBuffer>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QThread>

#include <sys/stat.h>

namespace {
const QStringList NO_ARGS;

// Expected encoder options for a step that encodes again: slow copy, title part, rest after the
// title and, through joinSet, joins and conversions. With libx264 the quality argument is ignored
// and -crf stays at 1, so quality is lost once, in the cut, and not again at each later step.
QStringList reEncodeSet(bool gpl, int quality)
{
    if (gpl)
        return {"-c:v", "libx264", "-c:a", "aac", "-strict", "-2", "-crf", "1", "-q:a", "0"};
    // Without libx264 the quality picks a bit rate: 0 gives 3000k and 4 gives 2200k. Any other
    // value, such as the 8 used in the rows, adds no -b:v at all, so the expected list is two
    // elements shorter.
    QStringList set{"-c:v", "libopenh264", "-c:a", "aac"};
    if (quality == 0)
        set << "-b:v" << "3000k";
    else if (quality == 4)
        set << "-b:v" << "2200k";
    return set;
}

// Expected options for cutting a scene out of the source, the one H.264 step where the chosen
// quality counts with libx264: -crf is quality * 5 + 1, so 0, 4 and 8 become 1, 21 and 41, and
// -q:a is the quality itself. The other build uses the same bit rates as for encoding again.
QStringList cutSet(bool gpl, int quality)
{
    if (gpl)
        return {"-c:v", "libx264", "-c:a", "aac", "-strict", "-2", "-crf", QString::number(quality * 5 + 1), "-q:a",
                QString::number(quality)};
    return reEncodeSet(false, quality);
}

// Joins and the final conversion share this set. The build without libx264 appends -flags
// +global_header after the bit rate; the position matters because whole argument lists are
// compared.
QStringList joinSet(bool gpl, int quality)
{
    return reEncodeSet(gpl, quality) + (gpl ? QStringList() : QStringList{"-flags", "+global_header"});
}

// The calls whose output (last argument) is the given work file.
QList<QStringList> callsWriting(const QList<QStringList> &calls, const QString &name)
{
    QList<QStringList> found;
    // last() must not be called on an empty list, hence the check before it. The whole argument is
    // compared including its file: prefix, so asking for tempOut0.mp4 does not also find
    // tempOut0sm.mp4.
    for (const QStringList &call : calls)
        if (!call.isEmpty() && call.last() == QStringLiteral("file:") + name)
            found << call;
    return found;
}

// Writes the source file on the first call and reuses it afterwards. Its name is part of the
// contract: the expected cuts read file:game.mp4, and tests find the cuts by that argument.
QString fakeVideo()
{
    const QString path = kespTestRoot() + QStringLiteral("/game.mp4");
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("not a video; the stand-ins do not read it");
    return path;
}

// A file that cannot be opened reads as an empty string, so a missing file looks like an empty
// one. Compare the result with non-empty text where the file has to exist.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Hidden files are listed too, so a leftover whose name starts with a dot also breaks the checks
// for an empty folder or an exact set of names.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The pieces of a joined file written by the stand-in: every piece repeats
// its own name, so the join reads back as a sequence of names and lengths.
QStringList piecesOf(const QString &joined)
{
    QStringList pieces;
    int at = 0;
    while (at < joined.size()) {
        const int end = joined.indexOf(QLatin1String(".mpg"), at);
        // No further name means the text is not made of pieces; the question mark makes the
        // comparison with the expected names fail and also ends the loop.
        if (end < 0)
            return pieces << QStringLiteral("?");
        const QString name = joined.mid(at, end + 4 - at);
        pieces << name;
        at += name.contains(QLatin1String("sm.")) ? 4000 : name.startsWith(QLatin1String("out")) ? 1000 : 100;
    }
    return pieces;
}
}

// A device that keeps nothing but the count of bytes, the largest single
// write, and the bytes at a few offsets; it can refuse writes past a limit
// like a full disk.
class kespSinkDevice : public QIODevice
{
public:
    // A negative limit means no limit. The marks are offsets counted over everything written to
    // the device, not within one write.
    explicit kespSinkDevice(const QList<qint64> &watched, qint64 limit = -1)
        : watched(watched), limit(limit)
    {
        // QIODevice refuses to write while closed, so the device opens itself and can be handed
        // straight to the code under test.
        open(QIODevice::WriteOnly);
    }
    // Doubles as the offset of the next write, which is why it is 64 bits wide: the sparse file
    // test goes past 2 GiB.
    qint64 total = 0;
    qint64 largestWrite = 0;
    // Maps a watched offset to the byte that arrived there. An offset that was never reached has
    // no entry, and value() then gives a zero byte, which differs from the letters the test
    // writes.
    QMap<qint64, char> seen;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Takes a block whole or not at all. A block that would cross the limit is refused with -1 and
    // leaves the counters alone: with a limit of 500 and blocks of 7 bytes, 71 blocks (497 bytes)
    // pass and the next one, ending at 504, is refused.
    qint64 writeData(const char *data, qint64 length) override
    {
        if (limit >= 0 && total + length > limit)
            return -1;
        // Has to run before total is advanced, because offset - total is the index within this
        // block. With blocks of 1 MiB, offset 2^31 - 1 is the last byte of one block and 2^31 the
        // first byte of the next.
        for (qint64 offset : watched)
            if (offset >= total && offset < total + length)
                seen.insert(offset, data[offset - total]);
        total += length;
        largestWrite = qMax(largestWrite, length);
        return length;
    }

private:
    QList<qint64> watched;
    qint64 limit;
};

// Each test sets up a recorder and a scene, runs a service and compares what was recorded with
// literal expectations. The service mostly lives in its own inner block, so it is destroyed before
// the test looks for leftover export folders. Qt Test pairs every test with the slot of the same
// name plus _data, which supplies its rows.
class TestEarlierExportArgs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void marnCommands_data();
    void marnCommands();
    void marnListLines_data();
    void marnListLines();
    void marnConversionByFormat_data();
    void marnConversionByFormat();
    void seekSplit_data();
    void seekSplit();
    void marnProjectInOneFile();
    void marnProjectSingleFiles();

    void mpeg1Commands();
    void mpeg1Conversion_data();
    void mpeg1Conversion();
    void mpeg1ByteJoin_data();
    void mpeg1ByteJoin();
    void mpeg1TitleEdges_data();
    void mpeg1TitleEdges();

    void cancelBeforeTheRun();
    void cancelFromAnotherThread();
    void existingTargetIsKept();
    void pathNames_data();
    void pathNames();
    void blockJoin_data();
    void blockJoin();
    void blockJoinOver2GiB();

private:
    // Set once in initTestCase and only read afterwards; every scene is cut from this one file.
    QString m_video;
};

// Qt Test runs this first and skips the tests if it fails. The work folder is made here because
// existingTargetIsKept writes a file straight into it, before any service has run.
void TestEarlierExportArgs::initTestCase()
{
    m_video = fakeVideo();
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));
}

// ------------------------------------------------------------------ H.264

void TestEarlierExportArgs::marnCommands_data()
{
    QTest::addColumn<bool>("gpl");
    QTest::addColumn<int>("quality");
    // Six rows: both encoder builds with a low, a middle and a high quality number. Quality 8 is
    // the case in which the build without libx264 gets no bit rate.
    for (bool gpl : {true, false})
        for (int quality : {0, 4, 8})
            QTest::addRow("%s build, quality %d", gpl ? "libx264" : "other", quality) << gpl << quality;
}

void TestEarlierExportArgs::marnCommands()
{
    QFETCH(bool, gpl);
    QFETCH(int, quality);
    kespRecordingTools tools(QStringLiteral("marn-%1-%2").arg(gpl).arg(quality), gpl);
    // The scene runs from 1000 to 2000 ms, which gives the cut both its -ss 00:00:01.000 and its
    // -t 00:00:01.000.
    kespExportFixture scene(m_video, {{1000, 2000}});
    // One repetition, one slow copy, speed 1, slow copy first: the join list becomes clip, slow
    // copy, clip. Format 1 is AVI, which is not delivered as joined, so the conversion command is
    // covered as well.
    scene.setParams(1, 1, 1, true, kespIConstants::EXPORTVIDEOFORMAT(1), quality);
    scene.setTitle(QStringLiteral("Titel"), 4500);
    const QString target = kespFreshFolder(QStringLiteral("marn-cmd")) + QStringLiteral("/szene.avi");
    kespEarlierRun run;
    {
        kespCMarnExportService service(*scene.playlist, target);
        run = kespRunEarlier(service);
    }
    QVERIFY(run.result);
    // One step for the scene, one for the join and one for the title. The conversion to AVI adds
    // none; marnProjectSingleFiles likewise counts two steps per playlist although one of them is
    // converted.
    QCOMPARE(run.events, QStringList({"step", "step", "step", "delivered", "success", "finished"}));

    const QStringList titleArgs = scene.playlist->getPlaylistTitle()->getFFMPEGarguments();
    // 4500 ms are cut down to 4 whole seconds. The rest of the video must start at the same second
    // (-ss 4 below), or frames would be lost or shown twice where the two parts meet.
    QCOMPARE(titleArgs.mid(0, 2), QStringList({"-t", "4"}));
    // The order is part of the expectation. The title part and the rest both read
    // mergedOutput.mp4, and only then does the second join overwrite that name with the two parts
    // together; the conversion reads this second version. Speed 1 shows up as the factor 4 for
    // picture and sound alike.
    const QList<QStringList> expected{
        QStringList{"-y", "-ss", "0", "-i", "file:game.mp4", "-ss", "00:00:01.000", "-t", "00:00:01.000"}
            + cutSet(gpl, quality) + QStringList{"file:tempOut0.mp4"},
        QStringList{"-y", "-i", "file:tempOut0.mp4", "-q:a", "0", "-vf", "setpts=4*PTS", "-af", "asetpts=4*PTS"}
            + reEncodeSet(gpl, quality) + QStringList{"file:tempOut0sm.mp4"},
        QStringList{"-y", "-f", "concat", "-i", "file:mergePlaylistSzenes.txt"} + joinSet(gpl, quality)
            + QStringList{"file:mergedOutput.mp4"},
        QStringList{"-y", "-i", "file:mergedOutput.mp4"} + titleArgs + reEncodeSet(gpl, quality)
            + QStringList{"file:finalTextOut.mp4"},
        QStringList{"-y", "-i", "file:mergedOutput.mp4", "-ss", "4"} + reEncodeSet(gpl, quality)
            + QStringList{"file:finalVideoOut.mp4"},
        QStringList{"-y", "-f", "concat", "-i", "file:mergePlaylistTitle.txt"} + joinSet(gpl, quality)
            + QStringList{"file:mergedOutput.mp4"},
        QStringList{"-y", "-i", "file:mergedOutput.mp4"} + joinSet(gpl, quality) + QStringList{"file:encodedExport.avi"}};
    const QList<QStringList> calls = tools.calls();
    // Checked before the loop because a failed QCOMPARE leaves the test, so at(k) below cannot run
    // past the end of the expected list.
    QCOMPARE(calls.size(), expected.size());
    for (int k = 0; k < calls.size(); ++k)
        QCOMPARE(calls.at(k), expected.at(k));
    // Recorded content of the list files, each closed by a -- line. The entries are bare names
    // without the file: prefix that the command lines carry. The first list holds the scene clips,
    // the second the title part followed by the rest.
    QCOMPARE(tools.text(QStringLiteral("lists")),
             QStringLiteral("file tempOut0.mp4\nfile tempOut0sm.mp4\nfile tempOut0.mp4\n--\n"
                            "file finalTextOut.mp4\nfile finalVideoOut.mp4\n--\n"));
    QVERIFY(QFileInfo(target).isFile());
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestEarlierExportArgs::marnListLines_data()
{
    // In the lines column each word stands for one entry of the list file: 0sm means
    // tempOut0sm.mp4. The repetitions come on top of the first showing, so a repeat of 2 gives
    // three normal clips.
    QTest::addColumn<int>("scenes");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("slowCopies");
    QTest::addColumn<int>("slowParam");
    QTest::addColumn<bool>("slowFirst");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("filter");

    QTest::newRow("repetitions only") << 1 << 2 << 0 << 2 << true << "0 0 0" << "";
    // With slow motion first, the slow copies follow the first normal clip and the repetitions
    // come after them; with slow motion last, they follow all normal clips. Speeds 0, 1 and 2
    // stretch time by 2, 4 and 8.
    QTest::newRow("slow motion first") << 1 << 2 << 1 << 2 << true << "0 0sm 0 0" << "setpts=8*PTS";
    QTest::newRow("slow motion last") << 1 << 1 << 2 << 0 << false << "0 0 0sm 0sm" << "setpts=2*PTS";
    QTest::newRow("unknown speed is half speed") << 1 << 0 << 1 << 7 << true << "0 0sm" << "setpts=2*PTS";
    QTest::newRow("two scenes") << 2 << 1 << 1 << 1 << true << "0 0sm 0 1 1sm 1" << "setpts=4*PTS";
    // An empty playlist still succeeds: the join runs with an empty list file and its single step
    // is reported.
    QTest::newRow("no scenes") << 0 << 1 << 1 << 1 << true << "" << "";
}

void TestEarlierExportArgs::marnListLines()
{
    QFETCH(int, scenes);
    QFETCH(int, repeat);
    QFETCH(int, slowCopies);
    QFETCH(int, slowParam);
    QFETCH(bool, slowFirst);
    QFETCH(QString, lines);
    QFETCH(QString, filter);
    kespRecordingTools tools(QStringLiteral("lines"), true);
    QList<QPair<qint64, qint64>> ranges;
    // Scenes of 500 ms, one starting at each full second, so they neither touch nor overlap.
    for (int i = 0; i < scenes; ++i)
        ranges << qMakePair(qint64(1000 * i), qint64(1000 * i + 500));
    kespExportFixture scene(m_video, ranges);
    scene.setParams(repeat, slowCopies, slowParam, slowFirst);
    const QString target = kespFreshFolder(QStringLiteral("marn-lines")) + QStringLiteral("/szene.mp4");
    kespEarlierRun run;
    {
        kespCMarnExportService service(*scene.playlist, target);
        run = kespRunEarlier(service);
    }
    QVERIFY(run.result);
    // A step per scene and one for the join.
    QCOMPARE(run.events.count(QStringLiteral("step")), scenes + 1);
    QString expected;
    // Skipping empty parts matters for the row without scenes: splitting an empty string otherwise
    // yields one empty part, and the expected list would contain a tempOut.mp4.
    for (const QString &clip : lines.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        expected += QStringLiteral("file tempOut") + clip + QStringLiteral(".mp4\n");
    QCOMPARE(tools.text(QStringLiteral("lists")), expected + QStringLiteral("--\n"));
    const QList<QStringList> slow = callsWriting(tools.calls(), QStringLiteral("tempOut0sm.mp4"));
    // A slow copy is encoded once however often it is listed: the row with 0sm twice in its list
    // also expects a single call.
    QCOMPARE(slow.size(), filter.isEmpty() ? 0 : 1);
    if (!filter.isEmpty()) {
        QCOMPARE(kespOptionValue(slow.first(), QStringLiteral("-vf")), filter);
        // The sound filter is the picture filter with an a in front, setpts=8*PTS and
        // asetpts=8*PTS, so both are stretched by the same factor and stay together.
        QCOMPARE(kespOptionValue(slow.first(), QStringLiteral("-af")), QStringLiteral("a") + filter);
    }
}

void TestEarlierExportArgs::marnConversionByFormat_data()
{
    // MP4 and MOV targets take the joined file as it is; the other formats go through one more
    // encode into encodedExport with the suffix of the target.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("converted");
    QTest::newRow("MP4 as joined") << 0 << "mp4" << false;
    QTest::newRow("AVI") << 1 << "avi" << true;
    QTest::newRow("MOV as joined") << 2 << "mov" << false;
    QTest::newRow("MPEG") << 3 << "mpg" << true;
    QTest::newRow("iPhone") << 4 << "mp4" << true;
    QTest::newRow("iPad") << 5 << "m4v" << true;
    // A target named like a work file is not one.
    QTest::newRow("target named as the joined video") << 0 << "mp4" << false;
}

void TestEarlierExportArgs::marnConversionByFormat()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(bool, converted);
    kespRecordingTools tools(QStringLiteral("conv"), true);
    kespExportFixture scene(m_video, {{0, 1000}});
    scene.setParams(0, 0, 0, true, kespIConstants::EXPORTVIDEOFORMAT(format), 8);
    // The row's tag decides the target name here, so renaming the last row would silently turn it
    // into a second copy of the plain MP4 case.
    const QString name = QString(QTest::currentDataTag()).startsWith(QLatin1String("target")) ? QStringLiteral("mergedOutput")
                                                                                              : QStringLiteral("szene");
    const QString target = kespFreshFolder(QStringLiteral("marn-conv")) + QStringLiteral("/") + name + QLatin1Char('.') + suffix;
    kespEarlierRun run;
    {
        kespCMarnExportService service(*scene.playlist, target);
        run = kespRunEarlier(service);
    }
    QVERIFY(run.result);
    // An empty result means the conversion did not run; the file name in the work folder takes its
    // suffix from the target, not from the format number.
    const QList<QStringList> conversion = callsWriting(tools.calls(), QStringLiteral("encodedExport.") + suffix);
    QCOMPARE(conversion.size(), converted ? 1 : 0);
    if (converted)
        QCOMPARE(conversion.first(), QStringList({"-y", "-i", "file:mergedOutput.mp4"}) + joinSet(true, 8)
                                         + QStringList{"file:encodedExport." + suffix});
    // Delivered either way: what the join (or the conversion) wrote.
    QCOMPARE(readAll(target), QString(converted ? "encodedExport." + suffix : QStringLiteral("mergedOutput.mp4"))
                                  .repeated(10).left(100));
}

void TestEarlierExportArgs::seekSplit_data()
{
    // A start is split in two: a coarse seek before -i in whole seconds, 30 less than the start's
    // and not below 0, and an exact seek after -i for the remainder. For 45250 ms that is 45 - 30
    // = 15, leaving 30.250 s. The two always add up to the start.
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QString>("inputSeek");
    QTest::addColumn<QString>("outputSeek");
    QTest::addColumn<QString>("length");
    QTest::newRow("within the first 30 s") << qint64(12345) << qint64(20000) << "0" << "00:00:12.345" << "00:00:07.655";
    QTest::newRow("29 999") << qint64(29999) << qint64(31000) << "0" << "00:00:29.999" << "00:00:01.001";
    // The boundary itself: 30 - 30 is 0, so the coarse seek is still 0 and the whole 30 s remain
    // for the exact one. It first leaves 0 at a start of 31 s.
    QTest::newRow("30 000") << qint64(30000) << qint64(31000) << "0" << "00:00:30.000" << "00:00:01.000";
    QTest::newRow("45 250") << qint64(45250) << qint64(46000) << "15" << "00:00:30.250" << "00:00:00.750";
    QTest::newRow("long scene") << qint64(83456) << qint64(95000) << "53" << "00:00:30.456" << "00:00:11.544";
    // Covers the carry from seconds to minutes in the length: 83456 ms is 1 minute and 23.456 s.
    QTest::newRow("length of 83 456 ms") << qint64(0) << qint64(83456) << "0" << "00:00:00.000" << "00:01:23.456";
    // Hours past 23 are written as they are.
    QTest::newRow("after a day") << qint64(90000000) << qint64(90001000) << "89970" << "00:00:30.000" << "00:00:01.000";
}

void TestEarlierExportArgs::seekSplit()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QString, inputSeek);
    QFETCH(QString, outputSeek);
    QFETCH(QString, length);
    // Both services run under one recorder. Each names its first cut tempOut0.mp4, which is why
    // two matching calls are expected below.
    kespRecordingTools tools(QStringLiteral("seek"), true);
    kespExportFixture scene(m_video, {{start, end}});
    const QString folder = kespFreshFolder(QStringLiteral("seek"));
    {
        kespCMarnExportService marn(*scene.playlist, folder + QStringLiteral("/a.mp4"));
        QVERIFY(marn.startExportProcess());
        kespCExportService mpeg1(folder + QStringLiteral("/b.mpg"), *scene.playlist);
        QVERIFY(mpeg1.startExportProcess());
    }
    const QList<QStringList> calls = tools.calls();
    const QList<QStringList> cuts = callsWriting(calls, QStringLiteral("tempOut0.mp4"));
    QCOMPARE(cuts.size(), 2);
    // Only the first nine arguments are compared, since the encoder options after them differ
    // between the two services.
    for (const QStringList &cut : cuts)
        QCOMPARE(cut.mid(0, 9), QStringList({"-y", "-ss", inputSeek, "-i", "file:game.mp4", "-ss", outputSeek, "-t", length}));
    // The MPEG-1 part takes the same length from the intermediate.
    QCOMPARE(kespOptionValue(callsWriting(calls, QStringLiteral("out0.mpg")).value(0), QStringLiteral("-t")), length);
}

void TestEarlierExportArgs::marnProjectInOneFile()
{
    kespRecordingTools tools(QStringLiteral("one-file"), true);
    kespExportFixture first(m_video, {{0, 1000}});
    kespExportFixture second(m_video, {{2000, 3000}, {4000, 5000}});
    // The quality given to the project holds for every playlist; each
    // playlist keeps its own format.
    first.setParams(0, 0, 0, true, kespIConstants::EXPORTVIDEOFORMAT(1), 0);
    second.setParams(0, 0, 0, true, kespIConstants::EXPORTVIDEOFORMAT(0), 0);
    // The null entry at the front must be passed over: it causes no step, and the elements of the
    // two real playlists are still numbered 1 and 2.
    QList<kespIPlaylist *> playlists{nullptr, first.playlist, second.playlist};
    const QString folder = kespFreshFolder(QStringLiteral("one-file"));
    const QString target = folder + QStringLiteral("/match.mp4");
    kespEarlierRun run;
    {
        // Here true asks for one joined file, and 8 is the project's quality. The playlists
        // themselves say 0, which would give a -crf of 1 in the cuts instead of the 41 checked
        // below.
        kespCMarnExportService service(&playlists, target, true, 8);
        run = kespRunEarlier(service);
    }
    QVERIFY(run.result);
    // Six steps: three scenes, one join for each of the two playlists and one join of the project.
    QCOMPARE(run.events, QStringList({"step", "step", "step", "step", "step", "step", "delivered", "success", "finished"}));
    QCOMPARE(run.delivered, QStringList{target});
    QCOMPARE(filesIn(folder), QStringList{"match.mp4"});
    const QList<QStringList> calls = tools.calls();
    for (const QStringList &call : calls) {
        // Only the cuts read the source file, so this picks them out. Later encodes use a fixed
        // -crf of 1 and must not be held to the project's quality.
        if (call.contains(QStringLiteral("file:game.mp4")))
            QCOMPARE(kespOptionValue(call, QStringLiteral("-crf")), QStringLiteral("41"));
    }
    // The AVI playlist is converted into its element, the MP4 one is not;
    // the project join gets the elements in list order.
    QCOMPARE(callsWriting(calls, QStringLiteral("finalExportElement_1.mp4")).size(), 1);
    QCOMPARE(callsWriting(calls, QStringLiteral("finalExportElement_2.mp4")).size(), 0);
    QCOMPARE(callsWriting(calls, QStringLiteral("mergedOExportVideo.mp4")).value(0),
             QStringList({"-y", "-f", "concat", "-i", "file:mergeExportVideoSzenes.txt"}) + joinSet(true, 8)
                 + QStringList{"file:mergedOExportVideo.mp4"});
    // Only the end is compared, because the list files of the two playlists were recorded before
    // the project's own.
    QVERIFY(tools.text(QStringLiteral("lists"))
                .endsWith(QStringLiteral("--\nfile finalExportElement_1.mp4\nfile finalExportElement_2.mp4\n--\n")));
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestEarlierExportArgs::marnProjectSingleFiles()
{
    kespRecordingTools tools(QStringLiteral("single-files"), true);
    // Pairs of playlist name and format number. They cover a name used twice, names with path
    // parts or a pipe, an empty name, and one AVI playlist (format 1).
    const QList<QPair<QString, int>> entries{{"Attack", 2}, {"Defence", 0}, {"Wechsel", 1}, {"../x", 0},
                                           {"a|b", 0},    {"", 0},        {"Attack", 2}};
    // The playlists belong to these fixtures while the service works on their pointers, so the
    // fixtures have to live until the service's block has ended.
    QList<kespExportFixture *> fixtures;
    QList<kespIPlaylist *> playlists;
    for (const auto &entry : entries) {
        auto *fixture = new kespExportFixture(m_video, {{0, 1000}});
        fixture->playlist->setName(entry.first);
        fixture->setParams(0, 0, 0, true, kespIConstants::EXPORTVIDEOFORMAT(entry.second), 4);
        fixtures << fixture;
        playlists << fixture->playlist;
    }
    // Moves the unnamed playlist to index 6. Its fallback name Kapitel_007 therefore shows that
    // numbering starts at 1 and counts the null entry; without counting it the name would end in
    // 006.
    playlists.insert(1, nullptr);
    // Neither new nor out exists yet, so the export has to create both levels itself.
    const QString folder = kespFreshFolder(QStringLiteral("single-files")) + QStringLiteral("/new/out");
    kespEarlierRun run;
    {
        kespCMarnExportService service(&playlists, folder, false, 8);
        run = kespRunEarlier(service);
    }
    // Comes before the first check because a failing check returns from the test at once and would
    // leave the fixtures undeleted.
    qDeleteAll(fixtures);
    QVERIFY(run.result);
    QCOMPARE(run.events.count(QStringLiteral("delivered")), 7);
    // Seven playlists with one scene each: a step for the scene and one for the join, 7 * 2 = 14.
    // The null entry adds nothing.
    QCOMPARE(run.events.count(QStringLiteral("step")), 14);
    // Every file stays in the folder; the second Attack sits beside the
    // first under a stamped name; the empty name is the seventh playlist.
    QStringList names = filesIn(folder);
    QCOMPARE(names.size(), 7);
    // The stamp depends on the time of the run, so this name is matched by its shape (eight
    // digits, T, six digits) and taken out before the remaining names are compared literally.
    const QString stamped = names.filter(QRegularExpression(QStringLiteral("^Attack-\\d{8}T\\d{6}\\.mov$"))).value(0);
    QVERIFY2(!stamped.isEmpty(), qPrintable(names.join(", ")));
    names.removeOne(stamped);
    names.sort();
    // sort() compares character codes, which puts capitals before the underscore and the
    // underscore before small letters. In ../x the two dots become one underscore and the slash
    // another, hence __x.
    QCOMPARE(names, QStringList({"Attack.mov", "Defence.mp4", "Kapitel_007.mp4", "Wechsel.mp4", "__x.mp4", "a_b.mp4"}));
    // No subfolder may appear, and together with the next check this shows that a name with path
    // parts cannot lead out of the target folder.
    QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    for (const QString &delivered : run.delivered)
        QCOMPARE(QFileInfo(delivered).absolutePath(), folder);
    // Only the AVI playlist is converted, into its .mp4 name; each playlist
    // is cut with its own quality.
    const QList<QStringList> calls = tools.calls();
    QCOMPARE(callsWriting(calls, QStringLiteral("encodedExport.mp4")).size(), 1);
    for (const QStringList &call : calls) {
        // 4 * 5 + 1 = 21: with separate files the quality of each playlist holds and not the 8
        // given to the constructor, the reverse of the export into one file.
        if (call.contains(QStringLiteral("file:game.mp4")))
            QCOMPARE(kespOptionValue(call, QStringLiteral("-crf")), QStringLiteral("21"));
    }
}

// ----------------------------------------------------------------- MPEG-1

void TestEarlierExportArgs::mpeg1Commands()
{
    kespRecordingTools tools(QStringLiteral("mpeg1"), true);
    // A start of 45250 ms gives the coarse seek 15 and the exact seek 30.250; the length is 5000
    // ms.
    kespExportFixture scene(m_video, {{45250, 50250}});
    scene.setParams(0, 1, 1, true);
    // The text contains a colon, quotes and a comma, which have meanings of their own in ffmpeg's
    // filter syntax. 2999 ms are cut down to 2 s, not rounded up to 3.
    kespCPlaylistTitle title(QStringLiteral("Spiel: 'A', B"), QStringLiteral("Halbzeit"), 2999, QStringLiteral("white"),
                             QStringLiteral("left"), QStringLiteral("top"), QString());
    const QString target = kespFreshFolder(QStringLiteral("mpeg1-cmd")) + QStringLiteral("/spiel.mpg");
    kespEarlierRun run;
    {
        kespCExportService service(target, *scene.playlist, kespIConstants::EXPORTVIDEOFORMAT(3), 4, &title);
        run = kespRunEarlier(service);
    }
    QVERIFY(run.result);
    // The progress value jumps from 1 to 3: scenes report 1 to n, and the end of the joining
    // reports n + 2.
    QCOMPARE(run.events, QStringList({"p1", "p3", "delivered", "success", "finished"}));

    // The title builds its own command, so the escaped text is not repeated here. The paths are
    // placeholders: input and output are replaced by the names used in the work folder, and from
    // the eighth argument on the MPEG-1 options below take over.
    QStringList titleCommand = title.getFFMPEGcommand(QStringLiteral("/w/mergedOutput.mpg"), QStringLiteral("/w/finalTextOut.mpg"));
    titleCommand[2] = QStringLiteral("file:mergedOutput.mpg");
    titleCommand.last() = QStringLiteral("file:finalTextOut.mpg");
    // Every scene is encoded twice, first into an MPEG-4 intermediate and from there into an
    // MPEG-1 part. No call joins anything: MPEG-1 parts are appended byte by byte, so
    // mergedOutput.mpg appears as an input although no command writes it. It is built twice, first
    // from the scene parts and then from the title part and the rest.
    const QList<QStringList> expected{
        {"-y", "-ss", "15", "-i", "file:game.mp4", "-ss", "00:00:30.250", "-t", "00:00:05.000", "-c:v", "mpeg4", "-c:a",
         "mp2", "-q:v", "0", "-q:a", "0", "file:tempOut0.mp4"},
        {"-y", "-i", "file:tempOut0.mp4", "-c:v", "mpeg1video", "-c:a", "mp2", "-q:v", "0", "-q:a", "0", "-ss", "0", "-t",
         "00:00:05.000", "file:out0.mpg"},
        {"-i", "file:out0.mpg", "-q:v", "0", "-q:a", "0", "-vf", "setpts=4*PTS", "-af", "asetpts=4*PTS", "file:out0sm.mpg"},
        // The title part is MPEG-1 like every part it is joined to.
        titleCommand.mid(0, 7) + QStringList{"-c:v", "mpeg1video", "-c:a", "mp2", "-b:v", "8000k", "-q:a", "0",
                                             "file:finalTextOut.mpg"},
        {"-y", "-analyzeduration", "9000000", "-i", "file:mergedOutput.mpg", "-ss", "2", "-c:v", "mpeg1video", "-c:a",
         "mp2", "-q:v", "0", "-q:a", "0", "file:finalVideoOut.mpg"},
        {"-i", "file:mergedOutput.mpg", "-c:v", "mpeg1video", "-c:a", "copy", "-q:v", "4", "-q:a", "4", "-threads", "0",
         "-y", "file:encodedExport.mpg"}};
    const QList<QStringList> calls = tools.calls();
    QCOMPARE(calls.size(), expected.size());
    for (int k = 0; k < calls.size(); ++k)
        QCOMPARE(calls.at(k), expected.at(k));
    // The length of the title part has to equal the -ss 2 of the rest, so that the two meet
    // without a gap or a repeat.
    QCOMPARE(titleCommand.mid(3, 2), QStringList({"-t", "2"}));
    // The conversion read the title part and the rest, byte for byte.
    QCOMPARE(readAll(tools.log + QStringLiteral("/mergedOutput.mpg")),
             QString("finalTextOut.mpg").repeated(10).left(100) + QString("finalVideoOut.mpg").repeated(10).left(100));
}

void TestEarlierExportArgs::mpeg1Conversion_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("arguments");
    // All six formats read the same joined file. The first four copy the sound and use the given
    // quality, with MOV spelling it -qscale:a and MPEG placing -y behind the other options. The
    // two device formats encode the sound again and stay at quality 0 whatever was asked for.
    const QString in = QStringLiteral("file:mergedOutput.mpg");
    QTest::newRow("MP4") << 0 << "mp4"
                         << QStringList{"-y", "-i", in, "-c:v", "mpeg4", "-c:a", "copy", "-q:v", "8", "-q:a", "8",
                                        "-threads", "0", "file:encodedExport.mp4"};
    QTest::newRow("AVI") << 1 << "avi"
                         << QStringList{"-y", "-i", in, "-c:v", "mpeg4", "-c:a", "copy", "-q:v", "8", "-q:a", "8",
                                        "-threads", "0", "file:encodedExport.avi"};
    QTest::newRow("MOV") << 2 << "mov"
                         << QStringList{"-y", "-i", in, "-c:v", "mpeg4", "-c:a", "copy", "-q:v", "8", "-qscale:a", "8",
                                        "-threads", "0", "file:encodedExport.mov"};
    QTest::newRow("MPEG") << 3 << "mpeg"
                          << QStringList{"-i", in, "-c:v", "mpeg1video", "-c:a", "copy", "-q:v", "8", "-q:a", "8",
                                         "-threads", "0", "-y", "file:encodedExport.mpeg"};
    QTest::newRow("iPhone") << 4 << "mp4"
                            << QStringList{"-y", "-i", in, "-c:v", "mpeg4", "-c:a", "mp2", "-q:v", "0", "-q:a", "0",
                                           "-threads", "0", "file:encodedExport.mp4"};
    QTest::newRow("iPad") << 5 << "m4v"
                          << QStringList{"-y", "-i", in, "-c:v", "mpeg4", "-c:a", "mp2", "-q:v", "0", "-q:a", "0",
                                         "-threads", "0", "file:encodedExport.m4v"};
}

void TestEarlierExportArgs::mpeg1Conversion()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QStringList, arguments);
    kespRecordingTools tools(QStringLiteral("mpeg1-conv"), true);
    kespExportFixture scene(m_video, {{0, 1000}});
    // Format and quality are the constructor's, not the playlist's.
    scene.setParams(0, 0, 0, true, kespIConstants::EXPORTVIDEOFORMAT(2), 0);
    const QString target = kespFreshFolder(QStringLiteral("mpeg1-conv")) + QStringLiteral("/clip.") + suffix;
    {
        kespCExportService service(target, *scene.playlist, kespIConstants::EXPORTVIDEOFORMAT(format), 8, nullptr);
        QVERIFY(service.startExportProcess());
    }
    // The conversion is the last command of a run, so nothing may be started after it.
    QCOMPARE(tools.calls().last(), arguments);
    QVERIFY(QFileInfo(target).isFile());
}

void TestEarlierExportArgs::mpeg1ByteJoin_data()
{
    QTest::addColumn<int>("scenes");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("slowCopies");
    QTest::addColumn<bool>("slowFirst");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("once") << 1 << 0 << 0 << true << "0";
    QTest::newRow("two repetitions") << 1 << 2 << 0 << true << "0 0 0";
    // 1000 + 2000 + 4000 bytes, the slow copy after the repetitions.
    QTest::newRow("repetitions, then slow motion") << 1 << 2 << 1 << false << "0 0 0 0sm";
    // The slow copies follow the first showing and the repetition comes last, the same order as in
    // the H.264 list files.
    QTest::newRow("slow motion, then repetitions") << 1 << 1 << 2 << true << "0 0sm 0sm 0";
    QTest::newRow("three scenes") << 3 << 1 << 1 << true << "0 0sm 0 1 1sm 1 2 2sm 2";
}

void TestEarlierExportArgs::mpeg1ByteJoin()
{
    QFETCH(int, scenes);
    QFETCH(int, repeat);
    QFETCH(int, slowCopies);
    QFETCH(bool, slowFirst);
    QFETCH(QString, pieces);
    kespRecordingTools tools(QStringLiteral("join"), true);
    QList<QPair<qint64, qint64>> ranges;
    for (int i = 0; i < scenes; ++i)
        ranges << qMakePair(qint64(1000 * i), qint64(1000 * i + 800));
    kespExportFixture scene(m_video, ranges);
    // The speed is fixed at 1, since it changes the filter of the slow copy but not the order or
    // the length of the pieces.
    scene.setParams(repeat, slowCopies, 1, slowFirst);
    const QString target = kespFreshFolder(QStringLiteral("mpeg1-join")) + QStringLiteral("/clip.mpg");
    kespEarlierRun run;
    {
        kespCExportService service(target, *scene.playlist);
        run = kespRunEarlier(service);
    }
    QVERIFY(run.result);
    // Builds p1 to pn for the scenes and then p(n + 2): three scenes report p1, p2, p3 and p5.
    QStringList progress;
    for (int i = 1; i <= scenes; ++i)
        progress << QStringLiteral("p%1").arg(i);
    progress << QStringLiteral("p%1").arg(scenes + 2) << "delivered" << "success" << "finished";
    QCOMPARE(run.events, progress);
    QStringList expected;
    for (const QString &piece : pieces.split(QLatin1Char(' ')))
        expected << QStringLiteral("out") + piece + QStringLiteral(".mpg");
    // Reads the recorder's copy of the joined file, taken while the export was running, and turns
    // its bytes back into a list of names.
    QCOMPARE(piecesOf(readAll(tools.log + QStringLiteral("/mergedOutput.mpg"))), expected);
    // This constructor makes MPEG at quality 1, without a title.
    QCOMPARE(tools.calls().last(), QStringList({"-i", "file:mergedOutput.mpg", "-c:v", "mpeg1video", "-c:a", "copy", "-q:v",
                                                "1", "-q:a", "1", "-threads", "0", "-y", "file:encodedExport.mpg"}));
    // No title was passed, so no recorded command may contain ffmpeg's text filter.
    QVERIFY(!tools.text(QStringLiteral("calls")).contains(QLatin1String("drawtext")));
}

void TestEarlierExportArgs::mpeg1TitleEdges_data()
{
    // The title's length is compared in whole seconds with a scene of 2000 ms: 999 counts as 0,
    // 1999 as 1.
    QTest::addColumn<qint64>("titleMs");
    QTest::addColumn<QString>("joined");
    // Under a second there is nothing to draw: the parts go on unchanged.
    QTest::newRow("999 ms") << qint64(999) << "out0.mpg";
    QTest::newRow("one second") << qint64(1999) << "finalTextOut.mpg finalVideoOut.mpg";
    // A title as long as the scenes covers them all; no empty rest.
    QTest::newRow("as long as the scene") << qint64(2000) << "finalTextOut.mpg";
    QTest::newRow("longer") << qint64(9000) << "finalTextOut.mpg";
}

void TestEarlierExportArgs::mpeg1TitleEdges()
{
    QFETCH(qint64, titleMs);
    QFETCH(QString, joined);
    kespRecordingTools tools(QStringLiteral("title-edges"), true);
    kespExportFixture scene(m_video, {{0, 2000}});
    kespCPlaylistTitle title(QStringLiteral("T"), QString(), titleMs, QStringLiteral("white"), QStringLiteral("center"),
                             QStringLiteral("center"), QString());
    const QString target = kespFreshFolder(QStringLiteral("title-edges")) + QStringLiteral("/clip.mpg");
    {
        kespCExportService service(target, *scene.playlist, kespIConstants::EXPORTVIDEOFORMAT(3), 1, &title);
        QVERIFY(service.startExportProcess());
    }
    QString expected;
    for (const QString &piece : joined.split(QLatin1Char(' ')))
        expected += QString(piece).repeated(200).left(piece.startsWith(QLatin1String("out")) ? 1000 : 100);
    QCOMPARE(readAll(tools.log + QStringLiteral("/mergedOutput.mpg")), expected);
}

// ----------------------------------------------------------------- both

void TestEarlierExportArgs::cancelBeforeTheRun()
{
    kespRecordingTools tools(QStringLiteral("cancel"), true);
    kespExportFixture scene(m_video, {{0, 1000}, {1000, 2000}});
    const QString folder = kespFreshFolder(QStringLiteral("cancel"));
    kespEarlierRun marnRun;
    kespEarlierRun mpeg1Run;
    QByteArray log;
    {
        kespCMarnExportService marn(*scene.playlist, folder + QStringLiteral("/a.mp4"));
        kespCExportService mpeg1(folder + QStringLiteral("/b.mpg"), *scene.playlist);
        // Queued as a cancel from the progress dialog would be: seen when the
        // first scene lets events run.
        QMetaObject::invokeMethod(&marn, &kespCMarnExportService::cancelExport, Qt::QueuedConnection);
        // Both requests are posted before either run. A pass through the event loop delivers what
        // is waiting for any object of the thread, so the one inside the first run may already
        // reach the second service; that cancel must still hold when the second service starts.
        QMetaObject::invokeMethod(&mpeg1, &kespCExportService::cancelExport, Qt::QueuedConnection);
        log = kespCaptureStdout([&]() {
            marnRun = kespRunEarlier(marn);
            mpeg1Run = kespRunEarlier(mpeg1);
        });
    }
    // The step of the first scene is reported before the cancel is noticed, so one step precedes
    // the failure. A canceled run ends with fail and finished, without delivered or success.
    QCOMPARE(marnRun.events, QStringList({"step", "fail", "finished"}));
    QCOMPARE(mpeg1Run.events, QStringList({"p1", "fail", "finished"}));
    QVERIFY(!marnRun.result && !mpeg1Run.result);
    // One warning from each of the two runs.
    QCOMPARE(log.count("WARNING: VideoExport: exportCanceled!"), 2);
    QVERIFY(log.contains("FATAL: VideoExport: Schnitt der Szenen aus dem Video gescheitert!"));
    // The cancel takes effect before the first cut, so not a single tool call is recorded.
    QVERIFY(tools.calls().isEmpty());
    QVERIFY(filesIn(folder).isEmpty());
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestEarlierExportArgs::cancelFromAnotherThread()
{
    kespRecordingTools tools(QStringLiteral("cancel-thread"), true);
    // Each run takes a while after it has been recorded, as real ones do.
    const QString slow = kespStandInProgram(QStringLiteral("slow-ffmpeg"), QStringLiteral("'@REAL@' \"$@\"\nrc=$?\nsleep 0.5\nexit $rc"),
                                            QString::fromLocal8Bit(qgetenv("KESP_FFMPEG")));
    // The slow wrapper was given the previous value of KESP_FFMPEG as the program it calls.
    // Switching the variable any earlier would make the wrapper call itself.
    kespUseTool("KESP_FFMPEG", slow);
    kespExportFixture scene(m_video, {{0, 1000}, {1000, 2000}, {2000, 3000}});
    const QString folder = kespFreshFolder(QStringLiteral("cancel-thread"));
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    // It is deleted through finishedSignal further down.
    auto *service = new kespCMarnExportService(*scene.playlist, folder + QStringLiteral("/a.mp4"));
    auto *thread = new QThread();
    kespEarlierRun run;
    kespConnectEarlier(*service, run, this);
    // With this as context the lambda runs in the test's thread, although the service emits from
    // the worker. The event list is then touched by one thread only and needs no lock.
    connect(service, &kespCMarnExportService::incrementExportProgress, this, [&run]() { run.events << "step"; });
    connect(thread, &QThread::started, service, &kespCMarnExportService::startExportProcess);
    // The thread object belongs to the test's thread, so a queued quit would depend on that
    // thread's event loop, which stands still during wait(). quit() may be called from any thread,
    // so the direct call from the worker is fine.
    connect(service, &kespCMarnExportService::finishedSignal, thread, &QThread::quit, Qt::DirectConnection);
    // Deletes the service in the worker thread. Qt still carries out pending deletions when a
    // thread ends, so the service is gone once wait() returns and the check for leftover folders
    // is meaningful.
    connect(service, &kespCMarnExportService::finishedSignal, service, &QObject::deleteLater);
    // Done after connecting and before starting, so that started runs startExportProcess in the
    // worker and not in the test's thread.
    service->moveToThread(thread);
    thread->start();
    // The progress dialog's cancel button, pressed while the first scene is
    // cut: the request waits in the worker's queue and is seen before the
    // second scene.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(tools.log + QStringLiteral("/calls")), 60000);
    QMetaObject::invokeMethod(service, &kespCMarnExportService::cancelExport, Qt::QueuedConnection);
    // The waiting macro keeps the test's event loop running, which is what delivers the queued
    // signals into the event list.
    QTRY_VERIFY_WITH_TIMEOUT(run.events.contains(QStringLiteral("finished")), 60000);
    QVERIFY(thread->wait(60000));
    // A QThread must not be destroyed while it runs; the successful wait above is the precondition
    // for this.
    delete thread;
    // The second scene reports its step and only then sees the cancel, so there are two steps but
    // a single recorded cut.
    QCOMPARE(run.events, QStringList({"step", "step", "fail", "finished"}));
    QCOMPARE(tools.calls().size(), 1);
    QVERIFY(filesIn(folder).isEmpty());
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestEarlierExportArgs::existingTargetIsKept()
{
    kespRecordingTools tools(QStringLiteral("existing"), true);
    kespExportFixture scene(m_video, {{0, 1000}});
    const QString folder = kespFreshFolder(QStringLiteral("existing"));
    // The second dot is deliberate input for the naming rule: the stamp goes behind the part
    // before the first dot, giving game-<stamp>.final.mp4.
    const QString marnTarget = folder + QStringLiteral("/game.final.mp4");
    const QString mpeg1Target = folder + QStringLiteral("/game.mpg");
    for (const QString &target : {marnTarget, mpeg1Target}) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // A foreign file in the work folder is none of the services' business.
    const QString foreign = kespWorkFolder() + QStringLiteral("/frameGrab.png");
    QFile grab(foreign);
    QVERIFY(grab.open(QIODevice::WriteOnly));
    grab.write("grab");
    grab.close();

    QStringList delivered;
    // Two rounds, so that the services also meet the stamped files of the round before. If both
    // rounds fall into the same second the stamps are equal and the second name needs a further
    // suffix.
    for (int round = 0; round < 2; ++round) {
        kespCMarnExportService marn(*scene.playlist, marnTarget);
        kespCExportService mpeg1(mpeg1Target, *scene.playlist);
        const kespEarlierRun a = kespRunEarlier(marn);
        const kespEarlierRun b = kespRunEarlier(mpeg1);
        QVERIFY(a.result && b.result);
        // The service reports the name it really delivered to, not the target it was asked for.
        QCOMPARE(marn.getExportVideoFile(), a.delivered.value(0));
        // Appended in turns, so the even entries come from the H.264 service and the odd ones from
        // the MPEG-1 service.
        delivered << a.delivered << b.delivered;
    }
    QCOMPARE(readAll(marnTarget), QStringLiteral("keep me"));
    QCOMPARE(readAll(mpeg1Target), QStringLiteral("keep me"));
    QCOMPARE(delivered.size(), 4);
    QCOMPARE(QSet<QString>(delivered.cbegin(), delivered.cend()).size(), 4);
    // The _1 is optional because it depends on whether the clock moved on a second between the
    // rounds; requiring or forbidding it would make the test fail now and then.
    const QRegularExpression marnName(QStringLiteral("/game-\\d{8}T\\d{6}\\.final(_1)?\\.mp4$"));
    const QRegularExpression mpeg1Name(QStringLiteral("/game-\\d{8}T\\d{6}(_1)?\\.mpg$"));
    QVERIFY2(marnName.match(delivered.at(0)).hasMatch() && marnName.match(delivered.at(2)).hasMatch(),
             qPrintable(delivered.join(", ")));
    QVERIFY2(mpeg1Name.match(delivered.at(1)).hasMatch() && mpeg1Name.match(delivered.at(3)).hasMatch(),
             qPrintable(delivered.join(", ")));
    // The two files that were there before plus two deliveries in each of the two rounds.
    QCOMPARE(filesIn(folder).size(), 6);
    QCOMPARE(readAll(foreign), QStringLiteral("grab"));
    // The work folder is shared by all tests of the run, so the foreign file has to go again.
    QFile::remove(foreign);
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestEarlierExportArgs::pathNames_data()
{
    // Expected names show the rules: separators, pipes, control and direction characters and each
    // pair of dots become one underscore, blanks and dots at the ends are dropped, and a name with
    // nothing but marks left falls back to a numbered one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Angriff Halbzeit 2" << "Angriff Halbzeit 2";
    QTest::newRow("umlauts and signs") << "Übergänge #1 (schnell)!" << "Übergänge #1 (schnell)!";
    QTest::newRow("separators") << "Abwehr/Mitte\\links" << "Abwehr_Mitte_links";
    QTest::newRow("parent folder") << "../../etc/x" << "____etc_x";
    // Pairs of dots are replaced from left to right, so three dots become an underscore and a
    // remaining single dot, which may stay inside a name.
    QTest::newRow("dots inside") << "a..b...c" << "a_b_.c";
    QTest::newRow("pipe") << "a|b" << "a_b";
    QTest::newRow("control characters") << QString("a\nb\tc\x01") << "a_b_c_";
    QTest::newRow("bidirectional override") << QString::fromUtf8("ab\u202Ecd") << "ab_cd";
    QTest::newRow("blanks around") << "  Konter  " << "Konter";
    QTest::newRow("hidden and trailing dots") << ".Konter. ." << "Konter";
    // Names are cut to 120 characters, which leaves room for a stamp and a suffix.
    QTest::newRow("long") << QString(200, QLatin1Char('x')) << QString(120, QLatin1Char('x'));
    QTest::newRow("empty") << "" << "Kapitel_007";
    QTest::newRow("blanks only") << "   " << "Kapitel_007";
    QTest::newRow("one dot") << "." << "Kapitel_007";
    QTest::newRow("two dots") << ".." << "Kapitel_007";
    QTest::newRow("marks only") << "|/.." << "Kapitel_007";
}

void TestEarlierExportArgs::pathNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(kespCExportNames::pathName(name, 7), expected);
    // The number is padded to at least three digits but never shortened: 7 becomes 007 and 1234
    // stays as it is.
    QCOMPARE(kespCExportNames::pathName(QString(), 1234), QStringLiteral("Kapitel_1234"));
}

void TestEarlierExportArgs::blockJoin_data()
{
    // The sizes sit around the block border: 999 leaves a second block of one byte, 1000 fits
    // exactly, 1001 is never filled. Blocks of 7 end with a rest of 6 bytes, as 142 * 7 = 994.
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("blockSize");
    QTest::newRow("byte by byte") << 1000 << qint64(1);
    QTest::newRow("uneven blocks") << 1000 << qint64(7);
    QTest::newRow("one short") << 1000 << qint64(999);
    QTest::newRow("exactly one block") << 1000 << qint64(1000);
    QTest::newRow("one block, room to spare") << 1000 << qint64(1001);
    QTest::newRow("empty file") << 0 << qint64(16);
    QTest::newRow("the standard block") << 3 * (1 << 20) + 11 << qint64(1 << 20);
}

void TestEarlierExportArgs::blockJoin()
{
    QFETCH(int, size);
    QFETCH(qint64, blockSize);
    // The bytes are left unset here because the loop below overwrites each one. Random values make
    // lost or swapped blocks visible, which a constant filling would hide.
    QByteArray content(size, Qt::Uninitialized);
    for (char &c : content)
        c = char(QRandomGenerator::global()->bounded(256));
    const QString part = kespTestRoot() + QStringLiteral("/part.bin");
    QFile file(part);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    // Starting with some content and appending the part twice shows that the function continues at
    // the end of the device and neither overwrites nor restarts.
    QByteArray joined("head");
    QBuffer buffer(&joined);
    QVERIFY(buffer.open(QIODevice::WriteOnly | QIODevice::Append));
    QVERIFY(kespCEarlierExportSteps::appendFileInBlocks(buffer, part, blockSize));
    QVERIFY(kespCEarlierExportSteps::appendFileInBlocks(buffer, part, blockSize));
    QCOMPARE(joined, QByteArray("head") + content + content);

    kespSinkDevice sink({});
    QVERIFY(kespCEarlierExportSteps::appendFileInBlocks(sink, part, blockSize));
    // The point of joining in blocks is bounded memory, so no single write may exceed the block
    // size, even when the file is larger.
    QVERIFY(sink.largestWrite <= blockSize);
    // A missing part and a device that stops taking bytes (a full disk)
    // fail the join.
    QVERIFY(!kespCEarlierExportSteps::appendFileInBlocks(sink, part + QStringLiteral(".missing"), blockSize));
    // The device refuses bytes beyond half the size, so a part of 1000 bytes has to fail. For the
    // empty part the limit is 0, but nothing is written and the join succeeds, hence the
    // comparison with size == 0.
    kespSinkDevice full({}, size / 2);
    QCOMPARE(kespCEarlierExportSteps::appendFileInBlocks(full, part, blockSize), size == 0);
}

void TestEarlierExportArgs::blockJoinOver2GiB()
{
    // A sparse file past the 31-bit boundary of a byte count: no disk
    // space, and read in blocks it needs no memory either.
    const qint64 size = (qint64(1) << 31) + 4099;
    // The first byte, the two on either side of 2^31, and the last one. A byte count kept in 32
    // signed bits would go wrong exactly between the middle two.
    const QList<qint64> marks{0, (qint64(1) << 31) - 1, qint64(1) << 31, size - 1};
    // Memory-backed folders hand out holes fastest; an ext4 disk reads them
    // at a few hundred MB/s.
    const QString folder = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : kespTestRoot();
    QTemporaryFile file(folder + QStringLiteral("/kesp-sparse-XXXXXX.bin"));
    QVERIFY(file.open());
    const QString part = file.fileName();
    // Extends the file without writing data, which leaves a hole on file systems that support it.
    QVERIFY(file.resize(size));
    for (int k = 0; k < marks.size(); ++k) {
        QVERIFY(file.seek(marks.at(k)));
        QCOMPARE(file.write(QByteArray(1, char('A' + k))), qint64(1));
    }
    // The marks must have left Qt's write buffer first, because the file is looked at below by its
    // path and not through this object.
    QVERIFY(file.flush());
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(part).constData(), &info), 0);
    // st_blocks counts units of 512 bytes. The four marks need only a few blocks, so more than 64
    // MiB in use means the hole was really filled, and the test is skipped.
    if (qint64(info.st_blocks) * 512 > (qint64(64) << 20))
        QSKIP("The test folder does not keep sparse files.");

    kespSinkDevice sink(marks);
    QVERIFY(kespCEarlierExportSteps::appendFileInBlocks(sink, part));
    // Compared in 64 bits; a count that wrapped at 32 bits would give 4099 less than 2^31 in some
    // form or a negative number, not the full size.
    QCOMPARE(sink.total, size);
    // No block size was passed, so this also pins the default to at most 1 MiB.
    QVERIFY(sink.largestWrite <= (1 << 20));
    // The marks A to D must arrive at their own offsets. The rest of the file is zero, so a shift
    // by even one byte would show a zero here.
    for (int k = 0; k < marks.size(); ++k)
        QCOMPARE(sink.seen.value(marks.at(k)), char('A' + k));
}

KESP_TEST_MAIN(TestEarlierExportArgs)
#include "test_earlierexport_args.moc"
