/*
 * Checks the look and behaviour of the styled tab, combo, spin, check, radio, label and list
 * widgets. Fixed parts of a look are searched for in the style sheet, while behaviour is tested by
 * resizing, clicking or typing and then reading state or pixels. Tab looks are compared with a
 * reference widget built by lookText(), so their full text isn't repeated here. Tests that read
 * pixels or laid-out sizes first show the widget and wait until it is exposed. The last test saves
 * pictures for a person to look at.
 */
#include "kespCCheckBox.h"
#include "kespCCheckListWidget.h"
#include "kespCComboBox.h"
#include "kespCPixmapLabel.h"
#include "kespCRadioButton.h"
#include "kespCSpinBox.h"
#include "kespCTabWidget.h"
#include "kespTestSupport.h"
#include "widgetTestHelpers.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QTabBar>

namespace {
using Look = void (kespCTabWidget::*)();
// The "look" column of tabStyles_data() is an index into this array, so the order must not change
// without changing those rows.
const Look looks[] = {&kespCTabWidget::setLookAndFeel, &kespCTabWidget::setGreyLookAndFeel,
                      &kespCTabWidget::setGreyNorthLookAndFeel, &kespCTabWidget::setStartUpLookAndFeelLeft,
                      &kespCTabWidget::setStartUpLookAndFeelRight, &kespCTabWidget::setGreyWestLookAndFeel,
                      &kespCTabWidget::setLightGreyLookAndFeel};

// Applies one look to a fresh tab widget and returns the resulting sheet. The plain constructor
// has already set a look, so this relies on each setter replacing the sheet and not adding to it.
QString lookText(Look look)
{
    kespCTabWidget reference;
    (reference.*look)();
    return reference.styleSheet();
}
} // namespace

class TestStyledWidgets : public QObject
{
    Q_OBJECT
private slots:
    void plainTabWidget();
    void tabStyles_data();
    void tabStyles();
    void tabLooksAreDistinct();

    void comboBoxHasItsOwnList();
    void spinBoxStepsOnly();
    void indicatorsUseTheIconSet();

    void pixmapLabelScalesFromTheSource();
    void pixmapLabelShrinksInALayout();

    void checkListTogglesByIndicator();
    void checkListSelectionKeepsColours();
    void screenshots();
};

void TestStyledWidgets::plainTabWidget()
{
    kespCTabWidget tabs;
    QVERIFY(!tabs.usesScrollButtons());
    QCOMPARE(tabs.contentsMargins(), QMargins(5, 5, 5, 5));
    QCOMPARE(tabs.styleSheet(), lookText(&kespCTabWidget::setLookAndFeel));
    // Only the beginning and one joined colour are checked here. The double blank and double
    // semicolon in the next check come from joining the colour text as it stands.
    QVERIFY(tabs.styleSheet().startsWith(QStringLiteral("QWidget{border: 0px;border-radius: 5px;}QTabWidget::pane")));
    QVERIFY(tabs.styleSheet().contains(QStringLiteral("background:  rgb(61,90,139);;}")));
}

void TestStyledWidgets::tabStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("position");

    // Styles 1 to 7 use the look at index style - 1, so style 6 gets looks[5], the only one with
    // its tabs on the west side. Values outside that range, here 0, 8 and -1, fall back to the
    // look of style 1.
    QTest::newRow("0 is the default") << 0 << 0 << int(QTabWidget::North);
    QTest::newRow("1") << 1 << 0 << int(QTabWidget::North);
    QTest::newRow("2 stays north") << 2 << 1 << int(QTabWidget::North);
    QTest::newRow("3 north") << 3 << 2 << int(QTabWidget::North);
    QTest::newRow("4") << 4 << 3 << int(QTabWidget::North);
    QTest::newRow("5") << 5 << 4 << int(QTabWidget::North);
    QTest::newRow("6 west") << 6 << 5 << int(QTabWidget::West);
    QTest::newRow("7") << 7 << 6 << int(QTabWidget::North);
    QTest::newRow("8 is the default") << 8 << 0 << int(QTabWidget::North);
    QTest::newRow("-1 is the default") << -1 << 0 << int(QTabWidget::North);
}

