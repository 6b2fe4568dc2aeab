#include "probecore/config/XmlReader.h"

#include <emmintrin.h>
#include <expat.h>
#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The bits set in the low 16 of mask (a popcount without the instruction is a call).
unsigned BitsSet(unsigned mask) {
    mask = mask - ((mask >> 1) & 0x5555u);
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return (mask + (mask >> 8)) & 0x1Fu;
}

// Characters in UTF-8 text, as the parser hands it over, counted up to past limit: a
// text of 16 million characters comes in one piece. Each byte but a continuation byte
// (10xxxxxx) begins a character: sixteen bytes at a time, then eight.
size_t Characters(const char* text, size_t bytes, size_t limit) {
    size_t count = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i belowLead = _mm_set1_epi8(static_cast<char>(0xC0));
    for (; i + 16 <= bytes && count <= limit; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // ASCII alone is sixteen characters; as signed bytes, continuation bytes are
        // those below 0xC0 that are negative.
        count += 16;
        if (_mm_movemask_epi8(chunk) != 0) {
            count -= BitsSet(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(chunk, belowLead))));
        }
    }
#endif
    for (; i + 8 <= bytes && count <= limit; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text + i, sizeof word);
        // The continuation bytes' high bits summed by one multiplication (a popcount
        // without the instruction is a call).
        const uint64_t continuations = (word & ~(word << 1) & 0x8080808080808080u) >> 7;
        count += 8 - static_cast<size_t>((continuations * 0x0101010101010101u) >> 56);
    }
    for (; i < bytes && count <= limit; ++i) {
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    }
    return count;
}

// The longest encoding name a reason quotes; a longer one is cut.
constexpr size_t kQuotedEncodingBytes = 40;

std::string UnreadableEncoding(const char* name) {
    std::string quoted(name, strnlen(name, kQuotedEncodingBytes + 1));
    if (quoted.size() > kQuotedEncodingBytes) {
        quoted.resize(kQuotedEncodingBytes);
        // Cut between characters: the name is ASCII for any encoding there is.
        while (!quoted.empty() && (static_cast<unsigned char>(quoted.back()) & 0x80) != 0) {
            quoted.pop_back();
        }
        quoted += "\u2026";
    }
    return "text in the encoding \"" + quoted + "\", which cannot be read";
}

// The code point each byte stands for in the encoding of one byte a character that
// the system converter knows as name, -1 for a byte the encoding does not define: as
// the converter reads that byte alone, flushed. It holds back a letter that may take
// a combining mark (windows-1255, windows-1258, TCVN) until the next byte or the
// flush. False when the converter does not know the encoding, or it takes more than
// one byte for a character (a byte that begins one converts to nothing alone), or a
// byte stands for more than one character (TSCII): the parser maps a byte to one.
bool MapOneByteEncoding(const char* name, int (&map)[256]) {
    const iconv_t converter = iconv_open("UTF-32LE", name);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    bool oneByte = true;
    for (int byte = 0; byte < 256 && oneByte; ++byte) {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        char in[1] = {static_cast<char>(byte)};
        unsigned char out[32] = {};
        char* from = in;
        char* to = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        size_t done = iconv(converter, &from, &inLeft, &to, &outLeft);
        if (done == static_cast<size_t>(-1) && errno == EINVAL) {
            oneByte = false;  // the start of a longer character
            break;
        }
        if (done != static_cast<size_t>(-1)) {
            done = iconv(converter, nullptr, nullptr, &to, &outLeft);
        }
        const size_t written = sizeof out - outLeft;
        if (done == static_cast<size_t>(-1) || written == 0) {
            map[byte] = -1;
        } else if (written != 4) {
            oneByte = false;
        } else {
            map[byte] = static_cast<int>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        }
    }
    iconv_close(converter);
    return oneByte;
}

}  // namespace

struct XmlReader::Callbacks {
    static XmlReader& Of(void* data) { return *static_cast<XmlReader*>(data); }
    static XML_Parser ParserOf(const XmlReader& reader) { return static_cast<XML_Parser>(reader.m_parser); }

