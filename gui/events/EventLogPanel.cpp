/*
 * Shows an engine's event log as a filtered, sortable list under a toolbar. The panel turns page
 * updates and commands into calls on the model; the model has its EventLogRows fetch or filter and
 * then tells the list control what changed, while a sort leaves that to its caller. The rows
 * change first and the control hears of it afterwards, so what it reads back by position is the
 * new state. The filters are kept twice, in the panel's choice and mask and in the rows, and the
 * handlers keep both equal. UpdateCounts writes the toolbar's numbers as a separate step.
 */
#include "gui/events/EventLogPanel.h"

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/base/BitmapCache.h"
#include "gui/base/MonitorPageContext.h"
#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/OneLineTextCtrl.h"
#include "gui/kit/WaitPanel.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/NameResolver.h"

namespace {

// Indexed by severity index, 0 to 3. The model's icons and the toolbar's four toggles both read
// it, so the order has to follow the severity bits 1, 2, 4, 8.
constexpr const char* kSeverityPictures[] = {"infor_16.png", "minor_16.png", "major_16.png", "severe_16.png"};

// The cache's pointer is dereferenced at once, so the name has to be one the cache can supply.
const wxBitmap& Picture(const char* name) {
    return *BitmapCache::Instance()->GetBitmap(name);
}

// Passes null through: EventLogRows takes a null manager as a log without events, so a page with
// no engine needs no special case.
IEventManager* EventsOf(IVaEngine* engine) {
    return engine != nullptr ? engine->GetEventManager() : nullptr;
}

struct ColumnRow {
    const char* title;
    int width;
    wxAlignment alignment;
};
// The position is the model's column number, which CellText, Sort and GetValueByRow also go by: a
// row moved here has to move there too. wxTRANSLATE only marks a title for the catalogue;
// BuildList translates it at run time.
constexpr ColumnRow kColumns[] = {
    {"", 25, wxALIGN_CENTER},
    {wxTRANSLATE("Time"), 150, wxALIGN_CENTER},  // the whole local time in the default font
    {wxTRANSLATE("Description"), 340, wxALIGN_LEFT},
    {wxTRANSLATE("Src. Address"), 160, wxALIGN_RIGHT},
    {wxTRANSLATE("Src. Port"), 70, wxALIGN_RIGHT},
    {wxTRANSLATE("Dst. Address"), 160, wxALIGN_RIGHT},
    {wxTRANSLATE("Dst. Port"), 70, wxALIGN_RIGHT},
    {wxTRANSLATE("Type"), 90, wxALIGN_LEFT},
    {wxTRANSLATE("Layer"), 150, wxALIGN_LEFT},
};
static_assert(std::size(kColumns) == EventLogRows::COLUMN_COUNT);

}  // namespace

// --- model ------------------------------------------------------------------

EventLogModel::EventLogModel(DataViewCtrlEx* owner, IVaEngine* engine)
    : DataViewListModelEx(owner), m_engine(engine), m_rows(EventsOf(engine)) {
    NameResolver* resolver = engine != nullptr ? engine->GetNameResolver() : nullptr;
    // Keeps the resolver pointer taken here, so that resolver has to live as long as the model
    // names addresses.
    m_namer = [resolver](const Address& address) {
        return resolver != nullptr ? resolver->GetName(address) : FormatAddress(address);
    };
    // Converted once, because an icon cell needs a wxIcon and GetValueByRow runs again whenever
    // cells are drawn.
    for (size_t i = 0; i < m_icons.size(); ++i) {
        m_icons[i].CopyFromBitmap(Picture(kSeverityPictures[i]));
    }
}

EventLogModel::~EventLogModel() = default;

void EventLogModel::GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const {
    const EventLog* record = m_rows.Row(row);
    // A row number past the end leaves the variant untouched.
    if (record == nullptr) {
        return;
    }
    if (column == 0) {
        // EventSeverityIndex folds results above 3 to 0, so a flag of 16 draws the first icon
        // instead of indexing past the four.
        value << wxDataViewIconText(wxString(), m_icons[EventSeverityIndex(record->severity)]);
        return;
    }
    value = EventLogRows::CellText(*record, static_cast<int>(column), m_namer);
}

