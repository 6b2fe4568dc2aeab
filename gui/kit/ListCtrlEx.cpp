#include "gui/kit/ListCtrlEx.h"

#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_set>

#include "gui/contributes/celltips.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/WaitPanel.h"

wxDEFINE_EVENT(wxEVT_LISTEX_ITEM_DCLICK, wxListEvent);
wxDEFINE_EVENT(wxEVT_LISTEX_ITEM_CHECK, wxListEvent);
wxDEFINE_EVENT(wxEVT_LISTEX_ITEM_UNCHECK, wxListEvent);

wxBEGIN_EVENT_TABLE(ListCtrlEx, wxListCtrl) EVT_LIST_COL_CLICK(wxID_ANY, ListCtrlEx::OnColumnClick)
    EVT_LIST_COL_BEGIN_DRAG(wxID_ANY, ListCtrlEx::OnColumnBeginDrag)
        EVT_LIST_COL_END_DRAG(wxID_ANY, ListCtrlEx::OnColumnEndDrag)
        EVT_MENU(ID_LIST_COPY, ListCtrlEx::OnCopy) EVT_MENU(ID_LIST_EXPORT_ALL, ListCtrlEx::OnExportAll)
            EVT_MENU(ID_LIST_EXPORT_SELECTED, ListCtrlEx::OnExportSelected) EVT_IDLE(ListCtrlEx::OnIdle)
                EVT_LIST_ITEM_RIGHT_CLICK(wxID_ANY, ListCtrlEx::OnItemRightClick) wxEND_EVENT_TABLE()

                    namespace {
    constexpr int kImageSize = 16;

    // A transparent 16 x 16 image to draw the built-in pictures on pixel by pixel.
    wxImage BlankImage() {
        wxImage image(kImageSize, kImageSize);
        image.InitAlpha();
        for (int y = 0; y < kImageSize; ++y) {
            for (int x = 0; x < kImageSize; ++x) {
                image.SetAlpha(x, y, 0);
            }
        }
        return image;
    }

    void Plot(wxImage & image, int x, int y, const wxColour& c) {
        image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        image.SetAlpha(x, y, 255);
    }

    // The sort arrow: rows of the solid triangle from its base (columns 3 to 11) to
    // its point (column 7), going down for the descending order, up for ascending.
    wxImage ArrowImage(bool down) {
        const wxColour colour(0xAC, 0xA8, 0x99);
        wxImage image = BlankImage();
        for (int i = 0; i <= 4; ++i) {
            const int row = down ? 6 + i : 9 - i;
            for (int x = 3 + i; x <= 11 - i; ++x) {
                Plot(image, x, row, colour);
            }
        }
        return image;
    }

    // The 13 x 13 check box (rows and columns 1 to 13), with its check mark when
    // checked; enabled: dark border and a diagonal gradient, disabled: grey on white.
    wxImage CheckBoxImage(bool checked, bool enabled) {
        const wxColour border = enabled ? wxColour(0x1C, 0x51, 0x80) : wxColour(0xCA, 0xC8, 0xBB);
        const wxColour mark = enabled ? wxColour(0x21, 0xA1, 0x21) : wxColour(0xCA, 0xC8, 0xBB);
        const wxColour from(0xDC, 0xDC, 0xD7);
        wxImage image = BlankImage();
        for (int y = 1; y <= 13; ++y) {
            for (int x = 1; x <= 13; ++x) {
                if (x == 1 || x == 13 || y == 1 || y == 13) {
                    Plot(image, x, y, border);
                } else if (!enabled) {
                    Plot(image, x, y, *wxWHITE);
                } else {
                    // 0 at the top-left inner pixel (2, 2), 1 at the bottom-right (12, 12).
                    const double t = ((x - 2) + (y - 2)) / 20.0;
                    auto mix = [t](int a, int b) {
                        return static_cast<unsigned char>(a + (b - a) * t + 0.5);
                    };
                    Plot(image, x, y,
                         wxColour(mix(from.Red(), 255), mix(from.Green(), 255), mix(from.Blue(), 255)));
                }
            }
        }
        if (checked) {
            // Row and the columns of the mark on it.
            static constexpr struct {
                int row, first, last;
            } kMark[] = {{4, 10, 10}, {5, 9, 10}, {6, 4, 4}, {6, 8, 10}, {7, 4, 5},
                         {7, 7, 9},   {8, 4, 8},  {9, 5, 7}, {10, 6, 6}};
            for (const auto& run : kMark) {
                for (int x = run.first; x <= run.last; ++x) {
                    Plot(image, x, run.row, mark);
                }
            }
        }
        return image;
    }

}  // namespace

