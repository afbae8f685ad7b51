// The compiled-in picture set: every resource path that the code names
// resolves, every icon number reaches a picture in both looks, and the
// pictures have the shapes their users rely on.

#include "kespCIconFactory.h"
#include "kespCIconPushFactory.h"
#include "kespIConstants.h"
#include "kespResources.h"
#include "kespTestSupport.h"

#include <QBitmap>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The double slash matters: iconNumbersReachPictures compares this folder as plain text with the
// start of the paths from the icon factory, so ":/Resources/..." would fail there although Qt
// opens both spellings.
const QString kNormal = QStringLiteral("://Resources/kespIcons/");
const QString kPressed = QStringLiteral("://Resources/kespIcons/pressed/");

// An unreadable file yields an empty string and no error. The callers then find no matches, which
// their count checks are there to notice.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// name -> value of the QString constants of the shared constants header.
QHash<QString, QString> sharedStringConstants()
{
    // The header is parsed as text because the tests need the names of the constants, not just
    // their values. The value is the raw text between the quotes with its escapes left in place.
    // As \s also matches line breaks, a declaration may be wrapped.
    QHash<QString, QString> constants;
    const QString text = readText(QStringLiteral(KESP_SOURCE_DIR "/app/kespIConstants.h"));
    QRegularExpression re(QStringLiteral(
        "inline\\s+const\\s+QString\\s+(\\w+)\\s*=\\s*QStringLiteral\\(\"((?:[^\"\\\\]|\\\\.)*)\"\\)"));
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        constants.insert(m.captured(1), m.captured(2));
    }
    return constants;
}

// True when at least one compiled-in file, at any depth, has a path that begins with the prefix.
// The prefix has to contain "Resources/", which the search pattern in namedPathsResolve_data
// ensures.
bool resourceExistsWithPrefix(const QString& prefix)
{
    QDirIterator it(QStringLiteral(":/Resources"), QDir::Files, QDirIterator::Subdirectories);
    // The iterator reports paths with a single slash, so "://Resources/kespIcons/kespSpeed"
    // becomes ":/Resources/kespIcons/kespSpeed", which "kespSpeed1x.png" in that folder then
    // matches.
    const QString clean = QStringLiteral(":/") + prefix.mid(prefix.indexOf(QLatin1String("Resources/")));
    while (it.hasNext())
        if (it.next().startsWith(clean))
            return true;
    return false;
}

// The numbers of the icon types that select a file.
const QList<int>& iconNumbers()
{
    // Built once, on the first call, and handed out by reference afterwards. The numbers have gaps
    // (20, 30, 60 and 404 are absent), and iconNumbersReachPictures_data pins the total, so a
    // change here needs the count there changed too.
    static const QList<int> numbers = [] {
        QList<int> n{0, 1, 2, 3, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25};
        for (int i = 31; i <= 59; ++i)
            n << i;
        for (int i = 61; i <= 66; ++i)
            n << i;
        n << 71 << 72 << 73 << 81 << 82 << 83 << 91 << 92 << 93 << 94 << 101 << 102;
        for (int i = 201; i <= 211; ++i)
            n << i;
        n << 220 << 221 << 400 << 401 << 402 << 403;
        for (int i = 406; i <= 429; ++i)
            n << i;
        n << 450 << 451 << 452 << 453 << 454 << 460 << 461 << 462 << 463 << 470 << 471 << 500 << 501 << 520
          << 521;
        for (int i = 600; i <= 611; ++i)
            n << i;
        n << 650 << 651 << 652 << 653;
        for (int i = 700; i <= 705; ++i)
            n << i;
        n << 800 << 801 << 900 << 901;
        return n;
    }();
    return numbers;
}

// fromRgba keeps the alpha value, which the QColor constructor taking a QRgb would drop. The check
// for opaque courts reads it.
QColor pixel(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

} // namespace

