#include "probecore/config/ConfigArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/intl.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_xml_grammar.hpp>
#include <boost/archive/impl/basic_xml_iarchive.ipp>
#include <boost/archive/impl/xml_wiarchive_impl.ipp>
#include <boost/archive/iterators/mb_from_wchar.hpp>
#include <boost/archive/xml_archive_exception.hpp>
#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string_view>
#include <limits>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "basekit/FreshMemory.h"
#include "basekit/RegularFile.h"
#include "basekit/text/DisplayText.h"
#include "basekit/text/Utf8Codec.h"
#include "basekit/VaeLogger.h"
#include "basekit/WidenAscii.h"
#include "probecore/config/FilledText.h"
#include "probecore/config/ThreadSlot.h"

namespace {

// No file names a class by it: real numbers are 0 and up, the null pointer is -1.
constexpr int_least16_t kNoClassId = std::numeric_limits<int_least16_t>::min();

// The grammar of this thread's archives while none reads: it only holds the values of
// the tag last read, and building one costs more than reading a small file.
using KeptGrammar = boost::scoped_ptr<boost::archive::xml_wgrammar>;
void FreeGrammar(KeptGrammar* grammar) {
    delete grammar;
}
ThreadSlot<KeptGrammar, FreeGrammar> g_grammars;

}  // namespace

// The library's archive code for this archive type (its library holds it only for
// its own types), but for its construction: no conversion facet (ConfigTextBuffer
// decodes the file), the thread's grammar, no header read (ReadHeader) and none of
// the grammar's reading at the end (ReadEnd).
namespace boost::archive {

template <>
xml_wiarchive_impl<ConfigInputArchive>::xml_wiarchive_impl(std::wistream& is_, unsigned int flags)
    : basic_text_iprimitive<std::wistream>(is_, true), basic_xml_iarchive<ConfigInputArchive>(flags) {
    if (KeptGrammar* kept = g_grammars.Get(); kept != nullptr && *kept) {
        gimpl.swap(*kept);
    } else {
        gimpl.reset(new xml_wgrammar());
    }
    auto& values = gimpl->rv;
    values.object_name.clear();
    values.contents.clear();
    values.class_name.clear();
    values.class_id = kNoClassId;
    values.object_id = 0;
    values.version = 0;
    values.tracking_level = false;
}

template <>
xml_wiarchive_impl<ConfigInputArchive>::~xml_wiarchive_impl() {
    KeptGrammar* kept = g_grammars.Get();
    if (kept == nullptr) {
        kept = new (std::nothrow) KeptGrammar;
        if (kept != nullptr && !g_grammars.Keep(kept)) {
            kept = nullptr;
        }
    }
    if (kept != nullptr && !*kept) {
        kept->swap(gimpl);
    }
}

}  // namespace boost::archive

template class boost::archive::detail::archive_serializer_map<ConfigInputArchive>;
template class boost::archive::basic_xml_iarchive<ConfigInputArchive>;
template class boost::archive::xml_wiarchive_impl<ConfigInputArchive>;