namespace {

// The whole text of the cell of list under point (in rows' coordinates, rows being
// the list's rows window) when the part of it on screen is narrower than the text;
// empty otherwise. Columns before firstColumn are left alone.
wxString CutCellText(wxListCtrl* list, wxWindow* rows, const wxPoint& point, int firstColumn) {
    int flags = 0;
    const long item = list->HitTest(point, flags);
    if (item < 0) {
        return {};
    }
    // The cell rectangles are the control's coordinates; a cell shows only where
    // it lies over the rows window (the list's edges cut it too).
    const wxPoint at = list->ScreenToClient(rows->ClientToScreen(point));
    const wxRect shown(list->ScreenToClient(rows->ClientToScreen(wxPoint(0, 0))), rows->GetClientSize());
    for (int column = firstColumn; column < list->GetColumnCount(); ++column) {
        wxRect cell;
        if (list->GetSubItemRect(item, column, cell, wxLIST_RECT_BOUNDS) && cell.Contains(at)) {
            const wxString text = list->GetItemText(item, column);
            return !text.empty() && ListCellTextWidth(list, text) > cell.Intersect(shown).width ? text : wxString();
        }
    }
    return {};
}

// The generic list's rows window: the child that is not the header.
wxWindow* RowsOf(wxListCtrl* list) {
    for (wxWindow* child : list->GetChildren()) {
        if (static_cast<void*>(child) == static_cast<void*>(list->m_mainWin)) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

int ListCellTextWidth(const wxListCtrl* list, const wxString& text) {
    // The generic list draws a cell's text within its width less 8 pixels; 2 more
    // a side keep the text off the column's rules.
    constexpr int kCellMargins = 12;
    return list->GetTextExtent(text).x + kCellMargins;
}

void ShowCutCellsAsTooltips(wxListCtrl* list) {
    wxWindow* rows = RowsOf(list);
    if (rows == nullptr) {
        return;
    }
    ShowCutTexts(rows, [list, rows](const wxPoint& point) { return CutCellText(list, rows, point, 0); });
}

void KeepHeaderOverRows(wxListCtrl* list) {
    wxWindow* header = nullptr;
    wxWindow* rows = nullptr;
    for (wxWindow* child : list->GetChildren()) {
        if (static_cast<void*>(child) == static_cast<void*>(list->m_headerWin)) {
            header = child;
        } else if (static_cast<void*>(child) == static_cast<void*>(list->m_mainWin)) {
            rows = child;
        }
    }
    if (header == nullptr || rows == nullptr) {
        return;
    }
    // How far the rows are scrolled sideways now, in pixels.
    const auto scrolledAcross = [list] {
        int unit = 0;
        int start = 0;
        list->GetScrollPixelsPerUnit(&unit, nullptr);
        list->GetViewStart(&start, nullptr);
        return start * unit;
    };
    // The sideways scroll the header was last painted at: it draws its columns
    // shifted by the view start it reads as it paints.
    auto paintedAt = std::make_shared<int>(0);
    header->Bind(wxEVT_PAINT, [scrolledAcross, paintedAt](wxPaintEvent& event) {
        event.Skip();
        *paintedAt = scrolledAcross();
    });
    // The generic list repaints its header on a sideways scroll event before it
    // scrolls, so the header stays a step behind; keys and EnsureVisible scroll
    // with no event at all. Every scroll paints the rows: a header drawn for
    // another view start is painted again.
    rows->Bind(wxEVT_PAINT, [header, scrolledAcross, paintedAt](wxPaintEvent& event) {
        event.Skip();
        if (*paintedAt != scrolledAcross()) {
            header->Refresh();
        }
    });
}

ListCtrlEx::ListCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, style, wxDefaultValidator, wxListCtrlNameStr) {
    AddStateImages(new wxImageList(kImageSize, kImageSize, true, 1), wxIMAGE_LIST_SMALL);
    wxAcceleratorEntry copy(wxACCEL_CTRL, 'C', ID_LIST_COPY);
    SetAcceleratorTable(wxAcceleratorTable(1, &copy));
    // The list colour, as the grids have: the generic rows window takes the window
    // grey of this toolkit's theme and looks disabled beside them.
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    if (wxWindow* rows = RowsWindow()) {
        rows->Bind(wxEVT_LEFT_DOWN, &ListCtrlEx::OnLeftDown, this);
        rows->Bind(wxEVT_LEFT_DCLICK, &ListCtrlEx::OnLeftDoubleClick, this);
        rows->Bind(wxEVT_ERASE_BACKGROUND, &ListCtrlEx::OnEraseBackground, this);
        ShowCutTexts(rows, [this, rows](const wxPoint& point) {
            return CutCellText(this, rows, point, m_firstDataColumn);
        });
        rows->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            event.Skip();
            m_rowsPainted = true;
        });
    }
    KeepHeaderOverRows(this);
}

