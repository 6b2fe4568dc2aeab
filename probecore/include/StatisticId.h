#pragma once

#include <cstdint>

// Statistic and event ids of an engine.
//
// A StatisticId is module id << 16 | counter id; an EventId is module id << 16 |
// event number, the same form in a space of its own. The module id decides the
// layer that answers it:
//   0 - 499      physical layer      (PhysicalProcessor)
//   500 - 999    net/transport layer (NetProcessor)
//   1000 - 65535 application layer   (AppManager: 1000 its global module, then
//                one module per application, the application id)
// Stored configuration never holds these numbers: it holds a PersistentID (module
// key text and number), which the engine's registry converts.
//
// Counters are declared once per processor, in a constexpr table of CounterDef
// rows (or an X-macro list expanding to them), and registered from it with
// EngineRegistry::RegisterModules / RegisterStatistics, so adding a counter is one
// line. The same row's counter id is what the processor's GetStatistic answers
// (by id & 0xFFFF):
//
//   constexpr ModuleDef kArpModules[] = {{kModulePhyArp, L"phy.arp", L"ARP", false}};
//   constexpr CounterDef kArpCounters[] = {
//       {kModulePhyArp, 0, L"Total Packets", COUNTER_COUNT},
//       {kModulePhyArp, 1, L"Total Bytes", COUNTER_COUNT},
//   };
using StatisticId = uint32_t;
using EventId = uint32_t;

constexpr uint32_t kFirstNetModule = 500;
constexpr uint32_t kFirstAppModule = 1000;

constexpr StatisticId MakeStatisticId(uint32_t module, uint32_t counter) {
    return module << 16 | (counter & 0xFFFF);
}
constexpr uint32_t ModuleOf(uint32_t id) {
    return id >> 16;
}
constexpr uint32_t CounterOf(uint32_t id) {
    return id & 0xFFFF;
}

enum class Layer { Physical, NetTransport, Application };

constexpr Layer LayerOfModule(uint32_t module) {
    return module >= kFirstAppModule  ? Layer::Application
           : module >= kFirstNetModule ? Layer::NetTransport
                                       : Layer::Physical;
}

// Module ids of the processors. Application modules are the application ids.
enum ModuleId : uint32_t {
    kModulePhyGeneral = 0,  // "phy.general"
    kModulePhySize = 1,     // "phy.size.distr"
    kModulePhyArp = 2,      // "phy.arp"
    kModulePhyErrors = 3,   // "phy.errors"
    kModuleNetGeneral = 500,  // "net.general"
    kModuleNetTcp = 501,      // "net.tcp"
    kModuleNetIcmp = 502,     // "net.icmp"
    kModuleNetAdvanced = 503, // "net.advanced" (events)
    kModuleAppGlobal = 1000,  // the application layer's global module
    kAppOthers = 1001,
    kAppHttp = 1002,
    kAppQq = 1003,
    kAppDns = 1004,
    kAppPop3 = 1005,
    kAppSmtp = 1006,
    kAppPending = 1007,    // also the answer of a port lookup that finds nothing
    kFirstUserApp = 1009,
};

// Kind of a registered statistic: how history samples it.
enum CounterKind : uint32_t {
    COUNTER_VALUE = 0,  // a value (utilisation, rate): sampled unchanged
    COUNTER_COUNT = 1,  // a count: samples are differences
};

// One row of a processor's module table.
struct ModuleDef {
    uint32_t module;
    const wchar_t* key;    // stable, stored in PersistentIDs; never translated
    const wchar_t* title;  // display text
    bool translate = true; // title passes through the translation catalogue
};

// One row of a processor's counter table.
struct CounterDef {
    uint32_t module;
    uint32_t counter;
    const wchar_t* name;
    uint32_t kind;          // CounterKind
    bool translate = true;  // name passes through the translation catalogue
    // What a value is written with after its number ("%" for a utilisation);
    // empty for counts and values without a unit. Never translated.
    const wchar_t* unit = L"";
};
