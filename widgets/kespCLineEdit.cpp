#include "kespCLineEdit.h"

#include <QEvent>
#include <QRegExpValidator>

kespCCustomLineEditProxyStyle::kespCCustomLineEditProxyStyle()
    : QProxyStyle(static_cast<QStyle*>(nullptr))
{
}

kespCCustomLineEditProxyStyle::~kespCCustomLineEditProxyStyle() = default;

int kespCCustomLineEditProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                                const QWidget* widget) const
{
    if (metric == QStyle::PM_TextCursorWidth)
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QString kespCLineEdit::patternFor(int type)
{
    switch (type) {
    case kespIConstants::LINEEDIT_NAME: return REGEXPRESSION_NAME;
    case kespIConstants::LINEEDIT_TRIKOTNR: return REGEXPRESSION_TRIKOTNR;
    case kespIConstants::LINEEDIT_CATEGORYNAME: return REGEXPRESSION_CATEGORYNAME;
    case kespIConstants::LINEEDIT_TIME: return REGEXPRESSION_TIME;
    case kespIConstants::LINEEDIT_FILENAME: return REGEXPRESSION_FILENAME;
    case kespIConstants::LINEEDIT_PLAYLISTTITLE: return REGEXPRESSION_PLAYLISTTITLE;
    case kespIConstants::LINEEDIT_RESULT: return REGEXPRESSION_RESULT;
    default: return REGEXPRESSION_TEXT;
    }
}

kespCLineEdit::kespCLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setPattern(REGEXPRESSION_TEXT);
}

kespCLineEdit::kespCLineEdit(kespIConstants::LINEEDITTYPE type, QWidget* parent)
    : QLineEdit(parent)
{
    setPattern(patternFor(type));
}

kespCLineEdit::kespCLineEdit(kespIConstants::LINEEDITTYPE type, const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    // Fields made with a starting text keep playlist titles to the general
    // text pattern, as their callers always have.
    setPattern(type == kespIConstants::LINEEDIT_PLAYLISTTITLE ? REGEXPRESSION_TEXT : patternFor(type));
}

kespCLineEdit::kespCLineEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    setPattern(REGEXPRESSION_TEXT);
}

kespCLineEdit::~kespCLineEdit()
{
    // The field must stop using the style before it goes away.
    if (m_proxyStyle) {
        setStyle(nullptr);
        delete m_proxyStyle;
    }
}

void kespCLineEdit::setPattern(const QString& pattern)
{
    const QRegExp expression(pattern, Qt::CaseSensitive, QRegExp::RegExp);
    setValidator(new QRegExpValidator(expression, this));
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void kespCLineEdit::activateClearButton()
{
    installEventFilter(this);
    setAcceptDrops(false);
    setClearButtonEnabled(true);
    m_proxyStyle = new kespCCustomLineEditProxyStyle();
    setStyle(m_proxyStyle);
}

bool kespCLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        return true;
    // A clear-only field shows what the program chose. Swallowing presses and
    // keys alone still lets text in: the window system sends the context menu
    // (with "Paste") after the swallowed right press, the middle button's
    // release pastes the X selection, and text can be dropped or composed.
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