// Qt Test runs the slots in the order of their declaration and calls a _data slot before the test
// of the same name to fill its rows. The tests share no members, so a row depends on the
// registered resources and the source tree alone.
class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initialisationIsRepeatable();
    void namedPathsResolve_data();
    void namedPathsResolve();
    void fileConstantsHaveBothLooks_data();
    void fileConstantsHaveBothLooks();
    void iconNumbersReachPictures_data();
    void iconNumbersReachPictures();
    void everyPictureLoads_data();
    void everyPictureLoads();
    void drawingToolPairs_data();
    void drawingToolPairs();
    void pressedLooksDeeper_data();
    void pressedLooksDeeper();
    void overlayAndHandlePictures();
    void colourSwatchTemplateKeysOnPureColours();
};

void TestResources::initTestCase()
{
    // Qt Test calls initTestCase before the first _data slot, so the resource listings made there
    // already see the registered pictures.
    kespInitResources();
}

void TestResources::initialisationIsRepeatable()
{
    // With the call in initTestCase this makes three. A file and its folder must still resolve
    // after the repeats.
    kespInitResources();
    kespInitResources();
    QVERIFY(QFileInfo::exists(kNormal + QStringLiteral("kespPlay.png")));
    QVERIFY(QFileInfo(kNormal).isDir());
}

// Builds one row per distinct path found in the sources. A path joined with a literal or a known
// constant is completed here; one joined with something else is kept as a prefix, and the test
// then asks for a file that starts with it.
void TestResources::namedPathsResolve_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("prefixOnly");

    const QHash<QString, QString> constants = sharedStringConstants();
    // A resource path in a literal, in a style sheet's url(...) or in a
    // comment, optionally joined with a literal or a shared constant.
    QRegularExpression re(QStringLiteral(
        ":/+Resources/[A-Za-z0-9_./-]*(\"\\)?\\s*\\+\\s*(?:\"([^\"]*)\"|([A-Za-z_]\\w*)(\\s*\\()?))?"));
    // Keyed by the path alone, so the first place that names a path supplies the row's name and
    // its prefixOnly flag.
    QSet<QString> seen;
    int files = 0;
    QDirIterator it(QStringLiteral(KESP_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The extra 1 drops the slash after the root: with "/src" as root, "/src/app/a.cpp"
        // becomes "app/a.cpp". The folder filter below relies on this relative form.
        const QString rel = file.mid(int(qstrlen(KESP_SOURCE_DIR)) + 1);
        // Tests may name missing pictures on purpose; build trees hold copies.
        if (rel.startsWith(QLatin1String("build")) || rel.startsWith(QLatin1String("tests/"))
            || rel.startsWith(QLatin1String(".git")))
            continue;
        ++files;
        const QString text = readText(file);
        auto m = re.globalMatch(text);
        while (m.hasNext()) {
            const auto hit = m.next();
            QString path = hit.captured(0);
            bool prefixOnly = false;
            // Group 1 is the closing quote and the plus sign with what follows. Group 2 is a
            // joined literal, group 3 a joined name, and group 4 the bracket that makes the name a
            // call. For ://Resources/kespIcons/" + PLAYICON_FILE the path is cut at the quote and
            // the constant's value is appended.
            if (!hit.captured(1).isEmpty()) {
                path = path.left(path.indexOf(QLatin1Char('"')));
                // isNull, not isEmpty: a group that took no part in the match is null, while a
                // joined empty literal is empty but still a literal.
                if (!hit.captured(2).isNull())
                    path += hit.captured(2);
                else if (hit.captured(4).isEmpty() && constants.contains(hit.captured(3)))
                    path += constants.value(hit.captured(3));
                else
                    prefixOnly = true;   // joined with a value only known at run time
            }
            if (seen.contains(path))
                continue;
            seen.insert(path);
            // Line breaks before the hit plus one give its line, so a failing row is named like
            // "app/a.cpp:12 ://Resources/..." and leads straight to the place.
            const int line = text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1;
            QTest::newRow(qPrintable(QStringLiteral("%1:%2 %3").arg(rel).arg(line).arg(path)))
                << path << prefixOnly;
        }
    }
    // These two checks keep a wrong root folder or a pattern that no longer matches from passing
    // with hardly any rows.
    QVERIFY2(files > 10, "the source tree was not found");
    QVERIFY2(seen.size() > 10, "no resource paths found in the sources");
}

