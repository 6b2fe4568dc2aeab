/*
 * Connects QQ flows to the account table: flows made here report numbers through AddAccount, and
 * the statistic and table readers answer from the same m_accounts.
 */
#include "probecore/stats/AppObjQq.h"

#include <wx/intl.h>

#include "probecore/include/StatisticId.h"
#include "probecore/stats/AppFlowQq.h"

AppObjQQ::AppObjQQ(VaEngine& engine, uint32_t maxFlows)
    : AppObjBase(engine, maxFlows, kAppQq, L"QQ", wxGetTranslation(L"Tencent IM").ToStdWstring().c_str(), nullptr,
                 sizeof(AppFlowQQ)) {}

AppObjQQ::~AppObjQQ() = default;

void AppObjQQ::AddAccount(uint32_t number, const Address& client, uint32_t clientVersion, uint64_t time) {
    m_accounts.Add(number, client, clientVersion, time);
}

const void* AppObjQQ::GetTableItem(uint32_t table, uint32_t index) const {
    return table == kAccountTable ? m_accounts.GetItem(index) : nullptr;
}

AppFlowBase* AppObjQQ::CreateFlow() {
    return NewFlow<AppFlowQQ>(this);
}

// Ids other than kAccountCount give 0, so a caller cannot tell an unknown counter from an empty
// account table.
double AppObjQQ::GetExtStatistic(uint32_t counter) const {
    return counter == kAccountCount ? double(m_accounts.GetCount()) : 0.0;
}

void AppObjQQ::Clear() {
    AppObjBase::Clear();
    m_accounts.Clear();
}
