#pragma once

#include <cstdint>
#include <string>

#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/AppFlowBase.h"

class AppObjQQ;
class ConstructFrame;

// A flow of the QQ application: reads the QQ number and client version from its first
// readable client packet (sent to port 8000, between the markers 0x02 and 0x03) and
// the command from each, and records the account in its application. Server packets
// are counted, not read.
//
// Owned by its AppObjQQ. Process and ResetAppData on the packet thread; the attributes
// on any thread.
class PROBECORE_API AppFlowQQ : public AppFlowBase {
public:
    static constexpr uint16_t kServerPort = 8000;
    // Own attributes.
    static constexpr uint32_t kIntNumber = 11;
    static constexpr uint32_t kIntClientVersion = 12;
    static constexpr uint32_t kIntLastCommand = 13;

    explicit AppFlowQQ(AppObjQQ* qq);

    void ResetAppData() override;
    bool Process(ConstructFrame& frame) override;
    // "QQ Number: 777, Last command: 0x22" ("N/A" for either not seen).
    std::string GetDescription() const override;
    uint32_t GetExtIntAttr(uint32_t index) const override;

private:
    AppObjQQ* m_qq;
    Relaxed<uint32_t> m_number;  // 0: not seen yet
    Relaxed<uint16_t> m_lastCommand;
    Relaxed<uint16_t> m_clientVersion;
};
