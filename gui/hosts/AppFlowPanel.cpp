/*
 * Lists the flows of one application above a notebook with the details of the selected one.
 * SetApplication fills the model and shows the first row; after that a selection goes through
 * SelectFlow to ShowDetails, which rebuilds the statistics and the flow's own pages. Page updates
 * arrive at OnUpdate, which refreshes the model before anything else, because the engine may have
 * destroyed or reused the flow records behind the rows. The packet thread goes on changing these
 * records, so the panel keeps the shown flow as a HeldFlow with its serial and checks both before
 * it trusts the details on screen. Clicks in the conversation chart and the list's context menu
 * lead on to other pages through the PageContext.
 */
#include "gui/hosts/AppFlowPanel.h"

#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <unordered_set>

#include "basekit/VaeUtil.h"
#include "gui/base/EmbeddedViews.h"
#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/AppColumns.h"
#include "gui/hosts/AppCounters.h"
#include "gui/hosts/AppGuiObject.h"
#include "gui/hosts/HostCommandIds.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/GroupTable.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/NotebookStyle.h"
#include "gui/kit/WaitPanel.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/NameResolver.h"

namespace {

// The entries stand in the order of the COL_ indices that GetValueByRow and Sort switch on; moving
// one here without the other would put values under the wrong heading. wxTRANSLATE only marks the
// text for the catalogue, and the translation itself is looked up at run time.
constexpr AppColumn kColumns[] = {
    // Client and server hold a host name ("www.example.test") whole; the
    // description takes what the view has left.
    {wxTRANSLATE("Description"), 200, wxALIGN_LEFT}, {wxTRANSLATE("Client"), 170, wxALIGN_RIGHT},
    {wxTRANSLATE("Server"), 170, wxALIGN_RIGHT},     {wxTRANSLATE("Total Bytes"), 90, wxALIGN_RIGHT},
    {wxTRANSLATE("Active"), 60, wxALIGN_RIGHT},      {wxTRANSLATE("Duration"), 70, wxALIGN_RIGHT},
    {wxTRANSLATE("Update Time"), 150, wxALIGN_RIGHT},
};

uint64_t FlowBytes(const AppFlow* flow) {
    return flow->GetU64Attr(AppFlow::FLOW_U64_BYTES_TO_CLIENT) + flow->GetU64Attr(AppFlow::FLOW_U64_BYTES_TO_SERVER);
}

// A last time at or before the first gives 0. Without the test the unsigned subtraction would
// wrap: 400 - 500 would sort as the longest flow of all.
uint64_t FlowDuration(const AppFlow* flow) {
    const uint64_t first = flow->GetU64Attr(AppFlow::FLOW_U64_FIRST_TIME);
    const uint64_t last = flow->GetU64Attr(AppFlow::FLOW_U64_LAST_TIME);
    return last > first ? last - first : 0;
}

}  // namespace

// Picks the page to select after the notebook has been rebuilt: the remembered one, or the last if
// there are fewer now. With page 3 remembered and 2 pages left the result is 1. Page 0, no
// selection and an empty notebook all give -1, which tells the caller to select nothing.
int RetainedPageIndex(int remembered, int pageCount) {
    if (remembered >= pageCount) {
        remembered = pageCount - 1;
    }
    return remembered > 0 ? remembered : -1;
}

// --- the flow list ------------------------------------------------------------

AppFlowModel::AppFlowModel(DataViewCtrlEx* owner, IVaEngine* engine)
    : DataViewListModelEx(owner), m_resolver(engine != nullptr ? engine->GetNameResolver() : nullptr) {}

// A negative m_resolveForced follows the general configuration; otherwise 1 turns names on and any
// other value turns them off, whatever is configured. Without a configuration names are off.
bool AppFlowModel::ResolveNames() const {
    if (m_resolveForced >= 0) {
        return m_resolveForced == 1;
    }
    const IGeneralConfig* general = GetGeneralConfig();
    return general != nullptr && general->GetResolution();
}

