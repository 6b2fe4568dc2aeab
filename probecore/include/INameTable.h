#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dissect/ResultCode.h"
#include "probecore/include/ExchangeConfig.h"
#include "probecore/include/ProbeCoreExport.h"

// Which of the two tables an operation works on.
enum EntryNameType {
    ENTRY_NAME_PHYSICAL = 0,  // MAC address texts
    ENTRY_NAME_IP = 1,        // IPv4 address texts
};

// One user-given name for an address.
struct EntryName {
    std::wstring entry;  // the address text, the key; canonical once stored (CanonicalNameAddress)
    std::wstring name;
    uint32_t color = 0;  // text colour of the entry's rows, 0x00RRGGBB (red in bits 16 to 23)
};

// Results of the editing operations (besides RESULT_OK).
constexpr ResultCode RESULT_TOO_MANY_ITEMS = 0x80020001;  // the table holds kMaxNameEntries
constexpr ResultCode RESULT_ITEM_EXISTS = 0x80020002;     // another entry has that address
constexpr ResultCode RESULT_ITEM_NOT_FOUND = 0x80020003;  // no entry has that address
constexpr ResultCode RESULT_NAME_FAILED = 0x80020064;     // no such table, or an address it cannot key

// The one spelling the table stores and compares an address in: a MAC address of six
// hex pairs joined all by "-" or all by ":" becomes lower case joined by ":"
// ("AA-bb-0C-..." -> "aa:bb:0c:..."), an IPv4 address loses its leading zeros
// ("010.0.0.001" -> "10.0.0.1"); the forms the engine shows addresses in. Any other
// text, or a kind that is neither table, comes back unchanged. Pure; any thread.
PROBECORE_API std::wstring CanonicalNameAddress(EntryNameType kind, const std::wstring& address);

// Entries in each table (not in both together).
constexpr unsigned kMaxNameEntries = 20000;
// The longest name an entry may carry, in characters.
constexpr size_t kMaxEntryNameChars = 200;
// An exchange file larger than this is beyond what two full tables make (with the
// longest names of three-byte characters they write about 29 MB, read in under a
// second) and is refused unread.
constexpr uint64_t kMaxNameImportBytes = 32u << 20;

// Whether the name item editor would store entry in the table of kind as it is: a
// MAC (physical) or IPv4 (IP) address in any spelling CanonicalNameAddress reads,
// and a name of 1 to kMaxEntryNameChars characters none IsRefusedNameCharacter.
PROBECORE_API bool IsEditableNameEntry(EntryNameType kind, const EntryName& entry);

// The user's names for MAC and IP addresses, one of the configuration components.
// GUI thread only: the name-table window edits it and NameResolver reads it.
// Every operation takes addresses in any spelling and stores and compares them in the
// canonical one (CanonicalNameAddress), so one address is one entry however it is typed.
class PROBECORE_API INameTable : public ExchangeConfig {
public:
    // Write the chosen table (kind 0 physical, any other the IP table) with an empty other table.
    virtual bool ExportAll(const std::string& path, EntryNameType kind) = 0;
    // Write the entries of the chosen table that the listed addresses name, in list order.
    // An empty list writes nothing and gives false.
    virtual bool Export(const std::string& path, EntryNameType kind,
                        const std::vector<std::wstring>& addresses) = 0;
    // An import (ExchangeConfig, files of at most kMaxNameImportBytes) merges a file of the
    // same form: stored addresses are replaced in place (also in a full table), new ones
    // appended up to the limit, the rest refused with a log line; an entry that is not
    // IsEditableNameEntry is refused and counted invalid. The counts take both kinds together.

    // Kind 0 the physical table, any other the IP table, in the order entries were added.
    virtual const std::vector<EntryName>& GetEntries(EntryNameType kind) const = 0;
    // Adds the entry, or with `replace` overwrites the one with its address in place.
    virtual ResultCode AddEntry(EntryNameType kind, const EntryName& item, bool replace) = 0;
    // Replaces the entry with address `oldAddress` by `item`, keeping its place.
    virtual ResultCode ModifyEntry(EntryNameType kind, const std::wstring& oldAddress,
                                   const EntryName& item) = 0;
    virtual ResultCode DeleteEntry(EntryNameType kind, const std::wstring& address) = 0;
    // The name given to the address; empty when there is none or the kind is neither table.
    // One hash lookup: views call it for every address they show.
    virtual std::wstring GetName(EntryNameType kind, const std::wstring& address) const = 0;
};
