/*
 * Builds the host list and the conversation list below it, for IP or MAC addresses depending on
 * the trait. A page update makes each grid refresh its model, which rereads the engine's records
 * and tells the control what changed. A selection in the upper grid, made by the user or announced
 * by the code, reaches HostPanel as an event, and HostPanel passes that row's address to the lower
 * model. Selections are carried across sorts and rebuilds as record pointers, since row numbers
 * change. Refresh has to come before a row is looked up, or new hosts are not found.
 */
#include "gui/hosts/HostPanel.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

#include <algorithm>

#include "gui/base/DisabledPanel.h"
#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/HostCells.h"
#include "gui/hosts/HostCommandIds.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/WaitPanel.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/NameResolver.h"

namespace {

// What differs between the IP and the MAC views.
template <class Trait>
struct HostLayer;

// The trait picks the engine list, the module switch and the title at compile time, so the
// templates below hold no test for the layer. A further layer needs a specialization with the same
// four functions.
template <>
struct HostLayer<NET_MATRIX_TRAIT> {
    static const IHostList<NET_HOST>* Hosts(IVaEngine* engine) { return engine->GetNetHostList(); }
    static const IMatrixList<NET_MATRIX>* Matrix(IVaEngine* engine) { return engine->GetNetMatrixList(); }
    static bool MatrixEnabled(const ModuleConfig& modules) { return modules.ipMatrix; }
    static wxString MatrixName() { return _("IP Matrix"); }
};

template <>
struct HostLayer<PHY_MATRIX_TRAIT> {
    static const IHostList<PHY_HOST>* Hosts(IVaEngine* engine) { return engine->GetPhyHostList(); }
    static const IMatrixList<PHY_MATRIX>* Matrix(IVaEngine* engine) { return engine->GetPhyMatrixList(); }
    static bool MatrixEnabled(const ModuleConfig& modules) { return modules.macMatrix; }
    static wxString MatrixName() { return _("MAC Matrix"); }
};

IVaEngine* EngineOf(PageContext* page) {
    // Covers a missing page as well as a page whose engine is null, so callers test one pointer.
    return page != nullptr ? page->GetEngine() : nullptr;
}

// The page engine's resolver, or the plain address text without an engine.
AddressNamer MakeNamer(PageContext* page) {
    NameResolver* resolver = EngineOf(page) != nullptr ? EngineOf(page)->GetNameResolver() : nullptr;
    // The lambda keeps the resolver pointer found when the model is built. The resolver therefore
    // has to live as long as the model, and an engine that the page gets later is not picked up.
    return [resolver](const Address& address) {
        return resolver != nullptr ? resolver->GetName(address) : FormatAddress(address);
    };
}

// Whether host columns sort by resolved names (the resolve-names option; on
// without a configuration, as the resolver is).
bool SortByNames() {
    IGeneralConfig* general = GetGeneralConfig();
    return general == nullptr || general->GetResolution();
}

// The title is the untranslated key: wxTRANSLATE just marks it for the catalog, and AddColumns
// translates it when the view is built.
struct ColumnRow {
    const char* title;
    int width;
    wxAlignment alignment;
};
// An entry's position is the model column that HostCellText switches on and that Sort receives.
// Moving or inserting an entry means changing the cases there as well.
constexpr ColumnRow kHostColumns[] = {
    {wxTRANSLATE("Host"), 150, wxALIGN_LEFT},          {wxTRANSLATE("Total Bytes"), 100, wxALIGN_RIGHT},
    {wxTRANSLATE("In Bytes"), 90, wxALIGN_RIGHT},      {wxTRANSLATE("Out Bytes"), 90, wxALIGN_RIGHT},
    {wxTRANSLATE("Total Packets"), 90, wxALIGN_RIGHT}, {wxTRANSLATE("In Packets"), 90, wxALIGN_RIGHT},
    {wxTRANSLATE("Out Packets"), 90, wxALIGN_RIGHT},   {wxTRANSLATE("Start Time"), 150, wxALIGN_RIGHT},
    {wxTRANSLATE("Update Time"), 150, wxALIGN_RIGHT},
};
// Positions match the cases of MatrixCellText. Columns 0 and 1 both hold names, which
// HostMatrixModel::Sort relies on.
constexpr ColumnRow kMatrixColumns[] = {
    {wxTRANSLATE("Host1"), 150, wxALIGN_LEFT},        {wxTRANSLATE("Host2"), 150, wxALIGN_LEFT},
    {wxTRANSLATE("1 Rx Bytes"), 90, wxALIGN_RIGHT},   {wxTRANSLATE("2 Rx Bytes"), 90, wxALIGN_RIGHT},
    {wxTRANSLATE("1 Rx Packets"), 90, wxALIGN_RIGHT}, {wxTRANSLATE("2 Rx Packets"), 90, wxALIGN_RIGHT},
    {wxTRANSLATE("Start Time"), 150, wxALIGN_RIGHT},  {wxTRANSLATE("Update Time"), 150, wxALIGN_RIGHT},
};

// Single selection is needed by SelectedOf and AnnounceSelection, which ask the control for its
// one selected item.
constexpr long kGridStyle =
    wxBORDER_THEME | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES | wxDV_SINGLE;

template <size_t N>
void AddColumns(DataViewCtrlEx* view, const ColumnRow (&columns)[N]) {
    // The model column is the array index, so it stays with the column when the user drags it to
    // another place in the header.
    for (size_t i = 0; i < N; ++i) {
        view->AddTextColumn(static_cast<int>(i), wxGetTranslation(columns[i].title), columns[i].alignment,
                            columns[i].width,
                            wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_REORDERABLE);
    }
}

// Widens the "Start Time" and "Update Time" columns of view to show their
// millisecond times whole.
void WidenHostTimeColumns(DataViewCtrlEx* view) {
    // Columns are found by title because their places differ: the times are columns 7 and 8 in the
    // host table but 6 and 7 in the conversation table. The keys must stay equal to those in the
    // tables, or nothing is widened.
    const wxString titles[] = {wxGetTranslation("Start Time"), wxGetTranslation("Update Time")};
    const int needed = AbsTimeColumnWidth(view);
    for (unsigned i = 0; i < view->GetColumnCount(); ++i) {
        wxDataViewColumn* column = view->GetColumn(i);
        // A column is widened but not narrowed, so a table width above the needed one stays.
        if ((column->GetTitle() == titles[0] || column->GetTitle() == titles[1]) && column->GetWidth() < needed) {
            view->SetColumnWidth(i, needed);
        }
    }
}

// Widens the host columns of view to a MAC address behind its vendor's name
// ("VMware, Inc. 00:50:56:64:00:11"), so that hosts of one vendor are told apart.
void WidenHostNameColumns(DataViewCtrlEx* view) {
    const wxString titles[] = {wxGetTranslation("Host"), wxGetTranslation("Host1"), wxGetTranslation("Host2")};
    // The renderer's padding on both sides and the header's sort arrow.
    constexpr int kCellRoom = 32;
    // Measured in the view's own font, so the width follows the font instead of a fixed pixel
    // count.
    const int needed = view->GetTextExtent("VMware, Inc. 00:00:00:00:00:00").x + kCellRoom;
    for (unsigned i = 0; i < view->GetColumnCount(); ++i) {
        wxDataViewColumn* column = view->GetColumn(i);
        const wxString title = column->GetTitle();
        if ((title == titles[0] || title == titles[1] || title == titles[2]) && column->GetWidth() < needed) {
            view->SetColumnWidth(i, needed);
        }
    }
}

// Registers view with page, gives it model (the view owns it from now on) and
// the columns; returns the model.
template <class Model, size_t N>
Model* AttachModel(DataViewCtrlEx* view, PageContext* page, Model* model, const ColumnRow (&columns)[N]) {
    if (page != nullptr) {
        page->RegisterView(view);
    }
    view->AssociateModel(model);
    // AssociateModel has taken the control's own reference, so this gives up the one from new.
    // Before the association it would delete the model. The returned pointer is valid as long as
    // the control keeps the model.
    model->DecRef();
    AddColumns(view, columns);
    // The widening functions walk the columns the view already has, so they follow AddColumns.
    WidenHostTimeColumns(view);
    WidenHostNameColumns(view);
    return model;
}

// The record of the view's selected row, null without one.
template <class Record, class Rows>
const Record* SelectedOf(const DataViewCtrlEx* view, const wxDataViewVirtualListModel& model,
                         const Rows& rows) {
    const wxDataViewItem item = view->GetSelection();
    // The result is a record pointer because it still names the same entry after a sort, when the
    // row number may not.
    return item.IsOk() ? rows.Row(model.GetRow(item)) : nullptr;
}

// Selects the row that shows record now (after a sort or a rebuild); nothing
// when it is not shown.
template <class Record, class Rows>
void Reselect(DataViewCtrlEx* view, const wxDataViewVirtualListModel& model, const Rows& rows,
              const Record* record) {
    // A null record, a null view and a record no longer in the rows all end as -1, which leaves
    // the selection alone.
    const int row = record != nullptr && view != nullptr ? rows.FindRecord(record) : -1;
    if (row >= 0) {
        view->Select(model.GetItem(static_cast<unsigned>(row)));
    }
}

}  // namespace

