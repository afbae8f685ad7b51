// The animation renderer with stand-ins for ffmpeg and ffprobe (through
// KESP_FFMPEG / KESP_FFPROBE): every fault of a child ends in false within
// its bound and leaves no file; what reaches ffmpeg is built from checked
// values only (frame rate, times, "file:" inputs); ffmpeg's logs go where
// they are asked to.
#include "animRenderTestHelpers.h"
#include "kespCAnimationRenderer.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {
// standIn() swaps this mark for the path of the record file. RECORD spells the same mark out in
// its own text, so a change here has to be made there too; otherwise the shell would write to a
// file of that literal name and recordedCalls() would find nothing.
const char* CALLS = "@CALLS@";

// Lets the GPL question ("-encoders") through to the real program, so that
// the fault hits the step under test.
const char* ENCODERS_PASS = "case \"$*\" in *-encoders*) exec @REAL@ \"$@\";; esac\n";

// Writes every call's arguments, one per line, and a line "--" after them.
const char* RECORD = "for a in \"$@\"; do printf '%s\\n' \"$a\" >> @CALLS@; done\nprintf -- '--\\n' >> @CALLS@\n";

// A stand-in whose body may name the file of recorded calls as "@CALLS@".
QString standIn(const QString& name, const QString& body, const QString& real, const QString& calls)
{
    // Just the record file's mark is filled in here. "@REAL@" stays in the text, and the real
    // program's path goes along with it to kespStandInProgram.
    return kespStandInProgram(name, QString(body).replace(QLatin1String(CALLS), calls), real);
}

// The recorded calls, each an argument list.
QList<QStringList> recordedCalls(const QString& calls)
{
    QFile file(calls);
    QList<QStringList> result;
    // RECORD creates the file with its first append, so no file means that nothing was recorded.
    // The tests that expect no call at all rely on the empty list.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QStringList current;
    // The lines "-y", "-i", "file:/a", "--" become one list of three arguments. The piece after
    // the last newline is empty and is skipped, and so is an empty argument, which therefore does
    // not show up in a list. Lines with no "--" after them are dropped when the loop ends.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // The separator is compared as a whole line, so "-" or "--x" stay arguments, while a lone
        // "--" among the arguments would split the call in two.
        if (line == QLatin1String("--")) {
            result << current;
            current.clear();
        } else if (!line.isEmpty()) {
            current << line;
        }
    }
    return result;
}

// A bound that real steps on these clips keep even on a busy machine.
kespCAnimationRenderer::ChildTimeouts shortTimeouts()
{
    kespCAnimationRenderer::ChildTimeouts timeouts;
    // The base and the share per media millisecond add up: the 500 ms span in faultEndsInFalse()
    // gives 1500 + 1 * 500 = 2000 ms for an ffmpeg step. Lower values make the hanging rows faster
    // but may kill the real programs that other rows let through.
    timeouts.baseMs = 1500;
    timeouts.msPerMediaMs = 1;
    timeouts.probeMs = 1000;
    return timeouts;
}

} // namespace

class TestAnimRenderFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void faultEndsInFalse_data();
    void faultEndsInFalse();
    void frameRateText_data();
    void frameRateText();
    void argumentsFromCheckedValues();
    void dayLongTimesAsSeconds();
    void badSourceRunsNothing_data();
    void badSourceRunsNothing();
    void logFolder_data();
    void logFolder();
    void h264Encoder_data();
    void h264Encoder();

private:
    // Two seconds of dark grey, 320x240 at 25 frames a second, with sound. A run on it skips the
    // silent-track step, so the positions in the recorded calls differ from those of m_silentClip.
    QString m_clip;
    // The same picture without sound, for tests that need the silent-track step to run.
    QString m_silentClip;
    QString m_realFfmpeg;
    QString m_realFfprobe;
    QString m_calls;
    QString m_targetFolder;
    // Names in the work folder before the run. Comparing against them, and not against an empty
    // folder, keeps earlier entries from failing a test.
    QStringList m_workBefore;
};

