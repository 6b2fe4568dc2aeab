#include "dissect/DissectorHttp.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "basekit/TextLine.h"
#include "basekit/VaeUtil.h"

namespace {

struct FirstWord {
    std::string_view word;  // its length known here: no strlen per packet
    DissectorHttp::FirstLineKind kind;
};
constexpr FirstWord kFirstWords[] = {
    {"GET", DissectorHttp::KIND_REQUEST},
    {"PUT", DissectorHttp::KIND_REQUEST},
    {"ICY", DissectorHttp::KIND_RESPONSE},
    {"COPY", DissectorHttp::KIND_REQUEST},
    {"HEAD", DissectorHttp::KIND_REQUEST},
    {"LOCK", DissectorHttp::KIND_REQUEST},
    {"MOVE", DissectorHttp::KIND_REQUEST},
    {"POLL", DissectorHttp::KIND_REQUEST},
    {"POST", DissectorHttp::KIND_REQUEST},
    {"BCOPY", DissectorHttp::KIND_REQUEST},
    {"BMOVE", DissectorHttp::KIND_REQUEST},
    {"MKCOL", DissectorHttp::KIND_REQUEST},
    {"TRACE", DissectorHttp::KIND_REQUEST},
    {"LABEL", DissectorHttp::KIND_REQUEST},
    {"MERGE", DissectorHttp::KIND_REQUEST},
    {"DELETE", DissectorHttp::KIND_REQUEST},
    {"SEARCH", DissectorHttp::KIND_REQUEST},
    {"UNLOCK", DissectorHttp::KIND_REQUEST},
    {"REPORT", DissectorHttp::KIND_REQUEST},
    {"UPDATE", DissectorHttp::KIND_REQUEST},
    {"NOTIFY", DissectorHttp::KIND_NOTIFICATION},
    {"BDELETE", DissectorHttp::KIND_REQUEST},
    {"CONNECT", DissectorHttp::KIND_REQUEST},
    {"OPTIONS", DissectorHttp::KIND_REQUEST},
    {"CHECKIN", DissectorHttp::KIND_REQUEST},
    {"PROPFIND", DissectorHttp::KIND_REQUEST},
    {"CHECKOUT", DissectorHttp::KIND_REQUEST},
    {"CCM_POST", DissectorHttp::KIND_REQUEST},
    {"PROPPATCH", DissectorHttp::KIND_REQUEST},
    {"BPROPFIND", DissectorHttp::KIND_REQUEST},
    {"SUBSCRIBE", DissectorHttp::KIND_NOTIFICATION},
    {"BPROPPATCH", DissectorHttp::KIND_REQUEST},
    {"UNCHECKOUT", DissectorHttp::KIND_REQUEST},
    {"MKACTIVITY", DissectorHttp::KIND_REQUEST},
    {"MKWORKSPACE", DissectorHttp::KIND_REQUEST},
    {"RPC_CONNECT", DissectorHttp::KIND_REQUEST},
    {"UNSUBSCRIBE", DissectorHttp::KIND_NOTIFICATION},
    {"VERSION-CONTROL", DissectorHttp::KIND_REQUEST},
    {"BASELINE-CONTROL", DissectorHttp::KIND_REQUEST},
};

// Node names by kind (KIND_NONE has none).
constexpr const char* kKindWords[] = {"Request", "Response", "Notification"};

// Besides controls and bytes of 0x80 and above, these end a header name: a line
// that has one before its colon is not a header.
constexpr std::string_view kSeparators = " \"(),/;<=>?[\\]{}@";

constexpr Dissector::TableEntry kHttpRegistrations[] = {
    {"tcp.port", 80, "HTTP"},
};

bool EndsHeaderName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte >= 0x7F || kSeparators.find(c) != std::string_view::npos;
}

}  // namespace

DissectorHttp::DissectorHttp(DissectorRegistry& registry)
    : DissectorHttp(registry, "Hypertext Transfer Protocol", "HTTP") {
    RegisterIn(kHttpRegistrations);
}

DissectorHttp::DissectorHttp(DissectorRegistry& registry, const char* name, const char* abbreviation)
    : Dissector(registry, name, abbreviation),
      m_continuation(std::string("Continuation or non-") + abbreviation + " traffic") {}

