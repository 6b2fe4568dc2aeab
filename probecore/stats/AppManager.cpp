#include "probecore/stats/AppManager.h"

#include <algorithm>
#include <atomic>

#include "basekit/VaeLogger.h"
#include "basekit/VaeUtil.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/Filter.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/AppFactory.h"
#include "probecore/stats/AppFlowBase.h"
#include "probecore/stats/AppObjCustom.h"
#include "probecore/stats/AppObjOthers.h"
#include "probecore/stats/AppObjPending.h"

namespace {

constexpr uint16_t kAppManagerProtoTcp = 6;
constexpr uint8_t kAppManagerSyn = 0x02;
constexpr uint8_t kAck = 0x10;

// The flow table starts with room for this many flows and grows from there; the
// applications' limits together may be far larger than a capture ever needs.
constexpr uint32_t kInitialFlowRoom = 16384;

// Both flow counts are gauges: history must not show their differences.
constexpr ModuleDef kAppManagerModules[] = {{kModuleAppGlobal, L"app.golobal", L"Global"}};
constexpr CounterDef kAppManagerCounters[] = {
    {kModuleAppGlobal, AppManager::kActiveFlows, L"Active Flows", COUNTER_VALUE},
    {kModuleAppGlobal, AppManager::kCurrentFlows, L"Current Flows", COUNTER_VALUE},
    {kModuleAppGlobal, AppManager::kRefusedFlows, L"Refused Flows", COUNTER_COUNT},
    {kModuleAppGlobal, AppManager::kRefusedPackets, L"Refused Packets", COUNTER_COUNT},
};

std::atomic_flag g_appManagerUnsupportedLogged;

}  // namespace

AppManager::AppManager(VaEngine& engine) : m_engine(engine) {
    m_idMap.set_empty_key(0xFFFF);
    m_idMap.set_deleted_key(0xFFFE);
    GetDefaultApplications();
}

AppManager::~AppManager() {
    // The applications first: their flows' positions are what the table holds.
    m_applications.clear();
}

const std::vector<DefaultApplication>& AppManager::GetDefaultApplications() {
    return DefaultApplications::GetAll();
}

AppObjBase* AppManager::Adopt(std::unique_ptr<AppObjBase> app, bool mapped) {
    AppObjBase* raw = app.get();
    if (mapped) {
        m_idMap[raw->GetAppId()] = raw;
    }
    m_applications.push_back(std::move(app));
    return raw;
}

void AppManager::SetPorts(const std::string& ports, uint16_t appId, uint16_t transMask) {
    // A list that does not parse whole still enters the ports read before the error.
    std::vector<uint16_t> list;
    VaeUtil::ExtractPorts(ports, list);
    for (const uint16_t port : list) {
        m_portMap.Set(port, appId, transMask);
    }
}

uint16_t AppManager::AddApplication(uint16_t appType, uint32_t maxFlows, uint16_t transMask,
                                    const std::string& ports) {
    const std::vector<DefaultApplication>& rows = GetDefaultApplications();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [appType](const DefaultApplication& r) { return r.appType == appType; });
    std::unique_ptr<AppObjBase> app =
        row == rows.end() ? nullptr : CreateBuiltInApplication(appType, m_engine, maxFlows);
    if (app == nullptr) {
        VaeLogger::AddLineV("Application type %u is not valid.", unsigned(appType));
        return 0;
    }
    // The ports of "Others" are never entered: it takes what nothing else does.
    if (row->baseOnPort && appType != kAppOthers) {
        SetPorts(ports, appType, transMask);
    }
    Adopt(std::move(app), true);
    return appType;
}

uint16_t AppManager::AddCustomByPort(const std::wstring& name, std::wstring description, uint32_t maxFlows,
                                     uint16_t transMask, const std::string& ports) {
    const uint16_t id = ++m_customId;
    SetPorts(ports, id, transMask);
    Adopt(std::make_unique<AppObjCustom>(m_engine, maxFlows, id, name.c_str(), description.c_str(), nullptr),
          true);
    return id;
}

uint16_t AppManager::AddCustomBySmell(const std::wstring& name, std::wstring description, uint32_t maxFlows,
                                      std::unique_ptr<Filter> filter, uint16_t smellCount) {
    const uint16_t id = ++m_customId;
    auto app = std::make_unique<AppObjCustom>(m_engine, maxFlows, id, name.c_str(), description.c_str(),
                                              std::move(filter));
    m_smellList.push_back({app.get(), smellCount});
    Adopt(std::move(app), true);
    return id;
}

void AppManager::Initialize() {
    // Registered here rather than when built, as the physical and net/transport
    // layers register theirs: an engine built and not initialised holds only what
    // its configuration added.
    m_engine.GetRegistry().RegisterModules(kAppManagerModules);
    m_engine.GetRegistry().RegisterStatistics(kAppManagerCounters);
    if (GetApplication(kAppOthers) == nullptr) {
        Adopt(std::make_unique<AppObjOthers>(m_engine, kOthersDefaultFlows), true);
    }
    // After "Others", its fallback.
    auto pending = std::make_unique<AppObjPending>(m_engine);
    m_pending = pending.get();
    Adopt(std::move(pending), false);
    m_flowTable.Reserve(kInitialFlowRoom);
}

