// The export dialog in single mode, driven by keys and clicks: what
// "exportieren" writes into the playlist, the expected length, the file-name
// rules, the export folder and the choices kept in the main configuration.
#include "kespCConfig.h"
#include "kespCConfigLoader.h"
#include "kespCExportFileNameValidator.h"
#include "kespCExportWidget.h"
#include "kespCMessageBox.h"
#include "kespCPlaylist.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespTestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {
// A playlist of one scene, as the main view builds it for a marked range.
struct OneScene
{
    // The scene starts 5 s into the video and not at 0, so a length wrongly counted from the start
    // of the video would show.
    explicit OneScene(qint64 sceneMs = 10000)
        : video(QStringLiteral("/videos/Spiel.mp4"))
        , tag(&video, new kespCTagId(1), 5000, 5000 + sceneMs, nullptr, QString(), false)
        , playlist(1, QString(), &video, new QList<kespITagElement*>{&tag})
    {
    }
    // The order matters: the tag points to the video and the playlist to both, so they are built
    // in this order and destroyed in reverse. The dialog in turn keeps a pointer to the playlist,
    // so a OneScene has to be declared before its dialog.
    kespCVideo video;
    kespCTagElement tag;
    kespCPlaylist playlist;
};

// Finds a widget at any depth by its object name and type. These names tie the tests to the
// dialog: after a renaming the warning says which one is missing, before the null pointer is used.
template <typename T> T* child(QWidget* dialog, const char* name)
{
    T* widget = dialog->findChild<T*>(QLatin1String(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

// Closes every message box as soon as it shows and keeps its texts; answers
// file choosers with `chooseFile` (an empty answer cancels); after the
// deadline rejects the export dialogs still open, so exec() always returns.
class ModalWatch : public QObject
{
public:
    // Create one before execWith(): a click that opens a message box or a chooser blocks the
    // script until that window closes, and only the timer here, which keeps running in the
    // window's own event loop, closes it.
    explicit ModalWatch(int deadlineMs = 10000)
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { closeWhatIsOpen(); });
        m_poll.start();
        m_deadline.setSingleShot(true);
        // Only sets a flag; the next poll does the closing, so all windows are closed in one
        // place.
        QObject::connect(&m_deadline, &QTimer::timeout, this, [this] { m_expired = true; });
        m_deadline.start(deadlineMs);
    }

    // What the tests read after exec(): the texts of each message box, in the order they appeared.
    QStringList messages;
    // May be changed between two choosers; it is read at the moment a chooser is answered.
    QString chooseFile;
    int choosers = 0;
    // Class names of unexpected dialogs, and a note for a chooser that did not accept its answer.
    // A test that compares this with an empty list also finds windows it did not foresee.
    QStringList others;

private:
    void closeWhatIsOpen()
    {
        // The special kinds are asked for before the plain QDialog, which would match a file
        // chooser and the export dialog as well and close them as unexpected.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            if (auto* box = qobject_cast<kespCMessageBox*>(widget)) {
                QStringList texts;
                for (QLabel* label : box->findChildren<QLabel*>()) {
                    if (!label->text().isEmpty())
                        texts << label->text();
                }
                // Empty labels are left out, so a box with a single text gives exactly that text
                // and can be compared without a separator.
                messages << texts.join(QLatin1Char('|'));
                box->done(QDialog::Accepted);
            } else if (auto* chooser = qobject_cast<QFileDialog*>(widget)) {
                // A chooser that stays open after its answer is given up. The
                // static choosers live on the stack: a later one may have the
                // address of an earlier one, whose pointer is null by then.
                m_answered.removeAll(QPointer<QFileDialog>());
                if (m_answered.contains(QPointer<QFileDialog>(chooser))) {
                    others << QStringLiteral("chooser kept open");
                    chooser->reject();
                    continue;
                }
                // Noted before it is answered, so that a chooser still visible at the next poll is
                // recognised and rejected instead of being answered again and again.
                m_answered << chooser;
                ++choosers;
                if (chooseFile.isEmpty()) {
                    chooser->reject();
                } else {
                    chooser->selectFile(chooseFile);
                    // accept() is protected in QFileDialog but public in QDialog. The call is
                    // virtual, so the chooser still runs its own version, with its checks of the
                    // chosen file.
                    static_cast<QDialog*>(chooser)->accept();
                }
            } else if (qobject_cast<kespCExportWidget*>(widget)) {
                // Until the deadline the export dialog is left alone; the poll would otherwise
                // close the very window under test.
                if (m_expired)
                    static_cast<QDialog*>(widget)->reject();
            } else if (auto* other = qobject_cast<QDialog*>(widget)) {
                // Nothing else should open; closed all the same, and named.
                others << QString::fromLatin1(other->metaObject()->className());
                other->reject();
            }
        }
    }

    QTimer m_poll;
    QTimer m_deadline;
    bool m_expired = false;
    // A QPointer turns null when its dialog is destroyed, so an old entry cannot be mistaken for a
    // new chooser at the same address.
    QList<QPointer<QFileDialog>> m_answered;
};

// Runs exec() with `script` started once the dialog is up; checks belong
// after exec() returns.
int execWith(kespCExportWidget& dialog, const std::function<void()>& script)
{
    // The timer fires only when the event loop of exec() runs. A check that fails inside the
    // script leaves just the lambda, not the test, which is why the tests store what they see in
    // variables and compare it later.
    QTimer::singleShot(0, &dialog, [&dialog, script] {
        QTRY_VERIFY(dialog.isVisible());
        script();
    });
    // 1 when the dialog was accepted, 0 when it was rejected, be it by a key, by the script or by
    // the watch.
    return dialog.exec();
}

