/*
 * Restricts a line edit to a digit mask and turns a finished entry into a millisecond signal;
 * input that is no valid time is dropped without a signal.
 */
#include "kespCTimeLineEdit.h"

#include "kespIConstants.h"

#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QTime>

kespCTimeLineEdit::kespCTimeLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(14);
    setText(QStringLiteral("0:00:00"));
    setInputMask(QStringLiteral("9:99:99"));
    setLookAndFeel();
    setFont(font);
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QLineEdit::editingFinished, this, &kespCTimeLineEdit::on_editingFinished);
}

kespCTimeLineEdit::~kespCTimeLineEdit() = default;

void kespCTimeLineEdit::setLookAndFeel()
{
    setStyleSheet(QStringLiteral("QLineEdit {font-size: 14px;background-color:") + kespGREY + QStringLiteral(";color:")
                  + kespLIGHTGREY + QStringLiteral(";border: 0px solid white;}"));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAlignment(Qt::AlignRight);
}

// Acts on objects that install this field as their event filter: it swallows mouse presses and the
// keypad's Enter, while Key_Return passes.
bool kespCTimeLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        return true;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)
        return true;
    return QObject::eventFilter(watched, event);
}

void kespCTimeLineEdit::on_editingFinished()
{
    // The mask admits digits that form no time: 1:75:00 is ignored, while 1:02:03 emits 3723000.
    const QTime time = QTime::fromString(text(), QStringLiteral("h:mm:ss"));
    if (!time.isValid())
        return;
    emit setCurrentTime_sig(static_cast<qint64>(QTime(0, 0, 0, 0).msecsTo(time)));
}
