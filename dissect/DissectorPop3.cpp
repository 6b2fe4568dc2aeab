#include "dissect/DissectorPop3.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr Dissector::TableEntry kPop3Registrations[] = {
    {"tcp.port", 110, "POP3"},
};

// line starts with the four-letter command, in any case (ASCII: not the locale's).
bool StartsWithCommand(const char* line, uint32_t length, const char* command) {
    return length >= 4 && std::equal(command, command + 4, line, [](char c, char l) {
               return c == (l >= 'a' && l <= 'z' ? static_cast<char>(l - 'a' + 'A') : l);
           });
}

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
        const size_t lineAt = info.info.size();
        info.AppendInfoText(std::string_view(text, firstLength));
        if (const Span domain = client ? CommandDomain(text, firstLength) : Span{}; !domain.empty()) {
            info.MarkInfoName(lineAt + domain.begin, lineAt + domain.end);
        }
    }
    frame.offset = offset + size;
    return true;
}

ProtocolTree* MailSegment::AddNode(const Dissector& dissector, ProtocolTree* tree, const char* kind) const {
    ProtocolTree* node = dissector.AddProtocolNode(tree, offset, size, kind);
    if (firstLength > 0) {
        node->AppendValue(": ");
        node->AppendValue(std::string_view(text, firstLength));
        if (client && !CommandDomain(text, firstLength).empty()) {
            node->SetValueNamesHost();
        }
    }
    return node;
}

MailSegment::Span MailSegment::CommandDomain(const char* line, uint32_t length) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    // The first argument: after the command and its blanks, up to the next blank.
    uint32_t begin = 4;
    while (begin < length && isBlank(line[begin])) {
        ++begin;
    }
    uint32_t end = begin;
    while (end < length && !isBlank(line[end])) {
        ++end;
    }
    if (StartsWithCommand(line, length, "HELO") || StartsWithCommand(line, length, "EHLO")) {
        return begin > 4 ? Span{begin, end} : Span{};
    }
    if (!StartsWithCommand(line, length, "MAIL") && !StartsWithCommand(line, length, "RCPT") &&
        !StartsWithCommand(line, length, "USER") && !StartsWithCommand(line, length, "APOP")) {
        return {};
    }
    // "FROM:<a@b>" and "TO:<a@b>": the address within its brackets (a blank may follow the colon).
    const std::string_view rest(line + begin, length - begin);
    if (const size_t open = rest.find('<'); open != std::string_view::npos) {
        const size_t close = rest.find('>', open);
        begin += static_cast<uint32_t>(open + 1);
        end = close == std::string_view::npos ? length : static_cast<uint32_t>(rest.data() - line + close);
    }
    const size_t at = std::string_view(line + begin, end - begin).rfind('@');
    return at == std::string_view::npos ? Span{} : Span{begin + static_cast<uint32_t>(at) + 1, end};
}
