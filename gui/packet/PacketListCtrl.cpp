#include "gui/packet/PacketListCtrl.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <algorithm>
#include <string>
#include <utility>

#include "basekit/VaeLogger.h"
#include "gui/base/BitmapCache.h"
#include "gui/base/PacketColumn.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/JobExecutor.h"
#include "gui/kit/ListExport.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/StoredColour.h"
#include "gui/packet/PacketCommandIds.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IDissectConfig.h"
#include "probecore/include/IDissectEngine.h"

namespace {

IDissectConfig* DissectConfig() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetDissectConfig() : nullptr;
}

wxMenuItem* MenuItem(wxMenu* menu, int id, const wxString& label, const char* bitmap) {
    auto* item = new wxMenuItem(menu, id, label);
    if (bitmap != nullptr) {
        item->SetBitmap(*BitmapCache::Instance()->GetBitmap(bitmap));
    }
    return menu->Append(item);
}

}  // namespace

const char* const PacketListCtrl::kTypicalSummary =
    "65535 > 65535 [SYN, ACK] Seq=4294967295 Ack=4294967295 Win=65535 Len=0";

PacketListCtrl::PacketListCtrl(wxWindow* parent, IDissectEngine* engine, wxWindowID id)
    : ListCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME),
      m_engine(engine),
      m_cache(this) {
    // Column 0 is hidden; copying and export start at column 1.
    m_firstDataColumn = 1;
    m_menuFlags = LIST_MENU_COPY;
    InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 0);

    if (IDissectConfig* config = DissectConfig()) {
        config->GetShownColumns(m_columnCodes);
    }
    m_protocolSlot = m_columnCodes.size();
    for (size_t i = 0; i < m_protocolSlot; ++i) {
        if (const PacketColumnInfo* info = PacketColumn::Instance().GetColumnInfo(m_columnCodes[i])) {
            InsertColumn(long(i + 1), info->title, info->alignment, info->width);
        }
    }
    m_columnCodes.push_back(PacketColumn::kProtocolCode);
    // The time columns start as wide as their titles: their texts' width comes with
    // the first packet, whose times tell how many decimals the trace has
    // (FitTimeColumns), and they keep no room the summary needs.
    for (const int code : {PacketColumn::kRelTimeCode, PacketColumn::kDeltaTimeCode, PacketColumn::kAbsTimeCode}) {
        if (const int column = ColumnOfCode(code); column > 0) {
            ResizeColumn(column, TitleTextWidth(PacketColumn::Instance().GetColumnInfo(code)->title));
        }
    }
    FitNumberColumn(0);
    // The summary is the column read most: it takes what the other columns leave,
    // and keeps a typical summary's room on a narrow window, where the list scrolls
    // sideways to the columns after it.
    if (const int summary = ColumnOfCode(PacketColumn::kSummaryCode); summary > 0) {
        m_stretchColumn = summary;
        const wxString& title = PacketColumn::Instance().GetColumnInfo(PacketColumn::kSummaryCode)->title;
        m_stretchMinimum = std::max(CellTextWidth(kTypicalSummary), TitleTextWidth(title));
    }
    // The columns past the edge are reached by a scroll bar that is always drawn.
    KeepScrollBarsShown(this);

    if (IDissectConfig* config = DissectConfig()) {
        std::vector<ProtocolColor> colours;
        config->GetProtocolColors(colours);
        for (const ProtocolColor& colour : colours) {
            m_colours[colour.protocol] = {ColourFromRGB(colour.foreColor), ColourFromRGB(colour.backColor)};
        }
    }
    BuildMenu();

    Bind(wxEVT_LIST_CACHE_HINT, &PacketListCtrl::OnCacheHint, this);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &PacketListCtrl::OnRightClick, this);
    Bind(wxEVT_MENU, &PacketListCtrl::OnMarkTime, this, ID_PKT_MARK_TIME);
}

