/*
 * Shows the saved filters as rows of a virtual list and runs the commands on them. Reload is the
 * centre: it takes the filter pointers from the configuration, narrows them by the search text,
 * sets the item count and sorts. The display callbacks then read each row through GetFilter.
 * Because the rows are borrowed, a change to the configuration must be followed by Reload before a
 * row is read again.
 */
#include "gui/filters/FilterListCtrl.h"

#include <wx/imaglist.h>
#include <wx/intl.h>

#include <algorithm>
#include <memory>

#include "gui/base/BitmapCache.h"
#include "gui/filters/FilterEditDlg.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/StoredColour.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IFilterConfig.h"

namespace {

IFilterConfig* ListFilterConfig() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetFilterConfig() : nullptr;
}

}  // namespace

void FilterRows::Load(const std::vector<FilterData*>& all, const std::wstring& search) {
    if (search.empty()) {
        m_rows = all;
        return;
    }
    m_rows.clear();
    for (FilterData* filter : all) {
        if (filter->GetName().find(search) != std::wstring::npos ||
            filter->GetComment().find(search) != std::wstring::npos) {
            m_rows.push_back(filter);
        }
    }
}

bool FilterRows::Sort(int column, bool descending) {
    if (column != COLUMN_NAME && column != COLUMN_COMMENT) {
        return false;
    }
    const auto key = [column](const FilterData* filter) {
        return column == COLUMN_NAME ? filter->GetName() : filter->GetComment();
    };
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const FilterData* a, const FilterData* b) {
        // Descending turns the comparison round instead of reversing the sorted rows, so equal
        // texts keep their earlier order both ways. Comments x, x, y sorted descending give y, x,
        // x with the two x rows in the order they had. Both comparisons are strict, as stable_sort
        // requires.
        return descending ? key(a) > key(b) : key(a) < key(b);
    });
    return true;
}

// Without a translation, Web is proposed as "Web (copy)", and a duplicate of that as "Web (copy)
// (copy)".
wxString FilterRows::DuplicateName(const FilterData& filter) {
    return wxString(filter.GetName()) + _(" (copy)");
}

// Report and virtual style are added whatever the caller passes, since the control must ask for
// text, image and colour by row instead of storing items.
FilterListCtrl::FilterListCtrl(wxWindow* parent, wxWindowID id, long style)
    : ListCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize, style | wxLC_REPORT | wxLC_VIRTUAL) {
    m_menuFlags = LIST_MENU_COPY;
    InsertColumn(FilterRows::COLUMN_NAME, _("Name"), wxLIST_FORMAT_LEFT, 150);
    InsertColumn(FilterRows::COLUMN_COMMENT, _("Comment"), wxLIST_FORMAT_LEFT, 700);
    auto* images = new wxImageList(16, 16);
    images->Add(*BitmapCache::Instance()->GetBitmap("filter_16.png"));
    AddStateImages(images, wxIMAGE_LIST_SMALL);
    Reload();
}

void FilterListCtrl::Reload() {
    IFilterConfig* config = ListFilterConfig();
    // Without a configuration the rows are emptied, so no old pointers stay behind.
    m_rows.Load(config != nullptr ? config->GetFilters() : std::vector<FilterData*>(), m_search.ToStdWstring());
    SetItemCount(static_cast<long>(m_rows.Size()));
    // Load puts the rows back in the configuration's order, so the present sort has to be applied
    // each time.
    SortByColumn(m_sortColumn);
    // The number of rows may be the same while their contents differ, so a repaint is asked for in
    // any case.
    Refresh();
}

void FilterListCtrl::SetSearchText(const wxString& text) {
    if (text != m_search) {
        // Stored before the reload, which filters by m_search.
        m_search = text;
        Reload();
    }
}

// Row -1, which GetNextItem returns when nothing is selected, gives null here, so the callers need
// only one test.
FilterData* FilterListCtrl::GetFilter(long row) const {
    return row >= 0 && static_cast<size_t>(row) < m_rows.Size() ? m_rows.Row(static_cast<size_t>(row)) : nullptr;
}

