#pragma once

// The base of the event manager's three lists (statistic, packet and advanced
// events) and the texts every event view shows. A list keeps pointers to records
// of the configuration or the engine, never owns them, and rebuilds its rows after
// every change it makes; after a change of the configuration it announces it with
// NotifyChanged (wxEVT_EVENT_CONFIG_CHANGED through its control), on which the
// event manager shows its notice. Sorting is stable over the cell texts of a
// column, remembered and re-applied after each rebuild. GUI thread only.

#include <wx/bitmap.h>
#include <wx/dataview.h>
#include <wx/event.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "gui/kit/DataViewListModelEx.h"
#include "probecore/include/ImportCounts.h"

class ActionBase;
class wxBitmapComboBox;
class wxWindow;
struct EventLog;

// A command event whose id and object are the list control that changed the
// configuration.
wxDECLARE_EVENT(wxEVT_EVENT_CONFIG_CHANGED, wxCommandEvent);

// 0 "Global Action", 1 "No Action", 2 the own action's description or "Own Action"
// without one, any other kind empty.
wxString ActionKindText(int kind, const ActionBase* action);
// By the lowest set bit: "Informational", "Minor", "Major", "Severe"; empty for a
// bit above 8 (and for 0).
wxString SeverityText(uint32_t severity);
// The index of that text and its icon: 0 to 3, above 3 when there is none.
int SeverityIndex(uint32_t severity);
// The event editors' read-only severity box: the four severities with their
// icons, showing severity (one flag; anything else shows as Informational).
wxBitmapComboBox* CreateSeverityCombo(wxWindow* parent, uint32_t severity, const wxSize& size = wxDefaultSize);
// The flag of the box's selection; 1 without one.
uint32_t SelectedSeverity(const wxBitmapComboBox* box);
// "Packet", "Statistic", any other kind "Advanced".
wxString EventKindText(const EventLog& event);
// "Application Layer", "Net/Transport Layer", any other layer "Physical Layer".
wxString LayerText(uint32_t layer);
wxString LayerText(const EventLog& event);

// Orders rows by the text of their cell, keeping rows of equal text in their order.
// The texts are taken once before sorting, so the order cannot change under it.
template <class Row>
void SortRowsByText(std::vector<Row*>& rows, bool descending, const std::function<wxString(const Row*)>& textOf) {
    std::vector<std::pair<wxString, Row*>> keyed;
    keyed.reserve(rows.size());
    for (Row* row : rows) {
        keyed.emplace_back(textOf(row), row);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        return descending ? order > 0 : order < 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i) {
        rows[i] = keyed[i].second;
    }
}

class EventListModel : public DataViewListModelEx {
public:
    explicit EventListModel(DataViewCtrlEx* owner);
    ~EventListModel() override;

    // The window's commands on this list; each answers whether it did something.
    virtual bool AddItem() { return false; }
    virtual bool EditSelected() = 0;
    virtual bool DuplicateSelected() { return false; }
    virtual bool DeleteSelected() { return false; }
    virtual bool EnableAll(bool enable) = 0;
    virtual wxString GetFileWildcard() const { return wxString(); }
    virtual bool Import(const wxString& path) { return false; }
    virtual bool ExportAll(const wxString& path) { return false; }
    virtual bool ExportSelected(const wxString& path) { return false; }
    // Rows whose name contains text (case-sensitive); empty shows every row.
    virtual void SetFilterText(const wxString& text) = 0;
    virtual bool CanDelete() const { return HasSelection(); }
    virtual bool CanDuplicate() const { return HasSelection(); }
    virtual bool CanEdit() const { return HasSelection(); }
    virtual bool CanExportAll() const { return true; }
    virtual bool CanExportSelected() const { return HasSelection(); }
    virtual bool CanImport() const { return true; }

    unsigned int GetColumnCount() const override { return 5; }

    wxString GetSearchText() const { return m_searchText; }

    // What the last import did, for the window to tell: events added, whether the
    // list reached its limit (events of the file beyond it are left out), events
    // refused because their editor would not take them, and for a failed import the
    // configuration's reason (empty when it gave none) or that the user cancelled.
    struct ImportCount {
        int added = 0;
        bool full = false;
        int limit = 0;
        size_t invalid = 0;
        std::vector<LeftOutEntry> leftOut;  // ImportCounts::leftOut
        bool cancelled = false;  // the user cancelled the read: nothing to tell
        wxString error;
    };
    const ImportCount& GetLastImport() const { return m_lastImport; }
    // Sends wxEVT_EVENT_CONFIG_CHANGED through the owning control.
    void NotifyChanged();
    // The icon and text of a severity (the Informational icon with no text for an
    // unknown one).
    void SeverityIconText(uint32_t severity, wxVariant& variant) const;
    // The model rows of the control's selection, in the order the selection gives.
    std::vector<unsigned> SelectedRows() const;

protected:
    bool HasSelection() const;

    wxString m_searchText;
    ImportCount m_lastImport;
    wxBitmap m_severityIcons[4];
};
