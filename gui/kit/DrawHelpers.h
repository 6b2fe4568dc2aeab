#pragma once

// Drawing helpers shared by the owner-drawn controls. Their arithmetic (truncation
// toward zero, what is returned) decides what the controls' pictures look like and
// is part of the contract. Plain values in and out; nothing is kept. The functions
// taking a wxDC draw or measure with its current font; GUI thread only.

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>

// r with its left edge moved right by n: (x + n, y, width - n, height). A width
// or height trimmed below 0 is 0: the toolkit refuses a negative rectangle
// (a clipping region, a drawing into a window sized to nothing).
wxRect RectTrimLeft(const wxRect& r, int n);
// (x, y, width - n, height), the width at least 0.
wxRect RectTrimRight(const wxRect& r, int n);
// (x, y + n, width, height - n), the height at least 0.
wxRect RectTrimTop(const wxRect& r, int n);
// (x, y, width, height - n), the height at least 0.
wxRect RectTrimBottom(const wxRect& r, int n);

// Each of red, green and blue times f, truncated toward zero and kept to its low
// 8 bits; alpha 255. f = 0.9 and 0.6 darken.
wxColour ScaleColour(const wxColour& c, double f);
// (255 - red, 255 - green, 255 - blue), alpha 255.
wxColour InvertColour(const wxColour& c);
// text, or text mixed toward white (on a dark background) or black (on a light
// one) just enough that it stands out from background as well as small print
// needs (a contrast ratio of 4.5 by relative luminance); alpha 255.
wxColour ReadableOn(const wxColour& text, const wxColour& background);

// The length of text's longest prefix at most maxWidth wide: text.length() when
// the whole text fits, 0 when not even its first character does. Measures as
// EllipsizeText does.
size_t FittingPrefixLength(wxDC& dc, const wxString& text, int maxWidth);
// text when it is at most maxWidth wide; else the longest prefix that fits with
// "..." appended; "..." alone when nothing fits (even when "..." is wider).
// A text's width is taken to grow with its length. The cost does not grow with
// the text: one measure for a text that fits (of at most max(64, maxWidth)
// characters, which every text of characters a pixel wide or more is); else a
// few, none much longer than max(64, maxWidth) characters or than what fits.
wxString EllipsizeText(wxDC& dc, const wxString& text, int maxWidth);
// text when it is at most maxWidth wide; else its start and its longer end around
// "...", as much of both as fits: names that share their start (a vendor's MAC
// addresses, hosts of one network) stay apart by their ends. "..." alone when
// nothing fits. Measures as EllipsizeText does.
wxString EllipsizeMiddle(wxDC& dc, const wxString& text, int maxWidth);
// Draws text shortened to r's width and placed in r by the alignment flags
// (wxALIGN_CENTRE_HORIZONTAL or wxALIGN_RIGHT, wxALIGN_CENTRE_VERTICAL or
// wxALIGN_BOTTOM; left and top otherwise; right and bottom leave one pixel free)
// with the DC's font and text colour. Returns the rectangle the drawn text occupies.
wxRect DrawTextInRect(wxDC& dc, const wxString& text, const wxRect& r, int flags);

// The point at angle (radians, counter-clockwise from +x) on the ellipse inscribed
// in the box (left, top, width, height); truncated toward zero.
wxPoint EllipsePointInBox(int width, int height, int left, int top, double angle);
// The point at angle (radians) on the ellipse with radii rx, ry around (cx, cy);
// rounded (0.5 added, then truncated).
wxPoint EllipsePoint(int rx, int ry, int cx, int cy, double angle);
// The circular arc from startDegrees to endDegrees (counter-clockwise) of the given
// radius around centre, with the DC's pen and brush.
void DrawArcDegrees(wxDC& dc, int radius, const wxPoint& centre, double startDegrees, double endDegrees);
