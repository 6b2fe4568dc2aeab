#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "probecore/include/ExchangeConfig.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/include/ProbeCoreExport.h"

// The user's packet events ("packetevent.xml", default "packetevent.dft", exchange
// files "*.pevt"): at most 500, with unique names compared exactly. The operations
// work as those of IStatEventConfig.
class PROBECORE_API IPktEventConfig : public ExchangeConfig {
public:
    // The packet event editor's name check: 1 to kMaxNameLength characters none
    // IsRefusedNameCharacter (the values it keeps in range are brought into range
    // when read).
    static constexpr size_t kMaxNameLength = 100;
    static bool IsEditable(const PacketEvent& event);
    // An exchange file larger than this is far beyond what 500 events make and is
    // refused unread.
    static constexpr uint64_t kMaxImportBytes = 16u << 20;

    virtual bool Export(const std::string& path, const std::vector<std::wstring>& names) = 0;
    virtual const std::vector<PacketEvent*>& GetEvents() const = 0;
    virtual bool AddEvent(const PacketEvent& event) = 0;
    virtual bool ModifyEvent(const std::wstring& oldName, const PacketEvent& event) = 0;
    virtual bool DeleteEvent(const std::wstring& name) = 0;
    virtual bool EnableEvent(const std::wstring& name, bool enable) = 0;
    virtual void EnableAllEvents(bool enable) = 0;
};
