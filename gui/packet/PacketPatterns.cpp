/*
 * Turns the find pattern into the bytes to match; hex input returns before the encoding is looked
 * at.
 */
#include "gui/packet/PacketPatterns.h"

#include <cctype>

#include "basekit/VaeUtil.h"

std::string FindPatternBytes(const PacketFindOptions& options) {
    const std::string& text = options.pattern;
    std::string bytes;
    if (options.kind == PacketFindOptions::KIND_HEX) {
        // The character between pairs is skipped unchecked and a lone last digit is dropped: "0A
        // 1" gives only 0x0A.
        for (size_t at = 0; at + 1 < text.size(); at += 3) {
            const unsigned char high = static_cast<unsigned char>(text[at]);
            const unsigned char low = static_cast<unsigned char>(text[at + 1]);
            if (!std::isxdigit(high) || !std::isxdigit(low)) {
                break;
            }
            // Both digits were checked above, so stoi cannot throw here.
            bytes.push_back(static_cast<char>(std::stoi(text.substr(at, 2), nullptr, 16)));
        }
        return bytes;
    }
    if (options.encoding == PacketFindOptions::ENCODING_EBCDIC) {
        for (const char c : text) {
            bytes.push_back(static_cast<char>(VaeUtil::Ascii2Ebcdic(c)));
        }
        return bytes;
    }
    return text;
}