// Used for the cells, the menu entries and the sort keys alike, so rows sorted by name follow the
// names on display. Without a resolver, or with names off, the address itself is shown.
wxString AppFlowModel::PartyName(const AppFlow* flow, uint32_t attribute) const {
    const Address address = FlowAddress(flow->GetStringAttr(attribute));
    return m_resolver != nullptr && ResolveNames() ? m_resolver->GetName(address) : FormatAddress(address);
}

// The text is made from the record at each call, so a repaint picks up counters that have moved on
// since. For a row without a flow, out is left untouched.
void AppFlowModel::GetValueByRow(wxVariant& out, unsigned int row, unsigned int column) const {
    const AppFlow* flow = GetFlowAt(row);
    if (flow == nullptr) {
        return;
    }
    switch (column) {
        case COL_DESCRIPTION: out = NameToWxString(flow->GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION)); break;
        case COL_CLIENT: out = PartyName(flow, AppFlow::FLOW_STRING_CLIENT_IP); break;
        case COL_SERVER: out = PartyName(flow, AppFlow::FLOW_STRING_SERVER_IP); break;
        case COL_BYTES: out = FormatCount64(FlowBytes(flow)); break;
        case COL_ACTIVE: out = flow->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE) ? wxString("Y") : wxString("N"); break;
        case COL_DURATION:
            out = ProseToWxString(VaeUtil::ToDelTimeString(flow->GetU64Attr(AppFlow::FLOW_U64_FIRST_TIME),
                                                      flow->GetU64Attr(AppFlow::FLOW_U64_LAST_TIME), 1));
            break;
        case COL_UPDATE:
            out = ProseToWxString(VaeUtil::ToAbsTimeString(flow->GetU64Attr(AppFlow::FLOW_U64_LAST_TIME), 1));
            break;
        default: break;
    }
}

AppFlow* AppFlowModel::GetFlowByItem(const wxDataViewItem& item) const {
    return item.IsOk() ? GetFlowAt(GetRow(item)) : nullptr;
}

// The same application again is ignored, which keeps the rows, their order and the selection. For
// another one the source is switched and the view emptied before Refresh runs, so no row of the
// old application is left when the new ones are counted in.
void AppFlowModel::SetApplication(AppObject* application) {
    if (application == m_application) {
        return;
    }
    m_application = application;
    m_flows.SetSource(application);
    Reset(0);
    Refresh();
    m_owner->UnselectAll();
    if (!m_flows.Empty()) {
        m_owner->Select(GetItem(0));
    }
}

