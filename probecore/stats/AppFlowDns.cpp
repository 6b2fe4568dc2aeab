/*
 * Decodes DNS messages frame by frame and turns them into flow attributes, application counts and
 * names for addresses. Process lets the base count the frame, reads the header, steps over the
 * questions and hands the offset behind them to ReadAnswers, as answers can only be found that
 * way. The id, the message flag and the query time carry over between frames: they decide whether
 * a query is a repeat and from when a response is timed. The codes stay at kNone until a message
 * sets them, and the getters turn them into text on request.
 */
#include "probecore/stats/AppFlowDns.h"

#include <string_view>

#include "basekit/VaeUtil.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/stats/AppObjDns.h"
#include "probecore/stats/DnsMessage.h"

namespace {

constexpr uint16_t kAppFlowDnsProtoTcp = 6;
// Six 16-bit fields: id, flags and four record counts. The first question therefore starts at
// offset 12.
constexpr int32_t kHeaderLength = 12;
constexpr uint16_t kTypeA = 1;
constexpr uint16_t kDnsTypePtr = 12;
// Its entry in kOpcodeTexts is empty, so Process lets a later message replace this opcode as if
// none had been seen.
constexpr uint32_t kOpcodeWithoutText = 3;
constexpr uint32_t kNoTarget = UINT32_MAX;  // beyond any 14-bit pointer

const char* const kOpcodeTexts[] = {"Standard Query", "Inverse Query", "Server Status",
                                    "",               "Zone Change",   "Dynamic Update"};
// Indexed by the code itself, 0 to 10; RcodeText spells out larger codes, so 11 becomes
// "RCODE=11".
const char* const kRcodeTexts[] = {"OK",           "Format Error",        "Server Failure",
                                   "No Such Name", "Not Implemented",     "Refused",
                                   "Name Exists",  "RRset Exists",        "RRset Doesn't Exist",
                                   "Not Authoritative", "Name Out Of Zone"};

// Joins two bytes in network order whatever the host's order or the alignment of p: 0x01 0x02
// gives 258. The caller must have checked that both bytes exist.
uint16_t AppFlowDnsBe16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

}  // namespace

AppFlowDns::AppFlowDns(AppObjDns* dns)
    : AppFlowBase(dns), m_dns(dns), m_queryName(dns->TextLock()), m_firstAnswer(dns->TextLock()) {
    // Sets both codes to kNone before any frame arrives; a zero would read as "Standard Query" and
    // "OK".
    ResetAppData();
}

AppFlowDns::~AppFlowDns() = default;

void AppFlowDns::ResetAppData() {
    m_queryId.Set(0);
    m_hasMessage = false;
    m_queryTime = 0;
    m_opcode.Set(kNone);
    m_rcode.Set(kNone);
    m_queryName.Clear();
    m_firstAnswer.Clear();
}

bool AppFlowDns::Process(ConstructFrame& frame) {
    // Comes before every early return, so fragments and messages too short to decode still reach
    // the base's counts.
    AppFlowBase::Process(frame);
    if (frame.reassemblyState != ConstructFrame::REASM_NONE &&
        frame.reassemblyState != ConstructFrame::REASM_DATAGRAM) {
        return false;  // a fragment is not decoded
    }
    const uint8_t* message = frame.data + frame.payloadOffset;
    int32_t length = frame.l4PayloadLength;
    if (frame.ipProtocol == kAppFlowDnsProtoTcp) {
        message += 2;  // the message's length prefix
        length -= 2;
    }
    if (length < kHeaderLength) {
        return false;  // also a negative payload length
    }

    const uint16_t id = AppFlowDnsBe16(message);
    const uint16_t flags = AppFlowDnsBe16(message + 2);
    // Flags 0x8183 give opcode 0, rcode 3 ("No Such Name") and, from the top bit, a response.
    const uint32_t opcode = (flags >> 11) & 15;
    const uint32_t rcode = flags & 15;
    const bool response = (flags & 0x8000) != 0;
    if (m_opcode.Get() == kNone || m_opcode.Get() == kOpcodeWithoutText) {
        m_opcode.Set(uint8_t(opcode));
    }
    bool repeated = false;
    if (response) {
        m_rcode.Set(uint8_t(rcode));
        // Zero means that no query is waiting, so a second response to the same query is not
        // timed. The id is not compared here.
        if (m_queryTime != 0) {
            m_dns->CheckResponseTime(frame, m_queryTime);
            m_queryTime = 0;
        }
    } else {
        // A flow's first query is never a repeat, whatever its id.
        repeated = m_hasMessage && id == m_queryId.Get();
        // Set for repeats as well, so the response time runs from the latest sending. With query
        // ids 7, 7, 8 the second is a repeat and the other two are counted.
        m_queryTime = frame.timestamp;
    }
    m_queryId.Set(id);
    m_hasMessage = true;

    const uint32_t questions = AppFlowDnsBe16(message + 4);
    int32_t offset = kHeaderLength;
    uint16_t questionType = 0;
    for (uint32_t i = 0; i < questions && offset < length; ++i) {
        int32_t used = -1;
        // Only the first readable name is kept. Once it is there, or when decoding fails, the name
        // is merely skipped to find the next field.
        if (m_queryName.Empty()) {
            std::string& name = m_dns->OwnerScratch();
            name.clear();
            used = VaeUtil::GetDomainName(message, uint32_t(length), uint32_t(offset), name);
            if (used >= 0) {
                m_queryName.Assign(name);
            }
        }
        if (used < 0) {
            used = DnsSkipName(message, length, offset);
        }
        offset += used;
        // Type and class take two bytes each and must fit before the type is read. The id, codes
        // and query time are already updated when this returns, but nothing is counted.
        if (offset + 4 > length) {
            return false;  // the question runs past the message
        }
        questionType = AppFlowDnsBe16(message + offset);
        offset += 4;
    }
    // Runs for repeated queries too; only the counting below depends on repeated.
    ReadAnswers(message, length, offset, AppFlowDnsBe16(message + 6), frame.timestamp);

    if (!repeated) {
        if (response) {
            m_dns->CountResponse(frame, rcode);
        } else {
            m_dns->CountQuery(opcode, questionType);
        }
    }
    return true;
}

