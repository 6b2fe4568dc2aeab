#include "probecore/config/XmlReader.h"

#include <emmintrin.h>
#include <expat.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "basekit/FreshMemory.h"
#include "basekit/ProcessHashKey.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/ThreadSlot.h"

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

// name as a reason quotes it: at most kQuotedEncodingBytes, cut.
std::string QuotedEncoding(const std::string& name) {
    std::string quoted = name.substr(0, kQuotedEncodingBytes + 1);
    if (quoted.size() > kQuotedEncodingBytes) {
        quoted.resize(kQuotedEncodingBytes);
        // Cut between characters: the name is ASCII for any encoding there is.
        while (!quoted.empty() && (static_cast<unsigned char>(quoted.back()) & 0x80) != 0) {
            quoted.pop_back();
        }
        quoted += "\u2026";
    }
    return "\"" + quoted + "\"";
}

std::string UnreadableEncoding(const std::string& name) {
    return "text in the encoding " + QuotedEncoding(name) + ", which cannot be read";
}

// The lines of text before its end, as XML counts them: each LF, CR LF or lone CR ends one.
size_t LineEnds(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        count += text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
    }
    return count;
}

// The salt of the parser's hash tables, the process's hash key: a parser draws its
// own from the system's random source otherwise, a system call for every file read.
// It stays unknown to the file all the same, which is what keeps a file from
// choosing names that collide. 0: each parser draws its own.
unsigned long ProcessHashSalt() {
    const ProcessHashKey& key = GetProcessHashKey();
    return key.drawn ? static_cast<unsigned long>(key.k0 | 1) : 0UL;
}


// The parser a thread read its last small file with, kept for the next: making and
// freeing one (its hash tables, pools and buffer) is a good part of reading a file of
// a few kilobytes. Empty while a reading on the thread uses it.
void FreeParser(XML_ParserStruct* parser) {
    XML_ParserFree(parser);
}
ThreadSlot<XML_ParserStruct, FreeParser> g_parsers;

// Why a reading stopped where an allocation failed; short enough to need none.
constexpr const char* kOutOfMemory = "out of memory";

// A parser for a new document in encoding: the thread's, reset, or a new one; null
// when memory runs out.
XML_Parser TakeParser(const char* encoding) {
    if (XML_Parser parser = g_parsers.Take(); parser != nullptr) {
        if (XML_ParserReset(parser, encoding) == XML_TRUE) {
            return parser;
        }
        XML_ParserFree(parser);
    }
    return XML_ParserCreate(encoding);
}

// Keeps parser for the thread's next reading, unless the thread has one again (a
// reading inside a reading) or it read a large file: a reset parser keeps its buffer,
// which is as large as the file.
void GiveParserBack(XML_Parser parser, size_t bytesRead) {
    constexpr size_t kMostKept = 256 * 1024;
    if (g_parsers.Get() == nullptr && bytesRead <= kMostKept) {
        g_parsers.Keep(parser);
    } else {
        XML_ParserFree(parser);
    }
}

}  // namespace

XmlFault XmlReader::Convert(std::string_view xml) {
    m_converted = {};
    struct Converter {
        iconv_t handle;
        ~Converter() {
            if (handle != reinterpret_cast<iconv_t>(-1)) {
                iconv_close(handle);
            }
        }
    } converter{iconv_open("UTF-8", m_unknownEncoding.c_str())};
    if (converter.handle == reinterpret_cast<iconv_t>(-1)) {
        return {XmlFault::malformed, 1, UnreadableEncoding(m_unknownEncoding)};
    }
    // Room for the most the text can grow to, in one call: the system takes it as its
    // pages are written, and a conversion resumed after a full buffer lost a character
    // of a byte that stands for several (TSCII).
    const size_t room = kMaxConvertedGrowth * xml.size();
    m_convertedBytes = std::make_unique_for_overwrite<char[]>(room);
    char* from = const_cast<char*>(xml.data());
    size_t fromLeft = xml.size();
    char* to = m_convertedBytes.get();
    size_t toLeft = room;
    // The input whole, then the flush, which writes a letter held back for a mark.
    const bool converted = iconv(converter.handle, &from, &fromLeft, &to, &toLeft) != static_cast<size_t>(-1) &&
                           iconv(converter.handle, nullptr, nullptr, &to, &toLeft) != static_cast<size_t>(-1);
    const int error = errno;
    const std::string_view text(m_convertedBytes.get(), room - toLeft);
    if (!converted && error == E2BIG) {
        return {XmlFault::malformed, 1,
                "text in the encoding " + QuotedEncoding(m_unknownEncoding) + " longer in UTF-8 than " +
                    std::to_string(kMaxConvertedGrowth) + " times its bytes"};
    }
    if (!converted) {
        // A byte the encoding does not define, or a character the file cuts short: no
        // text, as the parser says of a byte no encoding it reads defines.
        m_parserFailed = true;
        return {XmlFault::malformed, 1 + LineEnds(text), XML_ErrorString(XML_ERROR_INVALID_TOKEN)};
    }
    m_converted = text;
    return {};
}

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
        Guarded(reader, [&] { reader.OnStart(reader.m_depth, name, attributes); });
    }

    // A subclass's handling of an event, which may allocate as the file asks: an
    // allocation that fails stops the reading as malformed, never unwinds through
    // the parser.
    template <class Handle>
    static void Guarded(XmlReader& reader, Handle handle) {
        try {
            handle();
        } catch (const std::bad_alloc&) {
            reader.Stop(XmlFault::outOfMemory, kOutOfMemory);
        } catch (const std::logic_error& failure) {
            if (!ConfigArchive::IsFailedConversion(failure)) {
                throw;
            }
            reader.Stop(XmlFault::outOfMemory, kOutOfMemory);
        }
    }

    static void End(void* data, const XML_Char* /*name*/) {
        XmlReader& reader = Of(data);
        reader.m_textCharacters = 0;
        if (!reader.Stopped() && reader.m_depth > 0) {
            Guarded(reader, [&] { reader.OnEnd(reader.m_depth); });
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
        Guarded(reader, [&] { reader.OnText(std::string_view(text, static_cast<size_t>(bytes))); });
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
            Guarded(reader, [&] { reader.OnDeclaredEncoding(encoding); });
        }
    }

    // An encoding expat does not know itself (it knows UTF-8, UTF-16, ISO-8859-1 and
    // US-ASCII): this reading ends here, and Read converts the file whole.
    static int UnknownEncoding(void* data, const XML_Char* name, XML_Encoding* /*info*/) {
        Guarded(Of(data), [&] { Of(data).m_unknownEncoding = name; });
        return XML_STATUS_ERROR;
    }
};

