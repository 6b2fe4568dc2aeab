/*
 * Ranks the busiest IP or MAC hosts and shows them as a sortable list or a pie chart, with a
 * notice instead when the analysis module is off. The code is written once as templates over the
 * host record, and TopHostKind supplies what differs. On each update RefreshHosts fills only the
 * visible view from the page's ranking: the grid through its TopHostModel, the pie through a
 * temporary table. ShowView creates the views on first use and keeps them, so anything that
 * switches views has to refresh afterwards. Activating a row or using its menu command jumps to
 * that host.
 */
#include "gui/overview/ComponentTopHost.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <memory>
#include <stdexcept>

#include "gui/base/DisabledPanel.h"
#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/GuiConfig.h"
#include "gui/overview/BarPlot.h"
#include "gui/overview/ChartLayout.h"
#include "gui/overview/Plot.h"
#include "probecore/include/ComponentDataTopHost.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/NameResolver.h"

namespace {

// What differs between the IP and the MAC component.
template <class Record>
struct TopHostKind;

// Ranking dereferences the page without a test, so callers go through RankingOf, which handles a
// null page.
template <>
struct TopHostKind<NET_HOST> {
    static constexpr ComponentType kType = COMPONENT_TOP_IP_HOSTS;
    static HostRanking<NET_HOST>* Ranking(PageContext* page) { return page->GetNetHostRanking(); }
    static bool Enabled(const ModuleConfig& modules) { return modules.ipHost; }
    static wxString ViewName() { return _("IP Hosts"); }
};

template <>
struct TopHostKind<PHY_HOST> {
    static constexpr ComponentType kType = COMPONENT_TOP_MAC_HOSTS;
    static HostRanking<PHY_HOST>* Ranking(PageContext* page) { return page->GetPhyHostRanking(); }
    static bool Enabled(const ModuleConfig& modules) { return modules.macHost; }
    static wxString ViewName() { return _("MAC Hosts"); }
};

// Whether the host list module of Record is on in the options engines use (on
// without a configuration).
template <class Record>
bool ModuleEnabled() {
    IGeneralConfig* general = GetGeneralConfig();
    return general == nullptr || TopHostKind<Record>::Enabled(general->GetActiveModuleConfig());
}

// The page engine's resolver, or the plain address text without an engine.
TopHostTable::Namer MakeNamer(PageContext* page) {
    // The returned function keeps the plain resolver pointer looked up here. The resolver must
    // therefore outlive the model or component that holds the function, and a later change of the
    // page's engine is not noticed.
    IVaEngine* engine = page != nullptr ? page->GetEngine() : nullptr;
    NameResolver* resolver = engine != nullptr ? engine->GetNameResolver() : nullptr;
    return [resolver](const Address& address) {
        return resolver != nullptr ? resolver->GetName(address) : FormatAddress(address);
    };
}

template <class Record>
HostRanking<Record>* RankingOf(PageContext* page) {
    return page != nullptr ? TopHostKind<Record>::Ranking(page) : nullptr;
}

}  // namespace

// --- TopHostModel ------------------------------------------------------------------

template <class Record>
TopHostModel<Record>::TopHostModel(DataViewCtrlEx* owner, PageContext* page)
    : DataViewListModelEx(owner), m_page(page), m_namer(MakeNamer(page)) {}

template <class Record>
wxString TopHostModel<Record>::GetColumnType(unsigned int column) const {
    // The bar renderer of the percentage column takes a double.
    return column == TOPHOST_PERCENTAGE ? "double" : DataViewListModelEx::GetColumnType(column);
}

template <class Record>
void TopHostModel<Record>::GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const {
    // A row past the end leaves the variant as it came.
    if (row >= m_table.Count()) {
        return;
    }
    const TopHostRow& host = m_table.Row(row);
    switch (column) {
        case TOPHOST_HOST:
            value = host.name;
            break;
        case TOPHOST_PERCENTAGE:
            // A double, to match the type GetColumnType reports for this column; the other columns
            // hand over formatted text.
            value = m_table.Share(row);
            break;
        case TOPHOST_BYTES:
            value = FormatByteSize(host.host.bytes);
            break;
        case TOPHOST_PACKETS:
            value = FormatCount64(host.host.packets);
            break;
        default:
            break;
    }
}

