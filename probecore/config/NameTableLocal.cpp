#include "probecore/config/NameTableLocal.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "basekit/text/NormalForms.h"
#include "basekit/text/Utf8Codec.h"
#include "basekit/VaeLogger.h"
#include "probecore/config/ArchiveImport.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/MergeByKey.h"
#include "probecore/config/NameTableWrittenForm.h"
#include "probecore/include/EditableName.h"

// The hash index reserves these two texts; neither can be an address of the table.
static const std::wstring kEmptyKey = L"E";
static const std::wstring kDeletedKey = L"D";

// Storing a reserved key would corrupt the index, so such an entry is dropped.
static bool IsStorable(const std::wstring& address) {
    if (address != kEmptyKey && address != kDeletedKey) {
        return true;
    }
    VaeLogger::AddLineV("Name table: the reserved address \"%s\" is not stored",
                        wxString(address).utf8_str().data());
    return false;
}

// Written by a free function, so each field's element is "item.<field>".
template <class Archive>
void serialize(Archive& archive, EntryName& item, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_NVP(item.entry);
    archive& BOOST_SERIALIZATION_NVP(item.name);
    archive& BOOST_SERIALIZATION_NVP(item.color);
}

template <class Archive>
void NameTableLocal::serialize(Archive& archive, unsigned /*version*/) {
    using boost::serialization::make_nvp;
    archive& make_nvp("m_phyEntryTable", AsList(m_phyEntryTable));
    archive& make_nvp("m_ipEntryTable", AsList(m_ipEntryTable));
}

// The archive's reading of a table, for a reading of the archive alone
// (ConfigArchive::ReadArchive) outside this file: the fuzzer and the tests of the two
// readers.
template PROBECORE_API void NameTableLocal::serialize<ConfigInputArchive>(ConfigInputArchive&, unsigned);

wxString NameTableLocal::EmptyNameMessage() {
    return _("The name of an address must not be empty!");
}

static int HexValue(wchar_t c) {
    static constexpr auto kValues = [] {
        std::array<signed char, 128> values{};
        values.fill(-1);
        for (int i = 0; i < 10; ++i) {
            values['0' + i] = static_cast<signed char>(i);
        }
        for (int i = 0; i < 6; ++i) {
            values['a' + i] = values['A' + i] = static_cast<signed char>(10 + i);
        }
        return values;
    }();
    return static_cast<uint32_t>(c) < kValues.size() ? kValues[static_cast<size_t>(c)] : -1;
}

// Six hex pairs joined all by '-' or all by ':'; sets out, when given, to lower case
// joined by ':'. out may be text itself.
static bool CanonicalMac(const std::wstring& text, std::wstring* out) {
    if (text.size() != 17 || (text[2] != L'-' && text[2] != L':')) {
        return false;
    }
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    wchar_t spelled[17];
    bool same = true;  // text is spelled so already
    for (size_t i = 0; i < 17; ++i) {
        if (i % 3 == 2) {
            if (text[i] != text[2]) {
                return false;
            }
            spelled[i] = L':';
        } else {
            const int value = HexValue(text[i]);
            if (value < 0) {
                return false;
            }
            spelled[i] = kHex[value];
        }
        same &= spelled[i] == text[i];
    }
    if (out != nullptr && !(same && out == &text)) {
        out->assign(spelled, 17);
    }
    return true;
}

// Four decimal numbers 0-255 joined by '.', without leading zeros; sets out, when
// given, to that spelling. out may be text itself, and is written only when it differs:
// a load canonicalises every entry, and most are spelled so already.
static bool CanonicalIpv4(const std::wstring& text, std::wstring* out) {
    wchar_t spelled[16];
    size_t length = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != L'.') {
                return false;
            }
            ++pos;
            spelled[length++] = L'.';
        }
        unsigned value = 0;
        size_t digits = 0;
        while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9' && digits < 3) {
            value = value * 10 + (text[pos] - L'0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255) {
            return false;
        }
        if (value >= 100) {
            spelled[length++] = static_cast<wchar_t>(L'0' + value / 100);
        }
        if (value >= 10) {
            spelled[length++] = static_cast<wchar_t>(L'0' + value / 10 % 10);
        }
        spelled[length++] = static_cast<wchar_t>(L'0' + value % 10);
    }
    if (pos != text.size()) {
        return false;
    }
    // Only a leading zero makes the spelling shorter than text, and all else the same.
    if (out != nullptr && !(length == text.size() && out == &text)) {
        out->assign(spelled, length);
    }
    return true;
}

