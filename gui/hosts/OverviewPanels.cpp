/*
 * Shows engine statistics in two-column trees whose rows are built once and whose value cells are
 * rewritten at each page update. The group functions and the value functions are two halves of one
 * table: a text finds its row by position alone, so both must list the same counters in the same
 * order and under the same conditions. CounterPanel flattens the groups into one list of rows. Its
 * subclasses read the engine's summary, format it and pass the texts to WriteValues, and they run
 * one update while being constructed so the cells are filled from the start.
 */
#include "gui/hosts/OverviewPanels.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>

#include "basekit/VaeUtil.h"
#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/HostCells.h"
#include "gui/hosts/HostCommandIds.h"
#include "gui/hosts/LayeredPanel.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IVaEngine.h"

namespace {

const wxColour kGroupColour(171, 191, 239);

// The ARP statistics: module 2, counters 0 to 5.
constexpr uint32_t kArpModule = 2;

// Gives null for a missing page as well as for a page without an engine, so callers need a single
// test.
IVaEngine* EngineOf(PageContext* page) {
    return page != nullptr ? page->GetEngine() : nullptr;
}

// A statistic read as a double, as a count: rounded, NaN and negatives as 0.
uint64_t CountOf(double value) {
    // The negated comparison is what catches NaN, since comparing NaN with 0.0 is false; value <
    // 0.0 would let it through to the cast. Infinity also becomes 0.
    if (!(value >= 0.0) || std::isinf(value)) {
        return 0;
    }
    // Converting a double beyond the range of uint64_t is undefined, so the value is capped a
    // little below 2^64, which is about 1.845e19. Below the cap, 0.5 is added to round: 2.6
    // becomes 3 and 2.4 becomes 2.
    return value >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(value + 0.5);
}

bool IsTraceFile(PageContext* page) {
    IVaEngine* engine = EngineOf(page);
    return engine != nullptr && engine->IsTraceFile();
}

// A time of 0 stands for no time recorded and would otherwise be printed as a real date.
wxString TimeOrNA(uint64_t ns) {
    return ns == 0 ? wxString("N/A") : AbsTimeText(ns);
}

// wxTRANSLATE only marks a literal for the catalogue and returns it unchanged; the lookup happens
// here, at run time. The literals are therefore the catalogue keys, and editing one without its
// catalogue entry loses the translation.
std::vector<wxString> Translated(std::initializer_list<const char*> names) {
    std::vector<wxString> out;
    for (const char* name : names) {
        out.push_back(wxGetTranslation(name));
    }
    return out;
}

}  // namespace

treelist::wxTreeListCtrl* MakeCounterTree(wxWindow* parent, wxWindowID id, const wxString& nameTitle,
                                          const wxString& valueTitle, int nameWidth, int valueWidth) {
    auto* tree = new treelist::wxTreeListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                                              wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_ROW_LINES |
                                                  treelist::wxTR_COLUMN_LINES | wxTR_HIDE_ROOT |
                                                  wxTR_FULL_ROW_HIGHLIGHT | wxBORDER_NONE);
    tree->SetFont(parent->GetFont());
    tree->AddColumn(valueTitle, valueWidth, wxALIGN_RIGHT);
    // Inserting at 0 pushes the value column to 1. WriteValues and GetValue rely on this: names in
    // column 0, values in column 1.
    tree->InsertColumn(0, nameTitle, nameWidth, wxALIGN_LEFT);
    tree->SetLineSpacing(2);
    return tree;
}

// Gives 8 + 4 + 5 = 17 rows, matched one for one by the 17 texts of NetOverviewValues. A row added
// here needs its value at the same place there.
std::vector<CounterGroup> NetOverviewGroups() {
    return {
        {_("General"), Translated({wxTRANSLATE("Total IP Bytes"), wxTRANSLATE("Total IP Packets"),
                                   wxTRANSLATE("Broadcast Packets"), wxTRANSLATE("Multicast Packets"),
                                   wxTRANSLATE("TCP Packets"), wxTRANSLATE("UDP Packets"),
                                   wxTRANSLATE("ICMP Packets"), wxTRANSLATE("Other Packets")})},
        {_("TCP"), Translated({wxTRANSLATE("SYN Packets"), wxTRANSLATE("FIN Packets"),
                               wxTRANSLATE("RST Packets"), wxTRANSLATE("TCP Retries")})},
        {_("Advanced"), Translated({wxTRANSLATE("Fragment Packets"), wxTRANSLATE("Uncompleted Fragments"),
                                    wxTRANSLATE("Bad IP Checksum"), wxTRANSLATE("Bad TCP Checksum"),
                                    wxTRANSLATE("Bad UDP Checksum")})},
    };
}

