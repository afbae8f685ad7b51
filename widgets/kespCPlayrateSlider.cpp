/*
 * Offers nine fixed playback rates as slider positions 0 to 8 and shows the current one as a
 * picture on the handle. A value change reaches updateSliderIcon(), which picks a setter; that
 * fetches the picture from the rate table and has applyHandle() rebuild the style sheet. The rate
 * itself is not sent out here: getCurrentPlaybackRate() reads it from the same table when asked.
 */
#include "kespCPlayrateSlider.h"

#include "kespIConstants.h"
#include "kespResourceInit.h"

namespace {
// One slider position. Its index in rateSteps is the slider value, so reordering the table changes
// what each position means.
struct RateStep
{
    double rate;
    const char* picture;
};

// Value 8 plays at seven times normal speed although its picture says 8x.
const RateStep rateSteps[] = {
    {0.125, "://Resources/kespIcons/kespSpeed0125x.png"},
    {0.25, "://Resources/kespIcons/kespSpeed025x.png"},
    {0.5, "://Resources/kespIcons/kespSpeed05x.png"},
    {0.75, "://Resources/kespIcons/kespSpeed075x.png"},
    {1.0, "://Resources/kespIcons/kespSpeed1x.png"},
    {1.5, "://Resources/kespIcons/kespSpeed1_5x.png"},
    {2.0, "://Resources/kespIcons/kespSpeed2x.png"},
    {4.0, "://Resources/kespIcons/kespSpeed4x.png"},
    {7.0, "://Resources/kespIcons/kespSpeed8x.png"},
};
// Follows the table by itself, but the maximum in init() and the cases in updateSliderIcon() are
// written out and must be changed along with it.
const int stepCount = int(sizeof(rateSteps) / sizeof(rateSteps[0]));
} // namespace

kespCPlayrateSlider::kespCPlayrateSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    kespEnsureResources();
    init();
}

kespCPlayrateSlider::~kespCPlayrateSlider() = default;

void kespCPlayrateSlider::init()
{
    // Draws the first handle directly: the signal is connected only after setValue(4), so that
    // call does not reach updateSliderIcon().
    setStylesheetNormal();
    setMinimum(0);
    setMaximum(8);
    setValue(4);
    // QSlider's default page step of 10 exceeds the whole range, so one page movement would run to
    // the end.
    setPageStep(1);
    connect(this, &QSlider::valueChanged, this, &kespCPlayrateSlider::updateSliderIcon);
}

QString kespCPlayrateSlider::handlePicture(int value)
{
    if (value < 0 || value >= stepCount)
        return QString();
    return QString::fromLatin1(rateSteps[value].picture);
}

// Value 5 gives 1.5 and the starting value 4 gives 1.0. Should the range be widened from outside,
// a value such as 9 falls back to normal speed instead of reading past the table.
double kespCPlayrateSlider::getCurrentPlaybackRate()
{
    const int current = value();
    if (current < 0 || current >= stepCount)
        return 1.0;
    return rateSteps[current].rate;
}

// Moving from 4 to 6 calls setStylesheetDouble(), which applies the picture of entry 6. A value
// without a case leaves the previous handle in place.
void kespCPlayrateSlider::updateSliderIcon(int value)
{
    switch (value) {
    case 0: setStylesheet0125times(); break;
    case 1: setStylesheet025times(); break;
    case 2: setStylesheetHalf(); break;
    case 3: setStylesheet3_4(); break;
    case 4: setStylesheetNormal(); break;
    case 5: setStyleSheet1_5(); break;
    case 6: setStylesheetDouble(); break;
    case 7: setStylesheet4times(); break;
    case 8: setStylesheet8times(); break;
    default: break;
    }
}

void kespCPlayrateSlider::setStylesheet0125times() { applyHandle(handlePicture(0)); }
void kespCPlayrateSlider::setStylesheet025times() { applyHandle(handlePicture(1)); }
void kespCPlayrateSlider::setStylesheetHalf() { applyHandle(handlePicture(2)); }
void kespCPlayrateSlider::setStylesheet3_4() { applyHandle(handlePicture(3)); }
void kespCPlayrateSlider::setStylesheetNormal() { applyHandle(handlePicture(4)); }
void kespCPlayrateSlider::setStyleSheet1_5() { applyHandle(handlePicture(5)); }
void kespCPlayrateSlider::setStylesheetDouble() { applyHandle(handlePicture(6)); }
void kespCPlayrateSlider::setStylesheet4times() { applyHandle(handlePicture(7)); }
void kespCPlayrateSlider::setStylesheet8times() { applyHandle(handlePicture(8)); }

// setStyleSheet() replaces everything, so the groove and page rules are rebuilt with each new
// picture, and a sheet set from outside lasts only until the next value change.
void kespCPlayrateSlider::applyHandle(const QString& picture)
{
    // Ends with the closing brace of a rule, so each use must follow an opened one. The negative
    // margins let the 30px handle extend beyond the 4px groove.
    const QString handleGeometry = QStringLiteral(
        "width: 30px;height: 30px;margin-top: -10px;margin-bottom: -10px;margin-left: -3px;margin-right: -3px;border-radius: 10px;}");
    QString sheet;
    sheet += QStringLiteral("QSlider::handle:horizontal {image: url(") + picture + QStringLiteral(");") + handleGeometry;
    sheet += QStringLiteral("QSlider::handle:horizontal:disabled {") + handleGeometry;
    sheet += QStringLiteral("QSlider::handle:horizontal:hover {image: url(") + picture + QStringLiteral(");") + handleGeometry;
    sheet += QStringLiteral("QSlider::groove:horizontal {background:");
    sheet += kespDARKBLUE + QStringLiteral(";position: absolute;left: 0px;right: 0px;height: 4px;border-radius: 1px;}"
                                          "QSlider::groove:horizontal:hover {background:");
    sheet += kespDARKBLUE + QStringLiteral(";height: 4px;border-radius: 1px;}QSlider::add-page:horizontal {background:");
    sheet += kespDARKBLUE + QStringLiteral(";border: 0px solid #777;height: 4px;border-radius: 1px;left: 0px;right: 0px;}"
                                          "QSlider::add-page:horizontal:hover {background:");
    sheet += kespDARKBLUE + QStringLiteral(";border: 0px solid #777;height: 4px;border-radius: 2px;}QSlider::sub-page:horizontal {background:");
    sheet += kespDARKBLUE + QStringLiteral(";border: 0px solid #777;height: 4px;border-radius: 1px;}"
                                          "QSlider::sub-page:horizontal:hover {background:");
    sheet += kespDARKBLUE + QStringLiteral(";border: 0px solid #777;height: 4px;border-radius: 1px;}");
    setStyleSheet(sheet);
}
