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
// The entry a learnt pair makes in the IP table, when the name item editor would
// take it as it was learnt (IsEditableNameEntry, and UTF-8 throughout) and its
// display from the wire writes none of it out (FirstWireEscape): a name with a
// hidden or layout character, a blank at either end or more characters than the
// editor takes is refused, never changed into another host's name; so is a name
// that the wire rule marks (a look-alike label, a space other than U+0020), which
// as the user's own name would show unmarked. why (may be null) receives the
// refusal: refused, or lookAlike with the first character written out.
bool LearntEntry(const ResolvedAddress& row, EntryName& entry, LeftOutEntry* why = nullptr);

// The questions of one run that copies learnt names into the name table.
struct NameTableQuestions {
    // The address is already in the table: overwrite it? doNotAsk: the answer
    // holds for the rest of the run.
    std::function<bool(const wxString& address, bool& doNotAsk)> overwrite;
    // The table refused an entry for another reason; the run ends.
    std::function<void(const wxString& message)> refused;
};

// What one run did.
struct NameTableAdded {
    int added = 0;         // entries added or overwritten; -1 when the table refused one
                           // (entries added before stay) and the run ended
    size_t refused = 0;    // learnt pairs LearntEntry refused (not offered to the table)
    std::vector<LeftOutEntry> refusedEntries;  // the first kLeftOutNamed of them, by address
};

// Adds rows to the IP table in order, asking before it overwrites (overwrite all
// or skip all once the user says so).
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