void TestResources::namedPathsResolve()
{
    QFETCH(QString, path);
    QFETCH(bool, prefixOnly);
    // A path without a dot is taken for a folder or for the start of a file name. The second
    // reading is accepted just for joined paths, so a complete path to a folder that does not
    // exist fails.
    if (path.endsWith(QLatin1Char('/')) || !path.contains(QLatin1Char('.'))) {
        QVERIFY2(QFileInfo(path).isDir() || (prefixOnly && resourceExistsWithPrefix(path)), qPrintable(path));
    } else if (prefixOnly) {
        QVERIFY2(resourceExistsWithPrefix(path), qPrintable(path));
    } else {
        // The default category databases belong to the scene data model, not
        // to the picture set; every other named file must be there.
        static const QSet<QString> databases{
            QStringLiteral("://Resources/kespDatabase.dbx"), QStringLiteral("://Resources/kespDatabase_Soccer.dbx"),
            QStringLiteral("://Resources/kespDatabase_Handball.dbx"),
            QStringLiteral("://Resources/kespDatabase_Basketball.dbx"),
            QStringLiteral("://Resources/kespDatabase_Waterpolo.dbx")};
        // Skipped when absent; a database that is compiled in goes on to the file check like other
        // paths.
        if (databases.contains(path) && !QFileInfo(path).isFile())
            QSKIP(qPrintable(path + QStringLiteral(" is a default category database, not part of the picture set")));
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        // Existence is not enough for a .png, it must decode as well. Files with other endings may
        // give a null image here.
        QVERIFY2(!QImage(path).isNull() || !path.endsWith(QLatin1String(".png")), qPrintable(path));
    }
}

void TestResources::fileConstantsHaveBothLooks_data()
{
    QTest::addColumn<QString>("file");
    const QHash<QString, QString> constants = sharedStringConstants();
    int count = 0;
    for (auto it = constants.constBegin(); it != constants.constEnd(); ++it) {
        // This takes in the _CHECKED_FILE names too, as they share the ending.
        if (!it.key().endsWith(QLatin1String("_FILE")))
            continue;
        ++count;
        QTest::newRow(qPrintable(it.key())) << it.value();
    }
    // An exact count, so a constant written in a form the pattern does not match shows up here
    // instead of silently going untested. Adding or removing a _FILE constant means changing it.
    QCOMPARE(count, 151);
}

void TestResources::fileConstantsHaveBothLooks()
{
    QFETCH(QString, file);
    const QImage normal(kNormal + file);
    const QImage pressed(kPressed + file);
    QVERIFY2(!normal.isNull(), qPrintable(kNormal + file));
    QVERIFY2(!pressed.isNull(), qPrintable(kPressed + file));
    // A button can swap one look for the other without its picture changing size.
    QCOMPARE(pressed.size(), normal.size());
}

