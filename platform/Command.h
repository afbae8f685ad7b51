#ifndef COMMAND_H
#define COMMAND_H

#include "MouseState.h"

#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QAction;

// An action with its keyboard shortcut and one mouse binding each for
// full-screen and windowed display. The action is not owned; a record that
// outlives it reads as having none.
class Command
{
public:
    Command() = default;
    Command(QAction* action, const MouseState& fullscreen, const MouseState& windowed);

    // The action's text; empty without an action.
    QString toString() const;
    // "keys" (key sequence), "fullscreen" and "windowed" (mouse-state maps).
    QVariantMap toVMap() const;
    // Reads the keys and both mouse states; the action stays as it was.
    void fromVMap(const QVariantMap& map);
    // Takes the action and its current shortcut.
    void fromAction(QAction* action);

    QPointer<QAction> action;
    QKeySequence keys;
    MouseState fullscreen;
    MouseState windowed;
};

#endif // COMMAND_H