template <class Record>
bool TopHostModel<Record>::Sort(int column, bool descending) {
    // The table itself is reordered, so a view row and a table row with the same index are the
    // same host. The cell texts, the context menu and JumpToSelected all depend on that.
    m_table.Sort(column, descending);
    return true;
}

template <class Record>
void TopHostModel<Record>::BuildContextMenu(int row, wxMenu* menu) {
    DataViewListModelEx::BuildContextMenu(row, menu);
    // The menu can open where there is no host row; then only the base entries appear.
    if (row < 0 || static_cast<size_t>(row) >= m_table.Count()) {
        return;
    }
    menu->AppendSeparator();
    menu->Append(ID_TOPHOST_JUMP, _("Jump to Host ") + m_table.Row(static_cast<size_t>(row)).name);
}

template <class Record>
void TopHostModel<Record>::Refill() {
    m_table.Refill(RankingOf<Record>(m_page), m_namer);
    // The refill replaces the rows, so the user's chosen sorting has to be applied again. A
    // negative column means none was chosen.
    if (m_sortColumn >= 0) {
        m_table.Sort(m_sortColumn, m_sortDescending);
    }
    const unsigned count = static_cast<unsigned>(m_table.Count());
    if (count == GetCount() && m_owner != nullptr) {
        // Rebuilding the native rows each tick would scroll the list back to its top
        // under the user's wheel; the same rows with new values are repainted.
        m_owner->ShownValuesChanged();
        return;
    }
    // Reached when the number of rows changed, for example from 10 to 11, or when there is no
    // owner to repaint.
    Reset(count);
}

// --- TopHostGrid -------------------------------------------------------------------

template <class Record>
TopHostGrid<Record>::TopHostGrid(wxWindow* parent, PageContext* page, wxWindowID id)
    : DataViewCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize,
                     wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES | wxBORDER_THEME),
      m_page(page),
      m_model(new TopHostModel<Record>(this, page)) {
    AssociateModel(m_model);
    // AssociateModel took its own reference, so the one from creation is dropped. From here the
    // control keeps the model alive, and m_model is valid as long as it does.
    m_model->DecRef();
    const int flags = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_REORDERABLE;
    AddTextColumn(TOPHOST_HOST, _("Host"), wxALIGN_LEFT, 200, flags);
    AddProgressColumn(TOPHOST_PERCENTAGE, _("Percentage"), 200, 60, flags);
    AddTextColumn(TOPHOST_BYTES, _("Bytes"), wxALIGN_RIGHT, 90, flags);
    AddTextColumn(TOPHOST_PACKETS, _("Packets"), wxALIGN_RIGHT, 90, flags);
    // A double click or Enter and the menu command do the same thing; both act on the selected
    // row.
    Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent&) { JumpToSelected(); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { JumpToSelected(); }, ID_TOPHOST_JUMP);
    Bind(wxEVT_MOUSEWHEEL, &TopHostGrid::OnMouseWheel, this);
}

// Tells whether the list already stands at its last row (down) or its first row (up), so that a
// wheel turn in that direction has nothing left to scroll. An empty list is at both ends.
template <class Record>
bool TopHostGrid<Record>::ShowsEnd(bool down) const {
    const unsigned count = m_model->GetCount();
    if (count == 0) {
        return true;
    }
    const int height = GetClientSize().y;
    // Rows are placed in the control's coordinates, the header included; the first
    // point from the top that hits a row is where the rows' area begins.
    int rowsTop = 0;
    // The header's height is measured by hit tests instead of assumed. If no row is hit, rowsTop
    // ends up equal to height.
    for (; rowsTop < height; ++rowsTop) {
        wxDataViewItem item;
        wxDataViewColumn* column = nullptr;
        HitTest(wxPoint(2, rowsTop), item, column);
        if (item.IsOk()) {
            break;
        }
    }
    // An empty rectangle: the row lies wholly outside the view.
    const wxRect edge = GetItemRect(m_model->GetItem(down ? count - 1 : 0));
    if (edge.IsEmpty()) {
        return false;
    }
    // GetBottom is the row's last pixel: in a view 200 high, 199 is fully visible and 200 is not.
    // Upwards, if the rows begin at 25, a first row at 25 is fully visible, while one at 10 is
    // partly under the header.
    return down ? edge.GetBottom() < height : edge.y >= rowsTop;
}

