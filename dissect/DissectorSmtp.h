#pragma once

#include <cstdint>

#include "dissect/Dissector.h"

// "SMTP": one segment of the mail transfer protocol, with the direction told as
// for POP3. The tree names the client's command lines and the header fields of
// the mail it sends.
class DISSECT_API DissectorSmtp : public Dissector {
public:
    explicit DissectorSmtp(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;

    // The line's first four bytes are a command word, case ignored.
    static bool IsCommand(const char* line, uint32_t length);
    // Bytes of the line that match a mail header name as a prefix (case ignored,
    // no colon required, at most length - 2); 0 when none matches.
    static uint32_t MatchHeaderName(const char* line, uint32_t length);
};
