#include <gtest/gtest.h>

#include <string>

#include "probecore/config/XmlNesting.h"

namespace {

// An XML declaration, then depth elements, each opened on a line of its own, then closed.
std::string Nested(size_t depth, const std::string& open = "<a>", const std::string& close = "</a>",
                   const std::string& declaration = "<?xml version=\"1.0\"?>\n") {
    std::string text = declaration;
    for (size_t i = 0; i < depth; ++i) {
        text += open + "\n";
    }
    for (size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

}  // namespace

// Nesting counts elements only: what looks like a tag inside a comment, a CDATA
// section, a declaration or a quoted value opens nothing, and neither does an empty
// element or an end tag.
TEST(XmlNesting, OnlyElementsDeeperThanTheLimitAreFound) {
    const std::string kLimitDeep = Nested(kMaxXmlNesting);
    const struct {
        const char* what;
        std::string xml;
        size_t line;  // 0: passes
    } kCases[] = {
        {"at the limit", kLimitDeep, 0},
        {"one deeper, found at the line of its tag", Nested(kMaxXmlNesting + 1), kMaxXmlNesting + 2},
        {"150,000 deep", Nested(150000), kMaxXmlNesting + 2},
        {"attributes with quoted > and /", Nested(kMaxXmlNesting + 1, "<a b=\"1>2\" c='/'>"),
         kMaxXmlNesting + 2},
        {"empty elements", Nested(kMaxXmlNesting + 1, "<a/>", "") + Nested(kMaxXmlNesting, "<b x='1' />", ""),
         0},
        {"siblings, each closed", std::string(100000, 'x') + Nested(1, "<a>", "</a>") + "\n<a></a><a></a>",
         0},
        {"tags in a comment", "<!--" + Nested(kMaxXmlNesting + 1) + "-->", 0},
        {"tags in CDATA", "<r><![CDATA[" + Nested(kMaxXmlNesting + 1) + "]]></r>", 0},
        {"tags in a processing instruction", "<?pi " + Nested(kMaxXmlNesting + 1, "<a>", "</a>", "") + "?>",
         0},
        {"a declaration with an internal part",
         "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e \"<a>\">]>\n" + kLimitDeep, 0},
        {"lines inside skipped parts are counted", "<!--\n\n-->" + Nested(kMaxXmlNesting + 1),
         kMaxXmlNesting + 4},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LineNestedTooDeep(c.xml), c.line);
    }
}
