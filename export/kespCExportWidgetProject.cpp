// The export dialog's project mode: its constructor, the export-type,
// drawings/splitter and scene-information tabs, the scene count and playing
// time over several playlists, its "exportieren" and the scene-information
// parameters. In single mode the project tabs are absent, and each operation
// here gives what it gives without them.
#include "kespCExportWidget.h"

#include "kespCAbstractDatatype.h"
#include "kespCCheckBox.h"
#include "kespCCheckListWidget.h"
#include "kespCExportFileNameValidator.h"
#include "kespCExportSzeneInfoParams.h"
#include "kespCLineEdit.h"
#include "kespCPlaylistExportParams.h"
#include "kespCRadioButton.h"
#include "kespCTimeSpinBox.h"
#include "kespICategory.h"
#include "kespIPlaylist.h"
#include "kespITagElement.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The drawing length a playlist's export time counts for every drawing.
const qint64 PLAYLIST_DRAWING_MS = 3000;

// Sums drawing objects, not tags: a tag holding three drawings adds 3, and null entries are
// skipped. The playlist and its tag list must not be null; calcProjectPlaybackTime checks both
// before calling.
int drawingCount(kespIPlaylist* playlist)
{
    int count = 0;
    for (kespITagElement* tag : qAsConst(*playlist->getTagList())) {
        if (tag)
            count += tag->getDrawingObjectList().size();
    }
    return count;
}

kespCTimeSpinBox* timeBox(const QString& name, int value, QWidget* parent)
{
    kespCTimeSpinBox* box = new kespCTimeSpinBox(parent);
    box->setObjectName(name);
    // The range has to come before the value: a QSpinBox clamps setValue to its current range,
    // which is 0 to 99 by default, so a start value of 3000 could be cut down. All values are
    // milliseconds, so ten seconds is the longest duration.
    box->setRange(0, 10000);
    box->setValue(value);
    return box;
}

QCheckBox* checkBox(const QString& name, QWidget* parent)
{
    QCheckBox* box = new kespCCheckBox(parent);
    box->setObjectName(name);
    return box;
}
} // namespace

// Order matters here. The categories are gathered before the controls are built, because
// createSzeneInfoTab turns m_categoryList into check rows, and the time update and the focus call
// come last because they need finished controls.
kespCExportWidget::kespCExportWidget(QList<kespIPlaylist*>* playlists, kespCAbstractDatatype* categories,
                                     kespIConfig* config, QWidget* parent)
    : kespCDialogWidget(parent)
    , m_mode(1)
    , m_playlistList(playlists)
    , m_config(config)
{
    // With no carrier, or one of another type, m_categoryList stays null; the scene-information
    // tab then has an empty check list and createSceneInfoParams chooses no category.
    if (categories && categories->getType() == kespCAbstractDatatype::CATEGORYLIST) {
        // The list object is the dialog's own, but its entries are still the caller's categories,
        // so only the container may be freed here.
        m_categoryList = new QList<kespICategory*>();
        if (const QList<kespICategory*>* carried = categories->getCategory()) {
            for (kespICategory* category : *carried) {
                // Dropping null entries lets createSzeneInfoTab call getCategoryName on each entry
                // unchecked, and keeps check-list rows and list indexes equal.
                if (category)
                    m_categoryList->append(category);
            }
        }
    }
    setModal(true);
    init();
    applyConfiguration(config);
    createDialog();
    updateExportVideoTime();
    m_fileNameEdit->setFocus();
}

QWidget* kespCExportWidget::createExportTypeTab()
{
    QGroupBox* box = nullptr;
    QWidget* page = createTabPage(&box);
    QVBoxLayout* layout = new QVBoxLayout(box);
    const QStringList texts{tr("Exportiere alle Kapitel in ein Video"), tr("Exportiere jedes Kapitel in ein separates Video"),
                            tr("Exportiere jede Szene in ein separates Video")};
    m_exportTypeGroup = new QButtonGroup(this);
    m_exportTypeGroup->setExclusive(true);
    // The button id is the export type itself: createProjectExportVideo stores checkedId() in
    // m_exportType. Reordering the texts would therefore change what each choice means to the
    // caller.
    for (int id = 0; id < texts.size(); ++id) {
        kespCRadioButton* choice = new kespCRadioButton(texts.at(id), this);
        choice->setObjectName(QStringLiteral("exportTypeButton%1").arg(id));
        m_exportTypeGroup->addButton(choice, id);
        layout->addWidget(choice);
    }
    layout->addStretch();
    m_allInOneButton = m_exportTypeGroup->button(0);
    m_allInOneButton->setChecked(true);
    // idClicked reports user clicks only, so the setChecked above does not run the slot while the
    // dialog is still being built.
    connect(m_exportTypeGroup, &QButtonGroup::idClicked, this, &kespCExportWidget::toggleFileFolderTitle);
    return page;
}

