#include "probecore/config/NameResolver.h"

#include <expat.h>
#include <wx/intl.h>

#include <algorithm>
#include <climits>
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

// The names a data file has: its root element, and the element of each entry with the
// attributes kEntryAttribute and kNameAttribute. A file with any other element or
// attribute is no such file, and its parse stops there: each new name costs the parser
// room in a table that lives as long as the parse, and a million of them cost seconds.
struct DataFileKind {
    const char* file;
    std::string_view root;
    std::string_view item;
};
constexpr DataFileKind kWellKnownIpFile{"wellknownip.xml", "wellknownip", "ip"};
constexpr DataFileKind kVendorCodeFile{"vendorcode.xml", "vendorcode", "v"};

// Expat takes in every attribute of a start tag before it reports the tag, so the
// attributes of a tag are bounded before the parse (FirstCrowdedTag).
constexpr size_t kMaxTagAttributes = 16;
// The longest name quoted in a reason; a longer one is cut.
constexpr size_t kQuotedNameBytes = 40;

// Where the first start tag that may hold more than kMaxTagAttributes attributes
// begins, or npos. Counted from a '<' that can open a start tag to the next '<'
// (which no start tag holds): each attribute has its '='. A comment or text with as
// many '=' signs there counts too; no data file has one.
size_t FirstCrowdedTag(std::string_view xml) {
    size_t at = xml.find('<');
    while (at != std::string_view::npos) {
        const size_t next = xml.find('<', at + 1);
        const size_t end = next == std::string_view::npos ? xml.size() : next;
        const bool startTag = at + 1 < end && xml[at + 1] != '!' && xml[at + 1] != '?' && xml[at + 1] != '/';
        if (startTag &&
            static_cast<size_t>(std::count(xml.begin() + at, xml.begin() + end, '=')) > kMaxTagAttributes) {
            return at;
        }
        at = next;
    }
    return std::string_view::npos;
}

// Lines ended before offset: an LF, and a CR that no LF follows, as XML counts them.
size_t LineAt(std::string_view text, size_t offset) {
    size_t line = 1;
    for (size_t i = 0; i < offset; ++i) {
        line += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    }
    return line;
}

// A name from the file as a reason quotes it: at most kQuotedNameBytes, cut between
// characters.
std::string QuotedName(std::string_view name) {
    if (name.size() <= kQuotedNameBytes) {
        return "\"" + std::string(name) + "\"";
    }
    size_t cut = kQuotedNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return "\"" + std::string(name.substr(0, cut)) + "\u2026\"";
}

// One parse of a data file: what the handlers share.
struct DataFileReading {
    XML_Parser parser = nullptr;
    const DataFileKind* kind = nullptr;
    unsigned depth = 0;
    XmlFault fault;  // a name the file kind does not have, an internal subset
    std::vector<std::pair<std::wstring, std::wstring>> entries;  // taken only when the whole file is read
    size_t leftOut = 0;
    std::vector<wxString> leftOutEntries;  // the first kLeftOutNamed of them

    void Stop(std::string what) {
        if (fault.kind == XmlFault::none) {
            fault = {XmlFault::malformed, XML_GetCurrentLineNumber(parser), std::move(what)};
            XML_StopParser(parser, XML_FALSE);
        }
    }

    // An entry element: its attributes, name then value, ending in null.
    void TakeEntry(const char** attributes) {
        const char* entry = nullptr;
        const char* name = nullptr;
        for (const char** at = attributes; *at != nullptr; at += 2) {
            if (kEntryAttribute == at[0]) {
                entry = at[1];
            } else if (kNameAttribute == at[0]) {
                name = at[1];
            } else {
                Stop("an attribute " + QuotedName(at[0]) + ", which this file does not have");
                return;
            }
        }
        // The maps reserve "E" and "D".
        const bool reserved = entry != nullptr && (std::string_view(entry) == "E" || std::string_view(entry) == "D");
        if (entry != nullptr && name != nullptr && !reserved) {
            entries.emplace_back(Utf8ToWide(entry), Utf8ToWide(name));
            return;
        }
        // Left out: the first few named and logged, the rest only counted (a file may
        // hold a million).
        if (++leftOut > kLeftOutNamed) {
            return;
        }
        const size_t line = XML_GetCurrentLineNumber(parser);
        const wxString what = entry != nullptr  ? "\"" + wxString(Utf8ToDisplay(entry)) + "\""
                              : name != nullptr ? "\"" + wxString(Utf8ToDisplay(name)) + "\""
                                                : wxString::Format(_("The entry at line %zu"), line);
        const char* missing = entry == nullptr ? "entry" : name == nullptr ? "name" : nullptr;
        if (missing != nullptr) {
            VaeLogger::AddLineV("Data file %s: the entry at line %zu has no \"%s\"; it is left out", kind->file, line,
                                missing);
        } else {
            VaeLogger::AddLineV("Skipped the reserved address \"%s\" in %s", entry, kind->file);
        }
        leftOutEntries.push_back(entry == nullptr  ? wxString::Format(_("%s: it has no address (\"entry\")."), what)
                                 : name == nullptr ? wxString::Format(_("%s: it has no name."), what)
                                                   : wxString::Format(_("%s: the program reserves this address."), what));
    }
};

