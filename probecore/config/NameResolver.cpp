#include "probecore/config/NameResolver.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basekit/ProcessHashKey.h"
#include "basekit/text/DisplayText.h"
#include "basekit/text/Utf8Codec.h"
#include "basekit/VaeLogger.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/FilledText.h"
#include "probecore/config/XmlReader.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/INameTable.h"

namespace {

// A data file's entries: their texts, and an open-addressing index of them. An entry
// costs no allocation of its own and 8 bytes of index: the start's cost is the fresh
// memory it touches, and half a million entries touched 100 MiB as wide strings in a
// table of 64-byte buckets, then 32 MiB as a table of views.
class Entries {
public:
    // Takes text, count entries each as its canonical address and name, each ending in
    // NUL (no XML text holds one); a later entry of an address wins. text is at most
    // a few times a data file's bytes, so an offset fits 32 bits.
    void Take(std::string text, size_t count) {
        m_text = std::move(text);
        size_t size = 8;
        while (size / 4 * 3 < count) {
            size *= 2;
        }
        m_slots.assign(size, Slot{});
        m_mask = size - 1;
        m_probes = 0;
        const std::string_view all = m_text;
        for (size_t at = 0; at < all.size();) {
            const size_t addressEnd = all.find('\0', at);
            const std::string_view address = all.substr(at, addressEnd - at);
            const uint32_t hash = Hash(address);
            m_slots[Position(address, hash, &m_probes)] = Slot{hash, static_cast<uint32_t>(at + 1)};
            at = all.find('\0', addressEnd + 1) + 1;
        }
    }

    // The name of the canonical address, or empty.
    std::string_view Find(std::string_view address) const {
        if (m_slots.empty()) {
            return {};
        }
        const Slot& slot = m_slots[Position(address, Hash(address))];
        if (slot.at == 0) {
            return {};
        }
        const char* name = m_text.data() + slot.at;
        return name + std::char_traits<char>::length(name) + 1;
    }

    void Clear() {
        m_text = std::string();
        m_slots = std::vector<Slot>();
        m_mask = 0;
        m_probes = 0;
    }

    // The slots that finding each entry once visits, summed (counted as Take placed
    // them: an entry is found where it was placed).
    size_t Probes() const { return m_probes; }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t at = 0;  // the address's offset in m_text + 1; 0 for an empty slot
    };

    // Keyed: a file cannot choose addresses that crowd a few slots.
    static uint32_t Hash(std::string_view address) {
        return static_cast<uint32_t>(ProcessKeyedHash(address));
    }

    // The slot holding address, or the empty one where it goes: at most three
    // quarters of the slots are taken. Adds the slots visited to *probes.
    size_t Position(std::string_view address, uint32_t hash, size_t* probes = nullptr) const {
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            if (probes != nullptr) {
                ++*probes;
            }
            const Slot& slot = m_slots[i];
            if (slot.at == 0 || (slot.hash == hash && address == m_text.data() + slot.at - 1)) {
                return i;
            }
        }
    }

    std::string m_text;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_probes = 0;
};

// A MAC text: six two-digit octets with a separator between each pair.
constexpr size_t kMacTextLength = 17;
// The vendor key: the first three octets with their two separators.
constexpr size_t kVendorKeyLength = 8;

constexpr std::string_view kEntryAttribute = "entry";
constexpr std::string_view kNameAttribute = "name";

// Shared by every resolver of the process; set up from the configuration manager.
struct Statics {
    IConfigManager* m_configManager = nullptr;
    INameTable* m_nameTable = nullptr;
    Entries m_wellKnowIp;  // IPv4 address text -> name
    Entries m_vendorCode;  // lower-case "00:1a:2b" -> vendor
    bool m_initialized = false;
};

Statics& GetStatics() {
    static Statics statics;
    return statics;
}

bool Ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

// UTF-8 text as the wide text Utf8ToWide makes of it; ASCII, all of most data files,
// widened in one pass.
std::wstring Widened(std::string_view text) {
    return Ascii(text) ? std::wstring(text.begin(), text.end()) : Utf8ToWide(text);
}

// The UTF-8 of the wide text Utf8ToWide makes of text, ending in NUL, appended to to:
// each ill-formed piece one U+FFFD, as a wide key has it. ASCII is its own.
void AppendCanonical(std::string& to, std::string_view text) {
    if (Ascii(text)) {
        to += text;
    } else {
        to += WideToUtf8(Utf8ToWide(text));
    }
    to += '\0';
}