// Uses the same function as the address cells, so a menu item names a host just as its column
// does.
wxString EventLogModel::NameOf(const Address& address) const {
    return m_namer(address);
}

bool EventLogModel::Sort(int modelColumn, bool descending) {
    IGeneralConfig* general = GetGeneralConfig();
    // Columns 3 and 5 hold the addresses. They sort by name when resolution is on, or when there
    // is no configuration to ask; otherwise the raw bytes decide and no lookup is made.
    const bool byNames =
        (modelColumn == 3 || modelColumn == 5) && (general == nullptr || general->GetResolution());
    bool sorted = false;
    if (byNames) {
        // Every held record is named before the sort starts, which can take long; the wait panel
        // lasts until this block ends.
        WaitPanel busy(_("Please wait, sorting..."), m_owner);
        sorted = m_rows.Sort(modelColumn, descending, &m_namer);
    } else {
        sorted = m_rows.Sort(modelColumn, descending, nullptr);
    }
    // The rows are as many as before, read by position when drawn: the caller's
    // view is told of the new order.
    return sorted;
}

const void* EventLogModel::RowRecord(unsigned row) const {
    // Each record sits in its own heap block, which a sort does not move, so its address
    // identifies the event before and after.
    return m_rows.Row(row);
}

void EventLogModel::BuildContextMenu(int row, wxMenu* menu) {
    DataViewListModelEx::BuildContextMenu(row, menu);
    // Emptied first, so a menu opened off the rows does not keep the addresses of an earlier one.
    m_menuSource.Clear();
    m_menuDestination.Clear();
    if (const EventLog* record = row >= 0 ? m_rows.Row(static_cast<size_t>(row)) : nullptr) {
        // Copies: the jump acts on the row clicked even when a tick moves the rows
        // while the menu is open.
        m_menuSource = record->srcAddress;
        m_menuDestination = record->dstAddress;
        if (m_menuSource.kind != Address::NONE) {
            menu->AppendSeparator();
            menu->Append(ID_EVENTLOG_JUMP_SOURCE, _("Jump to Host ") + NameOf(m_menuSource));
            if (m_menuDestination.kind != Address::NONE) {
                menu->Append(ID_EVENTLOG_JUMP_DESTINATION, _("Jump to Host ") + NameOf(m_menuDestination));
            }
        }
    }
    // A null engine gets the item too, but disabled, since its rows hold nothing.
    if (m_engine == nullptr || !m_engine->IsTraceFile()) {
        menu->AppendSeparator();
        auto* clean = new wxMenuItem(menu, ID_EVENTLOG_CLEAN, _("Clean Events"));
        clean->SetBitmap(Picture("clear_16.png"));
        menu->Append(clean);
        clean->Enable(m_rows.HeldCount() > 0);
    }
}

void EventLogModel::ShowLast(bool autoScroll) {
    // The empty test also guards the subtraction below: RowCount() - 1 is unsigned and would wrap.
    if (!autoScroll || m_rows.RowCount() == 0 || m_owner == nullptr) {
        return;
    }
    const wxDataViewItem last = GetItem(static_cast<unsigned>(m_rows.RowCount() - 1));
    // The list allows multiple selection, so without this each fetch would add one more row to it.
    // The last row is one OnSelectionChanged accepts without switching auto scroll off.
    m_owner->UnselectAll();
    m_owner->Select(last);
    m_owner->EnsureVisible(last);
}

bool EventLogModel::FetchNewEvents(bool autoScroll) {
    const EventLogRows::Change change = m_rows.Fetch();
    if (!change.changed) {
        return false;
    }
    // After a rebuild the rows are counted as appended as well. Reset already covers them, so
    // announcing them again would count them twice.
    if (change.rebuilt) {
        Reset(static_cast<unsigned>(m_rows.RowCount()));
    } else {
        // Removals go first because their numbers count the rows as they were before the change.
        // With 100 rows, the first 3 overwritten and 5 new ones shown, the control hears of rows
        // 0, 1 and 2 deleted, then of 5 appended, and ends at the 102 of RowCount().
        if (!change.removed.empty()) {
            wxArrayInt removed;
            for (const unsigned row : change.removed) {
                removed.push_back(static_cast<int>(row));
            }
            RowsDeleted(removed);
        }
        for (size_t i = 0; i < change.appended; ++i) {
            RowAppended();
        }
    }
    ShowLast(autoScroll);
    // True even when the filters hide all the new events: the severity counts may have moved all
    // the same.
    return true;
}

