#include "gui/hosts/AddressListCtrl.h"

#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include <algorithm>

#include "basekit/text/DisplayText.h"
#include "basekit/text/Utf8Codec.h"
#include "gui/base/BitmapCache.h"
#include "gui/base/DialogSeam.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/EditableName.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/INameTable.h"

namespace {

// The DNS application's time of the last change of its address table, and the table.
constexpr uint32_t kLastNameUpdate = 1017;
constexpr uint32_t kAddressTable = 0;

}  // namespace

std::vector<ResolvedAddress> PairsOfStringTable(const std::vector<std::string>& flat) {
    std::vector<ResolvedAddress> pairs;
    pairs.reserve(flat.size() / 2);
    for (size_t i = 0; i + 1 < flat.size(); i += 2) {
        pairs.emplace_back(flat[i], flat[i + 1]);
    }
    return pairs;
}

bool LearntEntry(const ResolvedAddress& row, EntryName& entry, LeftOutEntry* why) {
    entry.entry = Utf8ToWide(row.first);
    entry.name = Utf8ToWide(row.second);
    entry.color = 0;
    if (why != nullptr) {
        *why = LeftOutEntry{Utf8ToWide(row.second), LeftOutEntry::refused, 0, 0};
    }
    // Bytes that are not UTF-8 would be stored as U+FFFD: another name than learnt.
    if (WideToUtf8(entry.name) != row.second || !IsEditableNameEntry(ENTRY_NAME_IP, entry)) {
        return false;
    }
    // A name the wire shows marked would lose its marks as the user's own.
    const size_t escaped = FirstWireEscape(entry.name);
    if (escaped < entry.name.size()) {
        if (why != nullptr) {
            why->why = LeftOutEntry::lookAlike;
            why->character = static_cast<char32_t>(entry.name[escaped]);
            why->position = escaped + 1;
        }
        return false;
    }
    return true;
}

namespace {

// Counts a pair LearntEntry refused, as why says, and names the first few by their
// address, as a load names the entries it left out.
void NoteRefused(const ResolvedAddress& row, LeftOutEntry why, NameTableAdded& done) {
    if (++done.refused > kLeftOutNamed) {
        return;
    }
    why.key = Utf8ToWide(row.first);
    if (why.why == LeftOutEntry::refused && why.position == 0) {
        const std::wstring name = Utf8ToWide(row.second);
        const auto refused = std::find_if(name.begin(), name.end(), IsRefusedNameCharacter);
        if (refused != name.end()) {
            why.character = static_cast<char32_t>(*refused);
            why.position = static_cast<size_t>(refused - name.begin()) + 1;
        }
    }
    done.refusedEntries.push_back(why);
}

}  // namespace

NameTableAdded AddToNameTable(INameTable& table, const std::vector<ResolvedAddress>& rows,
                              const NameTableQuestions& questions) {
    NameTableAdded done;
    bool ask = true;
    bool overwriteAll = false;
    for (const ResolvedAddress& row : rows) {
        EntryName entry;
        LeftOutEntry why;
        if (!LearntEntry(row, entry, &why)) {
            NoteRefused(row, why, done);
            continue;
        }
        bool retry = false;
        for (;;) {
            const ResultCode result = table.AddEntry(ENTRY_NAME_IP, entry, overwriteAll || retry);
            retry = false;
            if (result == RESULT_OK) {
                ++done.added;
                break;
            }
            if (result != RESULT_ITEM_EXISTS) {
                const wchar_t* message = table.GetLastError();
                questions.refused(message != nullptr ? wxString(message) : wxString());
                done.added = -1;
                return done;
            }
            if (!ask) {
                break;  // "No" for every duplicate of this run
            }
            bool doNotAsk = false;
            const bool yes = questions.overwrite(wxString(entry.entry), doNotAsk);
            if (doNotAsk) {
                ask = false;
                overwriteAll = yes;
            }
            if (!yes) {
                break;
            }
            retry = true;
        }
    }
    return done;
}

wxString NameTableAddedText(const NameTableAdded& done) {
    wxString text = wxString::Format(wxPLURAL("%d address has been added to the name table.",
                                              "%d addresses have been added to the name table.", done.added),
                                     done.added);
    if (done.refused > 0) {
        // Worded for the whole rule: the name check says exactly which character.
        text += "\n\n" + wxString::Format(wxPLURAL("%lu learnt name was not added: the name table takes no "
                                                    "name that is blank at either end, longer than %d "
                                                    "characters, or holds hidden or layout characters, "
                                                    "bytes that are not text, or what shows as another name.",
                                                    "%lu learnt names were not added: the name table takes no "
                                                    "name that is blank at either end, longer than %d "
                                                    "characters, or holds hidden or layout characters, "
                                                    "bytes that are not text, or what shows as another name.",
                                                    done.refused),
                                           static_cast<unsigned long>(done.refused), int(kMaxEntryNameChars));
        std::vector<wxString> named;
        for (const LeftOutEntry& entry : done.refusedEntries) {
            named.push_back(LeftOutEntryText(entry));
        }
        text += "\n" + LeftOutListText(named, done.refused);
    }
    return text;
}