void PacketListCtrl::BuildMenu() {
    auto* menu = new wxMenu;
    MenuItem(menu, ID_PKT_SAVE_ALL, _("&Save All Packets...\tCtrl+S"), "saveas_16.png");
    MenuItem(menu, ID_PKT_SAVE_SELECTED, _("Save Selected Packets..."), "saveas_16.png");
    menu->AppendSeparator();
    MenuItem(menu, ID_PKT_MARK_TIME, _("&Mark as Rel Time Origin"), nullptr);
    MenuItem(menu, ID_PKT_MAKE_FILTER, _("Make &Filter..."), "add_filter.png");
    menu->AppendSeparator();
    MenuItem(menu, ID_PKT_GOTO, _("&Go To Packet..."), nullptr);
    MenuItem(menu, ID_PKT_FIND, _("Find &Packet..."), "search.png");
    // The kit puts "&Copy\tCtrl+C" and a separator on top.
    SetContextMenu(menu);
}

int PacketListCtrl::ColumnOfCode(int code) const {
    for (size_t i = 0; i < m_protocolSlot; ++i) {
        if (m_columnCodes[i] == code) {
            return int(i + 1);
        }
    }
    return -1;
}

void PacketListCtrl::WidenFor(int column, const wxString& sample) {
    if (column < 0 || column >= GetColumnCount()) {
        return;
    }
    const int needed = CellTextWidth(sample);
    if (GetColumnWidth(column) < needed) {
        SetColumnWidth(column, needed);
    }
}

wxString PacketListCtrl::WidestDigits(const std::string& text) const {
    // The digit drawn widest in the list's font stands for any digit.
    wxChar widest = '0';
    int most = 0;
    for (wxChar digit = '0'; digit <= '9'; ++digit) {
        if (const int width = GetTextExtent(wxString(digit)).x; width > most) {
            most = width;
            widest = digit;
        }
    }
    wxString sample;
    for (const char c : text) {
        sample += (c >= '0' && c <= '9') ? widest : wxChar(c);
    }
    return sample;
}

void PacketListCtrl::FitNumberColumn(uint32_t count) {
    // At least six digits, so that a growing capture seldom widens it.
    const size_t digits = std::max<size_t>(6, std::to_string(count).size());
    WidenFor(ColumnOfCode(PacketColumn::kNumberCode), wxString('0', digits));
}

void PacketListCtrl::FitTimeColumns(uint32_t count) {
    if (count == 0 || count == m_timesFitFor || m_engine == nullptr || m_fetchHeld) {
        return;
    }
    // Read from the engine as the count was, whatever generation the rows are of;
    // a packet that cannot be read is tried again at the next count.
    PacketRow last;
    if (m_engine->FillSummary(count - 1, m_columnCodes, last) != RESULT_OK) {
        return;
    }
    m_timesFitFor = count;
    // The relative and delta times of a trace are no longer than its span, the
    // last packet's relative time, with the sign of a time before the marked or
    // previous packet; an absolute time is as long as any other of the trace.
    const int rel = ColumnOfCode(PacketColumn::kRelTimeCode);
    const int abs = ColumnOfCode(PacketColumn::kAbsTimeCode);
    if (rel > 0 && size_t(rel - 1) < last.size()) {
        std::string span = last[rel - 1];
        if (!span.empty() && span.front() != '-') {
            span.insert(span.begin(), '-');
        }
        WidenFor(rel, WidestDigits(span));
        WidenFor(ColumnOfCode(PacketColumn::kDeltaTimeCode), WidestDigits(span));
    }
    if (abs > 0 && size_t(abs - 1) < last.size()) {
        WidenFor(abs, WidestDigits(last[abs - 1]));
    }
}

void PacketListCtrl::ClearCache() {
    m_cache.Clear();
    Refresh(true);
}