void TestStyledWidgets::tabStyles()
{
    QFETCH(int, style);
    QFETCH(int, look);
    QFETCH(int, position);

    // The cast lets numbers that are no regular style through, which is how the fallback rows
    // reach the constructor.
    kespCTabWidget tabs(static_cast<kespIConstants::TabStyle>(style));
    QCOMPARE(tabs.styleSheet(), lookText(looks[look]));
    QCOMPARE(int(tabs.tabPosition()), position);
    // Only the plain constructor changes Qt's defaults.
    QTabWidget plain;
    QCOMPARE(tabs.usesScrollButtons(), plain.usesScrollButtons());
    QCOMPARE(tabs.contentsMargins(), plain.contentsMargins());
}

void TestStyledWidgets::tabLooksAreDistinct()
{
    // This local list holds the sheet texts and hides the array of setters with the same name. Its
    // order is the same, so index 5 is the west look and index 3 the left start-up look.
    const QStringList looks{lookText(&kespCTabWidget::setLookAndFeel), lookText(&kespCTabWidget::setGreyLookAndFeel),
                            lookText(&kespCTabWidget::setGreyNorthLookAndFeel),
                            lookText(&kespCTabWidget::setStartUpLookAndFeelLeft),
                            lookText(&kespCTabWidget::setStartUpLookAndFeelRight),
                            lookText(&kespCTabWidget::setGreyWestLookAndFeel),
                            lookText(&kespCTabWidget::setLightGreyLookAndFeel)};
    // The set drops equal texts, so 7 means that all looks differ. If two were equal, tabStyles()
    // couldn't notice that they had been swapped.
    QCOMPARE(QSet<QString>(looks.begin(), looks.end()).size(), 7);
    QVERIFY(looks.at(5).contains(QStringLiteral("alignment: top;")));
    QVERIFY(looks.at(3).contains(QStringLiteral("max-width: 30ex;")));
}

void TestStyledWidgets::comboBoxHasItsOwnList()
{
    kespCComboBox combo;
    // The list is tested through the view because its minimum height and its sheet are set there,
    // apart from the sheet of the combo box.
    QListView* list = qobject_cast<QListView*>(combo.view());
    QVERIFY(list);
    QCOMPARE(list->minimumHeight(), 50);
    QVERIFY(list->styleSheet().startsWith(QStringLiteral("QListView {background-color: white;border-radius: 5px;color: rgb(61,90,139);;}")));
    QVERIFY(combo.styleSheet().contains(QStringLiteral("image: url(://Resources/kespIcons/kespDropDownBlue.png)")));
    combo.addItems({QStringLiteral("MP4"), QStringLiteral("AVI"), QStringLiteral("MOV")});
    combo.setCurrentIndex(2);
    QCOMPARE(combo.currentText(), QStringLiteral("MOV"));
}

void TestStyledWidgets::spinBoxStepsOnly()
{
    kespCSpinBox box;
    QCOMPARE(box.alignment(), Qt::AlignCenter);
    // The text field is an inner child of the spin box. It is the part that must be read-only: a
    // read-only spin box would also refuse the Up key tested below.
    QLineEdit* edit = box.findChild<QLineEdit*>();
    QVERIFY(edit && edit->isReadOnly());
    box.setRange(0, 10);
    // The typed 7 would be within the range, so a value of 0 shows that the key was ignored and
    // not that the number was rejected.
    QTest::keyClicks(edit, QStringLiteral("7"));
    QCOMPARE(box.value(), 0);
    box.stepBy(1);
    QCOMPARE(box.value(), 1);
    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(box.value(), 2);
    QVERIFY(box.styleSheet().contains(QStringLiteral("QSpinBox::disabled { border: 1px solid rgb(200,200,200);")));
}

void TestStyledWidgets::indicatorsUseTheIconSet()
{
    kespCCheckBox check;
    QVERIFY(check.styleSheet().contains(QStringLiteral("url(://Resources/kespIcons/kespChecked.png)")));
    QVERIFY(check.styleSheet().contains(QStringLiteral("url(://Resources/kespIcons/kespUnchecked.png)")));
    kespCRadioButton radio(QStringLiteral("MP4"));
    QCOMPARE(radio.text(), QStringLiteral("MP4"));
    QVERIFY(radio.styleSheet().contains(QStringLiteral("url(://Resources/kespIcons/kespRadioChecked.png)")));
    QVERIFY(radio.styleSheet().contains(QStringLiteral("url(://Resources/kespIcons/kespRadioUnchecked.png)")));
    kespCCheckListWidget list;
    // The closing bracket of the url isn't part of the searched text. The file name is passed on
    // as the message, so a failure tells which icon is missing.
    for (const char* file : {"kespChecked.png", "kespUnchecked.png", "kespDropUpBlue.png", "kespDropDownBlue.png",
                             "kespDropLeftBlue.png", "kespDropRightBlue.png"})
        QVERIFY2(list.styleSheet().contains(QStringLiteral("url(://Resources/kespIcons/") + QLatin1String(file)), file);
}

