#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "probecore/include/ConfigBase.h"
#include "probecore/include/ImportCounts.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/include/ParsedImport.h"
#include "probecore/include/ProbeCoreExport.h"

// The user's packet events ("packetevent.xml", default "packetevent.dft", exchange
// files "*.pevt"): at most 500, with unique names compared exactly. The operations
// work as those of IStatEventConfig.
class PROBECORE_API IPktEventConfig : public ConfigBase {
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
    virtual bool Import(const std::string& path) = 0;
    virtual bool Import(const std::string& path, ImportCounts& counts) = 0;
    // Import in two steps, so a large file parses off the window's thread: ReadImport
    // reads and parses path, touching nothing of this component (any thread; progress,
    // when given, hears how far it is and may stop it); ApplyImport merges a file it
    // made as Import does, on the GUI thread (false, GetLastError set, for a file
    // that was not read).
    virtual std::unique_ptr<ParsedImport> ReadImport(const std::string& path, ProgressCallback progress = nullptr,
                                                     void* context = nullptr) const = 0;
    virtual bool ApplyImport(ParsedImport& file, ImportCounts& counts) = 0;
    virtual const std::vector<PacketEvent*>& GetEvents() const = 0;
    virtual bool AddEvent(const PacketEvent& event) = 0;
    virtual bool ModifyEvent(const std::wstring& oldName, const PacketEvent& event) = 0;
    virtual bool DeleteEvent(const std::wstring& name) = 0;
    virtual bool EnableEvent(const std::wstring& name, bool enable) = 0;
    virtual void EnableAllEvents(bool enable) = 0;
};
