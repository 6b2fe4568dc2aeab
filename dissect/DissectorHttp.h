#pragma once

#include <cstdint>
#include <string>

#include "dissect/Dissector.h"

// "HTTP": one TCP segment of an HTTP-like text protocol, decoded on its own (no
// state between packets). The first line is classified by its method or version;
// the tree splits the header lines into named nodes up to the first line that is
// not a header and shows the rest as binary data.
class DISSECT_API DissectorHttp : public Dissector {
public:
    enum FirstLineKind { KIND_REQUEST = 0, KIND_RESPONSE = 1, KIND_NOTIFICATION = 2, KIND_NONE = 3 };

    explicit DissectorHttp(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;

    // Kind of the text that starts a segment, by its first word (case-sensitive);
    // reads at most size bytes of text.
    static FirstLineKind ClassifyFirstLine(const char* text, uint32_t size);

protected:
    // For the protocols that share this decoder under their own names; registers no key.
    DissectorHttp(DissectorRegistry& registry, const char* name, const char* abbreviation);

private:
    // "Continuation or non-HTTP traffic" under this decoder's name: the line of
    // every body segment, made once.
    std::string m_continuation;

    void AddHeaderLines(ProtocolTree* node, const char* text, uint32_t o, uint32_t size, uint32_t e) const;
};
