#ifndef KESPPLAYERNOTICE_H
#define KESPPLAYERNOTICE_H

#include <QString>

class QWidget;

// Tells the user of a failure of the player (German text) in the
// application's message box, without waiting for it to be closed: the
// player's callers run inside key and timer handlers that must return.
// The text also goes to the console log as a warning.
void kespShowPlayerNotice(QWidget* parent, const QString& text);

#endif // KESPPLAYERNOTICE_H