void TestStyledWidgets::pixmapLabelScalesFromTheSource()
{
    QImage source(200, 100, QImage::Format_ARGB32);
    source.fill(Qt::red);
    // A fine stripe survives only if each scaling starts from the source.
    for (int y = 0; y < 100; ++y)
        source.setPixel(100, y, qRgb(0, 0, 255));

    kespCPixmapLabel label;
    label.resize(20, 20);
    // A hidden widget gets its resize event only when it is shown. The label must therefore be
    // visible for the sizes below to hold right after resize().
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());

    label.setPixmap(QPixmap::fromImage(source));
    // Setting a picture doesn't scale it: it keeps 200 x 100 although the label is only 20 x 20.
    // The next resize does the scaling.
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(200, 100));

    label.resize(50, 50);
    // The picture keeps its 2:1 shape inside the square: 50 wide gives 25 high, and 400 wide gives
    // 200 high.
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(50, 25));
    label.resize(400, 400);
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(400, 200));
    const QImage big = label.pixmap(Qt::ReturnByValue).toImage();
    // At double size, source column 100 lands on columns 200 and 201. Had the 50-pixel picture
    // been enlarged instead, an averaged stripe would hold only about 255 / 4 = 64 of blue, below
    // the limit of 100.
    QVERIFY(qBlue(big.pixel(200, 100)) > 100 || qBlue(big.pixel(201, 100)) > 100);
    // A point far from the stripe must still be red, so the blue above can't come from a wrongly
    // coloured picture.
    QVERIFY(qRed(big.pixel(20, 100)) > 240);
}

