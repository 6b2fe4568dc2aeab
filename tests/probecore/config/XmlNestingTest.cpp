#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "probecore/config/SettingsXmlGuard.h"
#include "probecore/config/XmlNesting.h"

namespace {

// Text for every place a document holds some: quotes, brackets, the openers and closers
// of markup, every line end, references. Some make a document malformed where they land.
constexpr std::array kAwkward = {"'",    "\"",  "<",   ">",  "[",         "]",    "-",   "--",   "?",
                                 "?>",   "-->", "]]>", "/",  "/>",        "<a>",  "</a>", "<!--", "<?p ",
                                 "<![CDATA[", "\n", "\r", "\r\n", " ", "x", "&amp;", "&", "<!DOCTYPE r ["};
// The same without what ends or breaks a comment, a processing instruction or CDATA.
constexpr std::array kInert = {"'", "\"", "<", ">", "[", "]", "-", "?", "/", "<a>", "\n", "\r", "\r\n", " ", "x"};

// Documents built from pieces that once fooled a scan of the bytes: quotes, brackets and
// markup inside comments, processing instructions, CDATA, literals, attribute values and
// text; document types with and without an internal subset; and, in some, a piece that
// breaks the document at a random place. Deterministic for a seed.
class DocumentMaker {
public:
    explicit DocumentMaker(uint32_t seed) : m_random(seed) {}

    std::string Make() {
        std::string doc;
        if (Chance(2)) {
            doc += Pick({"<?xml version=\"1.0\"?>", "<?xml version='1.0' encoding=\"UTF-8\"?>", "\xEF\xBB\xBF"});
        }
        doc += Blank();
        if (Chance(2)) {
            doc += DocumentType() + Blank();
        }
        if (Chance(4)) {
            doc += Markup() + Blank();
        }
        doc += "<r" + Attributes() + ">";
        unsigned depth = 1;
        for (size_t pieces = Below(24); pieces > 0; --pieces) {
            switch (Below(8)) {
                case 0:
                case 1:
                    doc += "<a" + Attributes() + ">";
                    ++depth;
                    break;
                case 2:
                    if (depth > 1) {
                        doc += "</a" + Blank() + ">";
                        --depth;
                    }
                    break;
                case 3:
                    doc += "<e" + Attributes() + Blank() + "/>";
                    break;
                case 4:
                    doc += Markup();
                    break;
                case 5:
                    doc += Pick({">", "'", "\"", "]", "x", "&amp;", "&#60;", "\n", "\r\n", "\r"});
                    break;
                case 6:
                    doc += Blank();
                    break;
                default:
                    if (Chance(6)) {
                        doc += Pick(kAwkward);
                    }
            }
        }
        for (; depth > 1; --depth) {
            doc += "</a>";
        }
        doc += "</r>" + Blank();
        if (Chance(3)) {
            doc += Markup();
        }
        // Broken somewhere: a piece put in at any place, or the end cut off.
        if (Chance(5)) {
            doc.insert(Below(doc.size() + 1), Pick(kAwkward));
        } else if (Chance(8)) {
            doc.resize(Below(doc.size() + 1));
        }
        return doc;
    }

private:
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }
    bool Chance(size_t oneIn) { return Below(oneIn) == 0; }
    template <size_t N>
    std::string Pick(const std::array<const char*, N>& from) {
        return from[Below(N)];
    }
    std::string Pick(std::initializer_list<const char*> from) { return *(from.begin() + Below(from.size())); }

    std::string Blank() { return Chance(2) ? "" : Pick({" ", "\n", "\r\n", "\r", "\n\n", " \r\r\n"}); }

    // Up to four pieces between the ends of a comment, a processing instruction or CDATA;
    // now and then one that ends or breaks it early.
    std::string Content() {
        std::string text;
        for (size_t n = Below(5); n > 0; --n) {
            text += Chance(10) ? Pick(kAwkward) : Pick(kInert);
        }
        return text;
    }

    // A literal or an attribute value in either quote, holding the other quote,
    // brackets and markup; now and then one the quote does not close.
    std::string Quoted() {
        const char* quote = Chance(2) ? "\"" : "'";
        std::string text = quote;
        for (size_t n = Below(4); n > 0; --n) {
            const std::string piece = Chance(8) ? Pick(kAwkward) : Pick(kInert);
            if (piece != quote || Chance(10)) {
                text += piece;
            }
        }
        return text + quote;
    }

    std::string Attributes() {
        std::string text;
        for (size_t n = Below(3); n > 0; --n) {
            text += Pick({" ", "\n", "\r"}) + std::string(1, static_cast<char>('b' + n)) + Pick({"=", " = "}) +
                    Quoted();
        }
        return text;
    }

    std::string Markup() {
        switch (Below(3)) {
            case 0:
                return "<!--" + Content() + "-->";
            case 1:
                return "<?p" + Pick({" ", "\n"}) + Content() + "?>";
            default:
                return "<![CDATA[" + Content() + "]]>";
        }
    }

