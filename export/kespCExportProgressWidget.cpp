/*
 * Runs the modal dialog that accompanies a video export: first a page with a progress ring and the
 * facts of the export, at the end a page with the result. The public constructors delegate to one
 * that takes either a single playlist or a list, estimates the ring's maximum, builds the progress
 * page and then puts the frame and button around it. The exporting code drives the ring through
 * the increment and value methods. Success and failure both end in showMessage, which swaps the
 * page and turns the cancel button into one that accepts.
 */
#include "kespCExportProgressWidget.h"

#include "ProgressCircle.h"
#include "kespCExportSzeneInfoParams.h"
#include "kespCIconFactory.h"
#include "kespCPixmapLabel.h"
#include "kespCScreenService.h"
#include "kespIPlaylist.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

kespCExportProgressWidget::kespCExportProgressWidget(QString exportVideoFile, kespIPlaylist *playlist,
                                                     qint64 exportVideoTime,
                                                     kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat,
                                                     QWidget *parent)
    : kespCExportProgressWidget(exportVideoFile, playlist, nullptr, exportVideoTime, exportVideoFormat, parent)
{
}

// The list's address is handed on, not a copy. The methods here read it only while the dialog is
// being constructed.
kespCExportProgressWidget::kespCExportProgressWidget(QString exportVideoFile, QList<kespIPlaylist *> &playlists,
                                                     qint64 exportVideoTime,
                                                     kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat,
                                                     QWidget *parent)
    : kespCExportProgressWidget(exportVideoFile, nullptr, &playlists, exportVideoTime, exportVideoFormat, parent)
{
}

// If both sources were set, the single playlist would win in initProgressbar and init; with
// neither, the step count stays 0 and the scene field empty.
kespCExportProgressWidget::kespCExportProgressWidget(const QString &exportVideoFile, kespIPlaylist *playlist,
                                                     QList<kespIPlaylist *> *playlists, qint64 exportVideoTime,
                                                     kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat,
                                                     QWidget *parent)
    : kespCDialogWidget(parent),
      exportVideoFile(exportVideoFile),
      playlist(playlist),
      playlistList(playlists),
      exportVideoFormat(exportVideoFormat),
      exportVideoTime(exportVideoTime)
{
    setModal(true);
    // The order matters: init places the ring made by initProgressbar in its row, and createDialog
    // uses the title text and content box made by init. Swapping them would use members not yet
    // set.
    initProgressbar();
    init();
    createDialog();
}

// Nothing is deleted by hand: the widgets are created with the dialog as parent, so Qt destroys
// them with it. The playlists are not the dialog's to delete.
kespCExportProgressWidget::~kespCExportProgressWidget() = default;

void kespCExportProgressWidget::initProgressbar()
{
    progressCircle = new ProgressCircle(this);
    qint64 steps = 0;
    qint64 time = 0;
    if (playlist) {
        steps = playlist->getExportSteps();
        time = playlist->getTotalExportVideoTime();
    } else if (playlistList) {
        for (kespIPlaylist *entry : qAsConst(*playlistList)) {
            if (!entry)
                continue;
            // In a list, each playlist counts one step more than it reports: three playlists of 10
            // steps make 33. Null entries add nothing.
            steps += entry->getExportSteps() + 1;
            time += entry->getTotalExportVideoTime();
        }
    }
    // Room for the steps the service reports beyond the playlist's count,
    // more for long videos.
    progressCircle->setMaximum(int((double(time) / 5700000.0 + 1.6) * double(steps)));
}

void kespCExportProgressWidget::incrementProgressValue()
{
    // The ring never fills up: the service may report more steps than the
    // estimate.
    if (progressCircle->maximum() - progressCircle->value() <= 1) {
        // The maximum is raised before the value moves on, so a gap remains: at 15 of 16 the
        // maximum becomes 18 and the value 16.
        progressCircle->setMaximum(progressCircle->maximum() + 2);
        qDebug() << "progressBarExtended";
    }
    progressCircle->setValue(progressCircle->value() + 1);
}

// Sets the value as given, without the extension that incrementProgressValue makes, so the caller
// has to keep it within the estimated maximum.
void kespCExportProgressWidget::setProgressValue(int value)
{
    progressCircle->setValue(value);
}

void kespCExportProgressWidget::startAutoIncrementation()
{
    progressCircle->startAutomode();
}

