#include "gui/kit/DataViewCtrlEx.h"

#include <wx/busyinfo.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

#include "gui/kit/DataViewListModelEx.h"
#include "gui/kit/DataViewProgressRenderer.h"
#include "gui/kit/ListExport.h"

wxBEGIN_EVENT_TABLE(DataViewCtrlEx,
                    wxDataViewCtrl) EVT_DATAVIEW_ITEM_CONTEXT_MENU(wxID_ANY, DataViewCtrlEx::OnContextMenu)
    EVT_MENU(ID_LIST_COPY, DataViewCtrlEx::OnCopy) EVT_MENU(ID_LIST_EXPORT_ALL, DataViewCtrlEx::OnExportAll)
        EVT_MENU(ID_LIST_EXPORT_SELECTED, DataViewCtrlEx::OnExportSelected) wxEND_EVENT_TABLE()

            DataViewCtrlEx::DataViewCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxValidator& validator)
    : wxDataViewCtrl(parent, id, pos, size, style, validator) {
    wxAcceleratorEntry copy(wxACCEL_CTRL, 'C', ID_LIST_COPY);
    SetAcceleratorTable(wxAcceleratorTable(1, &copy));
    Bind(wxEVT_SIZE, &DataViewCtrlEx::OnSize, this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        CallAfter([this] { GiveSpareWidth(); });
    });
}

int DataViewCtrlEx::TitleWidth(const wxString& title, bool sortable) const {
    // The header button's padding and frame, and the room of its sort arrow.
    constexpr int kHeaderPadding = 28;
    constexpr int kSortArrow = 22;
    return GetTextExtent(title).x + kHeaderPadding + (sortable ? kSortArrow : 0);
}

wxDataViewColumn* DataViewCtrlEx::AddAtLeastTitleWide(wxDataViewColumn* column, int width) {
    if (column == nullptr) {
        return nullptr;
    }
    // A cut text keeps both ends: names that share a long vendor prefix differ
    // at their end ("Intel Corporate:a1:20:51").
    if (column->GetRenderer() != nullptr) {
        column->GetRenderer()->EnableEllipsize(wxELLIPSIZE_MIDDLE);
    }
    // The toolkit reports a column's width only once it is on screen: the width
    // given is remembered here.
    const int at = std::max(width, TitleWidth(column->GetTitle(), column->IsSortable()));
    column->SetWidth(at);
    m_addedWidths.resize(GetColumnCount(), 0);
    m_addedWidths.back() = at;
    if (GetColumnCount() == 1) {
        m_firstBaseWidth = at;
    }
    return column;
}

void DataViewCtrlEx::OnSize(wxSizeEvent& event) {
    event.Skip();
    // After the toolkit has laid the control out at its new size.
    CallAfter([this] { GiveSpareWidth(); });
}

void DataViewCtrlEx::GiveSpareWidth() {
    // Widths are known only on screen: a grid on a hidden tab waits until shown.
    if (GetColumnCount() < 2 || m_firstBaseWidth < 0 || !IsShownOnScreen()) {
        return;
    }
    wxDataViewColumn* first = GetColumn(0);
    if (first->IsHidden()) {
        return;
    }
    // The toolkit stretches the last column over what is left: it counts with the
    // width it was added with.
    int others = 0;
    for (unsigned i = 1; i < GetColumnCount(); ++i) {
        wxDataViewColumn* column = GetColumn(i);
        if (!column->IsHidden()) {
            const bool last = i + 1 == GetColumnCount();
            const int added = i < m_addedWidths.size() ? m_addedWidths[i] : 0;
            others += last || column->GetWidth() <= 0 ? added : column->GetWidth();
        }
    }
    // A few pixels short of the client width, so that no horizontal scroll bar
    // comes and goes with the rounding of the toolkit.
    constexpr int kSlack = 4;
    const int spare = GetClientSize().x - kSlack - others - m_firstBaseWidth;
    const int width = m_firstBaseWidth + std::max(spare, 0);
    if (width != first->GetWidth()) {
        first->SetWidth(width);
    }
}

bool DataViewCtrlEx::AssociateModel(wxDataViewModel* model) {
    m_model = dynamic_cast<DataViewListModelEx*>(model);
    return wxDataViewCtrl::AssociateModel(model);
}

std::pair<unsigned, unsigned> DataViewCtrlEx::ShownRows() const {
    const unsigned count = m_model != nullptr ? m_model->GetCount() : 0;
    if (count == 0) {
        return {0, 0};
    }
    // Rows a view of any usual height shows, for when the view cannot say.
    constexpr unsigned kGuessedRowsPerPage = 100;
    const wxDataViewItem top = GetTopItem();
    const unsigned first = top.IsOk() ? std::min(m_model->GetRow(top), count - 1) : 0;
    const int perPage = GetCountPerPage();
    // The count is of whole rows: one more row may show in part above and below.
    const unsigned shown = perPage > 0 ? static_cast<unsigned>(perPage) + 2 : kGuessedRowsPerPage;
    return {first, std::min(shown, count - first)};
}

void DataViewCtrlEx::ShownValuesChanged() {
    // A view off screen (a tab behind another) reads every cell it paints when it
    // is shown again.
    if (m_model == nullptr || !IsShownOnScreen()) {
        return;
    }
    const auto [first, count] = ShownRows();
    for (unsigned row = first; row < first + count; ++row) {
        m_model->RowChanged(row);
    }
}

