/*
 * Feeds a virtual report list from the application's table of QQ accounts. The constructor and
 * each page update run Reload, which appends new records to m_rows and tells the control how many
 * rows there are; the control then asks for cell texts as it paints. A sort reorders the pointers
 * in m_rows itself, so a row number means a place in the current order, not in the application's
 * table.
 */
#include "gui/packet/QQListCtrl.h"

#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include <algorithm>

#include "basekit/VaeUtil.h"
#include "gui/base/BitmapCache.h"
#include "gui/base/RootAccess.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/QQAccount.h"

namespace {

// The application's account table and its record count.
constexpr uint32_t kAccountTable = 1000;
constexpr uint32_t kAccountCount = 1000;

struct ColumnRow {
    const char* title;
    int width;
    int alignment;
};
// A column's place here is the number that OnGetItemText and SortItems switch on, so a reordering
// has to change all three together.
constexpr ColumnRow kColumns[] = {
    {wxTRANSLATE("QQ Number"), 140, wxLIST_FORMAT_LEFT},
    {wxTRANSLATE("IP Address"), 135, wxLIST_FORMAT_RIGHT},
    {wxTRANSLATE("Client Version"), 120, wxLIST_FORMAT_RIGHT},
    {wxTRANSLATE("Start Time"), 160, wxLIST_FORMAT_RIGHT},
    {wxTRANSLATE("Update Time"), 160, wxLIST_FORMAT_RIGHT},
};

}  // namespace

QQListCtrl::QQListCtrl(wxWindow* parent, AppObject* application, wxWindowID id)
    : ListCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES),
      m_application(application),
      m_rows(application) {
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        InsertColumn(long(i), wxGetTranslation(kColumns[i].title), kColumns[i].alignment, kColumns[i].width);
    }
    auto* images = new wxImageList(16, 16, true, 1);
    images->Add(*BitmapCache::Instance()->GetBitmap("qq_16.png"));
    AddStateImages(images, wxIMAGE_LIST_SMALL);
    Bind(wxEVT_PAGE_UPDATE, &QQListCtrl::OnUpdate, this);
    Bind(wxEVT_MENU, &QQListCtrl::OnJumpToHost, this, kJumpToHost);
    Reload();
}

const QQAccount* QQListCtrl::Account(long row) const {
    // GetNextItem gives -1 when it finds no row; cast to size_t that would be a huge index, so
    // negatives stop here.
    return row >= 0 ? m_rows.At(size_t(row)) : nullptr;
}

void QQListCtrl::Reload() {
    const AppObject* application = m_application;
    const uint64_t count = application != nullptr ? NearestCount(application->GetStatistic(kAccountCount)) : 0;
    const RecordsAppended appended = m_rows.Append(count, [application](uint32_t i) {
        return static_cast<const QQAccount*>(application->GetTableItem(kAccountTable, i));
    });
    if (m_rows.Count() != size_t(GetItemCount())) {
        SetItemCount(long(m_rows.Count()));
    }
    // A refill brings the records back in the application's order, so the chosen sort is made
    // again; a negative column means none was chosen.
    if (appended.refilled && GetSortColumn() >= 0) {
        SortByColumn(GetSortColumn());
    }
    // Known records change too, such as the last-seen time, so the rows are repainted even when
    // their count stayed the same.
    Refresh(appended.restarted);
}

void QQListCtrl::OnUpdate(UpdateEvent&) {
    // A reset is told by the application's generation, to this list as to one that missed the event.
    Reload();
}

wxString QQListCtrl::OnGetItemText(long item, long column) const {
    const QQAccount* found = Account(item);
    if (found == nullptr) {
        return wxString();
    }
    const QQAccount& account = *found;
    switch (column) {
        case 0: return wxString::Format("%u", account.number);
        case 1: return NameToWxString(account.client.ToString());
        // Padded to four digits: 2595 shows as 0x0A23.
        case 2: return wxString::Format("0x%04X", account.clientVersion);
        case 3: return ProseToWxString(VaeUtil::ToAbsTimeString(account.firstTime, 1));
        case 4: return ProseToWxString(VaeUtil::ToAbsTimeString(account.lastTime.Get(), 1));
        default: return wxString();
    }
}

int QQListCtrl::OnGetItemColumnImage(long item, long column) const {
    return column == 0 ? 0 : ListCtrlEx::OnGetItemColumnImage(item, column);
}

void QQListCtrl::BuildContextMenu(wxListEvent& rightClick, wxMenu* menu) {
    if (Account(rightClick.GetIndex()) == nullptr) {
        return;
    }
    AddStandardMenuItems(menu);
    menu->AppendSeparator();
    auto* jump = new wxMenuItem(menu, kJumpToHost,
                                _("Jump to Host ") + OnGetItemText(rightClick.GetIndex(), 1));
    static const wxBitmap* bitmap = BitmapCache::Instance()->GetBitmap("dissect_goto.png");
    jump->SetBitmap(*bitmap);
    menu->Append(jump);
}

void QQListCtrl::OnJumpToHost(wxCommandEvent&) {
    // The command carries no row, so the focused one is taken; its account is looked up anew, as
    // it may be gone since the menu opened.
    const QQAccount* account = Account(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
    if (account == nullptr) {
        return;
    }
    if (RootAccess* root = RootAccess::Get()) {
        root->JumpToHost(account->client);
    }
}

bool QQListCtrl::SortItems(int column, bool descending) {
    // The comparison below reads through the held pointers, so rows that are no longer current are
    // not sorted.
    if (column < 0 || !m_rows.Current()) {
        return false;
    }
    auto key = [column](const QQAccount* a, const QQAccount* b) {
        switch (column) {
            case 0: return a->number < b->number;
            // Compared as bytes, not text: a first byte of 9 comes before 10, where text would put
            // "10" before "9".
            case 1: return a->client.bytes.view() < b->client.bytes.view();
            case 2: return a->clientVersion < b->clientVersion;
            case 3: return a->firstTime < b->firstTime;
            default: return a->lastTime.Get() < b->lastTime.Get();
        }
    };
    std::vector<const QQAccount*>& rows = m_rows.Records();
    // Descending swaps the arguments; negating the result would put equal records before each
    // other, which stable_sort does not allow. Equal accounts keep their earlier order: sorting by
    // start time, then by version, leaves each version's accounts in start order.
    std::stable_sort(rows.begin(), rows.end(), [&](const QQAccount* a, const QQAccount* b) {
        return descending ? key(b, a) : key(a, b);
    });
    return true;
}
