#pragma once

// What the kit asks of the native toolkit where wx has no call for it. One source
// per toolkit, chosen by the build (gui/kit/gtk, gui/kit/other). GUI thread only.

#include <wx/gdicmn.h>

#include <cstddef>
#include <functional>

class wxDataViewCtrl;
class wxEventLoopBase;
class wxFileDialog;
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

// Calls dragging(true) when the user presses in view's header (on a column border a
// drag of the column's width starts) and dragging(false) when that press ends,
// wherever the button is released (on the column's title too, whose button keeps
// the release from the view) or the press is taken away; every dragging(true) is
// followed by one dragging(false). The toolkit takes the drag's last width just
// after, so a width is read after the event loop's next turn. Called on the GUI
// thread for as long as view's native widget lives; set once per view. Where the
// toolkit cannot tell, never called.
void WatchColumnDrags(wxDataViewCtrl* view, std::function<void(bool dragging)> dragging);

// The part of view's rows on screen, in the coordinates its GetItemRect gives: its
// rows area without its header, frame and the scroll bars drawn beside the rows
// (the control's client area holds them). The client area where the toolkit
// cannot tell.
wxRect ShownRowsRect(wxDataViewCtrl* view);

// Calls changed() each time the entry of dialog's type list changes, by the user or
// by SetFilterIndex, after the dialog's GetFilterIndex gives the new entry. Called
// on the GUI thread while dialog lives, shown or not; set once per dialog. Where
// the toolkit cannot tell, never called.
void WatchFileTypeChoice(wxFileDialog* dialog, std::function<void()> changed);

// Gives every native message box (wxMessageBox, wxMessageDialog) the icon its style
// asks for (wxICON_ERROR, wxICON_WARNING, wxICON_QUESTION, wxICON_INFORMATION),
// which the toolkit itself no longer draws. Once per program; later calls do
// nothing.
void ShowMessageBoxIcons();

// Keeps what the window manager says of a window it let go (a dialog hidden after
// it was shown) from reaching wx's decoration sizes: those sizes hold for every
// later window of the same kind, and a frame first shown after such a dialog was
// sized and placed as if it had no decorations (see CentreWhenFirstShown). Once
// per program, before the first window; later calls do nothing.
void KeepFrameSizesOfHiddenWindowsOut();

// Lays a top-level window out at its own size when it is first shown: under a
// window manager that reports frame borders, the toolkit window is realised at
// 2x1 pixels while the borders are awaited and then laid out over that size for
// a moment, squeezing a menu bar below its width (the toolkit's criticals at
// every start). Call after the window is sized, before its first Show; nothing
// once it has been realised or laid out.
void LayOutAtOwnSizeWhenFirstShown(wxTopLevelWindow* window);

// Keeps a scrolled window's scroll bars drawn whenever its page is larger than
// the window: the toolkit's overlay bars show only while the pointer moves over
// it, so a page that grew below the window looked as if it had nothing more.
// Nothing for a window without scroll bars.
void KeepScrollBarsShown(wxWindow* scrolled);

// Gives window and every scrolled window inside it (not other top-level windows)
// a minimum size, and at least that size now, that holds both its scroll bars at
// their least length beside each other: smaller, as a list on a notebook page not
// yet laid out is at its first show, the toolkit cannot draw them (its criticals).
// Call once the windows are made; nothing for windows without scroll bars.
void KeepScrollBarsWhole(wxWindow* window);
// The most bytes of UTF-8 the toolkit's one-line text field holds: it cuts a
// longer text it is given, or pasted into it, without a word. The largest size_t
// where the toolkit has no such bound.
size_t OneLineFieldCapacity();
// The height the toolkit asks for window's native widget by itself, whatever size
// the program gave it; 0 where the toolkit cannot tell.
int NaturalHeight(wxWindow* window);

// Runs change, keeping window from being drawn again for what change made the
// toolkit redraw of it: for a change that leaves window as it is but has the
// toolkit redraw a parent whole (a scrolled window's content size set anew).
// What was waiting to be drawn of window before change still is; what asks for a
// paint after change is painted. Where the toolkit cannot tell, just runs change.
void WithoutRedrawing(wxWindow* window, const std::function<void()>& change);

// Holds the window system's user input (presses, keys, wheel turns, touches) and
// a window manager's requests to close a window from HoldInput() until the
// matching ReleaseInput(); holds nest, the last begun ends first. What is held is
// given back to the queue in its order, ahead of what came after it, when the
// outermost hold ends, and whoever handles events next handles it: the caller
// lets the event loop do so (a wxSafeYield would give it to disabled windows,
// which drop it). Meanwhile a window's mapping, size, drawing and focus, the
// pointer's moves, the toolkit's timers, the program's queued events and idle work
// go on. Nothing run inside a hold takes held input: a yield (wxYield,
// wxSafeYield, YieldFor of any categories) nor a dispatch or a run of the hold's
// loop. A loop of another kind run inside it (a modal box) takes every event, its
// box's input included; the hold's loop run or yielded again holds again (the
// toolkit's yield inside such a box gives its own handler back).
// Returns the hold's event loop: active while the hold lasts (wx's yields go to
// it), not running; Run it until ScheduleExit to handle events under the hold.
// Where the toolkit cannot tell events apart, nothing is held.
wxEventLoopBase& HoldInput();
void ReleaseInput();
// Calls then on the GUI thread once the event loop has handled what the window
// system had queued when it was called, the input a hold gave back included: what
// follows a wait (its result box) comes after the input the wait held.
void AfterQueuedInput(std::function<void()> then);