namespace {

using Traits = std::wstreambuf::traits_type;

bool IsBlank(Traits::int_type c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

void SkipBlanks(std::wstreambuf& in) {
    while (IsBlank(in.sgetc())) {
        in.sbumpc();
    }
}

[[noreturn]] void Unreadable() {
    throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error);
}

// Reads past the next end ("-->", "?>", "]]>"), appending what comes before it to
// text when given; throws when the text ends first.
void SkipPast(std::wstreambuf& in, std::wstring_view end, std::wstring* text = nullptr) {
    size_t matched = 0;
    for (;;) {
        const Traits::int_type c = in.sbumpc();
        if (c == Traits::eof()) {
            Unreadable();
        }
        if (text != nullptr) {
            *text += Traits::to_char_type(c);
        }
        if (c == Traits::to_int_type(end[matched])) {
            if (++matched == end.size()) {
                if (text != nullptr) {
                    text->resize(text->size() - end.size());
                }
                return;
            }
        } else {
            // The ends here repeat their first character at most in their first two:
            // "]]]>" ends at its last three.
            matched = c != Traits::to_int_type(end[0]) ? 0 : matched == 2 && end[1] == end[0] ? 2 : 1;
        }
    }
}

bool EndsName(Traits::int_type c) {
    return IsBlank(c) || c == L'/' || c == L'>' || c == L'=';
}

// Reads a name up to a blank, '/', '>', '=' or the end into name (its room reused);
// text is in's when it is a ConfigTextBuffer.
void ReadName(std::wstreambuf& in, ConfigTextBuffer* text, std::wstring& name) {
    name.clear();
    if (text != nullptr) {
        text->TakeName(name);
    } else {
        for (Traits::int_type c = in.sgetc(); c != Traits::eof() && !EndsName(c); c = in.snextc()) {
            name += Traits::to_char_type(c);
        }
    }
    if (name.empty()) {
        Unreadable();
    }
}

void Expect(std::wstreambuf& in, wchar_t c) {
    if (in.sbumpc() != Traits::to_int_type(c)) {
        Unreadable();
    }
}

// After "<", with c the character after it: skips a processing instruction or a
// comment and says so. A "!" not followed by "-" is read, the rest left.
bool SkipInstructionOrComment(std::wstreambuf& in, Traits::int_type c) {
    if (c == L'?') {
        in.sbumpc();
        SkipPast(in, L"?>");
        return true;
    }
    if (c == L'!' && in.snextc() == L'-') {
        Expect(in, L'-');
        Expect(in, L'-');
        SkipPast(in, L"-->");
        return true;
    }
    return false;
}

// A number the grammar read from an attribute value: decimal digits only, within T.
template <class T>
T NumberOf(std::wstring_view text, bool sign = false) {
    bool negative = false;
    if (sign && !text.empty() && text[0] == L'-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 10) {
        Unreadable();
    }
    uint64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            Unreadable();
        }
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    if (value > (sign ? uint64_t{INT_MAX} : uint64_t{UINT_MAX})) {
        Unreadable();
    }
    return static_cast<T>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
}

bool DecodeReferences(std::wstring& text);

}  // namespace

ConfigInputArchive::ConfigInputArchive(std::wistream& stream)
    : boost::archive::xml_wiarchive_impl<ConfigInputArchive>(stream, 0),
      m_stream(stream),
      m_text(dynamic_cast<ConfigTextBuffer*>(stream.rdbuf())) {
    ReadHeader();
    // The library's grammar cut the version the envelope names to 16 bits (65554 read
    // as 18): the number as the file spells it is compared. A later library may lay
    // out its elements differently, so such a file is not read at all.
    if (gimpl->rv.version > boost::archive::BOOST_ARCHIVE_VERSION()) {
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_version);
    }
    set_library_version(boost::serialization::library_version_type(gimpl->rv.version));
}

ConfigInputArchive::~ConfigInputArchive() = default;

void ConfigInputArchive::ReadHeader() {
    std::wstreambuf& in = *m_stream.rdbuf();
    if (in.sgetc() == Traits::to_int_type(L'\uFEFF')) {
        in.sbumpc();
    }
    ReadStartTag(true);
    if (gimpl->rv.object_name != L"boost_serialization") {
        Unreadable();
    }
}

void ConfigInputArchive::ToNextTag(bool prolog) {
    std::wstreambuf& in = *m_stream.rdbuf();
    for (;;) {
        if (!m_afterLt) {
            SkipBlanks(in);
            Expect(in, L'<');
            m_afterLt = true;
        }
        const Traits::int_type c = in.sgetc();
        if (SkipInstructionOrComment(in, c)) {
        } else if (c == L'!' && prolog && in.sgetc() == L'D') {
            // A document type without an internal subset (the guard refuses one).
            for (Traits::int_type at = in.sbumpc(); at != L'>'; at = in.sbumpc()) {
                if (at == Traits::eof()) {
                    Unreadable();
                }
                if (at == L'"' || at == L'\'') {
                    SkipPast(in, std::wstring_view(at == L'"' ? L"\"" : L"'"));
                }
            }
        } else if (c == L'!') {
            Unreadable();
        } else {
            return;
        }
        m_afterLt = false;
    }
}

