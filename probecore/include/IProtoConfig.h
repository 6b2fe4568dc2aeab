#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "probecore/include/ConfigBase.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/ProbeCoreExport.h"

// The application type of the catch-all built-in "Others", always the last built-in entry.
constexpr uint16_t kAppTypeOthers = 1001;
// The longest name a user application may have, in characters.
constexpr size_t kMaxApplicationName = 50;

// One application protocol the application layer recognises. Copies get their own
// copy of the smell filter; the record deletes its smell filter.
struct ApplicationConfig {
    // Built-in entries: the id of their row of the built-in table (1001 "Others",
    // 1002 HTTP ... 1006 SMTP); user entries keep what they were given.
    uint16_t appType = 0;
    std::wstring name;  // unique across the built-in and user lists, compared exactly
    std::wstring description;
    uint32_t maxFlows = 10000;  // flows tracked at once
    // Recognised by `ports`; otherwise a user application is recognised by its smell
    // filter and a built-in one is enabled without ports.
    bool baseOnPort = true;
    uint16_t transType = 1;             // 1 UDP only, 2 TCP only, 3 both
    std::string ports = "0";            // "80,8080", "109-110"
    FilterData* smellFilter = nullptr;  // owned; tried on the first packets of a flow
    uint16_t smellCount = 5;            // how many packets of a new flow it is tried on
    bool enable = true;

    ApplicationConfig() = default;
    ApplicationConfig(const ApplicationConfig& other)
        : appType(other.appType),
          name(other.name),
          description(other.description),
          maxFlows(other.maxFlows),
          baseOnPort(other.baseOnPort),
          transType(other.transType),
          ports(other.ports),
          smellFilter(other.smellFilter != nullptr ? other.smellFilter->Clone() : nullptr),
          smellCount(other.smellCount),
          enable(other.enable) {}
    ApplicationConfig(ApplicationConfig&& other) noexcept { Swap(other); }
    ApplicationConfig& operator=(ApplicationConfig other) noexcept {
        Swap(other);
        return *this;
    }
    ~ApplicationConfig() { delete smellFilter; }

    void Swap(ApplicationConfig& other) noexcept {
        std::swap(appType, other.appType);
        name.swap(other.name);
        description.swap(other.description);
        std::swap(maxFlows, other.maxFlows);
        std::swap(baseOnPort, other.baseOnPort);
        std::swap(transType, other.transType);
        ports.swap(other.ports);
        std::swap(smellFilter, other.smellFilter);
        std::swap(smellCount, other.smellCount);
        std::swap(enable, other.enable);
    }
};

// The application protocols ("protocol.xml"): the built-in applications, one entry per
// row of the built-in table, and the user's ("customer") applications. Engines read
// the active lists, copies taken when the component is loaded at start-up, so edits
// take effect at the next start. GUI thread only.
class PROBECORE_API IProtoConfig : public ConfigBase {
public:
    // The edited lists themselves; change them only through this component.
    virtual std::vector<ApplicationConfig>& GetBuildinConfigs() = 0;
    virtual std::vector<ApplicationConfig>& GetCustomerConfigs() = 0;
    // The lists as they were loaded; engines read these.
    virtual std::vector<ApplicationConfig>& GetActiveBuildinConfigs() = 0;
    virtual std::vector<ApplicationConfig>& GetActiveCustomerConfigs() = 0;

    // Sets `enable` of every entry but "Others"; always true.
    virtual bool EnableAllApplications(bool enable) = 0;
    // Sets `enable` of the entry of that name, "Others" included; false when none.
    virtual bool EnableApplication(const std::wstring& name, bool enable) = 0;
    // Takes maxFlows, transType, ports and smellCount into the built-in entry of
    // app.appType. False when there is none or the new ports clash with another entry's.
    virtual bool ModifyBuildinApplication(const ApplicationConfig& app) = 0;
    // Replaces the user entry named oldName with a copy of app, its name in its kept
    // form (KeepEditableName, kMaxApplicationName). False when the policy refuses the
    // name (the error names why), it is another entry's, no user entry is named
    // oldName, or the ports clash.
    virtual bool ModifyCustomerApplication(const std::wstring& oldName, const ApplicationConfig& app) = 0;
    // Appends a copy of app, its name in its kept form; false when the policy refuses
    // the name (KeepEditableName, kMaxApplicationName) or it is taken, or the ports
    // clash.
    virtual bool AddCustomerApplication(const ApplicationConfig& app) = 0;
    virtual bool DeleteCustomerApplication(const std::wstring& name) = 0;
    // Swaps the entry with its next (down) or previous neighbour in its list. False when
    // there is none, for an unknown name, and for "Others".
    virtual bool MoveApplication(const std::wstring& name, bool down) = 0;
    // Rebuilds the built-in list from the built-in table; always true.
    virtual bool ResetBuildinApplications() = 0;
};
