// Which files the program opens, and by which names: the one list of video
// types with what the desktop makes of its suffixes and the desktop file
// that announces them, the verdict on a name a user gives, and the locale
// codec that keeps the bytes of names that are not valid UTF-8.
#include "kespCFileNameCodec.h"
#include "kespCVideoFileTypes.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QMimeDatabase>
#include <QSet>
#include <QTextCodec>

class TestOpening : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theList();
    void accepts_data();
    void accepts();
    void desktopKnowsTheSuffixes();
    void desktopFileAnnouncesTheList();
    void verdicts_data();
    void verdicts();
    void namesKeepTheirBytes_data();
    void namesKeepTheirBytes();
    void streamsInChunks();
    void foldersListSuchNames();

private:
    QString m_folder;
};

void TestOpening::initTestCase()
{
    kespCFileNameCodec::install();
    m_folder = kespFreshFolder(QStringLiteral("namen"));
    QVERIFY(!m_folder.isEmpty());
}

void TestOpening::theList()
{
    // Everything the file dialog has always offered, and the filter as the
    // dialog shows it.
    QCOMPARE(kespCVideoFileTypes::suffixes(),
             (QStringList{"avi", "mp4", "mpeg", "mpg", "mov", "ts", "mts"}));
    QCOMPARE(kespCVideoFileTypes::dialogFilter(),
             QStringLiteral("Videodateien (*.avi *.mp4 *.mpeg *.mpg *.mov *.ts *.mts)"));
}

void TestOpening::accepts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("mp4") << "/v/spiel.mp4" << true;
    QTest::newRow("upper case") << "/v/SPIEL.MOV" << true;
    QTest::newRow("transport stream") << "/v/spiel.ts" << true;
    QTest::newRow("camcorder stream") << "/v/00001.MTS" << true;
    QTest::newRow("mpg") << "/v/spiel.mpg" << true;
    QTest::newRow("mpeg") << "/v/spiel.mpeg" << true;
    QTest::newRow("avi") << "/v/spiel.avi" << true;
    QTest::newRow("matroska") << "/v/spiel.mkv" << false;
    QTest::newRow("no suffix") << "/v/spiel" << false;
    QTest::newRow("only the last suffix counts") << "/v/spiel.mp4.txt" << false;
    QTest::newRow("a folder named like a video") << "/v/spiel.mp4/" << false;
}

void TestOpening::accepts()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(kespCVideoFileTypes::accepts(path), accepted);
}

void TestOpening::desktopKnowsTheSuffixes()
{
    // The MIME type given for a suffix is one the desktop takes that suffix
    // for (".ts" is also Qt's translation source: one of several).
    const QMimeDatabase db;
    for (const kespCVideoFileTypes::Type& type : kespCVideoFileTypes::types()) {
        QStringList names;
        for (const QMimeType& m : db.mimeTypesForFileName(QStringLiteral("spiel.") + type.suffix))
            names << m.name() << m.aliases();
        QVERIFY2(names.contains(type.mimeType), qPrintable(type.suffix + ": " + names.join(' ')));
    }
}

void TestOpening::desktopFileAnnouncesTheList()
{
    // The installed desktop file offers the program for exactly the types it
    // opens, and hands it the file.
    const QString file = QStringLiteral(KESP_SOURCE_DIR) + QStringLiteral("/app/kespOrbel.desktop");
    QFile f(file);
    QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file));
    QMap<QString, QString> entry;
    bool inEntry = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.contains('=') && !line.startsWith('#'))
            entry.insert(line.section('=', 0, 0).trimmed(), line.section('=', 1).trimmed());
    }
    QStringList announced = entry.value(QStringLiteral("MimeType")).split(';', Qt::SkipEmptyParts);
    QStringList opened = kespCVideoFileTypes::mimeTypes();
    QCOMPARE(QSet<QString>(announced.begin(), announced.end()), QSet<QString>(opened.begin(), opened.end()));
    QCOMPARE(announced.size(), opened.size());
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QVERIFY(entry.value(QStringLiteral("Exec")).endsWith(QLatin1String(" %f")));
}

void TestOpening::verdicts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("says"); // empty: opened
    const QString types = QStringLiteral("Geöffnet werden AVI-, MP4-, MPEG-, MPG-, MOV-, TS- und MTS-Videos.");
    QTest::newRow("a video that is there") << "spiel.mts" << int(kespCVideoFileTypes::Openable) << "";
    QTest::newRow("a file url") << "file://%1/spiel.mts" << int(kespCVideoFileTypes::Openable) << "";
    QTest::newRow("not there") << "fehlt.mp4" << int(kespCVideoFileTypes::Missing)
                               << "Die Datei \u201Efehlt.mp4\u201C wurde nicht geöffnet.\nSie ist nicht vorhanden.";
    QTest::newRow("a folder") << "ordner.mp4" << int(kespCVideoFileTypes::Missing)
                              << "Die Datei \u201Eordner.mp4\u201C wurde nicht geöffnet.\nSie ist nicht vorhanden.";
    QTest::newRow("another type") << "spiel.mkv" << int(kespCVideoFileTypes::NotAVideo)
                                  << "Die Datei \u201Espiel.mkv\u201C wurde nicht geöffnet.\n" + types;
    QTest::newRow("another type, not there either") << "fehlt.wmv" << int(kespCVideoFileTypes::NotAVideo)
                                                    << "Die Datei \u201Efehlt.wmv\u201C wurde nicht geöffnet.\n" + types;
    QTest::newRow("an address") << "https://example.org/spiel.mp4" << int(kespCVideoFileTypes::NotLocal)
                                << "\u201Ehttps://example.org/spiel.mp4\u201C wurde nicht geöffnet.\n"
                                   "Geöffnet werden nur Videodateien dieses Rechners, keine Adressen.";
}