// Types the text key by key; characters beyond ASCII arrive as the text of
// a key without a key code, as an input method sends them.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        // keyClick() with a char knows ASCII only. NUL takes the other way too, as there is no key
        // for it.
        if (ch.unicode() > 0 && ch.unicode() < 128)
            QTest::keyClick(widget, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void clickKey(QWidget* widget, Qt::Key key, int times = 1)
{
    // Each press moves a spin box by one step or a combo box by one entry, so the counts in the
    // tests are distances from the value shown at first.
    for (int i = 0; i < times; ++i)
        QTest::keyClick(widget, key);
}

QString readAll(const QString& path)
{
    // A file that cannot be opened gives the same empty string as an empty one; tests that care
    // about the difference check that the file exists.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

class TestExportWidget : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void cleanupTestCase();

    void emptyNameStaysOpenThenChoicesGoIntoPlaylist();
    void keys_data();
    void keys();
    void addToExportVideoKeepsFlag();
    void programmaticNameIsCheckedToo();

    void expectedLength_data();
    void expectedLength();

    void refusedNames_data();
    void refusedNames();
    void acceptedNames_data();
    void acceptedNames();

    void targetWithoutConfiguration();
    void exportFolder_data();
    void exportFolder();
    void chosenFileGivesNameAndFolder();

    void titleCardDefaultsAndText();
    void titleBackgroundChooseAndClear();

    void freshSettings();
    void settingsFromConfiguration_data();
    void settingsFromConfiguration();
    void settingsRoundTripThroughConfigFile();

private:
    // One dialog for the tables that only type into its file-name field.
    QLineEdit* sharedFileNameField();
    // Declared before the dialog and so destroyed after it, since the dialog points into this
    // scene's playlist.
    std::unique_ptr<OneScene> m_sharedScene;
    std::unique_ptr<kespCExportWidget> m_sharedDialog;
};

// Runs after every test and every data row.
void TestExportWidget::cleanup()
{
    // The clear button's fade animation deletes itself later, from the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An accepted dialog may have stored its choices; without the removal they would be the
    // defaults of the next test that reads the configuration.
    QFile::remove(kespCConfigLoader::mainConfigFilePath());
}

void TestExportWidget::cleanupTestCase()
{
    // First the dialog, then the scene it points to. Both go here rather than with the test
    // object, so that the deletions they post can still be carried out below.
    m_sharedDialog.reset();
    m_sharedScene.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds the dialog at the first call and keeps it for all later rows, which saves a dialog per
// name. Only the field is reset, so a test using it must leave the other controls alone.
QLineEdit* TestExportWidget::sharedFileNameField()
{
    if (!m_sharedDialog) {
        m_sharedScene.reset(new OneScene());
        m_sharedDialog.reset(new kespCExportWidget(&m_sharedScene->playlist, nullptr, nullptr));
    }
    QLineEdit* field = child<QLineEdit>(m_sharedDialog.get(), "fileNameEdit");
    field->clear();
    return field;
}

// Two attempts in one dialog: without a name nothing may change, and with a name every choice must
// reach the playlist. The controls are moved by keys from their defaults, so the expected values
// also depend on those defaults.
void TestExportWidget::emptyNameStaysOpenThenChoicesGoIntoPlaylist()
{
    OneScene scene;
    // If the playlist still returns this pointer after the refused attempt, its parameters were
    // not replaced.
    kespCPlaylistExportParams* oldParams = scene.playlist.getPlaylistExportParams();
    kespCExportWidget dialog(&scene.playlist, nullptr, nullptr);
    ModalWatch watch;

    bool openAfterEmpty = false;
    bool paramsKeptAfterEmpty = false;
    // The start value differs from the empty path expected later, so a script that never ran
    // cannot pass.
    QString pathAfterEmpty = QStringLiteral("unset");
    const int result = execWith(dialog, [&] {
        // Returns only after the watch has closed the message box, so the next lines see the
        // dialog as it is after the refusal.
        QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
        openAfterEmpty = dialog.isVisible();
        paramsKeptAfterEmpty = scene.playlist.getPlaylistExportParams() == oldParams;
        pathAfterEmpty = dialog.getExportVideoFile();

        typeText(child<QLineEdit>(&dialog, "fileNameEdit"), QStringLiteral("Angriff 1"));
        clickKey(child<QComboBox>(&dialog, "qualityBox"), Qt::Key_Down);
        clickKey(child<QSpinBox>(&dialog, "repetitionsBox"), Qt::Key_Up, 2);
        clickKey(child<QSpinBox>(&dialog, "slowMotionBox"), Qt::Key_Up);
        clickKey(child<QComboBox>(&dialog, "slowMotionSpeedBox"), Qt::Key_Down);
        QTest::mouseClick(child<QAbstractButton>(&dialog, "repetitionsFirstButton"), Qt::LeftButton);
        // The title fields are on the second tab, which is brought to the front as a user would do
        // before typing there.
        child<QTabWidget>(&dialog, "exportTabs")->setCurrentIndex(1);
        typeText(child<QLineEdit>(&dialog, "titleEdit"), QStringLiteral("Angriff (2. HZ)"));
        typeText(child<QLineEdit>(&dialog, "subTitleEdit"), QStringLiteral("gegen Köln"));
        // One step is a second: 3000 ms become 4000.
        clickKey(child<QSpinBox>(&dialog, "titleDurationBox"), Qt::Key_Up);
        clickKey(child<QComboBox>(&dialog, "titleColorBox"), Qt::Key_Down, 2);
        clickKey(child<QComboBox>(&dialog, "titleHBox"), Qt::Key_Down);
        clickKey(child<QComboBox>(&dialog, "titleVBox"), Qt::Key_Down, 2);
        QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
    });

    QCOMPARE(watch.messages, QStringList{QStringLiteral("Bitte gib einen Dateinamen für die Exportdatei ein.")});
    QVERIFY(openAfterEmpty);
    // Refusing a name must leave the playlist as it was, not half filled with the new choices.
    QVERIFY(paramsKeptAfterEmpty);
    QCOMPARE(pathAfterEmpty, QString());

    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!dialog.addPlaylistToExportVideo());
    QCOMPARE(dialog.getExportVideoFile(), dialog.getExportFolder() + QStringLiteral("/Angriff 1.mp4"));
    QCOMPARE(dialog.getExportVideoFormat(), kespIConstants::EXPORT_MP4);
    QCOMPARE(scene.playlist.getName(), QStringLiteral("Angriff 1"));
    kespCPlaylistExportParams* params = scene.playlist.getPlaylistExportParams();
    QCOMPARE(params->getExportVideoFormat(), kespIConstants::EXPORT_MP4);
    QCOMPARE(params->getExportQuality(), 8);
    QCOMPARE(params->getRepeatNumber(), 2);
    QCOMPARE(params->getSlowMotionNumber(), 1);
    QCOMPARE(params->getSlowMotionParam(), 1);
    QCOMPARE(params->showSlowMotionFirst(), false);
    kespCPlaylistTitle* title = scene.playlist.getPlaylistTitle();
    QCOMPARE(title->getMainTitle(), QStringLiteral("Angriff (2. HZ)"));
    QCOMPARE(title->getSubTitle(), QStringLiteral("gegen Köln"));
    QCOMPARE(title->getDuration(), qint64(4000));
    QCOMPARE(title->getColor(), QStringLiteral("red"));
    QCOMPARE(title->getHorientation(), QStringLiteral("right"));
    QCOMPARE(title->getVorientation(), QStringLiteral("bottom"));
    QCOMPARE(title->getTitleImagePath(), QString());
    QVERIFY(!dialog.getSceneInfoParams());
    // 10 s + 10 s * (1 * 4 + 2) + 4 s of title, as the caller reads it.
    QCOMPARE(dialog.updateExportVideoTime(), qint64(74000));
    QCOMPARE(scene.playlist.getTotalExportVideoTime(), qint64(74000));
}

// The column result is the value of exec(), 1 for accepted and 0 for rejected, and messages is the
// number of message boxes.
void TestExportWidget::keys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("messages");

    QTest::newRow("Return exports") << "Konter" << int(Qt::Key_Return) << 1 << 0;
    QTest::newRow("Enter exports") << "Konter" << int(Qt::Key_Enter) << 1 << 0;
    // Ends with 0 like Escape, because the script itself rejects the dialog left open; only the
    // message tells the two cases apart.
    QTest::newRow("Return without name stays") << "" << int(Qt::Key_Return) << 0 << 1;
    QTest::newRow("Escape cancels") << "Konter" << int(Qt::Key_Escape) << 0 << 0;
}