// The filter setters remake the rows without telling the control, which would go on with the old
// row count; the Reset here tells it.
void EventLogModel::Rebuild(bool autoScroll) {
    m_rows.Rebuild();
    Reset(static_cast<unsigned>(m_rows.RowCount()));
    ShowLast(autoScroll);
}

// Forgets the numbers seen as well, so the next fetch starts from event 0 and brings back whatever
// the log still holds.
void EventLogModel::Clear() {
    m_rows.Clear();
    Reset(0);
}

// --- panel ------------------------------------------------------------------

EventLogPanel::EventLogPanel(wxWindow* parent, PageContext* page, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL), m_page(page) {
    if (m_page != nullptr) {
        m_page->RegisterView(this);
    }
    BuildToolBar();
    BuildList();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_toolBar, 0, wxEXPAND);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);

    Bind(wxEVT_PAGE_UPDATE, &EventLogPanel::OnUpdate, this);
    Bind(wxEVT_CHOICE, &EventLogPanel::OnLayer, this, ID_EVENTLOG_LAYER);
    // The four severity ids are consecutive and share one handler, which derives the bit from the
    // id's offset.
    Bind(wxEVT_MENU, &EventLogPanel::OnSeverity, this, ID_EVENTLOG_SHOW_INFORMATIONAL,
         ID_EVENTLOG_SHOW_SEVERE);
    Bind(wxEVT_MENU, &EventLogPanel::OnAutoScroll, this, ID_EVENTLOG_AUTO_SCROLL);
    Bind(wxEVT_MENU, &EventLogPanel::OnClean, this, ID_EVENTLOG_CLEAN);
    Bind(wxEVT_MENU, &EventLogPanel::OnJump, this, ID_EVENTLOG_JUMP_SOURCE, ID_EVENTLOG_JUMP_DESTINATION);
    Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &EventLogPanel::OnSelectionChanged, this, ID_EVENTLOG_LIST);
    // Every id of the view is answered here, so none climbs to the main frame.
    Bind(wxEVT_UPDATE_UI, &EventLogPanel::OnUpdateUi, this, ID_EVENTLOG_LIST, ID_EVENTLOG_LAST);
}

EventLogPanel::~EventLogPanel() = default;

