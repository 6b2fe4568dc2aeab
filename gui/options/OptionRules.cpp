/*
 * Holds the options pages' decisions as plain functions and two small list models, so that none of
 * them needs a window. The functions turn stored or typed values into usable ones and fall back to
 * a default instead of failing. DecodeColumns and ProtocolColourRows are filled from the stored
 * settings, edited by index and read back through their accessors; a bad index leaves them
 * unchanged. The texts for notices and warnings are translated here too.
 */
#include "gui/options/OptionRules.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>

#include "probecore/include/IGeneralConfig.h"

// The tests run from the widest notice to the narrowest, and the first hit wins. Flags 1 and 4
// together (5) give the "start Tarvine or open a trace file" text, while 1 and 2 together (3)
// mention only the program start.
wxString RestartNotice(uint32_t flags) {
    if (flags & RESTART_PROGRAM) {
        return _("Your changes will take effect the next time you start Tarvine.");
    }
    if (flags & RESTART_EITHER) {
        return _("Your changes will take effect the next time you start Tarvine or open a trace file.");
    }
    if (flags & RESTART_TRACE_FILE) {
        return _("Your changes will take effect the next time you open a trace file.");
    }
    return wxString();
}

// The loop does not stop at a match, which is why the last of several equal titles wins. With
// eight titles and an empty name, lastPage 7 is kept and 8 gives page 0.
int ChooseStartPage(const std::vector<wxString>& titles, const wxString& pageName, int lastPage) {
    const int count = static_cast<int>(titles.size());
    if (pageName.empty()) {
        return lastPage >= 0 && lastPage < count ? lastPage : 0;
    }
    int chosen = 0;
    for (int index = 0; index < count; ++index) {
        if (titles[index] == pageName) {
            chosen = index;
        }
    }
    return chosen;
}

// Compares translated titles, so the two strings must stay the same as those in the dialog's page
// table. An empty name means "the page shown last", which no caller has promised to apply.
bool PageAppliesAtOnce(const wxString& pageName) {
    return !pageName.empty() && (pageName == _("Matrix Map") || pageName == _("Graphs"));
}

int ValidChoice(int stored, int count, int fallback) {
    return stored >= 0 && stored < count ? stored : fallback;
}

