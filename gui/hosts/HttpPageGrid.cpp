/*
 * Shows page records as a virtual list: the rows are pointers in m_rows, and a cell is read from
 * its record when it is drawn. The constructor and the page update event both run Reload, which
 * asks the application for its count, lets m_rows fetch the new records and repeats the sort after
 * a refill. To open a page, the recorded bytes pass through BrowserUrlText and MakeBrowserUrl, and
 * only an accepted URL reaches m_launcher. m_menuRow carries the clicked row from the context menu
 * to the command that follows.
 */
#include "gui/hosts/HttpPageGrid.h"

#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <numeric>
#include <tuple>

#include "basekit/text/CharacterRules.h"
#include "basekit/text/Utf8Codec.h"
#include "basekit/VaeUtil.h"
#include "gui/base/BitmapCache.h"
#include "gui/base/RootAccess.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/AppCounters.h"
#include "gui/kit/BrowserStart.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/HttpPageRow.h"

namespace {

// The application's page count and page table.
constexpr uint32_t kPageCount = 1004;
constexpr uint32_t kPageTable = 1000;

struct PageColumnRow {
    const char* title;
    int width;
    int alignment;
};
// The position in this table is the column number that OnGetItemText, OnGetItemColumnImage and
// SortItems rely on, so moving a row here means renumbering the cases there.
constexpr PageColumnRow kPageColumns[] = {
    {"URL", 500, wxLIST_FORMAT_LEFT},
    {wxTRANSLATE("Client"), 130, wxLIST_FORMAT_LEFT},
    {wxTRANSLATE("Sub-URLs"), 80, wxLIST_FORMAT_RIGHT},
    {wxTRANSLATE("Start Time"), 150, wxLIST_FORMAT_RIGHT},
    {wxTRANSLATE("Update Time"), 150, wxLIST_FORMAT_RIGHT},
};

bool StartsWithNoCase(const wxString& text, const wxString& prefix) {
    return text.Length() >= prefix.Length() && text.Left(prefix.Length()).IsSameAs(prefix, false);
}

}  // namespace

// NextUtf8 moves at past one character per round. A decoded U+FFFD is ambiguous: it marks bad
// bytes unless the page itself holds EF BF BD, which stays a character.
wxString BrowserUrlText(const std::string& bytes) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::wstring text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const size_t start = at;
        const char32_t c = NextUtf8(bytes, at);
        const bool replaced = c == kReplacementCharacter && bytes.compare(start, at - start, "\xEF\xBF\xBD") != 0;
        if (!replaced) {
            text += static_cast<wchar_t>(c);
            continue;
        }
        // The page's own bytes, as a URL spells a byte that is no character.
        for (size_t i = start; i < at; ++i) {
            const unsigned char byte = static_cast<unsigned char>(bytes[i]);
            text += L'%';
            // The high four bits come first: 0xE9 gives index 14, the letter E, then index 9, so
            // the text gains %E9.
            text += static_cast<wchar_t>(kHexDigits[byte >> 4]);
            text += static_cast<wchar_t>(kHexDigits[byte & 0xF]);
        }
    }
    return wxString(text);
}

// Blanks and control characters are looked for before the scheme, so an http text that holds one
// is refused too. url is set only on true, error only on false.
bool MakeBrowserUrl(const wxString& text, wxString& url, wxString& error) {
    if (text.empty()) {
        error = _("The page has no address.");
        return false;
    }
    for (const wxUniChar c : text) {
        const unsigned code = c.GetValue();
        // Direction controls too: the browser's address bar would show another host.
        if (code == 0x20 || IsHiddenControl(code)) {
            error = _("The page's address holds blanks or control characters; it is not opened.");
            return false;
        }
    }
    if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://")) {
        url = text;
        return true;
    }
    // Another scheme ("file:", "javascript:", "ftp://" ...): letters, digits, "+",
    // "-" or "." before a colon that no digit follows (a colon before a port is no
    // scheme).
    const size_t colon = text.find(':');
    if (colon != wxString::npos && colon > 0 && wxIsalpha(text[0])) {
        bool scheme = true;
        for (size_t i = 0; i < colon && scheme; ++i) {
            const wxUniChar c = text[i];
            scheme = wxIsalnum(c) || c == '+' || c == '-' || c == '.';
        }
        if (scheme && (colon + 1 >= text.length() || !wxIsdigit(text[colon + 1]))) {
            error = _("Only http and https pages are opened in the browser.");
            return false;
        }
    }
    url = "http://" + text;
    return true;
}