void ConfigInputArchive::ReadStartTag(bool prolog) {
    std::wstreambuf& in = *m_stream.rdbuf();
    if (m_empty) {
        // An element where the empty one has nothing.
        Unreadable();
    }
    ToNextTag(prolog);
    if (in.sgetc() == L'/') {
        Unreadable();
    }
    m_afterLt = false;
    auto& values = gimpl->rv;
    ReadName(in, m_text, values.object_name);
    values.class_name.clear();
    std::wstring& name = m_attribute;
    std::wstring& value = m_value;
    for (;;) {
        SkipBlanks(in);
        const Traits::int_type c = in.sbumpc();
        if (c == L'>') {
            return;
        }
        if (c == L'/') {
            Expect(in, L'>');
            m_empty = true;
            m_emptyName = values.object_name;
            return;
        }
        if (c == Traits::eof()) {
            Unreadable();
        }
        in.sungetc();
        ReadName(in, m_text, name);
        SkipBlanks(in);
        Expect(in, L'=');
        SkipBlanks(in);
        const Traits::int_type quote = in.sbumpc();
        if (quote != L'"' && quote != L'\'') {
            Unreadable();
        }
        value.clear();
        SkipPast(in, std::wstring_view(quote == L'"' ? L"\"" : L"'"), &value);
        if (!DecodeReferences(value)) {
            Unreadable();
        }
        if (name == L"class_id" || name == L"class_id_reference") {
            values.class_id = static_cast<int_least16_t>(NumberOf<int>(value, true));
        } else if (name == L"object_id" || name == L"object_id_reference") {
            if (value.empty() || value[0] != L'_') {
                Unreadable();
            }
            values.object_id = NumberOf<uint_least32_t>(std::wstring_view(value).substr(1));
        } else if (name == L"version") {
            values.version = NumberOf<unsigned>(value);
        } else if (name == L"tracking_level") {
            values.tracking_level = NumberOf<unsigned>(value) != 0;
        } else if (name == L"class_name") {
            values.class_name = value;
        } else if (name == L"signature") {
            if (value != std::wstring(boost::archive::BOOST_ARCHIVE_SIGNATURE(),
                                      boost::archive::BOOST_ARCHIVE_SIGNATURE() +
                                          std::strlen(boost::archive::BOOST_ARCHIVE_SIGNATURE()))) {
                throw boost::archive::archive_exception(boost::archive::archive_exception::invalid_signature);
            }
        }
    }
}

void ConfigInputArchive::ReadEndTag() {
    if (m_empty) {
        m_empty = false;
        gimpl->rv.object_name = m_emptyName;
        return;
    }
    std::wstreambuf& in = *m_stream.rdbuf();
    ToNextTag(false);
    Expect(in, L'/');
    m_afterLt = false;
    ReadName(in, m_text, gimpl->rv.object_name);
    SkipBlanks(in);
    Expect(in, L'>');
}

void ConfigInputArchive::ToNumber() {
    if (m_empty || m_afterLt) {
        Unreadable();
    }
    SkipBlanks(*m_stream.rdbuf());
}

void ConfigInputArchive::ReadEnd() {
    try {
        ReadEndTag();
    } catch (const std::exception&) {
        throw std::runtime_error("the file ends before the archive is closed");
    }
    if (gimpl->rv.object_name != L"boost_serialization") {
        throw std::runtime_error("the file ends before the archive is closed");
    }
    // To the end of the file (the guard read what follows): at its end the library's
    // destructor reads nothing more.
    for (wchar_t c; m_stream.get(c);) {
    }
}

