/*
 * Shows the modal dialog in which a video export is prepared, and turns its controls into the
 * values that the export needs. The constructor builds the controls, fills them from the
 * configuration and then lays out the frame, in that order. Changes that affect the length of the
 * video run through updateExportVideoTime(), which refreshes the summary. createExportVideo()
 * checks the file name, hands parameters and title to the playlist, stores the settings and closes
 * the dialog with accept(). m_mode separates a single playlist (0) from a project (1); since the
 * two modes build different tabs, many methods test a control for null before they use it.
 */
#include "kespCExportWidget.h"

#include "kespCCheckBox.h"
#include "kespCComboBox.h"
#include "kespCConfigWriter.h"
#include "kespCExportFileNameValidator.h"
#include "kespCLineEdit.h"
#include "kespCLogService.h"
#include "kespCMessageBox.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCRadioButton.h"
#include "kespCSpinBox.h"
#include "kespCTabWidget.h"
#include "kespCTimeSpinBox.h"
#include "kespIConfig.h"
#include "kespIPlaylist.h"
#include "kespITagElement.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTime>
#include <QVBoxLayout>

namespace {
const QString COLON = QStringLiteral(":");

QString tabWidgetSheet()
{
    return QStringLiteral("QWidget{border-top-left-radius: 0px;border-top-right-radius: 5px;border-bottom-left-radius: 5px;"
                          "border-bottom-right-radius: 5px;}QTabWidget::pane {border: 0px;background-color: ")
           + kespLIGHTGREY + QStringLiteral(";}QTabWidget::tab-bar {alignment: left;}QTabBar::tab {color:") + kespBLUE
           + QStringLiteral(";background-color: white;border: 2px solid ") + kespLIGTHLIGHTGREY
           + QStringLiteral(";border-bottom-color: ") + kespLIGTHLIGHTGREY
           + QStringLiteral(";border-top-left-radius: 5px;border-top-right-radius: 5px;min-width: 18ex;padding: 4px;}"
                            "QTabBar::tab:hover {color:")
           + kespDARKBLUE + QStringLiteral(";}QTabBar::tab:selected {color:") + kespDARKBLUE
           + QStringLiteral(";border-color:") + kespDARKBLUE + QStringLiteral(";border-bottom-color: ") + kespLIGTHLIGHTGREY
           + QStringLiteral(";background: ") + kespLIGTHLIGHTGREY + QStringLiteral(";}QTabBar::tab:!selected {margin-top: 2px;}");
}

// A field that only displays a value: read-only and disabled, so it takes neither input nor focus.
// The parent widget owns it.
QLineEdit* summaryField(const QString& text, QWidget* parent)
{
    QLineEdit* field = new QLineEdit(text, parent);
    field->setReadOnly(true);
    field->setEnabled(false);
    field->setAlignment(Qt::AlignCenter);
    return field;
}

// Spin boxes hold a value to their range by themselves; a combo box given an
// index beyond its entries would be left without an entry (and the title card
// without a colour), so its index is held to the entries.
void setComboIndex(QComboBox* box, int index)
{
    // With three entries an index of 9 becomes 2, the last one. A negative index is not caught
    // here; setExportSettings() filters those out before it calls.
    if (box && box->count() > 0)
        box->setCurrentIndex(qMin(index, box->count() - 1));
}
} // namespace

kespCExportWidget::kespCExportWidget(kespIPlaylist* playlist, kespIConfig* config, QWidget* parent)
    : kespCDialogWidget(parent)
    , m_mode(0)
    , m_playlist(playlist)
    , m_config(config)
{
    setModal(true);
    // init() has to come first, because applyConfiguration() writes into the controls it makes and
    // createDialog() places the panel and the heading text it prepares. The tabs are chosen inside
    // init(), so m_mode must have its value by then.
    init();
    applyConfiguration(config);
    createDialog();
    m_fileNameEdit->setFocus();
}

kespCExportWidget::~kespCExportWidget()
{
    // Both are the dialog's own: the service keeps no pointer to the export
    // parameters, and the scene-information parameters hold a list of their
    // own.
    delete m_projectExportParams;
    delete m_categoryList;
}

// unmarkFileName() compares the field's current sheet with this text, so the result must be the
// same on each call.
QString kespCExportWidget::whiteFieldSheet()
{
    return QStringLiteral("QLineEdit {background-color: white;padding: 2px;border: 1px solid") + kespDARKBLUE
           + QStringLiteral(";border-radius: 5px;font: 12px;color:") + kespDARKBLUE + QStringLiteral(";}");
}

// The white field with the orange of a missing entry as its border.
QString kespCExportWidget::markedFieldSheet()
{
    return QStringLiteral("QLineEdit {background-color: white;padding: 2px;border: 1px solid") + kespORANGE
           + QStringLiteral(";border-radius: 5px;font: 12px;color:") + kespDARKBLUE + QStringLiteral(";}");
}

QString kespCExportWidget::pickerButtonSheet()
{
    return QStringLiteral("QPushButton {border-radius: 5px;background-color:") + kespBLUE + QStringLiteral(";color: white;}");
}

QString kespCExportWidget::tabPageSheet()
{
    return QStringLiteral("QWidget {background-color:") + kespLIGTHLIGHTGREY + QStringLiteral(";border: 0px solid")
           + kespDARKBLUE + QStringLiteral(";}");
}

QString kespCExportWidget::tabGroupBoxSheet()
{
    return QStringLiteral("QGroupBox {background-color:") + kespLIGTHLIGHTGREY
           + QStringLiteral(";border-radius: 5px;border: 1px solid ") + kespDARKBLUE + QStringLiteral(";}");
}

QString kespCExportWidget::getExportVideoFile() { return m_exportVideoFile; }