void OnDataFileStart(void* data, const XML_Char* element, const XML_Char** attributes) {
    auto& reading = *static_cast<DataFileReading*>(data);
    // A stopped parser may still report what it has read.
    if (reading.fault.kind != XmlFault::none) {
        return;
    }
    ++reading.depth;
    const std::string_view expected = reading.depth == 1   ? reading.kind->root
                                      : reading.depth == 2 ? reading.kind->item
                                                           : std::string_view();
    if (expected.empty() || expected != element) {
        reading.Stop("an element " + QuotedName(element) +
                     (reading.depth > 2 ? " inside an entry" : "") + ", which this file does not have");
    } else if (reading.depth == 1 && *attributes != nullptr) {
        reading.Stop("an attribute " + QuotedName(*attributes) + ", which this file does not have");
    } else if (reading.depth == 2) {
        reading.TakeEntry(attributes);
    }
}

void OnDataFileEnd(void* data, const XML_Char* /*element*/) {
    auto& reading = *static_cast<DataFileReading*>(data);
    reading.depth -= reading.depth > 0;
}

// Called at the '[' of an internal subset (or the '>' of a document type without one).
void OnDataFileDoctype(void* data, const XML_Char* /*name*/, const XML_Char* /*system*/,
                       const XML_Char* /*public*/, int hasInternalSubset) {
    auto& reading = *static_cast<DataFileReading*>(data);
    if (hasInternalSubset != 0) {
        reading.Stop("a document type with an internal subset");
    }
}

// Fills map from the data file of the given kind: the entries of the root's children,
// each an "entry" and a "name" attribute. The file is read as a settings file is (a
// regular file, bounded, one open) and parsed with expat in one call over the whole
// buffer (fed in pieces, expat rescans an unfinished token at each piece), which
// stops at the first name the kind does not have, a crowded tag or an internal
// subset: its cost is bounded by the file's size whatever its shape. A missing file
// adds nothing; one that is no file, too large, not XML or not of its kind adds
// nothing either and is added to the manager's unread files with its reason. An entry
// without either attribute, or with a key the map reserves, is left out, and the file
// is added with the count and the first of them named. The program never writes the
// file, so its bytes stay as they are.
void LoadWellKnown(IConfigManager& manager, const DataFileKind& kind, NameMap& map) {
    const std::string file = manager.FindDataFile(kind.file);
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
    DataFileReading reading;
    reading.kind = &kind;
    reading.parser = XML_ParserCreate(nullptr);
    if (reading.parser == nullptr || bytes.size() > static_cast<size_t>(INT_MAX)) {
        return;  // out of memory; the size is bounded far below
    }
    struct Freer {
        XML_Parser parser;
        ~Freer() { XML_ParserFree(parser); }
    } freer{reading.parser};
    XML_SetUserData(reading.parser, &reading);
    XML_SetElementHandler(reading.parser, OnDataFileStart, OnDataFileEnd);
    XML_SetStartDoctypeDeclHandler(reading.parser, OnDataFileDoctype);
    // Up to a crowded tag, where the parse stops unless the file failed before it.
    const size_t crowded = FirstCrowdedTag(bytes);
    const size_t parsed = std::min(crowded, bytes.size());
    bool failed = XML_Parse(reading.parser, bytes.data(), static_cast<int>(parsed),
                            crowded == std::string_view::npos) != XML_STATUS_OK;
    if (!failed && crowded != std::string_view::npos) {
        reading.Stop("a tag with more than " + std::to_string(kMaxTagAttributes) + " attributes");
        reading.fault.line = LineAt(bytes, crowded);
    }
    if (failed && reading.fault.kind == XmlFault::none) {
        const XML_LChar* text = XML_ErrorString(XML_GetErrorCode(reading.parser));
        VaeLogger::AddLineV("Data file %s is not XML that can be read (%s, at line %zu); it is not used",
                            file.c_str(), text != nullptr ? text : "", size_t(XML_GetErrorLineNumber(reading.parser)));
        report.cause = _("It is damaged: it is not XML that can be read.");
        manager.AddUnreadFile(IConfigManager::UnreadFile{file, std::string(), report.cause, true});
        return;
    }
    bytes = std::string();
    if (reading.fault.kind != XmlFault::none) {
        ConfigArchive::DamagedXml(file, reading.fault, report);
        manager.AddUnreadFile(IConfigManager::UnreadFile{file, std::string(), report.cause, true});
        return;
    }
    // Room for them all at once: growing copies every entry at each step.
    map.resize(map.size() + reading.entries.size());
    for (auto& [entry, name] : reading.entries) {
        map[std::move(entry)] = std::move(name);
    }
    if (reading.leftOut > 0) {
        VaeLogger::AddLineV("Data file %s: %zu entries left out", file.c_str(), reading.leftOut);
        IConfigManager::UnreadFile partly{
            file, std::string(),
            wxString::Format(wxPLURAL("%lu entry was left out.", "%lu entries were left out.", reading.leftOut),
                             static_cast<unsigned long>(reading.leftOut)),
            true};
        partly.leftOut = reading.leftOut;
        partly.leftOutEntries = std::move(reading.leftOutEntries);
        manager.AddUnreadFile(std::move(partly));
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
    LoadWellKnown(manager, kWellKnownIpFile, statics.m_wellKnowIpMap);
    LoadWellKnown(manager, kVendorCodeFile, statics.m_vendorCodeMap);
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