void PacketListCtrl::SetRowCount(long count, uint64_t generation) {
    const long before = GetItemCount();
    const bool restarted = generation != m_generation;
    m_generation = generation;
    m_restartTold = false;
    if (count >= before && !restarted) {
        SetItemCount(count);
        return;
    }
    ClearCache();
    // The generic list keeps a scroll offset past the new end and draws the rows
    // that remain below an empty stretch or off screen, where clicks miss them:
    // go to the top while the old rows still exist.
    const bool pastEnd = GetTopItem() + GetCountPerPage() > count;
    if (pastEnd) {
        EnsureVisible(0);
    }
    SetItemCount(count);
    const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (pastEnd && focused >= 0 && focused < count) {
        EnsureVisible(focused);
    }
}

void PacketListCtrl::FillRow(int32_t row, PacketRow& record) {
    // A row whose summary fails keeps no texts: it reads empty in every column; so
    // does one read while the engine's packets were replaced (another packet's).
    if (m_engine == nullptr || !IsCurrentGeneration() ||
        m_engine->FillSummary(uint32_t(row), m_columnCodes, record) != RESULT_OK || !IsCurrentGeneration()) {
        record.clear();
    }
}

bool PacketListCtrl::IsCurrentGeneration() {
    if (m_engine == nullptr || m_engine->GetGeneration() == m_generation) {
        return true;
    }
    if (!m_restartTold && m_onRestart) {
        m_restartTold = true;
        CallAfter([this] {
            if (m_restartTold && m_onRestart) {
                m_onRestart();
            }
        });
    }
    return false;
}

wxString PacketListCtrl::GetRowCopyText(long row) const {
    return GetRowsText({row});
}

namespace {

// Builds the copy text of rows: rows the list's cache held when the copy began from
// their snapshot, the others fetched from the engine. Touches no window, so it runs
// on the worker for a large copy; a stop asked through its progress callback leaves
// the text empty.
class CopyTextJob : public Runable {
public:
    // cached: the texts of rows cachedFrom on; columns: the shown data columns.
    CopyTextJob(IDissectEngine* engine, const std::vector<int>& codes, size_t columns,
                const std::vector<long>& rows, const std::vector<PacketRow>& cached, long cachedFrom)
        : m_engine(engine), m_codes(codes), m_columns(columns), m_rows(rows), m_cached(cached),
          m_cachedFrom(cachedFrom) {}

    void RunWithProgress(ProgressCallback callback, void* context) override {
        // Rows between reports: a report is cheap, and Cancel is heard within a few ms.
        constexpr size_t kRowsPerReport = 1024;
        PacketRow fetched;
        std::vector<wxString> cells(m_columns);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (i % kRowsPerReport == 0 &&
                !callback(context, static_cast<unsigned>(i * 100 / m_rows.size()))) {
                text = wxString();
                return;
            }
            const long row = m_rows[i];
            const PacketRow* record = &fetched;
            if (row >= m_cachedFrom && row - m_cachedFrom < static_cast<long>(m_cached.size())) {
                record = &m_cached[static_cast<size_t>(row - m_cachedFrom)];
            } else if (m_engine == nullptr ||
                       m_engine->FillSummary(uint32_t(row), m_codes, fetched) != RESULT_OK) {
                // A row whose summary fails reads empty in every column.
                fetched.clear();
            }
            for (size_t c = 0; c < m_columns; ++c) {
                cells[c] = c < record->size() ? PacketColumn::CellText(m_codes[c], (*record)[c]) : wxString();
            }
            AppendCopyRow(text, i, cells);
        }
    }

    wxString text;

private:
    IDissectEngine* m_engine;
    const std::vector<int>& m_codes;
    size_t m_columns;
    const std::vector<long>& m_rows;
    const std::vector<PacketRow>& m_cached;
    long m_cachedFrom;
};

bool GoOn(void* /*context*/, unsigned /*percent*/) {
    return true;
}

}  // namespace

