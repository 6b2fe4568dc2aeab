/*
 * Shows key figures of the engine in three boxes and turns clicks on them into page navigation.
 * The ComponentSummary constructor lists the figures of each SummaryPanel, builds the rows and
 * fills them once; after that each page update rereads the engine and rewrites the texts. A
 * figure's command id ties everything together: it finds the button to update, and it selects the
 * target view in SummaryLinkOf. A click on a label is first changed into one on its value, then
 * climbs to OnLink, which asks the page to navigate.
 */
#include "gui/overview/ComponentSummary.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <algorithm>

#include "gui/base/BitmapCache.h"
#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/contributes/tooltips.h"
#include "gui/kit/DrawHelpers.h"
#include "gui/kit/FlatButton.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/IPhyHostList.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/NetSummary.h"
#include "probecore/include/PhysicalSummary.h"

namespace {

const wxColour kBoxBlue(83, 129, 209);
// Engine statistics of the application layer (module 1000).
constexpr uint32_t kActiveFlowsStatistic = 0x03E80000;
// The upper 16 bits hold the module, 0x03E8 being 1000, and the lower 16 bits tell the two
// statistics apart.
constexpr uint32_t kCurrentFlowsStatistic = 0x03E80001;

}  // namespace

// The layer numbers 0, 1 and 2 of the event rows are the ones LayerEvents is called with, so a
// row's count and its link refer to the same layer. Figures without a layer keep the -1 default.
SummaryLink SummaryLinkOf(int id) {
    const wxString layered = _("Layered View");
    switch (id) {
        case SUMMARY_ACTIVE_FLOWS:
        case SUMMARY_CURRENT_FLOWS:
            return {{_("Application"), layered}};
        case SUMMARY_APP_EVENTS:
            return {{_("Events")}, 0};
        case SUMMARY_NET_EVENTS:
            return {{_("Events")}, 1};
        case SUMMARY_PHY_EVENTS:
            return {{_("Events")}, 2};
        case SUMMARY_NET_HOSTS:
            return {{_("IP Hosts"), _("Net/Transport"), layered}};
        case SUMMARY_TCP_PACKETS:
        case SUMMARY_UDP_PACKETS:
        case SUMMARY_TCP_RETRIES:
            return {{_("Overview"), _("Net/Transport"), layered}};
        case SUMMARY_PHY_HOSTS:
            return {{_("MAC Hosts"), _("Physical"), layered}};
        case SUMMARY_UTILIZATION:
        case SUMMARY_TOTAL_PACKETS:
        case SUMMARY_TOTAL_BYTES:
            return {{_("Overview"), _("Physical"), layered}};
        default:
            return {};
    }
}

wxString FormatUtilization(uint32_t hundredths) { return wxString::Format("%.2f%%", hundredths / 100.0); }

wxString FormatFlowCount(double value) {
    // Statistics are never negative; a negative or absurd value shows as 0.
    const double rounded = value + 0.5;
    // Written as a negated comparison so that NaN, which fails every comparison, is caught too.
    // The upper bound is 2^32, the first value an unsigned int cannot hold. For example 2.5
    // becomes 3.0 and shows as 3.
    if (!(rounded >= 0) || rounded >= 4294967296.0) {
        return FormatCount(0);
    }
    return FormatCount(static_cast<unsigned int>(rounded));
}

wxBEGIN_EVENT_TABLE(SummaryPanel, wxPanel)
    EVT_PAINT(SummaryPanel::OnPaint)
    EVT_ERASE_BACKGROUND(SummaryPanel::OnEraseBackground)
wxEND_EVENT_TABLE()

SummaryPanel::SummaryPanel(wxWindow* parent, const wxString& title, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), m_title(title) {
    // wxAutoBufferedPaintDC requires this style. Together with the empty erase handler it leaves
    // all background drawing to OnPaint, which avoids flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(parent->GetBackgroundColour());
    SetSizer(new wxBoxSizer(wxVERTICAL));
}

void SummaryPanel::AddItem(int id, const wxString& label) { m_items.emplace_back(id, label); }

