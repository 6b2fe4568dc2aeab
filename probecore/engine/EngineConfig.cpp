/*
 * Carries the stored configuration into a newly built engine, in an order the later steps depend
 * on. Module options and applications go in first; core.Initialize then fills the registry, which
 * the graph step uses to resolve stored statistic ids and the event step walks to fetch advanced
 * settings. Run ahead of Initialize, those lookups would miss whatever it registers. Each
 * component is tested for null on its own, so a missing one does not hold back the rest.
 */
#include "probecore/engine/EngineConfig.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/EventManagerLocal.h"
#include "probecore/engine/Filter.h"
#include "probecore/engine/HistoryDataMgrLocal.h"
#include "probecore/engine/VaEngineLocal.h"
#include "probecore/include/IAdvEventConfig.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IEventSetting.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/IPktEventConfig.h"
#include "probecore/include/IProtoConfig.h"
#include "probecore/include/IStatEventConfig.h"
#include "probecore/stats/NetProcessor.h"
#include "probecore/stats/PhysicalProcessor.h"

namespace {

// Writes through references into the options the layers themselves hold. ApplyModuleConfig calls
// this ahead of Initialize, so the switches and limits are in place when the layers register their
// modules.
void ApplyModuleOptions(VaEngine& core, const ModuleConfig& modules) {
    PhysicalOptions& phy = core.GetPhysical().options;
    phy.statistics = modules.phyOverview;
    phy.arp = modules.arpAnalysis;
    phy.macHosts = modules.macHost;
    phy.macHostLimit = modules.macHostCount;
    phy.macMatrix = modules.macMatrix;
    phy.macMatrixLimit = modules.macMatrixCount;
    phy.vlan = modules.phyVlan;
    phy.vlanLimit = modules.phyVlanCount;

    NetOptions& net = core.GetNet().options;
    net.general = modules.netOverview;
    net.icmp = modules.icmpAnalysis;
    net.ipChecksum = modules.ipChecksum;
    net.transChecksum = modules.transChecksum;
    net.ipHosts = modules.ipHost;
    net.ipHostLimit = modules.ipHostCount;
    net.ipMatrix = modules.ipMatrix;
    net.ipMatrixLimit = modules.ipMatrixCount;
}

// Enables applications in a fixed order: built-in ones, then the user's, then the kAppOthers
// entry, which is only remembered during the first loop.
void ApplyApplications(VaEngineLocal& engine, IProtoConfig& proto) {
    const ApplicationConfig* others = nullptr;
    for (const ApplicationConfig& app : proto.GetActiveBuildinConfigs()) {
        if (app.appType == kAppOthers) {
            // Should several entries have this type, the last one is used.
            others = &app;  // enabled last, whatever its enable flag
        } else if (app.enable) {
            // Without ports the application is enabled all the same; its mask then does nothing.
            engine.EnableApplication(app.appType, app.maxFlows, app.transType,
                                     app.baseOnPort ? app.ports : std::string());
        }
    }
    for (const ApplicationConfig& app : proto.GetActiveCustomerConfigs()) {
        if (!app.enable) {
            continue;
        }
        // A user application is recognised either by ports or by a filter, never both: with
        // baseOnPort set, its smellFilter is not looked at.
        if (app.baseOnPort) {
            engine.AddPortApplication(app.name, app.description, app.maxFlows, app.transType, app.ports);
        } else {
            // A user application without a filter gets an empty one, which matches nothing.
            std::unique_ptr<Filter> filter = app.smellFilter != nullptr ? app.smellFilter->CreateFilter()
                                                                        : FilterData::CreateFilter({});
            // release() gives up ownership, so the unique_ptr does not delete the filter; from
            // this call on it belongs to the engine.
            engine.AddSmellApplication(app.name, app.description, app.maxFlows, filter.release(), app.smellCount);
        }
    }
    // Null when the active built-in list holds no such entry, and then nothing is added. The
    // entry's own ports are not passed on.
    if (others != nullptr) {
        engine.EnableApplication(kAppOthers, others->maxFlows, others->transType, std::string());
    }
}

}  // namespace

void ApplyConfig(VaEngineLocal& engine, IConfigManager& config) {
    if (const IEventSetting* setting = config.GetEventSetting()) {
        engine.UseEventSetting(*setting);
    }
    ApplyModuleConfig(engine, config);
    ApplyGraphConfig(engine, config);
    ApplyEventConfig(engine, config);
}

void ApplyModuleConfig(VaEngineLocal& engine, IConfigManager& config) {
    VaEngine& core = engine.GetCore();
    if (const IGeneralConfig* general = config.GetGeneralConfig()) {
        ApplyModuleOptions(core, general->GetActiveModuleConfig());
    }
    if (IProtoConfig* proto = config.GetProtoConfig()) {
        ApplyApplications(engine, *proto);
    }
    // Runs even when both components above are missing, because the graph and event steps need the
    // registrations it makes.
    core.Initialize();
}

void ApplyGraphConfig(VaEngineLocal& engine, IConfigManager& config) {
    IGraphConfig* graphs = config.GetGraphConfig();
    if (graphs == nullptr) {
        return;
    }
    // Must already be filled by Initialize, as the stored ids are resolved against it.
    const EngineRegistry& registry = engine.GetCore().GetRegistry();
    for (const GraphSetting& graph : graphs->GetGraphs()) {
        if (!graph.enable) {
            continue;
        }
        for (const PersistentID& pid : graph.statistics) {
            uint32_t id = 0;
            // A statistic the engine did not register, or whose module key is unknown, is skipped
            // without a message, and the graph's other statistics still get their series.
            if (registry.ConvertToTrueID(pid, id)) {
                engine.GetHistory().AddHistory(graph.GetHistoryKey(id));
            }
        }
    }
}

void ApplyEventConfig(VaEngineLocal& engine, IConfigManager& config) {
    EventManagerLocal& events = engine.GetEvents();
    if (const IPktEventConfig* packetEvents = config.GetPktEventConfig()) {
        for (const PacketEvent* event : packetEvents->GetEvents()) {
            // Entries that are null or switched off never reach the event manager.
            if (event != nullptr && event->enable) {
                events.AddPacketEvent(*event);
            }
        }
    }
    if (const IStatEventConfig* statisticEvents = config.GetStatEventConfig()) {
        for (const StatisticEvent* event : statisticEvents->GetEvents()) {
            if (event != nullptr && event->enable) {
                events.AddStatisticEvent(*event);
            }
        }
    }
    if (IAdvEventConfig* advanced = config.GetAdvEventConfig()) {
        // Walks the registered events rather than the stored settings, so a setting for an event
        // this engine lacks is not added. No enable flag is tested here, unlike in the two loops
        // above.
        for (const EventInfo* event : engine.GetCore().GetRegistry().GetEvents()) {
            events.AddAdvancedEvent(*advanced->GetEventSettingEx(*event));
        }
    }
}