XmlReader::XmlReader(const char* encoding, Limits limits) : m_encoding(encoding), m_limits(limits) {}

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
    try {
        return ReadWhole(xml);
    } catch (const std::bad_alloc&) {
        // The room a conversion reserves, as large as the file asks.
        m_converted = {};
        m_convertedBytes.reset();
        m_parserFailed = false;
        return {XmlFault::outOfMemory, 1, kOutOfMemory};
    }
}

XmlFault XmlReader::ReadWhole(std::string_view xml) {
    m_fault = XmlFault();
    m_nextReport = 0;
    m_depth = 0;
    m_textCharacters = 0;
    m_mismatchedEndTag = -1;
    m_parserFailed = false;
    m_unknownEncoding.clear();
    const XmlFault fault = Parse(xml, m_encoding);
    if (m_unknownEncoding.empty()) {
        return fault;
    }
    // The parser stopped at the declaration of an encoding it does not know: the file
    // is read as the system's converter reads it whole, then as UTF-8. The declaration
    // must convert to itself: an encoding that moves the characters of markup
    // (EBCDIC), or one a file in UTF-16 or after a UTF-8 byte order mark declares, is
    // not the file's.
    const size_t declarationEnd = xml.find("?>");
    const std::string_view declaration =
        xml.substr(0, declarationEnd == std::string_view::npos ? 0 : declarationEnd + 2);
    XmlFault converted;
    if (declaration.empty() || Convert(declaration).kind != XmlFault::none || m_converted != declaration) {
        m_parserFailed = false;
        converted = {XmlFault::malformed, 1, UnreadableEncoding(m_unknownEncoding)};
    } else {
        converted = Convert(xml);
    }
    if (converted.kind == XmlFault::none) {
        converted = Parse(m_converted, "UTF-8");
    }
    m_converted = {};
    m_convertedBytes.reset();
    return converted;
}

XmlFault XmlReader::Parse(std::string_view xml, const char* encoding) {
    m_xml = xml;
    m_utf8 = encoding != nullptr && std::strcmp(encoding, "UTF-8") == 0;
    if (xml.size() > static_cast<size_t>(INT_MAX)) {
        return {XmlFault::malformed, 1, "more bytes than the parser takes in one call"};
    }
    const XML_Parser parser = TakeParser(encoding);
    if (parser == nullptr) {
        return {XmlFault::outOfMemory, 1, kOutOfMemory};
    }
    struct Giver {
        XmlReader& reader;
        ~Giver() {
            GiveParserBack(static_cast<XML_Parser>(reader.m_parser), reader.m_xml.size());
            reader.m_parser = nullptr;
            reader.m_xml = {};
        }
    } giver{*this};
    m_parser = parser;
    if (const unsigned long salt = ProcessHashSalt(); salt != 0) {
        XML_SetHashSalt(parser, salt);
    }
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, Callbacks::Start, Callbacks::End);
    if (m_limits.textCharacters != static_cast<size_t>(-1)) {
        XML_SetCharacterDataHandler(parser, Callbacks::Text);
    }
    XML_SetStartDoctypeDeclHandler(parser, Callbacks::Doctype);
    // A converted file's declaration was told as the parser first read it.
    if (encoding == m_encoding) {
        XML_SetXmlDeclHandler(parser, Callbacks::Declaration);
    }
    XML_SetUnknownEncodingHandler(parser, Callbacks::UnknownEncoding, this);
    // What XML_Parse does, with the parser's buffer for the whole input mapped in at
    // once: it is fresh memory as large as the file.
    void* const buffer = XML_GetBuffer(parser, static_cast<int>(xml.size()));
    if (buffer == nullptr) {
        return {XmlFault::outOfMemory, 1, kOutOfMemory};
    }
    MapInForWriting(buffer, xml.size());
    std::memcpy(buffer, xml.data(), xml.size());
    if (XML_ParseBuffer(parser, static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK || Stopped()) {
        return m_fault;
    }
    const XML_Error error = XML_GetErrorCode(parser);
    const size_t line = XML_GetErrorLineNumber(parser);
    if (error == XML_ERROR_TAG_MISMATCH) {
        m_mismatchedEndTag = XML_GetErrorByteIndex(parser);
    }
    if (error == XML_ERROR_UNKNOWN_ENCODING && !m_unknownEncoding.empty()) {
        return {};  // Read converts the file
    }
    m_parserFailed = true;
    if (error == XML_ERROR_NO_MEMORY) {
        return {XmlFault::outOfMemory, line, kOutOfMemory};
    }
    const XML_LChar* text = XML_ErrorString(error);
    return {XmlFault::malformed, line, text != nullptr ? text : "XML that cannot be parsed"};
}