// The name of the wide key, or empty.
std::wstring Lookup(const Entries& entries, std::wstring_view key) {
    return Widened(entries.Find(WideToUtf8(key)));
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

// The most attributes an element of a data file may hold (it has two), counted where
// the parser hands them over, in whatever encoding the file is read.
constexpr size_t kMaxTagAttributes = 16;
// Whether the UTF-8 text holds more than limit characters; reads at most the bytes of
// limit + 1 of them.
bool LongerThan(const char* text, size_t limit) {
    size_t count = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        count += (static_cast<unsigned char>(*at) & 0xC0) != 0x80;
        if (count > limit) {
            return true;
        }
    }
    return false;
}

// The longest name quoted in a reason; a longer one is cut.
constexpr size_t kQuotedNameBytes = 40;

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

// One parse of a data file: a name the file kind does not have stops it.
class DataFileReader : public XmlReader {
public:
    explicit DataFileReader(const DataFileKind& kind)
        : XmlReader(nullptr, {kMaxXmlNesting, kMaxTagAttributes}), kind(&kind) {}

    const DataFileKind* kind = nullptr;
    // Taken only when the whole file is read: as Entries::Take has them, count of them.
    std::string entries;
    size_t count = 0;
    size_t leftOut = 0;
    std::vector<wxString> leftOutEntries;  // the first kLeftOutNamed of them

private:
    void OnStart(unsigned depth, const char* element, const char** attributes) override {
        const std::string_view expected = depth == 1 ? kind->root : depth == 2 ? kind->item : std::string_view();
        if (expected.empty() || expected != element) {
            Stop(XmlFault::malformed, "an element " + QuotedName(element) + (depth > 2 ? " inside an entry" : "") +
                                          ", which this file does not have");
        } else if (depth == 1 && *attributes != nullptr) {
            Stop(XmlFault::malformed, "an attribute " + QuotedName(*attributes) + ", which this file does not have");
        } else if (depth == 2) {
            TakeEntry(attributes);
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
                Stop(XmlFault::malformed, "an attribute " + QuotedName(at[0]) + ", which this file does not have");
                return;
            }
        }
        // "E" and "D" stay reserved, as the notes of earlier files named them (the
        // index once needed two keys no entry could have).
        const bool reserved = entry != nullptr && (std::string_view(entry) == "E" || std::string_view(entry) == "D");
        // A name no cell shows whole, as long as the name table's longest: one of
        // millions of characters was copied and widened whole at every start.
        const bool tooLong = name != nullptr && LongerThan(name, kMaxEntryNameChars);
        if (entry != nullptr && name != nullptr && !reserved && !tooLong) {
            AppendCanonical(entries, entry);
            AppendCanonical(entries, name);
            ++count;
            return;
        }
        // Left out: the first few named and logged, the rest only counted (a file may
        // hold a million).
        if (++leftOut > kLeftOutNamed) {
            return;
        }
        const size_t line = Line();
        // Wide quotes: the toolkit's conversion of a narrow one that finds no memory
        // gives a null text it reads through.
        const wxString what = entry != nullptr  ? L"\"" + wxString(Utf8ToDisplay(entry)) + L"\""
                              : name != nullptr && !tooLong ? L"\"" + wxString(Utf8ToDisplay(name)) + L"\""
                                                : FilledText(_("The entry at line %zu"), wxString(), line);
        const char* missing = entry == nullptr ? "entry" : name == nullptr ? "name" : nullptr;
        if (missing != nullptr) {
            VaeLogger::AddLineV("Data file %s: the entry at line %zu has no \"%s\"; it is left out", kind->file, line,
                                missing);
        } else if (reserved) {
            VaeLogger::AddLineV("Skipped the reserved address \"%s\" in %s", entry, kind->file);
        } else {
            VaeLogger::AddLineV("Data file %s: the name of the entry at line %zu is longer than %zu characters; it is "
                                "left out",
                                kind->file, line, kMaxEntryNameChars);
        }
        leftOutEntries.push_back(
            entry == nullptr  ? FilledText(_("%s: it has no address (\"entry\")."), what)
            : name == nullptr ? FilledText(_("%s: it has no name."), what)
            : reserved        ? FilledText(_("%s: the program reserves this address."), what)
                              : FilledText(_("%s: its name is longer than %zu characters."), what, kMaxEntryNameChars));
    }
};