namespace {

// The value of the digit c in radix 10 or 16, or -1.
int DigitValue(wchar_t c, unsigned radix) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (radix == 16 && c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (radix == 16 && c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

// The reference at text[at] (an '&'): its character, and at moved past it; false for
// what is no reference the archive reads. A number is one digit or more, at most
// UINT_MAX (leading zeros allowed), its character the number cut to a wchar_t.
bool ReadReference(std::wstring_view text, size_t& at, wchar_t& c) {
    static constexpr struct {
        std::wstring_view spelling;
        wchar_t c;
    } kNamed[] = {{L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&apos;", L'\''}, {L"&quot;", L'"'}};
    const std::wstring_view rest = text.substr(at);
    for (const auto& named : kNamed) {
        if (rest.substr(0, named.spelling.size()) == named.spelling) {
            c = named.c;
            at += named.spelling.size();
            return true;
        }
    }
    if (rest.substr(0, 2) != L"&#") {
        return false;
    }
    const unsigned radix = rest.substr(2, 1) == L"x" ? 16 : 10;
    size_t i = radix == 16 ? 3 : 2;
    const size_t first = i;
    uint64_t value = 0;
    for (int digit; i < rest.size() && (digit = DigitValue(rest[i], radix)) >= 0; ++i) {
        value = value * radix + static_cast<unsigned>(digit);
        if (value > UINT_MAX) {
            return false;
        }
    }
    if (i == first || i == rest.size() || rest[i] != L';') {
        return false;
    }
    c = static_cast<wchar_t>(static_cast<unsigned>(value));
    at += i + 1;
    return true;
}

// Decodes the references of text in place (each is longer than its character).
bool DecodeReferences(std::wstring& text) {
    size_t at = text.find(L'&');
    if (at == std::wstring::npos) {
        return true;
    }
    size_t out = at;
    while (at < text.size()) {
        const size_t next = text.find(L'&', at);
        const size_t run = (next == std::wstring::npos ? text.size() : next) - at;
        std::wmemmove(&text[out], &text[at], run);
        out += run;
        at += run;
        if (at == text.size()) {
            break;
        }
        wchar_t c = 0;
        if (!ReadReference(text, at, c)) {
            return false;
        }
        text[out++] = c;
    }
    text.resize(out);
    return true;
}

}  // namespace

void ConfigInputArchive::load(std::wstring& text) {
    if (m_stream.fail()) {
        throw boost::archive::xml_archive_exception(
            boost::archive::xml_archive_exception::xml_archive_parsing_error);
    }
    // Read aside, so that a text refused leaves the object's as it was; taken by a swap.
    std::wstring& read = m_read;
    read.clear();
    if (m_empty || m_afterLt) {
        // An empty-element tag, or a text ending where it begins.
        if (m_afterLt && m_stream.rdbuf()->sgetc() != L'/') {
            Unreadable();
        }
    } else {
        ReadText(read);
    }
    const size_t kept = std::exchange(m_nextKept, SIZE_MAX);
    if (read.size() > kept) {
        // Copied as far as it is kept; the read's room serves the next text.
        text.assign(read, 0, kept);
        return;
    }
    text.swap(read);
}

void ConfigInputArchive::ReadText(std::wstring& text) {
    std::wstreambuf& in = *m_stream.rdbuf();
    std::wstring& piece = m_piece;
    for (;;) {
        piece.clear();
        bool ended = false;
        if (m_text != nullptr) {
            ended = !m_text->TakeUntil(L'<', piece);
        } else {
            for (auto c = in.sgetc();; c = in.snextc()) {
                if (c == Traits::eof()) {
                    ended = true;
                    break;
                }
                if (c == L'<') {
                    break;
                }
                piece += Traits::to_char_type(c);
            }
        }
        if (ended) {
            m_stream.setstate(std::ios::eofbit | std::ios::failbit);
            Unreadable();
        }
        if (!DecodeReferences(piece)) {
            throw boost::archive::xml_archive_exception(
                boost::archive::xml_archive_exception::xml_archive_parsing_error);
        }
        if (text.empty()) {
            text.swap(piece);
        } else {
            text += piece;
        }
        in.sbumpc();
        const Traits::int_type c = in.sgetc();
        if (SkipInstructionOrComment(in, c)) {
        } else if (c == L'!') {
            // "<![CDATA[" (the guard read no other here): its characters as spelled.
            for (const wchar_t expected : std::wstring_view(L"[CDATA[")) {
                Expect(in, expected);
            }
            SkipPast(in, L"]]>", &text);
        } else {
            m_afterLt = true;
            return;
        }
    }
}

void ConfigInputArchive::load(std::string& text) {
    std::wstring wide;
    load(wide);
    // Each character as the library's archive converts it.
    using Narrow = boost::archive::iterators::mb_from_wchar<std::wstring::iterator>;
    text.clear();
    text.reserve(wide.size());
    // ASCII is its own byte; each run of other characters goes through the library's.
    const auto ascii = [](wchar_t c) { return c >= 0 && c < 0x80; };
    size_t at = 0;
    while (at < wide.size()) {
#if defined(__SSE2__)
        // Sixteen characters at a time while all are ASCII, narrowed by packing.
        const __m128i notAscii = _mm_set1_epi32(~0x7F);
        for (; at + 16 <= wide.size(); at += 16) {
            const auto* const from = reinterpret_cast<const __m128i*>(wide.data() + at);
            const __m128i a = _mm_loadu_si128(from);
            const __m128i b = _mm_loadu_si128(from + 1);
            const __m128i c = _mm_loadu_si128(from + 2);
            const __m128i d = _mm_loadu_si128(from + 3);
            const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, notAscii), _mm_setzero_si128())) !=
                0xFFFF) {
                break;
            }
            char bytes[16];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes),
                             _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
            text.append(bytes, sizeof bytes);
        }
#endif
        for (; at < wide.size() && ascii(wide[at]); ++at) {
            text += static_cast<char>(wide[at]);
        }
        const auto other = wide.begin() + static_cast<std::ptrdiff_t>(at);
        const auto next = std::find_if(other, wide.end(), ascii);
        std::copy(Narrow(other), Narrow(next), std::back_inserter(text));
        at = static_cast<size_t>(next - wide.begin());
    }
}

