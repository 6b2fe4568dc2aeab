#include "probecore/config/NameResolver.h"

#include <wx/intl.h>

#include <sparsehash/dense_hash_map>
#include <string_view>
#include <utility>
#include <vector>

#include "basekit/Utf8Text.h"
#include "basekit/VaeLogger.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/XmlNesting.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

using NameMap = google::dense_hash_map<std::wstring, std::wstring>;

// A MAC text: six two-digit octets with a separator between each pair.
constexpr size_t kMacTextLength = 17;
// The vendor key: the first three octets with their two separators.
constexpr size_t kVendorKeyLength = 8;

constexpr std::string_view kEntryAttribute = "entry";
constexpr std::string_view kNameAttribute = "name";

// Shared by every resolver of the process; set up from the configuration manager.
struct Statics {
    Statics() {
        // The maps reserve "E" and "D" (sparsehash needs two keys no entry can have).
        for (NameMap* map : {&m_wellKnowIpMap, &m_vendorCodeMap}) {
            map->set_empty_key(L"E");
            map->set_deleted_key(L"D");
        }
    }

    IConfigManager* m_configManager = nullptr;
    INameTable* m_nameTable = nullptr;
    NameMap m_wellKnowIpMap;  // IPv4 address text -> name
    NameMap m_vendorCodeMap;  // lower-case "00:1a:2b" -> vendor
    bool m_initialized = false;
};

Statics& GetStatics() {
    static Statics statics;
    return statics;
}

std::wstring Lookup(const NameMap& map, const std::wstring& key) {
    const auto found = map.find(key);
    return found == map.end() ? std::wstring() : found->second;
}

// Fills `map` from the children of the root of an XML file, each an "entry" and a "name"
// attribute; a child without either attribute ends the reading, keeping what came before.
// The file is read as a settings file is (a regular file, bounded, one open) and parsed
// in one pass that builds no tree, counts the depth and stops past kMaxXmlNesting. A
// missing file adds nothing; one that is no file, too large, nested too deeply, with an
// internal subset or not XML adds nothing either and is added to the manager's unread
// files: the program never writes it, so its bytes stay as they are.
void LoadWellKnown(IConfigManager& manager, const std::string& file, NameMap& map) {
    if (file.empty()) {
        return;
    }
    ConfigArchive::ReadReport report;
    std::string bytes;
    if (!ConfigArchive::ReadBytes(file, NameResolver::kMaxDataFileBytes, bytes, report)) {
        if (report.failure != ConfigReadFailure::missing) {
            manager.AddUnreadFile(IConfigManager::UnreadFile{file, std::string(), report.cause, true});
        }
        return;
    }
    // Taken only when the whole file parses.
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    bool ended = false;
    const XmlFault fault = ParseXmlElements(bytes, [&](unsigned depth, const char** attributes) {
        if (depth != 2 || ended) {
            return;
        }
        const char* entry = nullptr;
        const char* name = nullptr;
        for (const char** at = attributes; *at != nullptr; at += 2) {
            if (kEntryAttribute == at[0]) {
                entry = at[1];
            } else if (kNameAttribute == at[0]) {
                name = at[1];
            }
        }
        ended = entry == nullptr || name == nullptr;
        if (!ended) {
            entries.emplace_back(Utf8ToWide(entry), Utf8ToWide(name));
        }
    });
    bytes = std::string();
    if (fault.kind == XmlFault::malformed) {
        VaeLogger::AddLineV("Data file %s is not XML that can be read (%s, at line %zu); it is not used",
                            file.c_str(), fault.what.c_str(), fault.line);
        report.cause = _("It is damaged: it is not XML that can be read.");
    } else if (fault.kind != XmlFault::none) {
        ConfigArchive::DamagedXml(file, fault, report);
    }
    if (fault.kind != XmlFault::none) {
        manager.AddUnreadFile(IConfigManager::UnreadFile{file, std::string(), report.cause, true});
        return;
    }
    for (auto& [entry, name] : entries) {
        if (entry == L"E" || entry == L"D") {
            VaeLogger::AddLineV("Skipped the reserved address \"%s\" in %s", WideToUtf8(entry).c_str(),
                                file.c_str());
            continue;
        }
        map[std::move(entry)] = std::move(name);
    }
}