ListCtrlEx::~ListCtrlEx() {
    delete m_contextMenu;
}

wxWindow* ListCtrlEx::RowsWindow() const {
    // The generic list is a header window and a rows window; the rows window is
    // the child that is not the header.
    for (wxWindow* child : GetChildren()) {
        if (static_cast<void*>(child) != static_cast<void*>(m_headerWin)) {
            return child;
        }
    }
    return nullptr;
}

wxWindow* ListCtrlEx::HeaderWindow() const {
    for (wxWindow* child : GetChildren()) {
        if (static_cast<void*>(child) == static_cast<void*>(m_headerWin)) {
            return child;
        }
    }
    return nullptr;
}

void ListCtrlEx::AddStateImages(wxImageList* list, int which) {
    if (which == wxIMAGE_LIST_SMALL) {
        m_imageSortDescending = list->Add(wxBitmap(ArrowImage(true)));
        m_imageSortAscending = list->Add(wxBitmap(ArrowImage(false)));
        m_imageUnchecked = list->Add(wxBitmap(CheckBoxImage(false, true)));
        m_imageChecked = list->Add(wxBitmap(CheckBoxImage(true, true)));
        m_imageUncheckedDisabled = list->Add(wxBitmap(CheckBoxImage(false, false)));
        m_imageCheckedDisabled = list->Add(wxBitmap(CheckBoxImage(true, false)));
    }
    AssignImageList(list, which);
}

void ListCtrlEx::SelectItem(long item) {
    SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(item);
}

void ListCtrlEx::SelectOnly(long item) {
    // A virtual list counts its selected rows without walking them; finding them
    // walks every row, millions in a live packet list at every tick.
    const int selected = GetSelectedItemCount();
    if (selected == 1 && m_selectedOnly >= 0 && m_selectedOnly < GetItemCount() &&
        GetItemState(m_selectedOnly, wxLIST_STATE_SELECTED) != 0) {
        SetItemState(m_selectedOnly, 0, wxLIST_STATE_SELECTED);
    } else if (selected != 0) {
        for (long row : GetSelectedRows()) {
            SetItemState(row, 0, wxLIST_STATE_SELECTED);
        }
    }
    SelectItem(item);
    m_selectedOnly = item;
}