// The list is flat, with no mark where a group ends: the SYN count is at index 8 because the first
// group takes 0 to 7.
std::vector<wxString> NetOverviewValues(const NetSummary& net) {
    return {
        FormatByteSize(net.ipBytes),         FormatCount64(net.ipPackets),
        FormatCount64(net.broadcastPackets), FormatCount64(net.multicastPackets),
        FormatCount64(net.tcpPackets),       FormatCount64(net.udpPackets),
        FormatCount64(net.icmpPackets),      FormatCount64(net.otherPackets),
        FormatCount64(net.synPackets),       FormatCount64(net.finPackets),
        FormatCount64(net.rstPackets),       FormatCount(net.tcpRetries),
        FormatCount(net.fragmentPackets),    FormatCount(net.uncompletedFragments),
        FormatCount(net.badIpChecksums),     FormatCount(net.badTcpChecksums),
        FormatCount(net.badUdpChecksums),
    };
}

// There are 10 + 7 = 17 rows in the fixed groups, 9 more with errors and 8 more with arp, so 34
// with both. The optional groups come last and in this order, which PhyOverviewValues repeats.
std::vector<CounterGroup> PhyOverviewGroups(bool errors, bool arp) {
    std::vector<CounterGroup> groups = {
        {_("General"),
         Translated({wxTRANSLATE("Current Utilization"), wxTRANSLATE("Max Utilization"),
                     wxTRANSLATE("Average Utilization"), wxTRANSLATE("Bytes"), wxTRANSLATE("Packets"),
                     wxTRANSLATE("Broadcast"), wxTRANSLATE("Multicast"), wxTRANSLATE("Start Time"),
                     wxTRANSLATE("Update Time"), wxTRANSLATE("Duration")})},
        // The size labels are the same in every language.
        {_("Size Distribution"),
         {"<= 64", "65-127", "128-255", "256-511", "512-1023", "1024-1517", ">= 1518"}},
    };
    if (errors) {
        groups.push_back(
            {_("Errors"),
             Translated({wxTRANSLATE("Total Errors"), wxTRANSLATE("CRC Errors"), wxTRANSLATE("Runt Errors"),
                         wxTRANSLATE("Fragment Errors"), wxTRANSLATE("Oversize Errors"),
                         wxTRANSLATE("Jabber Errors"), wxTRANSLATE("Alignment Errors"),
                         wxTRANSLATE("CV Errors"), wxTRANSLATE("Symbol Errors")})});
    }
    if (arp) {
        groups.push_back(
            {"ARP", Translated({wxTRANSLATE("Total Packets"), wxTRANSLATE("Total Bytes"),
                                wxTRANSLATE("Request Packets"), wxTRANSLATE("Reply Packets"),
                                wxTRANSLATE("Reqeusts Without Reply"), wxTRANSLATE("Replies Without Request"),
                                wxTRANSLATE("Reqeusts Without Reply(%)"),
                                wxTRANSLATE("Replies Without Request(%)")})});
    }
    return groups;
}

// The flag and the pointer must agree with the arguments given to PhyOverviewGroups. If errors
// were true here but false there, the error counts would land in the ARP rows.
std::vector<wxString> PhyOverviewValues(const PhysicalSummary& phy, bool errors, const ArpCounters* arp) {
    std::vector<wxString> values = {
        HundredthsPercentText(phy.currentUtilization),
        HundredthsPercentText(phy.maxUtilization),
        HundredthsPercentText(phy.averageUtilization),
        FormatByteSize(phy.totalBytes),
        FormatCount64(phy.totalPackets),
        FormatCount(phy.broadcastPackets),
        FormatCount(phy.multicastPackets),
        TimeOrNA(phy.firstFrameTime),
        TimeOrNA(phy.lastFrameTime),
        // A last time below the first reads as no duration.
        ProseToWxString(VaeUtil::ToDelTimeString(phy.firstFrameTime, std::max(phy.firstFrameTime, phy.lastFrameTime),
                                            TIME_RES_MILLISECOND)),
    };
    // Adds one text per band, each count shown with its share of all packets; the bands must be as
    // many as the size labels, or the groups behind them shift.
    for (uint64_t band : phy.sizeBands) {
        values.push_back(FormatCountShare(band, phy.totalPackets));
    }
    if (errors) {
        for (uint32_t count :
             {phy.totalErrors, phy.crcErrors, phy.runtErrors, phy.fragmentErrors, phy.oversizeErrors,
              phy.jabberErrors, phy.alignmentErrors, phy.cvErrors, phy.symbolErrors}) {
            values.push_back(FormatCount(count));
        }
    }
    if (arp != nullptr) {
        const uint64_t* c = arp->values;
        for (int i = 0; i < 6; ++i) {
            values.push_back(FormatCount64(c[i]));
        }
        // The two percentages are derived here rather than read: requests without reply over all
        // requests, and replies without request over all replies. With 20 requests of which 5 went
        // unanswered, the first is 5 of 20, a quarter.
        values.push_back(PercentText(c[4], c[2]));
        values.push_back(PercentText(c[5], c[3]));
    }
    return values;
}

