#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "basekit/VaeUtil.h"
#include "dissect/Dissector.h"

// "POP3": one segment of the mail retrieval protocol. A segment sent to the port
// the dissector was found under is the client's ("C: "), any other the server's
// ("S: "); the list shows its first line, the tree every line.
class DISSECT_API DissectorPop3 : public Dissector {
public:
    explicit DissectorPop3(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
};

// One segment of a line-oriented mail protocol (POP3, SMTP): what both read the
// same way. Lives on the stack of one decode.
struct MailSegment {
    // Reads the payload at frame.offset (never the Ethernet fill behind it). An
    // empty one gives false and touches nothing; otherwise protocol and the
    // "C: "/"S: " list line are set and frame.offset moves past the payload.
    bool Open(DissectFrame& frame, PacketInfo& info, const std::string& protocol);

    // The domain a client's command line names, as [begin, end) within it (empty:
    // none): the argument of HELO and EHLO, and the part after the last "@" of the
    // address of MAIL and RCPT (in its "<>" where it has them) and of POP3's USER
    // and APOP. The list shows it by the name display (the rest of the line as
    // prose); the tree shows such a line whole by it.
    struct Span {
        uint32_t begin = 0;
        uint32_t end = 0;
        bool empty() const { return begin >= end; }
    };
    static Span CommandDomain(const char* line, uint32_t length);

    // The dissector's node over the segment, valued kind, then ": " and the first
    // line when it has text (by the name display where a client's line names a domain).
    ProtocolTree* AddNode(const Dissector& dissector, ProtocolTree* tree, const char* kind) const;

    // One "smtp.line" node per line, named by nameOf(line, length, number from 1,
    // valueAt), which may move where the shown value starts (valueAt, from 0).
    template <class NameOf>
    void AddLines(ProtocolTree* node, NameOf nameOf) const {
        uint32_t next = 0;
        uint32_t n = 1;
        for (uint32_t f = 0; f < size; f = next, ++n) {
            next = f;
            // f < size: the line exists and next moves past f.
            const auto d = static_cast<uint32_t>(VaeUtil::GetLine(text, size, next));
            uint32_t valueAt = 0;
            ProtocolTree* line = node->AddSubNode(nullptr, "smtp.line", FT_STRING, offset + f, next - f, -1);
            line->SetName(nameOf(text + f, d, n, valueAt));
            if (d > valueAt) {
                line->SetValue(std::string_view(text + f + valueAt, d - valueAt));
                if (client && valueAt == 0 && !CommandDomain(text + f, d).empty()) {
                    line->SetValueNamesHost();
                }
            }
        }
    }

    const char* text = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t firstLength = 0;  // the first line's, without its end
    bool client = false;       // sent to the port the dissector was found under
};