// Brings the rows in line with the application's flows: drops rows whose records are gone, appends
// new records, then tells the view. Returns true when the records were restarted, meaning that
// flow pointers held from before may no longer be read; OnUpdate clears the details on that
// answer.
bool AppFlowModel::Refresh() {
    if (m_application == nullptr) {
        return false;
    }
    const AppObject* application = m_application;
    const uint64_t count = NearestCount(application->GetStatistic(AppObject::APP_CURRENT_FLOWS));
    // Only rows that are still current are compared this way. With rows A, B, C, D and an
    // application that now lists A, C, D, the set holds three pointers, row 1 is noted as gone,
    // and the others keep their order on screen.
    if (m_flows.Current() && count < m_flows.Count()) {
        // Fewer records than rows: keep the rows whose records the application
        // still lists (by pointer only; a record it dropped is not read).
        std::unordered_set<const AppFlow*> listed;
        for (uint32_t i = 0; i < count; ++i) {
            listed.insert(application->GetFlow(i));
        }
        std::vector<AppFlow*>& flows = m_flows.Records();
        wxArrayInt gone;
        std::vector<AppFlow*> kept;
        for (size_t row = 0; row < flows.size(); ++row) {
            if (listed.count(flows[row]) != 0) {
                kept.push_back(flows[row]);
            } else {
                gone.Add(int(row));
            }
        }
        // The records are swapped before the view is told, so it finds the shorter list when it
        // asks for values. The numbers in gone are still those of the rows before the swap.
        flows.swap(kept);
        RowsDeleted(gone);
    }
    // Taken after the removal and before the append. Rows of destroyed flows count as none, which
    // sends a restart down the branch below that rebuilds the whole view.
    const size_t before = m_flows.Current() ? m_flows.Count() : 0;
    const RecordsAppended appended =
        m_flows.Append(count, [application](uint32_t i) { return application->GetFlow(i); });
    if (appended.restarted) {
        // The flows were destroyed behind the rows: none is read, not even compared.
        m_menuRow = -1;
    }
    if (before == 0) {
        // Nothing shown yet, or the rows shown are gone: nothing to keep.
        if (appended.refilled) {
            // Sorted before the Reset, so the view's first look at the rows already has them in
            // the chosen order.
            ApplySort();
        }
        // One Reset covers the whole batch: 40 first flows cost one notification, not 40. A
        // restart resets the view even when no record followed, as the old rows still have to go.
        if (appended.restarted || appended.count != 0) {
            Reset(unsigned(m_flows.Count()));
        }
        return appended.restarted;
    }
    for (size_t i = 0; i < appended.count; ++i) {
        RowAppended();
    }
    // The records already shown are counted on by the packet thread.
    if (m_owner != nullptr) {
        m_owner->ShownValuesChanged();
    }
    return appended.restarted;
}

const void* AppFlowModel::RowRecord(unsigned row) const {
    return GetFlowAt(row);
}

// The flow is found by its address alone and is not read, so the caller's pointer need not be
// checked first. Null or an unlisted flow yields rows.size(), an index past the end: with three
// rows, the second flow asks for Only(1) and an unknown one for Only(3).
HeldFlow AppFlowModel::HoldFlow(const AppFlow* flow) const {
    const std::vector<AppFlow*>& rows = m_flows.Held();
    const auto found = flow != nullptr ? std::find(rows.begin(), rows.end(), flow) : rows.end();
    return m_flows.Only(found != rows.end() ? size_t(found - rows.begin()) : rows.size());
}

// Reorders the record pointers by the given column. Keys are compared as bytes, then name, then
// number; a column fills just one of these and leaves the others equal in all rows, so one
// comparison serves every column. Comparing live counters instead would let a value change in the
// middle of the sort and break the strict ordering std::stable_sort depends on.
bool AppFlowModel::Sort(int column, bool descending) {
    // Flow records change under the packet thread: each row's key is copied once
    // and the copies are sorted.
    struct Keyed {
        AppFlow* flow;
        std::string bytes;
        wxString name;
        uint64_t number = 0;
    };
    if (!Current()) {
        return true;  // rows of destroyed flows: dropped at the next Refresh
    }
    std::vector<AppFlow*>& flows = m_flows.Records();
    // Names are the key only where the cells show names; otherwise the stored address strings are
    // compared as they are.
    const bool byName = (column == COL_CLIENT || column == COL_SERVER) && m_resolver != nullptr && ResolveNames();
    // Looking up a name for every row can take a while. The panel stays up until the function
    // returns, through the sort as well.
    std::unique_ptr<WaitPanel> busy;
    if (byName) {
        busy = std::make_unique<WaitPanel>(_("Please wait, sorting..."));
    }
    std::vector<Keyed> keyed;
    keyed.reserve(flows.size());
    for (AppFlow* flow : flows) {
        Keyed key{flow, {}, {}, 0};
        switch (column) {
            case COL_DESCRIPTION: key.bytes = flow->GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION); break;
            case COL_CLIENT:
            case COL_SERVER: {
                const uint32_t attribute =
                    column == COL_CLIENT ? AppFlow::FLOW_STRING_CLIENT_IP : AppFlow::FLOW_STRING_SERVER_IP;
                if (byName) {
                    key.name = PartyName(flow, attribute);
                } else {
                    key.bytes = flow->GetStringAttr(attribute);
                }
                break;
            }
            case COL_BYTES: key.number = FlowBytes(flow); break;
            case COL_ACTIVE: key.number = flow->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE) ? 1 : 0; break;
            case COL_DURATION: key.number = FlowDuration(flow); break;
            // The update time, and any column without a case of its own, sorts by the time of the
            // last packet.
            default: key.number = flow->GetU64Attr(AppFlow::FLOW_U64_LAST_TIME); break;
        }
        keyed.push_back(std::move(key));
    }
    auto less = [](const Keyed& a, const Keyed& b) {
        if (a.bytes != b.bytes) {
            return a.bytes < b.bytes;
        }
        const int byName = a.name.compare(b.name);
        return byName != 0 ? byName < 0 : a.number < b.number;
    };
    // Descending order swaps the arguments rather than reversing the result, so equal rows keep
    // their relative order both ways. With A and B at 5 bytes and C at 9, ascending gives A, B, C
    // and descending C, A, B.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const Keyed& a, const Keyed& b) { return descending ? less(b, a) : less(a, b); });
    for (size_t i = 0; i < keyed.size(); ++i) {
        flows[i] = keyed[i].flow;
    }
    return true;
}

