/*
 * Shows pairs of address and name in a virtual list and copies chosen pairs into the name table.
 * The pairs come from the application object as a flat list of strings and are fetched again only
 * when its change stamp differs; drawing, sorting and both menu commands work on that one vector
 * of rows. Adding runs through a function without windows, which checks each row, asks about
 * duplicates through callbacks and returns a tally. The control supplies the callbacks as message
 * boxes and words the tally for the user.
 */
#include "gui/hosts/AddressListCtrl.h"

#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include <algorithm>
#include <string_view>

#include "basekit/text/CharacterRules.h"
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
    // Testing i + 1 leaves out a last string without a partner and holds for an empty list: five
    // strings give two pairs, none give none.
    for (size_t i = 0; i + 1 < flat.size(); i += 2) {
        pairs.emplace_back(flat[i], flat[i + 1]);
    }
    return pairs;
}

namespace {

// Where the first ill-formed piece of text stands, counted in characters from 1 as
// Utf8ToWide decodes it, and its first byte; false when text is UTF-8 throughout.
bool FirstIllFormed(const std::string& text, RefusedLearntName& why) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    size_t position = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        ++position;
        // A genuine U+FFFD decodes to the same value as a broken sequence, so the bytes just
        // consumed decide: EF BF BD is well-formed text, a lone FF is not. For the bytes 61 FF 62
        // the result is character 0xFF at position 2.
        if (NextUtf8(text, at) == kReplacementCharacter &&
            std::string_view(text).substr(start, at - start) != kReplacement) {
            why.character = static_cast<unsigned char>(text[start]);
            why.position = position;
            return true;
        }
    }
    return false;
}

// Why the name item editor refuses name, with the character it names.
void EditorRefusal(const std::wstring& name, RefusedLearntName& why) {
    size_t at = 0;
    switch (CheckEditableName(name, kMaxEntryNameChars, &at)) {
        // The name itself passes here, so what made the caller refuse the entry must be the
        // address.
        case NameRefusal::None:
            why.why = RefusedLearntName::notAddress;
            return;
        case NameRefusal::Length:
            why.why = name.empty() ? RefusedLearntName::empty : RefusedLearntName::tooLong;
            return;
        case NameRefusal::HiddenCharacter:
            why.why = RefusedLearntName::hidden;
            break;
        case NameRefusal::NoVisibleCharacter:
            why.why = RefusedLearntName::nothingVisible;
            at = 0;
            break;
        case NameRefusal::EdgeBlank:
            why.why = RefusedLearntName::blankEdge;
            // A blank at the front is named first even if the end has one too: " ab " gives
            // position 1, "ab " gives position 3.
            at = IsBlankCharacter(static_cast<char32_t>(name.front())) ? 0 : name.size() - 1;
            break;
        case NameRefusal::NotComposed:
            why.why = RefusedLearntName::notComposed;
            return;
    }
    why.character = static_cast<char32_t>(name[at]);
    why.position = at + 1;
}

}  // namespace

// Converts a learnt row and tells whether the name table may take it; entry is filled in either
// case, why only on refusal and if it is not null. The raw bytes are checked before the decoded
// text, since after decoding a bad byte can no longer be told from a genuine U+FFFD.
bool LearntEntry(const ResolvedAddress& row, EntryName& entry, RefusedLearntName* why) {
    entry.entry = Utf8ToWide(row.first);
    entry.name = Utf8ToWide(row.second);
    entry.color = 0;
    RefusedLearntName refusal{row};
    // Bytes that are not UTF-8 would be stored as U+FFFD: another name than learnt.
    if (FirstIllFormed(row.second, refusal)) {
        refusal.why = RefusedLearntName::notText;
    } else if (const size_t escaped = FirstWireEscape(entry.name); escaped < entry.name.size()) {
        // A name the wire shows marked would lose its marks as the user's own.
        refusal.character = static_cast<char32_t>(entry.name[escaped]);
        refusal.position = escaped + 1;
        refusal.why = IsHiddenControl(refusal.character) ? RefusedLearntName::hidden : RefusedLearntName::marked;
    } else if (!IsEditableNameEntry(ENTRY_NAME_IP, entry)) {
        // IsEditableNameEntry gives only yes or no, so the reason is worked out by a second check
        // of the name.
        EditorRefusal(entry.name, refusal);
    } else {
        return true;
    }
    if (why != nullptr) {
        *why = std::move(refusal);
    }
    return false;
}