QWidget* kespCExportWidget::createDrawingsTab()
{
    QGroupBox* drawingsBox = nullptr;
    QGroupBox* splitterBox = nullptr;
    QWidget* page = createTabPage(&drawingsBox, &splitterBox);
    QGridLayout* drawingsGrid = new QGridLayout(drawingsBox);
    m_showDrawingsBox = checkBox(QStringLiteral("showDrawingsBox"), this);
    m_showDrawingsBox->setChecked(true);
    m_drawingsTimeBox = timeBox(QStringLiteral("drawingsTimeBox"), 3000, this);
    addLabelledRows(drawingsGrid, {{tr("Zeichnungen einblenden:"), m_showDrawingsBox},
                                   {tr("Anzeigedauer Zeichnungen:"), m_drawingsTimeBox}});

    QGridLayout* splitterGrid = new QGridLayout(splitterBox);
    m_splitterBox = checkBox(QStringLiteral("splitterBox"), this);
    m_notesOnSplitterBox = checkBox(QStringLiteral("notesOnSplitterBox"), this);
    // A box that is not checkable reports isChecked() as false, so showNotesOnSplitter gives false
    // from the start. toggleTagNotesBox is connected below to the splitter switch that governs
    // this box.
    m_notesOnSplitterBox->setCheckable(false);
    m_splitterTimeBox = timeBox(QStringLiteral("splitterTimeBox"), 1000, this);
    m_splitterFileEdit = new kespCLineEdit(this);
    m_splitterFileEdit->setObjectName(QStringLiteral("splitterFileEdit"));
    m_splitterFileEdit->setMinimumWidth(250);
    m_splitterFileEdit->activateClearButton();
    m_splitterFileEdit->setStyleSheet(whiteFieldSheet());
    m_splitterFileButton = new QPushButton(QStringLiteral("..."), this);
    m_splitterFileButton->setObjectName(QStringLiteral("splitterFileButton"));
    m_splitterFileButton->setStyleSheet(pickerButtonSheet());
    addLabelledRows(splitterGrid, {{tr("Splitter zwischen Tags:"), m_splitterBox},
                                   {tr("Tag-Notizen einblenden:"), m_notesOnSplitterBox},
                                   {tr("Anzeigedauer Splitter:"), m_splitterTimeBox},
                                   {tr("Splitter-Datei:"), m_splitterFileEdit}});
    // Row 3 is the splitter-file row, the fourth one added above; column 2 is free because
    // addLabelledRows fills only columns 0 and 1.
    splitterGrid->addWidget(m_splitterFileButton, 3, 2, Qt::AlignLeft);

    // One label column for both boxes, so that their fields line up, with
    // room between the longest label and its field.
    int labelWidth = 0;
    for (QGridLayout* grid : {drawingsGrid, splitterGrid}) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            // itemAtPosition returns null for an empty cell, so such rows do not count towards the
            // width.
            if (QLayoutItem* item = grid->itemAtPosition(row, 0))
                labelWidth = qMax(labelWidth, item->sizeHint().width());
        }
    }
    // The space left over goes to an empty last column, so that neither
    // label column grows past that width.
    for (QGridLayout* grid : {drawingsGrid, splitterGrid}) {
        grid->setColumnMinimumWidth(0, labelWidth + 16);
        // columnCount() is the index just past the last used column: with the file button in
        // column 2 the splitter grid has 3 columns, so the stretch goes to column 3.
        grid->setColumnStretch(grid->columnCount(), 1);
    }

    connect(m_splitterFileEdit, &QLineEdit::textChanged, this, &kespCExportWidget::clearSplitterImagePath);
    connect(m_splitterFileButton, &QPushButton::clicked, this, &kespCExportWidget::setSplitterFilePath);
    // The connections follow the start values, so setting those triggers no recalculation on a
    // half-built dialog. The four controls tied to updateExportVideoTime are the ones
    // calcProjectPlaybackTime reads.
    connect(m_splitterBox, &QCheckBox::toggled, this, &kespCExportWidget::updateExportVideoTime);
    connect(m_splitterTimeBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &kespCExportWidget::updateExportVideoTime);
    connect(m_showDrawingsBox, &QCheckBox::toggled, this, &kespCExportWidget::updateExportVideoTime);
    connect(m_drawingsTimeBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &kespCExportWidget::updateExportVideoTime);
    connect(m_splitterBox, &QCheckBox::toggled, this, &kespCExportWidget::toggleTagNotesBox);
    return page;
}

