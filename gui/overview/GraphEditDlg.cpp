/*
 * Lets the user edit a graph's title, sampling and statistics, and shows the figures of a plot
 * model. The edit dialog puts two pages in a book; both hold a reference to the caller's
 * GraphSetting, and OK writes to it once both pages are found valid, so Cancel leaves it as it
 * was. The statistics list is virtual: a StatisticList holds the rows and the selection, edits go
 * there first, and Refill carries its state to the control, whose selection events flow back. The
 * information dialog stands apart and reads its model again each second.
 */
#include "gui/overview/GraphEditDlg.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

#include "basekit/VaeUtil.h"
#include "gui/base/DialogSeam.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/NameValidator.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/overview/MyPlotModel.h"
#include "probecore/include/IRegisterMgr.h"

// --- StatListCtrl -----------------------------------------------------------------

StatListCtrl::StatListCtrl(wxWindow* parent, IRegisterMgr* registry, wxWindowID id)
    : ListCtrlEx(parent, id, wxDefaultPosition, wxSize(300, 250),
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL),
      m_registry(registry) {
    // Column 0 is an empty stand-in; the names are in column 1, which fills the width.
    InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 0);
    InsertColumn(1, wxString(), wxLIST_FORMAT_LEFT, 175);
    m_firstDataColumn = 1;
    m_stretchColumn = 1;
    m_stretchMinimum = 20;
    m_menuFlags = LIST_MENU_COPY;
    Bind(wxEVT_LIST_ITEM_SELECTED, &StatListCtrl::OnSelected, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &StatListCtrl::OnDeselected, this);
}

void StatListCtrl::SetStatistics(const std::vector<PersistentID>& statistics) {
    m_list.Assign(statistics);
    Refill();
}

// Without a registry there is nothing to pick from, and a full list is refused before the dialog
// opens rather than after the user has chosen.
void StatListCtrl::AddStatistic() {
    if (m_registry == nullptr || !m_list.CanAdd()) {
        return;
    }
    PersistentID picked;
    if (DialogSeam::PickStatistic(this, _("Pick a Statistic"), m_registry, picked)) {
        AddPicked(picked);
    }
}

void StatListCtrl::AddPicked(const PersistentID& statistic) {
    // A full list turns away only a statistic it does not hold yet; one already in it still goes
    // on to Add.
    if (!m_list.CanAdd() && std::find(GetStatistics().begin(), GetStatistics().end(), statistic) ==
                                GetStatistics().end()) {
        return;
    }
    m_list.Add(statistic);
    Refill();
}

void StatListCtrl::DeleteSelected() {
    m_list.DeleteSelected();
    Refill();
}

void StatListCtrl::MoveSelected(bool down) {
    m_list.MoveSelected(down);
    Refill();
}

// The row is not given to the control directly: Refill reads back the selection that m_list
// settled on.
void StatListCtrl::SelectRow(int row) {
    m_list.Select(row);
    Refill();
}

// Brings the control in line with m_list after a change. The item count goes first, since the
// selection and the width measurement below work on the control's rows.
void StatListCtrl::Refill() {
    SetItemCount(long(m_list.Size()));
    // Kept in a local because the state changes below can raise selection events, whose handlers
    // write to m_list.
    const int selected = m_list.GetSelection();
    if (selected >= 0) {
        SelectOnly(selected);
    } else {
        // The control keeps its own selected state by row, so a highlight could stay behind when
        // m_list has no selection.
        for (long row : GetSelectedRows()) {
            SetItemState(row, 0, wxLIST_STATE_SELECTED);
        }
    }
    // SelectOnly may announce the row; the list's choice stands.
    m_list.Select(selected);
    FitNames();
    // A move leaves the count unchanged; the repaint makes the control ask for the row texts and
    // colours again.
    Refresh();
}

wxString StatListCtrl::RowText(long row) const {
    if (row < 0 || size_t(row) >= m_list.Size()) {
        return wxString();
    }
    // A missing registry counts as an unknown name, so the row shows the notice instead of staying
    // blank.
    const std::wstring name =
        m_registry != nullptr ? m_registry->GetStatisticFullName(m_list.Items()[row]) : std::wstring();
    return name.empty() ? _("The module this statistic belongs to is not enabled") : wxString(name);
}

// Only the success of the conversion matters; the id it yields is dropped. The null and range
// checks must stand before the lookup that uses them.
bool StatListCtrl::IsRowKnown(long row) const {
    uint32_t id = 0;
    return m_registry != nullptr && row >= 0 && size_t(row) < m_list.Size() &&
           m_registry->ConvertToTrueID(m_list.Items()[row], id);
}

