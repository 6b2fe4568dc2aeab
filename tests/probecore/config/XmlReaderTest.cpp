#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "probecore/config/XmlReader.h"
#include "tests/support/AllocationRefusal.h"

namespace {

// The reader as the data files use it: the elements and attributes it hands over.
class Recorder : public XmlReader {
public:
    Recorder(const char* encoding, Limits limits) : XmlReader(encoding, limits) {}

    std::vector<unsigned> depths;
    std::string attributes;

private:
    void OnStart(unsigned depth, const char* /*name*/, const char** given) override {
        depths.push_back(depth);
        for (const char** at = given; *at != nullptr; at += 2) {
            attributes += std::string(at[0]) + "=" + at[1] + ";";
        }
    }
};

// Each piece of text the reader hands over, with whether it is spelled as it is
// (TextAsSpelled) and whether the bytes of its event are the piece itself.
class SpellingRecorder : public XmlReader {
public:
    using XmlReader::XmlReader;

    size_t asSpelled = 0;
    size_t otherwise = 0;
    std::vector<std::string> disagreeing;

private:
    void OnText(std::string_view text) override {
        const bool said = TextAsSpelled(text);
        (said ? asSpelled : otherwise) += 1;
        if (said != (EventBytes() == text)) {
            disagreeing.emplace_back(EventBytes());
        }
    }
};

// UTF-16, little-endian with its byte order mark, of ASCII text and the code points given.
std::string Utf16(const std::u32string& text) {
    std::string bytes = "\xFF\xFE";
    for (const char32_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// One start tag of count attributes, each value holding U+013C (whose second byte
// in UTF-16 is '<') when lt is set.
std::u32string Crowded(size_t count, bool lt) {
    std::u32string text = U"<r><e";
    for (size_t i = 0; i < count; ++i) {
        for (const char c : " a" + std::to_string(i) + "='") {
            text += static_cast<char32_t>(static_cast<unsigned char>(c));
        }
        text += lt ? U"\u013C'" : U"x'";
    }
    return text + U"/></r>";
}

// The names the system's converter lists ("iconv -l"), one a line, each ending in "//".
std::vector<std::string> ConverterEncodings() {
    std::vector<std::string> names;
    FILE* listing = popen("iconv -l", "r");
    if (listing == nullptr) {
        return names;
    }
    char line[256];
    while (std::fgets(line, sizeof line, listing) != nullptr) {
        std::string name = line;
        while (!name.empty() && (name.back() == '\n' || name.back() == '/')) {
            name.pop_back();
        }
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    pclose(listing);
    return names;
}

// The code points of byte read alone by converter and flushed; empty when it is no
// text; lead set when it only begins a character.
std::u32string ConvertAlone(iconv_t converter, unsigned char byte, bool& lead) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {static_cast<char>(byte)};
    char32_t out[8] = {};
    char* from = in;
    char* to = reinterpret_cast<char*>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    if (iconv(converter, &from, &inLeft, &to, &outLeft) == static_cast<size_t>(-1)) {
        lead = lead || errno == EINVAL;
        return {};
    }
    if (iconv(converter, nullptr, nullptr, &to, &outLeft) == static_cast<size_t>(-1)) {
        return {};
    }
    return std::u32string(out, (sizeof out - outLeft) / sizeof out[0]);
}

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Repeated(const std::string& text, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

// bytes as the system's converter reads them whole, flushed, in UTF-8; empty when it
// refuses them.
std::string ConvertWhole(const std::string& name, const std::string& bytes) {
    const iconv_t converter = iconv_open("UTF-8", name.c_str());
    const size_t room = bytes.size() * kMaxConvertedGrowth + 16;
    const auto out = std::make_unique_for_overwrite<char[]>(room);
    char* from = const_cast<char*>(bytes.data());
    size_t fromLeft = bytes.size();
    char* to = out.get();
    size_t toLeft = room;
    const bool converted = iconv(converter, &from, &fromLeft, &to, &toLeft) != static_cast<size_t>(-1) &&
                           iconv(converter, nullptr, nullptr, &to, &toLeft) != static_cast<size_t>(-1);
    iconv_close(converter);
    return converted ? std::string(out.get(), room - toLeft) : std::string();
}

}  // namespace

// Every encoding of one byte a character the system's converter lists that a
// declaration can name (but the ones the parser reads itself), declared by a file
// whose attribute holds each byte from 0x80 up that the converter reads alone as
// characters XML allows, every one of them after each of them and after each ASCII
// letter: the file reads as the converter converts the same bytes whole. The
// converter composes a letter with the mark after it (windows-1255, windows-1258,
// TCVN), which a reading byte by byte left apart, and reads some bytes as several
// characters (TSCII), which it refused. A byte the converter does not define is
// refused as no text (the lowest and the highest of each encoding); an encoding whose
// declaration does not convert to itself (EBCDIC) is refused by name.
TEST(XmlReader, EveryOneByteEncodingTheConverterListsReadsAsItConvertsTheFileWhole) {
    const std::vector<std::string> names = ConverterEncodings();
    ASSERT_GT(names.size(), 100u) << "iconv -l";
    std::vector<std::string> read;
    std::vector<std::string> refusedByName;
    size_t undefinedBytes = 0;
    for (const std::string& name : names) {
        std::string upper;
        for (const char c : name) {
            upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
        // A declaration names an encoding by a letter, then letters, digits, '.', '_' and '-'.
        const bool declarable =
            std::isalpha(static_cast<unsigned char>(name[0])) &&
            std::all_of(name.begin(), name.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
            });
        if (!declarable || upper == "UTF-8" || upper == "UTF-16" || upper == "UTF-16BE" ||
            upper == "UTF-16LE" || upper == "ISO-8859-1" || upper == "US-ASCII") {
            continue;
        }
        const iconv_t converter = iconv_open("UTF-32LE", name.c_str());
        if (converter == reinterpret_cast<iconv_t>(-1)) {
            continue;
        }
        SCOPED_TRACE(name);
        // One byte a character: no byte only begins one. The bytes from 0x80 up read
        // alone as characters XML allows, none of them ASCII, and those it does not
        // define; none takes more than the reader lets a byte grow to.
        bool lead = false;
        std::string units;
        std::string undefined;
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const std::u32string c = ConvertAlone(converter, static_cast<unsigned char>(byte), lead);
            if (!lead && c.empty()) {
                undefined += static_cast<char>(byte);
            }
            std::string utf8;
            for (const char32_t p : c) {
                utf8 += Utf8(p);
            }
            EXPECT_LE(utf8.size(), kMaxConvertedGrowth) << byte;
            if (!c.empty() && std::all_of(c.begin(), c.end(), [](char32_t p) {
                    return p >= 0x80 && (p < 0xD800 || (p > 0xDFFF && p < 0xFFFE)) && p <= 0x10FFFF;
                })) {
                units += static_cast<char>(byte);
            }
        }
        iconv_close(converter);
        if (lead) {
            continue;
        }
        // The markup and letters of the file, which the encodings that change ASCII
        // (ISO 646's national ones, EBCDIC) may not keep.
        const std::string declaration = "<?xml version='1.0' encoding='" + name + "'?>";
        const std::string head = declaration + "\n<r a='";
        std::string letters;
        for (char c = 'A'; c <= 'Z'; ++c) {
            letters += {c, static_cast<char>(c + 32)};
        }
        if (ConvertWhole(name, head + letters + "'/>") != head + letters + "'/>") {
            if (ConvertWhole(name, declaration) != declaration) {
                Recorder reader(nullptr, {5, 16});
                EXPECT_EQ(reader.Read(head + "x'/>").what,
                          "text in the encoding \"" + name + "\", which cannot be read");
                refusedByName.push_back(upper);
            }
            continue;
        }
        std::string bytes = letters;
        for (const char first : letters + units) {
            for (const char second : units) {
                bytes += {first, second};
            }
        }
        const std::string expected = ConvertWhole(name, bytes);
        ASSERT_FALSE(expected.empty());
        Recorder reader(nullptr, {5, 16});
        const XmlFault fault = reader.Read(head + bytes + "'/>");
        EXPECT_EQ(fault.kind, XmlFault::none) << fault.what;
        EXPECT_TRUE(reader.attributes == "a=" + expected + ";");
        read.push_back(upper);
        const std::string lowestAndHighest =
            undefined.empty() ? std::string() : std::string{undefined.front(), undefined.back()};
        for (const char byte : lowestAndHighest) {
            Recorder refusing(nullptr, {5, 16});
            const XmlFault refused = refusing.Read(head + "x" + byte + "'/>");
            EXPECT_EQ(refused.what, "not well-formed (invalid token)") << static_cast<int>(byte & 0xFF);
            EXPECT_EQ(refused.line, 2u);
            EXPECT_TRUE(refusing.ParserFailed());
            ++undefinedBytes;
        }
    }
    for (const char* named : {"WINDOWS-1255", "CP1255", "MS-HEBR", "WINDOWS-1258", "CP1258", "TCVN", "TSCII",
                              "ARMSCII-8", "CP1133", "ISIRI-3342", "WINDOWS-1252", "KOI8-R"}) {
        EXPECT_NE(std::find(read.begin(), read.end(), named), read.end()) << named;
    }
    EXPECT_NE(std::find(refusedByName.begin(), refusedByName.end(), "IBM037"), refusedByName.end());
    EXPECT_GT(read.size(), 300u);
    EXPECT_GT(undefinedBytes, 300u);
    std::printf("%zu encodings read, %zu refused by name, %zu undefined bytes refused\n", read.size(),
                refusedByName.size(), undefinedBytes);
}

// The reader reads the whole buffer in one call and hands over each element it builds
// nothing of; it stops at the first element too deep (which it does not hand over), at
// an internal subset, at a tag with more attributes or a text or value longer than its
// limits, each counted where the parser hands it over in the encoding it reads, and
// says where it stopped. Without an encoding given it reads the one the file
// declares, an 8-bit one through the system's converter.
TEST(XmlReader, HandsOverElementsAndStopsAtItsLimits) {
    const Recorder::Limits kDeep3{3};
    const Recorder::Limits kDeep2{2};
    const Recorder::Limits kTwoAttributes{5, 2};
    const Recorder::Limits kText4{5, 16, 4};
    const struct {
        const char* what;
        std::string xml;
        Recorder::Limits limits;
        const char* encoding;
        XmlFault::Kind kind;
        size_t line;
        std::string fault;
        std::vector<unsigned> depths;
        std::string attributes;
    } kCases[] = {
        {"depths and attributes", "<r x='1'>\n<a y=\"&lt;2\" z='3'><b/></a><a/></r>", kDeep3, nullptr,
         XmlFault::none, 0, "", {1, 2, 3, 2}, "x=1;y=<2;z=3;"},
        {"one too deep: stopped before it", "<r>\n<a>\r\n<b>\r<c/></b></a></r>", kDeep2, nullptr, XmlFault::nested, 3,
         "elements nested more than 2 deep", {1, 2}, ""},
        {"an internal subset", "<?xml version='1.0'?>\n<!DOCTYPE r [ <!-- it's --> ]><r/>", kDeep3, nullptr,
         XmlFault::internalSubset, 2, "a document type with an internal subset", {}, ""},
        {"a document type without one", "<!DOCTYPE r SYSTEM \"x\"><r a='b'/>", kDeep3, nullptr, XmlFault::none, 0, "",
         {1}, "a=b;"},
        {"mismatched tags", "<r>\n<a></b></r>", kDeep3, nullptr, XmlFault::malformed, 2, "mismatched tag", {1, 2}, ""},
        {"an entity no document type declares", "<r a='&e;'/>", kDeep3, nullptr, XmlFault::malformed, 1,
         "undefined entity", {}, ""},
        {"the declared ISO-8859-15", "<?xml version='1.0' encoding='ISO-8859-15'?><r a='\xA4\xBD'/>", kDeep3, nullptr,
         XmlFault::none, 0, "", {1}, "a=\xE2\x82\xAC\xC5\x93;"},
        {"the declared windows-1252", "<?xml version='1.0' encoding='windows-1252'?><r a='\x80'/>", kDeep3, nullptr,
         XmlFault::none, 0, "", {1}, "a=\xE2\x82\xAC;"},
        {"a byte windows-1252 does not define", "<?xml version='1.0' encoding='windows-1252'?>\n<r a='\x81'/>",
         kDeep3, nullptr, XmlFault::malformed, 2, "not well-formed (invalid token)", {}, ""},
        {"a letter and its mark composed, as the converter reads them",
         "<?xml version='1.0' encoding='windows-1255'?><r a='\xF9\xD1'/>", kDeep3, nullptr, XmlFault::none, 0, "",
         {1}, "a=\xEF\xAC\xAA;"},
        {"a vowel and its accent composed", "<?xml version='1.0' encoding='windows-1258'?><r a='a\xEC'/>", kDeep3,
         nullptr, XmlFault::none, 0, "", {1}, "a=\xC3\xA1;"},
        {"a byte of several characters", "<?xml version='1.0' encoding='TSCII'?><r a='\x82'/>", kDeep3, nullptr,
         XmlFault::none, 0, "", {1}, "a=\xE0\xAE\xB8\xE0\xAF\x8D\xE0\xAE\xB0\xE0\xAF\x80;"},
        {"a file of nothing else, within the bound of its growth",
         "<?xml version='1.0' encoding='TSCII'?><r a='" + std::string(100, '\x82') + "'/>", kDeep3, nullptr,
         XmlFault::none, 0, "", {1}, "a=" + Repeated("\xE0\xAE\xB8\xE0\xAF\x8D\xE0\xAE\xB0\xE0\xAF\x80", 100) + ";"},
        {"an encoding of two bytes a character", "<?xml version='1.0' encoding='Shift_JIS'?>\n<r a='\x82\xA0'/>",
         kDeep3, nullptr, XmlFault::none, 0, "", {1}, "a=\xE3\x81\x82;"},
        {"a byte Shift_JIS does not define", "<?xml version='1.0' encoding='Shift_JIS'?>\n\n<r a='\xA0'/>", kDeep3,
         nullptr, XmlFault::malformed, 3, "not well-formed (invalid token)", {}, ""},
        {"a character cut short at the end", "<?xml version='1.0' encoding='Shift_JIS'?>\n<r a=''/>\x82", kDeep3,
         nullptr, XmlFault::malformed, 2, "not well-formed (invalid token)", {}, ""},
        {"after a UTF-8 byte order mark", "\xEF\xBB\xBF<?xml version='1.0' encoding='windows-1252'?><r/>", kDeep3,
         nullptr, XmlFault::malformed, 1, "text in the encoding \"windows-1252\", which cannot be read", {}, ""},
        {"a converter's suffix, which no declaration names",
         "<?xml version='1.0' encoding='windows-1252//IGNORE'?><r a='\x81'/>", kDeep3, nullptr, XmlFault::malformed,
         1, "XML declaration not well-formed", {}, ""},
        {"an encoding the system does not know", "<?xml version='1.0' encoding='x-none'?><r/>", kDeep3, nullptr,
         XmlFault::malformed, 1, "text in the encoding \"x-none\", which cannot be read", {}, ""},
        {"EBCDIC, which does not keep the characters of markup", "<?xml version='1.0' encoding='IBM037'?><r/>",
         kDeep3, nullptr, XmlFault::malformed, 1, "text in the encoding \"IBM037\", which cannot be read", {}, ""},
        {"UTF-16 with its byte order mark", Utf16(U"<r a='\u00FC\u013C'/>"), kDeep3, nullptr, XmlFault::none, 0, "",
         {1}, "a=\xC3\xBC\xC4\xBC;"},
        {"read as UTF-8 whatever it declares", "<?xml version='1.0' encoding='ISO-8859-1'?><r a='\xFC'/>", kDeep3,
         "UTF-8", XmlFault::malformed, 1, "not well-formed (invalid token)", {}, ""},
        {"as many attributes as the limit", "<r>\n<e a='1' b='2'/></r>", kTwoAttributes, nullptr, XmlFault::none, 0,
         "", {1, 2}, "a=1;b=2;"},
        {"one attribute more", "<r>\n<e a='1' b='2' c='3'/></r>", kTwoAttributes, nullptr, XmlFault::malformed, 2,
         "a tag with more than 2 attributes", {1}, ""},
        {"one more in UTF-16, each value holding U+013C", Utf16(Crowded(3, true)), kTwoAttributes, nullptr,
         XmlFault::malformed, 1, "a tag with more than 2 attributes", {1}, ""},
        {"a text as long as the limit, in characters", "<r>\xC3\xBC\xC3\xBCxx<e/>\n\nxx</r>", kText4, nullptr,
         XmlFault::none, 0, "", {1, 2}, ""},
        {"a text one character longer, through a reference", "<r>\n<e/>x&amp;\nxy</r>", kText4, nullptr,
         XmlFault::malformed, 3, "a text longer than 4 characters", {1, 2}, ""},
        {"in CDATA", "<r><![CDATA[xxxxx]]></r>", kText4, nullptr, XmlFault::malformed, 1,
         "a text longer than 4 characters", {1}, ""},
        {"an attribute value one character longer", "<r>\n<e a='\xC3\xBCxxx'/><e a='xxxxx'/></r>", kText4, nullptr,
         XmlFault::malformed, 2, "an attribute value longer than 4 characters", {1, 2}, "a=\xC3\xBCxxx;"},
    };
    // A thread keeps its parser from one reading to the next: each case reads alike
    // after every other (stopped, failed, in another encoding) and on a thread of its own.
    const auto outcome = [](const auto& c) {
        Recorder reader(c.encoding, c.limits);
        const XmlFault fault = reader.Read(c.xml);
        return std::to_string(fault.kind) + "|" + std::to_string(fault.line) + "|" + fault.what + "|" +
               std::to_string(reader.depths.size()) + "|" + reader.attributes + "|" +
               std::to_string(reader.ParserFailed());
    };
    for (const auto& c : kCases) {
        std::string alone;
        std::thread([&] { alone = outcome(c); }).join();
        for (const auto& before : kCases) {
            outcome(before);
            EXPECT_EQ(outcome(c), alone) << c.what << ", read after: " << before.what;
        }
    }
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Recorder reader(c.encoding, c.limits);
        const XmlFault fault = reader.Read(c.xml);
        EXPECT_EQ(fault.kind, c.kind) << fault.what;
        EXPECT_EQ(fault.line, c.line);
        EXPECT_EQ(fault.what, c.fault);
        EXPECT_EQ(reader.depths, c.depths);
        EXPECT_EQ(reader.attributes, c.attributes);
        // Only expat's own findings are the parser's.
        EXPECT_EQ(reader.ParserFailed(), c.fault == "mismatched tag" || c.fault == "undefined entity" ||
                                             c.fault == "not well-formed (invalid token)" ||
                                             c.fault == "XML declaration not well-formed");
    }
}

// The attributes of a tag are counted as the parser hands them over, whatever bytes
// spell them: in UTF-16 the character U+013C is the bytes 3C 01, a '<' to a scan of
// the bytes, and a scan that restarted there let a crowded tag through. Every count
// around the limit, with and without the character, in UTF-16 and in UTF-8.
TEST(XmlReader, AttributesAreCountedWhateverTheEncodingSpellsThem) {
    for (const bool lt : {false, true}) {
        for (const bool utf16 : {false, true}) {
            for (size_t count = 0; count <= 20; ++count) {
                std::string xml;
                if (utf16) {
                    xml = Utf16(Crowded(count, lt));
                } else {
                    for (const char32_t c : Crowded(count, lt)) {
                        xml += c == U'\u013C' ? "\xC4\xBC" : std::string(1, static_cast<char>(c));
                    }
                }
                Recorder reader(nullptr, {5, 16});
                const XmlFault fault = reader.Read(xml);
                EXPECT_EQ(fault.kind, count > 16 ? XmlFault::malformed : XmlFault::none)
                    << count << " attributes, U+013C " << lt << ", UTF-16 " << utf16 << ": " << fault.what;
            }
        }
    }
}

// A piece of text is said to be spelled as it is exactly when the bytes of its event
// are the piece: runs of characters of one to four bytes, every line end (LF, CR LF, a
// lone CR), references to characters of one to four bytes, the named entities and
// CDATA, in random texts read as UTF-8 and, through the file's own declaration, as
// ISO-8859-1.
TEST(XmlReader, TextIsAsSpelledExactlyWhenItsEventIsSpelledSo) {
    static const char* const kPieces[] = {"a",
                                          "text ",
                                          "\t\t",
                                          "\n",
                                          "\r\n",
                                          "\r",
                                          "\xC3\xBC",
                                          "\xE2\x82\xAC",
                                          "\xF0\x90\x80\x80",
                                          "&#9;",
                                          "&#10;",
                                          "&#xA;",
                                          "&#13;",
                                          "&#x41;",
                                          "&#xE9;",
                                          "&#x20AC;",
                                          "&#x10000;",
                                          "&#1114111;",
                                          "&amp;",
                                          "&lt;",
                                          "&gt;",
                                          "&quot;",
                                          "&apos;",
                                          "<e/>",
                                          "<e>x</e>",
                                          "<![CDATA[\r\nc\n]]>"};
    std::mt19937 random(98);
    size_t asSpelled = 0;
    size_t otherwise = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text;
        for (unsigned n = 1 + random() % 12; n-- > 0;) {
            text += kPieces[random() % std::size(kPieces)];
        }
        const bool latin1 = round % 4 == 3;
        std::string xml = "<r>" + text + "</r>";
        if (latin1) {
            // ISO-8859-1 of the same markup: every byte above 0x7F a character of its own.
            xml = "<?xml version='1.0' encoding='ISO-8859-1'?>" + xml;
        }
        SpellingRecorder reader(latin1 ? nullptr : "UTF-8", {kMaxXmlNesting, 16, 1000});
        const XmlFault fault = reader.Read(xml);
        ASSERT_EQ(fault.kind, XmlFault::none) << xml << ": " << fault.what;
        EXPECT_TRUE(reader.disagreeing.empty()) << xml << ": " << reader.disagreeing.front();
        asSpelled += reader.asSpelled;
        otherwise += reader.otherwise;
    }
    // Both answers were given often.
    EXPECT_GT(asSpelled, 500u);
    EXPECT_GT(otherwise, 500u);
}

// An allocation that fails while a file is read ends the reading as a refusal with
// its reason, never an exception out of the reader: the room a conversion reserves
// (twelve times the file), and what a subclass allocates for an element.
TEST(XmlReader, AFailedAllocationRefusesTheFile) {
    std::string converted = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a>";
    converted += std::string(100000, 'x') + "</a>";
    std::string plain = "<?xml version=\"1.0\"?>\n<a b=\"" + std::string(100000, 'y') + "\"/>";
    const struct {
        const char* what;
        const std::string& xml;
    } kCases[] = {{"a conversion", converted}, {"an element", plain}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Recorder reader(nullptr, XmlReader::Limits{});
        XmlFault fault;
        {
            const allocrefusal::RefuseFrom refusing(64 * 1024);
            EXPECT_NO_THROW(fault = reader.Read(c.xml));
            EXPECT_GT(refusing.Refused(), 0u);
        }
        EXPECT_EQ(fault.kind, XmlFault::outOfMemory);
        EXPECT_EQ(fault.what, "out of memory");
        // With the memory it asks for, the same reader reads it whole.
        EXPECT_EQ(reader.Read(c.xml).kind, XmlFault::none);
    }
}
