#pragma once

// The packet list of a packet pane: a virtual report list with one row per shown
// packet of the page's packet source. Only the rows around the painted ones are
// summarised (PacketRowCache); rows are coloured by their "Protocol" text from the
// decode settings' protocol colours while colouring is on. Its context menu copies
// the clicked row, marks it as the time origin, and offers the pane's commands.
// GUI thread only; the engine is called while the list paints.

#include <wx/listbase.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "basekit/ProcessHashKey.h"
#include "gui/kit/ListCtrlEx.h"
#include "gui/packet/PacketRowCache.h"

class IDissectEngine;

class PacketListCtrl : public ListCtrlEx, public PacketRowCache::Owner {
public:
    // engine: the page's packet source, not owned; may be null (no rows).
    PacketListCtrl(wxWindow* parent, IDissectEngine* engine, wxWindowID id);

    // The packet source, once a capture has made it; not owned.
    void SetEngine(IDissectEngine* engine) { m_engine = engine; }
    // Empties the row cache and repaints the whole list.
    void ClearCache();
    // Sets the number of rows (a filter applied or removed, rows captured) and the
    // engine's generation the count was read under (IDissectEngine::GetPacketCount).
    // The view stays within the rows: when they end above the rows it shows, it
    // starts at the top again, with the focused row in view if it is still one.
    // Fewer rows than before, or another generation, empty the row cache: its rows
    // are other packets now.
    void SetRowCount(long count, uint64_t generation);
    uint64_t GetGeneration() const { return m_generation; }
    // Called (after the event that found it) when the engine's packets were
    // replaced under the list: its owner reads the count again and sets it. Until
    // then the list reads no row and paints the rows it holds.
    void SetRestartHandler(std::function<void()> handler) { m_onRestart = std::move(handler); }
    // Reads the rows the list shows now into the row cache, while the engine's
    // packets are the list's generation: its next paint finds them whatever the
    // engine does meanwhile.
    void FetchShownRows();
    // True while the engine's packets are those of the list's generation; else
    // tells the owner (after the current event), once until it has set the count
    // again.
    bool IsCurrentGeneration();
    // Widens the "No." column (never narrows it) so that packet numbers up to
    // count show whole.
    void FitNumberColumn(uint32_t count);
    // Widens the time columns (never narrows them) to the widest text the trace's
    // times can have in the list's font: the relative and delta times as long as
    // the last of count packets' relative time with a sign (no delta exceeds the
    // trace's span), the absolute time as its text, each digit as the widest one.
    // Reads that packet once per new count.
    void FitTimeColumns(uint32_t count);
    // The list column showing code, -1 when it is not shown.
    int ColumnOfCode(int code) const;
    // While held (a filter or find job runs on the engine) rows are not fetched:
    // the list paints what the cache holds and empty texts elsewhere.
    void HoldFetching(bool hold) { m_fetchHeld = hold; }
    bool IsFetchingHeld() const { return m_fetchHeld; }

    const PacketRowCache& GetCache() const { return m_cache; }
    const std::vector<int>& GetColumnCodes() const { return m_columnCodes; }
    int32_t GetContextRow() const { return m_contextRow; }
    // Copy text of row's shown columns: TAB between them, none at the end.
    wxString GetRowCopyText(long row) const;
    // Copy text of rows (each as GetRowCopyText, "\n" between them): rows outside
    // the row cache are fetched from the engine. From workerFrom rows on, the rows
    // are fetched and the text built on a worker under a progress dialog with Cancel
    // (the engine held meanwhile), so the window keeps answering. Empty when that
    // was cancelled or its worker cannot be started (the user is told).
    wxString FetchCopyText(const std::vector<long>& rows, size_t workerFrom = kCopyOnWorkerFrom);
    // How the engine is kept to a copy's worker (the pane stops its live timer
    // too); by default the list only stops fetching.
    void SetEngineHold(std::function<void(bool)> hold) { m_engineHold = std::move(hold); }

    // A summary the "Summary" column shows whole where the window has the room.
    static const char* const kTypicalSummary;
    // Rows from which a copy is built on a worker.
    static constexpr size_t kCopyOnWorkerFrom = 2000;

    void FillRow(int32_t row, PacketRow& record) override;
    // Column 0 is empty; column c shows code c - 1 of the row.
    wxString OnGetItemText(long item, long column) const override;
    // The row's protocol colours while colouring is on; null otherwise.
    wxItemAttr* OnGetItemAttr(long item) const override;

protected:
    wxString CopyTextOf(const std::vector<long>& rows) override;

private:
    void BuildMenu();
    // Widens column to hold sample in the list's font and the cell margins.
    void WidenFor(int column, const wxString& sample);
    // text with each digit as the one the list's font draws widest.
    wxString WidestDigits(const std::string& text) const;
    uint32_t m_timesFitFor = 0;
    void OnCacheHint(wxListEvent& event);
    void OnRightClick(wxListEvent& event);
    void OnMarkTime(wxCommandEvent& event);

    IDissectEngine* m_engine;
    // Shown codes, then the "Protocol" code once more at m_protocolSlot.
    std::vector<int> m_columnCodes;
    size_t m_protocolSlot = 0;
    PacketRowCache m_cache;
    struct Colours {
        wxColour fore;
        wxColour back;
    };
    std::unordered_map<std::string, Colours, ProcessKeyedHasher>
        m_colours;  // keyed: names from a settings file
    mutable wxItemAttr m_attr;
    int32_t m_contextRow = 0;
    bool m_fetchHeld = false;
    uint64_t m_generation = 0;  // of the engine's packets the rows and count are
    bool m_restartTold = false;
    std::function<void()> m_onRestart;
    std::function<void(bool)> m_engineHold;
};
