#pragma once

// The "Overview" views of the net/transport and the physical layer: a two-column
// tree list (statistic, value) of bold groups with their counters below. Rows
// are fixed at construction; each update reads the engine's counter block once
// and rewrites every value, so the values of one update come from one copy. A
// page without an engine shows zeros. GUI thread only.

#include <wx/panel.h>

#include <cstdint>
#include <vector>

#include "gui/contributes/treelistctrl.h"
#include "probecore/include/NetSummary.h"
#include "probecore/include/PhysicalSummary.h"

class PageContext;
class UpdateEvent;

// The tree list of a counter view: expand buttons, row and column lines, hidden
// root, full-row highlight, line spacing 2, a left-aligned name column and a
// right-aligned value column.
treelist::wxTreeListCtrl* MakeCounterTree(wxWindow* parent, wxWindowID id, const wxString& nameTitle,
                                          const wxString& valueTitle, int nameWidth, int valueWidth);

// One group of rows: its title and its rows' names, translated.
struct CounterGroup {
    wxString title;
    std::vector<wxString> rows;
};

// The ARP counters 0 to 5 of the engine (module 2): total packets, total bytes,
// requests, replies, requests without reply, replies without request.
struct ArpCounters {
    uint64_t values[6] = {};
};

// The groups and the value texts of the net/transport overview, in row order.
std::vector<CounterGroup> NetOverviewGroups();
std::vector<wxString> NetOverviewValues(const NetSummary& net);
// The same for the physical overview: "Errors" only with errors (trace files),
// "ARP" only with arp (the ARP analysis is on).
std::vector<CounterGroup> PhyOverviewGroups(bool errors, bool arp);
std::vector<wxString> PhyOverviewValues(const PhysicalSummary& phy, bool errors, const ArpCounters* arp);

// A panel of counter groups; subclasses give the values.
class CounterPanel : public wxPanel {
public:
    treelist::wxTreeListCtrl* GetTreeList() const { return m_tree; }
    // The titles of the groups, in order.
    std::vector<wxString> GetGroupTitles() const;
    // The value cell of the row named name in group (translated texts); empty when none.
    wxString GetValue(const wxString& group, const wxString& name) const;

protected:
    CounterPanel(wxWindow* parent, PageContext* page, wxWindowID treeId, const wxString& nameTitle,
                 const std::vector<CounterGroup>& groups);
    void WriteValues(const std::vector<wxString>& values);

    PageContext* m_page;

private:
    treelist::wxTreeListCtrl* m_tree;
    std::vector<wxTreeItemId> m_groups;
    std::vector<wxTreeItemId> m_values;
};

class NetOverviewPnl : public CounterPanel {
public:
    NetOverviewPnl(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);

private:
    void OnUpdate(UpdateEvent& event);
};

class PhyOverviewPnl : public CounterPanel {
public:
    PhyOverviewPnl(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);

private:
    void OnUpdate(UpdateEvent& event);

    bool m_errors;  // the page's engine reads a trace file
    bool m_arp;     // the ARP analysis is on
};