bool AppManager::Process(ConstructFrame& frame) {
    const FlowKey key{frame.dstIp, frame.srcIp, frame.dstPort, frame.srcPort};
    if (const AppObjBase::FlowPosition* found = m_flowTable.Find(key)) {
        const AppObjBase::FlowPosition position = *found;
        AppFlowBase* flow = *position;
        AppObjBase* owner = flow->GetOwner();
        // Only a SYN without ACK opens a connection: a SYN-ACK repeated after the
        // handshake belongs to the one that runs.
        const bool syn = frame.ipProtocol == kAppManagerProtoTcp && frame.FragmentOffset() == 0 &&
                         (frame.tcpFlags & (kAppManagerSyn | kAck)) == kAppManagerSyn;
        if (!syn || flow->GetTcpState() == TcpTracker::TCP_CONNECTING) {
            owner->Touch(position);
            return flow->Process(frame);
        }
        // A new connection on the ports of a finished or established one.
        owner->RemoveFlow(position);
    }
    return ProcessFirst(frame);
}

bool AppManager::ProcessFirst(ConstructFrame& frame) {
    const FlowKey key{frame.dstIp, frame.srcIp, frame.dstPort, frame.srcPort};
    // Which side is the server. A SYN's destination; a SYN-ACK's source (a flow first
    // seen mid-handshake). Any other first TCP frame belongs to a connection already
    // open (monitoring started, or was reset, under traffic): either side may have
    // sent it, so the ports decide (OrientByPorts). Any other first frame's
    // destination, unless its payload names an application by the source port.
    const bool tcp = frame.ipProtocol == kAppManagerProtoTcp;
    const uint8_t handshake =
        tcp && frame.FragmentOffset() == 0 ? frame.tcpFlags & (kAppManagerSyn | kAck) : uint8_t(0);
    const bool synAck = handshake == (kAppManagerSyn | kAck);
    const bool midStream = tcp && handshake != kAppManagerSyn && !synAck;
    const uint16_t mask = tcp ? TRANSPORT_TCP : TRANSPORT_UDP;
    frame.direction = synAck ? 0 : 1;
    const uint16_t id = midStream ? OrientByPorts(frame, mask) : PortMap::kNoApp;
    for (const SmellCandidate& candidate : m_smellList) {
        if (candidate.app->MatchFlow(frame)) {
            return candidate.app->ProcessNewFlow(key, frame);
        }
    }
    if (frame.l4PayloadLength > 0) {
        if (AppObjBase* app = GetApplication(midStream ? id : LookupPorts(frame, mask))) {
            return app->ProcessNewFlow(key, frame);
        }
    }
    return m_pending->Classify(key, frame);
}

uint16_t AppManager::LookupPorts(ConstructFrame& frame, uint16_t mask) const {
    uint16_t id = m_portMap.Lookup(frame.dstPort, mask);
    if (id == PortMap::kNoApp) {
        id = m_portMap.Lookup(frame.srcPort, mask);
        if (id != PortMap::kNoApp) {
            frame.direction = 0;  // the source is the server
        }
    }
    return id;
}

uint16_t AppManager::OrientByPorts(ConstructFrame& frame, uint16_t mask) const {
    const uint16_t id = LookupPorts(frame, mask);
    // No application's port: the lower port is the server's. Below 1024 it is a
    // well-known service port; above, services listen on fixed registered ports
    // (3306, 5432, 8443...), while clients take theirs from the dynamic range at the
    // top (32768 on Linux, 49152 elsewhere).
    if (id == PortMap::kNoApp && frame.srcPort < frame.dstPort) {
        frame.direction = 0;
    }
    return id;
}

AppObject* AppManager::GetAppObject(uint16_t appId) const {
    return GetApplication(appId);
}

AppObjBase* AppManager::GetApplication(uint16_t appId) const {
    const auto it = m_idMap.find(appId);
    return it == m_idMap.end() ? nullptr : it->second;
}

AppObjBase* AppManager::FindAppByFlowPorts(const AppFlowBase& flow) const {
    const uint16_t mask = flow.HasTracker() ? TRANSPORT_TCP : TRANSPORT_UDP;
    uint16_t id = m_portMap.Lookup(flow.GetServerPort(), mask);
    if (id == PortMap::kNoApp) {
        id = m_portMap.Lookup(flow.GetClientPort(), mask);
    }
    return GetApplication(id);
}

uint32_t AppManager::GetTotalFlowCount() const {
    uint32_t total = 0;
    for (const std::unique_ptr<AppObjBase>& app : m_applications) {
        total += app->GetFlowCount();
    }
    return total;
}

double AppManager::GetStatistic(uint32_t id) const {
    const uint32_t module = ModuleOf(id);
    const uint32_t counter = CounterOf(id);
    if (module == kModuleAppGlobal) {
        if (counter == kActiveFlows) {
            return double(GetActiveFlowCount());
        }
        if (counter == kCurrentFlows) {
            return double(GetTotalFlowCount());
        }
        if (counter == kRefusedFlows || counter == kRefusedPackets) {
            uint64_t total = 0;
            for (const std::unique_ptr<AppObjBase>& app : m_applications) {
                total += counter == kRefusedFlows ? app->GetRefusedFlows() : app->GetRefusedPackets();
            }
            return double(total);
        }
    } else if (module <= 0xFFFF) {
        if (const AppObjBase* app = GetApplication(static_cast<uint16_t>(module))) {
            return app->GetStatistic(counter);
        }
    }
    if (!g_appManagerUnsupportedLogged.test_and_set(std::memory_order_relaxed)) {
        VaeLogger::AddLineV("Unsupported stat ID in AppManager::GetStatistic (id = %u)", id);
    }
    return 0.0;
}

void AppManager::Clear() {
    m_flowTable.Clear();
    FlowTableChanged();
    for (const std::unique_ptr<AppObjBase>& app : m_applications) {
        app->Clear();
    }
}