// --- host list --------------------------------------------------------------

template <class Trait>
HostListModel<Trait>::HostListModel(DataViewCtrlEx* owner, PageContext* page)
    : DataViewListModelEx(owner),
      m_rows(EngineOf(page) != nullptr ? HostLayer<Trait>::Hosts(EngineOf(page)) : nullptr),
      m_namer(MakeNamer(page)) {}

template <class Trait>
void HostListModel<Trait>::GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const {
    // A row without a record leaves value as the caller passed it.
    if (const Record* host = m_rows.Row(row)) {
        value = HostCellText(*host, static_cast<int>(column), m_namer);
    }
}

template <class Trait>
RowsRefresh HostListModel<Trait>::Refresh() {
    // Taken before the refresh, since afterwards the count no longer tells whether rows were
    // shown.
    const size_t before = m_rows.Count();
    const RowsRefresh result = m_rows.Refresh();
    if (!result.changed && !result.restarted) {
        return result;
    }
    // With 100 rows shown and 3 new ones, the branch below sends three RowAppended calls and the
    // selection stays. With 0 rows before, or after a restart, the whole model is reset instead.
    if (before == 0 || result.restarted) {
        // Nothing shown yet, or the rows shown are gone: nothing to keep. Rows that
        // come back after a reset come in the order the header shows.
        if (result.refilled) {
            // Sorted before Reset, so that the control reads the rows in their final order.
            ApplySort();
        }
        Reset(static_cast<unsigned>(m_rows.Count()));
    } else {
        for (size_t i = 0; i < result.appended; ++i) {
            RowAppended();
        }
    }
    // The shown rows' records changed in place: the view reads them again.
    if (m_owner != nullptr) {
        m_owner->ShownValuesChanged();
    }
    return result;
}