void TestAnimRenderFaults::initTestCase()
{
    m_realFfmpeg = kespTestFfmpeg();
    m_realFfprobe = kespTestFfprobe();
    QVERIFY2(!m_realFfmpeg.isEmpty() && !m_realFfprobe.isEmpty(), "ffmpeg and ffprobe are required");
    const QString clips = kespTestRoot() + QStringLiteral("/clips");
    m_clip = kespMakeColorClip(clips, QStringLiteral("grey.mp4"), {{QColor(40, 40, 40), 2.0}}, QSize(320, 240), 25,
                               true);
    m_silentClip = kespMakeColorClip(clips, QStringLiteral("silent.mp4"), {{QColor(40, 40, 40), 2.0}},
                                     QSize(320, 240), 25, false);
    QVERIFY(!m_clip.isEmpty() && !m_silentClip.isEmpty());
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));
}

void TestAnimRenderFaults::init()
{
    static int run = 0;
    // The counter goes up here and the next line uses the new value, so the first run gets
    // calls-1.txt and out-1. RECORD appends, so two rows sharing a file would have their calls
    // counted together.
    m_calls = kespTestRoot() + QStringLiteral("/calls-%1.txt").arg(++run);
    m_targetFolder = kespTestRoot() + QStringLiteral("/out-%1").arg(run);
    QVERIFY(QDir().mkpath(m_targetFolder));
    m_workBefore = kespWorkFolderEntries();
}

void TestAnimRenderFaults::cleanup()
{
    // Done here and not at the end of the tests: a failed QVERIFY or QCOMPARE returns from the
    // test function at once, and cleanup() is still called after that.
    kespRestoreTools();
}

// A body is shell text. Rows for a fault in a later step match words of "$*", the arguments joined
// by blanks, and pass all other calls to the real program, so the steps before it do real work.
void TestAnimRenderFaults::faultEndsInFalse_data()
{
    QTest::addColumn<QString>("program"); // "ffmpeg" or "ffprobe"
    QTest::addColumn<QString>("body");    // empty: no such program
    QTest::addColumn<bool>("silentSource");
    QTest::addColumn<QString>("targetName");

    // Writes into every output argument (a "file:" argument not after -i).
    const QString partial = QStringLiteral(
        "prev=\nfor a in \"$@\"; do case \"$a\" in file:*) [ \"$prev\" != -i ] && printf partial > \"${a#file:}\";; "
        "esac; prev=$a; done\nexit 1");
    // Put in front of the ffmpeg bodies. Without it the question about encoders would meet the
    // fault first, and the step named by the row would not be reached.
    const QString pass = QString::fromLatin1(ENCODERS_PASS);
    // The tail of the bodies that fail in one step: a call that no case branch has ended runs as
    // the real program with its arguments unchanged.
    const QString real = QStringLiteral("exec @REAL@ \"$@\"");

    QTest::newRow("ffmpeg exits with 1") << "ffmpeg" << pass + "exit 1" << false << "a.mp4";
    // The shell sends the signal to itself, so the child ends by a signal and not with an exit
    // code.
    QTest::newRow("ffmpeg crashes") << "ffmpeg" << pass + "kill -SEGV $$" << false << "a.mp4";
    // With exec the sleep takes the place of the shell, so killing the child ends the sleep
    // itself. Without it the shell would be killed and the sleep left running.
    QTest::newRow("ffmpeg hangs") << "ffmpeg" << pass + "exec sleep 600" << false << "a.mp4";
    // An exit code of 0 is not enough for success: the step's output has to be there as well.
    QTest::newRow("ffmpeg exits with 0 and writes nothing") << "ffmpeg" << pass + "exit 0" << false << "a.mp4";
    QTest::newRow("ffmpeg writes half a file and exits with 1") << "ffmpeg" << pass + partial << false << "a.mp4";
    // An empty body makes faultEndsInFalse() use kespMissingProgram() in place of a script.
    QTest::newRow("ffmpeg missing") << "ffmpeg" << QString() << false << "a.mp4";
    // Later steps fail after real ones have filled the run's folder.
    QTest::newRow("silent track fails")
        << "ffmpeg" << pass + "case \"$*\" in *aevalsrc*) exit 1;; esac\n" + real << true << "a.mp4";
    // This matches the overlay step by its filter text ending in "yuva420p" with "-s" as the next
    // argument; the backslash quotes the blank for the shell. If those two arguments are moved
    // apart, no call crashes, the rendering succeeds and the row fails.
    QTest::newRow("overlay crashes")
        << "ffmpeg" << pass + "case \"$*\" in *yuva420p\\ -s*) kill -SEGV $$;; esac\n" + real << false << "a.mp4";
    // The word is looked for in the joined arguments, and the hang is meant for the merge, which
    // comes after the cut and the painted frames.
    QTest::newRow("merge hangs")
        << "ffmpeg" << pass + "case \"$*\" in *overlay*) exec sleep 600;; esac\n" + real << false << "a.mp4";
    // The target ends in .ts because an .mp4 target has no conversion step. The text in "partial"
    // ends with its own exit, so the ";;" after it just closes the branch.
    QTest::newRow("stream conversion writes half a file")
        << "ffmpeg" << pass + "case \"$*\" in *mpegts*) " + partial + ";; esac\n" + real << false << "a.ts";

    // The ffprobe rows go without the encoder prefix, since that question is put to ffmpeg.
    QTest::newRow("ffprobe exits with 1") << "ffprobe" << "exit 1" << false << "a.mp4";
    QTest::newRow("ffprobe crashes") << "ffprobe" << "kill -SEGV $$" << false << "a.mp4";
    QTest::newRow("ffprobe hangs") << "ffprobe" << "exec sleep 600" << false << "a.mp4";
    // A clean exit with empty output must count as a failed probe, not as a value of zero.
    QTest::newRow("ffprobe prints nothing") << "ffprobe" << "exit 0" << false << "a.mp4";
    QTest::newRow("ffprobe missing") << "ffprobe" << QString() << false << "a.mp4";
    // The question that names the width gets a single number where a width and a height are
    // needed. Other questions reach the real ffprobe, so the run fails on the size.
    QTest::newRow("ffprobe: frame size of no video")
        << "ffprobe" << "case \"$*\" in *width*) echo 99999; exit 0;; esac\n" + real << false << "a.mp4";
    // Without knowing whether there is sound the cut cannot be made right.
    QTest::newRow("sound probe fails")
        << "ffprobe" << "case \"$*\" in *a:0*) exit 1;; esac\n" + real << false << "a.mp4";
}

