// The keyboard given back when a modal dialog closes.
#pragma once

class QObject;

// From now on, whenever a modal dialog closes or hides, the window the user
// returns to is made active: the modal dialog still open below it, or else
// the window that owns it. Activation gives that window's focused control the
// keyboard again. Without it a window manager may leave no window active, and
// the platform's bookkeeping the closed dialog, so that keys reach nothing
// until a click. Lasts as long as `owner`.
void ReturnKeyboardAfterDialogs(QObject* owner);