void TestExportWidget::keys()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(int, messages);

    OneScene scene;
    kespCPlaylistExportParams* oldParams = scene.playlist.getPlaylistExportParams();
    kespCExportWidget dialog(&scene.playlist, nullptr, nullptr);
    ModalWatch watch(3000);
    const int got = execWith(dialog, [&] {
        QLineEdit* field = child<QLineEdit>(&dialog, "fileNameEdit");
        typeText(field, name);
        QTest::keyClick(field, Qt::Key(key));
        // Without this a dialog that rightly stays open would hold up exec() until the deadline of
        // the watch.
        if (dialog.isVisible())
            dialog.reject();
    });

    QCOMPARE(got, result);
    QCOMPARE(watch.messages.size(), messages);
    if (result == 1) {
        QCOMPARE(QFileInfo(dialog.getExportVideoFile()).fileName(), name + QStringLiteral(".mp4"));
        QCOMPARE(scene.playlist.getName(), name);
    } else {
        QCOMPARE(dialog.getExportVideoFile(), QString());
        // A dialog that was not accepted must give no path and leave the playlist's parameters
        // alone.
        QVERIFY(scene.playlist.getPlaylistExportParams() == oldParams);
    }
}

// The wish to add the playlist is set by its own button and must outlast a refused name: the first
// click fails for want of a name, the second goes to the plain export button, and the flag still
// has to be set at the end.
void TestExportWidget::addToExportVideoKeepsFlag()
{
    OneScene scene;
    kespCExportWidget dialog(&scene.playlist, nullptr, nullptr);
    ModalWatch watch;
    bool flagAfterEmpty = false;
    const int result = execWith(dialog, [&] {
        QTest::mouseClick(child<QPushButton>(&dialog, "addButton"), Qt::LeftButton);
        flagAfterEmpty = dialog.addPlaylistToExportVideo();
        typeText(child<QLineEdit>(&dialog, "fileNameEdit"), QStringLiteral("Abwehr"));
        QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
    });
    QCOMPARE(watch.messages.size(), 1);
    QVERIFY(flagAfterEmpty);
    QCOMPARE(result, 1);
    QVERIFY(dialog.addPlaylistToExportVideo());
    QCOMPARE(scene.playlist.getName(), QStringLiteral("Abwehr"));
}

