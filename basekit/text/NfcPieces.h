#pragma once

// Whether a text is in NFC, asked of the pieces where it may not be. Inside basekit only.

#include <cstddef>
#include <string_view>
#include <utility>

#include "basekit/text/TextTables.h"

namespace textrules {

bool IsNfcPiece(std::wstring_view piece);

// IsNfc(text), asked of ICU only for the pieces that hold a character that may
// compose (mayCompose(i) of text[i]: NFC_Quick_Check not Yes, or a combining
// class): a text is in NFC when each piece between NFC's boundaries is (a
// character that interacts with nothing before it starts a piece), and most
// pieces of a name are one letter.
template <class MayCompose>
bool IsNfcWhereItMayNotBe(std::wstring_view text, MayCompose&& mayCompose) {
    const auto interacts = [&](size_t i) { return HasContext(text[i], kNfcInteracts); };
    // The pieces of two characters found in NFC so far (a letter and its mark, most
    // pieces of a text with marks), by a hash of the two: each is asked once.
    std::pair<wchar_t, wchar_t> known[64] = {};
    for (size_t i = 0; i < text.size(); ++i) {
        if (!mayCompose(i)) {
            continue;
        }
        size_t start = i;
        while (start > 0 && interacts(start)) {
            --start;
        }
        size_t end = i + 1;
        while (end < text.size() && interacts(end)) {
            ++end;
        }
        i = end - 1;
        if (end - start == 2) {
            const std::pair<wchar_t, wchar_t> piece(text[start], text[start + 1]);
            auto& slot =
                known[(static_cast<uint32_t>(piece.first) * 31 + static_cast<uint32_t>(piece.second)) % 64];
            if (slot == piece) {
                continue;
            }
            if (!IsNfcPiece(text.substr(start, 2))) {
                return false;
            }
            slot = piece;
        } else if (!IsNfcPiece(text.substr(start, end - start))) {
            return false;
        }
    }
    return true;
}

}  // namespace textrules