// Builds the whole tree up front. Group items and value rows go into separate lists, and the rows
// of all groups follow one another in m_values, giving the flat index that WriteValues uses. Group
// lines get no value text. A null page is accepted: the panel is built all the same and just not
// registered.
CounterPanel::CounterPanel(wxWindow* parent, PageContext* page, wxWindowID treeId, const wxString& nameTitle,
                           const std::vector<CounterGroup>& groups)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_THEME),
      m_page(page) {
    m_tree = MakeCounterTree(this, treeId, nameTitle, _("Value"), 300, 300);
    const wxTreeItemId root = m_tree->AddRoot("Root");
    for (const CounterGroup& group : groups) {
        const wxTreeItemId item = m_tree->AppendItem(root, group.title);
        m_tree->SetItemBold(item, true);
        m_tree->SetItemBackgroundColour(item, kGroupColour);
        m_groups.push_back(item);
        for (const wxString& row : group.rows) {
            m_values.push_back(m_tree->AppendItem(item, row));
        }
    }
    m_tree->ExpandAll(root);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tree, 1, wxEXPAND);
    SetSizer(sizer);
    if (m_page != nullptr) {
        m_page->RegisterView(this);
    }
}

// Pairs texts and rows by index and stops at the shorter list: surplus texts are dropped and
// surplus rows keep what they showed before. Nothing reports a difference in length, so the order
// and number of values are the caller's duty.
void CounterPanel::WriteValues(const std::vector<wxString>& values) {
    for (size_t i = 0; i < m_values.size() && i < values.size(); ++i) {
        m_tree->SetItemText(m_values[i], 1, values[i]);
    }
}

std::vector<wxString> CounterPanel::GetGroupTitles() const {
    std::vector<wxString> titles;
    for (const wxTreeItemId& group : m_groups) {
        titles.push_back(m_tree->GetItemText(group, 0));
    }
    return titles;
}

// Searches the rows in order and compares the displayed texts, so the arguments must be in the
// current language. Checking the parent's title as well lets two groups use the same row name.
wxString CounterPanel::GetValue(const wxString& group, const wxString& name) const {
    for (const wxTreeItemId& item : m_values) {
        if (m_tree->GetItemText(item, 0) == name &&
            m_tree->GetItemText(m_tree->GetMainWindow()->GetItemParent(item), 0) == group) {
            return m_tree->GetItemText(item, 1);
        }
    }
    return wxString();
}

NetOverviewPnl::NetOverviewPnl(wxWindow* parent, PageContext* page, wxWindowID)
    : CounterPanel(parent, page, wxID_ANY, _("Statistics"), NetOverviewGroups()) {
    Bind(wxEVT_PAGE_UPDATE, &NetOverviewPnl::OnUpdate, this);
    // The handler ignores its event, so this one only satisfies the signature; calling it directly
    // fills the cells without waiting for the page's first update.
    UpdateEvent first(0);
    OnUpdate(first);
}

// Without an engine the freshly constructed summary is formatted as it stands, so the rows are
// still written.
void NetOverviewPnl::OnUpdate(UpdateEvent&) {
    NetSummary net;
    if (IVaEngine* engine = EngineOf(m_page)) {
        engine->GetNetSummary(net);
    }
    WriteValues(NetOverviewValues(net));
}

// The two conditions are evaluated twice, because the base class needs the groups before m_errors
// and m_arp can be initialised. Both evaluations must give the same answer, or rows and values
// part. The flags then stay fixed for the panel's life, as the rows do: a module switched on later
// adds no group here.
PhyOverviewPnl::PhyOverviewPnl(wxWindow* parent, PageContext* page, wxWindowID)
    : CounterPanel(parent, page, ID_HOSTS_OVERVIEW_TREE, _("Statistic"),
                   PhyOverviewGroups(IsTraceFile(page), LayeredPanel::ActiveModules().arpAnalysis)),
      m_errors(IsTraceFile(page)),
      m_arp(LayeredPanel::ActiveModules().arpAnalysis) {
    Bind(wxEVT_PAGE_UPDATE, &PhyOverviewPnl::OnUpdate, this);
    UpdateEvent first(0);
    OnUpdate(first);
}

void PhyOverviewPnl::OnUpdate(UpdateEvent&) {
    PhysicalSummary phy;
    ArpCounters arp;
    if (IVaEngine* engine = EngineOf(m_page)) {
        engine->GetPhysicalSummary(phy);
        // With m_arp false the loop ends before its first pass, so the engine is not asked for ARP
        // counters.
        for (uint32_t counter = 0; counter < 6 && m_arp; ++counter) {
            // The statistic's number carries the module in the bits from 16 up and the counter
            // below them: counter 4 of module 2 is 2 * 65536 + 4 = 131076. The shift binds tighter
            // than the bitwise or, so no parentheses are needed.
            arp.values[counter] = CountOf(engine->GetStatistic(kArpModule << 16 | counter));
        }
    }
    // The null pointer leaves the ARP texts out altogether, in step with the rows built without
    // that group; passing zeroed counters instead would produce eight texts with no rows.
    WriteValues(PhyOverviewValues(phy, m_errors, m_arp ? &arp : nullptr));
}
