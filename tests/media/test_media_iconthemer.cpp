/*
 * Checks which picture IconThemer gives a button, by painting each icon source in its own colour
 * and reading back the middle pixel. initTestCase writes SVG files for a fallback folder, a custom
 * folder and a small desktop theme, and makes that theme the current one in Qt. Each test then
 * follows the same path: register buttons with addIconData, name the folders with setIconFolders,
 * and look at the icon the button ended up with. The files are shared and stay unchanged after the
 * setup, while each test creates its own themer and buttons.
 */
#include "IconThemer.h"
#include "kespTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// The four colours must differ, because the colour is the only sign of which file an icon came
// from.
const QColor fallbackColour(200, 0, 0);
const QColor checkedColour(200, 200, 0);
const QColor customColour(0, 0, 200);
const QColor themeColour(0, 160, 0);

// Writes a square filled with one colour, so the middle pixel has that colour at any rendered
// size. The folder is created first because QFile does not create missing parent folders. A failed
// check leaves only this helper, not the calling test.
void writeSvg(const QString& path, const QColor& colour)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                           "<rect width=\"16\" height=\"16\" fill=\"%1\"/></svg>")
                .arg(colour.name())
                .toUtf8());
}

// The colour in the middle of the icon; invalid for an icon with no picture.
QColor colourOf(const QIcon& icon)
{
    // The middle is computed from the real pixmap size, which can be larger than the 16 x 16 asked
    // for on a high-resolution screen.
    const QPixmap pixmap = icon.pixmap(QSize(16, 16));
    if (pixmap.isNull())
        return QColor();
    return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}
} // namespace

class TestMediaIconThemer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void folderModes_data();
    void folderModes();
    void noIconBeforeFolders();
    void toggleWithoutCheckedName();
    void toggleWithCheckedName();
    void checkedWithoutCheckedName();
    void refreshEveryButton();
    void destroyedButtonIsSkipped();

private:
    QTemporaryDir m_dir;
    // Both folder texts end with a slash, because file names are appended to them directly.
    QString m_fallback;
    QString m_custom;
};

