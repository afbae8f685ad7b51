#ifndef KESPCEXPORTPROGRESSWIDGET_H
#define KESPCEXPORTPROGRESSWIDGET_H

#include <QList>
#include <QString>

#include "kespCDialogWidget.h"
#include "kespIConstants.h"

class QGroupBox;
class QPushButton;
class QStackedWidget;
class ProgressCircle;
class kespIPlaylist;

// The modal dialog that stands on the screen while an export runs: scene
// count, expected playing time and target file, a ring that moves on by one
// for every progress step of the export service, and "abbrechen", which
// rejects the dialog (the main view connects rejected() to the service's
// cancelExport()). It can turn into a result page with an icon, a text and
// "ok". The playlists belong to the caller and must outlive the dialog.
class kespCExportProgressWidget : public kespCDialogWidget
{
    Q_OBJECT
public:
    kespCExportProgressWidget(QString exportVideoFile, kespIPlaylist* playlist, qint64 exportVideoTime,
                              kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat, QWidget* parent = nullptr);
    // A project export; the dialog keeps a pointer to the caller's list.
    kespCExportProgressWidget(QString exportVideoFile, QList<kespIPlaylist*>& playlists, qint64 exportVideoTime,
                              kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat, QWidget* parent = nullptr);
    ~kespCExportProgressWidget() override;

    void showMessage(QString text);
    void showSuccessMessage();
    void showFailMessage();
    // The same with a line below that says why, when the cause is known
    // (an empty cause shows the two lines alone).
    void showFailMessage(const QString &cause);

public slots:
    void incrementProgressValue();
    void setProgressValue(int value);
    void startAutoIncrementation();

private:
    // What both constructors do; one of playlist and playlists is given.
    kespCExportProgressWidget(const QString& exportVideoFile, kespIPlaylist* playlist, QList<kespIPlaylist*>* playlists,
                              qint64 exportVideoTime, kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat,
                              QWidget* parent);
    void initProgressbar();
    void init();
    void createDialog();
    QWidget* initMessage(const QString& text);

    QStackedWidget* pages = nullptr;
    QGroupBox* titleGroupBox = nullptr;
    QString exportVideoFile;
    kespIPlaylist* playlist = nullptr;
    QList<kespIPlaylist*>* playlistList = nullptr;
    kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat;
    qint64 exportVideoTime;
    ProgressCircle* progressCircle = nullptr;
    QPushButton* cancelButton = nullptr;
    QString titleText;
    QGroupBox* contentGroupBox = nullptr;
};

#endif // KESPCEXPORTPROGRESSWIDGET_H