void ListCtrlEx::ResizeColumn(int column, int width) {
    wxListItem info;
    info.SetMask(wxLIST_MASK_WIDTH);
    if (GetColumn(column, info)) {
        info.SetWidth(width);
        SetColumn(column, info);
        LayOutRows();
    }
}

void ListCtrlEx::SetItemCount(long count) {
    wxListCtrl::SetItemCount(count);
    LayOutRows();
}

bool ListCtrlEx::SetColumnWidth(int column, int width) {
    // The generic list draws its header again at every width it is given, the
    // width the column has too.
    if (width >= 0 && column >= 0 && column < GetColumnCount() && GetColumnWidth(column) == width) {
        return true;
    }
    const bool set = wxListCtrl::SetColumnWidth(column, width);
    LayOutRows();
    return set;
}

void ListCtrlEx::LayOutRows() {
    // The control's own idle step works the positions out where they wait and
    // marks the rows for the next paint (asking where a row lies does not). Nothing
    // is painted here: a paint now would draw the whole window, parts not yet laid
    // out too. Until the rows were first painted (a list being made) it waits for
    // idle as before: no frame shows them, and the owners may not yet answer the
    // update-UI events that step sends.
    if (m_rowsPainted) {
        wxListCtrl::OnInternalIdle();
    }
}

int ListCtrlEx::CellTextWidth(const wxString& text) const {
    return ListCellTextWidth(this, text);
}

int ListCtrlEx::TitleTextWidth(const wxString& title) const {
    // The header button's label margins (5 pixels a side) and its frame.
    constexpr int kTitleMargins = 14;
    return GetTextExtent(title).x + kTitleMargins;
}

void ListCtrlEx::SetColumnImage(int column, int image) {
    wxListItem info;
    info.SetMask(wxLIST_MASK_IMAGE);
    info.SetImage(image);
    SetColumn(column, info);
}

void ListCtrlEx::ShownValuesChanged() {
    const long count = GetItemCount();
    if (count == 0) {
        Refresh(false);
        return;
    }
    const long first = std::clamp(GetTopItem(), 0L, count - 1);
    // One more row than fit whole may show in part at the bottom.
    const long last = std::min(count - 1, first + std::max(GetCountPerPage(), 0) + 1);
    RefreshItems(first, last);
}

void ListCtrlEx::SortByColumn(int column) {
    if (column == -1) {
        Refresh(true);
        return;
    }
    std::vector<const void*> records;
    for (const long row : GetSelectedRows()) {
        if (const void* record = RowRecord(row)) {
            records.push_back(record);
        }
    }
    if (!SortItems(column, m_sortDescending)) {
        return;
    }
    if (!records.empty()) {
        MoveSelectionToRecords(records);
    }
    if (column != m_sortColumn) {
        if (m_sortColumn >= 0 && m_sortColumn < GetColumnCount()) {
            SetColumnImage(m_sortColumn, -1);
        }
        m_sortColumn = column;
    }
    SetColumnImage(column, m_sortDescending ? m_imageSortDescending : m_imageSortAscending);
    Refresh(true);
    const long selected = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // Rows that name their records kept them selected (the rows that changed
    // were announced as they changed); other rows show other records now.
    if (selected >= 0 && records.empty()) {
        wxListEvent event(wxEVT_LIST_ITEM_SELECTED, GetId());
        event.SetEventObject(this);
        event.m_itemIndex = selected;
        GetEventHandler()->ProcessEvent(event);
    }
}

void ListCtrlEx::SetContextMenu(wxMenu* menu) {
    delete m_contextMenu;
    m_contextMenu = menu;
    if (menu) {
        AddStandardMenuItems(menu);
    }
}

void ListCtrlEx::AddStandardMenuItems(wxMenu* menu) {
    InsertStandardMenuItems(menu, m_menuFlags);
}

bool ListCtrlEx::IsCheckColumn(int column) const {
    return m_checkColumns.count(column) > 0;
}