// A text the program puts into the field passes no validator; the path is
// built only from a name that stays in the folder.
void TestExportWidget::programmaticNameIsCheckedToo()
{
    OneScene scene;
    kespCExportWidget dialog(&scene.playlist, nullptr, nullptr);
    ModalWatch watch(3000);
    bool openAfterBadName = false;
    const int result = execWith(dialog, [&] {
        QLineEdit* field = child<QLineEdit>(&dialog, "fileNameEdit");
        // setText() is not checked by the validator of a QLineEdit, so only the dialog's own check
        // when exporting stands between this name and a path outside the folder.
        field->setText(QStringLiteral("../../etc/Angriff"));
        QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
        openAfterBadName = dialog.isVisible();
        // The blanks around the name pass the check but must not reach the file name: the path
        // ends in "Angriff 2.mp4".
        field->setText(QStringLiteral("  Angriff 2  "));
        QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
    });
    QCOMPARE(watch.messages.size(), 1);
    QVERIFY(watch.messages.first().startsWith(QStringLiteral("Der Dateiname darf nur")));
    QVERIFY(openAfterBadName);
    QCOMPARE(result, 1);
    QCOMPARE(dialog.getExportVideoFile(), dialog.getExportFolder() + QStringLiteral("/Angriff 2.mp4"));
}

void TestExportWidget::expectedLength_data()
{
    // The expected length is the scene times (1 + repetitions + slowCopies * factor), with the
    // factor 2, 4 or 8 for speed 0, 1 or 2, plus titleMs if there is a title or a subtitle. Column
    // shown is the text in the field.
    QTest::addColumn<qint64>("sceneMs");
    QTest::addColumn<int>("repetitions");
    QTest::addColumn<int>("slowCopies");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subTitle");
    QTest::addColumn<int>("titleMs");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QString>("shown");

    // The title time of 3000 ms is set but does not count, as there is no text for a card.
    QTest::newRow("plain scene") << qint64(10000) << 0 << 0 << 0 << "" << "" << 3000 << qint64(10000) << "00:00:10";
    QTest::newRow("2 repetitions, 1 at 1/4") << qint64(10000) << 2 << 1 << 1 << "" << "" << 3000 << qint64(70000)
                                             << "00:01:10";
    QTest::newRow("same with a title") << qint64(10000) << 2 << 1 << 1 << "Titel" << "" << 3000 << qint64(73000)
                                       << "00:01:13";
    QTest::newRow("subtitle alone counts") << qint64(10000) << 0 << 0 << 0 << "" << "Sub" << 5000 << qint64(15000)
                                           << "00:00:15";
    QTest::newRow("title of 0 s adds nothing") << qint64(10000) << 0 << 0 << 0 << "Titel" << "" << 0 << qint64(10000)
                                               << "00:00:10";
    QTest::newRow("1 at 1/2") << qint64(10000) << 0 << 1 << 0 << "" << "" << 3000 << qint64(30000) << "00:00:30";
    // 10 s * (1 + 4 + 4 * 8) = 370 s, or 6 minutes 10.
    QTest::newRow("all at most, 1/8") << qint64(10000) << 4 << 4 << 2 << "" << "" << 3000 << qint64(370000)
                                      << "00:06:10";
    // Only the display cuts off the fraction; the length returned keeps its 1999 ms.
    QTest::newRow("milliseconds dropped") << qint64(1999) << 0 << 0 << 0 << "" << "" << 3000 << qint64(1999)
                                          << "00:00:01";
    QTest::newRow("last second of a day") << qint64(86399000) << 0 << 0 << 0 << "" << "" << 3000 << qint64(86399000)
                                          << "23:59:59";
    // The scene of 12 hours and its repetition make exactly 24 hours, one second past the last
    // length the field can show. The length returned is still right.
    QTest::newRow("a day shows nothing") << qint64(43200000) << 1 << 0 << 0 << "" << "" << 3000 << qint64(86400000)
                                         << "";
}

void TestExportWidget::expectedLength()
{
    QFETCH(qint64, sceneMs);
    QFETCH(int, repetitions);
    QFETCH(int, slowCopies);
    QFETCH(int, speed);
    QFETCH(QString, title);
    QFETCH(QString, subTitle);
    QFETCH(int, titleMs);
    QFETCH(qint64, expected);
    QFETCH(QString, shown);

    OneScene scene(sceneMs);
    kespCExportWidget dialog(&scene.playlist, nullptr, nullptr);
    QLineEdit* display = child<QLineEdit>(&dialog, "exportTimeEdit");
    // Before any change the field shows the scene alone, so the dialog must work out the length
    // when it opens and not only when a control moves.
    QCOMPARE(display->text(), kespCExportWidget::exportTimeText(sceneMs));

    child<QSpinBox>(&dialog, "repetitionsBox")->setValue(repetitions);
    child<QSpinBox>(&dialog, "slowMotionBox")->setValue(slowCopies);
    child<QComboBox>(&dialog, "slowMotionSpeedBox")->setCurrentIndex(speed);
    child<QSpinBox>(&dialog, "titleDurationBox")->setValue(titleMs);
    typeText(child<QLineEdit>(&dialog, "titleEdit"), title);
    typeText(child<QLineEdit>(&dialog, "subTitleEdit"), subTitle);

    // The display follows the controls by itself.
    QCOMPARE(display->text(), shown);
    // Asking for the length works it out again and returns it in milliseconds; neither the value
    // nor the text may differ from what the controls had already brought about.
    QCOMPARE(dialog.updateExportVideoTime(), expected);
    QCOMPARE(display->text(), shown);
}

