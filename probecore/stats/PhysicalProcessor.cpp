/*
 * Creates the enabled processors of the MAC layer and passes each frame to them. Initialize builds
 * the parts through Create and Install; Install also puts them in the vector Clear walks and works
 * out whether Process can take the shortcut for the MAC tables. m_parts owns the processors, while
 * m_processors and the engine's timer list are handed bare pointers, so a part stays in place
 * until the destructor. The typed table getters give null when the part is absent or of another
 * class.
 */
#include "probecore/stats/PhysicalProcessor.h"

#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/LayerTables.h"
#include "probecore/stats/PhyHostList.h"
#include "probecore/stats/PhyMatrixList.h"
#include "probecore/stats/PhysicalArp.h"
#include "probecore/stats/PhysicalStat.h"
#include "probecore/stats/VlanList.h"

namespace {

constexpr uint16_t kTypeArp = 0x0806;

}  // namespace

PhysicalProcessor::PhysicalProcessor(VaEngine& engine, uint32_t medium, uint32_t linkSpeed)
    : m_engine(engine),
      m_medium(medium),
      m_linkSpeed(linkSpeed == 0 ? VaEngine::kDefaultLinkSpeed : linkSpeed) {}

PhysicalProcessor::~PhysicalProcessor() {
    // In part order (an array would destroy them backwards).
    for (auto& part : m_parts) {
        part.reset();
    }
}

void PhysicalProcessor::Initialize() {
    // Indexed by Part, so the entries must keep the enum's order.
    const bool enabled[PART_COUNT] = {options.statistics, options.arp, options.vlan, options.macHosts,
                                      options.macMatrix};
    for (int part = 0; part < PART_COUNT; ++part) {
        // A part already put in by Install is kept, whatever its class.
        if (enabled[part] && !m_parts[part]) {
            Install(Part(part), Create(Part(part)));
        }
    }
}

std::unique_ptr<PacketProcessor> PhysicalProcessor::Create(Part part) {
    switch (part) {
        case PART_STAT: return std::make_unique<PhysicalStat>(m_engine, m_linkSpeed);
        case PART_ARP: return std::make_unique<PhysicalArp>(m_engine);
        case PART_VLAN: return std::make_unique<VlanList>(options.vlanLimit);
        case PART_HOSTS: return std::make_unique<PhyHostList>(options.macHostLimit);
        case PART_MATRIX: return std::make_unique<PhyMatrixList>(options.macMatrixLimit);
        case PART_COUNT: break;
    }
    return nullptr;
}

void PhysicalProcessor::Install(Part part, std::unique_ptr<PacketProcessor> processor) {
    if (!processor || m_parts[part]) {
        return;
    }
    // The bare pointer stays valid after the move below, which transfers ownership and leaves the
    // object where it is.
    m_processors.push_back(processor.get());
    // Only the statistics and ARP want the tick and the end of input.
    if (part == PART_STAT || part == PART_ARP) {
        m_engine.AddTimer(processor.get());
    }
    m_parts[part] = std::move(processor);
    PacketProcessor* hosts = m_parts[PART_HOSTS].get();
    PacketProcessor* matrix = m_parts[PART_MATRIX].get();
    m_hostTable = dynamic_cast<PhyHostList*>(hosts);
    m_matrixTable = dynamic_cast<PhyMatrixList*>(matrix);
    // A cast gives null both for an absent part and for a processor of another class; comparing
    // with the plain pointer tells the two apart. Own hosts without a matrix set the flag, whereas
    // own hosts beside a foreign matrix clear it, and both then run through their virtual Process.
    m_ownTables = (hosts != nullptr || matrix != nullptr) && (hosts == nullptr || m_hostTable != nullptr) &&
                  (matrix == nullptr || m_matrixTable != nullptr);
}

bool PhysicalProcessor::Process(ConstructFrame& frame) {
    // The statistics count every frame, also one with an error status.
    if (PacketProcessor* stat = m_parts[PART_STAT].get()) {
        stat->Process(frame);
    }
    if (frame.status != 0) {
        return false;
    }
    if (PacketProcessor* arp = m_parts[PART_ARP].get(); arp && frame.etherType == kTypeArp) {
        arp->Process(frame);
    }
    if (PacketProcessor* vlan = m_parts[PART_VLAN].get(); vlan && frame.vlanId != ConstructFrame::kNoVlan) {
        vlan->Process(frame);
    }
    if (m_ownTables) {
        // Either pointer may be null here, when just one of the two tables is enabled.
        CountLayerTables(m_hostTable, m_matrixTable, frame.srcMac, frame.dstMac, frame);
        return true;
    }
    if (PacketProcessor* hosts = m_parts[PART_HOSTS].get()) {
        hosts->Process(frame);
    }
    if (PacketProcessor* matrix = m_parts[PART_MATRIX].get()) {
        matrix->Process(frame);
    }
    return true;
}

double PhysicalProcessor::GetStatistic(uint32_t id) const {
    const PacketProcessor* owner = ModuleOf(id) == kModulePhyArp ? m_parts[PART_ARP].get() : m_parts[PART_STAT].get();
    return owner ? owner->GetStatistic(id) : 0.0;
}

void PhysicalProcessor::GetSummary(PhysicalSummary& out) const {
    // dynamic_cast of a null pointer gives null, so a disabled part and one of another class both
    // lead to the zeroed summary.
    if (const auto* stat = dynamic_cast<const PhysicalStat*>(m_parts[PART_STAT].get())) {
        stat->GetSummary(out);
    } else {
        out = PhysicalSummary();
    }
}

VlanList* PhysicalProcessor::GetVlanList() const {
    return dynamic_cast<VlanList*>(m_parts[PART_VLAN].get());
}

PhyHostList* PhysicalProcessor::GetPhyHostList() const {
    return dynamic_cast<PhyHostList*>(m_parts[PART_HOSTS].get());
}

PhyMatrixList* PhysicalProcessor::GetPhyMatrixList() const {
    return dynamic_cast<PhyMatrixList*>(m_parts[PART_MATRIX].get());
}

void PhysicalProcessor::Clear() {
    for (PacketProcessor* processor : m_processors) {
        processor->Clear();
    }
}

uint32_t PhysicalProcessor::SetLinkSpeed(uint32_t linkSpeed) {
    m_linkSpeed = linkSpeed == 0 ? VaEngine::kDefaultLinkSpeed : linkSpeed;
    // An adapter switch keeps the engine: its utilisation follows the new link.
    if (auto* stat = dynamic_cast<PhysicalStat*>(m_parts[PART_STAT].get())) {
        // The resolved member is passed on, not the argument, so a 0 arrives as the default speed.
        stat->SetLinkSpeed(m_linkSpeed);
    }
    return m_linkSpeed;
}