// Creates the buttons for the items added so far, so AddItem has to come first. A repeated call
// destroys the old rows and starts again with every value at "0".
void SummaryPanel::BuildRows() {
    wxSizer* sizer = GetSizer();
    sizer->Clear(true);
    // Keeps the rows clear of the title band, which OnPaint draws 23 pixels high.
    sizer->AddSpacer(23);
    wxFont font = GetFont();
    font.SetUnderlined(true);
    wxBitmap* bullet = BitmapCache::Instance()->GetBitmap("new_item.png");
    for (const auto& [id, label] : m_items) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        if (bullet != nullptr && bullet->IsOk()) {
            row->Add(new wxStaticBitmap(this, wxID_ANY, *bullet), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
        }
        // The value carries the figure's own id and the label that id plus the offset: 6000 and
        // 6830 for the active flows. SetValue therefore finds the value, not the label.
        auto* name = new FlatButton(this, id + kSummaryLabelOffset, label + ":");
        auto* value = new FlatButton(this, id, "0");
        for (FlatButton* button : {name, value}) {
            button->SetFont(font);
            button->SetBackgroundColour(GetBackgroundColour());
            button->SetForegroundColour(*wxBLUE);
        }
        row->Add(name, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 2);
        row->AddStretchSpacer();
        row->Add(value, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        row->AddSpacer(3);
        sizer->Add(row, 0, wxEXPAND);
        // Bound on the button itself, so the id is already changed when the event reaches the
        // parent windows.
        name->Bind(wxEVT_BUTTON, &SummaryPanel::OnLabelClick, this);
    }
    Layout();
}

void SummaryPanel::SetValue(int id, const wxString& text, const wxString& tip) {
    auto* button = dynamic_cast<FlatButton*>(FindWindow(id));
    if (button == nullptr) {
        return;
    }
    // An unchanged text is left alone, which spares the button a repaint on every update.
    if (button->GetLabel() != text) {
        button->SetLabel(text);
        // The row's layout (run by the caller) sizes the button to its new text.
        button->InvalidateBestSize();
    }
    if (!tip.empty()) {
        SetTooltip(button, tip);
    }
}

// For example, label id 6835 minus 830 gives 6005, the network events figure.
void SummaryPanel::OnLabelClick(wxCommandEvent& event) {
    // Label and value of a row are one link: the click goes on as the value's.
    event.SetId(event.GetId() - kSummaryLabelOffset);
    // Without Skip the click would end here and never reach ComponentSummary::OnLink.
    event.Skip();
}

void SummaryPanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    // The parent's colour fills the corners outside the rounded box, so they blend into the
    // surroundings.
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc) {
        return;
    }
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->SetPen(wxPen(kBoxBlue, 1));
    // The frame starts at 11, about half the band's height, so the title band straddles its top
    // edge. Its bottom lies at 11 + size.y - 12, the last pixel row of the panel.
    gc->DrawRoundedRectangle(0, 11, size.x - 1, size.y - 12, 6);
    // A panel 200 pixels wide gets a band of 120, starting at 40.
    const int bandWidth = static_cast<int>(size.x * 0.6);
    const wxRect band((size.x - bandWidth) / 2, 0, bandWidth, 23);
    gc->SetBrush(wxBrush(kBoxBlue));
    gc->DrawRoundedRectangle(band.x, band.y, band.width, band.height, 5);
    // The graphics context is ended before dc draws again, so its shapes are flushed first and the
    // title lands on top of the band.
    gc.reset();
    dc.SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    dc.SetTextForeground(*wxWHITE);
    DrawTextInRect(dc, m_title, band, wxALIGN_CENTER);
}

// The update range relies on SUMMARY_ACTIVE_FLOWS and SUMMARY_TOTAL_BYTES staying the lowest and
// highest figure ids. The label ids lie outside it.
wxBEGIN_EVENT_TABLE(ComponentSummary, wxPanel)
    EVT_PAGE_UPDATE(ComponentSummary::OnUpdate)
    EVT_BUTTON(wxID_ANY, ComponentSummary::OnLink)
    EVT_UPDATE_UI_RANGE(SUMMARY_ACTIVE_FLOWS, SUMMARY_TOTAL_BYTES, ComponentSummary::OnUpdateUI)
wxEND_EVENT_TABLE()

ComponentSummary::ComponentSummary(wxWindow* parent, PageContext* page, ComponentData* data)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL),
      m_page(page),
      m_engine(page != nullptr ? page->GetEngine() : nullptr) {
    SetMinSize(wxSize(500, 130));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    const wxString titles[3] = {_("Application"), _("Net/Transport"), _("Physical")};
    for (int i = 0; i < 3; ++i) {
        m_boxes[i] = new SummaryPanel(this, titles[i]);
        sizer->Add(m_boxes[i], 1, wxEXPAND | wxALL, 2);
    }
    m_boxes[0]->AddItem(SUMMARY_ACTIVE_FLOWS, _("Active Flows"));
    m_boxes[0]->AddItem(SUMMARY_CURRENT_FLOWS, _("Current Flows"));
    m_boxes[0]->AddItem(SUMMARY_APP_EVENTS, _("Events"));
    m_boxes[1]->AddItem(SUMMARY_TCP_PACKETS, _("TCP Packets"));
    m_boxes[1]->AddItem(SUMMARY_UDP_PACKETS, _("UDP Packets"));
    m_boxes[1]->AddItem(SUMMARY_NET_HOSTS, _("Hosts"));
    m_boxes[1]->AddItem(SUMMARY_TCP_RETRIES, _("TCP Retries"));
    m_boxes[1]->AddItem(SUMMARY_NET_EVENTS, _("Events"));
    m_boxes[2]->AddItem(SUMMARY_UTILIZATION, _("Utilization"));
    m_boxes[2]->AddItem(SUMMARY_TOTAL_PACKETS, _("Total Packets"));
    m_boxes[2]->AddItem(SUMMARY_TOTAL_BYTES, _("Total Bytes"));
    m_boxes[2]->AddItem(SUMMARY_PHY_HOSTS, _("Hosts"));
    m_boxes[2]->AddItem(SUMMARY_PHY_EVENTS, _("Events"));
    // Has to follow the AddItem calls and precede CalcMin, which measures the finished rows.
    for (SummaryPanel* box : m_boxes) {
        box->BuildRows();
    }
    SetSizer(sizer);
    // At least 500 by 130, and never lower than the rows need with this font.
    SetMinSize(wxSize(500, std::max(130, sizer->CalcMin().y)));
    UpdateEvent first(0);
    // Fills in real figures without waiting for the first page update. It needs the buttons that
    // BuildRows made.
    OnUpdate(first);
    AdoptData(data);
}

