#pragma once

// The drawing routines the notebook's tabs and strip share. Their integer
// arithmetic (divisions toward zero) decides the pictures and is part of the
// contract. GUI thread only.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

// Each of red, green and blue moved percent of the way to 255:
// c + (255 - c) * percent / 100; alpha 255.
wxColour LightenColour(const wxColour& colour, int percent);

// One-pixel lines from `from` to `to` across rect: horizontal lines from top to
// bottom when vertical, vertical lines from left to right otherwise. Line i of N
// has each channel from + ((to - from) * 100 * i / (N - 1)) / 100. A rect one line
// thick (or less) draws nothing. The DC's pen and brush are kept.
void DrawLinearGradient(wxDC& dc, const wxRect& rect, const wxColour& from, const wxColour& to,
                        bool vertical);

// The tab text to draw in maxWidth pixels with the DC's font: the text itself when
// it is at most 4 pixels too wide; else its longest prefix narrower than
// maxWidth + 4 - width("..") with ".." appended; "" when not even that fits.
wxString TruncateTabText(wxDC& dc, const wxString& text, int maxWidth);

// One run of pixels of a picture: row, first and last column (inclusive).
struct PixelSpan {
    int row;
    int first;
    int last;
};
// A size x size picture with the spans in colour, moved by (dx, dy), on a
// background of maskColour that a mask makes transparent.
wxBitmap SpansBitmap(int size, const PixelSpan* spans, size_t count, const wxColour& colour,
                     const wxColour& maskColour, int dx = 0, int dy = 0);