HttpPageGrid::HttpPageGrid(wxWindow* parent, AppObject* application, wxWindowID id)
    : ListCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES),
      m_application(application),
      m_rows(application),
      m_launcher(StartBrowser) {
    for (size_t i = 0; i < std::size(kPageColumns); ++i) {
        InsertColumn(long(i), i == 0 ? wxString(kPageColumns[i].title) : wxGetTranslation(kPageColumns[i].title),
                     kPageColumns[i].alignment, kPageColumns[i].width);
    }
    // The URL takes what the times and counts leave, so that they stay whole.
    m_stretchColumn = 0;
    m_stretchMinimum = 200;
    auto* images = new wxImageList(16, 16, true, 1);
    // Added first to get index 0, the number OnGetItemColumnImage returns for the URL column.
    images->Add(*BitmapCache::Instance()->GetBitmap("web_page.png"));
    AddStateImages(images, wxIMAGE_LIST_SMALL);
    Bind(wxEVT_PAGE_UPDATE, &HttpPageGrid::OnUpdate, this);
    Bind(wxEVT_MENU, &HttpPageGrid::OnJumpToHost, this, ID_JUMP_TO_HOST);
    Bind(wxEVT_MENU, &HttpPageGrid::OnOpenUrl, this, ID_OPEN_URL);
    Bind(wxEVT_LISTEX_ITEM_DCLICK, &HttpPageGrid::OnDoubleClick, this);
    Reload();
}

void HttpPageGrid::Reload() {
    if (m_application == nullptr) {
        return;
    }
    const AppObject* application = m_application;
    const RecordsAppended appended =
        m_rows.Append(NearestCount(application->GetStatistic(kPageCount)),
                      [application](uint32_t i) { return application->GetTableItem(kPageTable, i); });
    // Going through zero matters when the new count equals the old one: with 5 records before and
    // 5 after a restart, the comparison below would find no difference and the list would not be
    // told.
    if (appended.restarted) {
        SetItemCount(0);
    }
    if (size_t(GetItemCount()) != m_rows.Count()) {
        SetItemCount(long(m_rows.Count()));
    }
    // Records appended by a plain refresh stay at the end of a sorted list; only a refill runs the
    // sort again.
    if (appended.refilled && GetSortColumn() >= 0) {
        SortByColumn(GetSortColumn());
    }
    // Needed even when the count is unchanged, because the records behind existing rows can have
    // new values.
    ShownValuesChanged();
}

void HttpPageGrid::OnUpdate(UpdateEvent&) {
    // A reset is told by the application's generation, to this list as to one that missed the event.
    Reload();
}

bool HttpPageGrid::GetRow(long row, HttpPageRow& out) const {
    // A negative row must be caught before the cast to size_t, which would turn it into a huge
    // index.
    const void* record = row >= 0 ? m_rows.At(size_t(row)) : nullptr;
    return record != nullptr && ReadHttpPageRow(record, out);
}

wxString HttpPageGrid::OnGetItemText(long item, long column) const {
    HttpPageRow row;
    if (!GetRow(item, row)) {
        return wxString();
    }
    switch (column) {
        case 0: return UrlToWxString(row.url);
        case 1: return NameToWxString(row.client.ToString());
        case 2: return FormatCount(row.subUrls);
        case 3: return ProseToWxString(VaeUtil::ToAbsTimeString(row.startTime, 1));
        case 4: return ProseToWxString(VaeUtil::ToAbsTimeString(row.updateTime, 1));
        default: return wxString();
    }
}

int HttpPageGrid::OnGetItemColumnImage(long item, long column) const {
    return column == 0 ? 0 : ListCtrlEx::OnGetItemColumnImage(item, column);
}

