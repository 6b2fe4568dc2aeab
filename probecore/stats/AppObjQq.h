#pragma once

#include <cstdint>

#include "basekit/Address.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/stats/AppObjBase.h"
#include "probecore/stats/QqAccountTable.h"

// The QQ application (id 1003): besides the counts of every application it keeps the
// QQ accounts seen on the network (item table 1000, QQAccount records), read from the
// client packets of its flows (AppFlowQQ).
//
// Threads as AppObjBase.
class PROBECORE_API AppObjQQ : public AppObjBase {
public:
    static constexpr uint32_t kAccountCount = 1000;  // GetExtStatistic; not registered
    static constexpr uint32_t kAccountTable = 1000;

    AppObjQQ(VaEngine& engine, uint32_t maxFlows);
    ~AppObjQQ() override;

    // A number seen from client with clientVersion at time (ns): a new account, or the
    // known one's lastTime. Packet thread.
    void AddAccount(uint32_t number, const Address& client, uint32_t clientVersion, uint64_t time);

    // Table 1000: the index-th QQAccount, null past the last.
    const void* GetTableItem(uint32_t table, uint32_t index) const override;
    AppFlowBase* CreateFlow() override;
    double GetExtStatistic(uint32_t counter) const override;
    void Clear() override;

private:
    QqAccountTable m_accounts;
};