void TestAnimRenderFaults::faultEndsInFalse()
{
    QFETCH(QString, program);
    QFETCH(QString, body);
    QFETCH(bool, silentSource);
    QFETCH(QString, targetName);

    const bool ffmpeg = program == QLatin1String("ffmpeg");
    // Row names hold blanks and colons, so their hash makes the script's file name, and rows get
    // separate scripts.
    const QString name = program + QString::number(qHash(QByteArray(QTest::currentDataTag())));
    const QString path = body.isEmpty() ? kespMissingProgram()
                                        : standIn(name, body, ffmpeg ? m_realFfmpeg : m_realFfprobe, m_calls);
    QVERIFY(!path.isEmpty());
    kespUseTool(ffmpeg ? "KESP_FFMPEG" : "KESP_FFPROBE", path);

    auto animation = animRenderArrowAnimation(silentSource ? m_silentClip : m_clip, 500, 1000);
    QElapsedTimer clock;
    clock.start();
    // Starts as true, so that the check below passes on a false that came from the renderer.
    bool ok = true;
    {
        // The renderer lives in its own block: it is destroyed before the folders are listed, so
        // what it clears away at its end counts as gone.
        kespCAnimationRenderer renderer(animation.get(), m_targetFolder + QStringLiteral("/") + targetName, QString());
        renderer.setChildTimeouts(shortTimeouts());
        ok = renderer.executeRenderingProcess();
    }
    const qint64 elapsed = clock.elapsed();
    QVERIFY(!ok);
    // A hung child is killed at its bound (2 s for an ffmpeg step here).
    QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
    QVERIFY2(kespFolderEntries(m_targetFolder).isEmpty(), qPrintable(kespFolderEntries(m_targetFolder).join(", ")));
    // Names are compared, so both a leftover and a missing earlier entry fail the row.
    QCOMPARE(kespWorkFolderEntries(), m_workBefore);
}

