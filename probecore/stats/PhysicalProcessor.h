#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "probecore/include/PhysicalSummary.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/stats/PacketProcessor.h"

class ConstructFrame;
class PhyHostList;
class PhyMatrixList;
class VaEngine;
class VlanList;

// Which physical processors run and how large their tables grow. Written from the
// module options by the engine's configuration step before Initialize, not read
// again afterwards. These defaults are the object's before configuration.
struct PhysicalOptions {
    bool statistics = true;  // PhysicalStat ("config.phyOverview")
    bool arp = true;         // PhysicalArp ("config.arpAnalysis")
    bool vlan = false;       // VlanList ("config.phyVlan")
    uint32_t vlanLimit = 500;
    bool macHosts = false;  // PhyHostList ("config.macHost")
    uint32_t macHostLimit = 5000;
    bool macMatrix = false;  // PhyMatrixList ("config.macMatrix")
    uint32_t macMatrixLimit = 5000;
};

// The physical layer of an engine: hands each frame to its processors in a fixed
// order, answers the statistics of modules below 500 and decides whether the
// frame goes on to the net/transport layer. Owned by its VaEngine; every method
// runs on the engine's packet thread except GetStatistic (any thread). A post
// analysis may run Process on a thread of its own, never at the same time as the
// packet thread's tick or finish (CountingLane).
class PROBECORE_API PhysicalProcessor {
public:
    // The processors of the layer, in dispatch (and creation) order.
    enum Part { PART_STAT, PART_ARP, PART_VLAN, PART_HOSTS, PART_MATRIX, PART_COUNT };

    // linkSpeed in units of 100 bit/s (0 -> 1,000,000). Creates nothing.
    PhysicalProcessor(VaEngine& engine, uint32_t medium, uint32_t linkSpeed);
    ~PhysicalProcessor();
    PhysicalProcessor(const PhysicalProcessor&) = delete;
    PhysicalProcessor& operator=(const PhysicalProcessor&) = delete;

    // Creates the enabled processors, once, after the options are set.
    void Initialize();

    // Installs the processor of one part: it joins the processors vector, and the
    // engine's timer list for the statistics and ARP parts. Initialize installs
    // each enabled part; a part is installed at most once; null is ignored.
    void Install(Part part, std::unique_ptr<PacketProcessor> processor);

    // One frame: the statistics see every frame; a frame with a non-zero status
    // stops there (false); else ARP (ether type 0x0806), VLAN (tagged), MAC hosts
    // and MAC matrix see it, and the result is true.
    bool Process(ConstructFrame& frame);

    // Module 2 from ARP, every other module from the statistics; 0.0 when that
    // processor does not exist.
    double GetStatistic(uint32_t id) const;

    // The statistics' counter block; zeros when statistics are disabled. Any thread.
    void GetSummary(PhysicalSummary& out) const;

    // The tables the list views read; null when disabled.
    VlanList* GetVlanList() const;
    PhyHostList* GetPhyHostList() const;
    PhyMatrixList* GetPhyMatrixList() const;

    // Clears every processor, in creation order.
    void Clear();

    // 0 -> 1,000,000, here and in the statistics; returns the stored value.
    uint32_t SetLinkSpeed(uint32_t linkSpeed);
    uint32_t GetLinkSpeed() const { return m_linkSpeed; }
    uint32_t GetMedium() const { return m_medium; }

    // The processor of a part; null when disabled or not created.
    PacketProcessor* GetPart(Part part) const { return m_parts[part].get(); }

    PhysicalOptions options;

private:
    std::unique_ptr<PacketProcessor> Create(Part part);

    VaEngine& m_engine;
    uint32_t m_medium;
    uint32_t m_linkSpeed;
    std::array<std::unique_ptr<PacketProcessor>, PART_COUNT> m_parts;
    // The MAC tables when the installed hosts and matrix parts are this layer's own
    // (or absent) and one is present: they count together, without a virtual call.
    PhyHostList* m_hostTable = nullptr;
    PhyMatrixList* m_matrixTable = nullptr;
    bool m_ownTables = false;
    std::vector<PacketProcessor*> m_processors;  // installed parts, in creation order
};