void HttpPageGrid::BuildContextMenu(wxListEvent& rightClick, wxMenu* menu) {
    const long row = rightClick.GetIndex();
    if (row < 0 || m_rows.At(size_t(row)) == nullptr) {
        m_menuRow = -1;
        return;
    }
    m_menuRow = row;
    ListCtrlEx::BuildContextMenu(rightClick, menu);
    menu->AppendSeparator();
    auto* jump = new wxMenuItem(menu, ID_JUMP_TO_HOST, _("Jump to Host ") + OnGetItemText(row, 1));
    static const wxBitmap* bitmap = BitmapCache::Instance()->GetBitmap("dissect_goto.png");
    if (bitmap != nullptr) {
        jump->SetBitmap(*bitmap);
    }
    menu->Append(jump);
    menu->Append(ID_OPEN_URL, _("&Open URL in Browser"));
}

// The menu row is checked against the present count because the list can shrink after the click:
// row 7 of a list that now has 3 rows is passed over for the selection. Without a selection the
// result is -1, which GetRow rejects.
long HttpPageGrid::CommandRow() const {
    if (m_menuRow >= 0 && size_t(m_menuRow) < m_rows.Count()) {
        return m_menuRow;
    }
    const std::vector<long> selected = GetSelectedRows();
    return selected.empty() ? -1 : selected.front();
}

void HttpPageGrid::JumpToHost(long row) {
    HttpPageRow page;
    if (!GetRow(row, page)) {
        return;
    }
    if (RootAccess* root = RootAccess::Get()) {
        root->JumpToHost(page.client);
    }
}

void HttpPageGrid::OpenUrl(long row) {
    HttpPageRow page;
    if (!GetRow(row, page)) {
        return;
    }
    wxString url;
    wxString error;
    if (!MakeBrowserUrl(BrowserUrlText(page.url), url, error)) {
        ShowMessageBox(this, error, "Tarvine", wxOK | wxICON_EXCLAMATION);
        return;
    }
    if (!m_launcher(url)) {
        TellBrowserNotStarted(this, url);
    }
}

void HttpPageGrid::OnJumpToHost(wxCommandEvent&) {
    // CommandRow has to run before m_menuRow is cleared, or the clicked row would be lost.
    JumpToHost(CommandRow());
    m_menuRow = -1;
}

void HttpPageGrid::OnOpenUrl(wxCommandEvent&) {
    OpenUrl(CommandRow());
    m_menuRow = -1;
}

void HttpPageGrid::OnDoubleClick(wxListEvent& event) {
    OpenUrl(event.GetIndex());
}

// Reorders the pointers in m_rows and leaves the records themselves alone. Without a column, or
// when m_rows is not current, it returns false and changes nothing.
bool HttpPageGrid::SortItems(int column, bool descending) {
    if (column < 0 || !m_rows.Current()) {
        return false;
    }
    std::vector<const void*>& rows = m_rows.Records();
    // The records change under the packet thread: copy each row's key once, then
    // sort the copies.
    struct Keyed {
        const void* record;
        std::string text;
        uint64_t number;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (const void* record : rows) {
        HttpPageRow row;
        ReadHttpPageRow(record, row);
        Keyed key{record, {}, 0};
        switch (column) {
            case 0: key.text = row.url; break;
            case 1: key.text.assign(reinterpret_cast<const char*>(row.client.Data()), row.client.Size()); break;
            case 2: key.number = row.subUrls; break;
            case 3: key.number = row.startTime; break;
            default: key.number = row.updateTime; break;
        }
        keyed.push_back(std::move(key));
    }
    // A key fills either text or number and leaves the other empty or zero, so one comparison
    // serves all columns.
    auto less = [](const Keyed& a, const Keyed& b) { return std::tie(a.text, a.number) < std::tie(b.text, b.number); };
    // Descending swaps the arguments instead of negating the result. Equal keys thus remain equal,
    // as stable_sort requires, and keep their former order in both directions.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const Keyed& a, const Keyed& b) { return descending ? less(b, a) : less(a, b); });
    for (size_t i = 0; i < keyed.size(); ++i) {
        rows[i] = keyed[i].record;
    }
    return true;
}