AddressListCtrl::AddressListCtrl(wxWindow* parent, AppObject* application, wxWindowID id)
    : ListCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES),
      m_application(application) {
    InsertColumn(0, _("Address"), wxLIST_FORMAT_LEFT, 300);
    InsertColumn(1, _("Name"), wxLIST_FORMAT_LEFT, 500);
    auto* images = new wxImageList(16, 16, true, 1);
    images->Add(*BitmapCache::Instance()->GetBitmap("node_host.png"));
    AddStateImages(images, wxIMAGE_LIST_SMALL);
    Bind(wxEVT_PAGE_UPDATE, &AddressListCtrl::OnUpdate, this);
    Bind(wxEVT_MENU, &AddressListCtrl::OnAddSelected, this, ID_ADD_SELECTED);
    Bind(wxEVT_MENU, &AddressListCtrl::OnAddAll, this, ID_ADD_ALL);
    Reload();
}

void AddressListCtrl::Reload() {
    if (m_application == nullptr) {
        return;
    }
    const double value = m_application->GetStatistic(kLastNameUpdate);
    const int64_t stamp = value >= 0.0 && value < 9.2e18 ? static_cast<int64_t>(value) : 0;
    if (stamp == m_stamp) {
        return;
    }
    m_stamp = stamp;
    std::vector<std::string> flat;
    m_application->GetStringTable(kAddressTable, flat);
    m_rows = PairsOfStringTable(flat);
    SetItemCount(long(m_rows.size()));
    Refresh(m_rows.empty());
}

void AddressListCtrl::OnUpdate(UpdateEvent& event) {
    if (event.m_reason == 1) {
        // The table was cleared: what the engine now reports is read afresh.
        m_rows.clear();
        m_stamp = 0;
        SetItemCount(0);
        Refresh(true);
    }
    Reload();
}

wxString AddressListCtrl::OnGetItemText(long item, long column) const {
    if (item < 0 || size_t(item) >= m_rows.size()) {
        return wxString();
    }
    const ResolvedAddress& row = m_rows[size_t(item)];
    switch (column) {
        case 0: return ToWxString(row.first);
        case 1: return ToWxString(row.second);
        default: return wxString();
    }
}

int AddressListCtrl::OnGetItemColumnImage(long item, long column) const {
    return column == 0 ? 0 : ListCtrlEx::OnGetItemColumnImage(item, column);
}

void AddressListCtrl::BuildContextMenu(wxListEvent& rightClick, wxMenu* menu) {
    ListCtrlEx::BuildContextMenu(rightClick, menu);
    menu->AppendSeparator();
    menu->Append(ID_ADD_SELECTED, _("Add Selected to Name Table"));
    menu->Append(ID_ADD_ALL, _("Add All to Name Table"));
}

bool AddressListCtrl::SortItems(int column, bool descending) {
    if (column < 0) {
        return false;
    }
    auto text = [column](const ResolvedAddress& row) -> const std::string& {
        return column == 0 ? row.first : row.second;
    };
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const ResolvedAddress& a, const ResolvedAddress& b) {
        return descending ? text(b) < text(a) : text(a) < text(b);
    });
    return true;
}

void AddressListCtrl::OnAddSelected(wxCommandEvent&) {
    std::vector<ResolvedAddress> rows;
    for (const long row : GetSelectedRows()) {
        if (row >= 0 && size_t(row) < m_rows.size()) {
            rows.push_back(m_rows[size_t(row)]);
        }
    }
    AddRowsToNameTable(rows);
}

void AddressListCtrl::OnAddAll(wxCommandEvent&) {
    AddRowsToNameTable(m_rows);
}

void AddressListCtrl::AddRowsToNameTable(const std::vector<ResolvedAddress>& rows) {
    IConfigManager* manager = GetConfigManager();
    INameTable* table = manager != nullptr ? manager->GetNameTable() : nullptr;
    if (table == nullptr) {
        ShowMessageBox(this, _("The name table is not available."), "Tarvine", wxOK | wxICON_ERROR);
        return;
    }
    NameTableQuestions questions;
    questions.overwrite = [this](const wxString& address, bool& doNotAsk) {
        MessageDialogEx dialog(this,
                               wxString::Format(_("The address %s already exists in the name table."), address) +
                                   "\r\n" + _("Do you want to overwrite it?"),
                               "Tarvine", wxYES | wxNO | wxICON_EXCLAMATION);
        const bool yes = dialog.ShowModal() == wxID_YES;
        doNotAsk = dialog.DoNotWarn();
        return yes;
    };
    questions.refused = [this](const wxString& message) {
        ShowMessageBox(this, message, "Tarvine", wxOK | wxICON_ERROR);
    };
    const NameTableAdded done = AddToNameTable(*table, rows, questions);
    if (done.added > 0) {
        // An open name table window shows the new entries.
        DialogSeam::NameTableChanged();
    }
    if (done.added >= 0) {
        ShowMessageBox(this, NameTableAddedText(done), "Tarvine",
                       wxOK | (done.refused > 0 ? wxICON_WARNING : wxICON_INFORMATION));
    }
}