std::wstring CanonicalNameAddress(EntryNameType kind, const std::wstring& address) {
    std::wstring out;
    const bool parsed = kind == ENTRY_NAME_PHYSICAL ? CanonicalMac(address, &out)
                        : kind == ENTRY_NAME_IP     ? CanonicalIpv4(address, &out)
                                                    : false;
    return parsed ? out : address;
}

// A wide character beyond Unicode has no spelling in any file (and -1 ends a wide
// stream, which failed the whole save): stored as U+FFFD, as a file gives it back.
static void KeepUnicode(std::wstring& text) {
    for (wchar_t& c : text) {
        if (static_cast<uint32_t>(c) > 0x10FFFF) {
            c = static_cast<wchar_t>(kReplacementCharacter);
        }
    }
}

static EntryName Canonical(EntryNameType kind, const EntryName& item) {
    EntryName stored = item;
    stored.entry = CanonicalNameAddress(kind, item.entry);
    KeepUnicode(stored.entry);
    KeepUnicode(stored.name);
    return stored;
}

NameTableLocal::NameTableLocal() {
    for (NameIndex* index : {&m_phyIndex, &m_ipIndex}) {
        index->set_empty_key(kEmptyKey);
        index->set_deleted_key(kDeletedKey);
    }
}

bool NameTableLocal::Pick(EntryNameType kind, const std::wstring* storing, std::vector<EntryName>*& table,
                          NameIndex*& index) {
    if (storing != nullptr && !IsStorable(*storing)) {
        return false;
    }
    if (kind == ENTRY_NAME_PHYSICAL) {
        table = &m_phyEntryTable;
        index = &m_phyIndex;
        return true;
    }
    if (kind == ENTRY_NAME_IP) {
        table = &m_ipEntryTable;
        index = &m_ipIndex;
        return true;
    }
    return false;
}

static EntryName* FindEntry(std::vector<EntryName>& table, const std::wstring& address) {
    for (EntryName& item : table) {
        if (item.entry == address) {
            return &item;
        }
    }
    return nullptr;
}

const std::vector<EntryName>& NameTableLocal::GetEntries(EntryNameType kind) const {
    return kind == ENTRY_NAME_PHYSICAL ? m_phyEntryTable : m_ipEntryTable;
}

ResultCode NameTableLocal::AddEntry(EntryNameType kind, const EntryName& given, bool replace) {
    const EntryName item = Canonical(kind, given);
    std::vector<EntryName>* table;
    NameIndex* index;
    if (!Pick(kind, &item.entry, table, index)) {
        return RESULT_NAME_FAILED;
    }
    // An empty name would show as an empty cell and, with replace, wipe a name the user gave.
    if (item.name.empty()) {
        Refuse(EmptyNameMessage());
        return RESULT_NAME_FAILED;
    }
    // A full table refuses even an entry that would only replace.
    if (table->size() >= kMaxNameEntries) {
        Refuse(wxString::Format(_("Too many items (should not more than %d)!"), kMaxNameEntries));
        return RESULT_TOO_MANY_ITEMS;
    }
    if (index->find(item.entry) == index->end()) {
        table->push_back(item);
    } else if (replace) {
        *FindEntry(*table, item.entry) = item;
    } else {
        Refuse(_("The item with the same address already exists!"));
        return RESULT_ITEM_EXISTS;
    }
    (*index)[item.entry] = item.name;
    SetNeedSave(true);
    return RESULT_OK;
}

ResultCode NameTableLocal::ModifyEntry(EntryNameType kind, const std::wstring& givenOld,
                                       const EntryName& given) {
    const EntryName item = Canonical(kind, given);
    const std::wstring oldAddress = CanonicalNameAddress(kind, givenOld);
    std::vector<EntryName>* table;
    NameIndex* index;
    if (!Pick(kind, &item.entry, table, index)) {
        return RESULT_NAME_FAILED;
    }
    if (item.name.empty()) {
        Refuse(EmptyNameMessage());
        return RESULT_NAME_FAILED;
    }
    if (item.entry != oldAddress && index->find(item.entry) != index->end()) {
        Refuse(_("The item with the same address already exists!"));
        return RESULT_ITEM_EXISTS;
    }
    // Callers pass an address taken from the table; one that is gone is refused, so the index
    // never gains a name that no entry carries.
    EntryName* stored = FindEntry(*table, oldAddress);
    if (stored == nullptr) {
        Refuse(_("The item doesn't exist!"));
        return RESULT_ITEM_NOT_FOUND;
    }
    *stored = item;
    index->erase(oldAddress);
    (*index)[item.entry] = item.name;
    SetNeedSave(true);
    return RESULT_OK;
}

