#include "gui/kit/DataViewCtrlEx.h"

#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <memory>

#include "gui/contributes/celltips.h"
#include "gui/kit/DataViewListModelEx.h"
#include "gui/kit/DataViewProgressRenderer.h"
#include "gui/kit/ListExport.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/WaitPanel.h"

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
    ShowCutTexts(this, [this](const wxPoint& point) { return CutTextAt(point); });
    // Columns past the right edge (a host list's times beside a navigation tree)
    // are reached by a scroll bar that is always drawn.
    KeepScrollBarsShown(this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        CallAfter([this] { FitColumns(); });
    });
    // The native view may outlive this object by a moment.
    WatchColumnDrags(this, [self = wxWeakRef<DataViewCtrlEx>(this)](bool dragging) {
        if (self) {
            self->OnColumnDrag(dragging);
        }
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
    // A cut text keeps its start, as every list cuts it: a cut inside an address
    // or a number reads as another one. Its whole text is the cell's tooltip.
    if (column->GetRenderer() != nullptr) {
        column->GetRenderer()->EnableEllipsize(wxELLIPSIZE_END);
    }
    // The toolkit reports a column's width only once it is on screen: the width
    // given is remembered here.
    // A column without a title (an icon column) has no title to make room for.
    const int at =
        column->GetTitle().empty() ? width : std::max(width, TitleWidth(column->GetTitle(), column->IsSortable()));
    column->SetWidth(at);
    m_columns.resize(GetColumnCount());
    m_columns.back().added = at;
    return column;
}

void DataViewCtrlEx::OnSize(wxSizeEvent& event) {
    event.Skip();
    // After the toolkit has laid the control out at its new size.
    CallAfter([this] { FitColumns(); });
}

wxString DataViewCtrlEx::CutTextAt(const wxPoint& point) {
    wxDataViewItem item;
    wxDataViewColumn* column = nullptr;
    HitTest(point, item, column);
    auto* model = dynamic_cast<wxDataViewListModel*>(GetModel());
    if (!item.IsOk() || column == nullptr || model == nullptr) {
        return {};
    }
    const unsigned row = model->GetRow(item);
    // The part of the cell on screen: the column's width, less what lies past
    // the rows the view shows (its edges and the scroll bars drawn over them).
    const wxRect cell = GetItemRect(item, column);
    const wxRect rows = ShownRowsRect(this);
    const int shown = cell.IsEmpty()
                          ? column->GetWidth()
                          : std::min(cell.GetRight(), rows.GetRight()) + 1 - std::max(cell.x, rows.x);
    if (CellWidth(*this, row, *column) <= std::min(shown, column->GetWidth())) {
        return {};
    }
    wxVariant value;
    model->GetValueByRow(value, row, column->GetModelColumn());
    if (value.GetType() == "wxDataViewIconText") {
        wxDataViewIconText both;
        both << value;
        return both.GetText();
    }
    return value.MakeString();
}

int DataViewCtrlEx::GetStretchColumn() const {
    if (m_stretchColumn >= 0) {
        return m_stretchColumn;
    }
    for (unsigned i = 0; i < GetColumnCount(); ++i) {
        wxDataViewColumn* column = GetColumn(i);
        if (!column->IsHidden() && !column->GetTitle().empty() &&
            dynamic_cast<wxDataViewToggleRenderer*>(column->GetRenderer()) == nullptr) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void DataViewCtrlEx::SetColumnWidth(unsigned viewColumn, int width) {
    if (viewColumn >= GetColumnCount() || viewColumn >= m_columns.size()) {
        return;
    }
    m_columns[viewColumn].added = width;
    GetColumn(viewColumn)->SetWidth(width);
    if (IsShownOnScreen()) {
        CallAfter([this] { FitColumns(); });
    }
}

void DataViewCtrlEx::LetColumnGiveWay(unsigned viewColumn) {
    if (viewColumn < m_columns.size()) {
        m_columns[viewColumn].givesWay = true;
    }
}

int DataViewCtrlEx::GetUserWidth(unsigned viewColumn) const {
    return viewColumn < m_columns.size() ? m_columns[viewColumn].user : -1;
}

void DataViewCtrlEx::OnColumnDrag(bool dragging) {
    if (dragging) {
        m_pressed = true;
        m_dragging = true;
        for (unsigned i = 0; i < GetColumnCount() && i < m_columns.size(); ++i) {
            m_columns[i].atDragStart = GetColumn(i)->GetWidth();
        }
        return;
    }
    if (!m_pressed) {
        return;
    }
    m_pressed = false;
    // The toolkit takes the drag's last width after the release event.
    CallAfter([this] {
        m_dragging = false;
        // The toolkit gives the last shown column whatever is left: its width is
        // not the user's.
        int last = -1;
        for (unsigned i = 0; i < GetColumnCount(); ++i) {
            if (!GetColumn(i)->IsHidden()) {
                last = static_cast<int>(i);
            }
        }
        for (unsigned i = 0; i < GetColumnCount() && i < m_columns.size(); ++i) {
            const int now = GetColumn(i)->GetWidth();
            if (static_cast<int>(i) != last && now > 0 && now != m_columns[i].atDragStart) {
                m_columns[i].user = now;
            }
            m_columns[i].atDragStart = -1;
        }
        FitColumns();
    });
}

int DataViewCtrlEx::CellWidth(const wxDataViewCtrl& view, unsigned row, const wxDataViewColumn& column) {
    auto* model = dynamic_cast<const wxDataViewListModel*>(view.GetModel());
    wxDataViewRenderer* renderer = column.GetRenderer();
    const bool iconText = dynamic_cast<wxDataViewIconTextRenderer*>(renderer) != nullptr;
    if (model == nullptr || (!iconText && dynamic_cast<wxDataViewTextRenderer*>(renderer) == nullptr)) {
        return 0;
    }
    // The renderer's padding on both sides and the tree's spacing between columns.
    constexpr int kCellPadding = 12;
    // The gap after an icon; a cell without one keeps the room of a small one.
    constexpr int kIconGap = 4;
    constexpr int kSmallIcon = 16;
    wxVariant value;
    model->GetValueByRow(value, row, column.GetModelColumn());
    wxString text;
    int icon = 0;
    if (value.GetType() == "wxDataViewIconText") {
        wxDataViewIconText both;
        both << value;
        text = both.GetText();
        icon = (both.GetIcon().IsOk() ? std::max(both.GetIcon().GetWidth(), kSmallIcon) : kSmallIcon) + kIconGap;
    } else {
        text = value.MakeString();
        icon = iconText ? kSmallIcon + kIconGap : 0;
    }
    if (text.empty()) {
        return 0;
    }
    wxDataViewItemAttr attr;
    const bool bold = model->GetAttrByRow(row, column.GetModelColumn(), attr) && attr.GetBold();
    wxFont font = view.GetFont();
    if (bold) {
        font.MakeBold();
    }
    int width = 0;
    int height = 0;
    view.GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
    return width + icon + kCellPadding;
}

int DataViewCtrlEx::CellsWidth(wxDataViewColumn* column) const {
    const auto [first, count] = ShownRows();
    int widest = 0;
    for (unsigned row = first; row < first + count; ++row) {
        widest = std::max(widest, CellWidth(*this, row, *column));
    }
    return widest;
}

void DataViewCtrlEx::FitColumns() {
    // Widths are known only on screen: a grid on a hidden tab waits until shown.
    if (GetColumnCount() == 0 || !IsShownOnScreen() || m_dragging) {
        return;
    }
    struct Fit {
        unsigned index;
        int width;  // what it gets
        int need;   // what its title and shown cells need
        int title;  // what its title needs
        bool user;  // the user's width: kept
    };
    std::vector<Fit> fits;
    // Without rows (a reset emptied the list, the next tick fills it again) there
    // are no texts to fit: the columns keep the widths the last fit to rows gave
    // them (not the toolkit's report, which hands the last column what is left),
    // but for the stretch column, which takes what is left as ever.
    const bool noRows = ShownRows().second == 0;
    const int stretch = GetStretchColumn();
    for (unsigned i = 0; i < GetColumnCount() && i < m_columns.size(); ++i) {
        wxDataViewColumn* column = GetColumn(i);
        if (column->IsHidden()) {
            continue;
        }
        const ColumnState& state = m_columns[i];
        if (state.user > 0) {
            fits.push_back({i, state.user, state.user, state.user, true});
            continue;
        }
        const int title = column->GetTitle().empty() ? 0 : TitleWidth(column->GetTitle(), column->IsSortable());
        if (noRows && static_cast<int>(i) != stretch && state.fitted > 0) {
            fits.push_back({i, state.fitted, state.fitted, std::max(title, column->GetMinWidth()), false});
            continue;
        }
        const int cells = CellsWidth(column);
        const int need = cells > 0 ? std::max(title, cells) : state.added;
        fits.push_back({i, state.added, std::max(need, column->GetMinWidth()),
                        std::max(title, column->GetMinWidth()), false});
    }
    // A few pixels short of the client width, so that no horizontal scroll bar
    // comes and goes with the rounding of the toolkit.
    constexpr int kSlack = 4;
    int spare = GetClientSize().x - kSlack;
    for (const Fit& fit : fits) {
        spare -= fit.width;
    }
    // What the cut texts lack, and what is to be found for it and for the
    // columns to fit at all: columns give up what they do not need, the most
    // generous first.
    int lacking = 0;
    for (const Fit& fit : fits) {
        lacking += fit.user ? 0 : std::max(fit.need - fit.width, 0);
    }
    int toFree = lacking - spare;
    while (toFree > 0) {
        Fit* most = nullptr;
        for (Fit& fit : fits) {
            if (!fit.user && fit.width > fit.need &&
                (most == nullptr || fit.width - fit.need > most->width - most->need)) {
                most = &fit;
            }
        }
        if (most == nullptr) {
            break;
        }
        const int given = std::min(toFree, most->width - most->need);
        most->width -= given;
        spare += given;
        toFree -= given;
    }
    // Still past the right edge because the user widened a column, or because the
    // stretch column's texts are cut at their end anyway (a description): the
    // stretch column cuts its texts down to its title rather than push the last
    // columns out of sight. Otherwise no column is cut to fit: the view scrolls.
    const bool dragged = std::any_of(fits.begin(), fits.end(), [](const Fit& fit) { return fit.user; });
    const bool cutsAtEnd = stretch >= 0 && unsigned(stretch) < m_columns.size() && m_columns[stretch].givesWay;
    for (Fit& fit : fits) {
        if ((dragged || cutsAtEnd) && spare < 0 && !fit.user && static_cast<int>(fit.index) == stretch &&
            fit.width > fit.title) {
            const int given = std::min(-spare, fit.width - fit.title);
            fit.width -= given;
            spare += given;
        }
    }
    // Room left: first to the cut texts, then to the stretch column.
    for (Fit& fit : fits) {
        if (spare > 0 && !fit.user && fit.width < fit.need) {
            const int given = std::min(spare, fit.need - fit.width);
            fit.width += given;
            spare -= given;
        }
    }
    for (Fit& fit : fits) {
        if (spare > 0 && !fit.user && static_cast<int>(fit.index) == stretch) {
            fit.width += spare;
            spare = 0;
        }
    }
    for (const Fit& fit : fits) {
        wxDataViewColumn* column = GetColumn(fit.index);
        if (!noRows) {
            m_columns[fit.index].fitted = fit.width;
        }
        if (!fit.user && column->GetWidth() != fit.width) {
            column->SetWidth(fit.width);
        }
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
        WaitPanel busy(_("Please wait, saving..."), this);
        const std::vector<unsigned> selected = all ? std::vector<unsigned>() : GetSelectedRows();
        const size_t count = all ? m_model->GetCount() : selected.size();
        ok = WriteCsvFile(path, HeaderCells(), count,
                          [&](size_t i) { return RowCells(all ? static_cast<unsigned>(i) : selected[i]); });
    }
    // The input the wait held is the user's before the result: handled first, by
    // the event loop; a window closed meanwhile shows none.
    ShowCsvExportResultAfterInput(this, ok);
}

void DataViewCtrlEx::OnExportAll(wxCommandEvent& event) {
    ExportCsv(true);
}

void DataViewCtrlEx::OnExportSelected(wxCommandEvent& event) {
    ExportCsv(false);
}