// The row under the menu is remembered because the jump command arrives later and carries no row;
// JumpToHost picks it up. A click off the rows stores -1 and adds no jump entries.
void AppFlowModel::BuildContextMenu(int row, wxMenu* menu) {
    DataViewListModelEx::BuildContextMenu(row, menu);
    const AppFlow* flow = row >= 0 ? GetFlowAt(unsigned(row)) : nullptr;
    m_menuRow = flow != nullptr ? row : -1;
    if (flow == nullptr) {
        return;
    }
    menu->AppendSeparator();
    menu->Append(ID_HOSTS_FLOW_JUMP_CLIENT, _("Jump to Host ") + PartyName(flow, AppFlow::FLOW_STRING_CLIENT_IP));
    menu->Append(ID_HOSTS_FLOW_JUMP_SERVER, _("Jump to Host ") + PartyName(flow, AppFlow::FLOW_STRING_SERVER_IP));
}

// --- the panel ----------------------------------------------------------------

AppFlowPanel::AppFlowPanel(wxWindow* parent, PageContext* page, wxWindowID id)
    : wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_NOBORDER | wxCLIP_CHILDREN,
                       "splitter"),
      m_page(page),
      m_engine(page != nullptr ? page->GetEngine() : nullptr) {
    // The controls come first, so that events sent while they are being built do not reach
    // handlers that use m_model or m_details.
    CreateControls();
    Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &AppFlowPanel::OnFlowSelected, this, ID_HOSTS_FLOW_LIST);
    Bind(wxEVT_PAGE_UPDATE, &AppFlowPanel::OnUpdate, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &AppFlowPanel::OnConversationClick, this, ID_HOSTS_FLOW_CHART);
    // One inclusive id range serves both commands, so the client and server ids must stay next to
    // each other in that order.
    Bind(wxEVT_MENU, &AppFlowPanel::OnJumpToHost, this, ID_HOSTS_FLOW_JUMP_CLIENT, ID_HOSTS_FLOW_JUMP_SERVER);
}

AppFlowPanel::~AppFlowPanel() = default;