ResultCode NameTableLocal::DeleteEntry(EntryNameType kind, const std::wstring& given) {
    const std::wstring address = CanonicalNameAddress(kind, given);
    std::vector<EntryName>* table;
    NameIndex* index;
    if (!Pick(kind, nullptr, table, index)) {
        return RESULT_NAME_FAILED;
    }
    EntryName* stored = FindEntry(*table, address);
    if (stored == nullptr) {
        Refuse(_("The item doesn't exist!"));
        return RESULT_ITEM_NOT_FOUND;
    }
    table->erase(table->begin() + (stored - table->data()));
    index->erase(address);
    SetNeedSave(true);
    return RESULT_OK;
}

std::wstring NameTableLocal::GetName(EntryNameType kind, const std::wstring& address) const {
    const NameIndex* index = kind == ENTRY_NAME_PHYSICAL ? &m_phyIndex
                             : kind == ENTRY_NAME_IP     ? &m_ipIndex
                                                         : nullptr;
    if (index == nullptr) {
        return std::wstring();
    }
    // The engine already shows addresses canonically: only another spelling pays for a copy.
    auto found = index->find(address);
    if (found == index->end()) {
        const std::wstring canonical = CanonicalNameAddress(kind, address);
        if (canonical == address) {
            return std::wstring();
        }
        found = index->find(canonical);
    }
    return found == index->end() ? std::wstring() : found->second;
}

size_t NameTableLocal::IndexProbes(EntryNameType kind) const {
    const NameIndex* index = kind == ENTRY_NAME_PHYSICAL ? &m_phyIndex
                             : kind == ENTRY_NAME_IP     ? &m_ipIndex
                                                         : nullptr;
    if (index == nullptr || index->empty()) {
        return 0;
    }
    // A lookup starts at the bucket of the key's hash and steps 1, 2, 3 ... buckets on
    // (the table's quadratic probing) to the one it finds the key in.
    const size_t mask = index->bucket_count() - 1;
    size_t probes = 0;
    for (const auto& [address, name] : *index) {
        const size_t home = index->bucket(address);
        size_t at = index->hash_funct()(address) & mask;
        for (size_t step = 1; at != home; ++step) {
            at = (at + step) & mask;
            ++probes;
        }
        ++probes;
    }
    return probes;
}

// Position of each address in a table, for the passes that would otherwise search it per
// entry; keyed, as the index is.
static std::unordered_map<std::wstring, size_t, ProcessKeyedHasher> PositionsOf(
    const std::vector<EntryName>& table) {
    std::unordered_map<std::wstring, size_t, ProcessKeyedHasher> positions;
    positions.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        positions.emplace(table[i].entry, i);
    }
    return positions;
}

void NameTableLocal::Merge(EntryNameType kind, std::vector<EntryName>& from, const SpelledNames& spelled,
                           std::vector<EntryName>& table, NameIndex& index, const char* tableName,
                           ImportCounts& counts) {
    // Keyed by the one spelling the table stores: two spellings of an address are one entry.
    // Names are kept in the form the editor brings them to. Whether the editor would take
    // each entry (IsEditableNameEntry) is found as its address is made canonical.
    // A spelled name is looked at wide and made the entry's own only where it is needed:
    // composed, refused (the notice names it), or taken into the table.
    const bool apart = !from.empty() && spelled.size() == from.size();
    std::vector<bool> editable(from.size());
    std::vector<bool> spelledApart(apart ? from.size() : 0);
    std::wstring looked;
    for (size_t i = 0; i < from.size(); ++i) {
        EntryName& item = from[i];
        const bool address = kind == ENTRY_NAME_PHYSICAL ? CanonicalMac(item.entry, &item.entry)
                                                         : CanonicalIpv4(item.entry, &item.entry);
        if (apart && address && IsPlainEditableName(spelled.View(i), kMaxEntryNameChars)) {
            editable[i] = spelledApart[i] = true;
            continue;
        }
        looked.clear();
        if (apart) {
            looked = spelled.Name(i);
        } else {
            looked.swap(item.name);
        }
        bool asSpelled = apart;
        if (looked.size() > kMaxReadNameCharacters) {
            looked.clear();
            asSpelled = false;
        } else if (!IsNfc(looked)) {
            // Most names are composed already: only the others are copied.
            looked = EditableNameForm(looked);
            asSpelled = false;
        }
        editable[i] = address && IsEditableName(looked, kMaxEntryNameChars);
        if (asSpelled && editable[i]) {
            spelledApart[i] = true;
        } else {
            item.name.swap(looked);
        }
    }
    // Room for every entry the table can come to hold, once: growing copies each stored name.
    index.resize(std::min<size_t>(kMaxNameEntries, table.size() + from.size()));
    MergeNamedByKey(
        table, from, kMaxNameEntries, counts,
        [](const EntryName& item) -> const std::wstring& { return item.entry; },
        [](const EntryName& item) -> const std::wstring& { return item.name; },
        [&from, &editable](const EntryName& item) {
            return editable[static_cast<size_t>(&item - from.data())];
        },
        [&from, &spelled, &spelledApart](EntryName& item) {
            const size_t i = static_cast<size_t>(&item - from.data());
            if (i < spelledApart.size() && spelledApart[i]) {
                item.name = spelled.Name(i);
            }
        },
        [&index](EntryName& stored, EntryName& item) {
            stored = std::move(item);
            index[stored.entry] = stored.name;
        },
        [&index](const EntryName& stored) { index[stored.entry] = stored.name; },
        [tableName] {
            VaeLogger::AddLineV("The number of %s name table exceeds the limit (%u)", tableName, kMaxNameEntries);
        });
}

