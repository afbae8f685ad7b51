// The export dialog in project mode, offscreen: scene count and playing time
// over several playlists, the export types, the drawings/splitter settings,
// the scene-information parameters and what "exportieren" hands on.
#include "kespCAbstractDatatype.h"
#include "kespCCategoryId.h"
#include "kespCDrawingObject.h"
#include "kespCExportSzeneInfoParams.h"
#include "kespCExportWidget.h"
#include "kespCMainCategory.h"
#include "kespCMessageBox.h"
#include "kespCPlaylist.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {
// Chapters of scenes of one video; `drawings` drawing objects go onto the
// first scene of the first chapter.
struct Project
{
    // Scene ids run on across the chapters while start times begin again at 0 in each one.
    // Project({3, 4}, 2000) gives ids 1 to 7: chapter 1 holds tags[0] to tags[2], chapter 2 holds
    // tags[3] to tags[6], and each scene starts 10 s after the one before it in its chapter.
    Project(const QList<int>& scenesPerChapter, qint64 sceneMs, int drawings = 0)
        : video(QStringLiteral("/videos/Spiel.mp4"))
    {
        int id = 1;
        for (int c = 0; c < scenesPerChapter.size(); ++c) {
            auto* chapter = new QList<kespITagElement*>();
            for (int s = 0; s < scenesPerChapter.at(c); ++s) {
                auto* tag = new kespCTagElement(&video, new kespCTagId(id++), 10000 * s, 10000 * s + sceneMs, nullptr,
                                                QString(), false);
                tags << tag;
                chapter->append(tag);
            }
            playlists << new kespCPlaylist(c + 1, QStringLiteral("Kapitel %1").arg(c + 1), &video, chapter);
        }
        // Needs at least one scene as soon as drawings is above 0, because tags.first() must
        // exist. The drawings start 100 ms apart, so two of them lie at 0 and 100.
        for (int d = 0; d < drawings; ++d)
            tags.first()->addDrawingObject(
                new kespCDrawingObject(&video, QStringLiteral("/tmp/d%1.png").arg(d), 100 * d, 3000, true));
    }
    ~Project()
    {
        // The playlists go first because their chapters point at the scenes, which are deleted
        // after them.
        qDeleteAll(playlists);
        qDeleteAll(tags);
    }
    // Declared first, so it exists before the scenes take its address and is destroyed only after
    // the destructor body has deleted them.
    kespCVideo video;
    QList<kespITagElement*> tags;
    QList<kespIPlaylist*> playlists;
};

// Searches the whole widget tree below the dialog by object name, and matches T or a class derived
// from it. That lets callers ask for QAbstractButton without knowing the concrete button. Callers
// use the result directly, so the warning is what names a widget that was renamed.
template <typename T> T* child(QWidget* dialog, const QString& name)
{
    T* widget = dialog->findChild<T*>(name);
    if (!widget)
        qWarning("no child %s", qPrintable(name));
    return widget;
}

// Closes every message box as soon as it shows and keeps its texts.
class MessageWatch : public QObject
{
public:
    MessageWatch()
    {
        // Polling also works while a modal box runs its own event loop: the timer keeps firing
        // there and closes the box, so a click that opened it can return.
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<kespCMessageBox*>(widget)) {
                    if (box->isVisible()) {
                        // What is kept is the object name of the box. Once done() has hidden it,
                        // the visibility check stops the next tick from counting it again.
                        messages << box->objectName();
                        box->done(QDialog::Accepted);
                    }
                }
            }
        });
        m_poll.start();
    }
    // Declared before the timer and therefore destroyed after it, so a tick can't reach a list
    // that is already gone.
    QStringList messages;

private:
    QTimer m_poll;
};

// Widgets on a tab take clicks only while their tab is shown.
void showTab(kespCExportWidget& dialog, int index)
{
    // Indexes follow the order that panelAndTabs() checks: 2 is drawings/splitter, 3 is scene
    // information. Moving a tab means changing the callers too.
    child<QTabWidget>(&dialog, QStringLiteral("exportTabs"))->setCurrentIndex(index);
}

// The click is delivered synchronously, so callers can read result() and the getters right after
// this returns. The file name has to be set before.
void pressExport(kespCExportWidget& dialog)
{
    QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("exportButton")), Qt::LeftButton);
}

