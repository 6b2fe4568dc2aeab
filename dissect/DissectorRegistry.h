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
// port). A hash lookup on the per-packet path; dissectors hold the table's
// address, which stays fixed for the life of the registry.
class DISSECT_API HandOffTable {
public:
    Dissector* Find(uint32_t key) const {
        const auto it = m_byKey.find(key);
        return it == m_byKey.end() ? nullptr : it->second;
    }
    void Set(uint32_t key, Dissector* dissector) { m_byKey[key] = dissector; }

private:
    std::unordered_map<uint32_t, Dissector*> m_byKey;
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

    // Keeps the dissector under its abbreviation (a later one replaces an
    // earlier in the lookup) and takes ownership.
    void Register(std::unique_ptr<Dissector>&& dissector);
    // Stores the dissector under key in the named table (created when absent,
    // the key replaced) and adds protocolName, or the dissector's
    // abbreviation when null, to the supported protocols.
    void RegisterInTable(const std::string& table, uint32_t key, Dissector* dissector,
                         const char* protocolName);

    Dissector* FindByName(const std::string& abbreviation) const;
    // Null also for a table never registered.
    Dissector* FindInTable(const std::string& table, uint32_t key) const;
    // The named table, created empty when absent: dissectors take it once in
    // Link() and look keys up in it per packet.
    const HandOffTable* GetTable(const std::string& table);

    // out = the id counter, then the counter rises by one.
    void NextFieldId(int& out);
    // n consecutive ids into *targets[0..n); returns n.
    uint32_t AssignFieldIds(int** targets, uint32_t n);
    // Ids handed out so far: the number of protocol and subtree ids.
    uint32_t GetFieldIdCount() const { return m_count; }

    // Appends the protocol names reachable through the tables, in byte order.
    void GetSupportedProtocols(std::vector<std::string>& out) const;

    // Link() on every dissector, in abbreviation order.
    void LinkAll();
    // Deletes every dissector and table.
    void DeleteAll();

private:
    DissectorRegistry();
    ~DissectorRegistry();
    void CreateAll();
    HandOffTable& TableFor(const std::string& table);

    std::map<std::string, Dissector*> m_byName;
    std::map<std::string, std::unique_ptr<HandOffTable>> m_tables;
    std::set<std::string> m_protocolNames;
    uint32_t m_count = 0;
    std::vector<std::unique_ptr<Dissector>> m_owned;
};