    std::string DocumentType() {
        std::string text = "<!DOCTYPE r";
        switch (Below(3)) {
            case 0:
                text += Blank() + " SYSTEM " + Quoted();
                break;
            case 1:
                text += " PUBLIC \"-//p\" " + Quoted();
                break;
            default:
                break;
        }
        text += Blank();
        if (Chance(2)) {
            text += "[";
            for (size_t n = Below(4); n > 0; --n) {
                text += Blank() + Pick({"<!-- it's -->", "<?pi ' ?>", "<!ENTITY e \"<a>\">", "<!ELEMENT r ANY>",
                                        "<!ATTLIST r b CDATA \"]>\">", "<!-- ]> -->"});
                if (Chance(3)) {
                    text += Markup();
                }
            }
            text += "]" + Blank();
        }
        return text + ">";
    }

    std::mt19937 m_random;
};

}  // namespace

// The parser reads the whole buffer in one call and hands over each element it builds
// nothing of; it stops at the first element too deep (which it does not hand over) and
// at an internal subset, and says where it failed.
TEST(XmlNesting, ParserHandsOverElementsAndStopsAtTheLimit) {
    struct Seen {
        std::vector<unsigned> depths;
        std::string attributes;
    };
    const auto parse = [](const std::string& xml, Seen& seen, unsigned maxDepth, const char* encoding) {
        return ParseXmlElements(
            xml,
            [&](unsigned depth, const char** attributes) {
                seen.depths.push_back(depth);
                for (const char** at = attributes; *at != nullptr; at += 2) {
                    seen.attributes += std::string(at[0]) + "=" + at[1] + ";";
                }
            },
            maxDepth, encoding);
    };
    const char kUtf16Bytes[] = "\xFF\xFE<\0r\0 \0a\0=\0'\0\xFC\0'\0/\0>\0";
    const std::string kUtf16(kUtf16Bytes, sizeof kUtf16Bytes - 1);
    const struct {
        const char* what;
        std::string xml;
        unsigned maxDepth;
        const char* encoding;
        XmlFault::Kind kind;
        size_t line;
        std::vector<unsigned> depths;
        std::string attributes;
    } kCases[] = {
        {"depths and attributes", "<r x='1'>\n<a y=\"&lt;2\" z='3'><b/></a><a/></r>", 3, nullptr, XmlFault::none,
         0, {1, 2, 3, 2}, "x=1;y=<2;z=3;"},
        {"one too deep: stopped before it", "<r>\n<a>\r\n<b>\r<c/></b></a></r>", 2, nullptr, XmlFault::nested, 3,
         {1, 2}, ""},
        {"an internal subset", "<?xml version='1.0'?>\n<!DOCTYPE r [ <!-- it's --> ]><r/>", 5, nullptr,
         XmlFault::internalSubset, 2, {}, ""},
        {"a document type without one", "<!DOCTYPE r SYSTEM \"x\"><r a='b'/>", 5, nullptr, XmlFault::none, 0, {1},
         "a=b;"},
        {"mismatched tags", "<r>\n<a></b></r>", 5, nullptr, XmlFault::malformed, 2, {1, 2}, ""},
        {"an entity no document type declares", "<r a='&e;'/>", 5, nullptr, XmlFault::malformed, 1, {}, ""},
        {"the declared 8-bit encoding", "<?xml version='1.0' encoding='ISO-8859-15'?><r a='\xA4'/>", 5, nullptr,
         XmlFault::none, 0, {1}, "a=\xE2\x82\xAC;"},
        {"UTF-16 with its byte order mark", kUtf16, 5, nullptr, XmlFault::none, 0, {1}, "a=\xC3\xBC;"},
        {"read as UTF-8 whatever it declares", "<?xml version='1.0' encoding='ISO-8859-1'?><r a='\xFC'/>", 5,
         "UTF-8", XmlFault::malformed, 1, {}, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Seen seen;
        const XmlFault fault = parse(c.xml, seen, c.maxDepth, c.encoding);
        EXPECT_EQ(fault.kind, c.kind) << fault.what;
        EXPECT_EQ(fault.line, c.line);
        EXPECT_EQ(seen.depths, c.depths);
        EXPECT_EQ(seen.attributes, c.attributes);
    }
}

// The guard of the settings archives against the parser of the data files, over
// generated documents at small depth limits (so that both faults are met often): both
// read with expat, and on documents of short ASCII names they find the same fault at the
// same line, or none. Each kind of outcome is met many times.
TEST(XmlNesting, GuardAgreesWithTheParserOnGeneratedDocuments) {
    DocumentMaker maker(20261214);
    size_t outcomes[4] = {};
    for (int i = 0; i < 12000; ++i) {
        const std::string doc = maker.Make();
        const unsigned depth = 1 + static_cast<unsigned>(i % 4);
        const XmlFault parsed = ParseXmlElements(doc, {}, depth, "UTF-8");
        const XmlFault guarded = GuardSettingsXml(doc, depth);
        // An encoding declared other than UTF-8 is the guard's own refusal.
        if (guarded.what == "text declared in an encoding other than UTF-8") {
            continue;
        }
        ASSERT_EQ(guarded.kind, parsed.kind) << "document " << i << ": " << testing::PrintToString(doc);
        ASSERT_EQ(guarded.line, parsed.line) << "document " << i << ": " << testing::PrintToString(doc);
        ++outcomes[parsed.kind];
    }
    for (const XmlFault::Kind kind : {XmlFault::none, XmlFault::nested, XmlFault::internalSubset,
                                      XmlFault::malformed}) {
        EXPECT_GE(outcomes[kind], 500u) << "outcome " << kind << ": " << outcomes[kind];
    }
}