template <class Trait>
Address HostListModel<Trait>::GetRowAddress(const wxDataViewItem& item) const {
    return item.IsOk() ? m_rows.RowAddress(GetRow(item)) : Address();
}

template <class Trait>
bool HostListModel<Trait>::Sort(int column, bool descending) {
    // Remembered before the sort: if the selected host moves from row 5 to row 2, row 5 afterwards
    // holds another host.
    const Record* selected = m_owner != nullptr ? SelectedOf<Record>(m_owner, *this, m_rows) : nullptr;
    // The option is read at each sort, so a change to it takes effect the next time the user
    // sorts. Passing the namer asks for an order by name; the null in the other branch leaves
    // names out of it.
    if (column == 0 && SortByNames()) {
        WaitPanel busy(_("Please wait, sorting..."), m_owner);
        m_rows.Sort(column, descending, &m_namer);
    } else if (!m_rows.Sort(column, descending, nullptr)) {
        // A refused sort returns before Reselect, leaving the selection as it was.
        return false;
    }
    Reselect(m_owner, *this, m_rows, selected);
    return true;
}

template <class Trait>
HostListGrid<Trait>::HostListGrid(wxWindow* parent, PageContext* page, wxWindowID id)
    : DataViewCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize, kGridStyle) {
    m_model = AttachModel(this, page, new HostListModel<Trait>(this, page), kHostColumns);
    Bind(wxEVT_PAGE_UPDATE, &HostListGrid::OnUpdate, this);
}

template <class Trait>
void HostListGrid<Trait>::OnUpdate(UpdateEvent& event) {
    // A reset is told by the list's generation, to this grid as to one that missed the event.
    SelectHost(event);
}

