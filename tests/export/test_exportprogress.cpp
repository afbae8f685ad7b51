// The export progress dialog: its range from the playlists, the steps that
// never fill the ring, the fields, cancelling and the result page.
#include "ProgressCircle.h"
#include "kespCExportProgressWidget.h"
#include "kespCPlaylist.h"
#include "kespCPlaylistExportParams.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespTestSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// The playlist a dialog is built from, with everything it points to. Each test declares it before
// its dialog, so the dialog is destroyed first. It owns raw pointers and its tags point at its own
// video member, so pass it by reference and don't copy it.
struct Scenes
{
    kespCVideo video{QStringLiteral("/v/spiel.mp4")};
    QList<kespITagElement *> tags;
    kespCPlaylist *playlist;

    // Lays the scenes end to end in milliseconds: {1000, 2000} gives scene 1 from 0 to 1000 and
    // scene 2 from 1000 to 3000. An empty list gives a playlist without scenes.
    explicit Scenes(const QList<qint64> &lengths)
    {
        qint64 start = 0;
        for (qint64 length : lengths) {
            // The id is worked out before the tag is appended, so numbering starts at 1.
            tags << new kespCTagElement(&video, new kespCTagId(tags.size() + 1), start, start + length, nullptr,
                                        QString(), false);
            start += length;
        }
        // The playlist gets a list of its own holding the same tag pointers; the tags member keeps
        // them for the destructor.
        playlist = new kespCPlaylist(1, QStringLiteral("P"), &video, new QList<kespITagElement *>(tags));
    }
    ~Scenes()
    {
        // The playlist goes before the tags it refers to; the video, being a member, outlives
        // both.
        delete playlist;
        qDeleteAll(tags);
    }
};

// Takes the first ring found at any depth. Callers use the result unchecked, so the dialog must
// hold one.
ProgressCircle *ringOf(QWidget &dialog) { return dialog.findChild<ProgressCircle *>(); }

// The scene count, duration and file fields, in this order.
QList<QLineEdit *> fieldsOf(QWidget &dialog) { return dialog.findChildren<QLineEdit *>(); }

QPushButton *buttonOf(QWidget &dialog) { return dialog.findChild<QPushButton *>(); }
}

// The slots share no state: each builds its own scenes and dialog, and Qt Test runs a slot once
// for every row of its _data partner.
class TestExportProgress : public QObject
{
    Q_OBJECT
private slots:
    void rangeFromThePlaylist_data();
    void rangeFromThePlaylist();
    void stepsNeverFillTheRing();
    void fields_data();
    void fields();
    void projectForm();
    void cancelRejects();
    void keysOnTheProgressPage_data();
    void keysOnTheProgressPage();
    void resultPageAccepts();
};

void TestExportProgress::rangeFromThePlaylist_data()
{
    QTest::addColumn<QList<qint64>>("lengths");
    QTest::addColumn<int>("slowCopies");
    QTest::addColumn<int>("maximum");
    // Values must have exactly the column's type, hence the spelled-out QList<qint64>.
    QTest::newRow("one scene of 10 s") << QList<qint64>{10000} << 0 << 3;
    QTest::newRow("no scenes") << QList<qint64>{} << 0 << 0;
    // 3 steps, 3 x 95 min at half speed plus the scene: (3 + 1.6) x 3
    QTest::newRow("long scene in slow motion") << QList<qint64>{5700000} << 1 << 13;
}

// Checks the maximum straight after construction, before any step has been reported. Fractions are
// dropped: the slow motion row comes to 13.8 and expects 13.
void TestExportProgress::rangeFromThePlaylist()
{
    QFETCH(QList<qint64>, lengths);
    QFETCH(int, slowCopies);
    QFETCH(int, maximum);
    Scenes scenes(lengths);
    // Set before the dialog is built, because the slow copies count towards both the steps and the
    // total time handed to it.
    scenes.playlist->setPlaylistExportParams(
        new kespCPlaylistExportParams(kespIConstants::EXPORTVIDEOFORMAT(0), 0, 0, slowCopies, 0, true));
    kespCExportProgressWidget dialog(QStringLiteral("/x/a.mp4"), scenes.playlist,
                                     scenes.playlist->getTotalExportVideoTime(), kespIConstants::EXPORTVIDEOFORMAT(0));
    QCOMPARE(ringOf(dialog)->maximum(), maximum);
    QCOMPARE(ringOf(dialog)->value(), 0);
}