// The format follows from the text of the entry, not from its index, so the entries can be
// reordered without a change here. Without a format box the result is MP4; a text that matches
// none of the names falls through to MPEG.
kespIConstants::EXPORTVIDEOFORMAT kespCExportWidget::getExportVideoFormat()
{
    const QString text = m_formatBox ? m_formatBox->currentText() : QStringLiteral("MP4");
    if (text == QLatin1String("MP4"))
        return kespIConstants::EXPORT_MP4;
    if (text == QLatin1String("AVI"))
        return kespIConstants::EXPORT_AVI;
    if (text == QLatin1String("MOV"))
        return kespIConstants::EXPORT_MOV;
    if (text == QLatin1String("IPHONE"))
        return kespIConstants::EXPORT_IPHONE;
    if (text == QLatin1String("IPAD"))
        return kespIConstants::EXPORT_IPAD;
    return kespIConstants::EXPORT_MPEG;
}

bool kespCExportWidget::addPlaylistToExportVideo() { return m_addToExportVideo; }

QString kespCExportWidget::extensionOf(kespIConstants::EXPORTVIDEOFORMAT format)
{
    switch (format) {
    case kespIConstants::EXPORT_AVI: return QStringLiteral(".avi");
    case kespIConstants::EXPORT_MOV: return QStringLiteral(".mov");
    case kespIConstants::EXPORT_MPEG: return QStringLiteral(".mpg");
    // MP4 and the two device formats share this extension.
    default: return QStringLiteral(".mp4");
    }
}

// A negative time, such as the -1 of calcPlaybackTime() without a playlist, is shown as 00:00:00.
// From 24 hours on the text is empty, since a QTime cannot hold such a value. 303000 ms gives
// 00:05:03.
QString kespCExportWidget::exportTimeText(qint64 milliseconds)
{
    const qint64 ms = qMax<qint64>(0, milliseconds);
    const qint64 hours = ms / 3600000;
    if (hours >= 24)
        return QString();
    const QTime time(int(hours), int((ms / 60000) % 60), int((ms / 1000) % 60));
    return time.toString(QStringLiteral("hh:mm:ss"));
}

// Tries the wanted folder, then the user's movies folder, then home, and returns the first that
// exists or can be made, and is writable. The result can thus differ from the folder asked for,
// and callers must go on with what is returned.
QString kespCExportWidget::usableExportFolder(const QString& wanted)
{
    const QStringList candidates{wanted, QStandardPaths::writableLocation(QStandardPaths::MoviesLocation),
                                 QDir::homePath()};
    for (const QString& candidate : candidates) {
        if (candidate.trimmed().isEmpty())
            continue;
        // A relative path is taken from the home folder and not from the working directory, which
        // depends on how the program was started: "clips" becomes the folder clips in home. An
        // absolute path stays as it is.
        const QString path = QDir::cleanPath(QDir::fromNativeSeparators(QDir::home().absoluteFilePath(candidate)));
        // The root of a drive or file system is passed over even when it is writable.
        if (QDir(path).isRoot())
            continue;
        // The result of mkpath() is not needed, because the test below looks at the folder itself,
        // whether it was just made or was there before.
        QDir().mkpath(path);
        const QFileInfo info(path);
        if (info.isDir() && info.isWritable())
            return path;
        // Only the folder that was asked for is worth a warning; the others are fallbacks the user
        // did not choose.
        if (candidate == wanted) {
            kespCLogService log;
            log.createMessage(kespILogService::WARNING,
                              QStringLiteral("VideoExport: export folder ") + path
                                  + QStringLiteral(" cannot be made or written, another is used"));
        }
    }
    // Only when home itself is the root or unwritable.
    return QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}

void kespCExportWidget::applyConfiguration(kespIConfig* config)
{
    // The folder is settled even without a configuration, as the file chooser and
    // setExportTarget() start from it. An empty wish leads to the movies folder or home.
    m_exportFolder = usableExportFolder(config ? config->getDefaultVideoExportPath() : QString());
    if (!config)
        return;
    const QString titleBackground = config->getTitleBackgroundPath();
    // An empty path in the configuration leaves the field as it is. showPicturePath() accepts a
    // null field, so this also works when the tab with the splitter field has not been built.
    if (!titleBackground.isEmpty())
        showPicturePath(m_titleBackgroundEdit, titleBackground);
    const QString splitterBackground = config->getSplitterBackgroundPath();
    if (!splitterBackground.isEmpty())
        showPicturePath(m_splitterFileEdit, splitterBackground);
    // The dialog works on a copy, so changed controls reach the configuration only through
    // rememberSettings(). m_exportSettings then points to this copy, and getExportSettings()
    // writes into it.
    m_ownExportSettings = config->getExportSettings();
    setExportSettings(&m_ownExportSettings);
}