    static void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
        XmlReader& reader = Of(data);
        // A stopped parser may still report what it has read.
        if (reader.Stopped()) {
            return;
        }
        if (reader.m_progress != nullptr && !reader.ReportProgress()) {
            return;
        }
        reader.m_textCharacters = 0;
        if (++reader.m_depth > reader.m_limits.depth) {
            reader.Stop(XmlFault::nested,
                        "elements nested more than " + std::to_string(reader.m_limits.depth) + " deep");
            return;
        }
        // The parser counts them: name and value each.
        const auto count = static_cast<size_t>(XML_GetSpecifiedAttributeCount(ParserOf(reader))) / 2;
        if (count > reader.m_limits.attributes) {
            reader.Stop(XmlFault::malformed,
                        "a tag with more than " + std::to_string(reader.m_limits.attributes) + " attributes");
            return;
        }
        if (reader.m_limits.textCharacters != static_cast<size_t>(-1)) {
            for (const XML_Char** at = attributes; *at != nullptr; at += 2) {
                const size_t limit = reader.m_limits.textCharacters;
                // limit + 1 characters take at most four bytes each.
                if (Characters(at[1], strnlen(at[1], 4 * (limit + 1)), limit) > limit) {
                    reader.Stop(XmlFault::malformed, reader.LongText("an attribute value"));
                    return;
                }
            }
        }
        reader.OnStart(reader.m_depth, name, attributes);
    }

    static void End(void* data, const XML_Char* /*name*/) {
        XmlReader& reader = Of(data);
        reader.m_textCharacters = 0;
        if (!reader.Stopped() && reader.m_depth > 0) {
            reader.OnEnd(reader.m_depth);
        }
        reader.m_depth -= reader.m_depth > 0;
    }

    static void Text(void* data, const XML_Char* text, int bytes) {
        XmlReader& reader = Of(data);
        if (reader.Stopped()) {
            return;
        }
        const size_t limit = reader.m_limits.textCharacters;
        reader.m_textCharacters += Characters(text, static_cast<size_t>(bytes), limit - reader.m_textCharacters);
        if (reader.m_textCharacters > limit) {
            reader.Stop(XmlFault::malformed, reader.LongText("a text"));
            return;
        }
        reader.OnText(std::string_view(text, static_cast<size_t>(bytes)));
    }

    // Called at the '[' of an internal subset (or the '>' of a document type without one).
    static void Doctype(void* data, const XML_Char* /*name*/, const XML_Char* /*system*/,
                        const XML_Char* /*public*/, int hasInternalSubset) {
        XmlReader& reader = Of(data);
        if (hasInternalSubset != 0 && !reader.Stopped()) {
            reader.Stop(XmlFault::internalSubset, "a document type with an internal subset");
        }
    }

    static void Declaration(void* data, const XML_Char* /*version*/, const XML_Char* encoding,
                            int /*standalone*/) {
        XmlReader& reader = Of(data);
        if (encoding != nullptr && !reader.Stopped()) {
            reader.OnDeclaredEncoding(encoding);
        }
    }

    // An encoding expat does not know itself (it knows UTF-8, UTF-16, ISO-8859-1 and
    // US-ASCII): one of one byte a character, through the system's converter.
    static int UnknownEncoding(void* data, const XML_Char* name, XML_Encoding* info) {
        XmlReader& reader = Of(data);
        reader.m_unknownEncoding = name;
        if (!MapOneByteEncoding(name, info->map)) {
            if (!reader.Stopped()) {
                reader.m_fault = {XmlFault::malformed, 1, UnreadableEncoding(name)};
            }
            return XML_STATUS_ERROR;
        }
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }
};

XmlReader::XmlReader(const char* encoding, Limits limits)
    : m_encoding(encoding),
      m_utf8(encoding != nullptr && std::strcmp(encoding, "UTF-8") == 0),
      m_limits(limits) {}

XmlReader::~XmlReader() = default;

void XmlReader::OnStart(unsigned /*depth*/, const char* /*name*/, const char** /*attributes*/) {}

void XmlReader::OnEnd(unsigned /*depth*/) {}

void XmlReader::OnDeclaredEncoding(std::string_view /*encoding*/) {}

void XmlReader::OnText(std::string_view /*text*/) {}

void XmlReader::Stop(XmlFault::Kind kind, std::string what) {
    if (Stopped()) {
        return;
    }
    m_fault = {kind, Line(), std::move(what)};
    XML_StopParser(static_cast<XML_Parser>(m_parser), XML_FALSE);
}

size_t XmlReader::Line() const {
    return XML_GetCurrentLineNumber(static_cast<XML_Parser>(m_parser));
}