template <class Record>
void TopHostGrid<Record>::OnMouseWheel(wxMouseEvent& event) {
    // The native list takes every vertical turn, also at its ends; those it cannot
    // use go to the page, so the page keeps scrolling under a resting pointer.
    const bool down = event.GetWheelRotation() < 0;
    // The pass must stay last in the condition, because it acts on the event and may happen only
    // at the end of the list. If it returns false, the native list gets the turn after all.
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL && ShowsEnd(down) && PassWheelToScrolledPage(this, event)) {
        return;
    }
    event.Skip();
}

// This has the signature of the virtual wxWindow::Update, so a call made to repaint the grid at
// once refills the model as well.
template <class Record>
void TopHostGrid<Record>::Update() {
    m_model->Refill();
}

template <class Record>
void TopHostGrid<Record>::JumpToSelected() {
    const wxDataViewItem item = GetSelection();
    if (!item.IsOk() || m_page == nullptr) {
        return;
    }
    const unsigned row = m_model->GetRow(item);
    // Guards the table access in case the item does not map to a current row.
    if (row >= m_model->Table().Count()) {
        return;
    }
    m_page->JumpToHost(m_model->Table().Row(row).host.address);
}

// --- ComponentTopHost ----------------------------------------------------------------

template <class Record>
ComponentTopHost<Record>::ComponentTopHost(wxWindow* parent, PageContext* page, ComponentData* data)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), m_page(page) {
    // Owned here until construction succeeded, so a failure leaves data to the caller.
    std::unique_ptr<ComponentDataTopHost> own;
    ComponentDataTopHost* typed = nullptr;
    // Given data is only checked here and stays the caller's until AdoptData. Defaults are made
    // when data is null and are held by own meanwhile, so an exception frees them.
    if (data != nullptr) {
        typed = dynamic_cast<ComponentDataTopHost*>(data);
        if (typed == nullptr) {
            throw std::runtime_error("Wrong component data for Top Host component!!");
        }
    } else {
        own = std::make_unique<ComponentDataTopHost>(TopHostKind<Record>::kType);
        typed = own.get();
    }
    // Needed before RefreshHosts, since the pie's table is filled with it.
    m_namer = MakeNamer(page);
    SetSizer(new wxBoxSizer(wxVERTICAL));
    // The flag is passed in because HostData has nothing to return until AdoptData has run.
    ShowView(typed->m_showList);
    SetMinSize(wxSize(200, ChartMinimumHeight(wxGetDisplaySize().y)));
    Bind(wxEVT_MENU, &ComponentTopHost::OnToggleView, this, ID_TOPHOST_TOGGLE);
    Bind(wxEVT_PAGE_UPDATE, &ComponentTopHost::OnUpdate, this);
    // Comes after ShowView, because it fills whichever view is shown.
    RefreshHosts();
    AdoptData(own ? own.release() : data);
}

template <class Record>
ComponentTopHost<Record>::~ComponentTopHost() {
    // The pie draws from the model until it goes with the panel's children.
    if (m_pie != nullptr) {
        m_pie->SetDrawModel(nullptr);
    }
    // The component owns the pie's model. The pointer is null if the pie was never shown, and
    // deleting null does nothing.
    delete m_pieModel;
}

template <class Record>
ComponentData* ComponentTopHost<Record>::CreateDefaultData() const {
    return new ComponentDataTopHost(TopHostKind<Record>::kType);
}

template <class Record>
ComponentDataTopHost* ComponentTopHost<Record>::HostData() {
    // The cast needs no check: the constructor accepts no other class of data. It may be used only
    // once the data has been adopted.
    return static_cast<ComponentDataTopHost*>(GetData());
}

template <class Record>
bool ComponentTopHost<Record>::IsListShown() {
    return HostData()->m_showList;
}