std::vector<long> ListCtrlEx::GetSelectedRows() const {
    std::vector<long> rows;
    for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item >= 0;
         item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        rows.push_back(item);
    }
    return rows;
}

std::vector<wxString> ListCtrlEx::RowCells(long item) const {
    std::vector<wxString> cells;
    for (int column = m_firstDataColumn; column < GetColumnCount(); ++column) {
        cells.push_back(OnGetItemText(item, column));
    }
    return cells;
}

std::vector<wxString> ListCtrlEx::HeaderCells() const {
    std::vector<wxString> cells;
    for (int column = m_firstDataColumn; column < GetColumnCount(); ++column) {
        wxListItem info;
        info.SetMask(wxLIST_MASK_TEXT);
        GetColumn(column, info);
        cells.push_back(info.GetText());
    }
    return cells;
}

wxString ListCtrlEx::GetRowsText(const std::vector<long>& rows) const {
    std::vector<std::vector<wxString>> cells;
    for (const long row : rows) {
        cells.push_back(RowCells(row));
    }
    return CopyText(cells);
}

wxString ListCtrlEx::OnGetItemText(long item, long column) const {
    return wxString();
}

int ListCtrlEx::OnGetItemColumnImage(long item, long column) const {
    if (!IsCheckColumn(static_cast<int>(column))) {
        return -1;
    }
    const int state = GetCheckState(item, static_cast<int>(column));
    const bool checked = (state & CHECK_STATE_CHECKED) != 0;
    if (state & CHECK_STATE_ENABLED) {
        return checked ? m_imageChecked : m_imageUnchecked;
    }
    return checked ? m_imageCheckedDisabled : m_imageUncheckedDisabled;
}

wxItemAttr* ListCtrlEx::OnGetItemAttr(long item) const {
    return nullptr;
}

void ListCtrlEx::BuildContextMenu(wxListEvent& rightClick, wxMenu* menu) {
    AddStandardMenuItems(menu);
}

bool ListCtrlEx::SortItems(int column, bool descending) {
    return false;
}