wxString RefusedLearntNameText(const RefusedLearntName& refused) {
    const wxString name = "\"" + NameToWxString(refused.row.second) + "\"";
    const wxString character = RefusedCharacterText(refused.character, refused.position);
    switch (refused.why) {
        // For this reason character holds a raw byte and not a decoded character, hence the two
        // hex digits.
        case RefusedLearntName::notText:
            return wxString::Format(_("%s: the name holds bytes that are not text (byte 0x%02X at position %zu)."),
                                    name, static_cast<unsigned>(refused.character), refused.position);
        case RefusedLearntName::hidden:
            return wxString::Format(_("%s: the name holds a character that shows as nothing or moves the text (%s)."),
                                    name, character);
        case RefusedLearntName::marked:
            return wxString::Format(_("%s: a name from the network that shows as another name or holds what shows "
                                      "as nothing (%s)."),
                                    name, character);
        case RefusedLearntName::empty:
            return wxString::Format(_("%s: the name is empty."), name);
        case RefusedLearntName::tooLong:
            return wxString::Format(_("%s: the name is longer than %d characters."), name, int(kMaxEntryNameChars));
        case RefusedLearntName::nothingVisible:
            return wxString::Format(_("%s: the name holds no visible letter, digit, punctuation or symbol (%s)."),
                                    name, character);
        case RefusedLearntName::blankEdge:
            return wxString::Format(_("%s: the name begins or ends with a blank (%s)."), name, character);
        case RefusedLearntName::notComposed:
            return wxString::Format(_("%s: the name is not in its composed form (Unicode NFC)."), name);
        case RefusedLearntName::notAddress:
            return wxString::Format(_("%s: its address \"%s\" is no IPv4 address."), name,
                                    NameToWxString(refused.row.first));
    }
    return name;
}

