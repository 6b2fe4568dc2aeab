#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probecore/config/XmlReader.h"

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

}  // namespace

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
        {"an encoding of more bytes a character, by name",
         "<?xml version='1.0' encoding='Shift_JIS'?>\n<r a='\x82\xA0'/>", kDeep3, nullptr, XmlFault::malformed, 1,
         "text in the encoding \"Shift_JIS\", which cannot be read", {}, ""},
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
                                             c.fault == "not well-formed (invalid token)");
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
