#include "basekit/text/NormalForms.h"

#include <unicode/unorm2.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>

#include "basekit/text/NfcPieces.h"
#include "basekit/text/TextTables.h"

using namespace textrules;

namespace {

// No character below U+0300, where the combining marks begin, changes or composes
// under NFC (ICU's own quick check starts there too): such a text is its NFC already.
bool BelowCombiningMarks(std::wstring_view text) {
    size_t at = 0;
#if defined(__SSE2__)
    // Four characters a compare. c < 0x300 exactly when neither c nor c + 0x100 (which
    // takes 0x300-0x3FF past 0x3FF) has a bit above 0x3FF, so OR-ing both over a block
    // answers for the block.
    static_assert(sizeof(wchar_t) == 4, "a character of four bytes");
    const __m128i shift = _mm_set1_epi32(0x100);
    const __m128i high = _mm_set1_epi32(~0x3FF);
    for (; at + 16 <= text.size(); at += 16) {
        const auto* const block = reinterpret_cast<const __m128i*>(text.data() + at);
        const __m128i c0 = _mm_loadu_si128(block);
        const __m128i c1 = _mm_loadu_si128(block + 1);
        const __m128i c2 = _mm_loadu_si128(block + 2);
        const __m128i c3 = _mm_loadu_si128(block + 3);
        const __m128i bits = _mm_or_si128(_mm_or_si128(_mm_or_si128(c0, _mm_add_epi32(c0, shift)),
                                                       _mm_or_si128(c1, _mm_add_epi32(c1, shift))),
                                          _mm_or_si128(_mm_or_si128(c2, _mm_add_epi32(c2, shift)),
                                                       _mm_or_si128(c3, _mm_add_epi32(c3, shift))));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(bits, high), _mm_setzero_si128())) != 0xFFFF) {
            return false;
        }
    }
#endif
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                       [](wchar_t c) { return static_cast<uint32_t>(c) < 0x300; });
}

}  // namespace

std::wstring ToNfc(std::wstring_view text) {
    if (BelowCombiningMarks(text)) {
        return std::wstring(text);
    }
    std::u16string source;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status) || !ToUtf16(text, source)) {
        return std::wstring(text);
    }
    std::u16string normal(source.size() + 16, u'\0');
    int32_t length = unorm2_normalize(nfc, source.data(), static_cast<int32_t>(source.size()), normal.data(),
                                      static_cast<int32_t>(normal.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        normal.assign(static_cast<size_t>(length), u'\0');
        length = unorm2_normalize(nfc, source.data(), static_cast<int32_t>(source.size()), normal.data(),
                                  static_cast<int32_t>(normal.size()), &status);
    }
    if (U_FAILURE(status)) {
        return std::wstring(text);
    }
    std::wstring out;
    out.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(normal.data(), i, length, c);
        out += static_cast<wchar_t>(c);
    }
    return out;
}

bool IsNfc(std::wstring_view text) {
    if (BelowCombiningMarks(text)) {
        return true;
    }
    std::u16string source;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status) || !ToUtf16(text, source)) {
        return true;  // nothing ICU can normalise
    }
    const UBool normal = unorm2_isNormalized(nfc, source.data(), static_cast<int32_t>(source.size()), &status);
    return U_FAILURE(status) || normal;
}

namespace textrules {

// IsNfc of a piece of text between NFC's boundaries. A letter that is its own
// decomposition with marks after it, each its own decomposition too, is in NFC
// when its marks stand in the canonical order and none that is not blocked (by
// an earlier one of its class) composes with the letter: that is, without
// asking ICU to normalise the piece, what NFC would do to it. ICU is asked of
// any other piece.
bool IsNfcPiece(std::wstring_view piece) {
    const uint32_t first = ContextOf(piece[0]);
    const auto classOf = [](uint32_t context) { return (context >> kCombiningClassShift) & 0xFF; };
    if ((first & kNfcSelf) == 0 || classOf(first) != 0) {
        return IsNfc(piece);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) {
        return IsNfc(piece);
    }
    uint32_t lastClass = 0;
    for (size_t i = 1; i < piece.size(); ++i) {
        const uint32_t mark = ContextOf(piece[i]);
        const uint32_t markClass = classOf(mark);
        if ((mark & kNfcSelf) == 0 || markClass == 0) {
            return IsNfc(piece);
        }
        if (markClass < lastClass) {
            return false;  // NFC would reorder the marks
        }
        if (markClass != lastClass &&
            unorm2_composePair(nfc, static_cast<UChar32>(piece[0]), static_cast<UChar32>(piece[i])) >= 0) {
            return false;  // NFC would compose the mark with the letter
        }
        lastClass = markClass;
    }
    return true;
}

}  // namespace textrules