// Builds the progress page inside the content box. The title is only stored here; createDialog
// shows it.
void kespCExportProgressWidget::init()
{
    pages = new QStackedWidget(this);
    titleText = tr("Videoszenen werden exportiert") + QStringLiteral("...");
    contentGroupBox = new QGroupBox(this);
    contentGroupBox->setStyleSheet(QStringLiteral("QGroupBox {background-color: rgb(191,191,191);font: ") + FONTSIZESTR_12px
                                   + QStringLiteral(";color: ") + kespDARKBLUE + QStringLiteral(";border: 0px solid")
                                   + kespDARKBLUE + QStringLiteral(";border-radius: 5px;}"));

    auto *scenesLabel = new QLabel(tr("Exportierte Szenen:"), this);
    auto *durationLabel = new QLabel(tr("Wiedegabedauer:"), this);
    auto *fileLabel = new QLabel(tr("Export-Videodatei:"), this);

    auto *scenesField = new QLineEdit(this);
    if (playlist) {
        // A playlist without a tag list counts as 0 scenes.
        scenesField->setText(QString::number(playlist->getTagList() ? playlist->getTagList()->size() : 0));
    } else if (playlistList) {
        // The scenes of all playlists are added up, so 3 and 5 show as 8; null playlists and
        // missing tag lists are passed over.
        int scenes = 0;
        for (kespIPlaylist *entry : qAsConst(*playlistList)) {
            if (entry && entry->getTagList())
                scenes += entry->getTagList()->size();
        }
        scenesField->setText(QString::number(scenes));
    }
    // Shows the time given to the constructor, not the sum that initProgressbar takes from the
    // playlists.
    auto *durationField = new QLineEdit(kespCExportSzeneInfoParams::toClockText(exportVideoTime), this);
    for (QLineEdit *field : {scenesField, durationField}) {
        field->setAlignment(Qt::AlignCenter);
        field->setReadOnly(true);
        field->setEnabled(false);
    }

    const QString nativeFile = QDir::toNativeSeparators(exportVideoFile);
    // QFileInfo splits paths at "/", so native separators are converted first. On Windows
    // "D:\out\game.mp4" shows as "game.mp4", and the tooltip carries the full path, which appears
    // even though the field is disabled.
    auto *fileField = new QLineEdit(QFileInfo(QDir::fromNativeSeparators(exportVideoFile)).fileName(), this);
    fileField->setToolTip(nativeFile);
    fileField->setMinimumWidth(250);
    fileField->setStyleSheet(QStringLiteral("QLineEdit {background-color: white;padding: 2px;border: 1px solid") + kespDARKBLUE
                             + QStringLiteral(";border-radius: 5px;font: ") + FONTSIZESTR_12px + QStringLiteral(";color:")
                             + kespDARKBLUE + QStringLiteral(";}"));
    fileField->setReadOnly(true);
    fileField->setEnabled(false);

    auto *grid = new QGridLayout();
    grid->addWidget(scenesLabel, 0, 0, Qt::AlignLeft);
    grid->addWidget(scenesField, 0, 1, Qt::AlignLeft);
    grid->addWidget(durationLabel, 1, 0, Qt::AlignLeft);
    grid->addWidget(durationField, 1, 1, Qt::AlignLeft);
    grid->addWidget(fileLabel, 2, 0, Qt::AlignLeft);
    grid->addWidget(fileField, 2, 1, Qt::AlignLeft);

    auto *row = new QHBoxLayout();
    row->addWidget(progressCircle, 0, Qt::AlignLeft);
    row->addSpacing(30);
    row->addLayout(grid);
    row->addStretch();

    // As the first page added to the stack it becomes the current one by itself. Its layout takes
    // over the ring and the fields, so a page change hides them together.
    auto *progressPage = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(progressPage);
    pageLayout->addLayout(row);
    pageLayout->addStretch();
    pages->addWidget(progressPage);

    auto *contentLayout = new QVBoxLayout(contentGroupBox);
    contentLayout->addWidget(pages, 1);
}