bool NameTableLocal::LoadFile(const std::string& path) {
    NameTableLocal read;
    if (!ConfigArchive::Read(path, read, kMaxNameImportBytes)) {
        return false;
    }
    // The user's own file keeps what an import of it into an empty table keeps, and the
    // indexes mirror the vectors whatever the file holds.
    NameTableLocal loaded;
    ImportCounts counts;
    loaded.MergeImport(path, read, counts);
    m_phyEntryTable.swap(loaded.m_phyEntryTable);
    m_ipEntryTable.swap(loaded.m_ipEntryTable);
    m_phyIndex.swap(loaded.m_phyIndex);
    m_ipIndex.swap(loaded.m_ipIndex);
    NoteLoaded(path, CountLeftOut(counts), std::move(counts.leftOut));
    return true;
}

bool NameTableLocal::Save(const std::string& path) {
    return ConfigArchive::Write(path, "name_table", *this);
}

bool NameTableLocal::WriteTables(const std::string& path, std::vector<EntryName> phy,
                                 std::vector<EntryName> ip) {
    NameTableLocal out;
    out.m_phyEntryTable = std::move(phy);
    out.m_ipEntryTable = std::move(ip);
    return out.Save(path);
}

bool NameTableLocal::ExportAll(const std::string& path, EntryNameType kind) {
    if (kind == ENTRY_NAME_PHYSICAL) {
        return WriteTables(path, m_phyEntryTable, {});
    }
    return WriteTables(path, {}, m_ipEntryTable);
}

bool NameTableLocal::Export(const std::string& path, EntryNameType kind,
                            const std::vector<std::wstring>& addresses) {
    if (addresses.empty()) {
        return false;
    }
    const std::vector<EntryName>& table = GetEntries(kind);
    auto positions = PositionsOf(table);
    std::vector<EntryName> chosen;
    for (const std::wstring& address : addresses) {
        const auto found = positions.find(CanonicalNameAddress(kind, address));
        if (found != positions.end()) {
            chosen.push_back(table[found->second]);
            positions.erase(found);  // an address listed twice is written once
        }
    }
    if (kind == ENTRY_NAME_PHYSICAL) {
        return WriteTables(path, std::move(chosen), {});
    }
    return WriteTables(path, {}, std::move(chosen));
}

bool IsEditableNameEntry(EntryNameType kind, const EntryName& entry) {
    const bool address = kind == ENTRY_NAME_PHYSICAL ? CanonicalMac(entry.entry, nullptr)
                         : kind == ENTRY_NAME_IP     ? CanonicalIpv4(entry.entry, nullptr)
                                                     : false;
    return address && IsEditableName(entry.name, kMaxEntryNameChars);
}

std::unique_ptr<ExchangeConfig::FileImport> NameTableLocal::NewImport(const std::string& path) {
    return std::make_unique<ArchiveImport<NameTableLocal>>(*this, path, kMaxNameImportBytes);
}

void NameTableLocal::MergeImport(const std::string& /*path*/, NameTableLocal& read, ImportCounts& counts) {
    Merge(ENTRY_NAME_PHYSICAL, read.m_phyEntryTable, read.m_spelledNames[0], m_phyEntryTable, m_phyIndex,
          "physical", counts);
    Merge(ENTRY_NAME_IP, read.m_ipEntryTable, read.m_spelledNames[1], m_ipEntryTable, m_ipIndex, "IP",
          counts);
}