// A scene with notes, categories and a title card, so that every piece of
// the scene information has something to draw.
struct kespExportSceneForInfo
{
    // The scene starts at 3723000 ms, which is 1:02:03, so hours, minutes and seconds are all
    // non-zero and differ from each other; it lasts 7 s. The tag gets its own copy of the list,
    // but the categories in it are shared and must outlive the scene.
    kespExportSceneForInfo(kespCVideo& video, const QList<kespICategory*>& categories)
        : tag(&video, new kespCTagId(99), 3723000, 3730000, new QList<kespICategory*>(categories),
              QStringLiteral("Konter"), false)
        , title(QStringLiteral("Saison"), QStringLiteral("Spiel 3"), 3000, QStringLiteral("white"),
                QStringLiteral("center"), QStringLiteral("center"), QString())
    {
    }
    kespCTagElement tag;
    kespCPlaylistTitle title;
};

struct Categories
{
    // Fills both lists with the same five objects. After the insertion, list has six entries with
    // null at index 2, while owned stays at five. A dialog that skips the null therefore shows row
    // 3 as owned[3], "Kategorie 4", and tests can use a row number as an index into owned.
    Categories()
    {
        for (int i = 1; i <= 5; ++i)
            owned << new kespCMainCategory(new kespCCategoryId(i * 1000), QStringLiteral("Kategorie %1").arg(i));
        list = owned;
        // A null entry in the carried list is left out.
        list.insert(2, nullptr);
    }
    // Deletes through owned alone; list holds the same pointers and would free them a second time.
    ~Categories() { qDeleteAll(owned); }
    QList<kespICategory*> owned;
    QList<kespICategory*> list;
};
} // namespace

// Each test builds its own data and dialog. The dialog gets the address of the playlists, so the
// data is declared before it: locals are destroyed in reverse order, and the dialog goes first.
class TestExportWidgetProject : public QObject
{
    Q_OBJECT
private slots:
    void panelAndTabs();
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row
    // added there. Both names have to change together.
    void exportTypes_data();
    void exportTypes();
    void emptyNameMarksFieldWithoutMessage();
    void programmaticNameIsChecked();
    void playingTime_data();
    void playingTime();
    void notesBoxFollowsSplitterBox();
    void drawingAndSplitterGetters();
    void sceneInfoParams_data();
    void sceneInfoParams();
    void sceneInfoParamsRebuilt();
    void categoryCarrier_data();
    void categoryCarrier();
    void singleModeGivesNoProjectSettings();
};

void TestExportWidgetProject::panelAndTabs()
{
    Project project({3, 4}, 2000);
    kespCExportWidget dialog(&project.playlists, nullptr, nullptr, nullptr);
    dialog.show();
    QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("sceneCountEdit"))->text(), QStringLiteral("7"));
    // 7 scenes of 2 s make 14 s; this project has no drawings, and splitter and title add nothing
    // by default.
    QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("exportTimeEdit"))->text(), QStringLiteral("00:00:14"));
    auto* tabs = child<QTabWidget>(&dialog, QStringLiteral("exportTabs"));
    QCOMPARE(tabs->count(), 4);
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->tabText(i);
    QCOMPARE(names, QStringList({"exportmodus", "videotitel", "zeichnungen/splitter", "szeneninformationen"}));
    QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("addButton")));
    // isHidden() looks at the widget's own state, so the check doesn't depend on which tab is in
    // front. isVisible() would.
    QVERIFY(!child<QCheckBox>(&dialog, QStringLiteral("sameBackgroundBox"))->isHidden());
    QVERIFY(child<QAbstractButton>(&dialog, QStringLiteral("exportTypeButton0"))->isChecked());
    // Before an export has been accepted there are no parameters to fetch.
    QCOMPARE(dialog.getExportParams(), static_cast<kespCPlaylistExportParams*>(nullptr));
    QCOMPARE(dialog.getExportInOneVideoFlag(), 0);
    // No repetition tab: its getters give nothing.
    QCOMPARE(dialog.getExportSzeneLoop(), 0);
    QCOMPARE(dialog.getExportSlowMotionValue(), 0);
}