void AppFlowPanel::CreateControls() {
    m_list = new DataViewCtrlEx(this, ID_HOSTS_FLOW_LIST, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_THEME | wxDV_MULTIPLE | wxDV_ROW_LINES | wxDV_HORIZ_RULES | wxDV_VERT_RULES);
    m_model = new AppFlowModel(m_list, m_engine);
    m_list->AssociateModel(m_model);
    // The model starts with one reference and AssociateModel adds another. Dropping the first
    // leaves the list as the owner, so m_model is valid only as long as m_list is.
    m_model->DecRef();
    AddAppColumns(m_list, kColumns, std::size(kColumns));

    m_details = new Notebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             NB_NO_DRAG | NB_SELECTED_MARK | NB_TABS_TOP);
    m_details->SetFont(GetFont());
    m_statistics = new GroupTable(m_details, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxBORDER_THEME | wxWANTS_CHARS);
    m_details->AddPage(m_statistics, " " + _("Statistics") + " ");
    // Only a trace file's engine keeps the packets of each flow.
    if (m_engine != nullptr && m_engine->IsTraceFile()) {
        // m_chart stays null for other engines and when no chart is made, so the methods below
        // test it before use.
        m_chart = EmbeddedViews::MakeFlowChart(m_details, m_page, ID_HOSTS_FLOW_CHART);
        if (m_chart != nullptr) {
            m_details->AddPage(m_chart->GetWindow(), " " + _("Conversation") + " ");
        }
    }
    // A minimum above zero keeps either pane from being dragged shut, which would unsplit the
    // window.
    SetMinimumPaneSize(1);
    // Of 100 pixels gained in height the list takes 30 and the details 70.
    SetSashGravity(0.3);
    SplitHorizontally(m_list, m_details, 0);
}

wxWindow* AppFlowPanel::GetChart() const {
    return m_chart != nullptr ? m_chart->GetWindow() : nullptr;
}

// The factory is stored first, since SelectFlow does nothing without one. The model has its rows
// by the time row 0 is asked for.
void AppFlowPanel::SetApplication(AppGuiObject* factory, AppObject* application) {
    m_factory = factory;
    m_application = application;
    m_model->SetApplication(application);
    SelectFlow(m_model->GetFlowAt(0));
}

// Choosing the flow already shown changes nothing, so its pages keep their state instead of being
// made again.
void AppFlowPanel::SelectFlow(AppFlow* flow) {
    if (m_factory == nullptr || flow == GetShownFlow()) {
        return;
    }
    ShowDetails(m_model->HoldFlow(flow));
}

// Rebuilds the details for the held flow, or leaves them cleared if it holds none. m_shown is set
// first because the counters are created from it, and the serial is noted so that OnUpdate can
// tell when the same record has been reused for another conversation.
void AppFlowPanel::ShowDetails(const HeldFlow& held) {
    m_shown = held;
    AppFlow* const flow = held.At(0);
    m_shownSerial = flow != nullptr ? flow->GetSerial() : 0;
    // Read before ClearDetail, which deletes pages and with them, perhaps, the selected one.
    const int remembered = m_details->GetSelection();
    ClearDetail();
    if (m_chart != nullptr && flow != nullptr) {
        m_chart->SetFlow(flow);
    }
    if (flow != nullptr) {
        std::vector<GroupCounter*> counters;
        m_factory->CreateFlowCounters(m_shown, counters);
        AddCounters(m_statistics, counters);
        std::vector<AppGuiPage> pages;
        m_factory->CreateFlowPages(flow, m_details, pages);
        for (const AppGuiPage& page : pages) {
            m_details->AddPage(page.page, page.title);
        }
    }
    // Keeps the user on the same tab from flow to flow where possible. If page 2 was open and the
    // new flow brings only two pages, page 1 is selected.
    const int select = RetainedPageIndex(remembered, m_details->GetPageCount());
    if (select > 0) {
        m_details->SetSelection(select, false);
    }
}

// Returns the notebook to its fixed pages, the statistics and the chart if there is one, and
// empties both. Pages made for a single flow are deleted.
void AppFlowPanel::ClearDetail() {
    m_statistics->GetModel()->Clear();
    m_statistics->ForceRefresh();
    // Runs from the last page down, as each deletion moves the later pages one place forward and
    // an upward loop would skip some.
    for (int i = m_details->GetPageCount() - 1; i >= 0; --i) {
        wxWindow* page = m_details->GetPage(i);
        if (page != m_statistics && page != GetChart()) {
            m_details->DeletePage(i, false);
        }
    }
    // The chart outlives the flow it shows, so it is told to let go of it here.
    if (m_chart != nullptr) {
        m_chart->SetFlow(nullptr);
    }
}