// Read at every call, so switching the option acts at once.
bool ResolutionOn(const Statics& statics) {
    const IGeneralConfig* general =
        statics.m_configManager != nullptr ? statics.m_configManager->GetGeneralConfig() : nullptr;
    return general == nullptr || general->GetResolution();
}

}  // namespace

void NameResolver::SetConfigManager(IConfigManager* manager) {
    // Nothing of an earlier manager survives it: its name table goes with it, and a
    // new one brings its own data files (a module root released and made again).
    Statics& statics = GetStatics();
    statics.m_configManager = manager;
    statics.m_nameTable = nullptr;
    statics.m_wellKnowIpMap.clear();
    statics.m_vendorCodeMap.clear();
    statics.m_initialized = false;
    if (manager != nullptr) {
        StaticInitialize();
    }
}

NameResolver::NameResolver(IDnsNameSource* dns) : m_dns(dns) {
    StaticInitialize();
}

void NameResolver::StaticInitialize() {
    Statics& statics = GetStatics();
    if (statics.m_initialized) {
        return;
    }
    statics.m_initialized = true;
    if (statics.m_configManager == nullptr) {
        return;
    }
    statics.m_nameTable = statics.m_configManager->GetNameTable();
    IConfigManager& manager = *statics.m_configManager;
    LoadWellKnown(manager, manager.FindDataFile("wellknownip.xml"), statics.m_wellKnowIpMap);
    LoadWellKnown(manager, manager.FindDataFile("vendorcode.xml"), statics.m_vendorCodeMap);
}

wxString NameResolver::GetName(EntryNameType kind, const std::string& address) const {
    const Statics& statics = GetStatics();
    const std::wstring text = Utf8ToWide(address);
    if (!ResolutionOn(statics)) {
        return WideToDisplay(text);
    }
    if (statics.m_nameTable != nullptr) {
        // The user's own name, shown as typed.
        const std::wstring typed = statics.m_nameTable->GetName(kind, text);
        if (!typed.empty()) {
            return UserTextToDisplay(typed);
        }
    }
    std::wstring name;
    if (name.empty() && kind == ENTRY_NAME_IP) {
        name = Lookup(statics.m_wellKnowIpMap, text);
    }
    // Only a whole MAC text has a vendor prefix and a rest to append.
    if (name.empty() && kind == ENTRY_NAME_PHYSICAL && text.size() == kMacTextLength) {
        std::wstring key = text.substr(0, kVendorKeyLength);
        for (wchar_t& c : key) {
            if (c >= L'A' && c <= L'Z') {
                c = c - L'A' + L'a';
            }
        }
        const std::wstring vendor = Lookup(statics.m_vendorCodeMap, key);
        if (!vendor.empty()) {
            name = vendor + text.substr(kVendorKeyLength);
        }
    }
    if (name.empty() && kind == ENTRY_NAME_IP && m_dns != nullptr) {
        // Shown from its own bytes: a wide copy would turn an ill-formed byte into
        // U+FFFD and show it like a real one.
        const std::string learnt = m_dns->GetName(address);
        if (!learnt.empty()) {
            return Utf8ToDisplay(learnt);
        }
    }
    // Names come from traffic and imported files: shown in their display form wherever
    // an address is (cells, legends, chart labels, titles).
    return WideToDisplay(name.empty() ? text : name);
}

wxString NameResolver::GetName(const Address& address) const {
    if (address.kind == Address::MAC && address.Size() == 6) {
        return GetName(ENTRY_NAME_PHYSICAL, address.ToString());
    }
    if (address.kind == Address::IPV4 && address.Size() == 4) {
        return GetName(ENTRY_NAME_IP, address.ToString());
    }
    return _("N/A");
}