// The type is the button's number and also the value getExportInOneVideoFlag() must return. Only
// type 0 writes a single file, so only it has a suffix and a title card; the other two name a
// folder.
void TestExportWidgetProject::exportTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("titleShown");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("all in one") << 0 << "Dateiname:" << true << ".mp4";
    QTest::newRow("per chapter") << 1 << "Ordnername:" << false << "";
    QTest::newRow("per scene") << 2 << "Ordnername:" << false << "";
}

void TestExportWidgetProject::exportTypes()
{
    QFETCH(int, type);
    QFETCH(QString, label);
    QFETCH(bool, titleShown);
    QFETCH(QString, suffix);
    Project project({1}, 2000);
    kespCExportWidget dialog(&project.playlists, nullptr, nullptr, nullptr);
    dialog.show();
    // Index 2 has to come out as quality 8 below: the parameters carry the encoder value and not
    // the position in the box.
    child<QComboBox>(&dialog, QStringLiteral("qualityBox"))->setCurrentIndex(2);
    // Through another choice first, so the label has to come back.
    QTest::mouseClick(child<QAbstractButton>(&dialog, QStringLiteral("exportTypeButton%1").arg((type + 1) % 3)),
                      Qt::LeftButton);
    // For type 2 the click before this went to (2 + 1) % 3 = 0, for type 0 to button 1, so this
    // click is a real change in every row.
    QTest::mouseClick(child<QAbstractButton>(&dialog, QStringLiteral("exportTypeButton%1").arg(type)), Qt::LeftButton);
    QLabel* fileNameLabel = nullptr;
    // The label is looked up by its text, so finding it is itself the check that the wording fits
    // the type.
    for (QLabel* candidate : dialog.findChildren<QLabel*>()) {
        if (candidate->text() == label)
            fileNameLabel = candidate;
    }
    QVERIFY(fileNameLabel);
    QCOMPARE(!child<QGroupBox>(&dialog, QStringLiteral("titleCardBox"))->isHidden(), titleShown);
    child<QLineEdit>(&dialog, QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Saison 2024"));
    pressExport(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.getExportVideoFile(), dialog.getExportFolder() + QStringLiteral("/Saison 2024") + suffix);
    QCOMPARE(dialog.getExportInOneVideoFlag(), type);
    kespCPlaylistExportParams* params = dialog.getExportParams();
    QVERIFY(params);
    QCOMPARE(params->getExportVideoFormat(), kespIConstants::EXPORT_MP4);
    QCOMPARE(params->getExportQuality(), 8);
    // Project mode has no repetition tab, so repeat and slow motion must arrive as 0.
    QCOMPARE(params->getRepeatNumber(), 0);
    QCOMPARE(params->getSlowMotionNumber(), 0);
    QCOMPARE(params->getSlowMotionParam(), 0);
    QVERIFY(params->showSlowMotionFirst());
    // The chapters keep their own settings.
    QCOMPARE(project.playlists.first()->getName(), QStringLiteral("Kapitel 1"));
}

void TestExportWidgetProject::emptyNameMarksFieldWithoutMessage()
{
    Project project({1}, 2000);
    kespCExportWidget dialog(&project.playlists, nullptr, nullptr, nullptr);
    dialog.show();
    MessageWatch watch;
    auto* field = child<QLineEdit>(&dialog, QStringLiteral("fileNameEdit"));
    // Taken before the first attempt, so the style after a successful export can be compared with
    // it exactly, not just by colour.
    const QString normal = field->styleSheet();
    pressExport(dialog);
    QVERIFY(dialog.isVisible());
    QVERIFY(field->styleSheet().contains(QStringLiteral("rgb(248,177,51)")));
    QVERIFY(watch.messages.isEmpty());
    QVERIFY(!dialog.getExportParams());
    // The same dialog is used again: a failed attempt must leave it open and able to export once
    // the name is filled in.
    field->setText(QStringLiteral("Saison"));
    pressExport(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(field->styleSheet(), normal);
    QVERIFY(normal.contains(QStringLiteral("rgb(61,90,139)")));
}

void TestExportWidgetProject::programmaticNameIsChecked()
{
    Project project({1}, 2000);
    kespCExportWidget dialog(&project.playlists, nullptr, nullptr, nullptr);
    dialog.show();
    MessageWatch watch;
    // setText() brings in text without any typing, so a check tied to key input would not see it.
    // The name is joined to the export folder, and "../" would lead out of that folder.
    child<QLineEdit>(&dialog, QStringLiteral("fileNameEdit"))->setText(QStringLiteral("../../etc/x"));
    pressExport(dialog);
    // Waits with a running event loop, because the box is only counted on a tick of the watch's
    // timer.
    QTRY_COMPARE(watch.messages.size(), 1);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.getExportVideoFile().isEmpty());
    QVERIFY(!dialog.getExportParams());
}

void TestExportWidgetProject::playingTime_data()
{
    QTest::addColumn<bool>("drawingsOn");
    QTest::addColumn<int>("drawingsMs");
    QTest::addColumn<bool>("splitterOn");
    QTest::addColumn<int>("splitterMs");
    QTest::addColumn<int>("titleMs");
    QTest::addColumn<int>("exportType");
    QTest::addColumn<qint64>("expected");
    // Chapters of 3 scenes of 2 s (two drawings, counted 3 s each by the
    // playlist) and 4 scenes of 1 s: 12 s + 4 s.
    QTest::newRow("as the playlists count") << true << 3000 << false << 1000 << 0 << 0 << qint64(16000);
    // Scenes alone: 3 x 2 s + 4 x 1 s = 10 s.
    QTest::newRow("drawings off") << false << 3000 << false << 1000 << 0 << 0 << qint64(10000);
    // The dialog's drawing time replaces the 3 s of the playlist: 10 s + 2 x 5 s = 20 s.
    QTest::newRow("drawings 5 s") << true << 5000 << false << 1000 << 0 << 0 << qint64(20000);
    QTest::newRow("drawings 0 s") << true << 0 << false << 1000 << 0 << 0 << qint64(10000);
    // A splitter is counted for each of the 7 scenes, not just between them: 16 s + 7 x 1 s = 23
    // s.
    QTest::newRow("splitter 1 s per scene") << true << 3000 << true << 1000 << 0 << 0 << qint64(23000);
    // 10 s of scenes + 7 x 2 s = 24 s.
    QTest::newRow("splitter 2 s, drawings off") << false << 3000 << true << 2000 << 0 << 0 << qint64(24000);
    QTest::newRow("splitter box off, time set") << true << 3000 << false << 4000 << 0 << 0 << qint64(16000);
    // One title card for the whole project: 16 s + 2 s = 18 s. With type 1 in the next row the
    // same title adds nothing.
    QTest::newRow("project title") << true << 3000 << false << 1000 << 2000 << 0 << qint64(18000);
    QTest::newRow("no project title per chapter") << true << 3000 << false << 1000 << 2000 << 1 << qint64(16000);
}

void TestExportWidgetProject::playingTime()
{
    QFETCH(bool, drawingsOn);
    QFETCH(int, drawingsMs);
    QFETCH(bool, splitterOn);
    QFETCH(int, splitterMs);
    QFETCH(int, titleMs);
    QFETCH(int, exportType);
    QFETCH(qint64, expected);
    Project project({3, 4}, 0, 2);
    // Scene lengths per chapter: 2 s and 1 s.
    for (int s = 0; s < 3; ++s)
        project.tags.at(s)->setEndTime(project.tags.at(s)->getStartTime() + 2000);
    // Index 3 is the first scene of the second chapter, as tags runs through the chapters in
    // order.
    for (int s = 3; s < 7; ++s)
        project.tags.at(s)->setEndTime(project.tags.at(s)->getStartTime() + 1000);
    // Runs after the scene ends are final and before any total is read. The first chapter then
    // gives 3 x 2 s + 2 x 3 s = 12 s.
    for (kespIPlaylist* playlist : project.playlists)
        playlist->createSeekList();
    QCOMPARE(project.playlists.at(0)->getTotalExportVideoTime(), qint64(12000));

    kespCExportWidget dialog(&project.playlists, nullptr, nullptr, nullptr);
    dialog.show();
    // Setting values directly works on tabs that are not in front, so no showTab() is needed here.
    child<QCheckBox>(&dialog, QStringLiteral("showDrawingsBox"))->setChecked(drawingsOn);
    child<QSpinBox>(&dialog, QStringLiteral("drawingsTimeBox"))->setValue(drawingsMs);
    child<QCheckBox>(&dialog, QStringLiteral("splitterBox"))->setChecked(splitterOn);
    child<QSpinBox>(&dialog, QStringLiteral("splitterTimeBox"))->setValue(splitterMs);
    // With 0 the title text stays empty as well, which stands for a project without a title.
    if (titleMs > 0) {
        child<QLineEdit>(&dialog, QStringLiteral("titleEdit"))->setText(QStringLiteral("Saison"));
        child<QSpinBox>(&dialog, QStringLiteral("titleDurationBox"))->setValue(titleMs);
    }
    QTest::mouseClick(child<QAbstractButton>(&dialog, QStringLiteral("exportTypeButton%1").arg(exportType)), Qt::LeftButton);
    // The display follows every control by itself.
    QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("exportTimeEdit"))->text(), kespCExportWidget::exportTimeText(expected));
    // Called only after the display was compared; an earlier call could refresh the field and hide
    // a control that doesn't update it.
    QCOMPARE(dialog.updateExportVideoTime(), expected);
}