FilterData* FilterListCtrl::GetFirstSelected() const {
    return GetFilter(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void FilterListCtrl::NewFilter() {
    AddFilter(nullptr);
}

void FilterListCtrl::AddFilter(const FilterData* source) {
    FilterEditDlg dialog(this, source, wxID_ANY, _("Add Filter"), false, true);
    if (dialog.ShowModal() == wxID_OK) {
        // Nothing is read back from the dialog: a new filter reaches the list through the
        // configuration.
        Reload();
    }
}

void FilterListCtrl::EditFilter(long row) {
    FilterData* filter = GetFilter(row);
    if (filter == nullptr) {
        return;
    }
    FilterEditDlg dialog(this, filter, wxID_ANY, _("Edit Filter"), true, true);
    if (dialog.ShowModal() == wxID_OK) {
        Reload();
    }
}

void FilterListCtrl::DuplicateFilter(long row) {
    FilterData* filter = GetFilter(row);
    if (filter == nullptr) {
        return;
    }
    // The stored filter must keep its name, so a clone is renamed. It lives until the modal editor
    // has closed and is freed here whether the user accepted or cancelled.
    const std::unique_ptr<FilterData> copy(filter->Clone());
    copy->SetName(FilterRows::DuplicateName(*filter).wc_str());
    AddFilter(copy.get());
}

std::vector<std::wstring> FilterListCtrl::SelectedNames() const {
    std::vector<std::wstring> names;
    for (long row : GetSelectedRows()) {
        if (FilterData* filter = GetFilter(row)) {
            names.push_back(filter->GetName());
        }
    }
    return names;
}

void FilterListCtrl::DeleteSelected() {
    IFilterConfig* config = ListFilterConfig();
    if (config == nullptr) {
        return;
    }
    // Each deletion may free a row's filter: the names are taken first, and the
    // selection cleared while the rows are still valid (clearing repaints them).
    const std::vector<std::wstring> names = SelectedNames();
    for (long row : GetSelectedRows()) {
        // State 0 under the selected mask clears that one flag and leaves the row's focus alone.
        SetItemState(row, 0, wxLIST_STATE_SELECTED);
    }
    for (const std::wstring& name : names) {
        config->DeleteFilter(name);
    }
    // Until this call the rows may still point to deleted filters, so nothing may read them
    // between the loop and here.
    Reload();
}

bool FilterListCtrl::ExportSelected(const wxString& path) {
    IFilterConfig* config = ListFilterConfig();
    return config != nullptr && config->Export(std::string(path.utf8_str()), SelectedNames());
}

wxString FilterListCtrl::OnGetItemText(long item, long column) const {
    const FilterData* filter = GetFilter(item);
    if (filter == nullptr) {
        return {};
    }
    switch (column) {
        case FilterRows::COLUMN_NAME:
            return filter->GetName();
        case FilterRows::COLUMN_COMMENT:
            return filter->GetComment();
        default:
            return {};
    }
}

int FilterListCtrl::OnGetItemColumnImage(long item, long column) const {
    return column == FilterRows::COLUMN_NAME ? 0 : ListCtrlEx::OnGetItemColumnImage(item, column);
}

wxItemAttr* FilterListCtrl::OnGetItemAttr(long item) const {
    // One object for every list: each call sets the colour of the row asked for.
    static wxItemAttr attr;
    const FilterData* filter = GetFilter(item);
    // Set for a missing row too, or the shared object would keep the colour of the row asked for
    // before. A caller must use the result before the next call changes it.
    attr.SetTextColour(ColourFromRGB(filter != nullptr ? filter->GetColour() : 0));
    return &attr;
}

bool FilterListCtrl::SortItems(int column, bool descending) {
    return column >= 0 && m_rows.Sort(column, descending);
}