ComponentData* ComponentSummary::CreateDefaultData() const { return new ComponentData(COMPONENT_LAYERED_SUMMARY); }

// Layer 0 is the application, 1 the network and 2 the physical layer. Without an engine or event
// manager the count is 0.
uint32_t ComponentSummary::LayerEvents(uint32_t layer) const {
    IEventManager* events = m_engine != nullptr ? m_engine->GetEventManager() : nullptr;
    return events != nullptr ? events->GetLayerEventCount(layer) : 0;
}

void ComponentSummary::OnUpdate(UpdateEvent& event) {
    // A reset rereads like a refresh: every value comes from the engine each time.
    RefreshPhysical();
    RefreshNet();
    RefreshApplication();
    // A value that got shorter moved right to its column's edge and left the old,
    // longer text behind it: the boxes are drawn again, at once after a reset (the
    // next refresh is a second away).
    for (SummaryPanel* box : m_boxes) {
        box->Refresh();
    }
    if (event.m_reason == 1) {
        Update();
    }
}

// The engine and its host list may each be missing. Without a list the host figure keeps its last
// text, which is "0" after BuildRows.
void ComponentSummary::RefreshPhysical() {
    SummaryPanel* box = m_boxes[2];
    PhysicalSummary summary;
    if (m_engine != nullptr) {
        m_engine->GetPhysicalSummary(summary);
    }
    box->SetValue(SUMMARY_UTILIZATION, FormatUtilization(summary.currentUtilization));
    box->SetValue(SUMMARY_TOTAL_PACKETS, FormatCount64(summary.totalPackets));
    // The text is the scaled size; the tooltip gives the exact number of bytes.
    box->SetValue(SUMMARY_TOTAL_BYTES, FormatByteSize(summary.totalBytes),
                  FormatCount64(summary.totalBytes) + _(" Bytes"));
    if (IPhyHostList* hosts = m_engine != nullptr ? m_engine->GetPhyHostList() : nullptr) {
        box->SetValue(SUMMARY_PHY_HOSTS, FormatCount(hosts->GetCount()));
    }
    box->SetValue(SUMMARY_PHY_EVENTS, FormatCount(LayerEvents(2)));
    // SetValue only invalidates the buttons' sizes, so this layout has to come after the last of
    // them.
    box->Layout();
}

void ComponentSummary::RefreshNet() {
    SummaryPanel* box = m_boxes[1];
    if (INetHostList* hosts = m_engine != nullptr ? m_engine->GetNetHostList() : nullptr) {
        box->SetValue(SUMMARY_NET_HOSTS, FormatCount(hosts->GetCount()));
    }
    NetSummary summary;
    if (m_engine != nullptr) {
        m_engine->GetNetSummary(summary);
    }
    box->SetValue(SUMMARY_TCP_RETRIES, FormatCount(summary.tcpRetries));
    box->SetValue(SUMMARY_TCP_PACKETS, FormatCount64(summary.tcpPackets));
    box->SetValue(SUMMARY_UDP_PACKETS, FormatCount64(summary.udpPackets));
    box->SetValue(SUMMARY_NET_EVENTS, FormatCount(LayerEvents(1)));
    box->Layout();
}

// Both flow figures come from the engine as doubles and are rounded for display; without an engine
// they are 0.
void ComponentSummary::RefreshApplication() {
    SummaryPanel* box = m_boxes[0];
    const double active = m_engine != nullptr ? m_engine->GetStatistic(kActiveFlowsStatistic) : 0;
    const double current = m_engine != nullptr ? m_engine->GetStatistic(kCurrentFlowsStatistic) : 0;
    box->SetValue(SUMMARY_ACTIVE_FLOWS, FormatFlowCount(active));
    box->SetValue(SUMMARY_CURRENT_FLOWS, FormatFlowCount(current));
    box->SetValue(SUMMARY_APP_EVENTS, FormatCount(LayerEvents(0)));
    box->Layout();
}

// The table sends every button event here, so an id without a link is skipped on to other
// handlers. For a row of events the layer travels in the update; a click in the network box sends
// layer 1.
void ComponentSummary::OnLink(wxCommandEvent& event) {
    SummaryLink link = SummaryLinkOf(event.GetId());
    if (link.path.empty() || m_page == nullptr) {
        event.Skip();
        return;
    }
    UpdateEvent update(0);
    update.m_layer = link.layer;
    m_page->NavigateAndUpdate(link.path, update);
}