template <class Trait>
void HostListGrid<Trait>::SelectHost(const UpdateEvent& event) {
    // Comes first so that a host the engine added since the last tick already has a row when
    // FindRow looks for it.
    const RowsRefresh refreshed = m_model->Refresh();
    const Address address = event.GetAddress();
    if (address.kind != Address::NONE) {
        const int row = m_model->FindRow(address);
        if (row >= 0) {
            SelectRow(row);
            // SelectRow has already announced the selection, so the recycled check below would
            // send the same event again. An address without a row does not return here and still
            // gets that check.
            return;
        }
    }
    if (refreshed.recycled && HasSelection()) {
        // The selected row's record may hold another host now: the conversations
        // below follow what the row shows.
        AnnounceSelection();
    }
}

template <class Trait>
void HostListGrid<Trait>::SelectRow(int row) {
    // The sign is tested before the cast, because -1 as size_t would be a huge number.
    if (row < 0 || static_cast<size_t>(row) >= m_model->Rows().Count()) {
        return;
    }
    const wxDataViewItem item = m_model->GetItem(static_cast<unsigned>(row));
    UnselectAll();
    Select(item);
    EnsureVisible(item);
    // Select sends no event when called from code, so the announcement is what makes the
    // conversations follow.
    AnnounceSelection();
}

template <class Trait>
void HostListGrid<Trait>::AnnounceSelection() {
    wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, this, GetSelection());
    // The event is handled before this call returns. As a command event it climbs from the grid
    // through the splitter to HostPanel, whose handler is bound to the host list's id.
    GetEventHandler()->ProcessEvent(selected);
}

// --- conversations ------------------------------------------------------------

template <class Trait>
HostMatrixModel<Trait>::HostMatrixModel(DataViewCtrlEx* owner, PageContext* page)
    : DataViewListModelEx(owner),
      m_rows(EngineOf(page) != nullptr ? HostLayer<Trait>::Matrix(EngineOf(page)) : nullptr),
      m_namer(MakeNamer(page)) {}

template <class Trait>
void HostMatrixModel<Trait>::GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const {
    if (const Record* pair = m_rows.Row(row)) {
        value = MatrixCellText(*pair, static_cast<int>(column), m_namer);
    }
}

template <class Trait>
void HostMatrixModel<Trait>::SetHost(const Address& host) {
    m_rows.SetHost(host);
    // Another host means other rows, so nothing is appended or kept: the control is told the new
    // count and starts over.
    Reset(static_cast<unsigned>(m_rows.Count()));
}

template <class Trait>
void HostMatrixModel<Trait>::ClearHost() {
    m_rows.ClearHost();
    // The rows are emptied first, so the control is not told 0 while the model still holds
    // records.
    Reset(0);
}

template <class Trait>
void HostMatrixModel<Trait>::Refresh() {
    // A copy, not a reference: m_rows.Refresh changes the vector, and the old order is needed for
    // the comparison below.
    const std::vector<const Record*> before = m_rows.Rows();
    const Record* selected = SelectedRecord();
    // False means there is nothing new to show, so the control is not touched.
    if (!m_rows.Refresh()) {
        return;
    }
    const auto& after = m_rows.Rows();
    if (m_rows.Cleared()) {
        // The matrix was cleared: the rows shown before are gone, the selection too.
        Reset(static_cast<unsigned>(after.size()));
        return;
    }
    // The old rows must be an unchanged start of the new ones. From records 1, 2 to 1, 2, 3 one
    // row is appended; from 1, 2 to 2, 1, 3 the rows are rebuilt. The size test goes first because
    // std::equal reads as many elements from after as before has. Equal lists append nothing and
    // just repaint.
    if (after.size() >= before.size() && std::equal(before.begin(), before.end(), after.begin())) {
        for (size_t i = before.size(); i < after.size(); ++i) {
            RowAppended();
        }
        if (m_owner != nullptr) {
            m_owner->ShownValuesChanged();
        }
        return;
    }
    // Sorted by the user or recycled by the engine: rebuilt in the matrix's order,
    // with the same conversation selected.
    Reset(static_cast<unsigned>(after.size()));
    // Follows Reset, because the record's row has to be looked up in the new order and selected
    // among the new items.
    SelectRecord(selected);
}

