/*
 * Ties an action to a shortcut and two mouse bindings and converts the bindings to and from a
 * variant map. The action itself is not part of the map, so it has to be set separately from
 * fromVMap.
 */
#include "Command.h"

#include <QAction>

// The shortcut is not read here; keys stays empty until fromAction or fromVMap fills it.
Command::Command(QAction* action, const MouseState& fullscreen, const MouseState& windowed)
    : action(action), fullscreen(fullscreen), windowed(windowed)
{}

QString Command::toString() const
{
    return action ? action->text() : QString();
}

QVariantMap Command::toVMap() const
{
    return QVariantMap{{QStringLiteral("keys"), QVariant::fromValue(keys)},
                       {QStringLiteral("fullscreen"), fullscreen.toVMap()},
                       {QStringLiteral("windowed"), windowed.toVMap()}};
}

void Command::fromVMap(const QVariantMap& map)
{
    // A missing entry yields an empty key sequence, so old keys do not survive.
    keys = map.value(QStringLiteral("keys")).value<QKeySequence>();
    fullscreen.fromVMap(map.value(QStringLiteral("fullscreen")).toMap());
    windowed.fromVMap(map.value(QStringLiteral("windowed")).toMap());
}

void Command::fromAction(QAction* newAction)
{
    action = newAction;
    keys = newAction ? newAction->shortcut() : QKeySequence();
}
