// The event texts and the stable text sort of the event lists: no window needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/events/EventListModel.h"
#include "gui/events/PktEventListModel.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/EventLog.h"
#include "probecore/include/PacketEvent.h"

namespace {

// Checks the texts the event lists show, using records built in memory, so no event manager or
// configuration is involved. The first two tests compare single values and whole cells, including
// out-of-range input, and the last sorts row pointers twice in a row, the second sort starting
// from the first one's result.
TEST(EventTexts, SeverityKindAndLayerTexts) {
    // The lowest set bit decides: 6 is 2 + 4, so it reads as Minor, index 1. The index isn't
    // limited to the four names: 16 gives 4 and 0 gives 32, both with an empty text.
    const struct {
        uint32_t severity;
        const char* text;
        int index;
    } kSeverities[] = {{1, "Informational", 0}, {2, "Minor", 1}, {4, "Major", 2}, {8, "Severe", 3},
                       {6, "Minor", 1},         {16, "", 4},     {0, "", 32}};
    for (const auto& c : kSeverities) {
        EXPECT_EQ(SeverityText(c.severity), c.text) << c.severity;
        EXPECT_EQ(SeverityIndex(c.severity), c.index) << c.severity;
    }
    ActionExecute own(L"/usr/bin/logger", L"%d");
    EXPECT_EQ(ActionKindText(ACTION_KIND_GLOBAL, &own), "Global Action");
    EXPECT_EQ(ActionKindText(ACTION_KIND_NONE, nullptr), "No Action");
    EXPECT_EQ(ActionKindText(ACTION_KIND_OWN, nullptr), "Own Action");
    // With an action present its description replaces the generic "Own Action", which remains only
    // for a null pointer.
    EXPECT_EQ(ActionKindText(ACTION_KIND_OWN, &own), own.GetDescription());
    EXPECT_EQ(ActionKindText(7, &own), "");
    EventLog record;
    record.type = EVENT_STATISTIC;
    record.layer = 7;
    EXPECT_EQ(EventKindText(record), "Statistic");
    EXPECT_EQ(LayerText(record), "Physical Layer");
    record.type = 9;
    EXPECT_EQ(EventKindText(record), "Advanced");
    EXPECT_EQ(LayerText(1u), "Net/Transport Layer");
}

TEST(EventTexts, PacketCellTexts) {
    PacketEvent event;
    // The action kind is left at its default, which the row shows as "Global Action".
    event.name = L"Port scan";
    event.severity = 4;
    event.belongsTo = 5;  // out of range: shown as the physical layer
    event.enable = false;
    const std::vector<wxString> expected = {"0", "Port scan", "Major", "Physical Layer", "Global Action", ""};
    for (unsigned column = 0; column < expected.size(); ++column) {
        EXPECT_EQ(PktEventListModel::CellText(event, column), expected[column]) << column;
    }
}

// Equal texts keep their order in both directions; severities sort by name.
TEST(EventTexts, TextSortIsStable) {
    struct Row {
        wxString text;
        int id;
    };
    std::vector<Row> rows = {{"Minor", 0}, {"Severe", 1}, {"Informational", 2}, {"Minor", 3}, {"Major", 4}};
    std::vector<Row*> order;
    for (Row& row : rows) {
        // These pointers go into rows, so rows must not grow from here on.
        order.push_back(&row);
    }
    auto ids = [&] {
        std::vector<int> out;
        for (const Row* row : order) {
            out.push_back(row->id);
        }
        return out;
    };
    const std::function<wxString(const Row*)> text = [](const Row* row) { return row->text; };
    SortRowsByText<Row>(order, false, text);
    EXPECT_EQ(ids(), (std::vector<int>{2, 4, 0, 3, 1}));
    // Ids 0 and 3 are both Minor and stay in that order; merely reversing the ascending result
    // would put 3 first.
    SortRowsByText<Row>(order, true, text);
    EXPECT_EQ(ids(), (std::vector<int>{1, 0, 3, 4, 2}));
}

}  // namespace