void TestExportWidgetProject::notesBoxFollowsSplitterBox()
{
    Project project({1}, 2000);
    kespCExportWidget dialog(&project.playlists, nullptr, nullptr, nullptr);
    dialog.show();
    showTab(dialog, 2);
    auto* splitter = child<QCheckBox>(&dialog, QStringLiteral("splitterBox"));
    auto* notes = child<QCheckBox>(&dialog, QStringLiteral("notesOnSplitterBox"));
    // The box is locked by being uncheckable, so the click that follows lands on it but must not
    // tick it.
    QVERIFY(!notes->isCheckable());
    QTest::mouseClick(notes, Qt::LeftButton);
    QVERIFY(!notes->isChecked());
    QTest::mouseClick(splitter, Qt::LeftButton);
    QVERIFY(notes->isCheckable());
    QVERIFY(!notes->isChecked());
    QTest::mouseClick(notes, Qt::LeftButton);
    QVERIFY(notes->isChecked());
    QVERIFY(dialog.showNotesOnSplitter());
    // Switching the splitter off clears the notes tick as well as locking it. Switching it on
    // again unlocks the box but does not bring the tick back.
    QTest::mouseClick(splitter, Qt::LeftButton);
    QVERIFY(!notes->isChecked());
    QVERIFY(!notes->isCheckable());
    QVERIFY(!dialog.showNotesOnSplitter());
    QTest::mouseClick(splitter, Qt::LeftButton);
    QVERIFY(notes->isCheckable());
    QVERIFY(!notes->isChecked());
}

