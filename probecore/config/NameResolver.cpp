#include "probecore/config/NameResolver.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <sparsehash/dense_hash_map>

#include "basekit/Utf8Text.h"
#include "basekit/VaeLogger.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

using NameMap = google::dense_hash_map<std::wstring, std::wstring>;

// A MAC text: six two-digit octets with a separator between each pair.
constexpr size_t kMacTextLength = 17;
// The vendor key: the first three octets with their two separators.
constexpr size_t kVendorKeyLength = 8;

const wxString kEntryAttribute = "entry";
const wxString kNameAttribute = "name";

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
// The file is read as a settings file is (a regular file, bounded, one open) and its
// nesting checked before a tree is built. A missing file adds nothing; one that is no
// file, too large, nested too deeply or not XML adds nothing either and is added to the
// manager's unread files: the program never writes it, so its bytes stay as they are.
void LoadWellKnown(IConfigManager& manager, const std::string& file, NameMap& map) {
    if (file.empty()) {
        return;
    }
    ConfigArchive::ReadReport report;
    std::string bytes;
    const bool read = ConfigArchive::ReadBytes(file, NameResolver::kMaxDataFileBytes, bytes, report) &&
                      ConfigArchive::CheckNesting(file, bytes, report);
    if (!read && report.failure == ConfigReadFailure::missing) {
        return;
    }
    wxXmlDocument document;
    if (read) {
        wxLogNull quiet;  // the failure is told below
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        if (!document.Load(stream, "UTF-8") || document.GetRoot() == nullptr) {
            VaeLogger::AddLineV("Data file %s is not XML that can be read; it is not used", file.c_str());
            report.cause = _("It is damaged: it is not XML that can be read.");
        }
    }
    bytes = std::string();
    if (document.GetRoot() == nullptr) {
        manager.AddUnreadFile(IConfigManager::UnreadFile{file, std::string(), report.cause, true});
        return;
    }
    for (const wxXmlNode* child = document.GetRoot()->GetChildren(); child != nullptr;
         child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) {
            continue;  // comments and text between the entries
        }
        wxString entry, name;
        if (!child->GetAttribute(kEntryAttribute, &entry) || !child->GetAttribute(kNameAttribute, &name)) {
            return;
        }
        if (entry == "E" || entry == "D") {
            VaeLogger::AddLineV("Skipped the reserved address \"%s\" in %s", entry.utf8_str().data(),
                                file.c_str());
            continue;
        }
        map[entry.ToStdWstring()] = name.ToStdWstring();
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
    std::wstring name;
    if (statics.m_nameTable != nullptr) {
        name = statics.m_nameTable->GetName(kind, text);
    }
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
