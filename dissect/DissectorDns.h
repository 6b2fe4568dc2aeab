#pragma once

#include <string>

#include "dissect/Dissector.h"

// "DNS": messages on UDP port 53: the header with its flag bits, the questions
// (named in the list line) and the answer, authority and additional records,
// following name compression.
class DISSECT_API DissectorDns : public Dissector {
public:
    explicit DissectorDns(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;

private:
    void AddHeaderFields(ProtocolTree* node, const DissectFrame& frame, uint32_t m) const;
    void DecodeQuestion(DissectFrame& frame, PacketInfo& info, ProtocolTree* node, uint32_t m,
                        std::string& name) const;
    void DecodeRecord(DissectFrame& frame, ProtocolTree* node, uint32_t m, const char* section,
                      std::string& name) const;
    void DecodeRecordData(const DissectFrame& frame, ProtocolTree* record, uint32_t m, uint16_t type,
                          uint32_t a, uint32_t d, std::string& name) const;

    int m_flagsTreeId = -1;
    int m_questionTreeId = -1;
    int m_recordTreeId = -1;
};