// Needs init to have run. The title box and the button are kept as members because showMessage
// changes them later.
void kespCExportProgressWidget::createDialog()
{
    titleGroupBox = new QGroupBox(this);
    titleGroupBox->setObjectName(QStringLiteral("titleGroupBox"));
    titleGroupBox->setStyleSheet(QStringLiteral("QGroupBox {background-color: rgb(191,191,191);font: ") + FONTSIZESTR_12px
                                 + QStringLiteral(";color: ") + kespDARKBLUE + QStringLiteral(";border: 1px solid")
                                 + kespDARKBLUE + QStringLiteral(";border-radius: 5px;}"));
    auto *titleLayout = new QHBoxLayout(titleGroupBox);
    auto *titleLabel = new QLabel(titleText, this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLayout->addWidget(titleLabel);

    cancelButton = new QPushButton(tr("abbrechen"), this);
    // Not the dialog's default while the export runs: a Return still held or
    // repeated from the export dialog would otherwise cancel the export.
    cancelButton->setAutoDefault(false);
    // Nor does it take the focus: Space, the program's play/pause key, would
    // press it. A click, Esc or closing the window cancels.
    cancelButton->setFocusPolicy(Qt::NoFocus);
    auto *buttonRow = new QHBoxLayout();
    buttonRow->addStretch();
    buttonRow->addWidget(cancelButton);

    auto *mainLayout = new QVBoxLayout();
    mainLayout->addWidget(titleGroupBox);
    mainLayout->addStretch();
    mainLayout->addWidget(contentGroupBox);
    mainLayout->addSpacing(20);
    mainLayout->addLayout(buttonRow);

    auto *outer = new QGroupBox(this);
    outer->setStyleSheet(QStringLiteral("QGroupBox {border: 2px solid") + kespDARKBLUE
                         + QStringLiteral(";border-radius: 5px;background-color: rgb(191,191,191);}"));
    outer->setAttribute(Qt::WA_TranslucentBackground);
    outer->setWindowFlags(outer->windowFlags() | Qt::FramelessWindowHint);
    outer->setLayout(mainLayout);

    auto *dialogLayout = new QHBoxLayout(this);
    dialogLayout->setContentsMargins(0, 0, 0, 0);
    dialogLayout->addWidget(outer);

    // Ends the dialog with the Rejected result, as Esc does; none of the methods here stops the
    // export itself.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds a page with an icon and the text, but does not show it: the caller has to add it to the
// stack. Success and failure get the same exclamation icon.
QWidget *kespCExportProgressWidget::initMessage(const QString &text)
{
    kespCIconFactory icons;
    auto *icon = new kespCPixmapLabel(this);
    icon->setPixmap(QPixmap(icons.getButtonIconFile(kespIIconFactory::EXCLAMATION)));
    kespCScreenService screen;
    const int side = screen.calculateSize(0.05, QStringLiteral("width"));
    icon->setMaximumSize(side, side);

    auto *label = new QLabel(text, this);
    label->setStyleSheet(QStringLiteral("QLabel {font: 16px;}"));
    label->setAlignment(Qt::AlignCenter);

    auto *row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(5);
    row->addWidget(label, 1, Qt::AlignCenter);
    row->addStretch();
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->addStretch();
    column->addLayout(row, 1);
    column->addStretch();
    return page;
}

// Meant as the last step of an export: each call adds another page and another connection to
// accept.
void kespCExportProgressWidget::showMessage(QString text)
{
    QWidget *page = initMessage(text);
    titleGroupBox->hide();
    cancelButton->setText(tr("ok"));
    // Return may press the button now that there is no export left to cancel. Its focus policy is
    // unchanged, so Space still does not.
    cancelButton->setDefault(true);
    // Without this, one click would call reject as well as accept. Esc still gives Rejected, even
    // after a success.
    disconnect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::accept);
    // Adding a page does not switch to it while another is current, and only a page already in the
    // stack can be made current, so both calls are needed in this order.
    pages->addWidget(page);
    pages->setCurrentWidget(page);
}

void kespCExportProgressWidget::showSuccessMessage()
{
    showMessage(tr("ExportVideo wurde erfolgreich erstellt."));
}

void kespCExportProgressWidget::showFailMessage()
{
    showFailMessage(QString());
}

// The cause, if there is one, becomes a third line below the general text; an empty one adds no
// blank line.
void kespCExportProgressWidget::showFailMessage(const QString &cause)
{
    QString text = tr("Export abgebrochen oder") + QStringLiteral("\n") + tr("Fehler beim Erstellen des Exportvideos.");
    if (!cause.isEmpty())
        text += QStringLiteral("\n") + cause;
    showMessage(text);
}