template <class Trait>
bool HostMatrixModel<Trait>::Sort(int column, bool descending) {
    // Kept as a record, as in the host list, since the sort gives the conversation another row.
    const Record* selected = SelectedRecord();
    // Both address columns can be ordered by name, and looking up names may take long enough to
    // need the wait panel, which goes away at the end of this block.
    if ((column == 0 || column == 1) && SortByNames()) {
        WaitPanel busy(_("Please wait, sorting..."), m_owner);
        m_rows.Sort(column, descending, &m_namer);
    } else if (!m_rows.Sort(column, descending, nullptr)) {
        return false;
    }
    SelectRecord(selected);
    return true;
}

template <class Trait>
const typename HostMatrixModel<Trait>::Record* HostMatrixModel<Trait>::SelectedRecord() const {
    return m_owner != nullptr ? SelectedOf<Record>(m_owner, *this, m_rows) : nullptr;
}

template <class Trait>
void HostMatrixModel<Trait>::SelectRecord(const Record* record) {
    Reselect(m_owner, *this, m_rows, record);
}

template <class Trait>
HostMatrixGrid<Trait>::HostMatrixGrid(wxWindow* parent, PageContext* page, wxWindowID id)
    : DataViewCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize, kGridStyle) {
    m_model = AttachModel(this, page, new HostMatrixModel<Trait>(this, page), kMatrixColumns);
    Bind(wxEVT_PAGE_UPDATE, &HostMatrixGrid::OnUpdate, this);
}

template <class Trait>
void HostMatrixGrid<Trait>::OnUpdate(UpdateEvent& event) {
    // This reason empties the grid and returns, so that Refresh does not read the matrix during
    // the same update.
    if (event.m_reason == 1) {
        m_model->ClearHost();
        return;
    }
    m_model->Refresh();
}

// --- panel --------------------------------------------------------------------

template <class Trait>
HostPanel<Trait>::HostPanel(wxWindow* parent, PageContext* page, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_splitter =
        new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_BORDER);
    m_splitter->SetWindowStyle(wxSP_NOBORDER | wxCLIP_CHILDREN | wxSP_LIVE_UPDATE);
    m_hosts = new HostListGrid<Trait>(m_splitter, page, ID_HOSTS_HOST_LIST);
    // Decided once, at construction: a module switched on later does not replace the DisabledPanel
    // in this panel. Either branch sets m_matrixWindow, so the splitter gets two windows.
    if (HostLayer<Trait>::MatrixEnabled(LayeredPanel::ActiveModules())) {
        m_matrix = new HostMatrixGrid<Trait>(m_splitter, page, ID_HOSTS_MATRIX_LIST);
        m_matrixWindow = m_matrix;
    } else {
        m_matrixWindow = new DisabledPanel(m_splitter, HostLayer<Trait>::MatrixName(), _("Analysis Modules"));
    }
    // A minimum above 0 also keeps the user from closing a pane by dragging the sash to the edge.
    m_splitter->SetMinimumPaneSize(30);
    m_splitter->SplitHorizontally(m_hosts, m_matrixWindow);
    sizer->Add(m_splitter, 1, wxEXPAND);
    SetSizer(sizer);
    // Limited to the host list's id because selection events of the conversation grid climb to
    // this panel too, and they must not change the host.
    Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &HostPanel::OnHostSelected, this, ID_HOSTS_HOST_LIST);
}

template <class Trait>
void HostPanel<Trait>::OnHostSelected(wxDataViewEvent& event) {
    // Without a conversation grid there is nothing to fill. An event without an item, as when the
    // selection is dropped, leaves the last host's conversations in place.
    if (m_matrix == nullptr || !event.GetItem().IsOk()) {
        return;
    }
    m_matrix->GetModel()->SetHost(m_hosts->GetModel()->GetRowAddress(event.GetItem()));
}

// The member functions are defined in this source file, so both traits are instantiated here for
// each template. The header declares the HostPanel ones extern, and these lines provide them to
// the linker.
template class HostListModel<NET_MATRIX_TRAIT>;
template class HostListModel<PHY_MATRIX_TRAIT>;
template class HostListGrid<NET_MATRIX_TRAIT>;
template class HostListGrid<PHY_MATRIX_TRAIT>;
template class HostMatrixModel<NET_MATRIX_TRAIT>;
template class HostMatrixModel<PHY_MATRIX_TRAIT>;
template class HostMatrixGrid<NET_MATRIX_TRAIT>;
template class HostMatrixGrid<PHY_MATRIX_TRAIT>;
template class HostPanel<NET_MATRIX_TRAIT>;
template class HostPanel<PHY_MATRIX_TRAIT>;