void EventLogPanel::BuildToolBar() {
    m_toolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
    m_toolBar->SetFont(GetFont());
    m_toolBar->SetToolBitmapSize(Picture("minor_16.png").GetSize());
    auto label = [this](const wxString& text) {
        auto* control = new wxStaticText(m_toolBar, wxID_ANY, text + ":");
        control->SetFont(GetFont().Bold());
        // The toolbar sizes a control by its minimum size, which GTK measured with
        // the normal font: the bold text would be cut off.
        control->SetMinSize(control->GetTextExtent(control->GetLabel()) + wxSize(4, 0));
        m_toolBar->AddControl(control);
    };
    label(_("Filter"));
    // The order is the layer number: OnLayer hands the selected index straight to SetLayer, and
    // entry 3 is LAYER_ALL.
    const wxString layers[] = {_("Application Layer"), _("Net/Transport Layer"), _("Physical Layer"),
                               _("All")};
    m_layer = new wxChoice(m_toolBar, ID_EVENTLOG_LAYER, wxDefaultPosition, wxDefaultSize, 4, layers);
    m_layer->SetSelection(EventLogRows::LAYER_ALL);
    m_toolBar->AddControl(m_layer);
    m_toolBar->AddSeparator();
    label(_("Total Count"));
    m_total = new OneLineTextCtrl(m_toolBar, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize,
                                  wxTE_READONLY | wxTE_RIGHT);
    // 80 pixels wide, as tall as the toolkit draws a one-line field.
    m_total->SetMinSize(wxSize(80, wxDefaultCoord));
    m_total->SetSize(m_total->GetMinSize());
    m_toolBar->AddControl(m_total);
    m_toolBar->AddTool(ID_EVENTLOG_AUTO_SCROLL, wxString(), Picture("auto_scroll.png"), _("Auto scroll"),
                       wxITEM_CHECK);
    m_toolBar->AddSeparator();
    const wxString tips[] = {_("Show/Hide informational events"), _("Show/Hide minor events"),
                             _("Show/Hide major events"), _("Show/Hide severe events")};
    for (int i = 0; i < 4; ++i) {
        m_toolBar->AddTool(ID_EVENTLOG_SHOW_INFORMATIONAL + i, wxString(), Picture(kSeverityPictures[i]),
                           tips[i], wxITEM_CHECK);
        // All four start pressed, to match the initial m_mask of 15.
        m_toolBar->ToggleTool(ID_EVENTLOG_SHOW_INFORMATIONAL + i, true);
        m_counts[i] = new wxStaticText(m_toolBar, wxID_ANY, "0", wxDefaultPosition, wxSize(50, -1));
        m_toolBar->AddControl(m_counts[i]);
    }
    // Comes last, because the toolbar works out its layout from the tools and controls added so
    // far.
    m_toolBar->Realize();
}

void EventLogPanel::BuildList() {
    m_list = new DataViewCtrlEx(
        this, ID_EVENTLOG_LIST, wxDefaultPosition, wxDefaultSize,
        wxDV_MULTIPLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES | wxBORDER_THEME);
    m_model = new EventLogModel(m_list, m_page != nullptr ? m_page->GetEngine() : nullptr);
    m_list->AssociateModel(m_model);
    // The model is created with one reference and AssociateModel takes another. Dropping the first
    // leaves the control as the owner, so m_model is valid only as long as m_list is.
    m_model->DecRef();
    constexpr int flags = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_REORDERABLE;
    // Column 0 needs an icon-text column because GetValueByRow gives it a wxDataViewIconText; the
    // others receive plain strings.
    m_list->AddIconTextColumn(0, wxString(), kColumns[0].alignment, kColumns[0].width, flags);
    for (int i = 1; i < EventLogRows::COLUMN_COUNT; ++i) {
        m_list->AddTextColumn(i, wxGetTranslation(kColumns[i].title), kColumns[i].alignment,
                              kColumns[i].width, flags);
    }
    // The description takes the width left over; the icon column stays as narrow
    // as its icon.
    constexpr int kDescriptionColumn = 2;
    m_list->SetStretchColumn(kDescriptionColumn);
}

wxString EventLogPanel::GetTotalText() const {
    return m_total->GetValue();
}

wxString EventLogPanel::GetCountText(int severityIndex) const {
    return severityIndex >= 0 && severityIndex < 4 ? m_counts[severityIndex]->GetLabel() : wxString();
}

void EventLogPanel::UpdateCounts() {
    const EventLogRows& rows = m_model->Rows();
    // ChangeValue, unlike SetValue, raises no text event.
    m_total->ChangeValue(FormatCount64(rows.Total()));
    for (int i = 0; i < 4; ++i) {
        m_counts[i]->SetLabel(FormatCount64(rows.Count(i)));
    }
}

void EventLogPanel::OnUpdate(UpdateEvent& event) {
    // Reason 1 empties the list and fetches nothing. Events still in the log return with the next
    // update of another reason.
    if (event.m_reason == 1) {
        m_model->Clear();
        UpdateCounts();
        return;
    }
    // The overview's layer summaries open the view on one layer.
    if (event.m_layer >= 0 && event.m_layer <= EventLogRows::LAYER_ALL) {
        // Setting the choice from code sends no choice event, so OnLayer does not run and the rows
        // are filtered here. A layer outside 0 to 3 leaves the user's choice alone.
        m_layer->SetSelection(event.m_layer);
        m_model->Rows().SetLayer(event.m_layer);
        m_model->Rebuild(false);
    }
    // The rebuild above does not scroll; this call does, if auto scroll is on and the fetch
    // changed something.
    m_model->FetchNewEvents(m_autoScroll);
    UpdateCounts();
}