// A step that would bring the value up to the maximum first moves the maximum 2 further on, so the
// ring can't look finished while the export still runs.
void TestExportProgress::stepsNeverFillTheRing()
{
    Scenes scenes({10000});
    kespCExportProgressWidget dialog(QStringLiteral("/x/a.mp4"), scenes.playlist, 10000,
                                     kespIConstants::EXPORTVIDEOFORMAT(0));
    ProgressCircle *ring = ringOf(dialog);
    dialog.incrementProgressValue();
    QCOMPARE(ring->value(), 1);
    QCOMPARE(ring->maximum(), 3);
    dialog.setProgressValue(2);
    // Also an expectation: Qt Test fails the test if this message doesn't come. Here the step from
    // 2 to 3 would reach the maximum of 3, so that becomes 5.
    QTest::ignoreMessage(QtDebugMsg, "progressBarExtended");
    dialog.incrementProgressValue();
    QCOMPARE(ring->maximum(), 5);
    QCOMPARE(ring->value(), 3);

    // With no scenes the maximum starts at 0, so the very first step already extends it, to 2.
    Scenes none({});
    kespCExportProgressWidget empty(QStringLiteral("/x/a.mp4"), none.playlist, 0, kespIConstants::EXPORTVIDEOFORMAT(0));
    QTest::ignoreMessage(QtDebugMsg, "progressBarExtended");
    empty.incrementProgressValue();
    QCOMPARE(ringOf(empty)->maximum(), 2);
    QCOMPARE(ringOf(empty)->value(), 1);
}

void TestExportProgress::fields_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("shown");
    // 3723400 ms is 3600 + 120 + 3 seconds and 400 ms; the rest is cut off, not rounded, as the
    // 999 ms row shows too.
    QTest::newRow("hours, minutes, seconds") << qint64(3723400) << "01:02:03";
    QTest::newRow("less than a second") << qint64(999) << "00:00:00";
    // Exactly 24 hours is the first length that no longer fits a time of day, and the field stays
    // empty.
    QTest::newRow("a day or more") << qint64(86400000) << "";
}

// The time comes from the row while the scenes add up to 3000 ms, so the duration field is shown
// to follow the argument and not the playlist.
void TestExportProgress::fields()
{
    QFETCH(qint64, time);
    QFETCH(QString, shown);
    Scenes scenes({1000, 2000});
    const QString target = kespTestRoot() + QStringLiteral("/Videos/Angriff 1.mp4");
    kespCExportProgressWidget dialog(target, scenes.playlist, time, kespIConstants::EXPORTVIDEOFORMAT(0));
    const QList<QLineEdit *> fields = fieldsOf(dialog);
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields[0]->text(), QStringLiteral("2"));
    QCOMPARE(fields[1]->text(), shown);
    QCOMPARE(fields[2]->text(), QStringLiteral("Angriff 1.mp4"));
    QCOMPARE(fields[2]->toolTip(), QDir::toNativeSeparators(target));
    for (QLineEdit *field : fields)
        QVERIFY(field->isReadOnly() && !field->isEnabled());
}

void TestExportProgress::projectForm()
{
    Scenes first({1000, 2000});
    Scenes second({3000});
    // The null entry has to be skipped, adding neither steps nor scenes: the count below is 2 + 1.
    QList<kespIPlaylist *> playlists{first.playlist, nullptr, second.playlist};
    kespCExportProgressWidget dialog(QStringLiteral("/x/p.mp4"), playlists, 6000, kespIConstants::EXPORTVIDEOFORMAT(0));
    // (4 + 1) + (2 + 1) steps; 6 s is nothing beside 95 min: 8 x 1.6
    QCOMPARE(ringOf(dialog)->maximum(), 12);
    QCOMPARE(fieldsOf(dialog)[0]->text(), QStringLiteral("3"));
}