// Each row breaks one rule of the file name. The control and separator characters have rows of
// their own because they are easily missed: many of them cannot be seen in the field.
void TestExportWidget::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("separator") << "spiel/angriff";
    QTest::newRow("parent folder") << "..";
    QTest::newRow("leading dot") << ".versteckt";
    QTest::newRow("own extension") << "Angriff.mp4";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("drive colon") << "C:";
    QTest::newRow("tab") << "Angriff\t1";
    QTest::newRow("line feed") << "Angriff\n1";
    QTest::newRow("carriage return") << "Angriff\r";
    QTest::newRow("vertical tab") << "a\vb";
    // Put together from QChar, because a byte such as 0x85 in a plain literal would be read as
    // UTF-8 and not give the character meant.
    QTest::newRow("next line") << QStringLiteral("a") + QChar(0x85) + QStringLiteral("b");
    QTest::newRow("no-break space") << QStringLiteral("a") + QChar(0xa0) + QStringLiteral("b");
    QTest::newRow("line separator") << QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b");
    QTest::newRow("escape") << QStringLiteral("a") + QChar(0x1b);
    // A string of one NUL character. Written as a plain literal it would end before it began and
    // test the empty name instead.
    QTest::newRow("nul") << QString(QChar(0));
    // One character too many; the 63 that are still allowed are among the accepted names.
    QTest::newRow("64 characters") << QString(64, QLatin1Char('f'));
    QTest::newRow("wildcard") << "Angriff*";
    QTest::newRow("quote") << "\"Angriff\"";
}

// Neither typing nor pasting gets such a name into the field.
void TestExportWidget::refusedNames()
{
    QFETCH(QString, name);
    QLineEdit* field = sharedFileNameField();

    QVERIFY(!kespCExportFileNameValidator::isAcceptable(name));
    // validate() takes its arguments by reference and may change them, hence the copy and the
    // variable for the cursor.
    QString text = name;
    int pos = 0;
    QCOMPARE(field->validator()->validate(text, pos), QValidator::Invalid);
    // Goes through the validator in one go, as pasting does: the whole text is refused and the
    // field stays empty.
    field->insert(name);
    QCOMPARE(field->text(), QString());
    // Control characters are left out here, since as key presses they would act as keys or
    // shortcuts and not as text.
    if (!name.contains(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")))) {
        typeText(field, name);
        // Typed key by key, a name may get in as far as it is allowed: of the 64 characters, 63
        // stay. So the field need not be empty, only different from the full name.
        QVERIFY(field->text() != name);
    }
}

void TestExportWidget::acceptedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("words") << "Angriff 1";
    QTest::newRow("umlauts") << "Spiel gegen Köln_2 Übung ß";
    QTest::newRow("signs") << "a+b#c-d";
    // The longest name allowed, before the dialog adds the extension.
    QTest::newRow("63 characters") << QString(63, QLatin1Char('f'));
}

void TestExportWidget::acceptedNames()
{
    QFETCH(QString, name);
    QLineEdit* field = sharedFileNameField();
    QVERIFY(kespCExportFileNameValidator::isAcceptable(name));
    // The validator sees every beginning of the name as well, such as "Spiel " with its blank at
    // the end. If it called one of them invalid, that character would be dropped and the
    // comparison would fail.
    typeText(field, name);
    QCOMPARE(field->text(), name);
}

// Without a configuration the folder is the user's video folder, made when
// missing; a file of the same name there stays as it is.
void TestExportWidget::targetWithoutConfiguration()
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QVERIFY(!videos.isEmpty());
    // Deletes the video folder with all it holds, so the test has to run with a home folder of its
    // own. The dialog must then make the folder anew.
    QDir(videos).removeRecursively();

    OneScene scene;
    kespCExportWidget dialog(&scene.playlist, nullptr, nullptr);
    ModalWatch watch(3000);
    const int result = execWith(dialog, [&] {
        typeText(child<QLineEdit>(&dialog, "fileNameEdit"), QStringLiteral("Angriff 1"));
        QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
    });
    QCOMPARE(result, 1);
    const QFileInfo target(dialog.getExportVideoFile());
    QCOMPARE(target.absolutePath(), QDir::cleanPath(videos));
    // The root would be a folder that exists too, so it is ruled out by name, and the last check
    // ties the target to the home folder.
    QVERIFY(!QDir(target.absolutePath()).isRoot());
    QVERIFY(target.dir().exists());
    QVERIFY(QFileInfo(target.absolutePath()).isWritable());
    QVERIFY(target.absolutePath().startsWith(QDir::homePath() + QStringLiteral("/")));

    // A second export of the same name: the dialog only names the target.
    {
        // The inner block closes the file and so writes its text out before the second dialog
        // opens.
        QFile existing(target.absoluteFilePath());
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("earlier export");
    }
    kespCExportWidget again(&scene.playlist, nullptr, nullptr);
    const int secondResult = execWith(again, [&] {
        typeText(child<QLineEdit>(&again, "fileNameEdit"), QStringLiteral("Angriff 1"));
        QTest::mouseClick(child<QPushButton>(&again, "exportButton"), Qt::LeftButton);
    });
    QCOMPARE(secondResult, 1);
    QCOMPARE(again.getExportVideoFile(), target.absoluteFilePath());
    // Naming a target that exists is no reason to touch it: the dialog neither empties nor
    // replaces the file.
    QCOMPARE(readAll(target.absoluteFilePath()), QStringLiteral("earlier export"));
}

void TestExportWidget::exportFolder_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected"); // "videos": the user's video folder
    QTest::addColumn<bool>("viaDialog");

    const QString home = QDir::homePath();
    QTest::newRow("configured") << home + "/Exporte" << home + "/Exporte" << true;
    QTest::newRow("configured, missing deeper") << home + "/a/b/Exporte" << home + "/a/b/Exporte" << false;
    // The path is cleaned before use: ".." takes back "Exporte", and the slash at the end goes.
    QTest::newRow("configured, unclean") << home + "/Exporte/../Export2/" << home + "/Export2" << false;
    QTest::newRow("empty") << "" << "videos" << false;
    QTest::newRow("blank") << "   " << "videos" << false;
    QTest::newRow("root") << "/" << "videos" << true;
    // Cleaned, this path is the root, so the check for the root has to come after the cleaning.
    QTest::newRow("root, spelled long") << "/tmp/.." << "videos" << false;
    // Nothing can be created below /proc, so making the folder fails and the video folder is used
    // instead.
    QTest::newRow("cannot be made") << "/proc/kesp/Exporte" << "videos" << false;
    QTest::newRow("a file, not a folder") << home + "/ein-file" << "videos" << false;
}