void AppFlowDns::ReadAnswers(const uint8_t* message, int32_t length, int32_t offset, uint32_t count,
                             uint64_t time) {
    std::string& owner = m_dns->OwnerScratch();
    std::string& value = m_dns->ValueScratch();
    // Owners are nearly always the same compression pointer: the name it points to
    // is decoded once and owner kept for every later pointer to that offset, which
    // reads alike as the name there is followed the same way.
    uint32_t ownerTarget = kNoTarget;  // where the pointer that gave owner points
    for (uint32_t i = 0; i < count && offset < length; ++i) {
        // The size of a compression pointer, which stands when the kept owner is used again
        // without decoding.
        int32_t used = 2;
        const bool pointer = (message[offset] & 0xC0) == 0xC0 && length - offset >= 2;
        // The low 14 bits are an offset from the start of the message: bytes 0xC0 0x0C give 12,
        // the first question's name.
        const uint32_t target =
            pointer ? uint32_t(message[offset] & 0x3F) << 8 | message[offset + 1] : kNoTarget;
        if (!pointer || target != ownerTarget) {
            owner.clear();
            used = VaeUtil::GetDomainName(message, uint32_t(length), uint32_t(offset), owner);
            ownerTarget = used >= 0 ? target : kNoTarget;
        }
        // An answer whose name, fixed fields or data leave the message ends the reading.
        if (used < 0 || length - (offset + used) < 10) {
            return;
        }
        const int32_t fields = offset + used;
        const uint16_t type = AppFlowDnsBe16(message + fields);
        // Behind the name come type (2 bytes), class (2), time to live (4) and data length (2),
        // which puts the length at 8 and the data at 10.
        const int32_t dataLength = AppFlowDnsBe16(message + fields + 8);
        const int32_t data = fields + 10;
        if (dataLength > length - data) {
            return;
        }
        value.clear();
        if (type == kTypeA && dataLength == 4) {
            char text[VaeUtil::TEXT_BUFFER];
            value.append(text, VaeUtil::FormatIPv4Address(message + data, text));
            m_dns->AddName(Address(Address::IPV4, message + data), owner, time);
        } else if (type == kDnsTypePtr &&
                   VaeUtil::GetDomainName(message, uint32_t(length), uint32_t(data), value) >= 0) {
            Address address;
            if (ParseReverseName(owner, address)) {
                m_dns->AddName(address, value, time);
            }
        }
        // Record types other than A and PTR leave value empty, so an alias record ahead of an
        // address adds no text here.
        if (m_firstAnswer.Empty()) {
            m_firstAnswer.Assign(value);
        }
        // Advances by the stated data length, so records of types that are not decoded are stepped
        // over too.
        offset = data + dataLength;
    }
}

std::string AppFlowDns::OpcodeText(uint32_t opcode) {
    if (opcode < std::size(kOpcodeTexts)) {
        return kOpcodeTexts[opcode];
    }
    return "OPCODE=" + std::to_string(opcode);
}

std::string AppFlowDns::RcodeText(uint32_t rcode) {
    if (rcode < std::size(kRcodeTexts)) {
        return kRcodeTexts[rcode];
    }
    return "RCODE=" + std::to_string(rcode);
}

std::string AppFlowDns::GetDescription() const {
    // One read of each code serves both the test and the text, as the packet thread may change it
    // in between.
    const uint8_t opcode = m_opcode.Get();
    const uint8_t rcode = m_rcode.Get();
    return (opcode == kNone ? std::string() : OpcodeText(opcode)) + ": " + m_queryName.Get() + " " +
           (rcode == kNone ? std::string("Pending") : RcodeText(rcode));
}

uint32_t AppFlowDns::GetExtIntAttr(uint32_t index) const {
    return index == kIntQueryId ? m_queryId.Get() : 0;
}

std::string AppFlowDns::GetExtStringAttr(uint32_t index) const {
    switch (index) {
        case kStringQueryName: return m_queryName.Get();
        case kStringOpcode: return m_opcode.Get() == kNone ? std::string() : OpcodeText(m_opcode.Get());
        case kStringRcode: return m_rcode.Get() == kNone ? std::string() : RcodeText(m_rcode.Get());
        case kStringFirstAnswer: return m_firstAnswer.Get();
        default: return {};
    }
}
