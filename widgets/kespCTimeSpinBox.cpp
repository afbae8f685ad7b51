/*
 * Turns a QSpinBox into a stepping time field: the value stays an integer count of milliseconds
 * and textFromValue supplies the text Qt displays. The constructor sets the range, step and look
 * and shuts off typing and keyboard focus.
 */
#include "kespCTimeSpinBox.h"

#include "kespCIconFactory.h"
#include "kespIConstants.h"
#include "kespResourceInit.h"

#include <QLineEdit>
#include <QTime>

kespCTimeSpinBox::kespCTimeSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    kespEnsureResources();
    setLookAndFeel();
    setMinimum(0);
    // 32400000 / 3600000 = 9, so the range ends at 09:00:00.
    setMaximum(32400000);
    setSingleStep(1000);
    // The lock is on the inner editor; the arrow buttons keep working.
    if (QLineEdit* edit = findChild<QLineEdit*>())
        edit->setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
}

kespCTimeSpinBox::~kespCTimeSpinBox() = default;

QString kespCTimeSpinBox::textFromValue(int value) const
{
    // Whole hours are not wrapped: a duration of a day or more is no time of
    // day and shows as an empty text, like a negative one.
    const int hours = value / 3600000;
    // For 3723500 the parts are 1 hour, 2 minutes, 3 seconds and 500 milliseconds, shown as
    // 01:02:03; the fraction is cut, not rounded.
    const int minutes = (value / 60000) % 60;
    const int seconds = (value / 1000) % 60;
    const int milliseconds = value % 1000;
    const QTime time(hours, minutes, seconds, milliseconds);
    if (!time.isValid())
        return QString();
    return time.toString(QStringLiteral("hh:mm:ss"));
}

void kespCTimeSpinBox::setLookAndFeel()
{
    const QString up = kespCIconFactory::getIconFile(kespIIconFactory::DROPUP_BLUE, QString());
    const QString down = kespCIconFactory::getIconFile(kespIIconFactory::DROPDOWN_BLUE, QString());
    // The up and down pictures serve both the normal and the pressed state.
    setStyleSheet(
        QStringLiteral(" QSpinBox { border: 1px solid ") + kespDARKBLUE
        + QStringLiteral(";border-radius: 5px;background-color: white;padding: 2px;font: 11px;padding-right: 10px;selection-color:")
        + kespDARKBLUE + QStringLiteral(";selection-background-color: white;color:") + kespDARKBLUE
        + QStringLiteral("; } QSpinBox::up-button { image: url(") + up
        + QStringLiteral(");width: 10px;background-color: white;border-radius: 5px;} QSpinBox::up-arrow:on { top: 1px;} "
                         "QSpinBox::down-button { image: url(")
        + down
        + QStringLiteral(");width: 10px;background-color: white;border-radius: 5px;}QSpinBox::up-button:pressed {image: url(") + up
        + QStringLiteral(");width: 10px;}QSpinBox::down-button:pressed {image: url(") + down + QStringLiteral(");width: 10px;}"));
}
