#include "probecore/config/SettingsXmlGuard.h"

#include <emmintrin.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "basekit/text/Utf8Codec.h"

namespace {

// Characters in a UTF-8 name: the archive compares names one character at a time.
size_t Characters(std::string_view name) {
    size_t count = 0;
    for (const char c : name) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

// Whether a UTF-8 name holds more than kMaxXmlNameCharacters characters; a name of no
// more bytes does not, and the program's are.
bool IsLongName(const char* name) {
    const size_t bytes = strnlen(name, kMaxXmlNameCharacters + 1);
    return bytes > kMaxXmlNameCharacters && Characters(name) > kMaxXmlNameCharacters;
}

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0x80) != 0) {
            return false;
        }
    }
    return true;
}

std::string LongName(const char* what) {
    return std::string("an ") + what + " name longer than " + std::to_string(kMaxXmlNameCharacters) + " characters";
}

// A character XML does not allow but the program's writer put into a file as it was,
// from a name or a text that held it, before it wrote XML 1.0 only; the archive reads
// it back.
bool IsWrittenNonXml(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

// Whether byte needs no decoding: printable ASCII, a tab, LF or CR.
bool IsPlainByte(unsigned char byte) {
    return (byte >= 0x20 && byte < 0x80) || byte == '\t' || byte == '\n' || byte == '\r';
}

// The offset of the first byte of xml from at on that is not IsPlainByte, or xml's size.
// Most of any file is plain: sixteen bytes at a time.
size_t SkipPlain(std::string_view xml, size_t at) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; at + 16 <= xml.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xml.data() + at));
        // Below 0x20 as signed bytes: the controls and every byte above 0x7F.
        const __m128i plain = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, lf)), _mm_cmpeq_epi8(bytes, cr));
        const int other = _mm_movemask_epi8(_mm_andnot_si128(plain, _mm_cmplt_epi8(bytes, space)));
        if (other != 0) {
            return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(other)));
        }
    }
#endif
    while (at < xml.size() && IsPlainByte(static_cast<unsigned char>(xml[at]))) {
        ++at;
    }
    return at;
}

// The line of the byte at offset at of xml, from 1: LF, CR LF and a lone CR each end one.
size_t LineAt(std::string_view xml, size_t at) {
    size_t line = 1;
    for (size_t i = 0; i < at; ++i) {
        line += xml[i] == '\n' || (xml[i] == '\r' && (i + 1 == xml.size() || xml[i + 1] != '\n'));
    }
    return line;
}

// The first byte of xml that does not decode as the archive's text buffer decodes it
// (ConfigTextBuffer: a U+FFFD the file spells out is text), or a NUL, with its line.
// Sets parsed to xml with each IsWrittenNonXml character made spaces of its length,
// so that a file the program wrote parses and the component refuses the one entry
// holding such a character, as it did; untouched when xml holds none.
XmlFault FirstNonText(std::string_view xml, std::string& parsed) {
    static const std::string_view kReplacement = "\xEF\xBF\xBD";
    for (size_t at = SkipPlain(xml, 0); at < xml.size(); at = SkipPlain(xml, at)) {
        const size_t from = at;
        const char32_t c = NextUtf8(xml, at);
        if (c == 0 || (c == kReplacementCharacter && xml.substr(from, at - from) != kReplacement)) {
            return {XmlFault::malformed, LineAt(xml, from), "text that is not UTF-8"};
        }
        if (IsWrittenNonXml(c)) {
            if (parsed.empty()) {
                parsed = xml;
            }
            parsed.replace(from, at - from, at - from, ' ');
        }
    }
    return {};
}

// The reading of GuardSettingsXml: the names the archive could not read, a class name
// it could not copy, an encoding other than the one it is read in.
class SettingsReader : public XmlReader, private SettingsXmlWatcher::Spelling {
public:
    SettingsReader(unsigned maxDepth, SettingsXmlWatcher* watcher)
        : XmlReader("UTF-8", {maxDepth, kMaxXmlAttributes, kMaxXmlTextCharacters}), m_watcher(watcher) {}

private:
    void OnStart(unsigned depth, const char* name, const char** attributes) override {
        Check(name, attributes);
        if (m_watcher != nullptr && !Stopped()) {
            m_watcher->OnStart(depth, name, attributes, EventBytes());
        }
    }

    void OnEnd(unsigned depth) override {
        if (m_watcher != nullptr) {
            m_watcher->OnEnd(depth);
        }
    }

    void OnText(std::string_view text) override {
        if (m_watcher != nullptr) {
            m_watcher->OnText(text, *this);
        }
    }

    bool AsSpelled(std::string_view text) const override { return TextAsSpelled(text); }

    void Check(const char* name, const char** attributes) {
        if (IsLongName(name)) {
            Stop(XmlFault::malformed, LongName("element"));
            return;
        }
        for (const char** at = attributes; *at != nullptr; at += 2) {
            if (IsLongName(at[0])) {
                Stop(XmlFault::malformed, LongName("attribute"));
                return;
            }
            // The archive counts a class name in characters but copies it as UTF-8 into a
            // buffer of that many bytes; the program's class names are ASCII.
            if (std::string_view(at[0]) == "class_name" && !IsAscii(at[1])) {
                Stop(XmlFault::malformed, "a class name that is not ASCII");
                return;
            }
        }
    }

    // A parser created for UTF-8 reads UTF-8 whatever the document declares; a file that
    // declares another encoding was not written as a settings file.
    void OnDeclaredEncoding(std::string_view declared) override {
        const std::string_view kUtf8 = "utf-8";
        bool utf8 = declared.size() == kUtf8.size();
        for (size_t i = 0; utf8 && i < declared.size(); ++i) {
            utf8 = (declared[i] | 0x20) == kUtf8[i];
        }
        if (!utf8) {
            Stop(XmlFault::malformed, "text declared in an encoding other than UTF-8");
        }
    }

    SettingsXmlWatcher* m_watcher;
};

// The characters of the name of the end tag expat failed at: it reports the offset of
// the name, just past "</". 0 when no end tag is there.
size_t EndTagNameCharacters(std::string_view xml, size_t at) {
    if (at < 2 || at > xml.size() || xml.substr(at - 2, 2) != "</") {
        return 0;
    }
    const size_t end = xml.find_first_of(" \t\r\n>", at);
    return Characters(xml.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
}

}  // namespace

XmlFault GuardSettingsXml(std::string_view xml, unsigned maxDepth, SettingsXmlWatcher* watcher,
                          ProgressCallback progress, void* context) {
    if (xml.size() > static_cast<size_t>(INT_MAX)) {
        return {XmlFault::malformed, 1, "more bytes than the parser takes in one call"};
    }
    std::string spaced;
    if (XmlFault fault = FirstNonText(xml, spaced); fault.kind != XmlFault::none) {
        return fault;
    }
    if (!spaced.empty()) {
        xml = spaced;
        // The archive reads those characters as they are: the watcher would not.
        watcher = nullptr;
    }
    if (watcher != nullptr) {
        watcher->Begin(xml);
    }
    SettingsReader reader(maxDepth, watcher);
    reader.SetProgress(progress, context);
    XmlFault fault = reader.Read(xml);
    // An end tag whose name no start tag has: expat only says it does not match, but a
    // long one is what the archive could not have read.
    const long long at = reader.MismatchedEndTagAt();
    if (at >= 0 && EndTagNameCharacters(xml, static_cast<size_t>(at)) > kMaxXmlNameCharacters) {
        fault.what = LongName("element");
    }
    return fault;
}