void ConfigInputArchive::load_start(const char* name) {
    if (name == nullptr) {
        return;
    }
    ReadStartTag(false);
    ++m_depth;
}

void ConfigInputArchive::load_end(const char* name) {
    if (name == nullptr) {
        return;
    }
    ReadEndTag();
    if (m_depth == 0 || --m_depth == 0) {
        return;
    }
    // Character by character, stopping at the end of either name.
    const std::wstring& found = gimpl->rv.object_name;
    size_t i = 0;
    while (i < found.size() && name[i] != '\0' &&
           found[i] == static_cast<wchar_t>(static_cast<unsigned char>(name[i]))) {
        ++i;
    }
    if (i != found.size() || name[i] != '\0') {
        throw boost::archive::xml_archive_exception(boost::archive::xml_archive_exception::xml_archive_tag_mismatch,
                                                    name);
    }
}

void ConfigInputArchive::StartPointerElement(const char* name) {
    gimpl->rv.class_id = kNoClassId;
    load_start(name);
}

void ConfigInputArchive::EndPointerElement(const char* name) {
    load_end(name);
}

int ConfigInputArchive::GetPointerClassId() {
    const int number = gimpl->rv.class_id;
    if (number == kNoClassId) {
        throw std::runtime_error("a pointer element carries no class_id");
    }
    return number;
}

const boost::archive::detail::basic_pointer_iserializer* ConfigInputArchive::FindClass(int number) const {
    const auto found = m_classes.find(number);
    return found == m_classes.end() ? nullptr : found->second;
}

void ConfigInputArchive::AddClass(int number,
                                  const boost::archive::detail::basic_pointer_iserializer* serializer) {
    m_classes[number] = serializer;
}

namespace {

// A wide character is one code point here.
static_assert(sizeof(wchar_t) == 4, "wide texts are UTF-32");

// The path as the user is shown it: a name that is not UTF-8 keeps its other bytes.
wxString PathForUser(const std::string& path) {
    return wxString(Utf8ProseToDisplay(path));
}

}  // namespace

ConfigTextBuffer::ConfigTextBuffer(const std::string& bytes, ProgressCallback progress, void* context)
    : m_bytes(bytes), m_progress(progress), m_context(context) {
    setg(m_piece, m_piece, m_piece);
}

unsigned ConfigTextBuffer::GetLine() const {
    // A line feed is one byte of the file and one character of the piece.
    return 1 + static_cast<unsigned>(std::count(m_bytes.begin(), m_bytes.begin() + m_pieceAt, '\n') +
                                     std::count(eback(), gptr(), L'\n'));
}

ConfigTextBuffer::int_type ConfigTextBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    m_pieceAt = m_at;
    setg(m_piece, m_piece, m_piece);
    if (m_cancelled || m_badText || m_at >= m_bytes.size()) {
        return traits_type::eof();
    }
    if (m_progress != nullptr &&
        !m_progress(m_context, static_cast<unsigned>(m_at * 100 / m_bytes.size()))) {
        m_cancelled = true;
        return traits_type::eof();
    }
    static const std::string_view kReplacement = "\xEF\xBF\xBD";
    const std::string_view all(m_bytes);
    constexpr size_t kRoom = sizeof m_piece / sizeof m_piece[0];
    size_t count = 0;
    // ASCII, most of any file, sixteen bytes at a time, then eight.
    const size_t widened = WidenAsciiBlocks(all.data() + m_at, std::min(kRoom, all.size() - m_at), m_piece);
    count += widened;
    m_at += widened;
    for (uint64_t word = 0;
         count + sizeof word <= kRoom && m_at + sizeof word <= all.size() &&
         (std::memcpy(&word, all.data() + m_at, sizeof word), word & 0x8080808080808080u) == 0;
         count += sizeof word, m_at += sizeof word) {
        for (size_t i = 0; i < sizeof word; ++i) {
            m_piece[count + i] = static_cast<wchar_t>(static_cast<unsigned char>(all[m_at + i]));
        }
    }
    while (count < kRoom && m_at < all.size()) {
        const auto byte = static_cast<unsigned char>(all[m_at]);
        if (byte < 0x80) {
            m_piece[count++] = static_cast<wchar_t>(byte);
            ++m_at;
            continue;
        }
        const size_t from = m_at;
        const char32_t c = NextUtf8(all, m_at);
        // A U+FFFD the file spells out is text; one that stands for bad bytes ends it.
        if (c == kReplacementCharacter && all.substr(from, m_at - from) != kReplacement) {
            m_at = from;
            m_badText = true;
            break;
        }
        m_piece[count++] = static_cast<wchar_t>(c);
    }
    setg(m_piece, m_piece, m_piece + count);
    return count == 0 ? traits_type::eof() : traits_type::to_int_type(m_piece[0]);
}

