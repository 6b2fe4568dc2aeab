#pragma once

// The tooltips of the lists (report lists, data views, the tree list): the whole
// text of a cell its column or the list's edge cuts, shown over the cell. One way
// for all of them: a list sets its cell tip here, and every cell tip goes as soon
// as a modal dialog or message box opens, so none stays above the box. GUI thread.

#include <wx/string.h>

class wxWindow;

// Shows tip as window's tooltip (empty: none), remembering in shown what window
// shows, so that the tooltip is set again only when it changes. window is the one
// that gets the pointer's motion (the list or its rows window); shown lives as long
// as window. A modal dialog's opening takes the tooltip away and empties shown.
void SetCellTip(wxWindow* window, wxString& shown, const wxString& tip);