void kespCExportWidget::init()
{
    m_headingText = tr("Video-Export");
    m_mainPanel = new QGroupBox(this);
    m_mainPanel->setStyleSheet(QStringLiteral("QGroupBox {background-color: rgb(191,191,191);font: 12px;color: ")
                               + kespDARKBLUE + QStringLiteral(";border: 0px solid") + kespDARKBLUE
                               + QStringLiteral(";border-radius: 5px;}"));
    QVBoxLayout* panelLayout = new QVBoxLayout(m_mainPanel);

    QGridLayout* summary = new QGridLayout();
    // The summary fields are made before the tabs, because updateExportVideoTime(), which the tabs
    // connect to their controls, writes into m_exportTimeEdit.
    m_sceneCountEdit = summaryField(QString::number(calcNumOfTags()), this);
    m_sceneCountEdit->setObjectName(QStringLiteral("sceneCountEdit"));
    m_exportTimeEdit = summaryField(exportTimeText(calcPlaybackTime()), this);
    m_exportTimeEdit->setObjectName(QStringLiteral("exportTimeEdit"));
    addLabelledRows(summary, {{tr("Zu exportierende Szenen") + COLON, m_sceneCountEdit},
                              {tr("Wiedegabedauer aller Szenen") + COLON, m_exportTimeEdit}});
    panelLayout->addLayout(summary);
    panelLayout->addStretch();

    QGridLayout* settings = new QGridLayout();
    m_fileNameLabel = new QLabel(tr("Dateiname") + COLON, this);
    m_fileNameEdit = new kespCLineEdit(kespIConstants::LINEEDIT_FILENAME, this);
    m_fileNameEdit->setObjectName(QStringLiteral("fileNameEdit"));
    // The field is the parent of the validator and deletes it. The validator judges only what the
    // user enters, so acceptedFileName() tests the name again.
    m_fileNameEdit->setValidator(new kespCExportFileNameValidator(m_fileNameEdit));
    m_fileNameEdit->setMinimumWidth(250);
    m_fileNameEdit->setStyleSheet(whiteFieldSheet());
    // Any change of the text takes back the orange border, so the mark lasts until the user begins
    // to correct the name.
    connect(m_fileNameEdit, &QLineEdit::textChanged, this, &kespCExportWidget::unmarkFileName);

    m_qualityBox = new kespCComboBox(this);
    m_qualityBox->setObjectName(QStringLiteral("qualityBox"));
    m_qualityBox->addItems({tr("hohe Qualität (große Datei)"), tr("mittlere Qualität"), tr("niedrige Qualität (kleine Datei)")});
    // Medium quality is the default. It stands until applyConfiguration() finds a stored
    // "videoQuality".
    m_qualityBox->setCurrentIndex(1);

    m_formatLabel = new QLabel(tr("Videoformat") + COLON, this);
    m_formatBox = new kespCComboBox(this);
    m_formatBox->setObjectName(QStringLiteral("formatBox"));
    m_formatBox->addItems(EXPORTVIDEOFORMATS);
    m_formatBox->setCurrentIndex(m_formatBox->findText(QStringLiteral("MP4")));
    // Disabled and hidden, but still in use: getExportVideoFormat() reads the current entry, and
    // the box is among the controls that settingControls() saves and restores.
    m_formatBox->setEnabled(false);
    m_formatBox->hide();
    m_formatLabel->hide();

    settings->addWidget(m_fileNameLabel, 0, 0, Qt::AlignLeft);
    settings->addWidget(m_fileNameEdit, 0, 1, Qt::AlignLeft);
    // The 1 is the first row to fill: row 0 holds the file name, and the format label and box
    // follow in row 2.
    addLabelledRows(settings, {{tr("Videoqualität") + COLON, m_qualityBox}}, 1);
    settings->addWidget(m_formatLabel, 2, 0, Qt::AlignLeft);
    settings->addWidget(m_formatBox, 2, 1, Qt::AlignLeft);
    panelLayout->addLayout(settings);
    panelLayout->addStretch();

    m_tabWidget = new kespCTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("exportTabs"));
    // A project has no tab for repetitions, so the controls made in createOptionsTab() are absent
    // in that mode and their getters fall back to 0 or false.
    if (m_mode == 1) {
        m_tabWidget->addTab(createExportTypeTab(), tr("exportmodus"));
        m_tabWidget->addTab(createTitleTab(), tr("videotitel"));
        m_tabWidget->addTab(createDrawingsTab(), tr("zeichnungen/splitter"));
        m_tabWidget->addTab(createSzeneInfoTab(), tr("szeneninformationen"));
    } else {
        m_tabWidget->addTab(createOptionsTab(), tr("wiederholungen"));
        m_tabWidget->addTab(createTitleTab(), tr("videotitel"));
    }
    m_tabWidget->setStyleSheet(tabWidgetSheet());
    panelLayout->addWidget(m_tabWidget);
    panelLayout->addStretch();
}