void TestStyledWidgets::pixmapLabelShrinksInALayout()
{
    QWidget window;
    QHBoxLayout* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    kespCPixmapLabel* label = new kespCPixmapLabel(&window);
    QPixmap picture(200, 200);
    picture.fill(Qt::blue);
    label->setPixmap(picture);
    layout->addWidget(label);
    // A QLabel normally asks for at least the size of its picture, and the layout would then keep
    // it at 200. An explicit minimum of 1 x 1 overrides that.
    QCOMPARE(label->minimumSize(), QSize(1, 1));
    window.resize(1, 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The platform may not grant a window of one pixel, so the check only asks for less than the
    // picture's 200 and waits for the layout to settle.
    QTRY_VERIFY(label->width() < 200);
}

void TestStyledWidgets::checkListTogglesByIndicator()
{
    kespCCheckListWidget list;
    QCOMPARE(list.count(), 0);
    for (const char* name : {"Torschütze", "Spielzeit", "Kategorie"}) {
        // Passing the list as parent adds the item to it and makes the list its owner.
        QListWidgetItem* item = new QListWidgetItem(QString::fromUtf8(name), &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows an indicator only once it has a check state; the flag alone isn't enough.
        item->setData(Qt::CheckStateRole, Qt::Unchecked);
    }
    list.resize(200, 120);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QListWidgetItem* first = list.item(0);
    const QRect row = list.visualItemRect(first);
    QStyleOptionViewItem option;
    // initFrom() fills in the rectangle of the whole list, so the rectangle of the row must be set
    // after it.
    option.initFrom(&list);
    option.rect = row;
    // Without this feature the style reserves no room for an indicator, and there would be no
    // place to click.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    // The rows are laid out alike, so the second indicator is the first one moved down by the
    // distance between the two rows.
    const QRect secondIndicator = indicator.translated(0, list.visualItemRect(list.item(1)).top() - row.top());
    // Item rectangles are given in viewport coordinates, so both the pictures and the click go to
    // the viewport and not to the list itself.
    auto picture = [&list](const QRect& r) { return list.viewport()->grab(r).toImage(); };
    QCOMPARE(picture(indicator), picture(secondIndicator));
    // Two empty pictures would also be equal, so this makes the comparison above meaningful.
    QVERIFY(!picture(indicator).isNull());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, indicator.center());
    QCOMPARE(first->checkState(), Qt::Checked);
    // The indicator now shows the checked picture, the other still the unchecked one.
    QTRY_VERIFY(picture(indicator) != picture(secondIndicator));
    QCOMPARE(list.item(1)->checkState(), Qt::Unchecked);
}

void TestStyledWidgets::checkListSelectionKeepsColours()
{
    kespCCheckListWidget list;
    new QListWidgetItem(QStringLiteral("Spielzeit"), &list);
    new QListWidgetItem(QStringLiteral("Kategorie"), &list);
    list.resize(200, 120);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The text of the row, away from any focus frame at its edge.
    const QRect text = list.visualItemRect(list.item(1)).adjusted(3, 3, -3, -3);
    auto row = [&] { return list.viewport()->grab(text).toImage(); };
    // Taken before the selection and used twice: to compare with the selected row and to check the
    // colours.
    const QImage before = row();
    list.item(1)->setSelected(true);
    QVERIFY(list.item(1)->isSelected());
    // Lets the pending repaint happen before the row is grabbed again. The pictures must match
    // pixel for pixel, so a selection may leave no trace on the text.
    QCoreApplication::processEvents();
    QCOMPARE(row(), before);
    // Dark-blue text on white.
    bool darkBlue = false;
    // One close pixel is enough, because smoothed letter edges mix the text colour with the white
    // behind them.
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            darkBlue |= colorDistance(before.pixelColor(x, y), COLOR_KESPDARKBLUE) < 20;
    QVERIFY(darkBlue);
    // This point lies near the right edge, beyond the short text, so it shows the plain
    // background.
    QCOMPARE(before.pixelColor(before.width() - 2, before.height() / 2), QColor(Qt::white));
}

void TestStyledWidgets::screenshots()
{
    QWidget window;
    window.setObjectName(QStringLiteral("shotWindow"));
    // The object name limits the rule to the window. A rule for QWidget alone would also reach the
    // children and mix with their own sheets.
    window.setStyleSheet(QStringLiteral("QWidget#shotWindow {background-color: rgb(230,230,230);}"));
    QVBoxLayout* layout = new QVBoxLayout(&window);
    kespCTabWidget* tabs = new kespCTabWidget(&window);
    tabs->addTab(new QWidget, QStringLiteral("Titel"));
    tabs->addTab(new QWidget, QStringLiteral("Szeneninfo"));
    tabs->setMinimumHeight(80);
    layout->addWidget(tabs);
    kespCComboBox* combo = new kespCComboBox(&window);
    combo->addItems(EXPORTVIDEOFORMATS);
    layout->addWidget(combo);
    kespCSpinBox* spin = new kespCSpinBox(&window);
    spin->setValue(3);
    layout->addWidget(spin);
    kespCSpinBox* disabledSpin = new kespCSpinBox(&window);
    disabledSpin->setValue(5);
    disabledSpin->setEnabled(false);
    layout->addWidget(disabledSpin);
    kespCCheckBox* check = new kespCCheckBox(&window);
    check->setChecked(true);
    layout->addWidget(check);
    kespCRadioButton* radio = new kespCRadioButton(QStringLiteral("MP4"), &window);
    radio->setChecked(true);
    layout->addWidget(radio);
    kespCCheckListWidget* list = new kespCCheckListWidget(&window);
    for (int i = 0; i < 8; ++i) {
        QListWidgetItem* item = new QListWidgetItem(QStringLiteral("Name %1").arg(i + 1), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Odd indexes are checked, so both pictures appear in turn: "Name 1" is unchecked and
        // "Name 2" checked.
        item->setData(Qt::CheckStateRole, i % 2 ? Qt::Checked : Qt::Unchecked);
    }
    list->setFixedHeight(90);
    layout->addWidget(list);
    window.resize(300, 420);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // saveShot() returns the path of the picture, and this test fails if no file is there. The
    // second picture below is saved without such a check.
    QVERIFY(QFile::exists(saveShot(&window, QStringLiteral("styled_widgets"))));

    // Every tab look, for looking at.
    QWidget looks;
    QHBoxLayout* row = new QHBoxLayout(&looks);
    // Runs through the styles with a row of their own in the table, not the fallback values.
    for (int style = 1; style <= 7; ++style) {
        kespCTabWidget* tabs = new kespCTabWidget(static_cast<kespIConstants::TabStyle>(style), &looks);
        tabs->addTab(new QWidget, QStringLiteral("Titel"));
        tabs->addTab(new QWidget, QStringLiteral("Info"));
        tabs->setFixedSize(style == 2 || style == 6 ? 260 : 420, 300);
        row->addWidget(tabs);
    }
    looks.show();
    QVERIFY(QTest::qWaitForWindowExposed(&looks));
    saveShot(&looks, QStringLiteral("tab_looks"));
}

KESP_TEST_MAIN(TestStyledWidgets)
#include "test_widgets_styled.moc"
