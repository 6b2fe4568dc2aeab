#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "dissect/DissectExport.h"

class Dissector;

// A hand-off table: the next dissector by key (medium, EtherType, IP protocol,
// port). Keys up to 0xFFFF, which are all the tables hold, index a flat array on
// the per-packet path; larger ones go to a hash map. Dissectors hold the table's
// address, which stays fixed for the life of the registry.
class DISSECT_API HandOffTable {
public:
    Dissector* Find(uint32_t key) const {
        if (key < m_flat.size()) {
            return m_flat[key];
        }
        if (key <= kMaxFlatKey) {
            return nullptr;
        }
        const auto it = m_large.find(key);
        return it == m_large.end() ? nullptr : it->second;
    }
    // Stores dissector under key; returns the one it replaces, or null.
    Dissector* Set(uint32_t key, Dissector* dissector);
    size_t Size() const { return m_count; }

private:
    static constexpr uint32_t kMaxFlatKey = 0xFFFF;
    std::vector<Dissector*> m_flat;  // up to the largest key set
    std::unordered_map<uint32_t, Dissector*> m_large;
    size_t m_count = 0;
};

// The process-wide set of dissectors: created once in a fixed order (which
// fixes the protocol and subtree ids), kept by abbreviation and by (table, key),
// and only read after construction. The first Instance() call must not race
// with another thread's decode; after it any thread may read.
class DISSECT_API DissectorRegistry {
public:
    static DissectorRegistry& Instance();

    DissectorRegistry(const DissectorRegistry&) = delete;
    DissectorRegistry& operator=(const DissectorRegistry&) = delete;

    // An empty registry apart from the process's one, for tests that build a set of
    // dissectors of their own (Register, then LinkAll).
    static std::unique_ptr<DissectorRegistry> CreateEmpty();
    ~DissectorRegistry();

    // Keeps the dissector under its abbreviation (a later one replaces an
    // earlier in the lookup) and takes ownership.
    void Register(std::unique_ptr<Dissector>&& dissector);
    // Stores the dissector under key in the named table (created when absent)
    // and adds protocolName, or the dissector's abbreviation when null, to the
    // supported protocols. A key already held is replaced and logged: two
    // dissectors claiming one port is a mistake in their tables.
    void RegisterInTable(const std::string& table, uint32_t key, Dissector* dissector,
                         const char* protocolName);

    Dissector* FindByName(const std::string& abbreviation) const;
    // Null also for a table never registered.
    Dissector* FindInTable(const std::string& table, uint32_t key) const;
    // The named table, created empty when absent: dissectors take it once in
    // Link() and look keys up in it per packet. The dissector being linked
    // becomes a parent of the table.
    const HandOffTable* GetTable(const std::string& table);

    // out = the id counter, then the counter rises by one.
    void NextFieldId(int& out);
    // n consecutive ids into *targets[0..n); returns n.
    uint32_t AssignFieldIds(int** targets, uint32_t n);
    // Ids handed out so far: the number of protocol and subtree ids.
    uint32_t GetFieldIdCount() const { return m_count; }

    // Appends the protocol names reachable through the tables, in byte order.
    void GetSupportedProtocols(std::vector<std::string>& out) const;

    // Link() on every dissector, in abbreviation order; then logs each table that
    // no dissector took in its Link(): its keys could never be reached.
    void LinkAll();
    // The tables without a parent after LinkAll, in name order.
    std::vector<std::string> GetTablesWithoutParent() const;
    // Deletes every dissector and table.
    void DeleteAll();

private:
    DissectorRegistry() = default;
    void CreateAll();
    HandOffTable& TableFor(const std::string& table);

    std::map<std::string, Dissector*> m_byName;
    std::map<std::string, std::unique_ptr<HandOffTable>> m_tables;
    std::set<std::string> m_parented;  // tables some dissector took in Link()
    const Dissector* m_linking = nullptr;
    std::set<std::string> m_protocolNames;
    uint32_t m_count = 0;
    std::vector<std::unique_ptr<Dissector>> m_owned;
};