// A refused value has to leave the text empty and the rate at 0. An accepted one is written again
// from its numbers: "0025/01" becomes "25/1", while "25" stays without a denominator.
void TestAnimRenderFaults::frameRateText_data()
{
    QTest::addColumn<QString>("printed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text"); // what ffmpeg is given
    QTest::addColumn<double>("rate");

    QTest::newRow("whole") << "25" << true << "25" << 25.0;
    QTest::newRow("fraction") << "30000/1001" << true << "30000/1001" << 30000.0 / 1001.0;
    QTest::newRow("leading zeros") << "0025/01" << true << "25/1" << 25.0;
    QTest::newRow("zero") << "0" << false << "" << 0.0;
    QTest::newRow("zero numerator") << "0/1" << false << "" << 0.0;
    // A zero denominator has to be refused before the division.
    QTest::newRow("zero denominator") << "25/0" << false << "" << 0.0;
    QTest::newRow("empty") << "" << false << "" << 0.0;
    QTest::newRow("two slashes") << "30000/1001/2" << false << "" << 0.0;
    QTest::newRow("decimal") << "29.97" << false << "" << 0.0;
    QTest::newRow("negative") << "-25/1" << false << "" << 0.0;
    // The rate becomes part of the filter text "fps=<rate>,format=yuva420p", where a comma would
    // begin another filter.
    QTest::newRow("filter text") << "25,drawtext=text=x" << false << "" << 0.0;
    QTest::newRow("option text") << "25 -i /etc/passwd" << false << "" << 0.0;
    // Twenty digits go beyond the largest signed 64-bit number, 9223372036854775807, so the value
    // must be refused and not wrapped or cut short.
    QTest::newRow("too many digits") << "12345678901234567890/1" << false << "" << 0.0;
    // Every frame is painted and saved: no more than a fast camera makes.
    // A transport stream prints the value under its program and its stream.
    QTest::newRow("twice, as a transport stream prints it") << "25/1\n25/1" << true << "25/1" << 25.0;
    // The limit itself is still accepted. It applies to the quotient, not to the numerator:
    // 240000/1001 is about 239.76 and passes, 241 does not.
    QTest::newRow("240 a second") << "240" << true << "240" << 240.0;
    QTest::newRow("just under 240") << "240000/1001" << true << "240000/1001" << 240000.0 / 1001.0;
    QTest::newRow("241 a second") << "241" << false << "" << 0.0;
    QTest::newRow("a thousand a second") << "1000/1" << false << "" << 0.0;
    QTest::newRow("a time base") << "999999999/1" << false << "" << 0.0;
}

void TestAnimRenderFaults::frameRateText()
{
    QFETCH(QString, printed);
    QFETCH(bool, accepted);
    QFETCH(QString, text);
    QFETCH(double, rate);

    QFile out(kespTestRoot() + QStringLiteral("/printed-rate.txt"));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(printed.toUtf8() + "\n");
    out.close();
    kespUseTool("KESP_FFPROBE", standIn(QStringLiteral("rate-probe"),
                                QStringLiteral("cat '%1'").arg(out.fileName()), m_realFfprobe, m_calls));

    auto animation = animRenderArrowAnimation(m_clip, 0, 500);
    kespCAnimationRenderer renderer(animation.get(), m_targetFolder + QStringLiteral("/a.mp4"), QString());
    QCOMPARE(renderer.getVideoFPS(), accepted);
    QCOMPARE(renderer.getFrameRateText(), text);
    // The tolerance is for fractions such as 30000/1001, which a double cannot hold exactly.
    QVERIFY(qAbs(renderer.getFrameRate() - rate) < 1e-9);
}

