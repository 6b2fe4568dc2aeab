/*
 * Feeds a virtual list from the engine's VLAN records, which the rows point to. A page update
 * event refreshes the rows first, then the item count, the sort and the display follow from what
 * the refresh reports. The toolkit asks for cell texts by row number, so the count has to follow
 * the rows held.
 */
#include "gui/hosts/VlanListCtrl.h"

#include <wx/imaglist.h>
#include <wx/intl.h>

#include <algorithm>

#include "gui/base/PageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/HostCells.h"
#include "probecore/include/IVaEngine.h"

namespace {

struct ColumnRow {
    const char* title;
    int width;
};
// Indexed by the column numbers that VlanRows::Sort takes. The titles are only marked for
// translation here; the constructor translates them when it inserts the columns.
constexpr ColumnRow kColumns[VlanRows::kColumnCount] = {
    {"", 0},
    {wxTRANSLATE("Vlan ID"), 70},
    {wxTRANSLATE("Packets"), 90},
    {wxTRANSLATE("Bytes"), 90},
    {wxTRANSLATE("Errors"), 70},
    {wxTRANSLATE("Broadcast"), 80},
    {wxTRANSLATE("Multicast"), 80},
    {wxTRANSLATE("Start Time"), 150},
    {wxTRANSLATE("Update Time"), 150},
};

// Null without a page or engine; the rows then stay empty and every refresh reports nothing.
const IVlanList* VlanListOf(PageContext* page) {
    IVaEngine* engine = page != nullptr ? page->GetEngine() : nullptr;
    return engine != nullptr ? engine->GetVlanList() : nullptr;
}

}  // namespace

VlanListCtrl::VlanListCtrl(wxWindow* parent, PageContext* page, wxWindowID id)
    : ListCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME),
      m_rows(VlanListOf(page)) {
    m_firstDataColumn = 1;
    for (int i = 0; i < VlanRows::kColumnCount; ++i) {
        const bool time = i >= VlanRows::kColumnCount - 2;  // "Start Time", "Update Time"
        InsertColumn(i, i == 0 ? wxString() : wxGetTranslation(kColumns[i].title),
                     i == 0 ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT,
                     time ? std::max(kColumns[i].width, AbsTimeColumnWidth(this)) : kColumns[i].width);
    }
    AddStateImages(new wxImageList(16, 16, true, 1), wxIMAGE_LIST_SMALL);
    Bind(wxEVT_PAGE_UPDATE, &VlanListCtrl::OnUpdate, this);
    if (page != nullptr) {
        page->RegisterView(this);
    }
}

void VlanListCtrl::OnUpdate(UpdateEvent&) {
    // A reset is told by the list's generation, to this list as to one that missed the event.
    const RowsRefresh refreshed = m_rows.Refresh();
    // A cleared list with nothing appended yet sets the count to 0.
    if (refreshed.restarted || refreshed.appended > 0) {
        SetItemCount(static_cast<long>(m_rows.Count()));
    }
    // VLANs appended to rows already shown stay at the end, whatever the sort.
    if (refreshed.refilled && GetSortColumn() >= 0) {
        // Rows that come back after a reset come in the order the header shows.
        SortByColumn(GetSortColumn());
    }
    if (refreshed.restarted) {
        Refresh(true);
        return;
    }
    if (refreshed.changed) {
        ShownValuesChanged();
    }
}

wxString VlanListCtrl::OnGetItemText(long item, long column) const {
    // Row() gives null once the engine cleared the list, so a paint before the next update shows
    // blank cells. A negative item would wrap to a huge row number.
    const VLAN_ENTRY* vlan = item >= 0 ? m_rows.Row(static_cast<size_t>(item)) : nullptr;
    return vlan != nullptr && column >= 1 ? VlanCellText(*vlan, static_cast<int>(column)) : wxString();
}

bool VlanListCtrl::SortItems(int column, bool descending) {
    return m_rows.Sort(column, descending);
}