void TestResources::iconNumbersReachPictures_data()
{
    QTest::addColumn<int>("number");
    // The groups of iconNumbers in order: 18 + 29 + 6 + 12 + 11 + 6 + 24 + 15 + 12 + 4 + 6 + 4 =
    // 147.
    QCOMPARE(iconNumbers().size(), 147);
    for (int n : iconNumbers())
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void TestResources::iconNumbersReachPictures()
{
    QFETCH(int, number);
    const auto type = static_cast<kespIIconFactory::IconType>(number);
    const QString normal = kespCIconFactory::getIconFile(type, QString());
    // The length check rejects a number that yields the bare folder with no file name after it.
    QVERIFY2(normal.startsWith(kNormal) && normal.size() > kNormal.size(), qPrintable(normal));
    kespCIconFactory factory;
    kespCIconPushFactory pushFactory;
    QCOMPARE(factory.getButtonIconFile(type), normal);
    // The pressed path is the normal one with its folder exchanged:
    // "://Resources/kespIcons/kespPlay.png" becomes "://Resources/kespIcons/pressed/kespPlay.png".
    QCOMPARE(pushFactory.getButtonIconFile(type), kPressed + normal.mid(kNormal.size()));
    // createIcon returns a plain pointer that the test deletes through the scoped pointer. The
    // checks below test the pointer before they ask the pixmap.
    QScopedPointer<QPixmap> a(factory.createIcon(type));
    QScopedPointer<QPixmap> b(pushFactory.createIcon(type));
    QVERIFY2(a && !a->isNull(), qPrintable(normal));
    QVERIFY2(b && !b->isNull(), qPrintable(pushFactory.getButtonIconFile(type)));
}

void TestResources::everyPictureLoads_data()
{
    QTest::addColumn<QString>("path");
    // Files are listed whatever their ending, and the test wants an image from each row, so a file
    // of another kind compiled in under :/Resources fails there.
    QDirIterator it(QStringLiteral(":/Resources"), QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QTest::newRow(qPrintable(path)) << path;
        ++count;
    }
    QVERIFY(count > 300);
}

void TestResources::everyPictureLoads()
{
    QFETCH(QString, path);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    const QString name = QFileInfo(path).fileName();
    if (path.contains(QLatin1String("/kespCourts/"))) {
        if (name.startsWith(QLatin1String("kespBall_"))) {
            // scaled to a square token on the board
            QCOMPARE(image.width(), image.height());
            QVERIFY(image.width() >= 256);
        } else {
            // the board scales its court to the 1280 x 720 scene
            QCOMPARE(image.width() * 9, image.height() * 16);
            // Together with the 16:9 ratio this means at least 720 high, as 1280 * 9 = 720 * 16,
            // so a court is not enlarged for that scene.
            QVERIFY(image.width() >= 1280);
            QCOMPARE(pixel(image, image.width() / 2, image.height() / 2).alpha(), 255);
        }
    } else if (name == QLatin1String("velmoraText.png")) {
        // This branch has to come before the general .png one, which demands a square and would
        // reject the lettering.
        QVERIFY(image.width() > image.height());
    } else if (name.endsWith(QLatin1String(".png"))) {
        // The square shape is checked for small pictures too; the name list below exempts them
        // from the 77 px floor alone. "hecked" is cut short so that it fits both "Checked" and
        // "checked".
        QCOMPARE(image.width(), image.height());
        // large enough for the biggest button (77 px on a 1080 screen)
        if (!name.startsWith(QLatin1String("kespDrop")) && !name.startsWith(QLatin1String("kespSpeed"))
            && name != QLatin1String("kespSlider.png") && !name.contains(QLatin1String("hecked"))
            && !name.startsWith(QLatin1String("kespRadio")))
            QVERIFY2(image.width() >= 77, qPrintable(path));
        QVERIFY2(image.hasAlphaChannel(), qPrintable(path));
    }
}

void TestResources::drawingToolPairs_data()
{
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("checked");
    const QHash<QString, QString> constants = sharedStringConstants();
    for (auto it = constants.constBegin(); it != constants.constEnd(); ++it) {
        // CHECKED_FILE itself has no underscore in front and drops out here, as do checked
        // pictures whose names do not end in "_o.png".
        if (!it.key().endsWith(QLatin1String("_CHECKED_FILE")) || !it.value().endsWith(QLatin1String("_o.png")))
            continue;
        QString normalKey = it.key();
        // DRAW_FREEHAND_CHECKED_FILE leads to DRAW_FREEHAND_FILE. The check below makes a selected
        // picture without its normal partner a failure.
        normalKey.replace(QLatin1String("_CHECKED_FILE"), QLatin1String("_FILE"));
        QVERIFY2(constants.contains(normalKey), qPrintable(normalKey));
        QTest::newRow(qPrintable(normalKey)) << constants.value(normalKey) << it.value();
    }
}

// A selected tool shows the same symbol on an orange disc instead of the
// dark-blue one, so the pair is told apart at a glance.
void TestResources::drawingToolPairs()
{
    QFETCH(QString, normal);
    QFETCH(QString, checked);
    // Six is the length of "_o.png". Without their last six characters both names must agree, so
    // the constants cannot pair two different symbols.
    QCOMPARE(normal.left(normal.size() - 6), checked.left(checked.size() - 6));
    const QImage b(kNormal + normal);
    const QImage o(kNormal + checked);
    QCOMPARE(b.size(), o.size());
    // The width serves for the height as well in the code below, which relies on the square shape
    // that everyPictureLoads checks.
    const int w = b.width();
    // a point of the disc clear of the symbol
    const QColor discB = pixel(b, w / 10, w / 2);
    const QColor discO = pixel(o, w / 10, w / 2);
    // Exact colours, not near ones: the sample point must lie on the flat disc, away from softened
    // edges. rgb() leaves the alpha out of the comparison.
    QCOMPARE(discB.rgb(), QColor(61, 90, 139).rgb());
    QCOMPARE(discO.rgb(), QColor(248, 177, 51).rgb());
    // the same outline: both opaque at the same places
    int differ = 0;
    for (int y = 0; y < w; y += 2)
        for (int x = 0; x < w; x += 2)
            differ += (qAlpha(b.pixel(x, y)) > 128) != (qAlpha(o.pixel(x, y)) > 128);
    // Every second pixel in both directions gives about w * w / 4 samples, so the limit is one
    // percent of them. At w = 200 that is fewer than 100 differences in 10000 samples.
    QVERIFY(differ < w * w / 400);
}

void TestResources::pressedLooksDeeper_data()
{
    QTest::addColumn<QString>("file");
    for (const QString& f : {PLAYICON_FILE, DRAW_FREEHAND_FILE, DRAW_FREEHAND_CHECKED_FILE, DELETEGRAYICON_FILE,
                             DROPDOWN_BLUE_FILE, CHECKED_FILE, TACTICS_FILE, COURTFULLICON_FILE})
        QTest::newRow(qPrintable(f)) << f;
}

void TestResources::pressedLooksDeeper()
{
    QFETCH(QString, file);
    // One common format makes the whole-image comparison below depend on the pixels and not on how
    // each PNG was stored. ARGB32 is not premultiplied, so the alpha weight is applied just once.
    const QImage normal = QImage(kNormal + file).convertToFormat(QImage::Format_ARGB32);
    const QImage pressed = QImage(kPressed + file).convertToFormat(QImage::Format_ARGB32);
    // Needed before the loop, which reads the pressed picture at the coordinates of the normal
    // one.
    QCOMPARE(pressed.size(), normal.size());
    // 64 bits are needed: a pixel adds up to 255 * 255 = 65025, so an opaque white 256 x 256
    // picture comes to about 4.26 billion, beyond a 32-bit int.
    qint64 lightNormal = 0, lightPressed = 0;
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x) {
            const QRgb a = normal.pixel(x, y), b = pressed.pixel(x, y);
            // Weighting by alpha makes fully transparent pixels count as nothing, whatever colour
            // is stored in them.
            lightNormal += qGray(a) * qAlpha(a);
            lightPressed += qGray(b) * qAlpha(b);
        }
    // Tells a plain copy of the normal picture apart from one that was changed but not darkened,
    // which fails on the next check.
    QVERIFY(normal != pressed);
    QVERIFY2(lightPressed < lightNormal, "a pressed picture is darker");
}

