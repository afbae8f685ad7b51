/*
 * Compares the style sheet that each widget sets on itself with a reference text, one data row for
 * each named sheet. expectedSheets() reads names and texts from the data file, exactText_data()
 * makes rows of them, and exactText() hands the name to actualSheet(), which builds the matching
 * widget. The names tie the two sides together, so a new name in the file also needs a branch in
 * actualSheet().
 */
#include "kespCCheckBox.h"
#include "kespCCheckListWidget.h"
#include "kespCComboBox.h"
#include "kespCDialogWidget.h"
#include "kespCMessageBox.h"
#include "kespCPlayrateSlider.h"
#include "kespCPushButton.h"
#include "kespCRadioButton.h"
#include "kespCSpinBox.h"
#include "kespCTabWidget.h"
#include "kespCTimeLineEdit.h"
#include "kespCTimeSpinBox.h"
#include "kespTestSupport.h"

#include <QAbstractItemView>
#include <QFile>
#include <QHash>
#include <memory>

// The exact style sheet of every widget, letter for letter: the shared colour
// texts are joined as they stand (leading blank, some with their own ";"),
// and a slip in one join changes the look of every window that uses it.
namespace {
// The file holds pairs of lines: "== slider3" names a sheet and the line below it is the whole
// text. A name that occurs twice keeps the later text and lowers the number of entries.
QHash<QString, QString> expectedSheets()
{
    QHash<QString, QString> sheets;
    QFile file(QStringLiteral(KESP_TEST_DATA_DIR "/widgets/styleSheets.txt"));
    // An unreadable file gives an empty table, which the size check in exactText_data() reports.
    if (!file.open(QIODevice::ReadOnly))
        return sheets;
    // The file is opened without text mode, so a carriage return at the end of a line would count
    // as part of the sheet.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Stops one line early because a header on the last line has no text after it.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("== ")))
            sheets.insert(lines.at(i).mid(3), lines.at(i + 1));
    }
    return sheets;
}

// The sheet the named widget sets on itself.
QString actualSheet(const QString& name)
{
    std::unique_ptr<QWidget> widget;
    if (name == QLatin1String("button")) {
        widget.reset(new kespCPushButton(kespIIconFactory::PLAYICON, kespCPushButton::SIZE_020));
    } else if (name == QLatin1String("dialog")) {
        widget.reset(new kespCDialogWidget);
    } else if (name == QLatin1String("messagebox")) {
        widget.reset(new kespCMessageBox(QStringLiteral("Hinweis")));
    } else if (name.startsWith(QLatin1String("slider"))) {
        // The number follows the six letters of the prefix: "slider3" gives 3.
        const int value = name.mid(6).toInt();
        auto* slider = new kespCPlayrateSlider;
        // A new slider stands at 4, and setting the same value again changes nothing. Going to 0
        // first makes value 4 a real change too.
        slider->setValue(value == 4 ? 0 : 4);
        slider->setValue(value);
        widget.reset(slider);
    } else if (name.startsWith(QLatin1String("tab"))) {
        widget.reset(new kespCTabWidget(static_cast<kespIConstants::TabStyle>(name.mid(3).toInt())));
    } else if (name == QLatin1String("timespin")) {
        widget.reset(new kespCTimeSpinBox);
    } else if (name == QLatin1String("timeline")) {
        widget.reset(new kespCTimeLineEdit);
    } else if (name == QLatin1String("combo")) {
        widget.reset(new kespCComboBox);
    } else if (name == QLatin1String("combolist")) {
        // The drop-down list has a sheet of its own, so it is read from the view while the combo
        // box that owns it still exists.
        kespCComboBox combo;
        return combo.view()->styleSheet();
    } else if (name == QLatin1String("radio")) {
        widget.reset(new kespCRadioButton(QStringLiteral("MP4")));
    } else if (name == QLatin1String("spin")) {
        widget.reset(new kespCSpinBox);
    } else if (name == QLatin1String("check")) {
        widget.reset(new kespCCheckBox);
    } else if (name == QLatin1String("checklist")) {
        widget.reset(new kespCCheckListWidget);
    } else {
        // An unknown name returns a readable text that matches no sheet, so its row fails and
        // shows the name.
        return QStringLiteral("<no widget named %1>").arg(name);
    }
    return widget->styleSheet();
}
} // namespace

class TestStyleSheets : public QObject
{
    Q_OBJECT
private slots:
    void exactText_data();
    void exactText();
};

void TestStyleSheets::exactText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QHash<QString, QString> sheets = expectedSheets();
    // Keeps a missing or shortened file from passing with fewer rows. The number must change
    // together with the file.
    QVERIFY2(sheets.size() == 27, qPrintable(QString::number(sheets.size())));
    QStringList names = sheets.keys();
    // The order of a QHash isn't fixed; sorting keeps the rows in the same order in each run.
    names.sort();
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name << sheets.value(name);
}

void TestStyleSheets::exactText()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString actual = actualSheet(name);
    if (actual != expected) {
        // Finds the first differing character. If one text is the beginning of the other, this is
        // the length of the shorter one. The message shows 100 characters from 40 before it: a
        // difference at 120 prints 80 to 179.
        int at = 0;
        while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
            ++at;
        QFAIL(qPrintable(QStringLiteral("differs at %1:\n  got:  ...%2\n  want: ...%3")
                             .arg(at)
                             .arg(actual.mid(qMax(0, at - 40), 100))
                             .arg(expected.mid(qMax(0, at - 40), 100))));
    }
}

KESP_TEST_MAIN(TestStyleSheets)
#include "test_widgets_sheets.moc"