void TestExportProgress::cancelRejects()
{
    Scenes scenes({1000});
    kespCExportProgressWidget dialog(QStringLiteral("/x/a.mp4"), scenes.playlist, 1000,
                                     kespIConstants::EXPORTVIDEOFORMAT(0));
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QCOMPARE(buttonOf(dialog)->text(), QStringLiteral("abbrechen"));
    QTest::mouseClick(buttonOf(dialog), Qt::LeftButton);
    QCOMPARE(rejected.count(), 1);
    QVERIFY(!dialog.isVisible());
    // Rejecting only hid the dialog, so it can be shown again; the spy keeps counting across both
    // rounds.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 2);
    // Return is the key that accepted the export dialog a moment before (and
    // marks scenes in the main view): a repeat of it must not end the export.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Enter);
    QCOMPARE(rejected.count(), 2);
    // Still being visible rules out an accept as well, which would have hidden the dialog without
    // a rejected signal.
    QVERIFY(dialog.isVisible());
}

void TestExportProgress::keysOnTheProgressPage_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("cancels");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
    // Space plays and pauses in the main window, Return marks scenes and
    // accepted the export dialog a moment before: neither ends the export.
    QTest::newRow("Space") << int(Qt::Key_Space) << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << false;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << false;
}

// Unlike cancelRejects, which hands keys to the dialog itself, this sends them through the window,
// so a focused button would get Space or Return first.
void TestExportProgress::keysOnTheProgressPage()
{
    QFETCH(int, key);
    QFETCH(bool, cancels);
    Scenes scenes({1000});
    kespCExportProgressWidget dialog(QStringLiteral("/x/a.mp4"), scenes.playlist, 1000,
                                     kespIConstants::EXPORTVIDEOFORMAT(0));
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    dialog.activateWindow();
    // Without an active window there is no focus widget for the keys to reach.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // As the window system delivers a key: to whatever has the focus, and
    // twice, as a key held down repeats.
    for (int i = 0; i < 2 && dialog.isVisible(); ++i)
        QTest::keyClick(dialog.windowHandle(), Qt::Key(key));
    // Esc hides the dialog at the first press, which ends the loop, so it counts once; the other
    // keys are pressed twice and must do nothing.
    QCOMPARE(rejected.count(), cancels ? 1 : 0);
    QCOMPARE(dialog.isVisible(), !cancels);
}

// After a failure the same dialog serves as the result page: its button and Return now accept, and
// nothing may emit rejected, which is the signal for a cancel.
void TestExportProgress::resultPageAccepts()
{
    Scenes scenes({1000});
    kespCExportProgressWidget dialog(QStringLiteral("/x/a.mp4"), scenes.playlist, 1000,
                                     kespIConstants::EXPORTVIDEOFORMAT(0));
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    dialog.showFailMessage();
    bool found = false;
    // Looks only at labels that aren't hidden within the dialog, so a text waiting on another page
    // doesn't count.
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&dialog)
            && label->text() == QStringLiteral("Export abgebrochen oder\nFehler beim Erstellen des Exportvideos."))
            found = true;
    }
    QVERIFY(found);
    QVERIFY(!dialog.findChild<QGroupBox *>(QStringLiteral("titleGroupBox"))->isVisible());
    QCOMPARE(buttonOf(dialog)->text(), QStringLiteral("ok"));
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
    dialog.show();
    QTest::mouseClick(buttonOf(dialog), Qt::LeftButton);
    QCOMPARE(accepted.count(), 2);
    QCOMPARE(rejected.count(), 0);
}

KESP_TEST_MAIN(TestExportProgress)
#include "test_exportprogress.moc"