void TestAnimRenderFaults::argumentsFromCheckedValues()
{
    // The call is recorded first and then run for real, so the later steps find genuine input
    // files and the whole chain is seen.
    kespUseTool("KESP_FFMPEG", standIn(QStringLiteral("record-ffmpeg"),
                               QString::fromLatin1(ENCODERS_PASS) + QString::fromLatin1(RECORD)
                                   + QStringLiteral("exec @REAL@ \"$@\""),
                               m_realFfmpeg, m_calls));
    // The clip has 25 frames a second, but the probe is made to answer 030000/01001. Finding
    // 30000/1001 in the arguments shows that the value came from the probe and was rewritten from
    // its numbers. Other questions go to the real ffprobe.
    kespUseTool("KESP_FFPROBE",
        standIn(QStringLiteral("rate-ffprobe"),
                QStringLiteral("case \"$*\" in *r_frame_rate*) echo 030000/01001; exit 0;; esac\nexec @REAL@ \"$@\""),
                m_realFfprobe, m_calls));

    // A silent source and a .ts target together bring in both optional steps, the silent track and
    // the conversion.
    auto animation = animRenderArrowAnimation(m_silentClip, 500, 1500);
    kespCAnimationRenderer renderer(animation.get(), m_targetFolder + QStringLiteral("/a.ts"), QString());
    QVERIFY(renderer.executeRenderingProcess());

    const QList<QStringList> calls = recordedCalls(m_calls);
    // Cut, silent track, overlay, merge, stream conversion.
    QCOMPARE(calls.size(), 5);
    const QStringList overlay = calls.at(2);
    // The same rewritten rate has to appear twice in this call, as an option and inside the
    // filter.
    QCOMPARE(kespOptionValue(overlay, QStringLiteral("-r")), QStringLiteral("30000/1001"));
    QCOMPARE(kespOptionValue(overlay, QStringLiteral("-vf")), QStringLiteral("fps=30000/1001,format=yuva420p"));
    QCOMPARE(kespOptionValue(overlay, QStringLiteral("-s")), QStringLiteral("320x240"));
    // "-ss" is the start and "-t" a length, not an end: the span from 500 to 1500 gives 0.5 s and
    // 1500 - 500 = 1000 ms.
    QCOMPARE(kespOptionValue(calls.at(0), QStringLiteral("-ss")), QStringLiteral("00:00:00.500"));
    QCOMPARE(kespOptionValue(calls.at(0), QStringLiteral("-t")), QStringLiteral("00:00:01.000"));
    // Every input is a local file by "file:" and an absolute path, or the
    // silent source; so is every output.
    for (const QStringList& call : calls) {
        // The loop stops one short of the end because the argument after "-i" is read with it.
        for (int i = 0; i + 1 < call.size(); ++i) {
            if (call.at(i) != QLatin1String("-i"))
                continue;
            const QString input = call.at(i + 1);
            QVERIFY2(input == QLatin1String("aevalsrc=0") || input.startsWith(QLatin1String("file:/")),
                     qPrintable(input));
        }
        // With "-y" ffmpeg does not stop to ask whether it may overwrite a file.
        QVERIFY(call.contains(QStringLiteral("-y")));
    }
    // The stream is converted in the run's folder, not at the target.
    QVERIFY(!calls.at(4).last().contains(m_targetFolder));
    QCOMPARE(kespFolderEntries(m_targetFolder), QStringList{QStringLiteral("a.ts")});
}

void TestAnimRenderFaults::dayLongTimesAsSeconds()
{
    // The recorded cut ends the run: nothing is left to show at that time.
    kespUseTool("KESP_FFMPEG", standIn(QStringLiteral("day-ffmpeg"),
                               QString::fromLatin1(ENCODERS_PASS) + QString::fromLatin1(RECORD) + QStringLiteral("exit 1"),
                               m_realFfmpeg, m_calls));
    const qint64 day = 24LL * 3600 * 1000;
    // The span lies far behind the end of the two-second clip. That does not matter, as the cut is
    // recorded and then fails.
    auto animation = animRenderArrowAnimation(m_clip, day + 500, day + 1500);
    {
        kespCAnimationRenderer renderer(animation.get(), m_targetFolder + QStringLiteral("/a.mp4"), QString());
        renderer.setChildTimeouts(shortTimeouts());
        QVERIFY(!renderer.executeRenderingProcess());
    }
    const QList<QStringList> calls = recordedCalls(m_calls);
    QCOMPARE(calls.size(), 1);
    // The start is 86400500 ms, a day and half a second, and is written in plain seconds. The
    // length is 1000 ms and keeps the form with hours, so the form is chosen for each value by
    // itself.
    QCOMPARE(kespOptionValue(calls.first(), QStringLiteral("-ss")), QStringLiteral("86400.500"));
    QCOMPARE(kespOptionValue(calls.first(), QStringLiteral("-t")), QStringLiteral("00:00:01.000"));
    QCOMPARE(kespWorkFolderEntries(), m_workBefore);
}