void ListCtrlEx::MoveSelectionToRecords(const std::vector<const void*>& records) {
    const std::unordered_set<const void*> wanted(records.begin(), records.end());
    std::vector<long> now;
    const long count = GetItemCount();
    for (long row = 0; row < count && now.size() < wanted.size(); ++row) {
        if (wanted.count(RowRecord(row)) != 0) {
            now.push_back(row);
        }
    }
    // Only rows whose state changes are touched: each change is announced.
    for (const long row : GetSelectedRows()) {
        if (!std::binary_search(now.begin(), now.end(), row)) {
            SetItemState(row, 0, wxLIST_STATE_SELECTED);
        }
    }
    for (const long row : now) {
        if (GetItemState(row, wxLIST_STATE_SELECTED) == 0) {
            SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }
    if (!now.empty()) {
        SetItemState(now.front(), wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    }
}

const void* ListCtrlEx::RowRecord(long row) const {
    return nullptr;
}

int ListCtrlEx::GetCheckState(long item, int column) const {
    return CHECK_STATE_ENABLED;
}

void ListCtrlEx::OnColumnClick(wxListEvent& event) {
    const int column = event.GetColumn();
    // The order flips on the sort column and starts largest-first elsewhere, even
    // when the subclass then declines to sort.
    m_sortDescending = column == m_sortColumn ? !m_sortDescending : true;
    SortByColumn(column);
}

void ListCtrlEx::OnColumnEndDrag(wxListEvent& event) {
    event.Skip();
    // The width the user gave the stretch column is the least it keeps: on a
    // narrow window the list scrolls to it rather than take it back.
    if (event.GetColumn() == m_stretchColumn && m_stretchColumn >= 0) {
        CallAfter([this] {
            if (m_stretchColumn >= 0 && m_stretchColumn < GetColumnCount()) {
                m_stretchMinimum = GetColumnWidth(m_stretchColumn);
            }
        });
    }
}

void ListCtrlEx::OnColumnBeginDrag(wxListEvent& event) {
    if (event.GetColumn() < m_firstDataColumn) {
        event.Veto();
        return;
    }
    event.Skip();
}

wxRect ListCtrlEx::CheckImageRect(long item, int column) const {
    // The list draws a cell's image at the cell's left edge, centred vertically;
    // it gives no image rectangle for cells beyond the first column.
    wxRect cell;
    if (!GetSubItemRect(item, column, cell, wxLIST_RECT_BOUNDS)) {
        return wxRect();
    }
    return wxRect(cell.x, cell.y + cell.height / 2 - kImageSize / 2, kImageSize, kImageSize);
}

void ListCtrlEx::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    if (m_checkColumns.empty()) {
        return;
    }
    // HitTest takes the rows window's coordinates, the item rectangles are the
    // control's.
    int flags = 0;
    const long item = HitTest(event.GetPosition(), flags);
    if (item < 0) {
        return;
    }
    const wxPoint at =
        ScreenToClient(static_cast<wxWindow*>(event.GetEventObject())->ClientToScreen(event.GetPosition()));
    for (const int column : m_checkColumns) {
        if (!CheckImageRect(item, column).Contains(at)) {
            continue;
        }
        const int state = GetCheckState(item, column);
        if (!(state & CHECK_STATE_ENABLED)) {
            return;
        }
        wxListEvent check((state & CHECK_STATE_CHECKED) ? wxEVT_LISTEX_ITEM_UNCHECK : wxEVT_LISTEX_ITEM_CHECK,
                          GetId());
        check.SetEventObject(this);
        check.m_itemIndex = item;
        check.m_col = column;
        GetEventHandler()->ProcessEvent(check);
        return;
    }
}

void ListCtrlEx::OnLeftDoubleClick(wxMouseEvent& event) {
    event.Skip();
    int flags = 0;
    const long item = HitTest(event.GetPosition(), flags);
    if (item < 0 || !(flags & (wxLIST_HITTEST_ONITEMICON | wxLIST_HITTEST_ONITEMLABEL))) {
        return;
    }
    wxListEvent dclick(wxEVT_LISTEX_ITEM_DCLICK, GetId());
    dclick.SetEventObject(this);
    dclick.m_itemIndex = item;
    GetEventHandler()->ProcessEvent(dclick);
}

void ListCtrlEx::OnEraseBackground(wxEraseEvent& event) {
    const long count = GetItemCount();
    wxDC* dc = event.GetDC();
    if (count == 0 || dc == nullptr) {
        event.Skip();
        return;
    }
    wxWindow* rows = RowsWindow();
    dc->SetClippingRegion(wxPoint(0, 0), rows->GetClientSize());
    wxRect box;
    dc->GetClippingBox(box);
    const long top = GetTopItem();
    const long last = std::min(top + GetCountPerPage(), count - 1);
    wxRect topLabel;
    wxRect lastBounds;
    GetItemRect(top, topLabel, wxLIST_RECT_LABEL);
    GetItemRect(last, lastBounds, wxLIST_RECT_BOUNDS);
    const wxRect rowsRect(topLabel.GetTopLeft(), lastBounds.GetBottomRight());
    wxRegion rest(box);
    rest.Subtract(rowsRect);
    dc->DestroyClippingRegion();
    if (!rest.IsEmpty()) {
        dc->SetClippingRegion(rest.GetBox());
        // The rows window's own colour (the list box's): the control's is the
        // window grey, which makes a filled list look disabled.
        dc->SetBackground(wxBrush(rows->GetBackgroundColour()));
        dc->Clear();
        dc->DestroyClippingRegion();
    }
    dc->SetClippingRegion(box);
}

void ListCtrlEx::OnCopy(wxCommandEvent& event) {
    // The context menu's Copy copies the row it was opened on; Ctrl+C the
    // selected rows.
    const std::vector<long> rows = m_contextRow >= 0 ? std::vector<long>{m_contextRow} : GetSelectedRows();
    if (rows.empty()) {
        return;
    }
    const wxString text = CopyTextOf(rows);
    if (!text.empty()) {
        PutOnClipboard(text);
    }
}

wxString ListCtrlEx::CopyTextOf(const std::vector<long>& rows) {
    return GetRowsText(rows);
}

void ListCtrlEx::ExportCsv(bool all) {
    wxString path;
    if (!AskCsvExportPath(this, path)) {
        return;
    }
    wxSafeYield();
    bool ok = false;
    {
        // Gone before the result shows: an answer box would give it back once closed.
        WaitPanel busy(_("Please wait, saving..."), this);
        const std::vector<long> selected = all ? std::vector<long>() : GetSelectedRows();
        const size_t count = all ? static_cast<size_t>(GetItemCount()) : selected.size();
        ok = WriteCsvFile(path, HeaderCells(), count,
                          [&](size_t i) { return RowCells(all ? static_cast<long>(i) : selected[i]); });
    }
    // The input the wait held is the user's before the result: handled first, by
    // the event loop; a window closed meanwhile shows none.
    ShowCsvExportResultAfterInput(this, ok);
}

void ListCtrlEx::OnExportAll(wxCommandEvent& event) {
    ExportCsv(true);
}

void ListCtrlEx::OnExportSelected(wxCommandEvent& event) {
    ExportCsv(false);
}

void ListCtrlEx::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (m_stretchColumn < 0 || m_stretchColumn >= GetColumnCount()) {
        return;
    }
    // From the client width and the other columns alone, never from its own width:
    // on a narrower window or beside widened columns it gives their room back.
    int remainder = GetClientSize().GetWidth();
    for (int column = 0; column < GetColumnCount(); ++column) {
        if (column != m_stretchColumn) {
            remainder -= GetColumnWidth(column);
        }
    }
    const int width = std::max(remainder, m_stretchMinimum);
    if (width != GetColumnWidth(m_stretchColumn)) {
        ResizeColumn(m_stretchColumn, width);
    }
}