void TestExportWidget::exportFolder()
{
    QFETCH(QString, wanted);
    QFETCH(QString, expected);
    QFETCH(bool, viaDialog);
    // Made for every row, though only the last one names it; a file in the place of the folder
    // must count as unusable.
    QFile file(QDir::homePath() + QStringLiteral("/ein-file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The row holds only a marker, and the real path of the user's video folder is put in its
    // place here.
    if (expected == QLatin1String("videos"))
        expected = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));

    const QString got = kespCExportWidget::usableExportFolder(wanted);
    QCOMPARE(got, expected);
    // The function does more than choose a path: the folder it returns must exist, even where the
    // rows name several missing levels.
    QVERIFY(QFileInfo(got).isDir());

    if (viaDialog) {
        // The dialog takes the configured folder the same way.
        kespCConfig config;
        config.setDefaultVideoExportPath(wanted);
        OneScene scene;
        kespCExportWidget dialog(&scene.playlist, &config, nullptr);
        QCOMPARE(dialog.getExportFolder(), expected);
    }
}

// The chooser gives the name without the extension the dialog adds itself,
// and its folder.
void TestExportWidget::chosenFileGivesNameAndFolder()
{
    const QString folder = QDir::homePath() + QStringLiteral("/Stick/Analyse");
    QVERIFY(QDir().mkpath(folder));
    OneScene scene;
    kespCExportWidget dialog(&scene.playlist, nullptr, nullptr);
    ModalWatch watch;
    // The upper-case extension checks that ".MP4" is cut off as well; otherwise the file would be
    // called "Konter.MP4.mp4" or the name be refused for its dot.
    watch.chooseFile = folder + QStringLiteral("/Konter.MP4");
    const int result = execWith(dialog, [&] {
        // The slot is called by name. Both sides live in the same thread, so it runs at once and
        // returns when the chooser has closed, before the click on the export button.
        QMetaObject::invokeMethod(&dialog, "selectExportVideo");
        QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
    });
    // Empty only if the chooser closed at its first answer and no other dialog opened.
    QCOMPARE(watch.others, QStringList());
    QCOMPARE(watch.choosers, 1);
    QCOMPARE(result, 1);
    QCOMPARE(child<QLineEdit>(&dialog, "fileNameEdit")->text(), QStringLiteral("Konter"));
    // The folder of the chosen file replaces the default one, and the extension is the dialog's
    // own.
    QCOMPARE(dialog.getExportVideoFile(), folder + QStringLiteral("/Konter.mp4"));
}

void TestExportWidget::titleCardDefaultsAndText()
{
    OneScene scene;
    kespCExportWidget dialog(&scene.playlist, nullptr, nullptr);
    // Every call builds a new card from the current state of the controls and leaves it to the
    // caller, hence the smart pointer and the second call after the changes.
    std::unique_ptr<kespCPlaylistTitle> card(dialog.getPlaylistTitle());
    QCOMPARE(card->getMainTitle(), QString());
    QCOMPARE(card->getDuration(), qint64(0)); // the box shows 3 s, but there is no text
    QCOMPARE(card->getColor(), QStringLiteral("black"));
    QCOMPARE(card->getHorientation(), QStringLiteral("center"));
    QCOMPARE(card->getVorientation(), QStringLiteral("top"));
    QVERIFY(!card->isShowPlaylistTitle());

    typeText(child<QLineEdit>(&dialog, "subTitleEdit"), QStringLiteral("nur Untertitel"));
    // Five entries down from black, the first, to yellow, the last one. The horizontal box starts
    // in the middle, so one step up means left.
    clickKey(child<QComboBox>(&dialog, "titleColorBox"), Qt::Key_Down, 5);
    clickKey(child<QComboBox>(&dialog, "titleHBox"), Qt::Key_Up);
    clickKey(child<QComboBox>(&dialog, "titleVBox"), Qt::Key_Down);
    card.reset(dialog.getPlaylistTitle());
    QCOMPARE(card->getSubTitle(), QStringLiteral("nur Untertitel"));
    // The subtitle alone makes a card, so the 3 s already in the box now count.
    QCOMPARE(card->getDuration(), qint64(3000));
    QCOMPARE(card->getColor(), QStringLiteral("yellow"));
    QCOMPARE(card->getHorientation(), QStringLiteral("left"));
    QCOMPARE(card->getVorientation(), QStringLiteral("center"));
    QVERIFY(card->isShowPlaylistTitle());
}