template <class Record>
void ComponentTopHost<Record>::ShowView(bool list) {
    wxWindow* shown = nullptr;
    // The module setting is read on every call and outranks the list flag: with the module off,
    // the notice is shown whichever view is stored.
    if (ModuleEnabled<Record>()) {
        if (list) {
            if (m_grid == nullptr) {
                // The grid and its "No Data." text are made together, so a non-null m_grid means
                // m_noData exists too. The code below and RefreshHosts use it without a test.
                m_grid = new TopHostGrid<Record>(this, m_page);
                // The pie's notice, in its font and colour, above the empty list.
                m_noData = new wxStaticText(this, wxID_ANY, _("No Data."));
                m_noData->SetFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS).Bold());
                m_noData->SetForegroundColour(*wxRED);
                m_noData->Hide();
            }
            shown = m_grid;
        } else {
            if (m_pie == nullptr) {
                m_pieModel = new TopPlotModel;
                m_pie = new PiePlot(this, wxID_ANY);
                m_pie->SetDrawModel(m_pieModel);
                m_pie->m_showLegend = true;
                m_pie->m_legendPosition = wxRIGHT;
            }
            shown = m_pie;
        }
    } else {
        if (m_disabled == nullptr) {
            m_disabled = new DisabledPanel(this, TopHostKind<Record>::ViewName(), _("Analysis Modules"));
        }
        shown = m_disabled;
    }
    for (wxWindow* window : {static_cast<wxWindow*>(m_grid), static_cast<wxWindow*>(m_pie),
                             static_cast<wxWindow*>(m_disabled)}) {
        if (window != nullptr && window != shown) {
            window->Hide();
        }
    }
    shown->Show();
    // Detaches the windows but keeps them alive for the next switch.
    GetSizer()->Clear(false);
    if (shown == m_grid) {
        // A hidden window takes no room in a sizer, so the text costs no space until RefreshHosts
        // shows it.
        GetSizer()->Add(m_noData, 0, wxLEFT | wxTOP | wxRIGHT, 10);
    } else if (m_noData != nullptr) {
        m_noData->Hide();
    }
    GetSizer()->Add(shown, 1, wxEXPAND);
    Layout();
}

template <class Record>
void ComponentTopHost<Record>::AppendMenuItems(wxMenu* menu) {
    menu->AppendSeparator();
    // The entry names the view it switches to, not the one on display.
    wxMenuItem* item = menu->Append(ID_TOPHOST_TOGGLE, IsListShown() ? _("Pie Chart") : _("Host List"));
    item->Enable(ModuleEnabled<Record>());
}

// Flips the stored flag, then follows it with the display. The refresh at the end is needed
// because a view gets no data while hidden and would otherwise show old hosts, or none, until the
// next update.
template <class Record>
void ComponentTopHost<Record>::ToggleView() {
    ComponentDataTopHost* data = HostData();
    data->m_showList = !data->m_showList;
    // Stored with the page's layout; the title stays as it is.
    MarkModified();
    ShowView(data->m_showList);
    RefreshHosts();
}

template <class Record>
void ComponentTopHost<Record>::OnToggleView(wxCommandEvent&) {
    // ToggleView does not test the module itself, so the command is checked here as well as in the
    // menu.
    if (!ModuleEnabled<Record>()) {
        return;
    }
    ToggleView();
}

template <class Record>
void ComponentTopHost<Record>::OnUpdate(UpdateEvent&) {
    // A reset reads like a refresh: the page emptied its ranking before sending it.
    RefreshHosts();
}

// Updates the visible view only; when the notice is shown, neither branch runs. IsShown reports
// the window's own flag, so a component on a page that is not in front is still refreshed.
template <class Record>
void ComponentTopHost<Record>::RefreshHosts() {
    if (m_grid != nullptr && m_grid->IsShown()) {
        m_grid->Update();
        const bool empty = m_grid->GetModel()->Table().Count() == 0;
        // The layout is redone only when the list becomes empty or stops being empty, not on every
        // update.
        if (m_noData->IsShown() != empty) {
            m_noData->Show(empty);
            Layout();
        }
    } else if (m_pie != nullptr && m_pie->IsShown()) {
        // The pie has no list model to draw on, so the ranking is read into a table of its own and
        // passed to the plot model before the redraw.
        TopHostTable table;
        table.Refill(RankingOf<Record>(m_page), m_namer);
        m_pieModel->SetHosts(table);
        m_pie->UpdatePlot();
    }
}

// The template bodies are defined here, so other units can link only to the types instantiated
// below. A further record type would need its own TopHostKind and three more of these lines.
template class TopHostModel<NET_HOST>;
template class TopHostModel<PHY_HOST>;
template class TopHostGrid<NET_HOST>;
template class TopHostGrid<PHY_HOST>;
template class ComponentTopHost<NET_HOST>;
template class ComponentTopHost<PHY_HOST>;