bool ConfigTextBuffer::TakeUntil(wchar_t stop, std::wstring& text) {
    bool sized = false;
    while (sgetc() != traits_type::eof()) {
        wchar_t* const end = egptr();
        wchar_t* found = std::wmemchr(gptr(), stop, static_cast<size_t>(end - gptr()));
        found = found != nullptr ? found : end;
        text.append(gptr(), found);
        setg(eback(), found, end);
        if (found != end) {
            return true;
        }
        // A text longer than the piece: room once for the rest, a character at most a
        // byte (an ASCII stop is that byte alone in UTF-8).
        if (!sized && stop >= 0 && stop < 0x80) {
            const char* const rest = m_bytes.data() + m_at;
            const void* const next = std::memchr(rest, static_cast<int>(stop), m_bytes.size() - m_at);
            text.reserve(text.size() + (next != nullptr
                                            ? static_cast<const char*>(next) - rest
                                            : static_cast<std::ptrdiff_t>(m_bytes.size() - m_at)));
            sized = true;
        }
        if (sized) {
            TakeAsciiPast(static_cast<char>(stop), text);
        }
    }
    return false;
}

void ConfigTextBuffer::TakeName(std::wstring& name) {
    while (sgetc() != traits_type::eof()) {
        wchar_t* const end = egptr();
        wchar_t* at = gptr();
        while (at != end && !EndsName(traits_type::to_int_type(*at))) {
            ++at;
        }
        name.append(gptr(), at);
        setg(eback(), at, end);
        if (at != end) {
            return;
        }
    }
}

void ConfigTextBuffer::TakeAsciiPast(char stop, std::wstring& text) {
    // The piece is read whole here. ASCII up to the stop is widened straight from the
    // bytes into the room text has reserved, a round at a time; the piece takes over at
    // the first other byte, so progress and line counts go on from there.
    size_t at = m_at;
    for (bool more = true; more;) {
        const size_t from = text.size();
        const size_t round = std::min<size_t>({4096, text.capacity() - from, m_bytes.size() - at});
        if (round < 16) {
            break;
        }
        text.resize(from + round);
        const size_t run = WidenAsciiBlocks(m_bytes.data() + at, round, &text[from], stop);
        text.resize(from + run);
        at += run;
        more = run == (round & ~size_t{15});
    }
    if (at != m_at) {
        m_at = at;
        m_pieceAt = at;
        setg(m_piece, m_piece, m_piece);
    }
}