void TestOpening::verdicts()
{
    QFETCH(QString, text);
    QFETCH(int, verdict);
    QFETCH(QString, says);
    for (const QString& name : {QStringLiteral("spiel.mts"), QStringLiteral("spiel.mkv")}) {
        QFile f(m_folder + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir().mkpath(m_folder + "/ordner.mp4"));
    const QString given = text.contains("%1") ? text.arg(m_folder)
                          : text.contains(':') ? text
                                               : m_folder + "/" + text;
    QString local;
    QCOMPARE(int(kespCVideoFileTypes::judge(given, &local)), verdict);
    if (verdict != kespCVideoFileTypes::NotLocal)
        QCOMPARE(local, QDir::cleanPath(m_folder + "/" + QString(text).section('/', -1)));
    QCOMPARE(kespCVideoFileTypes::refusalText(given, kespCVideoFileTypes::Verdict(verdict)), says);
    QCOMPARE(kespCVideoFileTypes::refusalLog(kespCVideoFileTypes::Verdict(verdict)).isEmpty(), says.isEmpty());
}

void TestOpening::namesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8"); // valid UTF-8: read as Qt's own UTF-8 reads it
    QTest::newRow("ascii") << QByteArray("spiel 1.mp4") << true;
    QTest::newRow("umlauts, euro, emoji") << QByteArray("sp\xc3\xa4t \xe2\x82\xac \xf0\x9f\x98\x80.mp4") << true;
    QTest::newRow("latin-1") << QByteArray("spi\xe9l \xe4.mp4") << false;
    QTest::newRow("cut inside a character") << QByteArray("spiel\xe2\x82") << false;
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf" "b") << false;
    QTest::newRow("encoded surrogate") << QByteArray("a\xed\xa0\x80" "b") << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("a\xf4\x90\x80\x80" "b") << false;
    QTest::newRow("bytes that never occur") << QByteArray("\xfe\xff\xf8\xc1") << false;
    QTest::newRow("a lone continuation byte") << QByteArray("a\x80" "b") << false;
    // The characters that stand for such bytes, in a valid name: read byte
    // by byte too, so that they come back.
    QTest::newRow("private use U+EF80") << QByteArray("a\xee\xbe\x80" "b") << false;
}

void TestOpening::namesKeepTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    const QString name = QFile::decodeName(bytes);
    QCOMPARE(QFile::encodeName(name), bytes);
    if (utf8)
        QCOMPARE(name, QString::fromUtf8(bytes));
    // A file of that name is there under the name Qt gives it.
    const QByteArray path = QFile::encodeName(m_folder) + "/" + bytes.replace('/', '_');
    {
        QFile f(QFile::decodeName(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QVERIFY(QFileInfo(QFile::decodeName(path)).isFile());
    QVERIFY(QFile::remove(QFile::decodeName(path)));
}

void TestOpening::streamsInChunks()
{
    // Text read in pieces (a pipe, a file through QTextStream) comes out as
    // if read whole, whichever byte a piece ends at.
    const QByteArray text("\xef\xbb\xbf" "a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\xe9z\xe2\x82");
    QTextCodec* codec = QTextCodec::codecForLocale();
    const QString whole = codec->toUnicode(text.mid(3));
    for (int cut = 0; cut <= text.size(); ++cut) {
        QTextDecoder decoder(codec);
        QString pieces = decoder.toUnicode(text.left(cut));
        pieces += decoder.toUnicode(text.mid(cut));
        // The bytes of the character cut off at the end wait for more.
        QVERIFY2(pieces == whole.left(whole.size() - 2), qPrintable(QString::number(cut)));
        // Written in two pieces, cut inside the emoji's surrogate pair too.
        QTextEncoder encoder(codec);
        QByteArray back = encoder.fromUnicode(pieces.left(cut));
        back += encoder.fromUnicode(pieces.mid(cut));
        QCOMPARE(back, codec->fromUnicode(pieces));
    }
}

void TestOpening::foldersListSuchNames()
{
    // The file dialog lists a folder by Qt's folder listing and its name
    // filters: a name that is not valid UTF-8 is listed and matches.
    const QString folder = kespFreshFolder(QStringLiteral("liste"));
    QFile f(QFile::decodeName(QFile::encodeName(folder) + "/spi\xe9l.mp4"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QStringList listed = QDir(folder).entryList(QStringList{QStringLiteral("*.mp4")}, QDir::Files);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(QFile::encodeName(listed.first()), QByteArray("spi\xe9l.mp4"));
}

KESP_TEST_MAIN(TestOpening)
#include "test_opening.moc"
