#pragma once

// What the kit asks of the native toolkit where wx has no call for it. One source
// per toolkit, chosen by the build (gui/kit/gtk, gui/kit/other). GUI thread only.

#include <functional>

class wxDataViewCtrl;
class wxTopLevelWindow;
class wxWindow;

// Puts a top-level window into an input group of its own: a modal dialog grabs the
// input of its own group only, so the window keeps its clicks and keys while a
// dialog, opened before or after it, is modal. The window must have been created.
void TakeOwnInputGroup(wxTopLevelWindow* window);
// Makes window stand for owner: the window manager keeps it above owner, and a
// modal owner does not keep the focus from it, as it would from a window it stands
// over. Nothing when owner is null or not on screen yet. The link outlives owner
// harmlessly: the window manager drops a link to a window that is gone.
void StandForOwner(wxTopLevelWindow* window, wxTopLevelWindow* owner);

// Calls dragging(true) when the user presses on a column border in view's header
// (a drag of the column's width starts) and dragging(false) when the button is
// released there; the toolkit takes the drag's last width just after, so a width is
// read after the event loop's next turn. Called on the GUI thread for as long as
// view's native widget lives; set once per view. Where the toolkit cannot tell,
// never called.
void WatchColumnDrags(wxDataViewCtrl* view, std::function<void(bool dragging)> dragging);

// Keeps a scrolled window's scroll bars drawn whenever its page is larger than
// the window: the toolkit's overlay bars show only while the pointer moves over
// it, so a page that grew below the window looked as if it had nothing more.
// Nothing for a window without scroll bars.
void KeepScrollBarsShown(wxWindow* scrolled);