void TestResources::overlayAndHandlePictures()
{
    // The menu marks are painted at their own size at (0, 0) over a button
    // picture: as large as it, clear in the middle, marked in their corner.
    const QImage icon(kNormal + PLAYICON_FILE);
    const QImage topLeft(kNormal + QStringLiteral("kespMenuIndicator_topLeft.png"));
    const QImage bottomRight(kNormal + QStringLiteral("kespMenuIndicator_bottomRight.png"));
    QCOMPARE(topLeft.size(), icon.size());
    QCOMPARE(bottomRight.size(), icon.size());
    const int w = icon.width();
    QCOMPARE(qAlpha(topLeft.pixel(w / 2, w / 2)), 0);
    QCOMPARE(qAlpha(bottomRight.pixel(w / 2, w / 2)), 0);
    // Both points lie four pixels in from their corner: for w = 100 they are (4, 4) and (95, 95).
    QVERIFY(qAlpha(topLeft.pixel(4, 4)) > 200);
    QVERIFY(qAlpha(bottomRight.pixel(w - 5, w - 5)) > 200);
    QCOMPARE(qAlpha(topLeft.pixel(w - 5, w - 5)), 0);
    // ... and they do not cover the disc of the icon
    for (int i = 0; i < w; ++i) {
        // Sampled along the diagonal that joins the two marked corners. At each point the icon or
        // the mark must be fully transparent, so even a faint overlap of soft edges fails.
        QVERIFY(qAlpha(icon.pixel(i, i)) == 0 || qAlpha(topLeft.pixel(i, i)) == 0);
        QVERIFY(qAlpha(icon.pixel(i, i)) == 0 || qAlpha(bottomRight.pixel(i, i)) == 0);
    }

    // The rate handle is a 30 x 30 style-sheet picture; ours are drawn at
    // twice that for sharp screens and keep the square.
    const char* speeds[] = {"0125x", "025x", "05x", "075x", "1x", "1_5x", "2x", "4x", "8x"};
    QSet<QByteArray> distinct;
    for (const char* s : speeds) {
        const QImage handle(kNormal + QStringLiteral("kespSpeed%1.png").arg(QLatin1String(s)));
        QVERIFY2(!handle.isNull(), s);
        QCOMPARE(handle.width(), handle.height());
        QVERIFY(handle.width() >= 30);
        // This constructor copies the pixel bytes, so the set stays valid after the image is gone
        // at the end of the pass.
        QByteArray bytes(reinterpret_cast<const char*>(handle.constBits()), int(handle.sizeInBytes()));
        distinct.insert(bytes);
    }
    // Nine names must give nine different pictures; the same picture stored under two rates would
    // leave eight.
    QCOMPARE(distinct.size(), 9);
    QVERIFY(!QImage(kPressed + QStringLiteral("kespSlider.png")).isNull());
}