// Puts the panel from init() between heading and buttons. The layouts make the frame the parent of
// what they take in, so these widgets are deleted along with the dialog.
void kespCExportWidget::createDialog()
{
    QHBoxLayout* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QGroupBox* frame = new QGroupBox(this);
    frame->setStyleSheet(QStringLiteral("QGroupBox {border: 2px solid ") + kespDARKBLUE
                         + QStringLiteral(";border-radius: 5px;background-color: rgb(191,191,191);}"));
    outer->addWidget(frame);
    QVBoxLayout* frameLayout = new QVBoxLayout(frame);

    QGroupBox* heading = new QGroupBox(frame);
    heading->setObjectName(QStringLiteral("titleGroupBox"));
    heading->setStyleSheet(QStringLiteral("QGroupBox {background-color: rgb(191,191,191);font: 12px;color: ") + kespDARKBLUE
                           + QStringLiteral(";border: 1px solid") + kespDARKBLUE + QStringLiteral(";border-radius: 5px;}"));
    QHBoxLayout* headingLayout = new QHBoxLayout(heading);
    QLabel* headingLabel = new QLabel(m_headingText, heading);
    headingLabel->setObjectName(QStringLiteral("titleLabel"));
    headingLayout->addWidget(headingLabel);
    frameLayout->addWidget(heading);
    frameLayout->addStretch();
    frameLayout->addWidget(m_mainPanel);

    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    m_cancelButton = new QPushButton(tr("abbrechen"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_exportButton = new QPushButton(tr("exportieren"), this);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    // The default button of a dialog answers the Enter key, so Enter starts the export.
    m_exportButton->setDefault(true);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    // Only a single playlist can be added to an export video, so a project dialog has no such
    // button.
    if (m_mode == 0) {
        m_addButton = new QPushButton(tr("zu exportvideo hinzufügen"), this);
        m_addButton->setObjectName(QStringLiteral("addButton"));
        buttons->addWidget(m_addButton, 0, Qt::AlignRight);
        buttons->addSpacing(10);
        connect(m_addButton, &QAbstractButton::clicked, this, &kespCExportWidget::createExportVideoPlaylist);
    }
    buttons->addWidget(m_exportButton, 0, Qt::AlignRight);
    frameLayout->addLayout(buttons);

    connect(m_exportButton, &QAbstractButton::clicked, this, &kespCExportWidget::createExportVideo);
    // Cancelling goes straight to reject(). Settings are saved in finishExport() alone, so changes
    // made before cancelling are not stored.
    connect(m_cancelButton, &QAbstractButton::clicked, this, &QDialog::reject);
}

// Makes a tab page with one or two framed boxes and passes the boxes back through the pointers;
// the caller then gives each box its layout. A null pointer means that this box is not wanted. The
// page owns the boxes.
QWidget* kespCExportWidget::createTabPage(QGroupBox** box, QGroupBox** secondBox)
{
    QWidget* page = new QWidget(this);
    page->setStyleSheet(tabPageSheet());
    QVBoxLayout* layout = new QVBoxLayout(page);
    for (QGroupBox** made : {box, secondBox}) {
        if (!made)
            continue;
        *made = new QGroupBox(page);
        (*made)->setStyleSheet(tabGroupBoxSheet());
        layout->addWidget(*made);
    }
    // The stretch takes up the spare height, so the boxes stay at the top when another tab is
    // taller.
    layout->addStretch();
    return page;
}

// Fills columns 0 and 1 of the grid with a new label and the given widget. The first pair goes to
// firstRow, the next one below it, so code that adds more cells by hand has to count on from
// there.
void kespCExportWidget::addLabelledRows(QGridLayout* grid, const QList<QPair<QString, QWidget*>>& rows, int firstRow)
{
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(new QLabel(rows.at(row).first, this), firstRow + row, 0, Qt::AlignLeft);
        grid->addWidget(rows.at(row).second, firstRow + row, 1, Qt::AlignLeft);
    }
}

QWidget* kespCExportWidget::createOptionsTab()
{
    QGroupBox* box = nullptr;
    QWidget* page = createTabPage(&box);
    QGridLayout* grid = new QGridLayout(box);

    m_repetitionsBox = new kespCSpinBox(this);
    m_repetitionsBox->setObjectName(QStringLiteral("repetitionsBox"));
    // 0 means no repetition: the scene itself is always part of the video, and the box counts the
    // additional copies.
    m_repetitionsBox->setRange(0, 4);
    m_repetitionsBox->setSuffix(QStringLiteral("x"));
    m_slowMotionBox = new kespCSpinBox(this);
    m_slowMotionBox->setObjectName(QStringLiteral("slowMotionBox"));
    m_slowMotionBox->setRange(0, 4);
    m_slowMotionBox->setSuffix(QStringLiteral("x"));
    m_slowMotionSpeedBox = new kespCComboBox(this);
    m_slowMotionSpeedBox->setObjectName(QStringLiteral("slowMotionSpeedBox"));
    // The index of the entry is what counts: it is saved as "slowMotion" and passed to
    // slowMotionFactor(). A new order of the entries would change the meaning of stored settings.
    m_slowMotionSpeedBox->addItems({tr("normal (1/2x)"), tr("langsam (1/4x)"), tr("sehr langsam (1/8x)")});
    m_slowMotionSpeedBox->setCurrentIndex(0);

    kespCRadioButton* slowMotionFirst = new kespCRadioButton(tr("[Szene, Zeitlupen, Wiederholungen]"), this);
    slowMotionFirst->setObjectName(QStringLiteral("slowMotionFirstButton"));
    kespCRadioButton* repetitionsFirst = new kespCRadioButton(tr("[Szene, Wiederholungen, Zeitlupen]"), this);
    repetitionsFirst->setObjectName(QStringLiteral("repetitionsFirstButton"));
    m_playOrderGroup = new QButtonGroup(this);
    m_playOrderGroup->setExclusive(true);
    // The ids are more than labels: showSlowMotionFirst() tests for 1, and the checked id is
    // stored as "slowMotionOrder". Swapping them would turn round the order that users have saved.
    m_playOrderGroup->addButton(slowMotionFirst, 1);
    m_playOrderGroup->addButton(repetitionsFirst, 0);
    slowMotionFirst->setChecked(true);

    addLabelledRows(grid, {{tr("Wiederholungen") + COLON, m_repetitionsBox},
                           {tr("Zeitlupen") + COLON, m_slowMotionBox},
                           {tr("Zeitlupengeschwindigkeit") + COLON, m_slowMotionSpeedBox},
                           {tr("Wiedergabereihenfolge") + COLON, slowMotionFirst}});
    // The four rows above fill 0 to 3, so the second choice stands in row 4, below the first and
    // without a label of its own.
    grid->addWidget(repetitionsFirst, 4, 1, Qt::AlignLeft);

    // Connected after the start values are set, so building the tab triggers no calculation.
    // Applying stored settings does trigger it, which brings the summary up to date while the
    // dialog is being made.
    connect(m_repetitionsBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &kespCExportWidget::updateExportVideoTime);
    connect(m_slowMotionBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &kespCExportWidget::updateExportVideoTime);
    connect(m_slowMotionSpeedBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &kespCExportWidget::updateExportVideoTime);
    return page;
}

QWidget* kespCExportWidget::createTitleTab()
{
    // The box is kept in a member because toggleFileFolderTitle() hides it when a project is not
    // exported as one video.
    QWidget* page = createTabPage(&m_titleBox);
    m_titleBox->setObjectName(QStringLiteral("titleCardBox"));
    QGridLayout* grid = new QGridLayout(m_titleBox);

    m_titleEdit = new kespCLineEdit(kespIConstants::LINEEDIT_PLAYLISTTITLE, this);
    m_titleEdit->setObjectName(QStringLiteral("titleEdit"));
    m_subTitleEdit = new kespCLineEdit(kespIConstants::LINEEDIT_PLAYLISTTITLE, this);
    m_subTitleEdit->setObjectName(QStringLiteral("subTitleEdit"));
    for (kespCLineEdit* field : {m_titleEdit, m_subTitleEdit}) {
        field->setMinimumWidth(250);
        field->setStyleSheet(whiteFieldSheet());
    }

    m_titleDurationBox = new kespCTimeSpinBox(this);
    m_titleDurationBox->setObjectName(QStringLiteral("titleDurationBox"));
    // In milliseconds, so the card lasts 10 seconds at most and 3 by default.
    // updateExportVideoTime() adds the value to the playing time without converting it.
    m_titleDurationBox->setRange(0, 10000);
    m_titleDurationBox->setValue(3000);

    m_titleColorBox = new kespCComboBox(this);
    m_titleColorBox->setObjectName(QStringLiteral("titleColorBox"));
    // getPlaylistTitle() compares the chosen text with these same translated words, so a wording
    // has to be changed in both places. Settings store the index, so new entries belong at the
    // end. Both points hold for the two alignment boxes as well.
    m_titleColorBox->addItems({tr("schwarz"), tr("weiß"), tr("rot"), tr("blau"), tr("grün"), tr("gelb")});
    m_titleColorBox->setCurrentIndex(0);
    m_titleHBox = new kespCComboBox(this);
    m_titleHBox->setObjectName(QStringLiteral("titleHBox"));
    m_titleHBox->addItems({tr("links"), tr("zentriert"), tr("rechts")});
    m_titleHBox->setCurrentIndex(1);
    m_titleVBox = new kespCComboBox(this);
    m_titleVBox->setObjectName(QStringLiteral("titleVBox"));
    m_titleVBox->addItems({tr("oben"), tr("zentriert"), tr("unten")});
    m_titleVBox->setCurrentIndex(0);
    // Room for the longest entry ("zentriert") beside the drop-down arrow.
    for (kespCComboBox* box : {m_titleColorBox, m_titleHBox, m_titleVBox})
        box->setMinimumWidth(120);

    m_titleBackgroundEdit = new kespCLineEdit(this);
    m_titleBackgroundEdit->setObjectName(QStringLiteral("titleBackgroundEdit"));
    m_titleBackgroundEdit->setMinimumWidth(300);
    m_titleBackgroundEdit->activateClearButton();
    m_titleBackgroundEdit->setStyleSheet(whiteFieldSheet());
    m_titleBackgroundButton = new QPushButton(QStringLiteral("..."), this);
    m_titleBackgroundButton->setObjectName(QStringLiteral("titleBackgroundButton"));
    m_titleBackgroundButton->setStyleSheet(pickerButtonSheet());

    m_sameBackgroundLabel = new QLabel(tr("Dieses Hintergrundbild für alle Titel:"), this);
    m_sameBackgroundBox = new kespCCheckBox(this);
    m_sameBackgroundBox->setObjectName(QStringLiteral("sameBackgroundBox"));
    // The check box is made in both modes but shown only for a project. While hidden it cannot be
    // ticked, so getTitleImageOverridePath() returns an empty path for a single playlist.
    if (m_mode != 1) {
        m_sameBackgroundLabel->hide();
        m_sameBackgroundBox->hide();
    }

    addLabelledRows(grid, {{tr("Titel:"), m_titleEdit},
                           {tr("Untertitel:"), m_subTitleEdit},
                           {tr("Anzeigedauer:"), m_titleDurationBox},
                           {tr("Textfarbe:"), m_titleColorBox},
                           {tr("Ausrichtung horizontal:"), m_titleHBox},
                           {tr("Ausrichtung vertikal:"), m_titleVBox},
                           {tr("Hintergrundbild für Titel:"), m_titleBackgroundEdit}});
    // The picture field is the seventh pair and so stands in row 6; its button goes beside it, and
    // row 7 is the next free one.
    grid->addWidget(m_titleBackgroundButton, 6, 2, Qt::AlignLeft);
    grid->addWidget(m_sameBackgroundLabel, 7, 0, Qt::AlignLeft);
    grid->addWidget(m_sameBackgroundBox, 7, 1, Qt::AlignLeft);

    connect(m_titleDurationBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &kespCExportWidget::updateExportVideoTime);
    // The title texts change the time too, because a card counts only once at least one of them
    // has been filled in.
    connect(m_titleEdit, &QLineEdit::textChanged, this, &kespCExportWidget::updateExportVideoTime);
    connect(m_subTitleEdit, &QLineEdit::textChanged, this, &kespCExportWidget::updateExportVideoTime);
    // Emptying the field, for instance with its clear button, also has to drop the full path that
    // is kept in the tool tip.
    connect(m_titleBackgroundEdit, &QLineEdit::textChanged, this, &kespCExportWidget::clearTitleImagePath);
    connect(m_titleBackgroundButton, &QAbstractButton::clicked, this, &kespCExportWidget::setTitleBackgroundPath);
    return page;
}

// -1 stands for a missing playlist, while a playlist without a tag list counts as 0 scenes.
int kespCExportWidget::calcNumOfTags()
{
    if (m_mode == 1)
        return calcProjectNumOfTags();
    if (!m_playlist)
        return -1;
    const QList<kespITagElement*>* tags = m_playlist->getTagList();
    return tags ? tags->size() : 0;
}

qint64 kespCExportWidget::calcPlaybackTime()
{
    if (m_mode == 1)
        return calcProjectPlaybackTime();
    if (!m_playlist)
        return -1;
    return m_playlist->getTotalPlaylistTime();
}

// Works out the time anew from the controls on each call instead of adjusting the previous result,
// so it can be called in any order and any number of times. Controls that do not exist count as 0,
// or as factor 2 for the speed.
qint64 kespCExportWidget::updateExportVideoTime()
{
    qint64 time = calcPlaybackTime();
    if (m_mode == 0 && m_playlist) {
        const qint64 repetitions = m_repetitionsBox ? m_repetitionsBox->value() : 0;
        const qint64 slowCopies = m_slowMotionBox ? m_slowMotionBox->value() : 0;
        const qint64 factor =
            m_slowMotionSpeedBox ? kespCPlaylistExportParams::slowMotionFactor(m_slowMotionSpeedBox->currentIndex()) : 2;
        // A repetition adds the playing time once, a slow-motion copy adds it factor times. 60 s
        // with 2 repetitions and 1 copy at factor 2 give 60 + 60 * (1 * 2 + 2) = 300 s; a card of
        // 3 s then makes it 303 s.
        time += time * (slowCopies * factor + repetitions);
    }
    // A project title card goes only before the one video of all chapters.
    const bool titleShown = m_mode == 0 || !m_allInOneButton || m_allInOneButton->isChecked();
    if (titleShown && m_titleEdit && m_subTitleEdit && m_titleDurationBox) {
        // The same condition as in getPlaylistTitle(), which gives a card without text the
        // duration 0. The two must agree, or the summary would differ from the video.
        const bool hasText = !m_titleEdit->text().isEmpty() || !m_subTitleEdit->text().isEmpty();
        if (hasText && m_titleDurationBox->value() > 0)
            time += m_titleDurationBox->value();
    }
    if (m_exportTimeEdit)
        m_exportTimeEdit->setText(exportTimeText(time));
    return time;
}

void kespCExportWidget::createExportVideo()
{
    if (m_mode == 1) {
        createProjectExportVideo();
        return;
    }
    const QString name = acceptedFileName(true);
    // acceptedFileName() has already marked the field and told the user why. The dialog stays
    // open, and the playlist has not been touched yet.
    if (name.isEmpty())
        return;
    const kespIConstants::EXPORTVIDEOFORMAT format = getExportVideoFormat();
    setExportTarget(name + extensionOf(format));

    if (m_playlist) {
        // Reads the controls once and gives the playlist a snapshot of them, so what the user
        // enters reaches the export through the playlist and not through the dialog.
        m_playlist->setPlaylistExportParams(new kespCPlaylistExportParams(format, getExportVideoQuality(),
                                                                          getExportSzeneLoop(), getExportSlowMotionValue(),
                                                                          getExportSlowMotionParam(), showSlowMotionFirst()));
        // The playlist takes the name without the extension, while the target file has it.
        m_playlist->setName(name);
        m_playlist->setPlaylistTitle(getPlaylistTitle());
    }
    finishExport();
}

// Returns the trimmed name, or an empty string as a sign to stop. With askForMissingName set to
// false a missing name is only marked in orange; a name with forbidden characters brings up a
// message in either case.
QString kespCExportWidget::acceptedFileName(bool askForMissingName)
{
    // Blanks at either end are invisible in the field and in a file manager.
    const QString name = m_fileNameEdit->text().trimmed();
    if (name.isEmpty()) {
        markFileName();
        if (askForMissingName)
            showMessage(tr("Bitte gib einen Dateinamen für die Exportdatei ein."));
        return QString();
    }
    // The validator guards typing and pasting; a text set by the program
    // (the file chooser) is checked here, so no name leaves the folder.
    if (!kespCExportFileNameValidator::isAcceptable(name)) {
        markFileName();
        showMessage(tr("Der Dateiname darf nur Buchstaben, Ziffern, Leerzeichen und die Zeichen _ + # - enthalten."));
        return QString();
    }
    return name;
}

void kespCExportWidget::setExportTarget(const QString& fileName)
{
    // Made again here: the folder may have gone while the dialog was open.
    m_exportFolder = usableExportFolder(m_exportFolder);
    m_exportVideoFile = QDir::fromNativeSeparators(m_exportFolder + QStringLiteral("/") + fileName);
}

// The common end of an export. The controls are read and the settings stored before accept() ends
// the dialog, so the results are complete by the time accepted() is emitted.
void kespCExportWidget::finishExport()
{
    createSceneInfoParams();
    rememberSettings();
    accept();
}

void kespCExportWidget::createExportVideoPlaylist()
{
    m_addToExportVideo = true;
    createExportVideo();
}

void kespCExportWidget::selectExportVideo()
{
    const QString extension = extensionOf(getExportVideoFormat());
    // The export never replaces a file, so the chooser does not ask about it.
    const QString chosen = QDir::fromNativeSeparators(
        QFileDialog::getSaveFileName(this, tr("Neues Video erstellen"), m_exportFolder,
                                     tr("Videodateien") + QStringLiteral(" (*") + extension + QStringLiteral(")"), nullptr,
                                     QFileDialog::DontConfirmOverwrite));
    // An empty result means that the chooser was cancelled; folder and name stay as they were.
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    QString name = info.fileName();
    // The dialog adds the extension itself.
    if (name.endsWith(extension, Qt::CaseInsensitive))
        name.chop(extension.size());
    // The chooser sets folder and name separately: the folder is checked at once, the name only
    // when the export is started.
    m_exportFolder = usableExportFolder(info.absolutePath());
    m_fileNameEdit->setText(name);
}

void kespCExportWidget::markFileName() { m_fileNameEdit->setStyleSheet(markedFieldSheet()); }

void kespCExportWidget::unmarkFileName()
{
    // This runs on every keystroke. The comparison avoids setting the same sheet again, which
    // would make Qt work out the style of the field anew each time.
    if (m_fileNameEdit->styleSheet() != whiteFieldSheet())
        m_fileNameEdit->setStyleSheet(whiteFieldSheet());
}

void kespCExportWidget::showMessage(const QString& text)
{
    kespCMessageBox box(text, nullptr);
    // exec() returns only when the user has closed the box, so the caller continues after the
    // message has been seen.
    box.exec();
}

void kespCExportWidget::rememberSettings()
{
    if (!m_config)
        return;
    // The map is passed by value of its content, so the configuration does not depend on the
    // dialog's pointer. When the configuration reports false, no writer is made and the file is
    // left alone.
    if (!m_config->setExportSettings(*getExportSettings()))
        return;
    // The writer logs a failure itself and leaves the old file in place.
    kespCConfigWriter writer(m_config);
}

// Makes a new title object on each call and leaves it to the caller, so it is not a plain getter.
// It is returned even when both texts are empty, then with duration 0.
kespCPlaylistTitle* kespCExportWidget::getPlaylistTitle()
{
    const QString mainTitle = m_titleEdit ? m_titleEdit->text() : QString();
    const QString subTitle = m_subTitleEdit ? m_subTitleEdit->text() : QString();
    qint64 duration = 0;
    // Without any text the duration stays 0, whatever the duration box says.
    if ((!mainTitle.isEmpty() || !subTitle.isEmpty()) && m_titleDurationBox)
        duration = m_titleDurationBox->value();

    const QString colorText = m_titleColorBox ? m_titleColorBox->currentText() : QString();
    // The title gets fixed English colour names, independent of the language of the dialog. The
    // name stays empty if the text matches none of the entries.
    QString color;
    if (colorText == tr("schwarz"))
        color = QStringLiteral("black");
    else if (colorText == tr("weiß"))
        color = QStringLiteral("white");
    else if (colorText == tr("rot"))
        color = QStringLiteral("red");
    else if (colorText == tr("blau"))
        color = QStringLiteral("blue");
    else if (colorText == tr("grün"))
        color = QStringLiteral("green");
    else if (colorText == tr("gelb"))
        color = QStringLiteral("yellow");

    const QString hText = m_titleHBox ? m_titleHBox->currentText() : QString();
    // The centre is the starting value, so it also applies when the box is missing; only the two
    // outer positions need a comparison. The vertical position works in the same way.
    QString hOrientation = QStringLiteral("center");
    if (hText == tr("links"))
        hOrientation = QStringLiteral("left");
    else if (hText == tr("rechts"))
        hOrientation = QStringLiteral("right");

    const QString vText = m_titleVBox ? m_titleVBox->currentText() : QString();
    QString vOrientation = QStringLiteral("center");
    if (vText == tr("oben"))
        vOrientation = QStringLiteral("top");
    else if (vText == tr("unten"))
        vOrientation = QStringLiteral("bottom");

    QString background;
    // The field shows only the file name; the full path is in the tool tip, put there by
    // showPicturePath(). An empty field means no picture.
    if (m_titleBackgroundEdit && !m_titleBackgroundEdit->text().isEmpty())
        background = m_titleBackgroundEdit->toolTip();

    return new kespCPlaylistTitle(mainTitle, subTitle, duration, color, hOrientation, vOrientation, background);
}

// The number grows as the quality falls: high gives 0, medium 4 and low 8. Without the box the
// result is that of high quality.
int kespCExportWidget::getExportVideoQuality()
{
    const int index = m_qualityBox ? m_qualityBox->currentIndex() : 0;
    if (index == 2)
        return 8;
    if (index == 1)
        return 4;
    return 0;
}

int kespCExportWidget::getExportSzeneLoop() { return m_repetitionsBox ? m_repetitionsBox->value() : 0; }
int kespCExportWidget::getExportSlowMotionValue() { return m_slowMotionBox ? m_slowMotionBox->value() : 0; }
int kespCExportWidget::getExportSlowMotionParam() { return m_slowMotionSpeedBox ? m_slowMotionSpeedBox->currentIndex() : 0; }
// Compares with the id given in createOptionsTab(). Without the group, as in a project, the answer
// is false.
bool kespCExportWidget::showSlowMotionFirst() { return m_playOrderGroup && m_playOrderGroup->checkedId() == 1; }

// Returns a picture path only while the check box for one common background is ticked; an empty
// string means that no picture is imposed on the titles.
QString kespCExportWidget::getTitleImageOverridePath()
{
    if (!m_sameBackgroundBox || !m_sameBackgroundBox->isChecked() || !m_titleBackgroundEdit)
        return QString();
    return m_titleBackgroundEdit->toolTip();
}

// The single table that both saving and restoring go through, so a new setting needs just one more
// row. Each row names a key and at most one control; if its tab was not built, all three pointers
// are null and the row is passed over. The keys are what stored settings are found by, so renaming
// one loses the saved value.
QList<kespCExportWidget::SettingControl> kespCExportWidget::settingControls() const
{
    return {{"videoFormat", m_formatBox, nullptr, nullptr},
            {"videoQuality", m_qualityBox, nullptr, nullptr},
            {"slowMotion", m_slowMotionSpeedBox, nullptr, nullptr},
            {"loop", nullptr, m_repetitionsBox, nullptr},
            {"slowMotionLoop", nullptr, m_slowMotionBox, nullptr},
            {"slowMotionOrder", nullptr, nullptr, m_playOrderGroup},
            {"titleDuration", nullptr, m_titleDurationBox, nullptr},
            {"titleColor", m_titleColorBox, nullptr, nullptr},
            {"textOriH", m_titleHBox, nullptr, nullptr},
            {"textOriV", m_titleVBox, nullptr, nullptr}};
}

QMap<QString, int>* kespCExportWidget::getExportSettings()
{
    // Without a map from setExportSettings() the dialog's own one is used, so the result is never
    // null.
    if (!m_exportSettings)
        m_exportSettings = &m_ownExportSettings;
    for (const SettingControl& control : settingControls()) {
        const QString key = QLatin1String(control.key);
        // Writes into the existing map and does not clear it. Keys whose controls are absent keep
        // their old values, so saving from a project dialog does not lose the repetition settings
        // of a single playlist.
        if (control.combo)
            m_exportSettings->insert(key, control.combo->currentIndex());
        else if (control.spin)
            m_exportSettings->insert(key, control.spin->value());
        else if (control.group)
            m_exportSettings->insert(key, control.group->checkedId());
    }
    return m_exportSettings;
}

void kespCExportWidget::setExportSettings(QMap<QString, int>* settings)
{
    if (!settings)
        return;
    // Only the pointer is kept, and getExportSettings() writes through it later. The map therefore
    // has to live as long as the dialog uses it.
    m_exportSettings = settings;
    for (const SettingControl& control : settingControls()) {
        // -1 stands for a key that is not in the map. Any negative value is skipped, also the -1
        // stored for a combo box or group without a selection, and the control keeps its present
        // state.
        const int value = settings->value(QLatin1String(control.key), -1);
        if (value < 0)
            continue;
        if (control.combo) {
            setComboIndex(control.combo, value);
        } else if (control.spin) {
            // A value outside the range is brought back by the spin box: 9 repetitions become 4.
            // The change also emits valueChanged(), which updates the playing time shown.
            control.spin->setValue(value);
        } else if (control.group) {
            // button() returns null for an unknown id, and the choice made earlier then stays.
            if (QAbstractButton* choice = control.group->button(value))
                choice->setChecked(true);
        }
    }
}

bool kespCExportWidget::containsDrawings()
{
    if (!m_playlist || !m_playlist->getTagList())
        return false;
    for (kespITagElement* tag : qAsConst(*m_playlist->getTagList())) {
        // One scene with drawings is enough, so the search ends at the first.
        if (tag && tag->hasDrawingObjects())
            return true;
    }
    return false;
}

void kespCExportWidget::choosePicture(kespCLineEdit* field, const QString& caption)
{
    if (!field)
        return;
    const QString start = QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    const QString chosen = QDir::fromNativeSeparators(QFileDialog::getOpenFileName(
        this, caption, start, tr("Bilddateien") + QStringLiteral(" (*.bmp *.jpg *.jpeg *.png)")));
    // A cancelled chooser gives an empty string, and the picture chosen before stays in place.
    if (!chosen.isEmpty())
        showPicturePath(field, chosen);
}

// The tool tip is the store for the full path, and the visible text is just the file name. Code
// that needs the picture has to read the tool tip.
void kespCExportWidget::showPicturePath(kespCLineEdit* field, const QString& path)
{
    if (!field)
        return;
    field->setToolTip(path);
    field->setText(QFileInfo(path).fileName());
}

void kespCExportWidget::clearPicturePath(kespCLineEdit* field)
{
    // Called on each change of the text but acts only on an empty field, so the path set by
    // showPicturePath() survives the change of text that follows it.
    if (field && field->text().isEmpty())
        field->setToolTip(QString());
}

void kespCExportWidget::setTitleBackgroundPath() { choosePicture(m_titleBackgroundEdit, tr("Hintergrundbild für Titel wählen")); }
void kespCExportWidget::setSplitterFilePath() { choosePicture(m_splitterFileEdit, tr("Bilddatei für Videosplitter wählen")); }
void kespCExportWidget::clearTitleImagePath() { clearPicturePath(m_titleBackgroundEdit); }
void kespCExportWidget::clearSplitterImagePath() { clearPicturePath(m_splitterFileEdit); }

void kespCExportWidget::toggleFileFolderTitle()
{
    // These controls exist only in a dialog that offers the choice between one video and several;
    // elsewhere there is nothing to switch.
    if (!m_allInOneButton || !m_fileNameLabel)
        return;
    const bool oneVideo = m_allInOneButton->isChecked();
    // One video needs a file name, several videos a folder to put them in. The same field takes
    // both.
    m_fileNameLabel->setText(oneVideo ? tr("Dateiname:") : tr("Ordnername:"));
    if (m_titleBox)
        m_titleBox->setVisible(oneVideo);
    // Hiding the title box takes the card out of the time, and showing it puts it back: with a
    // card of 3 s the summary changes by 3 s.
    updateExportVideoTime();
}

// Notes can be put on a splitter only where there is one, so this option depends on the splitter
// box.
void kespCExportWidget::toggleTagNotesBox()
{
    if (!m_splitterBox || !m_notesOnSplitterBox)
        return;
    if (m_splitterBox->isChecked()) {
        m_notesOnSplitterBox->setCheckable(true);
    } else {
        // Unticked while it is still checkable, because a Qt button ignores setChecked() once it
        // is not. In this order a change of state is also signalled to whatever is connected.
        m_notesOnSplitterBox->setChecked(false);
        m_notesOnSplitterBox->setCheckable(false);
    }
}
