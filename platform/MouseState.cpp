/*
 * Turns mouse and wheel events into bindings that can be compared, hashed, shown as text and kept
 * in a variant map. Button, modifiers and press are plain numbers: the event readers derive them
 * from Qt's flags, the text functions look them up in the tables below, and mouseButtons and
 * keyModifiers turn them back into flags. Button 0 means no binding, so the hash and the text
 * ignore the other two fields there.
 */
#include "MouseState.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QtGlobal>

namespace {

// The position is the button index: after None and Wheel the entries follow the bits of
// Qt::MouseButton, so Left is 2 and XButton24 is 28. Moving an entry would mislabel existing
// bindings.
const char* const buttonTexts[] = {
    QT_TRANSLATE_NOOP("MouseState", "None"),     QT_TRANSLATE_NOOP("MouseState", "Wheel"),
    QT_TRANSLATE_NOOP("MouseState", "Left"),     QT_TRANSLATE_NOOP("MouseState", "Right"),
    QT_TRANSLATE_NOOP("MouseState", "Middle"),   QT_TRANSLATE_NOOP("MouseState", "Back"),
    QT_TRANSLATE_NOOP("MouseState", "Forward"),  QT_TRANSLATE_NOOP("MouseState", "Task"),
    QT_TRANSLATE_NOOP("MouseState", "XButton4"), QT_TRANSLATE_NOOP("MouseState", "XButton5"),
    QT_TRANSLATE_NOOP("MouseState", "XButton6"), QT_TRANSLATE_NOOP("MouseState", "XButton7"),
    QT_TRANSLATE_NOOP("MouseState", "XButton8"), QT_TRANSLATE_NOOP("MouseState", "XButton9"),
    QT_TRANSLATE_NOOP("MouseState", "XButton10"), QT_TRANSLATE_NOOP("MouseState", "XButton11"),
    QT_TRANSLATE_NOOP("MouseState", "XButton12"), QT_TRANSLATE_NOOP("MouseState", "XButton13"),
    QT_TRANSLATE_NOOP("MouseState", "XButton14"), QT_TRANSLATE_NOOP("MouseState", "XButton15"),
    QT_TRANSLATE_NOOP("MouseState", "XButton16"), QT_TRANSLATE_NOOP("MouseState", "XButton17"),
    QT_TRANSLATE_NOOP("MouseState", "XButton18"), QT_TRANSLATE_NOOP("MouseState", "XButton19"),
    QT_TRANSLATE_NOOP("MouseState", "XButton20"), QT_TRANSLATE_NOOP("MouseState", "XButton21"),
    QT_TRANSLATE_NOOP("MouseState", "XButton22"), QT_TRANSLATE_NOOP("MouseState", "XButton23"),
    QT_TRANSLATE_NOOP("MouseState", "XButton24")};

// Entry n names bit n of the modifier mask, so the order has to stay that of Qt's modifier flags.
const char* const modTexts[] = {QT_TRANSLATE_NOOP("MouseState", "Shift"), QT_TRANSLATE_NOOP("MouseState", "Control"),
                                QT_TRANSLATE_NOOP("MouseState", "Alt"), QT_TRANSLATE_NOOP("MouseState", "Meta")};

const char* const pressTexts[] = {QT_TRANSLATE_NOOP("MouseState", "Down"), QT_TRANSLATE_NOOP("MouseState", "Up"),
                                  QT_TRANSLATE_NOOP("MouseState", "Twice")};

constexpr int buttonCount = int(sizeof(buttonTexts) / sizeof(buttonTexts[0]));
constexpr int modCount = int(sizeof(modTexts) / sizeof(modTexts[0]));
constexpr int pressCount = int(sizeof(pressTexts) / sizeof(pressTexts[0]));
static_assert(buttonCount == 29 && modCount == 4 && pressCount == 3, "mouse text tables");

// Qt::ShiftModifier is 1 << 25, so this shift brings Shift to bit 0 and Meta to bit 3; the mask
// then drops the keypad flag and those above it.
constexpr int modifierShift = 25;
constexpr int modifierMask = 15;

// N is deduced from the array, so the bounds check follows the table's length. The context string
// has to match the one in the QT_TRANSLATE_NOOP marks, or no translation is found.
template<int N>
QString tableText(const char* const (&table)[N], int index)
{
    return index < 0 || index >= N ? QString() : QCoreApplication::translate("MouseState", table[index]);
}

int maskOf(Qt::KeyboardModifiers modifiers)
{
    return int((uint(modifiers) >> modifierShift) & modifierMask);
}

} // namespace