// The colour button paints the chosen colour where the template is pure
// white and grey where it is pure black (masks keyed on exact colours).
void TestResources::colourSwatchTemplateKeysOnPureColours()
{
    const QPixmap pick(kNormal + COLORPICK_IMG_FILE);
    QVERIFY(!pick.isNull());
    // The match is exact, so near-white pixels of a smoothed edge do not count. MaskOutColor sets
    // the bits where the colour matches.
    const QImage white = pick.createMaskFromColor(Qt::white, Qt::MaskOutColor).toImage();
    const QImage black = pick.createMaskFromColor(Qt::black, Qt::MaskOutColor).toImage();
    // Counts the set bits of a mask. pixelIndex works here because a mask is a one-bit image with
    // colour indexes.
    auto covered = [](const QImage& mask) {
        int n = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                n += mask.pixelIndex(x, y) == 1;   // Qt::color1: the colour matched
        return n;
    };
    // For a 100 x 100 template more than 2500 pixels must be pure white and more than 1000 pure
    // black.
    const int area = pick.width() * pick.height();
    QVERIFY2(covered(white) > area / 4, "the swatch area is pure white");
    QVERIFY2(covered(black) > area / 10, "the frame is pure black");
}

// The class with its Q_OBJECT macro stands in a .cpp file, so the .moc include below has to stay
// or the program does not link.
KESP_TEST_MAIN(TestResources)
#include "test_resources.moc"