// Fills table from the data file of the given kind: the entries of the root's children,
// each an "entry" and a "name" attribute. The file is read as a settings file is (a
// regular file, bounded, one open) and parsed with expat in one call over the whole
// buffer (XmlReader), in the encoding the file declares, which stops at the first name
// the kind does not have, a crowded tag or an internal subset: its cost is the
// parser's own whatever the file's shape or encoding. A missing file
// adds nothing; one that is no file, too large, not XML or not of its kind adds
// nothing either and is added to the manager's unread files with its reason. An entry
// without either attribute, or with a reserved key, is left out, and the file
// is added with the count and the first of them named. The program never writes the
// file, so its bytes stay as they are. A file read whole replaces what table held.
// The data file at file read into table; throws a failed allocation.
void ReadWellKnown(IConfigManager& manager, const DataFileKind& kind, const std::string& file, Entries& table) {
    ConfigArchive::ReadReport report;
    std::string bytes;
    if (!ConfigArchive::ReadBytes(file, NameResolver::kMaxDataFileBytes, bytes, report)) {
        if (report.failure != ConfigReadFailure::missing) {
            manager.AddUnreadFile(IConfigManager::UnreadFile{file, std::string(), report.cause, true});
        }
        return;
    }
    DataFileReader reading(kind);
    // An entry's texts are seldom longer than its bytes: room taken once, from the
    // system only as they come.
    reading.entries.reserve(bytes.size());
    const XmlFault fault = reading.Read(bytes);
    bytes = std::string();
    if (fault.kind == XmlFault::outOfMemory) {
        throw std::bad_alloc();  // refused as LoadWellKnown refuses a failed allocation
    }
    if (reading.ParserFailed()) {
        VaeLogger::AddLineV("Data file %s is not XML that can be read (%s, at line %zu); it is not used",
                            file.c_str(), fault.what.c_str(), fault.line);
        report.cause = _("It is damaged: it is not XML that can be read.");
        manager.AddUnreadFile(IConfigManager::UnreadFile{file, std::string(), report.cause, true});
        return;
    }
    if (fault.kind != XmlFault::none) {
        ConfigArchive::DamagedXml(file, fault, report);
        manager.AddUnreadFile(IConfigManager::UnreadFile{file, std::string(), report.cause, true});
        return;
    }
    table.Take(std::move(reading.entries), reading.count);
    if (reading.leftOut > 0) {
        VaeLogger::AddLineV("Data file %s: %zu entries left out", file.c_str(), reading.leftOut);
        IConfigManager::UnreadFile partly{
            file, std::string(),
            FilledText(wxPLURAL("%lu entry was left out.", "%lu entries were left out.", reading.leftOut), wxString(),
                       reading.leftOut),
            true};
        partly.leftOut = reading.leftOut;
        partly.leftOutEntries = std::move(reading.leftOutEntries);
        manager.AddUnreadFile(std::move(partly));
    }
}

// What a data file holds decides what its reading allocates: an allocation that
// fails refuses the file, the table left as it was.
void LoadWellKnown(IConfigManager& manager, const DataFileKind& kind, Entries& table) {
    std::string file;
    try {
        file = manager.FindDataFile(kind.file);
        if (file.empty()) {
            return;
        }
        ReadWellKnown(manager, kind, file, table);
    } catch (const std::exception& failure) {
        if (dynamic_cast<const std::bad_alloc*>(&failure) == nullptr && !ConfigArchive::IsFailedConversion(failure)) {
            throw;
        }
        if (file.empty()) {
            VaeLogger::AddLineV("%s refused unread: out of memory", kind.file);
            return;
        }
        ConfigArchive::ReadReport report;
        ConfigArchive::OutOfMemory(file, report);
        try {
            manager.AddUnreadFile(IConfigManager::UnreadFile{file, std::string(), report.cause, true});
        } catch (const std::bad_alloc&) {
            // Logged; the list of unread files cannot grow now.
        }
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
    statics.m_wellKnowIp.Clear();
    statics.m_vendorCode.Clear();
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
    LoadWellKnown(manager, kWellKnownIpFile, statics.m_wellKnowIp);
    LoadWellKnown(manager, kVendorCodeFile, statics.m_vendorCode);
}

size_t NameResolver::IndexProbes(EntryNameType kind) {
    const Statics& statics = GetStatics();
    return kind == ENTRY_NAME_IP         ? statics.m_wellKnowIp.Probes()
           : kind == ENTRY_NAME_PHYSICAL ? statics.m_vendorCode.Probes()
                                         : 0;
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
        name = Lookup(statics.m_wellKnowIp, text);
    }
    // Only a whole MAC text has a vendor prefix and a rest to append.
    if (name.empty() && kind == ENTRY_NAME_PHYSICAL && text.size() == kMacTextLength) {
        std::wstring key = text.substr(0, kVendorKeyLength);
        for (wchar_t& c : key) {
            if (c >= L'A' && c <= L'Z') {
                c = c - L'A' + L'a';
            }
        }
        const std::wstring vendor = Lookup(statics.m_vendorCode, key);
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
