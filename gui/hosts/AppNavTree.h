#pragma once

// The items of the "Application" layer: "Overview" (the application overview)
// and, under "Protocols", one item per application of the page's engine, each
// showing the one application panel pointed at that application. Every refresh
// marks each application with its number of current flows and whether it got
// packets since the previous refresh. The layered view calls the builder through
// the view registry. GUI thread only.

#include <wx/string.h>

#include <cstdint>

class LayerTreeItems;
class PageContext;

// What one application item shows; a refresh gives the figures of the moment.
class AppTreeItemState {
public:
    explicit AppTreeItemState(const wxString& label) : m_label(label) {}

    struct Look {
        bool textChanged = false;  // text and colour change only with the count
        wxString text;             // the label, then " (n)" while n flows are current
        bool blue = false;         // flows current
        bool active = false;       // packets arrived since the previous refresh
    };
    // flows: current flows; packets: the application's packets; lastTime: the
    // time of its last frame in ns (statistic values as the engine gives them).
    Look Refresh(double flows, double packets, double lastTime);

    const wxString& GetLabel() const { return m_label; }

private:
    wxString m_label;
    uint64_t m_shownCount = 0;
    uint64_t m_lastPackets = 0;
    uint64_t m_lastTime = 0;
};

// The "Application" layer's builder: fills tree for page (whose engine may be null).
void BuildApplicationLayer(LayerTreeItems& tree, PageContext* page);
