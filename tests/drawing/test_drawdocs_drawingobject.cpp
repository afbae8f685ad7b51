/*
 * Exercises a drawing object in four ways: its stored values, shifting its start time, its XML
 * form and deleting its picture. Each test builds its own objects on the stack, so no drawing
 * state passes from one test to the next. The shift and XML tests take their rows from a matching
 * data slot, while the deletion test works on real files under the test root. Most objects get a
 * null video, so these operations have to work without one.
 */
#include "kespCDrawingObject.h"
#include "kespCVideo.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

// Qt Test runs the private slots and pairs each test with the slot of the same name ending in
// _data. Q_OBJECT in a .cpp file needs the .moc include at the end.
class TestDrawingObject : public QObject
{
    Q_OBJECT
private slots:
    void keepsWhatItIsGiven();
    void syncDrawingTimeToVideo_data();
    void syncDrawingTimeToVideo();
    void xmlForm_data();
    void xmlForm();
    void clearDeletesOnlyThePicture();
};

void TestDrawingObject::keepsWhatItIsGiven()
{
    kespCVideo video("/data/videos/game.mp4");
    kespCDrawingObject object(&video, "/tmp/d.png", 1500, 4000, true);
    kespIDrawingObject* drawing = &object;
    // The cast gives both sides the same pointer type, which QCOMPARE requires.
    QCOMPARE(drawing->getVideo(), static_cast<kespIVideo*>(&video));
    QCOMPARE(drawing->getDrawingFile(), QString("/tmp/d.png"));
    QCOMPARE(drawing->getStartTime(), qint64(1500));
    QCOMPARE(drawing->getDuration(), qint64(4000));
    QVERIFY(drawing->isFreezedFrame());
    drawing->setFreezedFrame(false);
    // The setter keeps a negative start as given, whereas syncDrawingTimeToVideo refuses a shift
    // that would lead to one.
    drawing->setStartTime(-20);
    drawing->setDuration(0);
    drawing->setDrawingFile(QString());
    QVERIFY(!drawing->isFreezedFrame());
    QCOMPARE(drawing->getStartTime(), qint64(-20));
    QCOMPARE(drawing->getDuration(), qint64(0));
    QVERIFY(drawing->getDrawingFile().isEmpty());
}

void TestDrawingObject::syncDrawingTimeToVideo_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("back to zero") << qint64(5000) << qint64(-5000) << qint64(0);
    // 5000 - 5001 = -1, so the whole shift is dropped and the start stays 5000 instead of being
    // clamped to 0.
    QTest::newRow("one ms too far stays") << qint64(5000) << qint64(-5001) << qint64(5000);
    QTest::newRow("forward") << qint64(5000) << qint64(2500) << qint64(7500);
    // Both the start and the sum exceed the signed 32-bit maximum of 2147483647, so a narrowing to
    // int on the way would show.
    QTest::newRow("beyond 32 bits") << qint64(3000000000) << qint64(3000000000) << qint64(6000000000);
}

void TestDrawingObject::syncDrawingTimeToVideo()
{
    QFETCH(qint64, start);
    QFETCH(qint64, offset);
    QFETCH(qint64, expected);
    kespCDrawingObject object(nullptr, QString(), start, 1234, false);
    object.syncDrawingTimeToVideo(offset);
    QCOMPARE(object.getStartTime(), expected);
    // The shift moves only the start; the duration stays as constructed.
    QCOMPARE(object.getDuration(), qint64(1234));
}

void TestDrawingObject::xmlForm_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("freezed");
    QTest::addColumn<QString>("isFreezed");
    QTest::newRow("frozen") << qint64(2500) << qint64(3000) << "/home/c/Zeichnung 1.png" << true << "1";
    QTest::newRow("start zero, running") << qint64(0) << qint64(500) << "a&b<c>.png" << false << "0";
    QTest::newRow("late start") << qint64(7200000123) << qint64(1) << "" << false << "0";
}

void TestDrawingObject::xmlForm()
{
    QFETCH(qint64, start);
    QFETCH(qint64, duration);
    QFETCH(QString, file);
    QFETCH(bool, freezed);
    QFETCH(QString, isFreezed);
    kespCDrawingObject object(nullptr, file, start, duration, freezed);
    QDomDocument doc;
    QDomElement list = doc.createElement("kespDrawingObjectList");
    doc.appendChild(list);
    // The node comes from another document, so it is imported with its subtree before being
    // appended.
    list.appendChild(doc.importNode(object.createXmlNode(), true));

    QDomDocument read;
    // Writing to text and parsing again proves that characters such as & and < in the file name
    // survive escaping.
    QVERIFY(read.setContent(doc.toString()));
    const QDomElement e = read.documentElement().firstChildElement();
    QCOMPARE(e.tagName(), QString("kespDrawingObject"));
    QCOMPARE(e.attribute("start"), QString::number(start));
    QCOMPARE(e.attribute("duration"), QString::number(duration));
    QCOMPARE(e.attribute("file"), file);
    QCOMPARE(e.attribute("isFreezed"), isFreezed);
    QVERIFY(e.firstChild().isNull());
}

void TestDrawingObject::clearDeletesOnlyThePicture()
{
    const QString picture = kespTestRoot() + "/drawing.png";
    {
        // The inner scope closes the file, so its bytes are written before the deletion.
        QFile f(picture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("png");
    }
    kespCDrawingObject object(nullptr, picture, 0, 1000, false);
    object.clearDrawingObject();
    QVERIFY(!QFileInfo::exists(picture));
    // The path outlives the picture, so the second call meets a name whose file is gone.
    QCOMPARE(object.getDrawingFile(), picture);
    object.clearDrawingObject(); // nothing left to delete
    QVERIFY(!QFileInfo::exists(picture));

    kespCDrawingObject empty(nullptr, QString(), 0, 0, false);
    empty.clearDrawingObject();

    // A path that names a folder deletes nothing.
    const QString folder = kespTestRoot() + "/keep";
    QVERIFY(QDir().mkpath(folder));
    kespCDrawingObject onFolder(nullptr, folder, 0, 0, false);
    onFolder.clearDrawingObject();
    QVERIFY(QFileInfo(folder).isDir());

    // Destroying the object leaves its picture alone.
    {
        // The picture was deleted above and must exist again for this check.
        QFile f(picture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("png");
    }
    { kespCDrawingObject gone(nullptr, picture, 0, 0, false); }
    QVERIFY(QFileInfo::exists(picture));
}

KESP_TEST_MAIN(TestDrawingObject)
#include "test_drawdocs_drawingobject.moc"
