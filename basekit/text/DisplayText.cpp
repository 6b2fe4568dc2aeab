#include "basekit/text/DisplayText.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "basekit/text/CharacterRules.h"
#include "basekit/text/LookAlikeRule.h"
#include "basekit/text/TextTables.h"
#include "basekit/text/Utf8Codec.h"

using namespace textrules;

namespace utf8display {

void AppendEscape(std::wstring& out, char32_t c) {
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    if (c >= 0x80 && c <= 0xFFFF) {
        // Nearly every escape of a name.
        const wchar_t escape[6] = {
            L'\\', L'u', kHex[c >> 12], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
        out.append(escape, 6);
        return;
    }
    if (c > 0xFFFF && c <= 0x10FFFF) {
        const wchar_t escape[10] = {L'\\',
                                    L'U',
                                    L'0',
                                    L'0',
                                    kHex[c >> 20],
                                    kHex[(c >> 16) & 0xF],
                                    kHex[(c >> 12) & 0xF],
                                    kHex[(c >> 8) & 0xF],
                                    kHex[(c >> 4) & 0xF],
                                    kHex[c & 0xF]};
        out.append(escape, 10);
        return;
    }
    if (c >= 0x20 && c < 0x80) {
        // An ASCII letter of a look-alike script's label.
        const wchar_t escape[4] = {L'\\', L'x', kHex[c >> 4], kHex[c & 0xF]};
        out.append(escape, 4);
        return;
    }
    wchar_t escape[10] = {L'\\'};
    size_t length = 2;
    switch (c) {
        case U'\t': escape[1] = L't'; break;
        case U'\r': escape[1] = L'r'; break;
        case U'\n': escape[1] = L'n'; break;
        default: {
            const int digits = c < 0x80 ? 2 : 8;
            escape[1] = digits == 2 ? L'x' : L'U';
            for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
                escape[length++] = kHex[(c >> shift) & 0xF];
            }
            break;
        }
    }
    out.append(escape, length);
}

// "\xff": a byte of an ill-formed UTF-8 piece. Out of line: rare, and kept out of
// the loops that show a whole text.
__attribute__((noinline)) void AppendByteEscape(std::wstring& out, uint8_t byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += L"\\x";
    out += static_cast<wchar_t>(kHex[byte >> 4]);
    out += static_cast<wchar_t>(kHex[byte & 0xF]);
}

constexpr wchar_t kRightToLeftMark = 0x200F;

// Printable ASCII as a label sees it, the bulk of every name: fixed by Unicode for
// good, so no table is asked of ICU for it.
constexpr bool IsAsciiLetter(unsigned c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsAsciiLabelCharacter(unsigned c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-';
}

// Builds a display text. The bidi algorithm lays a right-to-left run out in
// reverse, taking in the neutral characters between its letters: "a b" of Hebrew
// words reads right to left as it should. In a text that mixes directions, a
// European digit after such a run joins it too (and is laid out on its far side),
// and so does a bracket (whose pair is then resolved from the run and mirrored):
// "pay.\u05e9.1.test" would be laid out exactly as "pay.1.\u05e9.test". So there a
// left-to-right mark goes right after the run's last letter or Arabic digit (and
// its marks) when a European digit or a mirrored character would join it: a run
// then holds only right-to-left letters, Arabic digits and the neutrals between
// them, which one reversal shows unambiguously. A text with right-to-left letters
// and no left-to-right one is instead laid out whole as in a right-to-left line:
// right-to-left marks at its ends (where it does not start or end with a
// right-to-left letter) make every neutral, digit and bracket in it resolve as
// they do in its own direction.
// What a text is: a name from the wire, prose from the wire, or the user's own text.
enum class Kind { kName, kProse, kUserText };

class DisplayWriter {
public:
    // kUserText: the user's own text, which an editor shows too (Finish).
    explicit DisplayWriter(size_t size, Kind kind = Kind::kName)
        : m_editorOrder(kind == Kind::kUserText) {
        m_out.reserve(size + 2);
    }

    // An ill-formed byte: "\x80" to "\xff", which no character is written as.
    void Byte(uint8_t byte) {
        AppendByteEscape(m_out, byte);
        Strong(false);
    }

    void Escape(char32_t c) {
        AppendEscape(m_out, c);  // a backslash and a letter: left to right
        Strong(false);
    }

    void Backslash(bool single) {
        m_out += single ? L"\\" : L"\\\\";
        m_endsRightToLeft = false;
    }

    // Whether AsciiRun may take the next characters: while the last strong
    // character is left to right (or there is none), printable ASCII but the
    // backslash changes nothing but which strong character came first.
    bool TakesAsciiRun() const { return !m_rightToLeft; }

    // count such characters, as they are; letter: one of them is a letter.
    template <class Unit>
    void AsciiRun(const Unit* units, size_t count, bool letter) {
        const size_t from = m_out.size();
        m_out.resize(from + count);
        wchar_t* to = m_out.data() + from;
        for (size_t i = 0; i < count; ++i) {
            to[i] = static_cast<wchar_t>(units[i]);
        }
        if (letter) {
            Strong(false);
        }
        m_endsRightToLeft = false;
    }

    // A printable ASCII character but the backslash, where TakesAsciiRun.
    void Ascii(wchar_t c) {
        m_out += c;
        if (IsAsciiLetter(static_cast<unsigned>(c))) {
            Strong(false);
        }
        m_endsRightToLeft = false;
    }

    // A character drawn as it is.
    void Shown(char32_t c, const CharInfo& info) {
        switch (info.direction) {
            case U_LEFT_TO_RIGHT:
                Strong(false);
                break;
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
                m_startsRightToLeft = m_startsRightToLeft || m_out.empty();
                Strong(true);
                m_out += static_cast<wchar_t>(c);
                m_runEnd = m_out.size();
                m_endsRightToLeft = true;
                return;
            case U_ARABIC_NUMBER:
                // Laid out right to left beside right-to-left letters and each other,
                // whatever precedes them: they close and extend a run like letters, but
                // decide no line's direction.
                m_rightToLeft = true;
                m_sawArabicNumber = true;
                m_out += static_cast<wchar_t>(c);
                m_runEnd = m_out.size();
                m_endsRightToLeft = false;
                return;
            case U_DIR_NON_SPACING_MARK:
            case U_BOUNDARY_NEUTRAL:
                // A letter's marks (and a joiner shown) stay with it.
                if (m_rightToLeft && m_runEnd == m_out.size()) {
                    m_out += static_cast<wchar_t>(c);
                    m_runEnd = m_out.size();
                    return;
                }
                break;
            case U_EUROPEAN_NUMBER:
                CloseRun();
                break;
            default:
                if ((info.flags & kMirrored) != 0) {
                    CloseRun();
                }
                break;
        }
        m_out += static_cast<wchar_t>(c);
        m_endsRightToLeft = false;
    }

    std::wstring Finish() {
        if (m_sawRightToLeft && !m_sawLeftToRight) {
            // Laid out in its own direction inside a left-to-right line, which the
            // mark in front keeps so in any cell, and the one behind keeps the
            // program's words after it in their place.
            if (m_marksInside) {
                std::erase(m_out, kLayoutMark);
            }
            m_out.insert(0, m_startsRightToLeft ? std::wstring_view(L"\u200E") : std::wstring_view(L"\u200E\u200F"));
            if (!m_endsRightToLeft) {
                m_out += kRightToLeftMark;
            }
            m_out += kLayoutMark;
            return std::move(m_out);
        }
        if (m_editorOrder && !m_sawStrong) {
            // No letter decides the order, so an editor lays the text out left to
            // right with Arabic digits and what stands between them in their own
            // direction: the name shows as its editor shows it, a mark after it
            // keeping the program's words in their place.
            if (m_marksInside) {
                std::erase(m_out, kLayoutMark);
            }
            if (m_sawArabicNumber) {
                m_out += kLayoutMark;
            }
            return std::move(m_out);
        }
        if (m_rightToLeft) {
            m_out += kLayoutMark;  // what follows the text keeps its place
        }
        if (m_leadingMark) {
            m_out.insert(m_out.begin(), kLayoutMark);
        }
        return std::move(m_out);
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // A strong character: the first one decides the leading mark.
    void Strong(bool rightToLeft) {
        if (!m_sawStrong) {
            m_sawStrong = true;
            m_leadingMark = rightToLeft;
        }
        m_rightToLeft = rightToLeft;
        m_sawRightToLeft = m_sawRightToLeft || rightToLeft;
        m_sawLeftToRight = m_sawLeftToRight || !rightToLeft;
        m_endsRightToLeft = rightToLeft;
    }

    // A digit or a mirrored character would join the right-to-left run before it.
    void CloseRun() {
        if (m_rightToLeft) {
            m_out.insert(m_runEnd, 1, kLayoutMark);
            m_rightToLeft = false;
            m_marksInside = true;
        }
    }

    std::wstring m_out;
    size_t m_runEnd = kNone;     // in m_out, just after the last right-to-left letter
    bool m_rightToLeft = false;  // the last strong character is right to left
    bool m_sawStrong = false;
    bool m_leadingMark = false;
    bool m_sawRightToLeft = false;
    bool m_sawLeftToRight = false;  // escapes included
    bool m_startsRightToLeft = false;
    bool m_endsRightToLeft = false;  // the last character is a right-to-left letter or one of its marks
    bool m_marksInside = false;
    bool m_sawArabicNumber = false;
    const bool m_editorOrder;
};

// The length of the well-formed sequence at text[at] (at < text.size()), its code
// point in c; 0 for an ill-formed piece. Inlined where a long text is decoded.
__attribute__((always_inline)) inline size_t WellFormedAt(std::string_view text, size_t at, char32_t& c) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char first = byte(0);
    const size_t left = text.size() - at;
    if (first < 0x80) {
        c = first;
        return 1;
    }
    if (first >= 0xC2 && first <= 0xDF) {
        if (left < 2 || (byte(1) & 0xC0) != 0x80) {
            return 0;
        }
        c = static_cast<char32_t>(first & 0x1F) << 6 | (byte(1) & 0x3F);
        return 2;
    }
    if (first >= 0xE0 && first <= 0xEF) {
        // No overlong form, no surrogate.
        const unsigned char low = first == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = first == 0xED ? 0x9F : 0xBF;
        if (left < 3 || byte(1) < low || byte(1) > high || (byte(2) & 0xC0) != 0x80) {
            return 0;
        }
        c = static_cast<char32_t>(first & 0x0F) << 12 | static_cast<char32_t>(byte(1) & 0x3F) << 6 |
            (byte(2) & 0x3F);
        return 3;
    }
    if (first >= 0xF0 && first <= 0xF4) {
        // No overlong form, nothing past U+10FFFF.
        const unsigned char low = first == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = first == 0xF4 ? 0x8F : 0xBF;
        if (left < 4 || byte(1) < low || byte(1) > high || (byte(2) & 0xC0) != 0x80 ||
            (byte(3) & 0xC0) != 0x80) {
            return 0;
        }
        c = static_cast<char32_t>(first & 0x07) << 18 | static_cast<char32_t>(byte(1) & 0x3F) << 12 |
            static_cast<char32_t>(byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
        return 4;
    }
    return 0;
}

// The characters of a text one after another: the UTF-8 bytes of a text from the
// wire, or the code points of a wide one.
struct Utf8Source {
    std::string_view text;

    size_t Size() const { return text.size(); }
    const char* Data() const { return text.data(); }
    unsigned Unit(size_t at) const { return static_cast<unsigned char>(text[at]); }
    // The character at at, moving past it; raw receives the byte of an ill-formed
    // piece (each of its bytes is read on its own: none can start a sequence), else 0.
    char32_t Next(size_t& at, uint8_t& raw) const {
        const unsigned char first = static_cast<unsigned char>(text[at]);
        if (first < 0x80) {
            ++at;
            return first;
        }
        // Two bytes (Latin, Greek, Cyrillic, Hebrew, Arabic), well formed: read here.
        if (first >= 0xC2 && first <= 0xDF && at + 1 < text.size() &&
            (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
            const char32_t c = static_cast<char32_t>(first & 0x1F) << 6 | (static_cast<unsigned char>(text[at + 1]) & 0x3F);
            at += 2;
            return c;
        }
        const size_t start = at;
        const char32_t c = NextUtf8(text, at);
        if (c == kReplacementCharacter && text.substr(start, at - start) != "\xEF\xBF\xBD") {
            raw = first;
            at = start + 1;
        }
        return c;
    }
    bool DotAt(size_t at) const { return at < text.size() && text[at] == '.'; }
};

struct WideSource {
    std::wstring_view text;

    size_t Size() const { return text.size(); }
    const wchar_t* Data() const { return text.data(); }
    uint32_t Unit(size_t at) const { return static_cast<uint32_t>(text[at]); }
    char32_t Next(size_t& at, uint8_t&) const { return static_cast<char32_t>(text[at++]); }
    bool DotAt(size_t at) const { return at < text.size() && text[at] == L'.'; }
};

// The display text written in one pass, for a text that needs nothing of its
// neighbours' (no joiner, no selector, no tag; a name: no script's own stop, no digit drawn as one) and, a name, whose labels
// are each of one script and none of them drawn as an ASCII label by a character
// that poses as one, and whose characters show it is in NFC. False (out half
// written) for any other: WriteEach writes it.
template <class Source>
bool WriteAtOnce(const Source& source, Kind kind, DisplayWriter& out) {
    const bool wire = kind == Kind::kName;  // the look-alike rule applies
    const bool escapes = kind != Kind::kUserText;  // a backslash is written twice
    const uint16_t elsewhere = wire                   ? kShowsInContext | kComposes | kScriptStop
                               : kind == Kind::kProse ? kShowsInContext
                                                      : kShowsInContext | kHidden;
    LabelState label;
    const size_t size = source.Size();
    for (size_t at = 0; at < size;) {
        if (out.TakesAsciiRun()) {
            // Most of a name: its ASCII letters, digits and punctuation, a run at a time.
            const size_t from = at;
            bool letter = false;
            for (; at < size; ++at) {
                const auto unit = source.Unit(at);
                if (unit - 0x20 >= 0x5F || unit == '\\') {
                    break;
                }
                if (!wire) {
                    letter = letter || IsAsciiLetter(unit);
                } else if (IsAsciiLetter(unit)) {
                    if (wire && label.script != USCRIPT_LATIN) {
                        if (label.script != kNoScript) {
                            return false;  // a label of two scripts
                        }
                        label.script = USCRIPT_LATIN;
                    }
                    letter = true;
                } else if (unit - '0' <= 9u) {
                    if (wire && !label.Digit(U'0')) {
                        return false;  // digits of two numbering systems
                    }
                } else if (unit != '-' && wire && !label.End()) {
                    return false;
                }
            }
            if (at > from) {
                label.last = 0;
                out.AsciiRun(source.Data() + from, at - from, letter);
                if (at == size) {
                    break;
                }
            }
        }
        uint8_t raw = 0;
        const char32_t c = source.Next(at, raw);
        if (raw != 0) {
            out.Byte(raw);
            if (!label.End()) {
                return false;
            }
            continue;
        }
        const CharInfo info = InfoOf(c);
        if ((info.flags & elsewhere) != 0) {
            return false;
        }
        if (wire) {
            // An escape ends a label as any character that is no part of one.
            if ((info.flags & (kLabelBreak | kHidden)) != 0) {
                if (!label.End()) {
                    return false;
                }
            } else if (!label.Take(info) || label.LongLookAlike() ||
                       (((info.flags & kDigit) != 0 || c - U'0' <= 9u) && !label.Digit(DigitZero(c)))) {
                return false;  // a label of two scripts or numbering systems, or one written apart
            }
        }
        if (escapes && c == U'\\') {
            out.Backslash(source.DotAt(at));
            continue;
        }
        if ((info.flags & kHidden) != 0 || (wire && (info.flags & kWrittenOut) != 0)) {
            out.Escape(c);
            continue;
        }
        out.Shown(c, info);
    }
    return !wire || label.End();
}

// The display text written character by character. rawBytes (may be null): per
// character, its ill-formed byte or 0. escaped: from the wire, the characters
// written as escapes (LookAlikeCharacters of a name, HiddenCharacters of prose),
// with infos (InfoOf each character); empty, and infos null, for the user's own
// text, whose hidden characters each show in their neighbours.
std::wstring WriteEach(std::wstring_view text, const std::vector<uint8_t>* rawBytes,
                       const std::vector<uint8_t>& escaped, const std::vector<CharInfo>* infos, Kind kind) {
    const bool wire = kind != Kind::kUserText;
    // An escape takes up to ten characters for one.
    const size_t escapes = static_cast<size_t>(std::count(escaped.begin(), escaped.end(), 1));
    DisplayWriter out(text.size() + 9 * escapes, kind);
    if (infos != nullptr) {
        // From the wire, where escaped holds the ill-formed bytes too.
        for (size_t i = 0; i < text.size(); ++i) {
            const char32_t c = static_cast<char32_t>(text[i]);
            if (escaped[i] != 0) {
                if (rawBytes != nullptr && (*rawBytes)[i] != 0) {
                    out.Byte((*rawBytes)[i]);
                } else {
                    out.Escape(c);
                }
            } else if (c == U'\\') {
                out.Backslash(i + 1 < text.size() && text[i + 1] == L'.' &&
                              (rawBytes == nullptr || (*rawBytes)[i + 1] == 0));
            } else if (c - 0x20 < 0x5F && out.TakesAsciiRun()) {
                out.Ascii(static_cast<wchar_t>(c));
            } else {
                out.Shown(c, (*infos)[i]);
            }
        }
        return out.Finish();
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (rawBytes != nullptr && (*rawBytes)[i] != 0) {
            out.Byte((*rawBytes)[i]);
            continue;
        }
        const char32_t c = static_cast<char32_t>(text[i]);
        const CharInfo info = InfoOf(c);
        if (escaped.empty() ? (info.flags & kHidden) != 0 && !ShowsInContext(text, i) : escaped[i]) {
            out.Escape(c);
        } else if (wire && c == U'\\') {
            out.Backslash(i + 1 < text.size() && text[i + 1] == L'.' &&
                          (rawBytes == nullptr || (*rawBytes)[i + 1] == 0));
        } else {
            out.Shown(c, info);
        }
    }
    return out.Finish();
}

// A text from the wire as its characters, with what ICU says of each and, from
// its first ill-formed piece on, each one's ill-formed byte or 0.
struct Decoded {
    std::wstring characters;
    std::vector<CharInfo> infos;
    std::vector<uint8_t> rawBytes;  // empty while every piece is well formed

    const std::vector<uint8_t>* Raw() const { return rawBytes.empty() ? nullptr : &rawBytes; }
};

Decoded Decode(std::string_view text) {
    Decoded decoded;
    std::wstring& characters = decoded.characters;
    std::vector<CharInfo>& infos = decoded.infos;
    std::vector<uint8_t>& rawBytes = decoded.rawBytes;
    characters.assign(text.size(), L'\0');
    infos.resize(text.size());
    size_t length = 0;
    const Utf8Source source{text};
    const size_t size = text.size();
    for (size_t at = 0; at < size;) {
        char32_t c = 0;
        if (const size_t bytes = WellFormedAt(text, at, c); bytes != 0) {
            at += bytes;
            if (!rawBytes.empty()) {
                rawBytes.push_back(0);
            }
        } else {
            uint8_t raw = 0;
            c = source.Next(at, raw);
            if (raw != 0 && rawBytes.empty()) {
                rawBytes.reserve(size);
                rawBytes.assign(length, 0);
            }
            if (!rawBytes.empty()) {
                rawBytes.push_back(raw);
            }
        }
        infos[length] = InfoOf(c);
        characters[length++] = static_cast<wchar_t>(c);
    }
    characters.resize(length);
    infos.resize(length);
    return decoded;
}

}  // namespace utf8display

std::wstring Utf8ToDisplay(std::string_view text) {
    {
        utf8display::DisplayWriter out(text.size());
        if (utf8display::WriteAtOnce(utf8display::Utf8Source{text}, utf8display::Kind::kName, out)) {
            return out.Finish();
        }
    }
    utf8display::Decoded decoded = utf8display::Decode(text);
    const std::vector<uint8_t> escaped =
        LookAlikeCharacters(decoded.characters, decoded.Raw(), decoded.infos, true);
    return utf8display::WriteEach(decoded.characters, decoded.Raw(), escaped, &decoded.infos,
                                  utf8display::Kind::kName);
}

std::wstring WideToDisplay(std::wstring_view text) {
    {
        utf8display::DisplayWriter out(text.size());
        if (utf8display::WriteAtOnce(utf8display::WideSource{text}, utf8display::Kind::kName, out)) {
            return out.Finish();
        }
    }
    std::vector<CharInfo> infos;
    const std::vector<uint8_t> escaped = LookAlikeCharacters(text, nullptr, infos);
    return utf8display::WriteEach(text, nullptr, escaped, &infos, utf8display::Kind::kName);
}

std::wstring Utf8ProseToDisplay(std::string_view text) {
    {
        utf8display::DisplayWriter out(text.size(), utf8display::Kind::kProse);
        if (utf8display::WriteAtOnce(utf8display::Utf8Source{text}, utf8display::Kind::kProse, out)) {
            return out.Finish();
        }
    }
    const utf8display::Decoded decoded = utf8display::Decode(text);
    const std::vector<uint8_t> escaped = HiddenCharacters(decoded.characters, decoded.Raw(), decoded.infos);
    return utf8display::WriteEach(decoded.characters, decoded.Raw(), escaped, &decoded.infos,
                                  utf8display::Kind::kProse);
}

std::wstring WideProseToDisplay(std::wstring_view text) {
    {
        utf8display::DisplayWriter out(text.size(), utf8display::Kind::kProse);
        if (utf8display::WriteAtOnce(utf8display::WideSource{text}, utf8display::Kind::kProse, out)) {
            return out.Finish();
        }
    }
    std::vector<CharInfo> infos(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        infos[i] = InfoOf(static_cast<char32_t>(text[i]));
    }
    const std::vector<uint8_t> escaped = HiddenCharacters(text, nullptr, infos);
    return utf8display::WriteEach(text, nullptr, escaped, &infos, utf8display::Kind::kProse);
}

std::wstring UserTextToDisplay(std::wstring_view text) {
    {
        utf8display::DisplayWriter out(text.size(), utf8display::Kind::kUserText);
        if (utf8display::WriteAtOnce(utf8display::WideSource{text}, utf8display::Kind::kUserText, out)) {
            return out.Finish();
        }
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsHiddenControl(static_cast<char32_t>(text[i])) && !ShowsInContext(text, i)) {
            return WideToDisplay(text);  // no kept text: shown as one from a file
        }
    }
    return utf8display::WriteEach(text, nullptr, {}, nullptr, utf8display::Kind::kUserText);
}

size_t FirstWireEscape(std::wstring_view text) {
    {
        utf8display::DisplayWriter out(text.size());
        if (utf8display::WriteAtOnce(utf8display::WideSource{text}, utf8display::Kind::kName, out)) {
            // Written at once, an escape is a hidden character or an odd space.
            for (size_t i = 0; i < text.size(); ++i) {
                const uint16_t flags = InfoOf(static_cast<char32_t>(text[i])).flags;
                if ((flags & (kHidden | kWrittenOut)) != 0) {
                    return i;
                }
            }
            return text.size();
        }
    }
    std::vector<CharInfo> infos;
    const std::vector<uint8_t> escaped = LookAlikeCharacters(text, nullptr, infos);
    const auto first = std::find(escaped.begin(), escaped.end(), 1);
    return static_cast<size_t>(first - escaped.begin());
}

std::wstring WithoutLayoutMarks(std::wstring_view display) {
    std::wstring text;
    text.reserve(display.size());
    for (const wchar_t c : display) {
        if (c != kLayoutMark && c != utf8display::kRightToLeftMark) {
            text += c;
        }
    }
    return text;
}

namespace utf8display {

// The host of a URL ("scheme://user@host:port/path?query"): where it starts and its
// length, both 0 for a text with no "://" before its first "/" (a path as sent).
template <class Char>
std::pair<size_t, size_t> UrlHost(std::basic_string_view<Char> url) {
    const size_t scheme = url.find(std::basic_string_view<Char>(std::basic_string<Char>{':', '/', '/'}));
    if (scheme == url.npos || url.substr(0, scheme).find(Char('/')) != url.npos) {
        return {0, 0};
    }
    const size_t from = scheme + 3;
    size_t end = from;
    while (end < url.size() && url[end] != Char('/') && url[end] != Char('?') && url[end] != Char('#')) {
        ++end;
    }
    const std::basic_string_view<Char> authority = url.substr(from, end - from);
    const size_t at = authority.rfind(Char('@'));
    size_t start = at == authority.npos ? 0 : at + 1;
    size_t stop = authority.size();
    if (start < stop && authority[start] == Char('[')) {
        stop = std::min(stop, authority.find(Char(']'), start) + 1);  // an IPv6 address
    } else if (const size_t colon = authority.find(Char(':'), start); colon != authority.npos) {
        stop = colon;
    }
    return {from + start, stop - start};
}

// A URL's display text: its host by name, the rest by prose.
template <class Char, class Name, class Prose>
std::wstring UrlToDisplay(std::basic_string_view<Char> url, Name name, Prose prose) {
    const auto [start, length] = UrlHost(url);
    if (length == 0) {
        return prose(url);
    }
    return prose(url.substr(0, start)) + name(url.substr(start, length)) + prose(url.substr(start + length));
}

}  // namespace utf8display

std::wstring Utf8UrlToDisplay(std::string_view url) {
    return utf8display::UrlToDisplay(url, Utf8ToDisplay, Utf8ProseToDisplay);
}

std::wstring WideUrlToDisplay(std::wstring_view url) {
    return utf8display::UrlToDisplay(url, WideToDisplay, WideProseToDisplay);
}