// Fallback folder: play and stop; custom folder: play only; desktop theme:
// play only.
void TestMediaIconThemer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fallback = m_dir.path() + QStringLiteral("/fallback/");
    m_custom = m_dir.path() + QStringLiteral("/custom/");
    writeSvg(m_fallback + QStringLiteral("play.svg"), fallbackColour);
    writeSvg(m_fallback + QStringLiteral("stop.svg"), fallbackColour);
    // The icon for the checked state has its own colour although it lies in the fallback folder.
    // With the same colour as play.svg, a toggle would not be visible to the tests.
    writeSvg(m_fallback + QStringLiteral("pause.svg"), checkedColour);
    writeSvg(m_custom + QStringLiteral("play.svg"), customColour);

    const QString theme = m_dir.path() + QStringLiteral("/themes/kesptest/");
    writeSvg(theme + QStringLiteral("scalable/play.svg"), themeColour);
    // Qt recognises a theme by its index.theme file. The Directories entry names the subfolder to
    // search, and the range from 8 to 512 covers the 16 pixels the tests ask for.
    QFile index(theme + QStringLiteral("index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=kesptest\nDirectories=scalable\n\n"
                "[scalable]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    // Closing writes the buffered text to disk, so the index is complete before Qt is pointed at
    // the theme.
    index.close();
    QIcon::setThemeSearchPaths({m_dir.path() + QStringLiteral("/themes")});
    QIcon::setThemeName(QStringLiteral("kesptest"));
}

void TestMediaIconThemer::folderModes_data()
{
    // The mode is a plain int so that the rows can also hold 3 and -1, which behave like the
    // fallback mode.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("custom");  // "" the real custom folder, "-" empty text, else as given
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("0 fallback") << 0 << "" << "play" << fallbackColour;
    // No folder contains "eject", so the expected colour is the invalid QColor that colourOf gives
    // for an icon without a picture.
    QTest::newRow("0 missing file: empty icon") << 0 << "" << "eject" << QColor();
    QTest::newRow("1 custom holds it") << 1 << "" << "play" << customColour;
    QTest::newRow("1 custom lacks it") << 1 << "" << "stop" << fallbackColour;
    QTest::newRow("1 custom folder missing") << 1 << "/no/such/folder/" << "play" << fallbackColour;
    QTest::newRow("1 empty custom text") << 1 << "-" << "play" << fallbackColour;
    QTest::newRow("1 missing everywhere") << 1 << "" << "eject" << QColor();
    QTest::newRow("2 theme knows it") << 2 << "" << "play" << themeColour;
    // The theme contains only play, so stop has to come from the fallback folder even in theme
    // mode.
    QTest::newRow("2 theme does not know it") << 2 << "" << "stop" << fallbackColour;
    QTest::newRow("3 acts as 0") << 3 << "" << "play" << fallbackColour;
    QTest::newRow("-1 acts as 0") << -1 << "" << "play" << fallbackColour;
}

// Each row is checked twice: through the icon fetchIcon returns, and through the one
// setIconFolders put on the registered button. Both have to follow the same search order.
void TestMediaIconThemer::folderModes()
{
    QFETCH(int, mode);
    QFETCH(QString, custom);
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    // An empty cell selects the real custom folder, "-" stands for an empty text, and anything
    // else, such as "/no/such/folder/", is passed on as it is.
    const QString customText = custom.isEmpty() ? m_custom : custom == QLatin1String("-") ? QString() : custom;

    IconThemer themer;
    // Locals are destroyed in reverse order, so the button goes first and the themer outlives it.
    // The other tests declare them in the same order.
    QPushButton button;
    themer.addIconData({&button, name, QString()});
    themer.setIconFolders(IconThemer::FolderMode(mode), m_fallback, customText);
    QCOMPARE(colourOf(themer.fetchIcon(name)), colour);
    QCOMPARE(colourOf(button.icon()), colour);
}

// Registering a button before the folders are known must leave it without an icon. The first
// setIconFolders call then supplies the icon, so buttons can be added early.
void TestMediaIconThemer::noIconBeforeFolders()
{
    IconThemer themer;
    QPushButton button;
    themer.addIconData({&button, QStringLiteral("play"), QStringLiteral("pause")});
    QVERIFY(button.icon().isNull());
    themer.setIconFolders(IconThemer::FallbackFolder, m_fallback, QString());
    QCOMPARE(colourOf(button.icon()), fallbackColour);
}

void TestMediaIconThemer::toggleWithoutCheckedName()
{
    IconThemer themer;
    QPushButton button;
    button.setCheckable(true);
    themer.addIconData({&button, QStringLiteral("play"), QString()});
    themer.setIconFolders(IconThemer::FallbackFolder, m_fallback, QString());
    // The cache key shows whether the button still holds the very same icon. A colour check would
    // miss a needless reload, since the same file gives the same colour.
    const qint64 key = button.icon().cacheKey();
    button.setChecked(true);
    QCOMPARE(button.icon().cacheKey(), key);
    button.setChecked(false);
    QCOMPARE(button.icon().cacheKey(), key);
}

void TestMediaIconThemer::toggleWithCheckedName()
{
    IconThemer themer;
    QPushButton button;
    button.setCheckable(true);
    themer.addIconData({&button, QStringLiteral("play"), QStringLiteral("pause")});
    themer.setIconFolders(IconThemer::FallbackFolder, m_fallback, QString());
    QCOMPARE(colourOf(button.icon()), fallbackColour);
    button.setChecked(true);
    QCOMPARE(colourOf(button.icon()), checkedColour);
    button.setChecked(false);
    QCOMPARE(colourOf(button.icon()), fallbackColour);
    // A refresh while checked keeps the checked icon.
    button.setChecked(true);
    // The custom folder has play but no pause, so the checked icon still comes from the fallback
    // folder. If the refresh ignored the checked state, the button would show play in the custom
    // colour.
    themer.setIconFolders(IconThemer::CustomFolder, m_fallback, m_custom);
    QCOMPARE(colourOf(button.icon()), checkedColour);
}

// The button is already checked when it is registered, so no toggle takes place. Without a checked
// name, the refresh has to use the normal one instead of leaving the button empty.
void TestMediaIconThemer::checkedWithoutCheckedName()
{
    IconThemer themer;
    QPushButton button;
    button.setCheckable(true);
    button.setChecked(true);
    themer.addIconData({&button, QStringLiteral("play"), QString()});
    themer.setIconFolders(IconThemer::FallbackFolder, m_fallback, QString());
    QCOMPARE(colourOf(button.icon()), fallbackColour);
}

void TestMediaIconThemer::refreshEveryButton()
{
    IconThemer themer;
    QPushButton first, second;
    themer.addIconData({&first, QStringLiteral("play"), QString()});
    themer.addIconData({&second, QStringLiteral("stop"), QString()});
    // The folder is chosen for each icon, not once for all: play is found in the custom folder,
    // while stop falls back within the same call.
    themer.setIconFolders(IconThemer::CustomFolder, m_fallback, m_custom);
    QCOMPARE(colourOf(first.icon()), customColour);
    QCOMPARE(colourOf(second.icon()), fallbackColour);
    // The custom folder is still passed in, but this mode does not look there, so play goes back
    // to the fallback colour.
    themer.setIconFolders(IconThemer::FallbackFolder, m_fallback, m_custom);
    QCOMPARE(colourOf(first.icon()), fallbackColour);
}

void TestMediaIconThemer::destroyedButtonIsSkipped()
{
    IconThemer themer;
    auto* gone = new QPushButton;
    QPushButton kept;
    themer.addIconData({gone, QStringLiteral("play"), QStringLiteral("pause")});
    themer.addIconData({&kept, QStringLiteral("play"), QString()});
    // The button is deleted after registration and before the refresh, so the themer has to notice
    // that it is gone. It was registered first, and the button after it must still get its icon.
    delete gone;
    themer.setIconFolders(IconThemer::FallbackFolder, m_fallback, QString());
    QCOMPARE(colourOf(kept.icon()), fallbackColour);
}

KESP_TEST_MAIN(TestMediaIconThemer)
#include "test_media_iconthemer.moc"
