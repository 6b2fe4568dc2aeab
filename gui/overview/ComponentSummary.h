#pragma once

// The "Layered Summary" component: three boxes (Application, Net/Transport,
// Physical) of key figures of the page's engine, every label and value a link to
// the view that shows the figure in detail. GUI thread only.

#include <wx/panel.h>

#include <vector>

#include "gui/overview/OverviewComponent.h"

class IVaEngine;
class PageContext;
class UpdateEvent;

// Where a figure of the summary leads: the view path, innermost name first
// (translated), and the event-log layer for the "Events" rows (-1 otherwise).
struct SummaryLink {
    std::vector<wxString> path;
    int layer = -1;
};

// The figures' command ids, in box order.
enum SummaryId {
    SUMMARY_ACTIVE_FLOWS = 6000,
    SUMMARY_CURRENT_FLOWS = 6001,
    SUMMARY_APP_EVENTS = 6002,
    SUMMARY_NET_HOSTS = 6003,
    SUMMARY_TCP_RETRIES = 6004,
    SUMMARY_NET_EVENTS = 6005,
    SUMMARY_TCP_PACKETS = 6006,
    SUMMARY_UDP_PACKETS = 6007,
    SUMMARY_UTILIZATION = 6008,
    SUMMARY_PHY_HOSTS = 6009,
    SUMMARY_PHY_EVENTS = 6010,
    SUMMARY_TOTAL_PACKETS = 6011,
    SUMMARY_TOTAL_BYTES = 6012,
};
// A label's button id is its value's id plus this.
constexpr int kSummaryLabelOffset = 830;

// The link of a figure id (6000 to 6012); an empty path for any other id.
SummaryLink SummaryLinkOf(int id);
// Utilisation in hundredths of a percent as shown: 1234 gives "12.34%".
wxString FormatUtilization(uint32_t hundredths);
// A flow statistic as shown: rounded half up to a whole count.
wxString FormatFlowCount(double value);

// One box: a title band and rows of label/value link buttons.
class SummaryPanel : public wxPanel {
public:
    SummaryPanel(wxWindow* parent, const wxString& title, wxWindowID id = wxID_ANY);

    void AddItem(int id, const wxString& label);
    void BuildRows();
    // Sets the value button of id; a missing button is skipped.
    void SetValue(int id, const wxString& text, const wxString& tip = wxString());

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnLabelClick(wxCommandEvent& event);

    wxString m_title;
    std::vector<std::pair<int, wxString>> m_items;

    wxDECLARE_EVENT_TABLE();
};

class ComponentSummary : public wxPanel, public ovComponent {
public:
    // data: a plain ComponentData (not checked), or null for defaults.
    ComponentSummary(wxWindow* parent, PageContext* page, ComponentData* data);

    ComponentData* CreateDefaultData() const override;
    wxWindow* GetWindow() override { return this; }

    SummaryPanel* GetBox(int index) const { return m_boxes[index]; }

private:
    void OnUpdate(UpdateEvent& event);
    void OnLink(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event) { event.Enable(true); }
    void RefreshPhysical();
    void RefreshNet();
    void RefreshApplication();
    uint32_t LayerEvents(uint32_t layer) const;

    PageContext* m_page;
    IVaEngine* m_engine;
    SummaryPanel* m_boxes[3] = {};

    wxDECLARE_EVENT_TABLE();
};