wxString PacketListCtrl::FetchCopyText(const std::vector<long>& rows, size_t workerFrom) {
    // The rows the cache holds now, as the list shows them: the worker must not read
    // the cache, which the list keeps filling meanwhile.
    const size_t columns = size_t(std::max(0, GetColumnCount() - m_firstDataColumn));
    std::vector<PacketRow> cached(size_t(m_cache.GetRowCount()));
    for (size_t i = 0; i < cached.size(); ++i) {
        for (size_t index = 0; index < columns; ++index) {
            cached[i].push_back(m_cache.GetText(m_cache.GetFirstRow() + int32_t(i), index));
        }
    }
    CopyTextJob job(m_engine, m_columnCodes, columns, rows, cached, m_cache.GetFirstRow());
    if (rows.size() < workerFrom) {
        job.RunWithProgress(GoOn, nullptr);
        return job.text;
    }
    const auto hold = [this](bool on) {
        if (m_engineHold) {
            m_engineHold(on);
        } else {
            HoldFetching(on);
        }
    };
    hold(true);
    // The progress box takes the keyboard focus and leaves it nowhere when it
    // closes: given back, so Ctrl+C and the arrow keys work on at once.
    wxWeakRef<wxWindow> focused(wxWindow::FindFocus() != nullptr ? wxWindow::FindFocus() : this);
    JobExecutor executor(&job, _("Copying"), _("Copying the rows, please wait or press [Cancel]."));
    const bool ran = executor.Execute();
    hold(false);
    if (focused) {
        focused->SetFocus();
    }
    if (!ran) {
        VaeLogger::AddLine("Can't create thread for copying packet rows!");
        ShowMessageBox(
            this,
            wxString(_("The rows cannot be copied.")) + "\n\n" + _("No thread could be started for it."),
            "Tarvine", wxOK | wxICON_ERROR);
        return wxString();
    }
    return executor.IsCancelled() ? wxString() : std::move(job.text);
}

wxString PacketListCtrl::CopyTextOf(const std::vector<long>& rows) {
    return FetchCopyText(rows);
}

wxString PacketListCtrl::OnGetItemText(long item, long column) const {
    if (column <= 0) {
        return wxString();
    }
    const size_t index = size_t(column - 1);
    return PacketColumn::CellText(index < m_columnCodes.size() ? m_columnCodes[index] : PacketColumn::kSummaryCode,
                                  m_cache.GetText(int32_t(item), index));
}

wxItemAttr* PacketListCtrl::OnGetItemAttr(long item) const {
    IDissectConfig* config = DissectConfig();
    if (config == nullptr || !config->IsColorize()) {
        return nullptr;
    }
    const auto found = m_colours.find(m_cache.GetText(int32_t(item), m_protocolSlot));
    if (found == m_colours.end()) {
        return nullptr;
    }
    m_attr.SetTextColour(found->second.fore);
    m_attr.SetBackgroundColour(found->second.back);
    return &m_attr;
}

void PacketListCtrl::FetchShownRows() {
    const long count = GetItemCount();
    if (m_fetchHeld || count == 0 || !IsCurrentGeneration()) {
        return;
    }
    const long top = std::max(GetTopItem(), 0L);
    // The paint's window reaches a part-shown row below the last whole one.
    const long last = std::min(top + GetCountPerPage(), count - 1);
    m_cache.OnCacheHint(int32_t(top), int32_t(last));
}

void PacketListCtrl::OnCacheHint(wxListEvent& event) {
    // Rows of a replaced generation are not read: the list paints the rows it
    // holds until its owner has set the new count.
    if (!m_fetchHeld && IsCurrentGeneration()) {
        m_cache.OnCacheHint(int32_t(event.GetCacheFrom()), int32_t(event.GetCacheTo()));
    }
}

void PacketListCtrl::OnRightClick(wxListEvent& event) {
    // The kit shows the menu; the row stays the context of Mark as Rel Time Origin.
    if (event.GetIndex() >= 0) {
        m_contextRow = int32_t(event.GetIndex());
    }
    event.Skip();
}

void PacketListCtrl::OnMarkTime(wxCommandEvent& event) {
    if (m_engine == nullptr || m_contextRow >= GetItemCount()) {
        return;
    }
    m_engine->SetMarked(uint32_t(m_contextRow));
    ClearCache();
}
