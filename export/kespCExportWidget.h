#ifndef KESPCEXPORTWIDGET_H
#define KESPCEXPORTWIDGET_H

#include <QList>
#include <QMap>
#include <QString>

#include "kespCDialogWidget.h"
#include "kespIConstants.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class kespCAbstractDatatype;
class kespCCheckListWidget;
class kespCComboBox;
class kespCExportSzeneInfoParams;
class kespCLineEdit;
class kespCPlaylistExportParams;
class kespCPlaylistTitle;
class kespCSpinBox;
class kespCTabWidget;
class kespCTimeSpinBox;
class kespICategory;
class kespIConfig;
class kespIPlaylist;

// The modal settings dialog before an export. In single mode it is built for
// one playlist; "exportieren" writes the chosen export parameters, the file
// name as the playlist's name and a new title card into the playlist, keeps
// the target path for the caller and accepts. With a configuration, the
// dialog starts from its export folder, title background and remembered
// choices, and an accepted export stores the choices back into the
// configuration and its file.
//
// The project mode collects the settings of an export of several playlists
// (chapters) for the project constructor of kespCStableExportService: one
// video, one video per chapter or one per scene, a project title card,
// drawings, splitter cards and scene information. It uses the same frame,
// the title tab and the settings map; its own tabs and export live in
// kespCExportWidgetProject.cpp. The playlists are not changed.
class kespCExportWidget : public kespCDialogWidget
{
    Q_OBJECT
public:
    // Single mode. config and parent may be null; the playlist stays the
    // caller's and must outlive the dialog.
    kespCExportWidget(kespIPlaylist* playlist, kespIConfig* config, QWidget* parent = nullptr);
    // Project mode. categories (a carrier of a category list, kind 1), config
    // and parent may be null; the list, its playlists and the categories stay
    // the caller's and must outlive the dialog.
    kespCExportWidget(QList<kespIPlaylist*>* playlists, kespCAbstractDatatype* categories, kespIConfig* config,
                      QWidget* parent = nullptr);
    ~kespCExportWidget() override;

    kespCExportWidget(const kespCExportWidget&) = delete;
    kespCExportWidget& operator=(const kespCExportWidget&) = delete;

    // The target built by the last successful "exportieren"; empty before.
    // In project mode a file for export type 0, else a folder.
    QString getExportVideoFile();
    kespIConstants::EXPORTVIDEOFORMAT getExportVideoFormat();
    // True once "zu exportvideo hinzufügen" was pressed; never cleared.
    bool addPlaylistToExportVideo();
    // The folder the target goes into: never the file-system root.
    QString getExportFolder() const { return m_exportFolder; }

    // A new title card from the title tab; the caller owns it.
    kespCPlaylistTitle* getPlaylistTitle();
    // 0 high, 4 medium, 8 low.
    int getExportVideoQuality();
    int getExportSzeneLoop();
    int getExportSlowMotionValue();
    int getExportSlowMotionParam();
    bool showSlowMotionFirst();
    QString getTitleImageOverridePath();

    // The ten remembered choices, written into the held map. Without a map
    // given by setExportSettings the dialog uses one of its own, which lives
    // as long as the dialog.
    QMap<QString, int>* getExportSettings();
    // Keeps the map (no copy; it stays the caller's) and sets the controls
    // from it: negative or missing values are skipped, the others are held
    // to each control's range. Null changes nothing.
    void setExportSettings(QMap<QString, int>* settings);

    // Project mode, after "exportieren": format and quality for all chapters
    // (null before; it belongs to the dialog, the service reads it when it is
    // built) and the export type (0 one video, 1 a video per chapter, 2 a
    // video per scene).
    kespCPlaylistExportParams* getExportParams() { return m_projectExportParams; }
    int getExportInOneVideoFlag() { return m_exportType; }
    // Drawing length in ms: 3000 without the drawings tab, -1 when drawings
    // are off.
    qint64 getDrawingsTime();
    // Splitter length in ms, -1 when splitters are off or absent.
    qint64 getSplitterTime();
    // Full path of the splitter picture; empty for none.
    QString getSplitterImagePath();
    bool showNotesOnSplitter();

    // Scene information burnt into the scenes: made by "exportieren" from the
    // scene-information tab (so never in single mode); null when nothing is
    // to be shown. A new run frees the earlier parameters. The caller hands
    // them to the export service, which then owns them.
    void createSceneInfoParams();
    kespCExportSzeneInfoParams* getSceneInfoParams() { return m_sceneInfoParams; }
    // True when a tag element of the playlist holds drawings.
    bool containsDrawings();