void EventLogPanel::OnLayer(wxCommandEvent&) {
    // With nothing selected the index is negative, which SetLayer takes as all layers.
    m_model->Rows().SetLayer(m_layer->GetSelection());
    m_model->Rebuild(false);
    UpdateCounts();
}

void EventLogPanel::OnSeverity(wxCommandEvent& event) {
    // Flips one bit: the third tool has offset 2, so 1u << 2 is 4 and a mask of 15 becomes 11. The
    // counts ignore the mask, so UpdateCounts is not needed.
    m_mask ^= 1u << (event.GetId() - ID_EVENTLOG_SHOW_INFORMATIONAL);
    m_model->Rows().SetSeverityMask(m_mask);
    m_model->Rebuild(false);
}

void EventLogPanel::OnAutoScroll(wxCommandEvent&) {
    m_autoScroll = !m_autoScroll;
}

void EventLogPanel::OnSelectionChanged(wxDataViewEvent& event) {
    event.Skip();
    const wxDataViewItem item = event.GetItem();
    const size_t count = m_model->Rows().RowCount();
    // Selecting any row but the last means the user is reading older events, and following the
    // newest would pull the list away. Selecting the last row leaves the setting as it is and does
    // not switch it on.
    if (item.IsOk() && (count == 0 || m_model->GetRow(item) != count - 1)) {
        m_autoScroll = false;
    }
}

void EventLogPanel::OnJump(wxCommandEvent& event) {
    const Address& address =
        event.GetId() == ID_EVENTLOG_JUMP_SOURCE ? m_model->MenuSource() : m_model->MenuDestination();
    if (address.kind != Address::NONE && m_page != nullptr) {
        m_page->JumpToHost(address);
    }
}

void EventLogPanel::CleanEvents() {
    // The cast gives null for a null page or one that is no monitor page; then only the view is
    // emptied.
    auto* monitorPage = dynamic_cast<MonitorPageContext*>(m_page);
    IMonitorObj* monitor = monitorPage != nullptr ? monitorPage->GetMonitorObj() : nullptr;
    // The engine is asked for now: it is null until monitoring has started.
    if (IEventManager* events = EventsOf(monitor != nullptr ? monitor->GetVaEngine() : nullptr)) {
        // Nothing is recorded while the records go.
        monitor->Pause();
        events->ResetEvents();
        monitor->Resume();
    }
    // Empties the view at once instead of waiting for the next fetch to notice the reset.
    m_model->Clear();
    UpdateCounts();
}

void EventLogPanel::OnClean(wxCommandEvent&) {
    CleanEvents();
}

void EventLogPanel::OnUpdateUi(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    if (id == ID_EVENTLOG_AUTO_SCROLL) {
        event.Enable(true);
        event.Check(m_autoScroll);
    } else if (id >= ID_EVENTLOG_SHOW_INFORMATIONAL && id <= ID_EVENTLOG_SHOW_SEVERE) {
        event.Enable(true);
        event.Check((m_mask & (1u << (id - ID_EVENTLOG_SHOW_INFORMATIONAL))) != 0);
    } else if (id == ID_EVENTLOG_CLEAN) {
        event.Enable(m_model->Rows().HeldCount() > 0);
    } else if (id == ID_EVENTLOG_JUMP_SOURCE || id == ID_EVENTLOG_JUMP_DESTINATION) {
        // The menu holds a jump item only when its address exists, so no further test is needed.
        event.Enable(true);
    }
}

// --- view -------------------------------------------------------------------

EventPanel::EventPanel(wxWindow* parent, PageContext* page, wxWindowID id)
    : wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxCLIP_CHILDREN,
                       "splitter") {
    SetSashGravity(0.0);
    SetMinimumPaneSize(0);
    m_log = new EventLogPanel(this, page);
    // With a single pane the splitter shows no sash, and the log fills the window.
    Initialize(m_log);
}
