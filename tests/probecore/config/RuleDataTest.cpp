/*
 * Checks the filter rule kinds: how a tree of rules is cloned and owned, how typed addresses and
 * patterns are parsed, and how a rule is summed up as text. Most tests are tables of cases, where
 * an empty result stands for refused input or a value with no text. Rules are handed around as raw
 * pointers: a parent owns the children added to it, and a caller owns what Clone returns, so the
 * tests wrap those in unique_ptr.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "probecore/include/RuleData.h"

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error; zero bytes are
// kept too, as the string is built byte by byte.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// Writes two digits and a blank for each byte, so expected texts end in a blank ("0D 0A "). The
// loop variable is unsigned on purpose: as a negative char, 0xC1 would be widened and no longer
// print as two digits.
std::string Hex(const std::string& bytes) {
    std::string text;
    char pair[4];
    for (unsigned char c : bytes) {
        snprintf(pair, sizeof pair, "%02X ", c);
        text += pair;
    }
    return text;
}

}  // namespace

TEST(RuleDataTest, CloneIsDeepOrBare) {
    // Builds three levels, protocol over port over length, so that a clone copying only the first
    // level of children is caught.
    auto root = std::make_unique<RuleDataProto>();
    root->SetNot(true);
    root->SetProtoValue(0x0800);
    auto* child = new RuleDataPort;
    child->SetPorts1(PORT_LIST, "80");
    child->AddChildRule(new RuleDataLength);
    root->AddChildRule(child);
    root->AddChildRule(nullptr);  // ignored

    // The bare clone keeps the rule's own fields, the negation included, and drops the children.
    std::unique_ptr<RuleData> bare(root->Clone(false));
    EXPECT_EQ(bare->GetType(), RULE_PROTOCOL);
    EXPECT_TRUE(bare->IsNot());
    EXPECT_EQ(static_cast<RuleDataProto*>(bare.get())->GetProtoValue(), 0x0800u);
    EXPECT_TRUE(bare->GetChildRules().empty());

    std::unique_ptr<RuleData> deep(root->Clone(true));
    // One child, not two: the null added above was not stored.
    ASSERT_EQ(deep->GetChildRules().size(), 1u);
    RuleData* copied = deep->GetChildRules()[0];
    EXPECT_NE(copied, child);
    EXPECT_EQ(copied->GetType(), RULE_PORT);
    EXPECT_EQ(static_cast<RuleDataPort*>(copied)->GetPorts1(), "80");
    ASSERT_EQ(copied->GetChildRules().size(), 1u);
    // The grandchild must be a new object as well; sharing it would free it twice.
    EXPECT_NE(copied->GetChildRules()[0], child->GetChildRules()[0]);

    // The copy lives on alone.
    root.reset();
    EXPECT_EQ(deep->GetSummary(), L"EthII - IP");
}

TEST(RuleDataTest, ClearChildRulesHandsTheChildrenOver) {
    RuleDataError parent;
    auto* child = new RuleDataError;
    parent.AddChildRule(child);
    // Empties the list without deleting, unlike the parent's destructor, so whoever calls it has
    // to keep the pointers first.
    parent.ClearChildRules();
    EXPECT_TRUE(parent.GetChildRules().empty());
    delete child;  // ours now; a second delete by the parent would show under the sanitizer
}

TEST(RuleDataTest, KindsNameThemselves) {
    // Built in the order of the RuleType values, because the loop casts the index to the type; a
    // new kind has to go at the matching place here and in the names below.
    const std::vector<std::unique_ptr<RuleData>> rules = [] {
        std::vector<std::unique_ptr<RuleData>> all;
        all.emplace_back(new RuleDataAddress);
        all.emplace_back(new RuleDataPort);
        all.emplace_back(new RuleDataProto);
        all.emplace_back(new RuleDataLength);
        all.emplace_back(new RuleDataPattern);
        all.emplace_back(new RuleDataValue);
        all.emplace_back(new RuleDataError);
        return all;
    }();
    const wchar_t* names[] = {L"Address", L"Port", L"Protocol", L"Length", L"Pattern", L"Value", L"Error"};
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(rules[i]->GetType(), static_cast<RuleType>(i));
        EXPECT_STREQ(rules[i]->GetName(), names[i]);
        std::unique_ptr<RuleData> copy(rules[i]->Clone(true));
        EXPECT_EQ(copy->GetType(), rules[i]->GetType());
    }
}

TEST(RuleDataTest, AddressTextsParseStrictly) {
    struct Case {
        AddressType type;
        const char* text;
        const char* expected;  // "" for the empty address
    };
    // The whole text has to fit the form. Pairs of a MAC address may have one digit and are
    // written back with two, in lower case and with colons, so "0-1A-2b-3-4-ff" gives
    // "00:1a:2b:03:04:ff".
    const Case cases[] = {
        {ADDRESS_MAC, "00:1a:2B:3c:4d:5e", "00:1a:2b:3c:4d:5e"},
        {ADDRESS_MAC, "0-1A-2b-3-4-ff", "00:1a:2b:03:04:ff"},
        {ADDRESS_MAC, " 00:11:22:33:44:55 ", "00:11:22:33:44:55"},
        {ADDRESS_MAC, "00:11:22:33:44", ""},        // five pairs
        {ADDRESS_MAC, "00:11:22-33:44:55", ""},     // mixed separators
        {ADDRESS_MAC, "100:11:22:33:44:55", ""},    // above 0xFF
        {ADDRESS_MAC, "00:11:22:33:44:55:66", ""},  // trailing junk
        {ADDRESS_MAC, "00:11:22:33:44:5g", ""},
        {ADDRESS_MAC, "192.168.0.1", ""},
        {ADDRESS_IPV4, "192.168.0.1", "192.168.0.1"},
        {ADDRESS_IPV4, "10.0.0.255", "10.0.0.255"},
        {ADDRESS_IPV4, "10.0.0.256", ""},  // was cut to its low byte
        {ADDRESS_IPV4, "10.0.0.1x", ""},   // was read as 10.0.0.1
        {ADDRESS_IPV4, "10.0.0.1.5", ""},
        {ADDRESS_IPV4, "10.0.0", ""},
        {ADDRESS_IPV4, "10..0.1", ""},
        {ADDRESS_IPV4, "-1.0.0.1", ""},
        {ADDRESS_IPV4, "", ""},
        {ADDRESS_NONE, "10.0.0.1", ""},
    };
    for (const Case& c : cases) {
        const Address address = RuleDataAddress::ParseAddress(c.type, c.text);
        EXPECT_EQ(address.ToString(), c.expected) << c.text;
        // Ties the two signs of failure together: the kind is NONE exactly when the text is empty.
        EXPECT_EQ(address.kind == Address::NONE, *c.expected == '\0') << c.text;
    }
}

TEST(RuleDataTest, Summaries) {
    struct Case {
        const char* what;
        std::function<RuleData*()> make;
        const wchar_t* summary;
    };
    auto address = [](PairDirection direction, AddressType type2, const char* second) {
        auto* rule = new RuleDataAddress;
        rule->SetAddress1(ADDRESS_IPV4, "10.0.0.1");
        rule->SetAddress2(type2, second);
        rule->SetDirection(direction);
        return rule;
    };
    auto port = [](PairDirection direction, PortType type2) {
        auto* rule = new RuleDataPort;
        rule->SetPorts1(PORT_LIST, "80,8080");
        // The second text is set whatever the type is; with PORT_ANY the summary must ignore it
        // and say "Any".
        rule->SetPorts2(type2, "1024-65535");
        rule->SetDirection(direction);
        return rule;
    };
    auto proto = [](ProtocolType type, uint32_t value) {
        auto* rule = new RuleDataProto;
        rule->SetProtoType(type);
        rule->SetProtoValue(value);
        return rule;
    };
    // Zero stands for no bound on that side, so (0, 60) reads "<=60" and (0, 0) gives no text.
    auto length = [](uint32_t low, uint32_t high) {
        auto* rule = new RuleDataLength;
        rule->SetMinLength(low);
        rule->SetMaxLength(high);
        return rule;
    };
    auto value = [](int32_t width, OffsetFrom from, int32_t offset, uint64_t mask, Operator op, uint64_t v,
                    bool isSigned, bool hex) {
        auto* rule = new RuleDataValue;
        rule->SetFormat(width, mask, isSigned, true);
        rule->SetOffset(from, offset);
        rule->SetOptorValue(op, v, hex);
        return rule;
    };
    auto errors = [](uint32_t mask) {
        auto* rule = new RuleDataError;
        rule->SetErrors(mask);
        return rule;
    };
    // Sets no second address, which therefore reads "Any", and types dashes that come back as
    // colons.
    auto mac = [] {
        auto* rule = new RuleDataAddress;
        rule->SetAddress1(ADDRESS_MAC, "ff-ff-ff-ff-ff-ff");
        rule->SetDirection(PAIR_SECOND_TO_FIRST);
        return rule;
    };
    // Values outside the enums are cast in on purpose, as a stored rule could hold them. An
    // unknown direction empties the summary, but an unknown base or operator only drops its own
    // part: "F" without a letter, "&0x1" for the mask, no operator, then the value 1, giving
    // "F&0x11". Only the low 16 bits of an Ethernet type count, so 0x10800 reads as 0x0800, IP.
    // Error mask 0x41 has bits 0 and 6 and gives "C,S", so the letters do not follow the bit
    // order.
    const Case cases[] = {
        {"address either way", [&] { return address(PAIR_EITHER, ADDRESS_IPV4, "10.0.0.2"); },
         L"10.0.0.1 <-> 10.0.0.2"},
        {"address forward", [&] { return address(PAIR_FIRST_TO_SECOND, ADDRESS_IPV4, "10.0.0.2"); },
         L"10.0.0.1 -> 10.0.0.2"},
        {"address any second", [&] { return address(PAIR_SECOND_TO_FIRST, ADDRESS_NONE, "10.0.0.2"); },
         L"10.0.0.1 <- Any"},
        {"address bad second", [&] { return address(PAIR_EITHER, ADDRESS_IPV4, "10.0.0.300"); },
         L"10.0.0.1 <-> Any"},
        {"address bad direction", [&] { return address(PairDirection(3), ADDRESS_IPV4, "10.0.0.2"); }, L""},
        {"address mac", mac, L"ff:ff:ff:ff:ff:ff <- Any"},
        {"ports", [&] { return port(PAIR_EITHER, PORT_RANGE); }, L"80,8080 <-> 1024-65535"},
        {"ports any second", [&] { return port(PAIR_FIRST_TO_SECOND, PORT_ANY); }, L"80,8080 -> Any"},
        {"ports bad direction", [&] { return port(PairDirection(-1), PORT_ANY); }, L""},
        {"ethernet type", [&] { return proto(PROTOCOL_ETHERNET, 0x0806); }, L"EthII - ARP"},
        {"ethernet low bits", [&] { return proto(PROTOCOL_ETHERNET, 0x10800); }, L"EthII - IP"},
        {"ethernet unnamed", [&] { return proto(PROTOCOL_ETHERNET, 0x88B5); }, L"EthII - 0x88B5"},
        {"ip protocol", [&] { return proto(PROTOCOL_IPV4, 17); }, L"IPv4 - UDP"},
        {"ip unnamed", [&] { return proto(PROTOCOL_IPV4, 254); }, L"IPv4 - 254"},
        {"other protocol type", [&] { return proto(ProtocolType(2), 6); }, L""},
        {"length both", [&] { return length(64, 1518); }, L">=64 & <=1518"},
        {"length max", [&] { return length(0, 60); }, L"<=60"},
        {"length min", [&] { return length(1519, 0); }, L">=1519"},
        {"length none", [&] { return length(0, 0); }, L""},
        {"value default", [] { return new RuleDataValue; }, L"FP&0xFF = 0"},
        {"value transport", [&] { return value(2, FROM_TRANSPORT, 12, 0xFFFF, OP_EQUAL, 80, false, false); },
         L"(FT+12)&0xFFFF = 80"},
        {"value hex", [&] { return value(2, FROM_FRAME, 12, 0xFFFF, OP_NOT_EQUAL, 0x800, false, true); },
         L"(FP+12)&0xFFFF != 0x800"},
        {"value signed",
         [&] { return value(4, FROM_NETWORK, 0, 0xFFFFFFFF, OP_LESS, uint64_t(-1), true, false); },
         L"FI&0xFFFFFFFF < -1"},
        {"value unsigned",
         [&] { return value(8, FROM_APPLICATION, 0, ~0ull, OP_GREATER_EQUAL, ~0ull, false, false); },
         L"FA&0xFFFFFFFFFFFFFFFF >= 18446744073709551615"},
        {"value negative offset",
         [&] { return value(1, FROM_TRANSPORT, -4, 0xF0, OP_GREATER, 5, false, false); }, L"(FT-4)&0xF0 > 5"},
        {"value odd base and operator",
         [&] { return value(1, OffsetFrom(7), 0, 1, Operator(6), 1, false, false); }, L"F&0x11"},
        {"errors none", [&] { return errors(0); }, L""},
        {"errors symbol last", [&] { return errors(0x41); }, L"C,S"},
        {"errors all", [&] { return errors(0xFF); }, L"C,A,R,F,O,J,V,S"},
    };
    for (const Case& c : cases) {
        // Each rule is made only when its case runs and is freed at the end of the pass.
        std::unique_ptr<RuleData> rule(c.make());
        EXPECT_EQ(rule->GetSummary(), c.summary) << c.what;
    }
}

TEST(RuleDataTest, ValueTexts) {
    RuleDataValue rule;
    // The value is kept as 64 unsigned bits, so -2 reads as 2^64 - 2 until the format is set to
    // signed.
    rule.SetOptorValue(OP_EQUAL, uint64_t(-2), false);
    EXPECT_EQ(rule.GetValueStr(), L"18446744073709551614");
    // Only the signedness changes the text: the width of 1 and the mask 0xFF do not cut the value,
    // as 0xABCDEF below also shows.
    rule.SetFormat(1, 0xFF, true, false);
    EXPECT_EQ(rule.GetValueStr(), L"-2");
    rule.SetOptorValue(OP_EQUAL, 0xABCDEF, true);
    EXPECT_EQ(rule.GetValueStr(), L"0xABCDEF");
    // The blanks around each sign belong to the table, since the summaries join mask, operator and
    // value without adding their own.
    const wchar_t* operators[] = {L" = ", L" != ", L" < ", L" <= ", L" > ", L" >= "};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(RuleDataValue::OPERATORS[i], operators[i]);
    }
}

TEST(RuleDataTest, PatternTexts) {
    struct Case {
        const char* text;
        TextEncode encode;
        std::string bytes;  // empty: a syntax error (or an empty text)
    };
    // Text between bars is hex, the rest is literal. "|4142||43|" is two groups and gives ABC,
    // while "||" alone is an empty group and an error. In EBCDIC only the literal text is
    // converted, one byte for each character: the accented letter is the two bytes C3 A9 in UTF-8
    // but the single byte 0x51 here. An error anywhere yields no bytes at all, not the part read
    // so far.
    const Case cases[] = {
        {"GET |0d 0a|", ENCODE_ASCII, Bytes({0x47, 0x45, 0x54, 0x20, 0x0D, 0x0A})},
        {"a\\|b", ENCODE_ASCII, "a|b"},
        {"a\\\\b", ENCODE_ASCII, "a\\b"},
        {"|0 d|", ENCODE_ASCII, Bytes({0x0D})},  // a blank between the digits of a pair
        {"|4142||43|", ENCODE_ASCII, "ABC"},     // groups back to back
        {"|41|x|42|", ENCODE_ASCII, "AxB"},
        {"|FFfe|", ENCODE_ASCII, Bytes({0xFF, 0xFE})},
        {"", ENCODE_ASCII, ""},
        {"|0d0|", ENCODE_ASCII, ""},   // odd digits
        {"|0g|", ENCODE_ASCII, ""},    // not hex
        {"||", ENCODE_ASCII, ""},      // empty group
        {"ab\\", ENCODE_ASCII, ""},    // ends in an escape
        {"|0d", ENCODE_ASCII, ""},     // never closed
        {"a\\b", ENCODE_ASCII, ""},    // escapes only \ and |
        {"|0\\d|", ENCODE_ASCII, ""},  // no escape in a group
        {"A", ENCODE_EBCDIC, Bytes({0xC1})},
        {"A|41|\\|\\\\", ENCODE_EBCDIC, Bytes({0xC1, 0x41, 0x7C, 0x5C})},  // pairs and escapes stay ASCII
        // Code page 037 of the code points, not of their UTF-8 bytes.
        {"Hello, World!", ENCODE_EBCDIC,
         Bytes({0xC8, 0x85, 0x93, 0x93, 0x96, 0x6B, 0x40, 0xE6, 0x96, 0x99, 0x93, 0x84, 0x5A})},
        {"caf\xC3\xA9", ENCODE_EBCDIC, Bytes({0x83, 0x81, 0x86, 0x51})},
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", ENCODE_EBCDIC, Bytes({0x63, 0xEC, 0xFC, 0x59})},
        {"caf\xC3\xA9", ENCODE_ASCII, Bytes({0x63, 0x61, 0x66, 0xC3, 0xA9})},
        {"5 \xE2\x82\xAC", ENCODE_EBCDIC, ""},  // past U+00FF: no EBCDIC byte
        {"caf\xE9", ENCODE_EBCDIC, ""},           // not UTF-8
        {"|c3 a9|", ENCODE_EBCDIC, Bytes({0xC3, 0xA9})},
    };
    for (const Case& c : cases) {
        // Compared as hex so that a failure shows unprintable bytes readably.
        EXPECT_EQ(Hex(RuleDataPattern::ParsePattern(c.text, c.encode)), Hex(c.bytes)) << c.text;
    }
    EXPECT_EQ(RuleDataPattern::TextConvert('A', ENCODE_ASCII), 'A');
    EXPECT_EQ(RuleDataPattern::TextConvert('A', ENCODE_EBCDIC), '\xC1');
}

TEST(RuleDataTest, PreparePatternFollowsTheType) {
    RuleDataPattern rule;
    // A hex pattern is digits throughout, without bars, and the encoding does not touch it: EBCDIC
    // is passed but the bytes stay 0D 0A. The last argument means ignoring case, so true makes
    // IsCaseSensitive false.
    rule.SetPattern(PATTERN_HEX, L"0d 0a", ENCODE_EBCDIC, true);
    EXPECT_EQ(Hex(rule.PreparePattern()), "0D 0A ");
    EXPECT_FALSE(rule.IsCaseSensitive());
    rule.SetPattern(PATTERN_TEXT, L"Gr\u00fc\u00df", ENCODE_ASCII, false);
    EXPECT_EQ(rule.PreparePattern(), "Gr\xc3\xbc\xc3\x9f");  // typed text goes out as UTF-8
    EXPECT_EQ(rule.GetSummary(), L"Gr\u00fc\u00df");
    rule.SetPattern(PATTERN_TEXT, L"caf\u00e9", ENCODE_EBCDIC, false);
    EXPECT_EQ(Hex(rule.PreparePattern()), "83 81 86 51 ");
    // A type outside the enum gives no bytes, the same result as a syntax error.
    rule.SetPattern(PatternType(2), L"abc", ENCODE_ASCII, false);
    EXPECT_EQ(rule.PreparePattern(), "");
}
