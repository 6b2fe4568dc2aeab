// RecordCursor and its append loop over a list the test fills and clears as the
// engine does: records are never read once the list was cleared since they were
// held, the loop appends only what the list added, a record not yet published
// ends the append, and a refill after a reset is told as one.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "gui/base/RecordCursor.h"

namespace {

struct Item {
    int value = 0;
};

// A list as the engine keeps one: records by index, a count, and a generation
// that moves when it is cleared. Records are kept after a clear (never listed
// again), so a cursor that still handed one out would hand out a live pointer
// the test can recognise.
class ItemList {
public:
    void Add(int value) {
        m_items.push_back(Item{value});
        m_listed.push_back(&m_items.back());
    }
    void Clear() {
        m_listed.clear();
        ++m_generation;
    }
    // The record at i reads null, as one counted but not yet published.
    void Unpublish(uint32_t i) { m_hidden = i; }

    uint32_t GetResetGeneration() const { return m_generation; }
    uint32_t GetCount() const { return static_cast<uint32_t>(m_listed.size()); }
    const Item* GetItem(uint32_t i) const {
        ++m_reads;
        return i < m_listed.size() && i != m_hidden ? m_listed[i] : nullptr;
    }
    int Reads() const { return m_reads; }

private:
    std::deque<Item> m_items;
    std::vector<const Item*> m_listed;
    uint32_t m_generation = 7;
    uint32_t m_hidden = UINT32_MAX;
    mutable int m_reads = 0;
};

using Cursor = RecordCursor<const Item, ItemList>;

std::vector<int> Values(const Cursor& cursor) {
    std::vector<int> values;
    for (size_t i = 0; i < cursor.Count(); ++i) {
        values.push_back(cursor.At(i) != nullptr ? cursor.At(i)->value : -1);
    }
    return values;
}

}  // namespace

TEST(RecordCursor, AHeldRecordIsNeverHandedOutOnceTheListWasCleared) {
    ItemList list;
    list.Add(1);
    list.Add(2);
    Cursor cursor(&list);
    cursor.AppendFromList();
    ASSERT_EQ(Values(cursor), (std::vector<int>{1, 2}));
    Cursor one = cursor.Only(1);
    ASSERT_EQ(one.Count(), 1u);
    EXPECT_EQ(one.At(0)->value, 2);
    EXPECT_EQ(cursor.Only(5).Count(), 0u) << "past the records: none";

    list.Clear();
    list.Add(3);
    EXPECT_FALSE(cursor.Current());
    EXPECT_EQ(cursor.Count(), 2u) << "held until the next Sync";
    EXPECT_EQ(Values(cursor), (std::vector<int>{-1, -1})) << "but none handed out";
    EXPECT_EQ(one.At(0), nullptr) << "a single record keeps the generation it was read in";
    EXPECT_EQ(cursor.Only(0).Count(), 0u) << "none is taken out of a stale cursor";
    EXPECT_TRUE(cursor.Records().empty()) << "a stale cursor gives no records to sort";

    // A cursor made after the clear reads the new record; one of no list never goes stale.
    Cursor fresh(&list);
    fresh.AppendFromList();
    EXPECT_EQ(Values(fresh), std::vector<int>{3});
    Cursor none(nullptr);
    EXPECT_TRUE(none.Current());
    EXPECT_FALSE(none.AppendFromList().restarted);
    EXPECT_EQ(none.Count(), 0u);
}

TEST(RecordCursor, TheLoopAppendsWhatTheListAddedAndStartsOverAfterAClear) {
    ItemList list;
    Cursor cursor(&list);
    for (int i = 0; i < 3; ++i) {
        list.Add(10 + i);
    }
    RecordsAppended appended = cursor.AppendFromList();
    EXPECT_FALSE(appended.restarted);
    EXPECT_EQ(appended.count, 3u);
    EXPECT_TRUE(appended.refilled) << "the first records of an empty cursor";

    // Only the new records are read, after the ones held.
    list.Add(13);
    const int reads = list.Reads();
    appended = cursor.AppendFromList();
    EXPECT_EQ(appended.count, 1u);
    EXPECT_FALSE(appended.refilled);
    EXPECT_EQ(list.Reads() - reads, 1);
    EXPECT_EQ(Values(cursor), (std::vector<int>{10, 11, 12, 13}));
    appended = cursor.AppendFromList();
    EXPECT_EQ(appended.count, 0u);
    EXPECT_FALSE(appended.refilled);

    // A record counted but not yet published ends the append there; it and the
    // ones after it come at the next call, in the list's order.
    list.Add(14);
    list.Add(15);
    list.Unpublish(4);
    appended = cursor.AppendFromList();
    EXPECT_EQ(appended.count, 0u);
    list.Unpublish(UINT32_MAX);
    appended = cursor.AppendFromList();
    EXPECT_EQ(appended.count, 2u);
    EXPECT_EQ(Values(cursor), (std::vector<int>{10, 11, 12, 13, 14, 15}));

    // Cleared and refilled with as many again before the cursor looks: the
    // generation tells, not the count, and the records held are dropped unread.
    list.Clear();
    for (int i = 0; i < 6; ++i) {
        list.Add(20 + i);
    }
    const int before = list.Reads();
    appended = cursor.AppendFromList();
    EXPECT_TRUE(appended.restarted);
    EXPECT_TRUE(appended.refilled);
    EXPECT_EQ(appended.count, 6u);
    EXPECT_EQ(list.Reads() - before, 6) << "each new record read once";
    EXPECT_EQ(Values(cursor), (std::vector<int>{20, 21, 22, 23, 24, 25}));

    // Cleared and still empty: restarted, nothing appended, nothing to sort.
    list.Clear();
    appended = cursor.AppendFromList();
    EXPECT_TRUE(appended.restarted);
    EXPECT_FALSE(appended.refilled);
    EXPECT_EQ(cursor.Count(), 0u);
}

TEST(RecordCursor, TheLoopTakesAnyCountTheCallerGives) {
    ItemList list;
    for (int i = 0; i < 4; ++i) {
        list.Add(i);
    }
    struct Case {
        uint64_t count;
        size_t held;
    };
    // A statistic's count may exceed what is listed, or every index there is:
    // the loop stops at the first record it cannot have.
    const Case cases[] = {{0, 0}, {2, 2}, {4, 4}, {5, 4}, {std::numeric_limits<uint64_t>::max(), 4}};
    for (const Case& c : cases) {
        Cursor cursor(&list);
        const RecordsAppended appended = cursor.Append(c.count, [&list](uint32_t i) { return list.GetItem(i); });
        EXPECT_EQ(appended.count, c.held) << c.count;
        EXPECT_EQ(cursor.Count(), c.held) << c.count;
    }
    // Indices reach the callback as the list's 32-bit indices, from the count held.
    Cursor cursor(&list);
    cursor.Append(2, [&list](uint32_t i) { return list.GetItem(i); });
    std::vector<uint32_t> asked;
    cursor.Append(4, [&](uint32_t i) {
        asked.push_back(i);
        return list.GetItem(i);
    });
    EXPECT_EQ(asked, (std::vector<uint32_t>{2, 3}));
}