void ListCtrlEx::SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int noUnitsX, int noUnitsY, int xPos,
                               int yPos, bool noRefresh) {
    wxWindow* rows = RowsWindow();
    if (pixelsPerUnitX > 0 && InReportView() && rows != nullptr) {
        long long columns = 0;
        for (int column = 0; column < GetColumnCount(); ++column) {
            columns += GetColumnWidth(column);
        }
        // Columns that fit need no scrolling (no unit more, no scroll bar); wider
        // ones get units enough to scroll the last column's end into view.
        if (columns > rows->GetClientSize().x) {
            const long long units = std::min<long long>((columns + pixelsPerUnitX - 1) / pixelsPerUnitX,
                                                        INT_MAX / pixelsPerUnitX);
            noUnitsX = std::max(noUnitsX, static_cast<int>(units));
        }
    }
    wxListCtrl::SetScrollbars(pixelsPerUnitX, pixelsPerUnitY, noUnitsX, noUnitsY, xPos, yPos, noRefresh);
}

void ListCtrlEx::AdjustScrollbars() {
    // What changes the header asks for its own paint: a column's width or title
    // (the generic list's header refresh), a sideways scroll (KeepHeaderOverRows),
    // a new size (the toolkit's allocation).
    WithoutRedrawing(HeaderWindow(), [this] { wxListCtrl::AdjustScrollbars(); });
}

void ListCtrlEx::OnItemRightClick(wxListEvent& event) {
    event.Skip();
    // The rows window reports clicks below the rows too, with no item.
    if (event.GetIndex() < 0) {
        return;
    }
    wxMenu built;
    wxMenu* menu = m_contextMenu;
    if (menu == nullptr) {
        BuildContextMenu(event, &built);
        menu = &built;
    }
    if (menu->GetMenuItemCount() == 0) {
        return;
    }
    m_contextRow = event.GetIndex();
    PopupMenu(menu, event.GetPoint());
    m_contextRow = -1;
}