std::string_view XmlReader::EventBytes() const {
    const auto parser = static_cast<XML_Parser>(m_parser);
    const XML_Index at = XML_GetCurrentByteIndex(parser);
    const int count = XML_GetCurrentByteCount(parser);
    if (at < 0 || count <= 0 || static_cast<size_t>(at) + static_cast<size_t>(count) > m_xml.size()) {
        return {};
    }
    return m_xml.substr(static_cast<size_t>(at), static_cast<size_t>(count));
}

bool XmlReader::TextAsSpelled(std::string_view text) const {
    const auto parser = static_cast<XML_Parser>(m_parser);
    if (!m_utf8) {
        return EventBytes() == text;
    }
    // Read as UTF-8, a run of characters is handed over as the file spells it; a
    // reference or an entity is longer than what it stands for, a CR LF longer than its
    // LF, and only a lone CR is read as an LF of its own length.
    if (XML_GetCurrentByteCount(parser) != static_cast<int>(text.size())) {
        return false;
    }
    if (text.size() != 1 || text[0] != '\n') {
        return true;
    }
    const XML_Index at = XML_GetCurrentByteIndex(parser);
    return at >= 0 && static_cast<size_t>(at) < m_xml.size() && m_xml[static_cast<size_t>(at)] == '\n';
}

std::string XmlReader::LongText(const char* what) const {
    return std::string(what) + " longer than " + std::to_string(m_limits.textCharacters) + " characters";
}

bool XmlReader::ReportProgress() {
    const XML_Index at = XML_GetCurrentByteIndex(static_cast<XML_Parser>(m_parser));
    if (at < 0 || static_cast<size_t>(at) < m_nextReport || m_xml.empty()) {
        return true;
    }
    const auto percent = static_cast<unsigned>(static_cast<size_t>(at) * 100 / m_xml.size());
    m_nextReport = (static_cast<size_t>(percent) + 1) * m_xml.size() / 100;
    if (!m_progress(m_progressContext, percent)) {
        Stop(XmlFault::cancelled, "the reading was cancelled");
        return false;
    }
    return true;
}

XmlFault XmlReader::Read(std::string_view xml) {
    m_fault = XmlFault();
    m_nextReport = 0;
    m_depth = 0;
    m_textCharacters = 0;
    m_mismatchedEndTag = -1;
    m_parserFailed = false;
    m_unknownEncoding.clear();
    m_xml = xml;
    if (xml.size() > static_cast<size_t>(INT_MAX)) {
        return {XmlFault::malformed, 1, "more bytes than the parser takes in one call"};
    }
    const XML_Parser parser = XML_ParserCreate(m_encoding);
    if (parser == nullptr) {
        return {XmlFault::malformed, 1, XML_ErrorString(XML_ERROR_NO_MEMORY)};
    }
    struct Freer {
        XmlReader& reader;
        ~Freer() {
            XML_ParserFree(static_cast<XML_Parser>(reader.m_parser));
            reader.m_parser = nullptr;
            reader.m_xml = {};
        }
    } freer{*this};
    m_parser = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, Callbacks::Start, Callbacks::End);
    if (m_limits.textCharacters != static_cast<size_t>(-1)) {
        XML_SetCharacterDataHandler(parser, Callbacks::Text);
    }
    XML_SetStartDoctypeDeclHandler(parser, Callbacks::Doctype);
    XML_SetXmlDeclHandler(parser, Callbacks::Declaration);
    XML_SetUnknownEncodingHandler(parser, Callbacks::UnknownEncoding, this);
    if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK || Stopped()) {
        return m_fault;
    }
    const XML_Error error = XML_GetErrorCode(parser);
    const size_t line = XML_GetErrorLineNumber(parser);
    if (error == XML_ERROR_TAG_MISMATCH) {
        m_mismatchedEndTag = XML_GetErrorByteIndex(parser);
    }
    // One expat does not know and the system converts as one byte a character, but
    // that does not keep the characters of markup where XML has them.
    if (error == XML_ERROR_UNKNOWN_ENCODING && !m_unknownEncoding.empty()) {
        return {XmlFault::malformed, line, UnreadableEncoding(m_unknownEncoding.c_str())};
    }
    m_parserFailed = true;
    const XML_LChar* text = XML_ErrorString(error);
    return {XmlFault::malformed, line, text != nullptr ? text : "XML that cannot be parsed"};
}
