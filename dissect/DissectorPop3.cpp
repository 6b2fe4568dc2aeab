#include "dissect/DissectorPop3.h"

#include <algorithm>

namespace {

constexpr Dissector::TableEntry kPop3Registrations[] = {
    {"tcp.port", 110, "POP3"},
};

}  // namespace

DissectorPop3::DissectorPop3(DissectorRegistry& registry)
    : Dissector(registry, "Post Office Protocol", "POP3") {
    RegisterIn(kPop3Registrations);
}

void DissectorPop3::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    MailSegment segment;
    if (!segment.Open(frame, info, m_abbreviation) || tree == nullptr) {
        return;
    }
    ProtocolTree* node = segment.AddNode(*this, tree, segment.client ? "Command" : "Response");
    segment.AddLines(
        node, [](const char*, uint32_t, uint32_t n, uint32_t&) { return "Line " + std::to_string(n); });
}

bool MailSegment::Open(DissectFrame& frame, PacketInfo& info, const std::string& protocol) {
    offset = frame.offset;
    size = std::min(frame.Remaining(), info.payloadLength);
    if (size == 0) {
        // A bare acknowledgement: the transport's summary stays.
        return false;
    }
    text = reinterpret_cast<const char*>(frame.GetPointer(offset, size));
    info.protocol = protocol;
    uint32_t next = 0;
    firstLength = static_cast<uint32_t>(VaeUtil::GetLine(text, size, next));
    client = info.dstPort == info.serverPort;
    if (firstLength == 0) {
        info.info = client ? "C: Blank Line" : "S: Blank Line";
    } else {
        info.info = client ? "C: " : "S: ";
        info.AppendInfoText(std::string_view(text, firstLength));
    }
    frame.offset = offset + size;
    return true;
}

ProtocolTree* MailSegment::AddNode(const Dissector& dissector, ProtocolTree* tree, const char* kind) const {
    ProtocolTree* node = dissector.AddProtocolNode(tree, offset, size, kind);
    if (firstLength > 0) {
        node->AppendValue(": ");
        node->AppendValue(std::string_view(text, firstLength));
    }
    return node;
}
