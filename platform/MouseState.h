#ifndef MOUSESTATE_H
#define MOUSESTATE_H

#include <QCoreApplication>
#include <QString>
#include <QVariantMap>

class QMouseEvent;
class QWheelEvent;

// A mouse binding: a button (0 none, 1 the wheel, from 2 on the button whose
// flag is 1 << (button - 2)), a modifier mask (1 Shift, 2 Control, 4 Alt,
// 8 Meta: Qt's modifier flags >> 25) and a press kind. Variant-map keys
// "button", "mod", "press".
class MouseState
{
    Q_DECLARE_TR_FUNCTIONS(MouseState)

public:
    enum MousePress : int {
        MouseDown = 0,
        MouseUp = 1,
        MouseTwice = 2  // double press
    };

    MouseState() = default;
    MouseState(int button, int mod, MousePress press);
    MouseState(const MouseState& other) = default;
    MouseState& operator=(const MouseState& other) = default;

    // No button for 0, the wheel and indexes past the last button.
    Qt::MouseButtons mouseButtons() const;
    Qt::KeyboardModifiers keyModifiers() const;
    bool isPress() const { return press != MouseUp; }
    bool isTwice() const { return press == MouseTwice; }
    bool isWheel() const { return button == 1; }
    bool operator!() const { return button == 0; }
    bool operator==(const MouseState& other) const;
    // 0 for no button, else (button << 17) ^ press ^ (mod << 9).
    int mouseHash() const;

    static MouseState fromMouseEvent(const QMouseEvent* event, MousePress press);
    // Up for a vertical delta of zero or more, down below zero.
    static MouseState fromWheelEvent(const QWheelEvent* event);

    // Translated table entries; empty outside the table.
    static QString buttonToText(int index);
    static QString modToText(int index);
    static QString pressToText(int index);
    static int buttonToTextCount();
    static int modToTextCount();
    static int pressToTextCount();
    static int multiModToTextCount();
    // "Shift+Control" (untranslated), "None" for a mask of 0 or less.
    static QString multiModToText(int mask);

    // "Left Twice", "Shift+Control Left Twice", "None".
    QString toString() const;
    QVariantMap toVMap() const;
    // Missing keys read as 0 (press 0 is down).
    void fromVMap(const QVariantMap& map);

    int button = 0;
    int mod = 0;
    MousePress press = MouseUp;
};

#endif // MOUSESTATE_H
