#pragma once

// The tooltips of everything that shows texts a column, an edge or a width can cut
// (report lists, data views, the tree list, grids and the charts drawn on them):
// the whole text of what lies under the pointer, shown over it. One door for all
// of them: a control hands ShowCutTexts what it shows where, and the door asks it
// as the pointer moves and again after each round of events while the pointer
// rests on the control, so rows that scroll or change under a still pointer give
// the tooltip of the row now under it; every tooltip of the door goes as soon as a
// modal dialog or message box opens, so none stays above the box. GUI thread.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>

class wxWindow;

// The whole text a window shows at a point of its client area when a column, the
// window's edge or the width it is drawn in cuts it there; empty where nothing
// cut lies.
using CutTextAt = std::function<wxString(const wxPoint& point)>;

// Makes window's tooltip the text cutTextAt gives at the pointer, for as long as
// window lives. window is the one that gets the pointer's motion (the list or its
// rows window); the point is in its client coordinates. Once per window.
void ShowCutTexts(wxWindow* window, CutTextAt cutTextAt);