bool ConfigArchive::ReadBytes(const std::string& path, uint64_t maxBytes, std::string& bytes, ReadReport& report) {
    bytes.clear();
    auto refuse = [&](ConfigReadFailure failure, const std::string& why, const wxString& reason,
                      const wxString& cause) {
        report.failure = failure;
        report.reason = reason;
        report.cause = cause;
        if (failure == ConfigReadFailure::refused) {
            VaeLogger::AddLineV("%s refused unread: %s", path.c_str(), why.c_str());
        } else {
            LogOpenFailure(path, why);
        }
        return false;
    };
    const RegularFile file = OpenRegularFile(path, O_RDONLY, 0, true);
    if (file.error == ENOENT) {
        report.failure = ConfigReadFailure::missing;
        report.reason = wxString::Format(_("\"%s\" does not exist."), PathForUser(path));
        report.cause = _("It does not exist.");
        return false;
    }
    if (file.error != 0) {
        const char* why = std::strerror(file.error);
        return refuse(ConfigReadFailure::unopened, why,
                      wxString::Format(_("\"%s\" cannot be opened: %s."), PathForUser(path), wxString(why)),
                      wxString::Format(_("It cannot be opened: %s."), wxString(why)));
    }
    // A device or a pipe has no size to check and may never end.
    if (file.notRegular) {
        return refuse(ConfigReadFailure::refused, "not a regular file",
                      wxString::Format(_("\"%s\" is not a file that can be imported."), PathForUser(path)),
                      _("It is not a regular file."));
    }
    const int fd = file.fd;
    const struct stat& info = file.info;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    auto tooLarge = [&](uint64_t size) {
        return refuse(ConfigReadFailure::refused,
                      std::to_string(size) + " bytes > " + std::to_string(maxBytes),
                      wxString::Format(_("\"%s\" is too large to import: %llu bytes, and no list of this kind "
                                         "takes a file of more than %llu bytes."),
                                       PathForUser(path), static_cast<unsigned long long>(size),
                                       static_cast<unsigned long long>(maxBytes)),
                      wxString::Format(_("It is too large: %llu bytes, more than the %llu a file of its kind "
                                         "may hold."),
                                       static_cast<unsigned long long>(size),
                                       static_cast<unsigned long long>(maxBytes)));
    };
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        return tooLarge(static_cast<uint64_t>(info.st_size));
    }
    // The size may change under the read: at most one byte past the limit is read,
    // straight into the room the string is given (mapped in whole first: a large file's
    // room is fresh memory), in one call for a file that stays as fstat found it.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(info.st_size), maxBytes)) + 1;
    bytes.reserve(want);
    MapInForWriting(bytes.data(), bytes.capacity());
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            const size_t room = static_cast<size_t>(std::min<uint64_t>(
                std::max<uint64_t>(want, 2 * static_cast<uint64_t>(done)), maxBytes + 1));
            if (room == done) {
                break;
            }
            bytes.resize(room);
        }
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A file system that honours O_NONBLOCK on a regular file: read it blocking.
        if (got < 0 && errno == EAGAIN && fcntl(fd, F_SETFL, O_RDONLY) == 0) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            bytes.clear();
            return refuse(ConfigReadFailure::unopened, std::strerror(error),
                          wxString::Format(_("\"%s\" cannot be read: %s."), PathForUser(path),
                                           wxString(std::strerror(error))),
                          wxString::Format(_("It cannot be read: %s."), wxString(std::strerror(error))));
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
        // A regular file's read falls short only at its end: one that stops at the
        // size fstat gave has read the file, with no further call to say so.
        if (done == static_cast<size_t>(info.st_size) && done < bytes.size()) {
            break;
        }
    }
    bytes.resize(done);
    if (done > maxBytes) {
        bytes.clear();
        return tooLarge(done);
    }
    return true;
}

void ConfigArchive::LogReadFailure(const std::string& path, const char* what) {
    VaeLogger::AddLine("Failed to read config file:");
    VaeLogger::AddLineV("file=%s, err:%s", path.c_str(), what);
}

void ConfigArchive::KeepUnreadSettings(const std::string& path, const ReadReport& report) {
    switch (report.failure) {
        case ConfigReadFailure::none:
            ConfigOutputFile::ForgetUnread(path);
            break;
        case ConfigReadFailure::unopened:
        case ConfigReadFailure::refused:
        case ConfigReadFailure::damaged: {
            // A folder cannot be replaced by a save's rename: nothing to keep.
            struct stat info {};
            if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                ConfigOutputFile::KeepUnread(path);
            }
            break;
        }
        case ConfigReadFailure::missing:
        case ConfigReadFailure::cancelled:
            break;
    }
}

void ConfigArchive::Damaged(const std::string& path, const ConfigTextBuffer& text, const std::exception& failure,
                            ReadReport& report) {
    if (text.IsCancelled()) {
        report.failure = ConfigReadFailure::cancelled;
        report.reason.clear();
        report.cause.clear();
        return;
    }
    // The library's "input stream error" (a tag it cannot parse, a value that is not
    // of its type, the end of the file) appends whatever errno holds, which was not
    // set by this read.
    std::string what = failure.what();
    const auto* archiveFailure = dynamic_cast<const boost::archive::archive_exception*>(&failure);
    if (text.IsBadText()) {
        what = "text that is not UTF-8";
    } else if (archiveFailure != nullptr &&
               archiveFailure->code == boost::archive::archive_exception::input_stream_error) {
        what = "XML that cannot be parsed, or a value not of its element's type";
    }
    const unsigned line = text.GetLine();
    LogReadFailure(path, (what + ", at line " + std::to_string(line)).c_str());
    report.failure = ConfigReadFailure::damaged;
    report.reason = wxString::Format(_("\"%s\" is damaged at line %u: %s."), PathForUser(path), line,
                                     wxString(Utf8ProseToDisplay(what)));
    report.cause = wxString::Format(_("It is damaged at line %u: %s."), line, wxString(Utf8ProseToDisplay(what)));
}

