#pragma once

// What the event log view shows, without a window: copies of an engine's event
// records, fetched incrementally, the rows that pass the layer and severity
// filters, the per-severity counts, the cell texts and the sort. The records are
// copied out of the event manager under its lock (never lent), so the engine's
// thread may raise, overwrite or reset events meanwhile. GUI thread only.

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "basekit/Address.h"
#include "probecore/include/EventLog.h"

class IEventManager;

// A port of an event: "8,080"; "N/A" for 0.
wxString EventPortText(uint16_t port);
// The severity index of a flag (its lowest set bit: 0 Informational to 3 Severe);
// flags without such a bit count as Informational.
int EventSeverityIndex(uint32_t severity);

// Names an address for the address columns.
using EventAddressNamer = std::function<wxString(const Address&)>;

class EventLogRows {
public:
    enum { COLUMN_COUNT = 9 };
    enum { LAYER_ALL = 3 };

    // What a fetch changed in the rows, to be told to the list in this order.
    struct Change {
        bool changed = false;           // anything at all
        bool rebuilt = false;           // the rows were made anew: the list shows them afresh
        std::vector<unsigned> removed;  // else: rows gone (ascending, numbered before the removal)
        size_t appended = 0;            // then: rows added at the end
    };

    // events: the engine's event manager, not owned, may be null (nothing is ever shown).
    explicit EventLogRows(IEventManager* events);
    ~EventLogRows();
    EventLogRows(const EventLogRows&) = delete;
    EventLogRows& operator=(const EventLogRows&) = delete;

    // Takes in the events raised since the last fetch. Nothing is copied while the
    // event total and the newest time stay as seen. Events the log has overwritten
    // since are dropped (the view holds what the log holds); a total below the one
    // seen (the log was reset) empties the view and reads everything again.
    Change Fetch();
    // Makes the rows anew from the held records in held order, with the counts.
    void Rebuild();
    // Forgets every record, count and time seen.
    void Clear();

    // 0 application, 1 net/transport, 2 physical, 3 all; anything else is all.
    // Rebuilds.
    void SetLayer(int layer);
    int GetLayer() const { return m_layer; }
    // Severity bits shown (1, 2, 4, 8). Rebuilds; the counts do not change.
    void SetSeverityMask(uint32_t mask);
    uint32_t GetSeverityMask() const { return m_mask; }

    size_t HeldCount() const { return m_held.size(); }
    size_t RowCount() const { return m_rows.size(); }
    // The record of a row; null beyond the rows.
    const EventLog* Row(size_t row) const;
    // Held records of the chosen layer with the severity of that index (0 to 3),
    // whatever the mask; and their sum, every severity of the layer.
    uint64_t Count(int severityIndex) const;
    uint64_t Total() const;

    // The text of a cell (columns 1 to 8; the severity column 0 has none).
    static wxString CellText(const EventLog& record, int column, const EventAddressNamer& namer);
    // Sorts the held records stably by a column's key, then rebuilds. namer given:
    // the address columns 3 and 5 sort by the names it gives (each named once),
    // else by the raw address bytes. False for a column without a key.
    bool Sort(int column, bool descending, const EventAddressNamer* namer);

private:
    struct Held {
        uint32_t number;  // the event manager's number of the event
        EventLog record;
    };
    bool Shown(const Held& held) const;
    void CountIn(const Held& held, int step);

    IEventManager* m_events;
    std::vector<std::unique_ptr<Held>> m_held;  // in fetch (or last sort) order
    std::vector<const Held*> m_rows;
    uint32_t m_next = 0;      // number of the next event to fetch
    uint64_t m_lastTime = 0;  // newest event time seen
    int m_layer = LAYER_ALL;
    uint32_t m_mask = 15;
    std::array<uint64_t, 4> m_counts{};
};
