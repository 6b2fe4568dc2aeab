#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/include/NetSummary.h"
#include "probecore/include/PhysicalSummary.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/StatisticId.h"

class AppFlow;
class AppObject;
class Filter;
class IEventManager;
class IHistoryDataMgr;
class INetHostList;
class INetMatrixList;
class IPhyHostList;
class IPhyMatrixList;
class IRegisterMgr;
class IVlanList;
class NameResolver;

// One application the engine analyses, in the order it was enabled or added.
struct ApplicationItem {
    uint16_t id = 0;
    std::wstring name;
    std::wstring description;
};

// The analysis engine of one packet source (the live monitor, each trace file) as
// the program and the configuration reach it. Every operation runs on the GUI
// thread; the packet thread runs only the analysis and the tick. Views and
// managers handed out are owned by the engine and live as long as it.
class PROBECORE_API IVaEngine {
public:
    IVaEngine() = default;
    IVaEngine(const IVaEngine&) = delete;
    IVaEngine& operator=(const IVaEngine&) = delete;
    virtual ~IVaEngine();

    // Link speed in 100 bit/s units, 0 -> the default; returns the value stored.
    virtual uint32_t SetLinkSpeed(uint32_t linkSpeed) = 0;
    // Always true; all zero when the physical overview is switched off.
    virtual bool GetPhysicalSummary(PhysicalSummary& out) = 0;
    // Each view is made on the first call and kept; a view over a table that is
    // switched off answers 0 to everything.
    virtual IVlanList* GetVlanList() = 0;
    virtual IPhyHostList* GetPhyHostList() = 0;
    virtual IPhyMatrixList* GetPhyMatrixList() = 0;
    virtual void GetNetSummary(NetSummary& out) = 0;
    virtual void GetIcmpCounters(uint32_t out[39]) = 0;
    virtual INetHostList* GetNetHostList() = 0;
    virtual INetMatrixList* GetNetMatrixList() = 0;
    // Null when the application is not enabled.
    virtual AppObject* GetAppObj(uint16_t id) = 0;
    // Enables a built-in application; false (nothing listed) for an unknown id.
    virtual bool EnableApplication(uint16_t id, uint32_t maxFlows, uint16_t transportMask,
                                   const std::string& ports) = 0;
    // A custom application recognised by content; the engine takes the filter.
    virtual bool AddSmellApplication(const std::wstring& name, std::wstring description, uint32_t maxFlows,
                                     Filter* smellFilter, uint16_t smellCount) = 0;
    // A custom application recognised by port.
    virtual bool AddPortApplication(const std::wstring& name, std::wstring description, uint32_t maxFlows,
                                    uint16_t transportMask, const std::string& ports) = 0;
    virtual void GetApplicationList(std::vector<ApplicationItem>& out) = 0;
    // Real packet indices of flow, at most maxCount; out untouched when the engine
    // keeps no flow index (the live engine).
    virtual void GetFlowPackets(const AppFlow* flow, std::vector<uint32_t>& out, uint32_t maxCount) = 0;
    virtual IRegisterMgr* GetRegisterMgr() = 0;
    virtual double GetStatistic(uint32_t id) = 0;
    // Zeroes the data (tables, counters, history, event log, and what the statistic
    // events measured and waited for); the configuration and registrations stay.
    // Live engine: with the receive thread paused.
    virtual void Reset() = 0;
    virtual bool IsTraceFile() = 0;
    virtual IHistoryDataMgr* GetHistoryDataMgr() = 0;
    virtual IEventManager* GetEventManager() = 0;

    // A resolver over this engine's DNS application (none when DNS is off), made
    // on the first call and kept.
    NameResolver* GetNameResolver();

private:
    NameResolver* m_nameResolver = nullptr;
};
