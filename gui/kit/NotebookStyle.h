#pragma once

// Style flags of a Notebook, given to its constructor and copied unchanged into
// its tab strip and every tab. The placement flags are tested in the order left,
// top, bottom; the first one set wins, and with none the strip is on the right.

#include <wx/defs.h>

constexpr long NB_TABS_LEFT = 0x0001;
constexpr long NB_TABS_TOP = 0x0004;
constexpr long NB_TABS_BOTTOM = 0x0008;
// Tabs reserve room for a close button; the selected tab shows it.
constexpr long NB_CLOSE_BUTTON = 0x0010;
// A middle click on any tab closes it.
constexpr long NB_MIDDLE_CLICK_CLOSES = 0x0020;
// The selected tab gets coloured edge lines on its outer side.
constexpr long NB_SELECTED_MARK = 0x0040;
// The strip background is a gradient toward the pages.
constexpr long NB_GRADIENT = 0x0080;
// A border rectangle around the strip.
constexpr long NB_BORDER = 0x0100;
// Tabs cannot be reordered by dragging.
constexpr long NB_NO_DRAG = 0x0200;
// Tabs show no text; the text becomes the tab's tooltip.
constexpr long NB_ICONS_ONLY = 0x0400;
// The strip starts with a drop button that lists all tabs.
constexpr long NB_DROP_BUTTON = 0x0800;

// The strip's orientation for a style: wxLEFT, wxTOP, wxBOTTOM or wxRIGHT.
inline int NotebookOrientation(long style) {
    if (style & NB_TABS_LEFT) {
        return wxLEFT;
    }
    if (style & NB_TABS_TOP) {
        return wxTOP;
    }
    if (style & NB_TABS_BOTTOM) {
        return wxBOTTOM;
    }
    return wxRIGHT;
}
// True for the orientations of a vertical strip (wxLEFT, wxRIGHT).
inline bool IsVerticalOrientation(int orientation) {
    return orientation == wxLEFT || orientation == wxRIGHT;
}