QWidget* kespCExportWidget::createSzeneInfoTab()
{
    QGroupBox* box = nullptr;
    QWidget* page = createTabPage(&box);
    QGridLayout* grid = new QGridLayout(box);
    m_overlayDurationBox = timeBox(QStringLiteral("overlayDurationBox"), 3000, this);
    m_numberingBox = checkBox(QStringLiteral("numberingBox"), this);
    m_videoTimeBox = checkBox(QStringLiteral("videoTimeBox"), this);
    m_titleSubtitleBox = checkBox(QStringLiteral("titleSubtitleBox"), this);
    m_notesBox = checkBox(QStringLiteral("notesBox"), this);
    m_categoryCheckList = new kespCCheckListWidget(page);
    m_categoryCheckList->setObjectName(QStringLiteral("categoryCheckList"));
    if (m_categoryList) {
        // Rows are added in list order and must stay so, since createSceneInfoParams maps a ticked
        // row back to a category by its index alone.
        for (kespICategory* category : qAsConst(*m_categoryList)) {
            QListWidgetItem* item = new QListWidgetItem(category->getCategoryName(), m_categoryCheckList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Setting a state is what makes the check box appear; the user-checkable flag alone
            // shows none.
            item->setCheckState(Qt::Unchecked);
        }
    }
    addLabelledRows(grid, {{tr("Anzeigedauer:"), m_overlayDurationBox},
                           {tr("Szenen-Nummerierung:"), m_numberingBox},
                           {tr("Videozeit:"), m_videoTimeBox},
                           {tr("Titel/Untertitel:"), m_titleSubtitleBox},
                           {tr("Tag-Notizen:"), m_notesBox}});
    // Row 5 follows the five labelled rows 0 to 4, so a further row above means moving this one
    // down.
    grid->addWidget(new QLabel(tr("Haupt/Unterkategorien:"), this), 5, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_categoryCheckList, 5, 1, 1, 2, Qt::AlignLeft);
    return page;
}

// Gives -1 without a playlist list, which keeps that case apart from 0 for playlists without tags.
int kespCExportWidget::calcProjectNumOfTags()
{
    if (!m_playlistList)
        return -1;
    int count = 0;
    for (kespIPlaylist* playlist : qAsConst(*m_playlistList)) {
        if (playlist && playlist->getTagList())
            count += playlist->getTagList()->size();
    }
    return count;
}

// Starts from each playlist's own export time, which already holds 3000 ms per drawing, and
// corrects it by the difference. For two drawings, a setting of 5000 adds 4000 ms and switching
// drawings off takes away 6000 ms.
qint64 kespCExportWidget::calcProjectPlaybackTime()
{
    if (!m_playlistList)
        return -1;
    // Without the drawings controls, drawings count as on at their standard length, in line with
    // the 3000 that getDrawingsTime returns then.
    const bool drawingsOn = !m_showDrawingsBox || !m_drawingsTimeBox || m_showDrawingsBox->isChecked();
    const bool splittersOn = m_splitterBox && m_splitterBox->isChecked();
    qint64 time = 0;
    for (kespIPlaylist* playlist : qAsConst(*m_playlistList)) {
        if (!playlist || !playlist->getTagList())
            continue;
        time += playlist->getTotalExportVideoTime();
        const qint64 drawings = drawingCount(playlist);
        if (!drawingsOn)
            time -= PLAYLIST_DRAWING_MS * drawings;
        else if (m_drawingsTimeBox && m_drawingsTimeBox->value() != PLAYLIST_DRAWING_MS)
            time += (m_drawingsTimeBox->value() - PLAYLIST_DRAWING_MS) * drawings;
        // One splitter is counted per tag, not per gap: 10 tags at 1000 ms add 10000 ms. The cast
        // to qint64 comes before the multiplication so that the product cannot overflow an int.
        if (splittersOn && m_splitterTimeBox)
            time += qint64(m_splitterTimeBox->value()) * playlist->getTagList()->size();
    }
    return time;
}

void kespCExportWidget::createProjectExportVideo()
{
    // An empty name only marks the field here: the label above it says
    // whether a file or a folder is asked for.
    const QString name = acceptedFileName(false);
    if (name.isEmpty())
        return;
    const kespIConstants::EXPORTVIDEOFORMAT format = getExportVideoFormat();
    const bool oneVideo = m_allInOneButton && m_allInOneButton->isChecked();
    // Only the single video gets an extension. With MP4, the name "Training" becomes the file
    // "Training.mp4", while the other two types use "Training" as a folder name.
    setExportTarget(name + (oneVideo ? extensionOf(format) : QString()));
    m_fileNameEdit->setStyleSheet(whiteFieldSheet());
    // Pressing the button again replaces the parameters, so a pointer taken earlier from
    // getExportParams is no longer valid afterwards.
    delete m_projectExportParams;
    m_projectExportParams = new kespCPlaylistExportParams(format, getExportVideoQuality(), 0, 0, 0, true);
    // checkedId() is -1 when no button is checked; qMax turns that into type 0.
    m_exportType = m_exportTypeGroup ? qMax(0, m_exportTypeGroup->checkedId()) : 0;
    // Comes last because it accepts the dialog, and the caller may then read the target,
    // parameters and export type set above.
    finishExport();
}

// 0 and -1 differ: 0 is a length the user can set while drawings are on, -1 means they are
// switched off.
qint64 kespCExportWidget::getDrawingsTime()
{
    if (!m_showDrawingsBox || !m_drawingsTimeBox)
        return PLAYLIST_DRAWING_MS;
    if (!m_showDrawingsBox->isChecked())
        return -1;
    return m_drawingsTimeBox->value();
}

qint64 kespCExportWidget::getSplitterTime()
{
    if (!m_splitterBox || !m_splitterTimeBox || !m_splitterBox->isChecked())
        return -1;
    return m_splitterTimeBox->value();
}

QString kespCExportWidget::getSplitterImagePath()
{
    // The field's text only tells whether a picture is chosen; the path itself is kept in the tool
    // tip.
    if (!m_splitterFileEdit || m_splitterFileEdit->text().isEmpty())
        return QString();
    return m_splitterFileEdit->toolTip();
}

bool kespCExportWidget::showNotesOnSplitter() { return m_notesOnSplitterBox && m_notesOnSplitterBox->isChecked(); }

void kespCExportWidget::createSceneInfoParams()
{
    delete m_sceneInfoParams;
    // Resetting the pointer makes getSceneInfoParams return null when the new choices call for no
    // scene information, instead of the object just freed.
    m_sceneInfoParams = nullptr;
    // Without the scene-information tab the duration is -1, which fails the check below, so the
    // result is null.
    const qint64 duration = m_overlayDurationBox ? m_overlayDurationBox->value() : -1;
    const bool withTitle = m_overlayDurationBox && m_titleSubtitleBox && m_titleSubtitleBox->isChecked();
    const bool withNotes = m_notesBox && m_notesBox->isChecked();
    const bool withVideoTime = m_videoTimeBox && m_videoTimeBox->isChecked();
    const int count = (m_numberingBox && m_numberingBox->isChecked()) ? calcNumOfTags() : -1;
    QList<kespICategory*>* chosen = new QList<kespICategory*>();
    if (m_categoryCheckList && m_categoryList) {
        // Both sizes bound the loop, so neither item(row) nor at(row) is asked for an entry that
        // does not exist.
        for (int row = 0; row < m_categoryCheckList->count() && row < m_categoryList->size(); ++row) {
            if (m_categoryCheckList->item(row)->checkState() == Qt::Checked)
                chosen->append(m_categoryList->at(row));
        }
    }
    // Needs a visible duration and at least one thing to show. Numbering alone with 12 tags at
    // 3000 ms is enough; a duration of 0 yields nothing whatever is ticked, and so does numbering
    // alone without tags.
    if (duration >= 1 && (count >= 1 || withVideoTime || withTitle || withNotes || !chosen->isEmpty())) {
        m_sceneInfoParams = new kespCExportSzeneInfoParams(duration, withTitle, withNotes, withVideoTime, count, chosen);
        return;
    }
    // Reached only when no parameters object was built; otherwise chosen has been passed to it and
    // must not be freed here.
    delete chosen;
}