DissectorHttp::FirstLineKind DissectorHttp::ClassifyFirstLine(const char* text, uint32_t size) {
    std::string_view line(text, size);
    // "M-SEARCH" and its kind are known by the word after the "M-".
    if (line.starts_with("M-")) {
        line.remove_prefix(2);
    }
    if (line.starts_with("HTTP/")) {
        return KIND_RESPONSE;
    }
    const std::string_view word = line.substr(0, line.find(' '));
    for (const FirstWord& known : kFirstWords) {
        if (word == known.word) {
            return known.kind;
        }
    }
    return KIND_NONE;
}

void DissectorHttp::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t o = frame.offset;
    // The segment's payload, never the Ethernet fill behind it.
    const uint32_t size = std::min(frame.Remaining(), info.payloadLength);
    if (size == 0) {
        // A bare acknowledgement: the transport's summary stays.
        return;
    }
    const char* text = reinterpret_cast<const char*>(frame.GetPointer(o, size));
    info.protocol = m_abbreviation;
    const FirstLineKind kind = ClassifyFirstLine(text, size);
    ProtocolTree* node = tree ? AddProtocolNode(tree, o, size) : nullptr;

    if (kind == KIND_NONE) {
        // No state is kept between segments: a body's later segments land here too.
        info.info.assign(m_continuation);
        if (node) {
            node->SetValue(info.info);
            node->AddSubNode("Binary Data", "data", FT_BYTES, o, size, -1)
                ->SetValueV("(%u bytes)", size);
        }
    } else {
        uint32_t next = 0;
        // The first line whole: a NUL byte in it is shown, never the end of it.
        const std::string_view first(text, static_cast<size_t>(std::max(VaeUtil::GetLine(text, size, next), 0)));
        info.info.clear();
        info.AppendInfoText(first);
        if (node) {
            // Built in place: the first line is often longer than a string holds without allocating.
            {
                TextLine line(node->ValueText());
                line.PutText(kKindWords[kind]);
                line.PutLiteral(": ");
                line.Put(first.data(), first.size());
            }
            node->AddSubNode(kKindWords[kind], "type", FT_STRING, o, next, -1, first);
            AddHeaderLines(node, text, o, size, next);
        }
    }
    frame.offset = o + size;
}

void DissectorHttp::AddHeaderLines(ProtocolTree* node, const char* text, uint32_t o, uint32_t size,
                                   uint32_t e) const {
    while (e < size) {
        uint32_t next = e;
        // e < size: the line exists (f >= 0) and next moves past e.
        const auto f = static_cast<uint32_t>(VaeUtil::GetLine(text, size, next));
        const char* line = text + e;
        if (f == 0) {
            node->AddSubNode("Blank Line", "header", FT_BYTES, o + e, next - e, -1);
        }
        uint32_t k = 0;
        while (k < f && line[k] != ':' && !EndsHeaderName(line[k])) {
            ++k;
        }
        if (k < f && line[k] == ':') {
            ProtocolTree* header = node->AddSubNode(nullptr, "header", FT_STRING, o + e, next - e, -1);
            header->SetName(std::string_view(line, k));
            // The value follows the colon and the blanks after it, if any ("Host:x" is valued x);
            // a colon at the line's end leaves it empty.
            uint32_t value = k + 1;
            while (value < f && (line[value] == ' ' || line[value] == '\t')) {
                ++value;
            }
            if (value < f) {
                header->SetValue(std::string_view(line + value, f - value));
            }
            if (k == 4 && strncasecmp(line, "host", 4) == 0) {
                header->SetValueNamesHost();  // "Host: name[:port]"
            } else if (k == 8 && strncasecmp(line, "location", 8) == 0) {
                header->SetValueIsUrl();  // a redirect's target, an SSDP device's description
            }
            e = next;
            continue;
        }
        // The first line that is not a header (the blank line too) ends the header part: the rest is body.
        e = next;
        if (e < size) {
            node->AddSubNode("Binary Data", "data", FT_BYTES, o + e, size - e, -1)
                ->SetValueV("(%u bytes)", size - e);
        }
        return;
    }
}
