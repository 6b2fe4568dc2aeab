#pragma once

// Input a person gives while the GUI thread handles no event (a wait): sent to the X
// server through its test extension on the toolkit's own connection, as the
// person's devices give it, and awaited in that connection's queue without
// handling anything, so that a test knows it came during the wait. Keys by their
// X keysym (<X11/keysym.h>). Each send returns false when the extension cannot be
// reached.

#include <string>

class wxWindow;

namespace guitest {

// Presses and releases X's mouse button button (1 left, 4 and 5 the wheel) where the
// pointer is.
bool SendButton(unsigned button);
// Presses and releases the key.
bool SendKey(unsigned long keysym);
// The window manager's close of the active window, as a person asks it: Alt+F4,
// which the desktop's window manager (openbox) takes and answers with a close
// request to the window's owner.
bool SendCloseKeys();

// Handles the events until the X server gives the keyboard to window's top-level
// window (the window manager's focus, which a key sent goes to); false past the
// hang guard (the test has failed, naming it).
bool WaitUntilKeyboardOn(wxWindow* window);

// Waits, handling no event (WaitHandlingNothing), until the toolkit's connection
// has queued at least presses presses of buttons and keys and closes close
// requests from a window manager that no event handler has taken yet; false past
// the hang guard (the test has failed, naming what).
bool WaitUntilQueued(int presses, int closes, const std::string& what);

}  // namespace guitest