// Adds the rows in order and reports how it went: added is the number taken, or -1 when the table
// failed, and stopped is set when the user broke off. A row LearntEntry refuses is counted and
// passed over without ending the run.
NameTableAdded AddToNameTable(INameTable& table, const std::vector<ResolvedAddress>& rows,
                              const NameTableQuestions& questions) {
    NameTableAdded done;
    bool ask = true;
    bool overwriteAll = false;
    for (const ResolvedAddress& row : rows) {
        EntryName entry;
        RefusedLearntName why;
        if (!LearntEntry(row, entry, &why)) {
            // All refusals are counted, but only the first kLeftOutNamed keep their details, which
            // bounds the message however long the list is.
            if (++done.refused <= kLeftOutNamed) {
                done.refusedEntries.push_back(std::move(why));
            }
            continue;
        }
        bool retry = false;
        for (;;) {
            // The first try does not overwrite unless a lasting yes was given; a yes for one
            // address sets retry and sends the same entry again with overwriting on.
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
            const OverwriteAnswer answer = questions.overwrite(wxString(entry.entry), doNotAsk);
            // Tested before doNotAsk, so a ticked box has no effect on a stop; the count of rows
            // already added is kept.
            if (answer == OverwriteAnswer::stop) {
                done.stopped = true;
                return done;
            }
            // The answer now holds for later duplicates: after yes they are overwritten at the
            // first try, after no they meet the ask test above and are skipped. The present row
            // still follows the answer below.
            if (doNotAsk) {
                ask = false;
                overwriteAll = answer == OverwriteAnswer::yes;
            }
            if (answer == OverwriteAnswer::no) {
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
        // Worded for the whole rule; each named one says exactly why.
        text += "\n\n" + wxString::Format(wxPLURAL("%lu learnt name was not added: the name table takes no "
                                                    "name that is empty, longer than %d characters, blank at "
                                                    "either end or without a visible character, or that holds "
                                                    "hidden or layout characters, bytes that are not text, or "
                                                    "what shows as another name.",
                                                    "%lu learnt names were not added: the name table takes no "
                                                    "name that is empty, longer than %d characters, blank at "
                                                    "either end or without a visible character, or that holds "
                                                    "hidden or layout characters, bytes that are not text, or "
                                                    "what shows as another name.",
                                                    done.refused),
                                           static_cast<unsigned long>(done.refused), int(kMaxEntryNameChars));
        std::vector<wxString> named;
        for (const RefusedLearntName& refused : done.refusedEntries) {
            named.push_back(RefusedLearntNameText(refused));
        }
        // named may be shorter than the number refused, so the full count goes along with it.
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
    // Added first, so it has index 0, which OnGetItemColumnImage returns for the address column;
    // the state images have to come after it.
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
    // Converting a double outside the int64_t range is undefined, so the limit lies just below
    // 2^63, about 9.22e18. Negative values and NaN fail the comparison and give 0.
    const int64_t stamp = value >= 0.0 && value < 9.2e18 ? static_cast<int64_t>(value) : 0;
    // An equal stamp spares the copy of the table and keeps the order the user sorted the rows
    // into; a fetch replaces them in the order the table gives.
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
        // With the stamp at 0, Reload fetches as soon as the application reports another value;
        // while it reports 0 the list stays empty.
        m_stamp = 0;
        SetItemCount(0);
        Refresh(true);
    }
    // Runs for each reason; when nothing changed, the stamp test in Reload ends it early.
    Reload();
}

wxString AddressListCtrl::OnGetItemText(long item, long column) const {
    if (item < 0 || size_t(item) >= m_rows.size()) {
        return wxString();
    }
    const ResolvedAddress& row = m_rows[size_t(item)];
    switch (column) {
        case 0: return NameToWxString(row.first);
        case 1: return NameToWxString(row.second);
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
    // Stable, so rows with equal keys keep their former order: sorting by address and then by name
    // leaves rows of one name ordered by address.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const ResolvedAddress& a, const ResolvedAddress& b) {
        // Descending swaps the operands; negating the ascending test would call equal rows less
        // than each other, which std::stable_sort does not allow.
        return descending ? text(b) < text(a) : text(a) < text(b);
    });
    return true;
}

void AddressListCtrl::OnAddSelected(wxCommandEvent&) {
    std::vector<ResolvedAddress> rows;
    // Row numbers outside the vector are dropped. An empty selection still goes on and, if there
    // is a name table, ends in the message for 0 addresses.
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
        // Cancel (and Esc) stops the adding; yes and no may hold for the rest of the run.
        MessageDialogEx dialog(this,
                               wxString::Format(_("The address %s already exists in the name table."), address) +
                                   "\r\n" + _("Do you want to overwrite it?"),
                               "Tarvine", wxYES | wxNO | wxCANCEL | wxICON_EXCLAMATION);
        const int answer = dialog.ShowModal();
        doNotAsk = dialog.DoNotWarn();
        // Whatever is neither yes nor no counts as stop, so closing the box by other means does
        // not overwrite the entry.
        return answer == wxID_YES ? OverwriteAnswer::yes
               : answer == wxID_NO ? OverwriteAnswer::no
                                   : OverwriteAnswer::stop;
    };
    questions.refused = [this](const wxString& message) {
        ShowMessageBox(this, message, "Tarvine", wxOK | wxICON_ERROR);
    };
    const NameTableAdded done = AddToNameTable(*table, rows, questions);
    if (done.added > 0) {
        // An open name table window shows the new entries.
        DialogSeam::NameTableChanged();
    }
    // The tally is shown only for a run that went through: a failed one has already shown the
    // table's own message, and the user who stopped knows.
    if (done.added >= 0 && !done.stopped) {
        ShowMessageBox(this, NameTableAddedText(done), "Tarvine",
                       wxOK | (done.refused > 0 ? wxICON_WARNING : wxICON_INFORMATION));
    }
}