// None of these names a local file that exists. The folder does exist, so a test for existence
// alone would let it through, and the two protocol rows are forms that ffmpeg could open by
// itself.
void TestAnimRenderFaults::badSourceRunsNothing_data()
{
    QTest::addColumn<QString>("video");
    QTest::newRow("missing file") << kespTestRoot() + QStringLiteral("/clips/none.mp4");
    QTest::newRow("folder") << kespTestRoot() + QStringLiteral("/clips");
    QTest::newRow("url") << QStringLiteral("http://example.com/game.mp4");
    QTest::newRow("protocol text") << QStringLiteral("concat:/a.mp4|/b.mp4");
    QTest::newRow("empty") << QString();
}

void TestAnimRenderFaults::badSourceRunsNothing()
{
    QFETCH(QString, video);
    // The order matters: the encoder question leaves by exec before RECORD is reached, so it is
    // not written down. What would be recorded here is a probe or a rendering step.
    const QString record = QString::fromLatin1(ENCODERS_PASS) + QString::fromLatin1(RECORD) + "exec @REAL@ \"$@\"";
    kespUseTool("KESP_FFMPEG", standIn(QStringLiteral("bad-ffmpeg"), record, m_realFfmpeg, m_calls));
    kespUseTool("KESP_FFPROBE", standIn(QStringLiteral("bad-ffprobe"), record, m_realFfprobe, m_calls));
    auto animation = animRenderArrowAnimation(video, 500, 1500);
    {
        kespCAnimationRenderer renderer(animation.get(), m_targetFolder + QStringLiteral("/a.mp4"), QString());
        QVERIFY(!renderer.executeRenderingProcess());
    }
    QVERIFY(recordedCalls(m_calls).isEmpty());
    QVERIFY(kespFolderEntries(m_targetFolder).isEmpty());
    QCOMPARE(kespWorkFolderEntries(), m_workBefore);
}

void TestAnimRenderFaults::logFolder_data()
{
    QTest::addColumn<bool>("withLogs");
    QTest::newRow("no log folder") << false;
    QTest::newRow("log folder") << true;
}

void TestAnimRenderFaults::logFolder()
{
    QFETCH(bool, withLogs);
    kespUseTool("KESP_FFMPEG", standIn(QStringLiteral("log-ffmpeg"),
                               QString::fromLatin1(ENCODERS_PASS) + QString::fromLatin1(RECORD)
                                   + QStringLiteral("exec @REAL@ \"$@\""),
                               m_realFfmpeg, m_calls));
    // The folder, logs-0 or logs-1, is made in both rows, so that the row without logs can show
    // that nothing was written there.
    const QString logs = kespTestRoot() + QStringLiteral("/logs-") + QString::number(withLogs);
    QVERIFY(QDir().mkpath(logs));
    auto animation = animRenderArrowAnimation(m_silentClip, 0, 400);
    kespCAnimationRenderer renderer(animation.get(), m_targetFolder + QStringLiteral("/a.mp4"),
                                    withLogs ? logs : QString());
    // Asked before the run, the path for standard output is the null device in both rows, even
    // with a log folder set.
    QCOMPARE(renderer.getFFMPEGlogPath(QStringLiteral("stdOut")), QProcess::nullDevice());
    QVERIFY(renderer.executeRenderingProcess());

    const QList<QStringList> calls = recordedCalls(m_calls);
    // Cut, silent track, overlay and merge; an .mp4 target needs no conversion. The call at
    // position 1 is therefore the silent track.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(kespOptionValue(calls.at(1), QStringLiteral("-loglevel")),
             withLogs ? QStringLiteral("debug") : QStringLiteral("quiet"));
    const QStringList written = kespFolderEntries(logs);
    if (!withLogs) {
        QVERIFY(written.isEmpty());
        return;
    }
    QStringList steps;
    for (const QString& file : written) {
        // A log's name is a time with milliseconds, then "-ffmpeg", then the step. The group
        // captures the part from "_errOut_" on, so the comparison below does not depend on the
        // time.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^\\d{8}T\\d{6}\\.\\d{3}-ffmpeg(_errOut_\\w+)\\.log$")).match(file);
        QVERIFY2(m.hasMatch(), qPrintable(file));
        steps << m.captured(1);
    }
    // Sorted by character code, capitals come before small letters, so "_errOut_rawAddAudio" is
    // last in the expected list.
    steps.sort();
    QCOMPARE(steps, QStringList({"_errOut_AnimationMerge", "_errOut_AnimationOverlay", "_errOut_AnimationRaw",
                                 "_errOut_rawAddAudio"}));
    // The silent-track step asked for the detailed log.
    for (const QString& file : written)
        if (file.contains(QLatin1String("rawAddAudio")))
            QVERIFY(QFileInfo(logs + QStringLiteral("/") + file).size() > 1000);
}

