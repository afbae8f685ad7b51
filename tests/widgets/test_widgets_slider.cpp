/*
 * Checks that the slider turns its nine positions into playback rates and shows the matching
 * picture on its handle. The position is an index from 0 to 8 into an uneven table of rates, with
 * normal speed at 4. The tests move the slider by value, action or key and then read the rate and
 * the style sheet, which both have to follow the position.
 */
#include "kespCPlayrateSlider.h"
#include "kespTestSupport.h"

class TestPlayrateSlider : public QObject
{
    Q_OBJECT
private slots:
    void newSliderIsNormalSpeed();
    void steps_data();
    void steps();
    void valueIsClampedToTheTable();
    void pageAndSingleStepMoveOneRate();
};

void TestPlayrateSlider::newSliderIsNormalSpeed()
{
    kespCPlayrateSlider slider;
    QCOMPARE(slider.orientation(), Qt::Horizontal);
    QCOMPARE(slider.minimum(), 0);
    QCOMPARE(slider.maximum(), 8);
    QCOMPARE(slider.value(), 4);
    QCOMPARE(slider.getCurrentPlaybackRate(), 1.0);
    QVERIFY(slider.styleSheet().contains(QStringLiteral("url(://Resources/kespIcons/kespSpeed1x.png)")));
}

void TestPlayrateSlider::steps_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("picture");

    // The picture names follow no single pattern ("05x", but "1_5x"), so each row spells its path
    // out.
    QTest::newRow("0") << 0 << 0.125 << "://Resources/kespIcons/kespSpeed0125x.png";
    QTest::newRow("1") << 1 << 0.25 << "://Resources/kespIcons/kespSpeed025x.png";
    QTest::newRow("2") << 2 << 0.5 << "://Resources/kespIcons/kespSpeed05x.png";
    QTest::newRow("3") << 3 << 0.75 << "://Resources/kespIcons/kespSpeed075x.png";
    QTest::newRow("4") << 4 << 1.0 << "://Resources/kespIcons/kespSpeed1x.png";
    QTest::newRow("5") << 5 << 1.5 << "://Resources/kespIcons/kespSpeed1_5x.png";
    QTest::newRow("6") << 6 << 2.0 << "://Resources/kespIcons/kespSpeed2x.png";
    QTest::newRow("7") << 7 << 4.0 << "://Resources/kespIcons/kespSpeed4x.png";
    // The picture is named 8x but the expected rate is 7.0, so neither can be worked out from the
    // other.
    QTest::newRow("8 plays seven times") << 8 << 7.0 << "://Resources/kespIcons/kespSpeed8x.png";
}

void TestPlayrateSlider::steps()
{
    QFETCH(int, value);
    QFETCH(double, rate);
    QFETCH(QString, picture);

    kespCPlayrateSlider slider;
    // Start from another step so that every row changes the value.
    slider.setValue(value == 4 ? 0 : 4);
    slider.setValue(value);
    QCOMPARE(slider.getCurrentPlaybackRate(), rate);
    const QString sheet = slider.styleSheet();
    // The picture stands for the normal and the hover handle, and only it.
    QCOMPARE(sheet.count(QStringLiteral("url(") + picture + QStringLiteral(")")), 2);
    // Together with the count above, this shows that no picture of the earlier step is left in the
    // sheet.
    QCOMPARE(sheet.count(QStringLiteral("url(")), 2);
    // The double semicolon belongs to the expected text: the colour brings one and the rule adds
    // another.
    QVERIFY(sheet.contains(QStringLiteral("QSlider::groove:horizontal {background: rgb(61,90,139);;")));
}

void TestPlayrateSlider::valueIsClampedToTheTable()
{
    kespCPlayrateSlider slider;
    // Values past either end stop at the last step, so the position stays a valid index: 9 becomes
    // 8 and -3 becomes 0.
    slider.setValue(9);
    QCOMPARE(slider.value(), 8);
    QCOMPARE(slider.getCurrentPlaybackRate(), 7.0);
    slider.setValue(-3);
    QCOMPARE(slider.value(), 0);
    QCOMPARE(slider.getCurrentPlaybackRate(), 0.125);
}

void TestPlayrateSlider::pageAndSingleStepMoveOneRate()
{
    kespCPlayrateSlider slider;
    // Qt's default page step is 10, which would jump from 4 to the end at 8. Reaching 5 shows that
    // a page is one rate here.
    slider.triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(slider.value(), 5);
    slider.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(slider.value(), 6);
    QVERIFY(slider.styleSheet().contains(QStringLiteral("kespSpeed2x.png")));
    // Goes back from 6 to 5, which is rate 1.5; PageDown then goes from 5 to 4, normal speed.
    QTest::keyClick(&slider, Qt::Key_Left);
    QCOMPARE(slider.getCurrentPlaybackRate(), 1.5);
    QTest::keyClick(&slider, Qt::Key_PageDown);
    QCOMPARE(slider.getCurrentPlaybackRate(), 1.0);
}

KESP_TEST_MAIN(TestPlayrateSlider)
#include "test_widgets_slider.moc"
