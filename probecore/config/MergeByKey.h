#pragma once

// The one merge of a file's entries into a list whose entries are known by a key (a
// filter, graph or event name, a name-table address): what an import does with an
// exchange file, and what a component's load does with its own file (merged into an
// empty list), so both keep exactly the same entries. Included only by the
// components' .cpp files.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "basekit/ProcessHashKey.h"
#include "probecore/include/EditableName.h"
#include "probecore/include/ImportCounts.h"

// The position in a list of each key, for a merge: open addressing over the keys'
// hashes, the keys themselves left in the list (a key copied into a map of its own
// for each entry cost more than the rest of a large merge). Holds up to the count
// it was made for. The hashes are keyed by the process's secret
// (ProcessKeyedHash): a file cannot choose keys that crowd a few slots and make
// each probe walk the whole table.
class KeyPositions {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    explicit KeyPositions(size_t count) {
        size_t slots = 16;
        while (slots < 2 * count) {
            slots *= 2;
        }
        m_slots.assign(slots, Slot());
    }

    static size_t Hash(std::wstring_view key) { return ProcessKeyedHash(key); }

    void Add(std::wstring_view key, size_t position) { Add(Hash(key), position); }

    // Records position under hash, which no earlier Add gave an equal key.
    void Add(size_t hash, size_t position) {
        size_t at = hash & (m_slots.size() - 1);
        while (m_slots[at].position != 0) {
            at = (at + 1) & (m_slots.size() - 1);
        }
        m_slots[at] = {hash, position + 1};
    }

    // The position of key (of hash Hash(key)), keyAt(position) giving the key stored
    // there; npos when no Add has it.
    template <class KeyAt>
    size_t Find(std::wstring_view key, size_t hash, KeyAt keyAt) const {
        for (size_t at = hash & (m_slots.size() - 1); m_slots[at].position != 0;
             at = (at + 1) & (m_slots.size() - 1)) {
            if (m_slots[at].hash == hash && std::wstring_view(keyAt(m_slots[at].position - 1)) == key) {
                return m_slots[at].position - 1;
            }
        }
        return npos;
    }

private:
    struct Slot {
        size_t hash = 0;
        size_t position = 0;  // one past the position; 0 for an empty slot
    };
    std::vector<Slot> m_slots;
};

// Merges from into list in the file's order, counting into counts what became of
// each entry:
// - one that editable(entry) refuses (what the list's editor would not take) is
//   counted invalid and stays in from;
// - one whose key (keyOf(entry), a std::wstring or a reference to one) the list
//   holds replaces that entry through replace(stored, entry), which may take entry's
//   content; replacing takes no room, so it happens also in a full list. A key the
//   file repeats is so added once and then replaced: the last one stays, also over
//   an entry this merge appended;
// - one with a new key is appended while the list holds fewer than limit entries
//   (moved out of from, leaving Item() there: a pointer is then null, so from no
//   longer owns it), and appended(stored) is called with it where it now stands;
//   past the limit it is refused and stays in from, and full() is called at the
//   first refusal (to log it).
// Each entry of from that is not kept, or a later one replaced, is named in
// counts.leftOut while it holds fewer than kLeftOutNamed.
// take(entry) is called with an entry of from just before it is stored, by replace or
// by appending (a caller that holds part of its entries apart completes them there).
// A caller that keeps a structure beside the list (an index by key) updates it in
// replace and appended, the two places where the list changes.
// A refused entry whose name (nameOf(entry)) holds a character no name may hold is
// named with that character and its position (the first, as its editor names it).
// MergeByKey: for a list whose entries are known by their name.
template <class Item, class KeyOf, class NameOf, class Editable, class Take, class Replace, class Appended,
          class Full>
void MergeNamedByKey(std::vector<Item>& list, std::vector<Item>& from, size_t limit, ImportCounts& counts,
                     KeyOf keyOf, NameOf nameOf, Editable editable, Take take, Replace replace,
                     Appended appended, Full full) {
    // Only the list's keys are held, and it grows no further than limit.
    KeyPositions positions(std::min(list.size() + from.size(), std::max(limit, list.size())));
    for (size_t i = 0; i < list.size(); ++i) {
        positions.Add(keyOf(list[i]), i);
    }
    const size_t before = list.size();
    const auto leftOut = [&counts](const std::wstring& key, LeftOutEntry::Why why) {
        if (counts.leftOut.size() < kLeftOutNamed) {
            counts.leftOut.push_back({key, why});
        }
    };
    const auto refusedName = [&](const Item& entry) {
        if (counts.leftOut.size() >= kLeftOutNamed) {
            return;
        }
        LeftOutEntry named{keyOf(entry), LeftOutEntry::refused};
        const auto& name = nameOf(entry);
        size_t at = 0;
        if (CheckEditableName(name, name.size(), &at) == NameRefusal::HiddenCharacter) {
            named.character = static_cast<char32_t>(name[at]);
            named.position = at + 1;
        }
        counts.leftOut.push_back(std::move(named));
    };
    bool refused = false;
    for (Item& entry : from) {
        if (!editable(entry)) {
            ++counts.invalid;
            // A list of pointers may hold a null one: an entry without a name.
            if constexpr (std::is_pointer_v<Item>) {
                if (entry == nullptr) {
                    leftOut(std::wstring(), LeftOutEntry::refused);
                    continue;
                }
            }
            refusedName(entry);
            continue;
        }
        // A key kept by reference where keyOf gives one: copied only where it is stored.
        const auto& key = keyOf(entry);
        const size_t hash = KeyPositions::Hash(key);
        const size_t stored = positions.Find(key, hash, [&](size_t at) -> decltype(auto) { return keyOf(list[at]); });
        if (stored != KeyPositions::npos) {
            if (stored >= before) {
                leftOut(key, LeftOutEntry::repeated);
            }
            take(entry);
            replace(list[stored], entry);
            ++counts.replaced;
        } else if (list.size() >= limit) {
            leftOut(key, LeftOutEntry::full);
            ++counts.refused;
            if (!refused) {
                refused = true;
                full();
            }
        } else {
            positions.Add(hash, list.size());
            take(entry);
            // Room first: when it cannot be had, entry (an owned pointer) stays in from,
            // whose owner frees it.
            if (list.size() == list.capacity()) {
                list.reserve(std::max<size_t>(4, list.size() * 2));
            }
            list.push_back(std::exchange(entry, Item()));
            appended(list.back());
            ++counts.added;
        }
    }
}

template <class Item, class KeyOf, class Editable, class Replace, class Appended, class Full>
void MergeByKey(std::vector<Item>& list, std::vector<Item>& from, size_t limit, ImportCounts& counts,
                KeyOf keyOf, Editable editable, Replace replace, Appended appended, Full full) {
    MergeNamedByKey(
        list, from, limit, counts, keyOf, keyOf, editable, [](Item&) {}, replace, appended, full);
}

// What a load of a component's own file left out of it, as the merge into an empty
// list counted: entries refused as invalid or past the limit, and earlier entries of
// a key the file repeats.
inline size_t CountLeftOut(const ImportCounts& counts) {
    return counts.invalid + counts.refused + counts.replaced;
}
