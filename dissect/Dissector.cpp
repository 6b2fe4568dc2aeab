/*
 * Common ground for the concrete dissectors: identity and registration, standard tree nodes,
 * checksum judgement and the hand-off to the next protocol. Construction draws the protocol id,
 * and RegisterEntries then files the object under its keys, the ones HandOff and FindByPort look
 * up in a parent's table. A hand-off passes on the same frame, packet info and tree, so the next
 * dissector continues at the offset its caller left.
 */
#include "dissect/Dissector.h"

#include <cassert>
#include <cstdio>

#include "basekit/TextLine.h"
#include "basekit/VaeUtil.h"
#include "dissect/DissectorRegistry.h"

Dissector::Dissector(DissectorRegistry& registry, const char* name, const char* abbreviation)
    : m_name(name), m_abbreviation(abbreviation), m_registry(&registry) {
    registry.NextFieldId(m_protocolId);
}

Dissector::~Dissector() = default;

ProtocolTree* Dissector::AddProtocolNode(ProtocolTree* tree, uint32_t offset, uint32_t length,
                                         std::string_view text) const {
    return tree->AddSubNode(m_name.c_str(), m_abbreviation.c_str(), FT_PROTOCOL, offset, length, m_protocolId,
                            text);
}

ProtocolTree* Dissector::AddDataArea(ProtocolTree* tree, uint32_t offset, uint32_t size,
                                     const char* nodeFormat, const char* childName, const char* childAbbrev,
                                     int childType) const {
    char text[64];
    // A formatted text longer than 63 characters is cut off, so nodeFormat has to stay short.
    std::snprintf(text, sizeof text, nodeFormat, size);
    ProtocolTree* node = AddProtocolNode(tree, offset, size, text);
    std::snprintf(text, sizeof text, "(%u bytes)", size);
    node->AddSubNode(childName, childAbbrev, childType, offset, size, -1, text);
    return node;
}

bool Dissector::IsComplete(const DissectFrame& frame, uint32_t offset, uint32_t length) {
    const uint32_t captured = frame.capturedLength;
    // Subtracting after the first test avoids the wrap that offset + length could have. In a cut
    // frame with 60 captured bytes, offset 20 with length 39 passes, while length 40 touches the
    // cut and fails below.
    if (offset > captured || length > captured - offset) {
        return false;
    }
    // In a frame cut at capture, an area that reaches the cut may have lost bytes.
    return !frame.IsSliced() || offset + length < captured;
}

void Dissector::AppendChecksumVerdict(ProtocolTree* node, uint16_t stored, uint16_t computed) {
    if (computed == 0) {
        node->AppendValue(" [Correct]");
    } else {
        node->AppendValueV(" [Incorrect, should be 0x%04X]", VaeUtil::CheckSumShouldBe(stored, computed));
    }
}

uint16_t Dissector::PseudoHeaderChecksum(const PacketInfo& info, const uint8_t* bytes, uint32_t length) {
    // The high half of the length is added to the protocol word, which sums the same as a word of
    // its own. Protocol 6 with length 20 gives 00 06 00 14; length 0x12345 gives 00 07 23 45.
    const uint16_t protocolAndHigh = static_cast<uint16_t>(info.ipProtocol + (length >> 16));
    const uint8_t block[4] = {static_cast<uint8_t>(protocolAndHigh >> 8),
                              static_cast<uint8_t>(protocolAndHigh), static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length)};
    const vec_t pieces[] = {
        {info.srcIp.Data(), info.srcIp.Size()},
        {info.dstIp.Data(), info.dstIp.Size()},
        {block, sizeof block},
        {bytes, length},
    };
    return VaeUtil::CalcCheckSum(pieces, 4);
}

bool Dissector::HandOff(const HandOffTable* table, uint32_t key, DissectFrame& frame, PacketInfo& info,
                        ProtocolTree* tree) {
    // A null table is treated like one without the key, so callers need no test of their own.
    Dissector* next = table ? table->Find(key) : nullptr;
    if (next == nullptr) {
        return false;
    }
    next->Dissect(frame, info, tree);
    return true;
}

Dissector* Dissector::FindByPort(const HandOffTable* ports, PacketInfo& info) {
    // Here ports must not be null. The destination wins when both ports are registered; a packet
    // from registered port 53 to unregistered port 40000 falls through and ends with serverPort
    // 53.
    if (Dissector* byDestination = ports->Find(info.dstPort)) {
        info.serverPort = info.dstPort;
        return byDestination;
    }
    info.serverPort = info.srcPort;
    return ports->Find(info.srcPort);
}

void Dissector::AppendPorts(std::string& out, uint32_t source, uint32_t destination) {
    TextLine line(out);
    line.PutLiteral("Src Port=");
    line.PutDecimal(source);
    line.PutLiteral(", Dst Port=");
    line.PutDecimal(destination);
}

ProtocolTree* Dissector::AddCountNode(ProtocolTree* tree, const HeaderFieldInfo* field, uint32_t offset,
                                      uint32_t length, uint32_t count, uint32_t bytes) {
    ProtocolTree* node = tree->AddSubNode(field->name, field->abbrev, field->type, offset, length, -1);
    TextLine line(node->ValueText());
    line.PutDecimal(count);
    line.PutLiteral(" (");
    line.PutDecimal(bytes);
    line.PutLiteral(" bytes)");
    return node;
}

Dissector* Dissector::Require(const char* abbreviation) const {
    Dissector* found = m_registry->FindByName(abbreviation);
    assert(found != nullptr);
    return found;
}

void Dissector::RegisterEntries(const TableEntry* entries, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        m_registry->RegisterInTable(entries[i].table, entries[i].key, this, entries[i].protocolName);
    }
}