void StatListCtrl::FitNames() {
    // The full names are long ("Net/Transport Layer>>General>>..."): the list is
    // made wide enough for the longest one it holds (within reason), and the
    // dialog grows with it when it is already on screen.
    constexpr int kCellPadding = 16;
    constexpr int kScrollBar = 24;
    constexpr int kLeast = 300;
    constexpr int kMost = 640;
    int widest = 0;
    for (long row = 0; row < GetItemCount(); ++row) {
        widest = std::max(widest, GetTextExtent(RowText(row)).x);
    }
    // A widest text of 500 pixels gives 500 + 16 + 24 = 540; one of 200 is raised to 300 and one
    // of 700 held at 640.
    const int width = std::clamp(widest + kCellPadding + kScrollBar, kLeast, kMost);
    // The minimum only grows here: deleting the longest name does not narrow the list again.
    if (width <= GetMinSize().x) {
        return;
    }
    SetMinSize(wxSize(width, GetMinSize().y));
    wxWindow* top = wxGetTopLevelParent(this);
    // While the dialog is still being built the new minimum is enough, because GraphEditDlg lays
    // itself out after the pages are filled.
    if (top != nullptr && top->IsShown()) {
        top->Layout();
        GrowToLaidOutContents(top);
    }
}

wxString StatListCtrl::OnGetItemText(long item, long column) const {
    return column == 1 ? RowText(item) : wxString();
}

wxItemAttr* StatListCtrl::OnGetItemAttr(long item) const {
    // The control gets a bare pointer and does not free it, so the attribute must outlive the
    // call. As a local static it is made on first use, when the stock colours exist.
    static wxItemAttr unknown(*wxBLACK, wxColour(255, 92, 92), wxNullFont);
    return IsRowKnown(item) ? nullptr : &unknown;
}

void StatListCtrl::OnSelected(wxListEvent& event) {
    m_list.Select(int(event.GetIndex()));
    event.Skip();
}

// Clears the choice only if it is still the row that lost its highlight. When the user goes from
// row 2 to row 5 and the selection of 5 is announced first, the late event for 2 must not wipe it.
void StatListCtrl::OnDeselected(wxListEvent& event) {
    if (m_list.GetSelection() == int(event.GetIndex())) {
        m_list.Select(-1);
    }
    event.Skip();
}

// --- GraphGeneralPnl --------------------------------------------------------------