wxDataViewItem DataViewCtrlEx::GetSelection() const {
    wxDataViewItemArray selections;
    GetSelections(selections);
    return selections.empty() ? wxDataViewItem() : selections.front();
}

bool DataViewCtrlEx::HasSelection() const {
    return GetSelectedItemsCount() > 0;
}

bool DataViewCtrlEx::AddTextColumn(int modelColumn, const wxString& title, int align, int width, int flags) {
    return AddAtLeastTitleWide(AppendTextColumn(title, modelColumn, wxDATAVIEW_CELL_INERT, width,
                                                static_cast<wxAlignment>(align), flags),
                               width) != nullptr;
}

void DataViewCtrlEx::AddToggleColumn(int modelColumn, const wxString& title, int align, int width,
                                     int flags) {
    auto* renderer = new wxDataViewToggleRenderer("bool", wxDATAVIEW_CELL_ACTIVATABLE, align);
    auto* column = new wxDataViewColumn(title, renderer, modelColumn, width, static_cast<wxAlignment>(align), flags);
    AppendColumn(column);
    AddAtLeastTitleWide(column, width);
}

bool DataViewCtrlEx::AddIconTextColumn(int modelColumn, const wxString& title, int align, int width,
                                       int flags) {
    return AddAtLeastTitleWide(AppendIconTextColumn(title, modelColumn, wxDATAVIEW_CELL_INERT, width,
                                                    static_cast<wxAlignment>(align), flags),
                               width) != nullptr;
}

void DataViewCtrlEx::AddProgressColumn(int modelColumn, const wxString& title, int width, int minWidth,
                                       int flags) {
    auto* column = new wxDataViewColumn(title, new DataViewProgressRenderer(), modelColumn, width,
                                        wxALIGN_CENTER, flags);
    column->SetMinWidth(minWidth);
    AppendColumn(column);
    AddAtLeastTitleWide(column, width);
}

std::vector<unsigned> DataViewCtrlEx::GetSelectedRows() const {
    std::vector<unsigned> rows;
    if (m_model == nullptr) {
        return rows;
    }
    wxDataViewItemArray selections;
    GetSelections(selections);
    for (const wxDataViewItem& item : selections) {
        if (item.IsOk()) {
            rows.push_back(m_model->GetRow(item));
        }
    }
    return rows;
}

std::vector<wxString> DataViewCtrlEx::RowCells(unsigned row) const {
    std::vector<wxString> cells;
    for (unsigned column = 0; column < GetColumnCount(); ++column) {
        wxVariant value;
        m_model->GetValueByRow(value, row, column);
        // An icon column's value writes itself as nothing: its text is the cell's.
        if (value.GetType() == "wxDataViewIconText") {
            wxDataViewIconText iconText;
            iconText << value;
            cells.push_back(iconText.GetText());
        } else {
            cells.push_back(value.MakeString());
        }
    }
    return cells;
}

std::vector<wxString> DataViewCtrlEx::HeaderCells() const {
    std::vector<wxString> cells;
    for (unsigned column = 0; column < GetColumnCount(); ++column) {
        cells.push_back(GetColumn(column)->GetTitle());
    }
    return cells;
}

wxString DataViewCtrlEx::GetRowsText(const std::vector<unsigned>& rows) const {
    std::vector<std::vector<wxString>> cells;
    for (const unsigned row : rows) {
        cells.push_back(RowCells(row));
    }
    return CopyText(cells);
}

void DataViewCtrlEx::OnContextMenu(wxDataViewEvent& event) {
    event.Skip();
    if (m_model == nullptr) {
        return;
    }
    const int row = event.GetItem().IsOk() ? static_cast<int>(m_model->GetRow(event.GetItem())) : -1;
    wxMenu built;
    wxMenu* menu = m_model->GetContextMenu();
    if (menu == nullptr) {
        m_model->BuildContextMenu(row, &built);
        menu = &built;
    }
    if (menu->GetMenuItemCount() == 0) {
        return;
    }
    m_contextRow = row;
    PopupMenu(menu, event.GetPosition());
    m_contextRow = -1;
}

void DataViewCtrlEx::OnCopy(wxCommandEvent& event) {
    if (m_model == nullptr) {
        return;
    }
    // The context menu's Copy copies the row it was opened on; Ctrl+C the
    // selected rows.
    const std::vector<unsigned> rows =
        m_contextRow >= 0 ? std::vector<unsigned>{static_cast<unsigned>(m_contextRow)} : GetSelectedRows();
    if (rows.empty()) {
        return;
    }
    PutOnClipboard(GetRowsText(rows));
}

void DataViewCtrlEx::ExportCsv(bool all) {
    if (m_model == nullptr) {
        return;
    }
    wxString path;
    if (!AskCsvExportPath(this, path)) {
        return;
    }
    wxSafeYield();
    bool ok = false;
    {
        wxBusyInfo busy(_("Please wait, saving..."), this);
        const std::vector<unsigned> selected = all ? std::vector<unsigned>() : GetSelectedRows();
        const size_t count = all ? m_model->GetCount() : selected.size();
        ok = WriteCsvFile(path, HeaderCells(), count,
                          [&](size_t i) { return RowCells(all ? static_cast<unsigned>(i) : selected[i]); });
    }
    wxSafeYield();
    ShowCsvExportResult(this, ok);
}

void DataViewCtrlEx::OnExportAll(wxCommandEvent& event) {
    ExportCsv(true);
}

void DataViewCtrlEx::OnExportSelected(wxCommandEvent& event) {
    ExportCsv(false);
}