    // Expected length of the export as "hh:mm:ss"; empty for a day or more.
    static QString exportTimeText(qint64 milliseconds);
    // The folder an export goes into: the wanted one, else the user's video
    // folder, else home; the first that exists or can be made and is
    // writable, never the file-system root. Creates it when missing.
    static QString usableExportFolder(const QString& wanted);
    // Extension of a format, with its dot (".mp4" for anything unknown).
    static QString extensionOf(kespIConstants::EXPORTVIDEOFORMAT format);

public slots:
    qint64 updateExportVideoTime();

private slots:
    void selectExportVideo();
    void createExportVideo();
    void createExportVideoPlaylist();
    void setSplitterFilePath();
    void setTitleBackgroundPath();
    void toggleFileFolderTitle();
    void toggleTagNotesBox();
    void clearSplitterImagePath();
    void clearTitleImagePath();
    void unmarkFileName();

private:
    void init();
    void createDialog();
    void applyConfiguration(kespIConfig* config);
    QWidget* createOptionsTab();
    QWidget* createTitleTab();
    // A tab page with one styled group box (two with secondBox), top aligned.
    QWidget* createTabPage(QGroupBox** box, QGroupBox** secondBox = nullptr);
    // Label and control in columns 0 and 1, a row each from firstRow on.
    void addLabelledRows(QGridLayout* grid, const QList<QPair<QString, QWidget*>>& rows, int firstRow = 0);
    // The trimmed file name, or empty after the field is marked and the
    // user told why (for a missing name only with askForMissingName).
    QString acceptedFileName(bool askForMissingName);
    // The target: fileName in the export folder, made again if it is gone.
    void setExportTarget(const QString& fileName);
    // Scene information, remembered choices, and the dialog accepted.
    void finishExport();
    // A remembered choice: its key and the one control that holds it.
    struct SettingControl
    {
        const char* key;
        QComboBox* combo;
        QSpinBox* spin;
        QButtonGroup* group;
    };
    // The ten remembered choices in their stored order.
    QList<SettingControl> settingControls() const;
    int calcNumOfTags();
    qint64 calcPlaybackTime();
    void markFileName();
    void rememberSettings();
    void choosePicture(kespCLineEdit* field, const QString& caption);
    static void showPicturePath(kespCLineEdit* field, const QString& path);
    static void clearPicturePath(kespCLineEdit* field);
    static void showMessage(const QString& text);
    static QString whiteFieldSheet();
    static QString markedFieldSheet();
    static QString pickerButtonSheet();
    static QString tabPageSheet();
    static QString tabGroupBoxSheet();

    // Project mode (kespCExportWidgetProject.cpp).
    QWidget* createExportTypeTab();
    QWidget* createDrawingsTab();
    QWidget* createSzeneInfoTab();
    int calcProjectNumOfTags();
    qint64 calcProjectPlaybackTime();
    void createProjectExportVideo();

    int m_mode = 0;
    kespIPlaylist* m_playlist = nullptr;
    QList<kespIPlaylist*>* m_playlistList = nullptr;
    kespCPlaylistExportParams* m_projectExportParams = nullptr;
    QList<kespICategory*>* m_categoryList = nullptr;
    kespCExportSzeneInfoParams* m_sceneInfoParams = nullptr;
    QMap<QString, int>* m_exportSettings = nullptr;
    QString m_exportFolder;
    QString m_exportVideoFile;
    kespIConfig* m_config = nullptr;
    QMap<QString, int> m_ownExportSettings;

    // Main panel and frame.
    QLineEdit* m_sceneCountEdit = nullptr;
    QLineEdit* m_exportTimeEdit = nullptr;
    QLabel* m_fileNameLabel = nullptr;
    kespCLineEdit* m_fileNameEdit = nullptr;
    kespCComboBox* m_qualityBox = nullptr;
    QLabel* m_formatLabel = nullptr;
    kespCComboBox* m_formatBox = nullptr;
    kespCTabWidget* m_tabWidget = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QString m_headingText;
    QGroupBox* m_mainPanel = nullptr;
    bool m_addToExportVideo = false;
    int m_exportType = 0;

    // Repetition tab.
    kespCSpinBox* m_repetitionsBox = nullptr;
    kespCSpinBox* m_slowMotionBox = nullptr;
    kespCComboBox* m_slowMotionSpeedBox = nullptr;
    QButtonGroup* m_playOrderGroup = nullptr;

    // Title tab.
    QGroupBox* m_titleBox = nullptr;
    kespCLineEdit* m_titleEdit = nullptr;
    kespCLineEdit* m_subTitleEdit = nullptr;
    kespCTimeSpinBox* m_titleDurationBox = nullptr;
    kespCComboBox* m_titleColorBox = nullptr;
    kespCComboBox* m_titleHBox = nullptr;
    kespCComboBox* m_titleVBox = nullptr;
    kespCLineEdit* m_titleBackgroundEdit = nullptr;
    QPushButton* m_titleBackgroundButton = nullptr;
    QLabel* m_sameBackgroundLabel = nullptr;
    QCheckBox* m_sameBackgroundBox = nullptr;

    // Project tabs: export type, drawings and splitter, scene information.
    QButtonGroup* m_exportTypeGroup = nullptr;
    QAbstractButton* m_allInOneButton = nullptr;
    QCheckBox* m_showDrawingsBox = nullptr;
    kespCTimeSpinBox* m_drawingsTimeBox = nullptr;
    QCheckBox* m_splitterBox = nullptr;
    QCheckBox* m_notesOnSplitterBox = nullptr;
    kespCTimeSpinBox* m_splitterTimeBox = nullptr;
    kespCLineEdit* m_splitterFileEdit = nullptr;
    QPushButton* m_splitterFileButton = nullptr;
    kespCTimeSpinBox* m_overlayDurationBox = nullptr;
    QCheckBox* m_numberingBox = nullptr;
    QCheckBox* m_videoTimeBox = nullptr;
    QCheckBox* m_titleSubtitleBox = nullptr;
    QCheckBox* m_notesBox = nullptr;
    kespCCheckListWidget* m_categoryCheckList = nullptr;
};

#endif // KESPCEXPORTWIDGET_H