MouseState::MouseState(int button, int mod, MousePress press) : button(button), mod(mod), press(press) {}

Qt::MouseButtons MouseState::mouseButtons() const
{
    // Only the buttons of the table have a flag; any other index would shift
    // past the flag word.
    if (button < 2 || button >= buttonCount)
        return Qt::NoButton;
    // Right has index 3 and gives 1u << 1, which is Qt::RightButton.
    return Qt::MouseButtons(1u << (button - 2));
}

Qt::KeyboardModifiers MouseState::keyModifiers() const
{
    // Masking before the shift keeps stray bits of mod out of unrelated modifier flags.
    return Qt::KeyboardModifiers(uint(mod & modifierMask) << modifierShift);
}

bool MouseState::operator==(const MouseState& other) const
{
    return button == other.button && mod == other.mod && press == other.press;
}

int MouseState::mouseHash() const
{
    if (button == 0)
        return 0;
    // With masks up to 15 the three parts occupy separate bits: Shift with Left down gives 262144
    // ^ 512 = 262656.
    return int((uint(button) << 17) ^ uint(press) ^ (uint(mod) << 9));
}

MouseState MouseState::fromMouseEvent(const QMouseEvent* event, MousePress press)
{
    if (!event || event->button() == Qt::NoButton)
        return MouseState();
    // The event's button is a single flag, so its bit position plus 2 is the table index: Middle
    // is 4, with two trailing zeros, hence index 4.
    return MouseState(qCountTrailingZeroBits(uint(event->button())) + 2, maskOf(event->modifiers()), press);
}

MouseState MouseState::fromWheelEvent(const QWheelEvent* event)
{
    if (!event || event->angleDelta().isNull())
        return MouseState();
    return MouseState(1, maskOf(event->modifiers()), event->angleDelta().y() >= 0 ? MouseUp : MouseDown);
}

QString MouseState::buttonToText(int index)
{
    return tableText(buttonTexts, index);
}

QString MouseState::modToText(int index)
{
    return tableText(modTexts, index);
}

QString MouseState::pressToText(int index)
{
    return tableText(pressTexts, index);
}

int MouseState::buttonToTextCount()
{
    return buttonCount;
}

int MouseState::modToTextCount()
{
    return modCount;
}

int MouseState::pressToTextCount()
{
    return pressCount;
}

int MouseState::multiModToTextCount()
{
    return modifierMask + 1;
}

QString MouseState::multiModToText(int mask)
{
    if (mask <= 0)
        return QStringLiteral("None");
    QStringList names;
    for (int bit = 0; bit < modCount; ++bit) {
        // Bits above Meta match no name, so a mask of 16 yields an empty text.
        if (mask & (1 << bit))
            names.append(QLatin1String(modTexts[bit]));
    }
    return names.join(QLatin1Char('+'));
}

QString MouseState::toString() const
{
    if (button == 0)
        return tr("None");
    if (mod == 0)
        return QStringLiteral("%1 %2").arg(buttonToText(button), pressToText(press));
    // The modifiers are passed last but shown first, through %3.
    return QStringLiteral("%3 %1 %2").arg(buttonToText(button), pressToText(press), multiModToText(mod));
}

QVariantMap MouseState::toVMap() const
{
    return QVariantMap{{QStringLiteral("button"), button},
                       {QStringLiteral("mod"), mod},
                       {QStringLiteral("press"), int(press)}};
}

void MouseState::fromVMap(const QVariantMap& map)
{
    button = map.value(QStringLiteral("button")).toInt();
    mod = map.value(QStringLiteral("mod")).toInt();
    // The number is not range-checked; pressToText answers one outside 0 to 2 with an empty text.
    press = MousePress(map.value(QStringLiteral("press")).toInt());
}
