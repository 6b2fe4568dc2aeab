/*
 * Keeps a local copy of the event log and derives the visible rows from it. m_held owns the copied
 * records, while m_rows points at those that pass both filters; each change to one has to keep the
 * other in step. Fetch extends both and drops what the log has overwritten, whereas a filter
 * change or a sort goes through Rebuild, which derives rows and counts from m_held again. m_next
 * and m_lastTime remember how far the log was read, and clearing them makes the next fetch read
 * from the start.
 */
#include "gui/events/EventLogRows.h"

#include <algorithm>
#include <map>

#include "basekit/VaeUtil.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/SharedHelpers.h"
#include "probecore/include/IEventManager.h"

wxString EventPortText(uint16_t port) {
    return port == 0 ? wxString("N/A") : FormatInt(port);
}

// The index is the number of zero bits below the lowest set one: 4 gives 2, and 12 also gives 2. A
// flag of 16 gives 4, which is out of range and becomes 0.
int EventSeverityIndex(uint32_t severity) {
    const int index = VaeUtil::ZeroBitsOnRight(severity);
    return index <= 3 ? index : 0;
}

EventLogRows::EventLogRows(IEventManager* events) : m_events(events) {}

EventLogRows::~EventLogRows() = default;

EventLogRows::Change EventLogRows::Fetch() {
    Change change;
    if (m_events == nullptr) {
        return change;
    }
    EventLogBatch batch;
    m_events->CopyEventsSince(m_next, batch);
    // Numbers start at 0, so m_next is at once the next number to read and the total last seen.
    // The time is compared too, since a log reset and refilled to the same total would otherwise
    // look unchanged.
    if (batch.total == m_next && batch.lastTime == m_lastTime) {
        return change;
    }
    change.changed = true;
    // Fewer events than seen, or as many with another newest time: the log was
    // reset meanwhile, and every held record is gone from it.
    if (batch.total <= m_next) {
        // The first batch was picked by the old number, so it is read again from 0. Having seen 50
        // events and now finding a total of 20, the view drops its records and takes what the log
        // holds.
        Clear();
        m_events->CopyEventsSince(0, batch);
        change.rebuilt = true;
    }
    m_lastTime = batch.lastTime;

    // What the log overwrote since goes (a full log in overwrite mode): the view
    // keeps what the log keeps, and its new events are shown at the end.
    if (!change.rebuilt && !m_held.empty()) {
        // A sort may have scattered the oldest events, so every row is tested and not just the
        // first ones. The positions are noted before anything is erased.
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row]->number < batch.oldest) {
                change.removed.push_back(static_cast<unsigned>(row));
            }
        }
        // The rows go before the records: m_rows points into m_held, and this test would read
        // freed records the other way round.
        std::erase_if(m_rows, [&](const Held* held) { return held->number < batch.oldest; });
        std::erase_if(m_held, [&](const std::unique_ptr<Held>& held) {
            if (held->number >= batch.oldest) {
                return false;
            }
            CountIn(*held, -1);
            return true;
        });
    }

    // If the log overwrote events before they were fetched, numbering skips them: with m_next 10
    // and oldest 15, the first record copied is number 15.
    uint32_t number = std::max(m_next, batch.oldest);
    for (EventLog& record : batch.records) {
        // Each record gets its own allocation, so the pointers in m_rows stay valid when m_held
        // grows or is sorted.
        m_held.push_back(std::make_unique<Held>(Held{number++, std::move(record)}));
        CountIn(*m_held.back(), +1);
        if (Shown(*m_held.back())) {
            m_rows.push_back(m_held.back().get());
            ++change.appended;
        }
    }
    m_next = batch.total;
    return change;
}

// A record needs only one of its severity bits in the mask to be shown, so a mask of 0 hides
// everything.
bool EventLogRows::Shown(const Held& held) const {
    return (m_layer == LAYER_ALL || static_cast<uint32_t>(m_layer) == held.record.layer) &&
           (held.record.severity & m_mask) != 0;
}

// Applies the layer filter but not the severity mask, so a hidden severity still shows its count.
void EventLogRows::CountIn(const Held& held, int step) {
    if (m_layer != LAYER_ALL && static_cast<uint32_t>(m_layer) != held.record.layer) {
        return;
    }
    for (int bit = 0; bit < 4; ++bit) {
        if (held.record.severity & (1u << bit)) {
            // The counts are unsigned; adding -1 wraps around and so takes one off. This holds as
            // long as a record is counted out under the same layer it was counted in, which
            // Rebuild ensures by recounting.
            m_counts[bit] += step;
        }
    }
}