// The listing stands in for the answer to "-encoders", so these rows do not use ENCODERS_PASS. The
// lines follow ffmpeg's own layout of flags, name and description.
void TestAnimRenderFaults::h264Encoder_data()
{
    QTest::addColumn<QString>("listing"); // what "-encoders" prints
    QTest::addColumn<bool>("renders");
    QTest::addColumn<QString>("encoder"); // the one the cut and the merge ask for
    const QString openh264 = QStringLiteral("echo ' V..... libopenh264          OpenH264 H.264'");
    const QString neither = QStringLiteral("echo ' V..... mpeg4                MPEG-4 part 2'");
    QTest::newRow("only libopenh264") << openh264 << true << "libopenh264";
    QTest::newRow("neither") << neither << false << "";
}

void TestAnimRenderFaults::h264Encoder()
{
    QFETCH(QString, listing);
    QFETCH(bool, renders);
    QFETCH(QString, encoder);
    // A build without the GPL parts: it refuses libx264, and the real
    // program encodes with libx264 what is asked of libopenh264.
    const QString body = QStringLiteral("case \"$*\" in *-encoders*) ") + listing
                         + QStringLiteral("; exit 0;; esac\n") + QString::fromLatin1(RECORD)
                         + QStringLiteral("for a do\n  shift\n  case \"$a\" in\n"
                                          "    libx264) echo \"Unknown encoder 'libx264'\" >&2; exit 1;;\n"
                                          "    libopenh264) a=libx264;;\n  esac\n  set -- \"$@\" \"$a\"\ndone\n"
                                          "exec @REAL@ \"$@\"");
    kespUseTool("KESP_FFMPEG", standIn(QStringLiteral("h264-") + QString::number(qHash(QByteArray(QTest::currentDataTag()))),
                                       body, m_realFfmpeg, m_calls));
    auto animation = animRenderArrowAnimation(m_clip, 0, 400);
    {
        kespCAnimationRenderer renderer(animation.get(), m_targetFolder + QStringLiteral("/a.mp4"), QString());
        renderer.setChildTimeouts(shortTimeouts());
        QCOMPARE(renderer.executeRenderingProcess(), renders);
    }
    const QList<QStringList> calls = recordedCalls(m_calls);
    QCOMPARE(kespWorkFolderEntries(), m_workBefore);
    if (!renders) {
        // Nothing is cut or painted for a program that cannot encode.
        QVERIFY(calls.isEmpty());
        QVERIFY(kespFolderEntries(m_targetFolder).isEmpty());
        return;
    }
    // Cut and merge.
    QCOMPARE(calls.size(), 3);
    // The clip has sound, so there is no silent track: the calls are cut, overlay and merge, and
    // the merge is at position 2.
    QCOMPARE(kespOptionValue(calls.at(0), QStringLiteral("-c:v")), encoder);
    QCOMPARE(kespOptionValue(calls.at(0), QStringLiteral("-b:v")), QStringLiteral("5400k"));
    QCOMPARE(kespOptionValue(calls.at(2), QStringLiteral("-c:v")), encoder);
    // The codec is h264 although the encoder was swapped, since libx264 and libopenh264 both
    // produce H.264.
    QCOMPARE(kespStreamCodec(m_targetFolder + QStringLiteral("/a.mp4"), QStringLiteral("video")), QStringLiteral("h264"));
}

KESP_TEST_MAIN(TestAnimRenderFaults)
#include "test_animrender_faults.moc"
