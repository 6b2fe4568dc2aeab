// The five list views over the engine's tables: what they hand out, the disabled
// tables, and a view read on another thread while packets arrive.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "StatsTestSupport.h"
#include "probecore/stats/HostListLocal.h"
#include "probecore/stats/MatrixListLocal.h"
#include "probecore/stats/VlanListLocal.h"

using namespace statstest;

namespace {

constexpr uint8_t X = 1, Y = 2, Z = 3, W = 4;

void Send(VaEngine& engine, uint8_t src, uint8_t dst, uint64_t time, uint16_t vlan = ConstructFrame::kNoVlan) {
    ConstructFrame frame = TableFrame(src, dst, time);
    frame.vlanId = vlan;
    engine.Process(frame);
}

}  // namespace

TEST(ListViewTest, MatrixViewsAppendAHostsConversationsAndReplaceWithAll) {
    auto engine = PhysicalEngine();
    Send(*engine, X, Y, 1);
    Send(*engine, Y, Z, 2);
    Send(*engine, Z, W, 3);
    const PhyMatrixListLocal view(engine->GetPhysical().GetPhyMatrixList());
    ASSERT_EQ(view.GetCount(), 3u);

    std::vector<const PHY_MATRIX*> items{view.GetItem(2)};
    view.GetHostItems(Mac(Y), items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], view.GetItem(2));
    EXPECT_EQ(items[1], view.GetItem(0));
    EXPECT_EQ(items[2], view.GetItem(1));
    view.GetHostItems(Mac(9), items);
    EXPECT_EQ(items.size(), 3u);

    view.GetAllItems(items);
    EXPECT_EQ(items, (std::vector<const PHY_MATRIX*>{view.GetItem(0), view.GetItem(1), view.GetItem(2)}));
    EXPECT_EQ(view.GetLastUpdateTime(), 3u);

    engine->Clear();
    items.assign(10, nullptr);
    view.GetAllItems(items);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(view.GetCount(), 0u);
    EXPECT_EQ(view.GetLastUpdateTime(), 0u);
}

TEST(ListViewTest, HostAndVlanViewsReadTheirTables) {
    auto engine = PhysicalEngine(1);
    Send(*engine, X, X, 5, 7);
    Send(*engine, Y, Y, 31 * kSecond + 5, 8);  // recycles X's record
    const PhyHostListLocal hosts(engine->GetPhysical().GetPhyHostList());
    ASSERT_EQ(hosts.GetCount(), 1u);
    EXPECT_EQ(hosts.GetItem(0)->address.Load(), Mac(Y));
    EXPECT_EQ(hosts.GetLastUpdateTime(), 31 * kSecond + 5);
    EXPECT_EQ(hosts.GetRecycleTime(), 31 * kSecond + 5);
    EXPECT_EQ(hosts.GetItem(1), nullptr);

    const VlanListLocal vlans(engine->GetPhysical().GetVlanList());
    ASSERT_EQ(vlans.GetCount(), 2u);
    EXPECT_EQ(vlans.GetItem(0)->vlanId, 7u);
    EXPECT_EQ(vlans.GetItem(1)->vlanId, 8u);
    EXPECT_EQ(vlans.GetLastUpdateTime(), 31 * kSecond + 5);
}

// A reader that keeps records across calls tells a clear of the table by its
// reset generation, which moves with each clear and with nothing else, also when
// the table fills again to as many records as before.
TEST(ListViewTest, EachClearMovesTheResetGenerationOfEveryView) {
    auto engine = PhysicalEngine();
    const PhyHostListLocal hosts(engine->GetPhysical().GetPhyHostList());
    const PhyMatrixListLocal pairs(engine->GetPhysical().GetPhyMatrixList());
    const VlanListLocal vlans(engine->GetPhysical().GetVlanList());
    auto generations = [&] {
        return std::vector<uint32_t>{hosts.GetResetGeneration(), pairs.GetResetGeneration(),
                                     vlans.GetResetGeneration()};
    };
    Send(*engine, X, Y, 1, 7);
    const std::vector<uint32_t> first = generations();
    Send(*engine, Y, Z, 2, 8);
    EXPECT_EQ(generations(), first) << "new records leave it alone";
    for (uint32_t clears = 1; clears <= 2; ++clears) {
        engine->Clear();
        Send(*engine, X, Y, 3, 7);
        Send(*engine, Y, Z, 4, 8);
        ASSERT_EQ(hosts.GetCount(), 3u) << "as many hosts as before the clear";
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(generations()[i], first[i] + clears) << "view " << i << ", clear " << clears;
        }
    }
    const PhyHostListLocal none(nullptr);
    EXPECT_EQ(none.GetResetGeneration(), 0u) << "a disabled table";
}

