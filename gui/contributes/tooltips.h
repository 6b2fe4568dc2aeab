#pragma once

// The one door of every tooltip the program sets on a window (.ci/check-tooltips
// refuses a toolkit tooltip call anywhere else). A toolbar tool's short help is
// the toolkit's own tooltip: those are a few words each, set once. A tooltip lies where the toolkit puts it,
// below or above the pointer (or the small control under it), and is drawn as
// the lines its text gives. So the door fits each text to the screen: lines no
// wider than the work area allows, broken where the text has no spaces too, and
// no more of them than fit on the larger side of a pointer anywhere on it; a
// longer text keeps its first and last lines with a line "…" between them. And a
// tooltip whose text changes after the pointer moved, or whose new text takes
// another size, is taken down and shown anew, so the toolkit places it at the
// pointer again. GUI thread.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>

class wxWindow;

// Makes text, fitted (FitTooltipText, to the work area of the display under the
// pointer), window's tooltip; an empty text takes the tooltip away.
void SetTooltip(wxWindow* window, const wxString& text);

// Makes every tree's own tooltips pass the door: the toolkit's tree asks for one
// as the pointer comes onto an item, and shows the item's whole text where the
// tree's edge cuts it; that text is set by SetTooltip, whoever else listens.
// Once, at start.
void ShowTreeTooltipsThroughTheDoor();

// The room a tooltip's text may take on a work area: as wide as the area less the
// tooltip's frame, and no wider than the toolkit draws a tooltip's line before
// wrapping it itself (so the lines the door makes are the lines shown); half the
// area's height less the pointer and the frame, so it fits on the larger side of
// a pointer anywhere. charWidth is the font's average character width.
wxSize TooltipRoom(const wxRect& workArea, int charWidth);

// text as lines within room (pixels), each line measured by width: a paragraph
// (between "\n") is broken where Unicode's line breaking allows it or after a
// comma or a slash, a run without such a place between two characters (grapheme
// clusters); spaces at a break the
// door makes are dropped, a text that fits is kept as it is. With more lines than room.height / lineHeight,
// the first and last of them with a line "…" between, as many as fit.
wxString FitTooltipText(const wxString& text, const wxSize& room, int lineHeight,
                        const std::function<int(const wxString&)>& width);

// What the door asks of the native toolkit, with the kit's native part
// (gui/kit/gtk, gui/kit/other). TooltipShown: whether the toolkit shows a
// tooltip now; from the first call on, it keeps each tooltip it shows within the
// work area as it takes its size, and shows one it dropped before showing it (a
// pointer that moved since the last tooltip hid is asked for again).
// HideShownTooltip: takes down the tooltip the toolkit shows, once the window
// under the pointer holds none, so the next one set shows anew at the pointer.
bool TooltipShown();
void HideShownTooltip();
