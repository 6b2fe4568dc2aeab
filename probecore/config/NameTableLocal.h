#pragma once

#include <sparsehash/dense_hash_map>

#include "basekit/ProcessHashKey.h"
#include "basekit/TableAllocator.h"
#include "basekit/text/Utf8Codec.h"
#include "probecore/include/INameTable.h"

namespace boost::serialization {
class access;
}

// The name table component: two vectors in the user's order, each mirrored by a hash index
// from address to name. Every operation keeps each index equal to its vector: the same
// addresses, each once, with the same names. Stored in "nametable.xml" and "*.ntab" files.
class PROBECORE_API NameTableLocal : public INameTable {
public:
    NameTableLocal();

    // Reads the file into a copy first: a file that cannot be read leaves the table as it was.
    // Keeps what an import of the file into an empty table keeps: addresses become
    // canonical, an address the file repeats keeps its last name and colour at its first
    // place, and entries the editor would not take or past the limit are left out
    // (GetLeftOutOnLoad counts them).
    bool LoadFile(const std::string& path) override;
    // Leaves the changed flag set: once edited, the table is written at every save-all.
    bool Save(const std::string& path) override;

    bool ExportAll(const std::string& path, EntryNameType kind) override;
    bool Export(const std::string& path, EntryNameType kind,
                const std::vector<std::wstring>& addresses) override;
    std::unique_ptr<FileImport> NewImport(const std::string& path) override;
    // An import's merge (ArchiveImport): takes what it keeps out of read.
    void MergeImport(const std::string& path, NameTableLocal& read, ImportCounts& counts);
    // The file as Save writes it, read in the settings guard's pass (NameTableWrittenForm.h).
    class WrittenForm;
    // The longest name a file's entry keeps for the merge, in characters: composing
    // (EditableNameForm) makes of a character at most four, so a longer name can never
    // come within kMaxEntryNameChars. The merge refuses a longer one as the empty name,
    // and it is not copied whole.
    static constexpr size_t kMaxReadNameCharacters = 4 * kMaxEntryNameChars;

    const std::vector<EntryName>& GetEntries(EntryNameType kind) const override;
    ResultCode AddEntry(EntryNameType kind, const EntryName& item, bool replace) override;
    ResultCode ModifyEntry(EntryNameType kind, const std::wstring& oldAddress,
                           const EntryName& item) override;
    ResultCode DeleteEntry(EntryNameType kind, const std::wstring& address) override;
    std::wstring GetName(EntryNameType kind, const std::wstring& address) const override;

    // The work of finding every address of a kind's index once: the buckets the
    // lookups visit, summed (0 for a kind that is neither table). About one and a half
    // an entry whatever addresses a file brought: the index is keyed by the process's
    // hash key.
    size_t IndexProbes(EntryNameType kind) const;

private:
    // Keyed: a file cannot choose addresses that crowd a few buckets.
    using NameIndex = google::dense_hash_map<std::wstring, std::wstring, ProcessKeyedHasher, std::equal_to<std::wstring>,
                                             TableAllocator<std::pair<const std::wstring, std::wstring>>>;

    // Why an entry with an empty name is refused (editing, import, learnt names alike).
    static wxString EmptyNameMessage();

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);

    // The vector and index of a kind. False for a kind that is neither table, or when `storing`
    // (the address an edit would store; null for none) is a key the index reserves.
    bool Pick(EntryNameType kind, const std::wstring* storing, std::vector<EntryName>*& table,
              NameIndex*& index);
    // The names of a file's entries as the file spells them (UTF-8): the written form
    // leaves them here and the entries' own names empty, so that the merge makes wide
    // only a name it keeps or refuses as invalid, never one past the limit. The names
    // lie one after another in one text: a string of its own for each cost an
    // allocation and a copy per entry.
    struct SpelledNames {
        std::string bytes;
        std::vector<size_t> ends;  // where each name ends in bytes
        size_t size() const { return ends.size(); }
        std::string_view View(size_t i) const {
            const size_t begin = i == 0 ? 0 : ends[i - 1];
            return std::string_view(bytes).substr(begin, ends[i] - begin);
        }
        std::wstring Name(size_t i) const { return Utf8ToWide(View(i)); }
    };

    // Merges the entries of from (addresses made canonical first) into table and its
    // index (MergeByKey): an entry the editor would not take (IsEditableNameEntry) is
    // refused as invalid, new addresses are appended up to the limit. Names are
    // spelled's when it holds one for each entry.
    static void Merge(EntryNameType kind, std::vector<EntryName>& from, const SpelledNames& spelled,
                      std::vector<EntryName>& table, NameIndex& index, const char* tableName,
                      ImportCounts& counts);
    // Writes a table holding only `phy` and `ip` as Save does.
    static bool WriteTables(const std::string& path, std::vector<EntryName> phy, std::vector<EntryName> ip);

    std::vector<EntryName> m_phyEntryTable;
    std::vector<EntryName> m_ipEntryTable;
    SpelledNames m_spelledNames[2];  // physical, IP: empty but as the written form read them
    NameIndex m_phyIndex;
    NameIndex m_ipIndex;
};
