#pragma once

// The options dialog's decisions, without a window: which page opens, which
// notice the applied pages earn, the ranges of the count fields, the columns of
// the packet list and the protocol colours as the Decode page edits them, the
// languages offered and the warning texts. GUI thread (the texts are translated).

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/include/IDissectConfig.h"

// When a page's change takes effect; pages OR them into their restart flags.
enum RestartFlag : uint32_t {
    RESTART_TRACE_FILE = 1,  // the next time a trace file is opened
    RESTART_PROGRAM = 2,     // the next time the program starts
    RESTART_EITHER = 4,      // the next start or the next trace file
};

// The notice for accumulated flags: flag 2 before 4 before 1; empty for none.
wxString RestartNotice(uint32_t flags);

// The page the dialog opens on: the last page whose title equals pageName exactly;
// for an empty name lastPage (when it is a page); otherwise the first page.
int ChooseStartPage(const std::vector<wxString>& titles, const wxString& pageName, int lastPage);

// Whether the caller that names this page applies it itself on OK: the matrix
// map and the graph panel open the dialog on their own pages and redraw.
bool PageAppliesAtOnce(const wxString& pageName);

// The ranges the pages keep their values in.
namespace OptionLimits {
constexpr int kTableMin = 100;  // host lists and matrices
constexpr int kTableMax = 100000;
constexpr int kVlanMin = 100;
constexpr int kVlanMax = 4096;
constexpr int kFilesMin = 1;  // trace files open at once
constexpr int kFilesMax = 10;
constexpr int kFilesDefault = 5;
constexpr int kIntervalDefault = 1;  // view refresh, seconds
constexpr int kPendingMin = 10;      // action queue
constexpr int kPendingMax = 100;
constexpr int kEventsMin = 1000;  // events in memory
constexpr int kEventsMax = 100000;
constexpr int kIntervalMin = 1;  // packet event interval, seconds
constexpr int kIntervalMax = 3600;
constexpr int kFontMaxPoints = 20;
}  // namespace OptionLimits

// A stored choice index: itself when 0 <= stored < count, else fallback.
int ValidChoice(int stored, int count, int fallback);
// value clamped into [low, high].
int ClampToRange(long long value, int low, int high);

// The packet-list columns as the Decode page edits them, in display order, each
// known by its column id (never by its translated title).
class DecodeColumns {
public:
    // Takes columns in order, dropping ids outside 0..15 and repeats of an id.
    void Fill(const std::vector<PktListColumn>& columns);
    const std::vector<PktListColumn>& Columns() const { return m_columns; }
    int Count() const { return static_cast<int>(m_columns.size()); }
    bool CanMove(int index, int delta) const;
    // Moves the entry at index by delta (-1 up, +1 down) with its check mark;
    // returns its new index (index itself when it cannot move).
    int Move(int index, int delta);
    void SetShown(int index, bool shown);

private:
    std::vector<PktListColumn> m_columns;
};

// The protocol colours as the Decode page edits them: the rows in order and the
// protocols still without a row (a protocol is in one or the other). Colours
// are 0x00RRGGBB.
class ProtocolColourRows {
public:
    // supported: the dissectors' protocol names; rows: the stored colours. A
    // stored name the dissectors do not know is still listed.
    void Fill(const std::vector<std::string>& supported, const std::vector<ProtocolColor>& rows);
    const std::vector<ProtocolColor>& Rows() const { return m_rows; }
    const std::vector<std::string>& Available() const { return m_available; }
    // Appends the row and takes its protocol off the available names.
    void Add(const ProtocolColor& row);
    // Replaces the colours of row index (the name stays); false without that row.
    bool Replace(int index, const ProtocolColor& row);
    // Deletes row index and puts its name back at the end of the available names.
    bool Delete(int index);

private:
    std::vector<ProtocolColor> m_rows;
    std::vector<std::string> m_available;
};

// One language the Language page offers: its toolkit code and name.
struct LanguageRow {
    int code = 0;
    wxString name;

    bool operator==(const LanguageRow&) const = default;
};
// English (built in) and every sub-folder of langFolder that holds the catalog
// "tarvine.mo" (directly or under LC_MESSAGES) and whose name the toolkit knows
// as a language; sorted by name. A missing folder gives English alone.
std::vector<LanguageRow> FindLanguages(const wxString& langFolder);

// The translated text of a warning switch (0..20); "Unkown warning" otherwise.
const wxString& WarningText(unsigned id);