void EventLogRows::Rebuild() {
    m_rows.clear();
    m_counts.fill(0);
    for (const std::unique_ptr<Held>& held : m_held) {
        CountIn(*held, +1);
        if (Shown(*held)) {
            m_rows.push_back(held.get());
        }
    }
}

void EventLogRows::Clear() {
    m_rows.clear();
    m_held.clear();
    m_counts.fill(0);
    m_next = 0;
    m_lastTime = 0;
}

void EventLogRows::SetLayer(int layer) {
    // A negative index, such as that of a choice with no selection, also ends up as all layers.
    m_layer = layer >= 0 && layer < LAYER_ALL ? layer : LAYER_ALL;
    Rebuild();
}

void EventLogRows::SetSeverityMask(uint32_t mask) {
    m_mask = mask;
    Rebuild();
}

const EventLog* EventLogRows::Row(size_t row) const {
    return row < m_rows.size() ? &m_rows[row]->record : nullptr;
}

uint64_t EventLogRows::Count(int severityIndex) const {
    return severityIndex >= 0 && severityIndex < 4 ? m_counts[severityIndex] : 0;
}

uint64_t EventLogRows::Total() const {
    return m_counts[0] + m_counts[1] + m_counts[2] + m_counts[3];
}

wxString EventLogRows::CellText(const EventLog& record, int column, const EventAddressNamer& namer) {
    switch (column) {
        case 1:
            return ProseToWxString(VaeUtil::ToAbsTimeString(record.timestamp, 1));
        case 2:
            return ToDisplayText(record.description);
        case 3:
            return namer(record.srcAddress);
        case 4:
            return EventPortText(record.srcPort);
        case 5:
            return namer(record.dstAddress);
        case 6:
            return EventPortText(record.dstPort);
        case 7:
            return record.GetTypeName();
        case 8:
            return record.GetLayerName();
        default:
            return wxString();
    }
}

namespace {

// Raw address bytes as an unsigned byte string: a prefix sorts first.
bool BytesLess(const Address& a, const Address& b) {
    return std::lexicographical_compare(a.bytes.data(), a.bytes.data() + a.bytes.size(), b.bytes.data(),
                                        b.bytes.data() + b.bytes.size());
}

}  // namespace

bool EventLogRows::Sort(int column, bool descending, const EventAddressNamer* namer) {
    using Less = std::function<bool(const Held&, const Held&)>;
    Less less;
    // Names are looked up once per record, not per comparison.
    std::map<const Held*, wxString> names;
    if (namer != nullptr && (column == 3 || column == 5)) {
        for (const std::unique_ptr<Held>& held : m_held) {
            // The record's address is the key. Sorting moves only the owning pointers, so the keys
            // stay right and the comparison below finds each name already present.
            names[held.get()] = (*namer)(column == 3 ? held->record.srcAddress : held->record.dstAddress);
        }
        less = [&names](const Held& a, const Held& b) { return names[&a].compare(names[&b]) < 0; };
    } else {
        switch (column) {
            case 0:
                less = [](const Held& a, const Held& b) { return a.record.severity < b.record.severity; };
                break;
            case 1:
                less = [](const Held& a, const Held& b) { return a.record.timestamp < b.record.timestamp; };
                break;
            case 2:
                less = [](const Held& a, const Held& b) {
                    return a.record.description < b.record.description;
                };
                break;
            case 3:
                less = [](const Held& a, const Held& b) {
                    return BytesLess(a.record.srcAddress, b.record.srcAddress);
                };
                break;
            case 4:
                less = [](const Held& a, const Held& b) { return a.record.srcPort < b.record.srcPort; };
                break;
            case 5:
                less = [](const Held& a, const Held& b) {
                    return BytesLess(a.record.dstAddress, b.record.dstAddress);
                };
                break;
            case 6:
                less = [](const Held& a, const Held& b) { return a.record.dstPort < b.record.dstPort; };
                break;
            case 7:
                less = [](const Held& a, const Held& b) { return a.record.type < b.record.type; };
                break;
            case 8:
                less = [](const Held& a, const Held& b) { return a.record.layer < b.record.layer; };
                break;
            default:
                // Leaves before anything is touched, so the rows keep their order.
                return false;
        }
    }
    std::stable_sort(m_held.begin(), m_held.end(),
                     [&](const std::unique_ptr<Held>& a, const std::unique_ptr<Held>& b) {
                         // Descending swaps the arguments instead of reversing the result, so
                         // records with equal keys keep their earlier order in both directions.
                         return descending ? less(*b, *a) : less(*a, *b);
                     });
    // m_rows still has the old order until it is derived again. Events fetched later are appended
    // at the end, not sorted in.
    Rebuild();
    return true;
}
