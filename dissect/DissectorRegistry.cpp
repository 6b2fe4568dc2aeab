#include "dissect/DissectorRegistry.h"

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

DissectorRegistry& DissectorRegistry::Instance() {
    static DissectorRegistry instance;
    return instance;
}

DissectorRegistry::DissectorRegistry() {
    CreateAll();
    LinkAll();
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
    TableFor(table).Set(key, dissector);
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
        dissector->Link();
    }
}

void DissectorRegistry::DeleteAll() {
    m_byName.clear();
    m_tables.clear();
    m_protocolNames.clear();
    m_owned.clear();
}