TEST(ListViewTest, ADisabledTableReadsEmptyForTheEngineLife) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    engine.GetPhysical().options = PhysicalOptions{true, true, false, 500, false, 5000, false, 5000};
    engine.Initialize();
    const VlanListLocal vlans(engine.GetPhysical().GetVlanList());
    const PhyHostListLocal phyHosts(engine.GetPhysical().GetPhyHostList());
    const PhyMatrixListLocal phyMatrix(engine.GetPhysical().GetPhyMatrixList());
    // The IP tables belong to the net/transport layer, which has none here.
    const NetHostListLocal netHosts(nullptr);
    const NetMatrixListLocal netMatrix(nullptr);
    for (uint64_t t = 1; t <= 3; ++t) {
        Send(engine, X, Y, t * 40 * kSecond, 5);
        EXPECT_EQ(vlans.GetCount() + phyHosts.GetCount() + phyMatrix.GetCount() + netHosts.GetCount() +
                      netMatrix.GetCount(),
                  0u);
        EXPECT_EQ(vlans.GetItem(0), nullptr);
        EXPECT_EQ(phyHosts.GetItem(0), nullptr);
        EXPECT_EQ(netHosts.GetItem(0), nullptr);
        EXPECT_EQ(phyMatrix.GetItem(0), nullptr);
        EXPECT_EQ(netMatrix.GetItem(0), nullptr);
        EXPECT_EQ(vlans.GetLastUpdateTime() + phyHosts.GetLastUpdateTime() + phyHosts.GetRecycleTime() +
                      netHosts.GetLastUpdateTime() + netHosts.GetRecycleTime() + phyMatrix.GetLastUpdateTime() +
                      netMatrix.GetLastUpdateTime(),
                  0u);
        std::vector<const PHY_MATRIX*> phyItems(2);
        phyMatrix.GetAllItems(phyItems);
        phyMatrix.GetHostItems(Mac(X), phyItems);
        EXPECT_EQ(phyItems.size(), 2u);
        std::vector<const NET_MATRIX*> netItems(3);
        netMatrix.GetAllItems(netItems);
        netMatrix.GetHostItems(Ip(X), netItems);
        EXPECT_EQ(netItems.size(), 3u);
    }
}

// The GUI thread reads every view while the packet thread replays a capture over
// small tables, so records are created and recycled under the reader. Run under
// ThreadSanitizer in CI.
TEST(ListViewConcurrentTest, ViewsReadWhilePacketsArrive) {
    auto engine = PhysicalEngine(4, 3, 1);
    PhysicalProcessor& physical = engine->GetPhysical();
    const PhyHostListLocal hosts(physical.GetPhyHostList());
    const PhyMatrixListLocal matrix(physical.GetPhyMatrixList());
    const VlanListLocal vlans(physical.GetVlanList());

    std::atomic<uint64_t> reads{0};
    // Waits (bounded) until the reader has read once more than it had at the call.
    auto waitForARead = [&reads] {
        const uint64_t before = reads.load();
        for (int i = 0; i < 10000 && reads.load() == before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return reads.load() > before;
    };
    // A jthread: when a replay fails (a missing capture throws) the reader is
    // stopped and joined, not left running while the test ends.
    std::jthread reader([&](std::stop_token stop) {
        std::vector<const PHY_MATRIX*> items;
        uint64_t sum = 0;
        while (!stop.stop_requested()) {
            for (uint32_t i = 0; i < hosts.GetCount(); ++i) {
                const PHY_HOST* host = hosts.GetItem(i);
                sum += host->packetsIn + host->bytesOut + host->errors + host->lastSeen;
                sum += host->address.Load().kind == Address::MAC;
            }
            matrix.GetAllItems(items);
            for (const PHY_MATRIX* pair : items) {
                sum += pair->packetsAtoB + pair->bytesBtoA + (pair->a.Load() == pair->b.Load());
            }
            items.clear();
            matrix.GetHostItems(Mac(X), items);
            for (uint32_t i = 0; i < vlans.GetCount(); ++i) {
                sum += vlans.GetItem(i)->packets + vlans.GetItem(i)->vlanId;
            }
            PhysicalSummary summary;
            physical.GetSummary(summary);
            sum += summary.totalBytes + hosts.GetLastUpdateTime() + hosts.GetRecycleTime();
            sum += static_cast<uint64_t>(engine->GetStatistic(MakeStatisticId(kModulePhyArp, 2)));
            ++reads;
        }
        EXPECT_GT(sum, 0u);
    });
    // The reader runs before the packets come and once more after them, however
    // late a loaded machine starts its thread.
    ASSERT_TRUE(waitForARead());
    // Far apart in time, so the full tables recycle their records.
    uint64_t offset = 0;
    for (int round = 0; round < 20; ++round) {
        for (const char* name : {"mixed.pcap", "arp-vlan.pcap", "ssdp.pcap"}) {
            const uint64_t last = Replay(name, *engine);
            for (uint8_t host = 10; host < 20; ++host) {
                Send(*engine, host, host + 1, last + offset + 31 * kSecond);
            }
        }
        offset += 100 * kSecond;
    }
    // Twice: the read under way when the packets ended may have begun before them.
    EXPECT_TRUE(waitForARead() && waitForARead());
    reader.request_stop();
    reader.join();
    EXPECT_EQ(hosts.GetCount(), 4u);
    EXPECT_EQ(matrix.GetCount(), 3u);
}