bool ConfigArchive::CheckXml(const std::string& path, const std::string& bytes, ReadReport& report,
                             SettingsXmlWatcher* watcher, ProgressCallback progress, void* context) {
    const XmlFault fault = GuardSettingsXml(bytes, kMaxXmlNesting, watcher, progress, context);
    if (fault.kind == XmlFault::none) {
        return true;
    }
    if (fault.kind == XmlFault::cancelled) {
        report.failure = ConfigReadFailure::cancelled;
        return false;
    }
    if (fault.kind == XmlFault::outOfMemory) {
        OutOfMemory(path, report);
        return false;
    }
    DamagedXml(path, fault, report);
    return false;
}

namespace {

void FreeReport(ConfigArchive::ReadReport* report) {
    delete report;
}

// Each thread's last report (ThreadSlot: no thread_local to register on first use).
class LastReports {
public:
    // The calling thread's report; null when there is none and none can be had.
    ConfigArchive::ReadReport* Mine(bool make) {
        ConfigArchive::ReadReport* report = m_slot.Get();
        if (report == nullptr && make) {
            report = new (std::nothrow) ConfigArchive::ReadReport;
            if (report != nullptr && !m_slot.Keep(report)) {
                report = nullptr;
            }
        }
        return report;
    }

private:
    ThreadSlot<ConfigArchive::ReadReport, FreeReport> m_slot;
};

LastReports g_lastReports;
const ConfigArchive::ReadReport kNoReport;

}  // namespace

void ConfigArchive::OutOfMemory(const std::string& path, ReadReport& report) {
    VaeLogger::AddLineV("%s refused unread: out of memory", path.c_str());
    report.failure = ConfigReadFailure::refused;
    report.reason.clear();
    report.cause.clear();
    try {
        report.cause = _("There is not enough memory to read it.");
        report.reason = FilledText(_("\"%s\" cannot be read: there is not enough memory."), PathForUser(path));
    } catch (const std::bad_alloc&) {
        // The failure says it; what the texts hold is kept.
    }
}

void ConfigArchive::RefuseForMemory(const std::string& path) {
    if (ReadReport* last = g_lastReports.Mine(true)) {
        OutOfMemory(path, *last);
    } else {
        VaeLogger::AddLineV("%s refused unread: out of memory", path.c_str());
    }
}

bool ConfigArchive::IsFailedConversion(const std::exception& failure) {
    return typeid(failure) == typeid(std::logic_error) &&
           std::strstr(failure.what(), "construction from null") != nullptr;
}

void ConfigArchive::DamagedXml(const std::string& path, const XmlFault& fault, ReadReport& report) {
    LogReadFailure(path, (fault.what + ", at line " + std::to_string(fault.line)).c_str());
    report.failure = ConfigReadFailure::damaged;
    const wxString what(Utf8ProseToDisplay(fault.what));
    report.reason = wxString::Format(_("\"%s\" is damaged at line %zu: %s."), PathForUser(path), fault.line, what);
    report.cause = wxString::Format(_("It is damaged at line %zu: %s."), fault.line, what);
}

const ConfigArchive::ReadReport& ConfigArchive::LastReport() {
    const ReadReport* last = g_lastReports.Mine(false);
    return last != nullptr ? *last : kNoReport;
}

ConfigArchive::Remembered::~Remembered() {
    ReadReport* last = g_lastReports.Mine(true);
    if (last == nullptr) {
        return;
    }
    last->failure = report.failure;
    try {
        last->reason = report.reason;
        last->cause = report.cause;
    } catch (const std::bad_alloc&) {
        // Out of memory: the failure without its texts.
        last->reason.clear();
        last->cause.clear();
    }
}

void ConfigArchive::LogWriteFailure(const std::string& path, const char* what) {
    VaeLogger::AddLine("Failed to write config file:");
    VaeLogger::AddLineV("file=%s, err=%s", path.c_str(), what);
}

void ConfigArchive::LogOpenFailure(const std::string& path, const std::string& why) {
    VaeLogger::AddLineV("Failed to open config file: %s", path.c_str());
    VaeLogger::AddLineV("file=%s, err=%s", path.c_str(), why.c_str());
}

void ConfigArchive::LogClamped(const std::string& path, const char* name, long long value,
                               long long clamped) {
    VaeLogger::AddLineV("Config file %s: %s = %lld is out of range, %lld used", path.c_str(), name, value,
                        clamped);
}
