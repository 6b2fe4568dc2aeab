#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "probecore/engine/ThreadDoAction.h"

using namespace actiontest;

namespace {

EventLog Record(const std::wstring& description) {
    EventLog record;
    record.description = description;
    return record;
}

TEST(ThreadDoActionTest, RunsInQueueOrderWithItsOwnCopies) {
    auto seen = std::make_shared<Seen>();
    ThreadDoAction thread(10);
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(ThreadDoAction::StopRequested());  // not on an action thread
    for (const wchar_t* name : {L"one", L"two", L"three"}) {
        // The request keeps the action and a copy of the record: both go away here.
        auto action = std::make_shared<ProbeAction>(seen, true);
        EventLog record = Record(name);
        EXPECT_TRUE(thread.Enqueue(action, &record));
        record.description = L"changed";
    }
    ASSERT_TRUE(WaitUntil([&] { return seen->Count() == 3; }));
    EXPECT_EQ(seen->Runs(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(ThreadDoActionTest, ActionsThatReadNoRecordGetNone) {
    auto seen = std::make_shared<Seen>();
    ThreadDoAction thread(4);
    ASSERT_TRUE(thread.Start());
    const EventLog record = Record(L"event");
    EXPECT_TRUE(thread.Enqueue(std::make_shared<ProbeAction>(seen, false), &record));
    EXPECT_TRUE(thread.Enqueue(std::make_shared<ProbeAction>(seen, true), nullptr));
    ASSERT_TRUE(WaitUntil([&] { return seen->Count() == 2; }));
    EXPECT_EQ(seen->Runs(), (std::vector<std::string>{"null", "null"}));
}

TEST(ThreadDoActionTest, AFullRingDropsNewRequests) {
    const struct {
        int capacity;
        int kept;
    } kCases[] = {{2, 2}, {1, 1}, {0, 1}, {-5, 1}};
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.capacity);
        auto seen = std::make_shared<Seen>();
        seen->gateOpen = false;
        ThreadDoAction thread(row.capacity);
        EXPECT_EQ(thread.GetCapacity(), row.kept);
        ASSERT_TRUE(thread.Start());
        auto action = std::make_shared<ProbeAction>(seen, true);
        // The first request runs and holds its slot until it has finished.
        const EventLog first = Record(L"0");
        ASSERT_TRUE(thread.Enqueue(action, &first));
        ASSERT_TRUE(WaitUntil([&] { return seen->running == 1; }));
        int accepted = 1;
        for (int i = 1; i < 5; ++i) {
            const EventLog record = Record(std::to_wstring(i));
            accepted += thread.Enqueue(action, &record) ? 1 : 0;
        }
        EXPECT_EQ(accepted, row.kept);
        seen->gateOpen = true;
        ASSERT_TRUE(WaitUntil([&] { return seen->Count() == static_cast<size_t>(row.kept) && seen->running == 0; }));
        std::vector<std::string> expected;
        for (int i = 0; i < row.kept; ++i) {
            expected.push_back(std::to_string(i));
        }
        EXPECT_EQ(seen->Runs(), expected);
        // Freed slots take requests again. The last action has returned, but its slot is freed
        // after that on the action thread: a refused request is not queued, so try until one is.
        const EventLog later = Record(L"later");
        EXPECT_TRUE(WaitUntil([&] { return thread.Enqueue(action, &later); }));
        ASSERT_TRUE(WaitUntil([&] { return seen->Count() == static_cast<size_t>(row.kept) + 1; }));
    }
}

TEST(ThreadDoActionTest, StopEndsTheRunningActionAndDropsThePendingOnes) {
    auto seen = std::make_shared<Seen>();
    seen->gateOpen = false;
    auto action = std::make_shared<ProbeAction>(seen, true);
    {
        ThreadDoAction thread(5);
        ASSERT_TRUE(thread.Start());
        for (const wchar_t* name : {L"running", L"pending", L"pending too"}) {
            const EventLog record = Record(name);
            ASSERT_TRUE(thread.Enqueue(action, &record));
        }
        ASSERT_TRUE(WaitUntil([&] { return seen->running == 1; }));
        LogCapture log;
        thread.Stop();  // returns: the running action saw the stop
        EXPECT_EQ(seen->running, 0);
        // The two never run are on record, once.
        EXPECT_TRUE(Contains(log.Text(), "Action thread stopped: 2 queued action request(s) dropped"))
            << log.Text();
        thread.Stop();
        EXPECT_EQ(log.Text().find("dropped"), log.Text().rfind("dropped")) << log.Text();
        EXPECT_EQ(action.use_count(), 1);  // the queue let go of every request
        const EventLog record = Record(L"after stop");
        EXPECT_FALSE(thread.Enqueue(action, &record));
        thread.Stop();  // a second stop is harmless, as is the destructor's
    }
    EXPECT_EQ(seen->Runs(), std::vector<std::string>{"running"});
}

}  // namespace