// The title background comes from the configuration or the chooser, shows its
// file name, and its clear button removes the path from the card.
void TestExportWidget::titleBackgroundChooseAndClear()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(QDir().mkpath(pictures));
    const QString configured = pictures + QStringLiteral("/Hallenboden.png");
    const QString chosen = pictures + QStringLiteral("/Vereinswappen.png");
    for (const QString& path : {configured, chosen}) {
        QImage picture(32, 18, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(path));
    }
    kespCConfig config;
    config.setTitleBackgroundPath(configured);
    OneScene scene;
    kespCExportWidget dialog(&scene.playlist, &config, nullptr);
    QLineEdit* field = child<QLineEdit>(&dialog, "titleBackgroundEdit");
    // The field shows only the file name; the full path is in the tool tip, where the test reads
    // it.
    QCOMPARE(field->text(), QStringLiteral("Hallenboden.png"));
    QCOMPARE(field->toolTip(), configured);

    ModalWatch watch;
    QString afterCancel;
    QString afterChoice;
    QString afterClear = QStringLiteral("unset");
    QString fieldAfterClear = QStringLiteral("unset");
    QString typedInto = QStringLiteral("unset");
    execWith(dialog, [&] {
        QPushButton* picker = child<QPushButton>(&dialog, "titleBackgroundButton");
        // chooseFile is still empty here, so the watch cancels this chooser and the configured
        // picture has to stay.
        QTest::mouseClick(picker, Qt::LeftButton);
        std::unique_ptr<kespCPlaylistTitle> card(dialog.getPlaylistTitle());
        afterCancel = card->getTitleImagePath();

        watch.chooseFile = chosen;
        QTest::mouseClick(picker, Qt::LeftButton);
        typeText(child<QLineEdit>(&dialog, "titleEdit"), QStringLiteral("Titel"));
        card.reset(dialog.getPlaylistTitle());
        afterChoice = card->getTitleImagePath();

        // Typing must not change the field, whose text only names the picture; a typed "x" would
        // make it show a file that does not exist.
        typeText(field, QStringLiteral("x"));
        typedInto = field->text();
        // The clear button is a tool button that QLineEdit holds as a child. If it is missing,
        // nothing is clicked and the path left on the card fails the test.
        if (QToolButton* clear = field->findChild<QToolButton*>())
            QTest::mouseClick(clear, Qt::LeftButton);
        card.reset(dialog.getPlaylistTitle());
        afterClear = card->getTitleImagePath();
        fieldAfterClear = field->toolTip();
        dialog.reject();
    });
    QCOMPARE(watch.others.join(','), QString());
    QCOMPARE(watch.choosers, 2);
    QCOMPARE(afterCancel, configured);
    QCOMPARE(afterChoice, chosen);
    QCOMPARE(typedInto, QStringLiteral("Vereinswappen.png"));
    QCOMPARE(afterClear, QString());
    QCOMPARE(fieldAfterClear, QString());
}

void TestExportWidget::freshSettings()
{
    OneScene scene;
    kespCExportWidget dialog(&scene.playlist, nullptr, nullptr);
    // For the boxes with a list the number is the index of the entry, for titleDuration it is
    // milliseconds, and slowMotionOrder 1 means the slowed copies come first.
    const QMap<QString, int> expected{{"videoFormat", 0},     {"videoQuality", 1},   {"slowMotion", 0},
                                      {"loop", 0},            {"slowMotionLoop", 0}, {"slowMotionOrder", 1},
                                      {"titleDuration", 3000}, {"titleColor", 0},    {"textOriH", 1},
                                      {"textOriV", 0}};
    QCOMPARE(*dialog.getExportSettings(), expected);

    // A map given by the caller is written into, not copied.
    QMap<QString, int> mine{{"loop", 3}, {"other", 9}};
    dialog.setExportSettings(&mine);
    QCOMPARE(dialog.getExportSettings(), &mine);
    // The value handed in wins over the 0 the dialog had before, and a key the dialog does not
    // know is left alone.
    QCOMPARE(mine.value("loop"), 3);
    QCOMPARE(mine.value("other"), 9);
    // The ten keys of the dialog and "other"; "loop" was there already and is not counted twice.
    QCOMPARE(mine.size(), 11);
    // Null does not take the map away; the dialog goes on with the one it has.
    dialog.setExportSettings(nullptr);
    QCOMPARE(dialog.getExportSettings(), &mine);
}

// Values in the order of the ten keys.
typedef QVector<int> SettingValues;

namespace {
// The rows of values and the list of widgets in the test below follow this order by position, so a
// new key has to be added at the same place in all of them.
const QStringList SETTING_KEYS{"videoFormat", "videoQuality", "slowMotion",    "loop",     "slowMotionLoop",
                               "slowMotionOrder", "titleDuration", "titleColor", "textOriH", "textOriV"};
}

void TestExportWidget::settingsFromConfiguration_data()
{
    QTest::addColumn<SettingValues>("stored"); // -1: key left out
    QTest::addColumn<SettingValues>("shown");

    // The same numbers that a dialog without any configuration shows.
    const SettingValues defaults{0, 1, 0, 0, 0, 1, 3000, 0, 1, 0};
    QTest::newRow("nothing stored") << SettingValues(10, -1) << defaults;
    // All ten values differ from a plain reset only where the dialog allows it, and come back as
    // stored.
    QTest::newRow("in range") << SettingValues{0, 2, 1, 3, 2, 0, 7000, 4, 2, 1} << SettingValues{0, 2, 1, 3, 2, 0, 7000, 4, 2, 1};
    // Spin boxes at their ends, combo boxes at their last entry; a play
    // order that names no choice changes nothing.
    QTest::newRow("beyond range") << SettingValues{9, 9, 9, 7, 9, 7, 50000, 99, 9, 9}
                                  << SettingValues{3, 2, 2, 4, 4, 1, 10000, 5, 2, 2};
    // A negative number counts as not stored instead of being moved to the lower end: the quality
    // goes back to 1 and the title to 3000 ms, not to 0.
    QTest::newRow("negative") << SettingValues{-5, -5, -5, -5, -5, -2, -5, -5, -5, -5} << defaults;
}

