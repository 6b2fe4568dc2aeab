#pragma once

// The "Resolved Addresses" page of the DNS application: the IPv4 addresses whose
// names the DNS application learnt from answers, one row per address, and the
// commands that copy them into the IP table of the user's name table. Reloads
// whenever the application's address table changed (its statistic 1017). GUI
// thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/hosts/HostCommandIds.h"
#include "gui/kit/ListCtrlEx.h"
#include "probecore/include/ImportCounts.h"

class AppObject;
class INameTable;
struct EntryName;
class UpdateEvent;

// One learnt pair: address text and name, UTF-8 as the engine gives them.
using ResolvedAddress = std::pair<std::string, std::string>;

// The pairs of a flat address/name list, up to the last complete pair.
std::vector<ResolvedAddress> PairsOfStringTable(const std::vector<std::string>& flat);
// Why a learnt pair is not taken as the user's own (LearntEntry), in the order
// asked, for the notice that names it.
struct RefusedLearntName {
    enum Why {
        notText,         // bytes that are not UTF-8: character is the first byte of the first ill-formed piece
        hidden,          // a character that shows as nothing or moves the text
        marked,          // another character the display from the wire writes out (FirstWireEscape):
                         // a look-alike letter, a space other than U+0020, a mark of a text not in NFC ...
        empty,           // no character at all
        tooLong,         // more characters than the name item editor takes
        nothingVisible,  // no letter, digit, punctuation or symbol: character is the first
        blankEdge,       // character is the blank it begins or ends with
        notComposed,     // not in NFC (what the display leaves standing)
        notAddress,      // the address is no IPv4 address
    };
    ResolvedAddress row;  // as learnt
    Why why = notText;
    // The character named and where it stands in the name, counted in characters
    // from 1 (an ill-formed piece counts as one); 0 and 0 for a reason without one.
    char32_t character = 0;
    size_t position = 0;
};

// The entry a learnt pair makes in the IP table, when its display from the wire
// writes none of its name out (FirstWireEscape) and the name item editor would
// take it as it was learnt (IsEditableNameEntry, and UTF-8 throughout). A name the
// wire rule marks (a look-alike label, a space other than U+0020, a hidden
// character) would show unmarked as the user's own, and one the editor refuses
// could not be kept: either is refused, never changed into another host's name.
// why (may be null) receives the refusal.
bool LearntEntry(const ResolvedAddress& row, EntryName& entry, RefusedLearntName* why = nullptr);
// One line of the notice for a refused pair: its name as the display from the wire
// shows it (NameToWxString, escapes and all), why, and the character with its position:
// "\"my\\u00a0pc\": a name from the network that shows as another name or holds what
// shows as nothing (U+00A0 at position 3)." Translated.
wxString RefusedLearntNameText(const RefusedLearntName& refused);

// An answer to the question whether to overwrite an address already in the table.
enum class OverwriteAnswer { yes, no, stop };

// The questions of one run that copies learnt names into the name table.
struct NameTableQuestions {
    // The address is already in the table: overwrite it, skip it, or stop the run
    // here (entries added before stay)? doNotAsk: a yes or no holds for the rest
    // of the run.
    std::function<OverwriteAnswer(const wxString& address, bool& doNotAsk)> overwrite;
    // The table refused an entry for another reason; the run ends.
    std::function<void(const wxString& message)> refused;
};

// What one run did.
struct NameTableAdded {
    int added = 0;         // entries added or overwritten; -1 when the table refused one
                           // (entries added before stay) and the run ended
    size_t refused = 0;    // learnt pairs LearntEntry refused (not offered to the table)
    std::vector<RefusedLearntName> refusedEntries;  // the first kLeftOutNamed of them
    bool stopped = false;  // the user stopped the run at an overwrite question
};

// Adds rows to the IP table in order, asking before it overwrites (overwrite all
// or skip all once the user says so; a stop ends the run at that row).
NameTableAdded AddToNameTable(INameTable& table, const std::vector<ResolvedAddress>& rows,
                              const NameTableQuestions& questions);
// The closing message of a run that ended normally. Translated.
wxString NameTableAddedText(const NameTableAdded& done);

class AddressListCtrl : public ListCtrlEx {
public:
    enum { ID_ADD_SELECTED = ID_HOSTS_ADD_SELECTED_NAMES, ID_ADD_ALL = ID_HOSTS_ADD_ALL_NAMES };

    // application: the DNS application, not owned; may be null (nothing listed).
    AddressListCtrl(wxWindow* parent, AppObject* application, wxWindowID id);

    // Reads the application's table when it changed since the last read.
    void Reload();
    const std::vector<ResolvedAddress>& GetRows() const { return m_rows; }
    // Copies rows into the configuration's name table with the questions and the
    // closing count message.
    void AddRowsToNameTable(const std::vector<ResolvedAddress>& rows);

    wxString OnGetItemText(long item, long column) const override;

protected:
    int OnGetItemColumnImage(long item, long column) const override;
    void BuildContextMenu(wxListEvent& rightClick, wxMenu* menu) override;
    bool SortItems(int column, bool descending) override;

private:
    void OnUpdate(UpdateEvent& event);
    void OnAddSelected(wxCommandEvent& event);
    void OnAddAll(wxCommandEvent& event);

    AppObject* m_application;
    int64_t m_stamp = 0;
    std::vector<ResolvedAddress> m_rows;
};