GraphGeneralPnl::GraphGeneralPnl(wxWindow* parent, GraphSetting& graph, wxWindowID id)
    : wxPanel(parent, id), m_graph(graph), m_titleText(graph.graphName) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    titleRow->Add(new wxStaticText(this, wxID_ANY, _("Title") + ":"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_title = new wxTextCtrl(this, wxID_ANY);
    m_title->SetMaxLength(kMaxGraphTitle);
    // The validator works on m_titleText through its address, so typing does not reach the graph's
    // name; TransferDataFromWindow copies it there.
    m_title->SetValidator(
        NameValidator(kMaxGraphTitle, &m_titleText,
                      wxString::Format(_("The length of title should be 1 - %d."), kMaxGraphTitle)));
    titleRow->Add(m_title, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(titleRow, 0, wxEXPAND | wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Interval") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    auto* intervalRow = new wxBoxSizer(wxHORIZONTAL);
    m_interval = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS | wxALIGN_RIGHT, kMinGraphInterval, kMaxGraphInterval, 1);
    intervalRow->Add(m_interval, 0, wxALIGN_CENTER_VERTICAL);
    intervalRow->Add(new wxStaticText(this, wxID_ANY, _("seconds")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    grid->Add(intervalRow, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Duration") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    auto* durationRow = new wxBoxSizer(wxHORIZONTAL);
    m_duration = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS | wxALIGN_RIGHT, kMinGraphDuration, kMaxGraphDuration, 8);
    durationRow->Add(m_duration, 0, wxALIGN_CENTER_VERTICAL);
    // The order must follow DurationUnit: the selected index is cast to the enum and the enum
    // value is used as the index.
    const wxString units[] = {_("Minutes"), _("Hours"), _("Days")};
    m_unit = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, units);
    durationRow->Add(m_unit, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    grid->Add(durationRow, 1, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    // Fills the controls from the graph; until then the unit choice has no selection.
    TransferDataToWindow();
}

bool GraphGeneralPnl::Validate() {
    // The title first: an empty title is refused before the samples are looked at.
    if (!wxPanel::Validate()) {
        return false;
    }
    // The check runs on a scratch setting so that a refused combination leaves m_graph untouched.
    GraphSetting scratch;
    scratch.interval = m_interval->GetValue();
    scratch.durationValue = m_duration->GetValue();
    // A choice without a selection reports -1, which is taken as the first unit.
    scratch.durationUnit = static_cast<DurationUnit>(std::max(m_unit->GetSelection(), 0));
    // Each field can be within its own range while the pair is not: by the message's formula, 8
    // hours at 1 second make 28800 samples, at 2 seconds 14400.
    if (!IsSampleCountAllowed(scratch)) {
        ShowMessageBox(this, _("Too many samples (samples = duration in seconds / interval)!"), "Tarvine",
                       wxOK | wxICON_EXCLAMATION);
        return false;
    }
    return true;
}

bool GraphGeneralPnl::TransferDataToWindow() {
    // Must come before the base call at the end, which has the title's validator put this text
    // into the control.
    m_titleText = m_graph.graphName;
    // Stored values outside the limits are shown clamped, and OK then stores the clamped ones.
    m_interval->SetValue(std::clamp<int>(m_graph.interval, kMinGraphInterval, kMaxGraphInterval));
    m_duration->SetValue(std::clamp<int>(m_graph.durationValue, kMinGraphDuration, kMaxGraphDuration));
    m_unit->SetSelection(std::clamp<int>(m_graph.durationUnit, DURATION_MINUTES, DURATION_DAYS));
    return wxPanel::TransferDataToWindow();
}

bool GraphGeneralPnl::TransferDataFromWindow() {
    // Runs first: it has the validator bring the typed title into m_titleText, which the next line
    // copies to the graph.
    wxPanel::TransferDataFromWindow();
    m_graph.graphName = m_titleText.ToStdWstring();
    m_graph.interval = m_interval->GetValue();
    m_graph.durationValue = m_duration->GetValue();
    m_graph.durationUnit = static_cast<DurationUnit>(std::clamp(m_unit->GetSelection(), 0, 2));
    return true;
}

// --- GraphStatisticPnl ------------------------------------------------------------

GraphStatisticPnl::GraphStatisticPnl(wxWindow* parent, IRegisterMgr* registry, GraphSetting& graph, wxWindowID id)
    : wxPanel(parent, id), m_graph(graph) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_list = new StatListCtrl(this, registry);
    top->Add(m_list, 3, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(new wxButton(this, ID_ADD, _("&Add...")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_DELETE, _("&Delete")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->AddStretchSpacer(1);
    buttons->Add(new wxButton(this, ID_UP, _("&Up")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_DOWN, _("D&own")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->AddStretchSpacer(8);
    top->Add(buttons, 1, wxEXPAND);
    SetSizer(top);
    // From here on the list is edited apart from the graph, which gets the result in
    // TransferDataFromWindow.
    m_list->SetStatistics(m_graph.statistics);
    // Button and update events travel up from the buttons to this panel, so one handler of each
    // kind serves all four and tells them apart by id.
    for (int id : {ID_ADD, ID_DELETE, ID_UP, ID_DOWN}) {
        Bind(wxEVT_BUTTON, &GraphStatisticPnl::OnButton, this, id);
        Bind(wxEVT_UPDATE_UI, &GraphStatisticPnl::OnUpdateButton, this, id);
    }
}

bool GraphStatisticPnl::Validate() {
    if (m_list->GetStatistics().empty()) {
        ShowMessageBox(this, _("At least one statistic!"), "Tarvine", wxOK | wxICON_EXCLAMATION);
        return false;
    }
    return true;
}

bool GraphStatisticPnl::TransferDataToWindow() {
    m_list->SetStatistics(m_graph.statistics);
    return true;
}

bool GraphStatisticPnl::TransferDataFromWindow() {
    m_graph.statistics = m_list->GetStatistics();
    return true;
}

void GraphStatisticPnl::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_ADD:
            m_list->AddStatistic();
            break;
        case ID_DELETE:
            // Asked again here because the button is greyed only when update events are processed,
            // and DeleteSelected itself makes no check.
            if (m_list->GetList().CanDelete()) {
                m_list->DeleteSelected();
            }
            break;
        // Up and Down are the only other ids bound to this handler; Up moves with down = false.
        default:
            m_list->MoveSelected(event.GetId() == ID_DOWN);
            break;
    }
}

// The states are asked of the list each time the toolkit sends update events, so no edit has to
// enable or disable a button itself.
void GraphStatisticPnl::OnUpdateButton(wxUpdateUIEvent& event) {
    const StatisticList& list = m_list->GetList();
    switch (event.GetId()) {
        case ID_ADD:
            event.Enable(list.CanAdd());
            break;
        case ID_DELETE:
            event.Enable(list.CanDelete());
            break;
        case ID_UP:
            event.Enable(list.CanMoveUp());
            break;
        default:
            event.Enable(list.CanMoveDown());
            break;
    }
}

// --- GraphEditDlg -----------------------------------------------------------------

GraphEditDlg::GraphEditDlg(wxWindow* parent, const wxString& title, IRegisterMgr* registry, GraphSetting& graph) {
    // Set before the book and its pages are made: child windows take over a font set on their
    // parent, and the layout measures text with it. This is why the base is created in a second
    // step.
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // The program's own row (OK | Cancel | Help), not the toolkit's order.
    GetInnerSizer()->Add(CreateButtonRow(this, DIALOG_OK | DIALOG_CANCEL | DIALOG_HELP, "graph_edit.html"), 0,
                         wxEXPAND | wxALL, 2);
    wxBookCtrlBase* book = GetBookCtrl();
    // Both pages keep a reference to graph, so it must outlive the dialog.
    m_statistics = new GraphStatisticPnl(book, registry, graph);
    m_general = new GraphGeneralPnl(book, graph);
    book->AddPage(m_general, _("General"), true);
    book->AddPage(m_statistics, _("Statistics"), false);
    // Comes after both pages are added, so that the dialog's size takes them into account.
    LayoutDialog();
    CentreWhenFirstShown(this);
    // OnOK does not skip the event, so the toolkit's own OK handling does not run after it.
    Bind(wxEVT_BUTTON, &GraphEditDlg::OnOK, this, wxID_OK);
}

void GraphEditDlg::OnOK(wxCommandEvent&) {
    // Both pages are checked before either one writes; a refusal by the second must not leave the
    // graph with only the first page's changes.
    if (!m_general->Validate() || !m_statistics->Validate()) {
        return;
    }
    m_general->TransferDataFromWindow();
    m_statistics->TransferDataFromWindow();
    EndModal(wxID_OK);
}

// --- GraphInfoDlg -----------------------------------------------------------------

wxString FormatSampleInterval(int interval) {
    // 1 gives "1 second" and 5 gives "5 seconds".
    return wxString::Format("%d second", interval) + (interval > 1 ? "s" : "");
}

namespace {

// Seconds of a model's time range (a trace's start and end carry their fraction)
// as nanoseconds, to the microsecond a double holds them to; 0 for what is not a time.
uint64_t Nanoseconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        return 0;
    }
    const double whole = std::floor(std::min(seconds, 1.8e10));
    // Whole seconds are multiplied as integers and only the fraction is rounded: 1.25 gives
    // 1000000000 + 250000 * 1000 = 1250000000. A fraction that rounds up to 1000000 microseconds
    // carries into the next second through the sum.
    return uint64_t(whole) * 1000000000ull + uint64_t(std::llround((seconds - whole) * 1e6)) * 1000ull;
}

}  // namespace

// The model is read through a plain pointer at each timer tick, so it must outlive the dialog.
GraphInfoDlg::GraphInfoDlg(wxWindow* parent, const wxString& title, MyPlotModel* model)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(270, 200),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_model(model),
      m_timer(this) {
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Information"));
    auto* grid = new wxFlexGridSizer(2, 5, 10);
    grid->AddGrowableCol(1);
    // This order is shared with the window ids from ID_COUNT on and with the indexes in
    // UpdateInfo; a new row has to be added in all of them.
    const wxString labels[4] = {_("Statistic count"), _("Start time"), _("Duration"), _("Sample interval")};
    for (int i = 0; i < 4; ++i) {
        grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, labels[i] + ":"), 0, wxALIGN_CENTER_VERTICAL);
        m_values[i] = new wxStaticText(box->GetStaticBox(), ID_COUNT + i, wxString());
        grid->Add(m_values[i], 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    }
    box->Add(grid, 1, wxEXPAND | wxALL, 5);
    top->Add(box, 1, wxEXPAND | wxALL, 5);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    top->Add(ok, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(top);
    // The values must be in place before the best size is taken, or the minimum size would be
    // measured with empty texts.
    UpdateInfo();
    SetMinSize(GetBestSize());
    Fit();
    CentreWhenFirstShown(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { UpdateInfo(); });
    m_timer.Start(1000);
}

void GraphInfoDlg::UpdateInfo() {
    // A bound that is not a positive, finite time becomes 0 here before it is formatted.
    const uint64_t start = Nanoseconds(m_model->GetMinX());
    const uint64_t end = Nanoseconds(m_model->GetMaxX());
    m_values[0]->SetLabel(wxString::Format("%d", m_model->GetCount()));
    m_values[1]->SetLabel(ProseToWxString(VaeUtil::ToAbsTimeString(start, 1)));
    m_values[2]->SetLabel(ProseToWxString(VaeUtil::ToDelTimeString(start, end, 1)));
    m_values[3]->SetLabel(FormatSampleInterval(m_model->GetInterval()));
}

// Turns a value's window id back into its index; an id outside the four rows gives an empty
// string.
wxString GraphInfoDlg::GetValueText(int id) const {
    return id >= ID_COUNT && id <= ID_INTERVAL ? m_values[id - ID_COUNT]->GetLabel() : wxString();
}