// An event without a valid item gives a null flow, which clears the details. The lock holds back
// repainting until the handler returns, so the pages are not seen being removed and added one by
// one.
void AppFlowPanel::OnFlowSelected(wxDataViewEvent& event) {
    if (m_factory == nullptr) {
        return;
    }
    wxWindowUpdateLocker freeze(this);
    SelectFlow(m_model->GetFlowByItem(event.GetItem()));
}

void AppFlowPanel::OnUpdate(UpdateEvent& event) {
    // A reset is told by the application's generation, to this panel as to one
    // that missed the event; until then the details show nothing of the flow.
    if (m_model->Refresh() || !m_shown.Current()) {
        // The held flow is given up before the details are cleared, so the pages updated further
        // down find no shown flow.
        m_shown = HeldFlow(nullptr);
        m_shownSerial = 0;
        ClearDetail();
    } else if (AppFlow* shown = GetShownFlow();
               shown != nullptr && m_factory != nullptr && shown->GetSerial() != m_shownSerial) {
        // The shown record now describes another conversation: its details are
        // made again for it.
        ShowDetails(HeldFlow(m_shown));
    }
    // A list on a tab shown after its rows came was fitted to none: the rows as
    // they now stand (names resolved since) get their columns' room.
    m_list->FitColumns();
    wxWindowUpdateLocker freeze(this);
    // Every page gets the event, hidden ones too, so a tab is up to date when it is opened. This
    // comes after any rebuild above, and so reaches the pages just made rather than those deleted.
    for (int i = 0; i < m_details->GetPageCount(); ++i) {
        m_details->GetPage(i)->GetEventHandler()->ProcessEvent(event);
    }
}

// Turns a cell of the chart into a packet of the shown flow and opens the packets page on it.
// Returns false, without navigating, when there is no chart, flow or page, or when PacketAt finds
// no packet at that cell.
bool AppFlowPanel::JumpToPacket(int row, int column) {
    uint32_t packet = 0;
    AppFlow* shown = GetShownFlow();
    if (m_chart == nullptr || shown == nullptr || m_page == nullptr || !m_chart->PacketAt(row, column, packet)) {
        return false;
    }
    const wxString caption = _("Flow") + " - " + NameToWxString(shown->GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION));
    UpdateEvent event(0);
    event.SetAction(2, caption);
    event.m_flow = shown;
    event.m_packetIndex = int(packet);
    m_page->NavigateAndUpdate({_("Packets")}, event);
    return true;
}

void AppFlowPanel::OnConversationClick(wxGridEvent& event) {
    JumpToPacket(event.GetRow(), event.GetCol());
    event.Veto();  // the click does not move the chart's cursor
}

// The row noted by the context menu comes first and is used once: it is forgotten at once, so a
// later call without a menu takes the selected row instead of an old one. With neither, nothing
// happens.
void AppFlowPanel::JumpToHost(bool server) {
    int row = m_model->GetMenuRow();
    m_model->ForgetMenuRow();
    if (row < 0) {
        const wxDataViewItem selected = m_list->GetSelection();
        row = selected.IsOk() ? int(m_model->GetRow(selected)) : -1;
    }
    const AppFlow* flow = row >= 0 ? m_model->GetFlowAt(unsigned(row)) : nullptr;
    if (flow == nullptr || m_page == nullptr) {
        return;
    }
    m_page->JumpToHost(
        FlowAddress(flow->GetStringAttr(server ? AppFlow::FLOW_STRING_SERVER_IP : AppFlow::FLOW_STRING_CLIENT_IP)));
}

// Both menu entries end here, and the id alone tells which end of the flow to jump to.
void AppFlowPanel::OnJumpToHost(wxCommandEvent& event) {
    JumpToHost(event.GetId() == ID_HOSTS_FLOW_JUMP_SERVER);
}