// Takes a long long so that a large value is clamped before it is narrowed: 5000000000 in 100 to
// 100000 gives 100000 instead of a wrapped int. low must not exceed high, as std::clamp requires.
int ClampToRange(long long value, int low, int high) {
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

void DecodeColumns::Fill(const std::vector<PktListColumn>& columns) {
    m_columns.clear();
    for (const PktListColumn& column : columns) {
        if (column.colId < 0 || column.colId >= IDissectConfig::kColumnCount) {
            continue;
        }
        // The first entry of an id keeps its place and its check mark. Stored ids 3, 1, 3, 99
        // become 3, 1. The search is linear, which is fine because at most kColumnCount entries
        // are ever kept.
        const bool seen = std::any_of(m_columns.begin(), m_columns.end(),
                                      [&](const PktListColumn& kept) { return kept.colId == column.colId; });
        if (!seen) {
            m_columns.push_back(column);
        }
    }
}

// With four columns, index 0 and delta -1 give target -1 and are refused, as are index 3 and delta
// +1, whose target is 4. A zero delta is no move.
bool DecodeColumns::CanMove(int index, int delta) const {
    const int target = index + delta;
    return index >= 0 && index < Count() && target >= 0 && target < Count() && delta != 0;
}

int DecodeColumns::Move(int index, int delta) {
    if (!CanMove(index, delta)) {
        return index;
    }
    // This is a swap, not a shift: for a delta beyond one step the entries in between stay where
    // they are.
    std::swap(m_columns[index], m_columns[index + delta]);
    return index + delta;
}

void DecodeColumns::SetShown(int index, bool shown) {
    if (index >= 0 && index < Count()) {
        m_columns[index].display = shown;
    }
}

void ProtocolColourRows::Fill(const std::vector<std::string>& supported,
                              const std::vector<ProtocolColor>& rows) {
    m_rows.clear();
    m_available = supported;
    for (const ProtocolColor& row : rows) {
        // Going through Add takes each stored protocol off the names copied just before, so
        // m_available must be set first.
        Add(row);
    }
}

void ProtocolColourRows::Add(const ProtocolColor& row) {
    m_rows.push_back(row);
    const auto found = std::find(m_available.begin(), m_available.end(), row.protocol);
    if (found != m_available.end()) {
        m_available.erase(found);
    }
}

bool ProtocolColourRows::Replace(int index, const ProtocolColor& row) {
    if (index < 0 || index >= static_cast<int>(m_rows.size())) {
        return false;
    }
    // Only the colours are copied. Taking over the name as well would leave m_available out of
    // step with the rows.
    m_rows[index].foreColor = row.foreColor;
    m_rows[index].backColor = row.backColor;
    return true;
}

bool ProtocolColourRows::Delete(int index) {
    if (index < 0 || index >= static_cast<int>(m_rows.size())) {
        return false;
    }
    // The name is saved before the erase, which destroys the row that holds it.
    m_available.push_back(m_rows[index].protocol);
    m_rows.erase(m_rows.begin() + index);
    return true;
}

std::vector<LanguageRow> FindLanguages(const wxString& langFolder) {
    std::vector<LanguageRow> rows{{wxLANGUAGE_ENGLISH, "English"}};
    // Silences wx's log messages until the function returns, so a missing folder does not bring up
    // an error for the user.
    wxLogNull quiet;
    wxDir dir(langFolder);
    if (dir.IsOpened()) {
        wxString entry;
        for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_DIRS | wxDIR_FILES | wxDIR_HIDDEN); more;
             more = dir.GetNext(&entry)) {
            const wxString base = wxFileName::DirName(langFolder).GetPathWithSep() + entry;
            const bool hasCatalog = wxFileName::FileExists(base + "/tarvine.mo") ||
                                    wxFileName::FileExists(base + "/LC_MESSAGES/tarvine.mo");
            // Plain files are enumerated as well but drop out here, because no catalog can exist
            // beneath a file. The folder name itself, such as "de", is what wx looks up.
            const wxLanguageInfo* info = hasCatalog ? wxLocale::FindLanguageInfo(entry) : nullptr;
            if (info != nullptr) {
                rows.push_back({info->Language, info->Description.empty() ? entry : info->Description});
            }
        }
    }
    // Stable, so rows of equal name keep the order they were added in, with the built-in English
    // ahead.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LanguageRow& a, const LanguageRow& b) { return a.name.compare(b.name) < 0; });
    return rows;
}

const wxString& WarningText(unsigned id) {
    // The position of a text is its warning id, so new texts belong at the end and the order must
    // not change. Too many entries fail to compile, but too few do not: std::array fills the rest
    // with null pointers.
    static constexpr std::array<const char*, IGeneralConfig::kWarningCount> kTexts = {
        wxTRANSLATE("Reseting monitor statistics"),
        wxTRANSLATE("Switching adapter"),
        wxTRANSLATE("Closing capture page"),
        wxTRANSLATE("Deleting graphs"),
        wxTRANSLATE("Deleting filters"),
        wxTRANSLATE("Deleting application protocol"),
        wxTRANSLATE("Reseting applications to default"),
        wxTRANSLATE("Deleting name table items"),
        wxTRANSLATE("Deleting actions"),
        wxTRANSLATE("Deleting events"),
        wxTRANSLATE("Overwriting when importing name table"),
        wxTRANSLATE("Overwriting when importing event"),
        wxTRANSLATE("Overwriting when importing graph"),
        wxTRANSLATE("Overwriting when importing filter"),
        wxTRANSLATE("Disabled modules in graphs"),
        wxTRANSLATE("Event configuration changed"),
        wxTRANSLATE("Protocol configuration changed"),
        wxTRANSLATE("Graph configuration changed"),
        wxTRANSLATE("Saving configuration"),
        wxTRANSLATE("Reset overview components"),
        wxTRANSLATE("Deleting overview component"),
    };
    // Translated once, with the language of the first call, and kept for the run.
    static const std::vector<wxString> texts = [] {
        std::vector<wxString> translated;
        for (const char* text : kTexts) {
            translated.push_back(wxGetTranslation(text));
        }
        return translated;
    }();
    // The id is unsigned, so a negative int passed in becomes a huge value and ends at the unknown
    // text. Both statics live until the program exits, which keeps the returned reference valid.
    if (id < texts.size()) {
        return texts[id];
    }
    static const wxString unknown = _("Unkown warning");
    return unknown;
}