void TestExportWidget::settingsFromConfiguration()
{
    QFETCH(SettingValues, stored);
    QFETCH(SettingValues, shown);

    kespCConfig config;
    QMap<QString, int> map;
    // Leaves out the keys marked -1, so that the dialog finds a map without them rather than one
    // with odd values.
    for (int i = 0; i < SETTING_KEYS.size(); ++i) {
        if (stored.at(i) != -1)
            map.insert(SETTING_KEYS.at(i), stored.at(i));
    }
    config.setExportSettings(map);
    OneScene scene;
    kespCExportWidget dialog(&scene.playlist, &config, nullptr);

    // One name per key, in the same order. "playOrder" is no widget but marks the place of the
    // play order, which is asked from the dialog.
    const QStringList widgets{"formatBox",       "qualityBox",       "slowMotionSpeedBox", "repetitionsBox",
                              "slowMotionBox",   "playOrder",        "titleDurationBox",   "titleColorBox",
                              "titleHBox",       "titleVBox"};
    SettingValues got;
    // A name that finds neither kind of box adds nothing, so the list comes out too short and the
    // comparison fails.
    for (const QString& name : widgets) {
        if (name == QLatin1String("playOrder"))
            got << (dialog.showSlowMotionFirst() ? 1 : 0);
        else if (auto* spin = dialog.findChild<QSpinBox*>(name))
            got << spin->value();
        else if (auto* combo = dialog.findChild<QComboBox*>(name))
            got << combo->currentIndex();
    }
    QCOMPARE(got, shown);
    // What the dialog would store again is what it shows.
    const QMap<QString, int>* settings = dialog.getExportSettings();
    for (int i = 0; i < SETTING_KEYS.size(); ++i)
        QCOMPARE(settings->value(SETTING_KEYS.at(i)), shown.at(i));
}

// Choices made in one dialog are the defaults of the next, across a restart
// (the configuration read again from its file).
void TestExportWidget::settingsRoundTripThroughConfigFile()
{
    const QString file = kespCConfigLoader::mainConfigFilePath();
    // Holds because cleanup() removes the file after each test; the dialog below therefore starts
    // from the defaults.
    QVERIFY(!QFile::exists(file));
    {
        // The block ends the life of loader, configuration and dialog, so whatever is read
        // afterwards can come only from the file.
        kespCConfigLoader loader;
        std::unique_ptr<kespCConfig> config(loader.getConfig());
        OneScene scene;
        kespCExportWidget dialog(&scene.playlist, config.get(), nullptr);
        ModalWatch watch;
        const int result = execWith(dialog, [&] {
            // One entry up from the default 1 gives 0, a value that a lost or unread key would not
            // give, since that would show 1 again.
            clickKey(child<QComboBox>(&dialog, "qualityBox"), Qt::Key_Up);
            clickKey(child<QSpinBox>(&dialog, "repetitionsBox"), Qt::Key_Up, 3);
            clickKey(child<QSpinBox>(&dialog, "slowMotionBox"), Qt::Key_Up);
            clickKey(child<QComboBox>(&dialog, "slowMotionSpeedBox"), Qt::Key_Down, 2);
            QTest::mouseClick(child<QAbstractButton>(&dialog, "repetitionsFirstButton"), Qt::LeftButton);
            clickKey(child<QSpinBox>(&dialog, "titleDurationBox"), Qt::Key_Up, 2);
            clickKey(child<QComboBox>(&dialog, "titleColorBox"), Qt::Key_Down);
            clickKey(child<QComboBox>(&dialog, "titleHBox"), Qt::Key_Down);
            clickKey(child<QComboBox>(&dialog, "titleVBox"), Qt::Key_Down, 2);
            typeText(child<QLineEdit>(&dialog, "fileNameEdit"), QStringLiteral("Tempo"));
            // Accepting is enough to have the choices written; the test calls nothing to save
            // them.
            QTest::keyClick(child<QLineEdit>(&dialog, "fileNameEdit"), Qt::Key_Return);
        });
        QCOMPARE(result, 1);
    }
    QVERIFY(QFile::exists(file));

    const QMap<QString, int> chosen{{"videoFormat", 0},     {"videoQuality", 0},   {"slowMotion", 2},
                                    {"loop", 3},            {"slowMotionLoop", 1}, {"slowMotionOrder", 0},
                                    {"titleDuration", 5000}, {"titleColor", 1},    {"textOriH", 2},
                                    {"textOriV", 2}};
    kespCConfigLoader reread;
    std::unique_ptr<kespCConfig> config(reread.getConfig());
    // Checked before the next dialog is opened, so that an error in the file is told apart from
    // one in the dialog.
    QCOMPARE(config->getExportSettings(), chosen);

    OneScene scene;
    kespCExportWidget next(&scene.playlist, config.get(), nullptr);
    QCOMPARE(*next.getExportSettings(), chosen);
    QCOMPARE(child<QSpinBox>(&next, "repetitionsBox")->value(), 3);
    QVERIFY(!next.showSlowMotionFirst());
    QCOMPARE(next.getExportVideoQuality(), 0);

    // A cancelled dialog stores nothing.
    const QDateTime written = QFileInfo(file).lastModified();
    // Content and time of change are both kept: the time would also reveal a file written again
    // with the same content.
    const QByteArray before = readAll(file).toUtf8();
    ModalWatch watch(3000);
    execWith(next, [&] {
        // Moves a value from 3 to 2 first, because cancelling an unchanged dialog would prove
        // nothing.
        clickKey(child<QSpinBox>(&next, "repetitionsBox"), Qt::Key_Down);
        QTest::mouseClick(child<QPushButton>(&next, "cancelButton"), Qt::LeftButton);
    });
    QCOMPARE(readAll(file).toUtf8(), before);
    QCOMPARE(QFileInfo(file).lastModified(), written);
    // The configuration in memory must stay as it was too, or the cancelled choice would reach the
    // file with the next save.
    QCOMPARE(config->getExportSettings(), chosen);
}

KESP_TEST_MAIN(TestExportWidget)
#include "test_exportwidget.moc"
