#include "dissect/DissectorRegistry.h"

#include "basekit/VaeLogger.h"
#include "dissect/Dissector.h"
#include "dissect/DissectorApp.h"
#include "dissect/DissectorArp.h"
#include "dissect/DissectorAutoNeg.h"
#include "dissect/DissectorDns.h"
#include "dissect/DissectorEth.h"
#include "dissect/DissectorExtra.h"
#include "dissect/DissectorFrame.h"
#include "dissect/DissectorHttp.h"
#include "dissect/DissectorIcmp.h"
#include "dissect/DissectorIpv4.h"
#include "dissect/DissectorPop3.h"
#include "dissect/DissectorQq.h"
#include "dissect/DissectorSmtp.h"
#include "dissect/DissectorSsdp.h"
#include "dissect/DissectorTcp.h"
#include "dissect/DissectorUdp.h"
#include "dissect/DissectorVlan.h"

namespace {

using Factory = std::unique_ptr<Dissector> (*)(DissectorRegistry&);

template <class T>
std::unique_ptr<Dissector> Make(DissectorRegistry& registry) {
    return std::make_unique<T>(registry);
}

// Creation order. Each constructor draws its protocol id and then its subtree
// ids, so a dissector's place here fixes every id after it: never reorder, only
// append. The application dissectors follow DNS, one line each, in this order:
// QQ (id 18), HTTP (19), SSDP (20), SMTP (21), POP3 (22).
constexpr Factory kCreationOrder[] = {
    Make<DissectorFrame>,    // 0
    Make<DissectorExtra>,    // 1
    Make<DissectorAutoNeg>,  // 2
    Make<DissectorEth>,      // 3
    Make<DissectorVlan>,     // 4
    Make<DissectorArp>,      // 5
    Make<DissectorIpv4>,     // 6, subtrees 7 and 8
    Make<DissectorIcmp>,     // 9
    Make<DissectorUdp>,      // 10
    Make<DissectorTcp>,      // 11, subtree 12
    Make<DissectorApp>,      // 13
    Make<DissectorDns>,      // 14, subtrees 15 to 17
    Make<DissectorQQ>,       // 18
    Make<DissectorHttp>,     // 19
    Make<DissectorSsdp>,     // 20
    Make<DissectorSmtp>,     // 21
    Make<DissectorPop3>,     // 22
};

}  // namespace

Dissector* HandOffTable::Set(uint32_t key, Dissector* dissector) {
    Dissector* previous = nullptr;
    if (key <= kMaxFlatKey) {
        if (key >= m_flat.size()) {
            m_flat.resize(key + 1, nullptr);
        }
        previous = m_flat[key];
        m_flat[key] = dissector;
    } else {
        Dissector*& slot = m_large[key];
        previous = slot;
        slot = dissector;
    }
    if (previous == nullptr) {
        ++m_count;
    }
    return previous;
}

DissectorRegistry& DissectorRegistry::Instance() {
    static const std::unique_ptr<DissectorRegistry> instance = [] {
        std::unique_ptr<DissectorRegistry> made(new DissectorRegistry());
        made->CreateAll();
        made->LinkAll();
        return made;
    }();
    return *instance;
}

std::unique_ptr<DissectorRegistry> DissectorRegistry::CreateEmpty() {
    return std::unique_ptr<DissectorRegistry>(new DissectorRegistry());
}

DissectorRegistry::~DissectorRegistry() {
    DeleteAll();
}

void DissectorRegistry::CreateAll() {
    for (const Factory make : kCreationOrder) {
        Register(make(*this));
    }
}

void DissectorRegistry::Register(std::unique_ptr<Dissector>&& dissector) {
    m_byName[dissector->GetAbbrev()] = dissector.get();
    m_owned.push_back(std::move(dissector));
}

void DissectorRegistry::RegisterInTable(const std::string& table, uint32_t key, Dissector* dissector,
                                        const char* protocolName) {
    if (const Dissector* previous = TableFor(table).Set(key, dissector)) {
        VaeLogger::AddLineV("Dissector registry: key %u of table \"%s\" held by %s is taken by %s", key,
                            table.c_str(), previous->GetAbbrev().c_str(), dissector->GetAbbrev().c_str());
    }
    m_protocolNames.insert(protocolName ? std::string(protocolName) : dissector->GetAbbrev());
}

Dissector* DissectorRegistry::FindByName(const std::string& abbreviation) const {
    const auto it = m_byName.find(abbreviation);
    return it == m_byName.end() ? nullptr : it->second;
}

Dissector* DissectorRegistry::FindInTable(const std::string& table, uint32_t key) const {
    const auto it = m_tables.find(table);
    return it == m_tables.end() ? nullptr : it->second->Find(key);
}

const HandOffTable* DissectorRegistry::GetTable(const std::string& table) {
    if (m_linking != nullptr) {
        m_parented.insert(table);
    }
    return &TableFor(table);
}

HandOffTable& DissectorRegistry::TableFor(const std::string& table) {
    std::unique_ptr<HandOffTable>& slot = m_tables[table];
    if (!slot) {
        slot = std::make_unique<HandOffTable>();
    }
    return *slot;
}

void DissectorRegistry::NextFieldId(int& out) {
    out = static_cast<int>(m_count);
    ++m_count;
}

uint32_t DissectorRegistry::AssignFieldIds(int** targets, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        NextFieldId(*targets[i]);
    }
    return n;
}

void DissectorRegistry::GetSupportedProtocols(std::vector<std::string>& out) const {
    out.insert(out.end(), m_protocolNames.begin(), m_protocolNames.end());
}

void DissectorRegistry::LinkAll() {
    for (const auto& [name, dissector] : m_byName) {
        m_linking = dissector;
        dissector->Link();
    }
    m_linking = nullptr;
    for (const std::string& table : GetTablesWithoutParent()) {
        VaeLogger::AddLineV("Dissector registry: no dissector hands off through table \"%s\" (%zu keys)",
                            table.c_str(), m_tables.at(table)->Size());
    }
}

std::vector<std::string> DissectorRegistry::GetTablesWithoutParent() const {
    std::vector<std::string> orphans;
    for (const auto& [name, table] : m_tables) {
        if (m_parented.count(name) == 0) {
            orphans.push_back(name);
        }
    }
    return orphans;
}

void DissectorRegistry::DeleteAll() {
    m_byName.clear();
    m_tables.clear();
    m_parented.clear();
    m_protocolNames.clear();
    m_owned.clear();
}
