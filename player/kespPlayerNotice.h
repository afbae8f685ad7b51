#ifndef KESPPLAYERNOTICE_H
#define KESPPLAYERNOTICE_H

#include <QString>

class QWidget;

// Tells the user of a failure of the player (German text) in the
// application's message box, without waiting for it to be closed: the
// player's callers run inside key and timer handlers that must return.
// Callers log the cause themselves.
void kespShowPlayerNotice(QWidget* parent, const QString& text);

// The local video file a user named (command line, open-file event, second
// start, file dialog) when it is one the program opens; otherwise empty,
// and the log has a line and the window says why.
QString kespOpenableVideoFile(QWidget* window, const QString& text);

#endif // KESPPLAYERNOTICE_H
