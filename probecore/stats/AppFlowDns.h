#pragma once

#include <cstdint>
#include <string>

#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/AppFlowBase.h"
#include "probecore/stats/LockedText.h"

class AppObjDns;
class ConstructFrame;

// A flow of the DNS application: decodes each DNS message of the conversation (over
// TCP behind its 2-byte length prefix), counts it in its application, times responses
// against their queries and records the names answers give. Reads only within the
// message.
//
// Owned by its AppObjDns. Process and ResetAppData on the packet thread; the
// attributes on any thread (texts copied out under the application's text lock).
class PROBECORE_API AppFlowDns : public AppFlowBase {
public:
    // Own attributes.
    static constexpr uint32_t kIntQueryId = 11;
    static constexpr uint32_t kStringQueryName = 5;
    static constexpr uint32_t kStringOpcode = 6;
    static constexpr uint32_t kStringRcode = 7;
    static constexpr uint32_t kStringFirstAnswer = 8;

    explicit AppFlowDns(AppObjDns* dns);
    ~AppFlowDns() override;

    void ResetAppData() override;
    bool Process(ConstructFrame& frame) override;
    // opcode text + ": " + query name + " " + (rcode text, or "Pending").
    std::string GetDescription() const override;
    uint32_t GetExtIntAttr(uint32_t index) const override;
    std::string GetExtStringAttr(uint32_t index) const override;

    // "Standard Query" ... "OPCODE=9"; opcode 3 has an empty text.
    static std::string OpcodeText(uint32_t opcode);
    // "OK" ... "RCODE=12".
    static std::string RcodeText(uint32_t rcode);

private:
    static constexpr uint8_t kNone = 0xFF;

    // Reads the answers from offset: names for IPv4 addresses, the first answer's value.
    void ReadAnswers(const uint8_t* message, int32_t length, int32_t offset, uint32_t count, uint64_t time);

    AppObjDns* m_dns;
    Relaxed<uint16_t> m_queryId;  // id of the latest message
    bool m_hasMessage = false;    // the flow has read a message (packet thread)
    uint64_t m_queryTime = 0;     // ns of the latest unanswered query; 0: none (packet thread)
    Relaxed<uint8_t> m_opcode;    // of the first message with an opcode text; kNone: none yet
    Relaxed<uint8_t> m_rcode;     // of the latest response; kNone: none yet
    LockedText m_queryName;       // the first question name
    LockedText m_firstAnswer;     // the first answer's address text or name
};