void TestExportWidgetProject::drawingAndSplitterGetters()
{
    Project project({1}, 2000);
    kespCExportWidget dialog(&project.playlists, nullptr, nullptr, nullptr);
    dialog.show();
    QCOMPARE(dialog.getDrawingsTime(), qint64(3000));
    // -1 means switched off. 0 would be a valid duration, so the two must stay distinct.
    QCOMPARE(dialog.getSplitterTime(), qint64(-1));
    child<QSpinBox>(&dialog, QStringLiteral("drawingsTimeBox"))->setValue(6000);
    QCOMPARE(dialog.getDrawingsTime(), qint64(6000));
    child<QCheckBox>(&dialog, QStringLiteral("showDrawingsBox"))->setChecked(false);
    QCOMPARE(dialog.getDrawingsTime(), qint64(-1));
    child<QCheckBox>(&dialog, QStringLiteral("splitterBox"))->setChecked(true);
    QCOMPARE(dialog.getSplitterTime(), qint64(1000));
    // The picture field shows the name; the path lives in its tool tip and
    // goes with the clear button.
    auto* field = child<QLineEdit>(&dialog, QStringLiteral("splitterFileEdit"));
    QVERIFY(dialog.getSplitterImagePath().isEmpty());
    field->setToolTip(QStringLiteral("/bilder/karte.png"));
    field->setText(QStringLiteral("karte.png"));
    QCOMPARE(dialog.getSplitterImagePath(), QStringLiteral("/bilder/karte.png"));
    showTab(dialog, 2);
    // The clear button is Qt's own child of the line edit, found by type. It appears only once the
    // field has text, hence the wait before clicking.
    auto* clear = field->findChild<QToolButton*>();
    QVERIFY(clear);
    QTRY_VERIFY(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(field->text().isEmpty());
    // The getter reads the path from here, so a tool tip left behind would still hand on the
    // removed picture.
    QVERIFY(field->toolTip().isEmpty());
    QVERIFY(dialog.getSplitterImagePath().isEmpty());
    // The clear button fades out; its animation ends before the field goes.
    QTest::qWait(300);
}

void TestExportWidgetProject::sceneInfoParams_data()
{
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QList<int>>("categoryRows");
    QTest::addColumn<bool>("made");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("flags");
    QTest::newRow("nothing chosen") << 3000 << QStringList() << QList<int>() << false << 0 << QStringList();
    // Duration 0 wins over every tick: with nothing shown for any time, no parameters are made.
    QTest::newRow("duration 0") << 0 << QStringList({"numberingBox", "videoTimeBox", "titleSubtitleBox", "notesBox"})
                                << QList<int>({0, 1}) << false << 0 << QStringList();
    // count is the total for the running number, 3 + 4 = 7. Rows that make parameters without
    // numbering use -1, and rows that make none use 0.
    QTest::newRow("numbering only") << 3000 << QStringList({"numberingBox"}) << QList<int>() << true << 7 << QStringList();
    QTest::newRow("video time") << 2000 << QStringList({"videoTimeBox"}) << QList<int>() << true << -1
                                << QStringList({"time"});
    QTest::newRow("title and notes") << 1000 << QStringList({"titleSubtitleBox", "notesBox"}) << QList<int>() << true << -1
                                     << QStringList({"title", "notes"});
    // Ticked in the order 3, 1, but expected in list order: owned[1], then owned[3].
    QTest::newRow("two categories of five") << 3000 << QStringList() << QList<int>({3, 1}) << true << -1 << QStringList();
}

void TestExportWidgetProject::sceneInfoParams()
{
    QFETCH(int, durationMs);
    QFETCH(QStringList, checked);
    QFETCH(QList<int>, categoryRows);
    QFETCH(bool, made);
    QFETCH(int, count);
    QFETCH(QStringList, flags);
    Project project({3, 4}, 2000);
    Categories categories;
    kespCAbstractDatatype carrier(kespCAbstractDatatype::CATEGORYLIST, categories.list);
    kespCExportWidget dialog(&project.playlists, &carrier, nullptr, nullptr);
    dialog.show();
    showTab(dialog, 3);
    child<QSpinBox>(&dialog, QStringLiteral("overlayDurationBox"))->setValue(durationMs);
    for (const QString& name : checked)
        QTest::mouseClick(child<QCheckBox>(&dialog, name), Qt::LeftButton);
    auto* list = child<QListWidget>(&dialog, QStringLiteral("categoryCheckList"));
    for (int row : categoryRows)
        list->item(row)->setCheckState(Qt::Checked);
    child<QLineEdit>(&dialog, QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Saison"));
    pressExport(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The test takes over the parameters and deletes them; declared after the dialog, they go
    // before it.
    std::unique_ptr<kespCExportSzeneInfoParams> params(dialog.getSceneInfoParams());
    QCOMPARE(params != nullptr, made);
    if (!made)
        return;
    QCOMPARE(params->getDuration(), qint64(durationMs));
    QCOMPARE(params->showIterator(), count > 0);
    QCOMPARE(params->showVideoTime(), flags.contains("time"));
    QCOMPARE(params->showTitle(), flags.contains("title"));
    QCOMPARE(params->showNotes(), flags.contains("notes"));
    QList<kespICategory*> expected;
    // Walking owned instead of categoryRows gives the expected list the order of the rows,
    // whatever order they were ticked in.
    for (int row = 0; row < categories.owned.size(); ++row) {
        if (categoryRows.contains(row))
            expected << categories.owned.at(row);
    }
    QCOMPARE(*params->getCatList(), expected);

    // What the export draws with them, for the second scene: the same as
    // parameters made with the expected values, the running number out of
    // every scene of the project (3 + 4).
    kespExportSceneForInfo scene(project.video, categories.owned);
    kespCExportSzeneInfoParams reference(durationMs, flags.contains("title"), flags.contains("notes"),
                                         flags.contains("time"), count, new QList<kespICategory*>(expected));
    const QString folder = kespFreshFolder(QStringLiteral("sceneinfo"));
    // Scene number 2 is passed, so numbering has to show "2/7" in the last attribute. Both calls
    // get the same folder, so that any paths in the results can match.
    const QStringList drawn = params->getFFMPEGattributes(2, &scene.tag, &scene.title, folder, -1, false);
    QCOMPARE(drawn, reference.getFFMPEGattributes(2, &scene.tag, &scene.title, folder, -1, false));
    QVERIFY(!drawn.isEmpty());
    QCOMPARE(drawn.last().contains(QStringLiteral("2/7")), count > 0);
}

void TestExportWidgetProject::sceneInfoParamsRebuilt()
{
    Project project({2}, 2000);
    kespCExportWidget dialog(&project.playlists, nullptr, nullptr, nullptr);
    child<QCheckBox>(&dialog, QStringLiteral("notesBox"))->setChecked(true);
    // Called directly, without showing the dialog or exporting, so that rebuilding can be tested
    // on its own.
    dialog.createSceneInfoParams();
    QVERIFY(dialog.getSceneInfoParams());
    QVERIFY(dialog.getSceneInfoParams()->showNotes());
    child<QCheckBox>(&dialog, QStringLiteral("notesBox"))->setChecked(false);
    // The earlier parameters are freed (the leak-checking build sees it).
    dialog.createSceneInfoParams();
    // With nothing ticked any more the result is null, not the parameters of the first call.
    QVERIFY(!dialog.getSceneInfoParams());
}

void TestExportWidgetProject::categoryCarrier_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("items");
    QTest::newRow("category list") << int(kespCAbstractDatatype::CATEGORYLIST) << 5;
    // The carrier still holds the five categories here; its kind alone decides that none are
    // listed.
    QTest::newRow("another kind") << int(kespCAbstractDatatype::TAGELEMENTLIST) << 0;
    QTest::newRow("none") << -1 << 0;
}

void TestExportWidgetProject::categoryCarrier()
{
    QFETCH(int, kind);
    QFETCH(int, items);
    Project project({1}, 2000);
    Categories categories;
    // The row "none" uses -1, which is raised to 0 only to build a carrier that is then not passed
    // on.
    kespCAbstractDatatype carrier(kespCAbstractDatatype::DATATYPE(qMax(0, kind)), categories.list);
    kespCExportWidget dialog(&project.playlists, kind < 0 ? nullptr : &carrier, nullptr, nullptr);
    auto* list = child<QListWidget>(&dialog, QStringLiteral("categoryCheckList"));
    QCOMPARE(list->count(), items);
    for (int row = 0; row < list->count(); ++row) {
        // Comparing with owned row by row shows that the null at index 2 was skipped without
        // shifting the names or leaving a blank row.
        QCOMPARE(list->item(row)->text(), categories.owned.at(row)->getCategoryName());
        QCOMPARE(list->item(row)->checkState(), Qt::Unchecked);
        QVERIFY(list->item(row)->flags() & Qt::ItemIsUserCheckable);
    }
}

void TestExportWidgetProject::singleModeGivesNoProjectSettings()
{
    kespCVideo video(QStringLiteral("/videos/Spiel.mp4"));
    // Scene and playlist live on the stack, declared before the dialog that points to them, so
    // they outlast it.
    kespCTagElement tag(&video, new kespCTagId(1), 0, 2000, nullptr, QString(), false);
    kespCPlaylist playlist(1, QString(), &video, new QList<kespITagElement*>{&tag});
    // This constructor takes one playlist instead of a list of them, which is what selects single
    // mode.
    kespCExportWidget dialog(&playlist, nullptr, nullptr);
    dialog.show();
    // The drawing and splitter getters still answer here, with the same defaults as in project
    // mode.
    QCOMPARE(dialog.getDrawingsTime(), qint64(3000));
    QCOMPARE(dialog.getSplitterTime(), qint64(-1));
    QVERIFY(dialog.getSplitterImagePath().isEmpty());
    QVERIFY(!dialog.showNotesOnSplitter());
    child<QLineEdit>(&dialog, QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Angriff"));
    pressExport(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Checked after an accepted export, so null comes from the mode and not from an export that
    // never ran.
    QVERIFY(!dialog.getSceneInfoParams());
    QVERIFY(!dialog.getExportParams());
}

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp and not
// in a header.
KESP_TEST_MAIN(TestExportWidgetProject)
#include "test_exportwidget_project.moc"
