// The rule dialogs' forms without a window: what each accepts, refuses (with the
// exact message and the field that gets the focus) and writes into its rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "basekit/ProtoTypeResolver.h"
#include "gui/filters/RuleForms.h"

namespace {

// The outcome a table row expects from a form's Check. A row written as {nullptr} is accepted and
// its field is not looked at. A row that gives just a message expects field 0, the first control.
struct Expect {
    const char* message;  // null: accepted
    int field = 0;
};

// Compares the result of Check with a row. Check returns an empty optional when the form is
// accepted, otherwise the message and the number of the field to focus. The row text is added to
// failures so that a table entry can be found.
void ExpectCheck(const RuleCheck& check, const Expect& expect, const std::string& row) {
    if (expect.message == nullptr) {
        // The message is read only when the expectation fails, which is when the optional holds a
        // value, so accepted rows do not dereference an empty one.
        EXPECT_FALSE(check.has_value()) << row << ": refused with " << check->message;
        return;
    }
    // ASSERT leaves this helper but not the calling loop. It protects the two dereferences below
    // and lets the remaining rows run.
    ASSERT_TRUE(check.has_value()) << row << ": accepted";
    EXPECT_EQ(check->message, wxString::FromUTF8(expect.message)) << row;
    EXPECT_EQ(check->field, expect.field) << row;
}

TEST(AddressRuleForm, NewRuleAcceptedUnchanged) {
    AddressRuleForm form;
    EXPECT_FALSE(form.Check());
    RuleDataAddress rule;
    form.Store(rule);
    EXPECT_EQ(rule.GetDirection(), PAIR_EITHER);
    EXPECT_EQ(rule.GetAddressType1(), ADDRESS_MAC);
    EXPECT_EQ(rule.GetAddress1(), "00:00:00:00:00:00");
    // A new form means "any" for the second address. That is stored as the type ADDRESS_NONE,
    // while the field's default text is still written beside it.
    EXPECT_EQ(rule.GetAddressType2(), ADDRESS_NONE);
    EXPECT_EQ(rule.GetAddress2(), "00:00:00:00:00:00");
}

TEST(AddressRuleForm, ChecksBothAddressesOfTheChosenType) {
    struct Case {
        int type;
        const char* address1;
        const char* address2;
        bool any;
        Expect expect;
    };
    const Case cases[] = {
        {AddressRuleForm::TYPE_MAC, "00:1b:21:3a:4f:9c", "x", true, {nullptr}},  // any: the second is not checked
        {AddressRuleForm::TYPE_MAC, "00-1B-21-3A-4F-9C", "00:11:22:33:44:55", false, {nullptr}},
        {AddressRuleForm::TYPE_MAC, "00:1b-21:3a:4f:9c", "x", true, {"Address format invalid!", 0}},
        {AddressRuleForm::TYPE_MAC, "00:11:22:33:44:55", "0:11:22:33:44:55", false, {"Address format invalid!", 1}},
        {AddressRuleForm::TYPE_IPV4, "192.168.0.1", "10.0.0.255", false, {nullptr}},
        {AddressRuleForm::TYPE_IPV4, "192.168.0.256", "", true, {"Address format invalid!", 0}},
        {AddressRuleForm::TYPE_IPV4, "10.0.0.1", "10.0.0", false, {"Address format invalid!", 1}},
        {AddressRuleForm::TYPE_IPV4, "00:11:22:33:44:55", "", true, {"Address format invalid!", 0}},
    };
    for (const Case& c : cases) {
        AddressRuleForm form;
        // Has to come before the texts are set, because choosing a type overwrites both address
        // fields with that type's default.
        form.ChooseType(c.type);
        form.address1 = c.address1;
        form.address2 = c.address2;
        form.anyAddress = c.any;
        ExpectCheck(form.Check(), c.expect, std::string(c.address1) + " / " + c.address2);
    }
}

TEST(AddressRuleForm, ChoosingATypePutsItsDefaultTextIntoBothFields) {
    AddressRuleForm form;
    form.address1 = "00:11:22:33:44:55";
    form.ChooseType(AddressRuleForm::TYPE_IPV4);
    // The MAC typed above is dropped, not converted, so an address of the old type cannot stay
    // behind under the new one.
    EXPECT_EQ(form.address1, "0.0.0.0");
    EXPECT_EQ(form.address2, "0.0.0.0");
    form.ChooseType(AddressRuleForm::TYPE_MAC);
    EXPECT_EQ(form.address1, "00:00:00:00:00:00");

    form.ChooseType(AddressRuleForm::TYPE_IPV4);
    form.address1 = "10.1.2.3";
    form.address2 = "10.9.9.9";
    form.anyAddress = false;
    form.direction = PAIR_SECOND_TO_FIRST;
    RuleDataAddress rule;
    form.Store(rule);
    EXPECT_EQ(rule.GetAddressType1(), ADDRESS_IPV4);
    // There is one type choice for both addresses. Once "any" is off, the second address takes the
    // type of the first.
    EXPECT_EQ(rule.GetAddressType2(), ADDRESS_IPV4);
    EXPECT_EQ(rule.GetAddress2(), "10.9.9.9");
    EXPECT_EQ(rule.GetDirection(), PAIR_SECOND_TO_FIRST);
    // Reopened: the same form.
    const AddressRuleForm reopened(rule);
    EXPECT_EQ(reopened.typeIndex, AddressRuleForm::TYPE_IPV4);
    EXPECT_FALSE(reopened.anyAddress);
    EXPECT_EQ(reopened.address1, "10.1.2.3");
    // The extra entry exists for stored types the form cannot edit, and IPv4 is not one of them.
    EXPECT_FALSE(reopened.HasKeptEntry());
}

TEST(AddressRuleForm, AnIpv6RuleFromAFileIsKeptAsItIs) {
    RuleDataAddress rule;
    rule.SetDirection(PAIR_FIRST_TO_SECOND);
    // Type 3 is not one of the two types the form edits, hence the cast.
    rule.SetAddress1(static_cast<AddressType>(3), "fe80::1");
    rule.SetAddress2(ADDRESS_NONE, "");
    AddressRuleForm form(rule);
    ASSERT_TRUE(form.HasKeptEntry());
    EXPECT_EQ(form.typeIndex, AddressRuleForm::TYPE_KEPT) << "never an index past the two editable types";
    EXPECT_EQ(form.KeptEntryText(), "IPv6 Address");
    // No pattern is offered for this entry, and Check below accepts the text although it is
    // neither a MAC nor an IPv4 address.
    EXPECT_TRUE(form.AddressRegex().empty());
    EXPECT_FALSE(form.Check());
    // Storing over the same rule must leave its type, text and direction alone, so pressing OK on
    // such a rule does no damage.
    form.Store(rule);
    EXPECT_EQ(rule.GetAddressType1(), 3);
    EXPECT_EQ(rule.GetAddress1(), "fe80::1");
    EXPECT_EQ(rule.GetAddressType2(), ADDRESS_NONE);
    EXPECT_EQ(rule.GetDirection(), PAIR_FIRST_TO_SECOND);

    // Switched to IPv4 it is edited as one; back on its own entry it is the stored rule again.
    form.ChooseType(AddressRuleForm::TYPE_IPV4);
    EXPECT_EQ(form.address1, "0.0.0.0");
    form.ChooseType(AddressRuleForm::TYPE_KEPT);
    EXPECT_EQ(form.address1, "fe80::1");
}

TEST(AddressRuleForm, AStoredDirectionOutOfRangeShowsBothDirections) {
    RuleDataAddress rule;
    rule.SetAddress1(ADDRESS_MAC, "00:00:00:00:00:01");
    rule.SetDirection(static_cast<PairDirection>(7));
    // A direction of 7 matches no choice in the form, so it falls back to both directions instead
    // of being carried along.
    EXPECT_EQ(AddressRuleForm(rule).direction, PAIR_EITHER);
}

TEST(PortRuleForm, AcceptsListsAndRangesAndRefusesTheRest) {
    struct Case {
        const char* ports1;
        const char* ports2;
        bool any;
        Expect expect;
    };
    // A port is 1 to 65535 without a leading zero, so 0, 65536 and 080 all fail. Lists take commas
    // without blanks, and a range cannot be combined with a list. An empty first text is refused,
    // while the second text matters only when "any port" is off.
    const Case cases[] = {
        {"80", "", true, {nullptr}},
        {"80,443,8080", "1024-2048", false, {nullptr}},
        {"", "", true, {"Port format invalid!", 0}},
        {"0", "", true, {"Port format invalid!", 0}},
        {"65536", "", true, {"Port format invalid!", 0}},
        {"080", "", true, {"Port format invalid!", 0}},
        {"80, 443", "", true, {"Port format invalid!", 0}},
        {"80-90,100", "", true, {"Port format invalid!", 0}},
        {"80", "80, 443", false, {"Port format invalid!", 1}},
        {"80", "garbage", true, {nullptr}},  // any port: the second text is not checked
    };
    for (const Case& c : cases) {
        PortRuleForm form;
        form.ports1 = c.ports1;
        form.ports2 = c.ports2;
        form.anyPort = c.any;
        ExpectCheck(form.Check(), c.expect, std::string(c.ports1) + " / " + c.ports2);
    }
}

TEST(PortRuleForm, StoresEachTextWithItsType) {
    PortRuleForm form;
    form.ports1 = "1024-2048";
    form.ports2 = "80,443";
    form.anyPort = false;
    form.direction = PAIR_FIRST_TO_SECOND;
    RuleDataPort rule;
    form.Store(rule);
    // The type follows from the text: a dash makes a range, while a comma list or a single port
    // makes a list.
    EXPECT_EQ(rule.GetPortType1(), PORT_RANGE);
    EXPECT_EQ(rule.GetPorts1(), "1024-2048");
    EXPECT_EQ(rule.GetPortType2(), PORT_LIST);
    EXPECT_EQ(rule.GetPorts2(), "80,443");
    EXPECT_EQ(rule.GetDirection(), PAIR_FIRST_TO_SECOND);

    // Text typed before "Any port" stays and is stored with type 0.
    form.ports1 = "80";
    form.ports2 = "8080";
    form.anyPort = true;
    // Stored into the rule that already holds a range and a second list, so both types must be
    // replaced along with the texts.
    form.Store(rule);
    EXPECT_EQ(rule.GetPortType1(), PORT_LIST);
    EXPECT_EQ(rule.GetPortType2(), PORT_ANY);
    EXPECT_EQ(rule.GetPorts2(), "8080");
    const PortRuleForm reopened(rule);
    // Read back from the stored type, not from the text being empty. That is why 8080 can survive
    // beside it.
    EXPECT_TRUE(reopened.anyPort);
    EXPECT_EQ(reopened.ports2, "8080");
}

TEST(ProtoRuleForm, ValueTextsAndNames) {
    struct Case {
        const char* text;
        Expect expect;
    };
    // Accepted is a lower-case 0x followed by one to four hex digits of either case. That keeps
    // values within 16 bits: 0xffFF is the largest, and 0x12345 has a digit too many.
    const Case cases[] = {
        {"0x0800", {nullptr}},    {"0x6", {nullptr}},       {"0xffFF", {nullptr}},
        {"0x", {"Value format invalid!"}},   {"0X0800", {"Value format invalid!"}},
        {"0x12345", {"Value format invalid!"}}, {"800", {"Value format invalid!"}},
        {"0x08 00", {"Value format invalid!"}}, {"", {"Value format invalid!"}},
    };
    for (const Case& c : cases) {
        ProtoRuleForm form;
        form.valueText = c.text;
        ExpectCheck(form.Check(), c.expect, c.text);
    }
    // The name is looked up from raw text that may be half typed, so text without valid digits has
    // to give a name as well instead of failing.
    EXPECT_EQ(ProtoRuleForm::NameOf(PROTOCOL_ETHERNET, "0x"), "Error");
    EXPECT_EQ(ProtoRuleForm::NameOf(PROTOCOL_ETHERNET, "0xzz"), "Error");
    const ProtoTypeResolver& names = ProtoTypeResolver::Instance();
    // Stops the test if the table has no entry, because the comparison below builds a string from
    // this pointer.
    ASSERT_NE(names.GetEthTypeName(0x0800), nullptr);
    EXPECT_EQ(ProtoRuleForm::NameOf(PROTOCOL_ETHERNET, "0x0800"), wxString::FromUTF8(names.GetEthTypeName(0x0800)));
    EXPECT_EQ(ProtoRuleForm::NameOf(PROTOCOL_IPV4, "0x0006"), wxString::FromUTF8(names.GetIpProtoName(6)));
    // The same value read from the other table.
    EXPECT_NE(ProtoRuleForm::NameOf(PROTOCOL_IPV4, "0x0800"), ProtoRuleForm::NameOf(PROTOCOL_ETHERNET, "0x0800"));
}

TEST(ProtoRuleForm, AStoredRuleShowsInAFormItsCheckAccepts) {
    RuleDataProto rule;
    rule.SetProtoType(PROTOCOL_IPV4);
    rule.SetProtoValue(6);
    ProtoRuleForm form(rule);
    EXPECT_EQ(form.protoType, PROTOCOL_IPV4);
    // Shown with four digits, so 6 becomes 0x0006. The check would also accept the shorter 0x6.
    EXPECT_EQ(form.valueText, "0x0006");
    // A value above 16 bits (from a file) shows masked, so OK on it is accepted.
    rule.SetProtoValue(0x12345);
    // Keeps the low 16 bits: 0x12345 & 0xFFFF = 0x2345. Shown in full it would have five digits,
    // which the form's own check refuses.
    form = ProtoRuleForm(rule);
    EXPECT_EQ(form.valueText, "0x2345");
    EXPECT_FALSE(form.Check());
    form.Store(rule);
    // The bits above 16 are gone from the rule once the form has been stored.
    EXPECT_EQ(rule.GetProtoValue(), 0x2345u);

    RuleDataProto fresh;
    ProtoRuleForm defaults;
    defaults.Store(fresh);
    EXPECT_EQ(fresh.GetProtoType(), PROTOCOL_ETHERNET);
    EXPECT_EQ(fresh.GetProtoValue(), 0u);
}

TEST(PatternRuleForm, TextAndHexPatterns) {
    struct Case {
        int type;
        int encoding;
        std::string text;
        Expect expect;
    };
    // In text patterns, bars enclose hex bytes, so a|41 42|b means a, 0x41, 0x42, b. An unclosed
    // pair, an empty pair or half a byte is refused. A backslash may precede a backslash or a bar,
    // and nothing else. The limit is 200 characters. Hex patterns are two-digit bytes separated by
    // one blank, and bars have no meaning there.
    const Case cases[] = {
        {PATTERN_TEXT, ENCODE_ASCII, "GET", {nullptr}},
        {PATTERN_TEXT, ENCODE_ASCII, "a|41 42|b", {nullptr}},
        {PATTERN_TEXT, ENCODE_ASCII, "\\\\", {nullptr}},
        {PATTERN_TEXT, ENCODE_ASCII, "\\|", {nullptr}},
        {PATTERN_TEXT, ENCODE_ASCII, "a|4|", {"Pattern format invalid!", 0}},
        {PATTERN_TEXT, ENCODE_ASCII, "a|41", {"Pattern format invalid!", 0}},
        {PATTERN_TEXT, ENCODE_ASCII, "\\x", {"Pattern format invalid!", 0}},
        {PATTERN_TEXT, ENCODE_ASCII, "abc\\", {"Pattern format invalid!", 0}},
        {PATTERN_TEXT, ENCODE_ASCII, "||", {"Pattern format invalid!", 0}},
        {PATTERN_TEXT, ENCODE_ASCII, "", {"Pattern format invalid!", 0}},
        {PATTERN_TEXT, ENCODE_ASCII, std::string(200, 'x'), {nullptr}},
        {PATTERN_TEXT, ENCODE_ASCII, std::string(201, 'x'), {"Pattern format invalid!", 0}},
        // Checked in the encoding the engine matches: EBCDIC has no byte for U+20AC.
        {PATTERN_TEXT, ENCODE_ASCII, "price \xE2\x82\xAC", {nullptr}},
        {PATTERN_TEXT, ENCODE_EBCDIC, "price \xE2\x82\xAC", {"Pattern format invalid!", 0}},
        {PATTERN_TEXT, ENCODE_EBCDIC, "caf\xC3\xA9", {nullptr}},
        {PATTERN_HEX, ENCODE_ASCII, "47 45 54", {nullptr}},
        {PATTERN_HEX, ENCODE_ASCII, "474554", {"Pattern format invalid!", 0}},
        {PATTERN_HEX, ENCODE_ASCII, "47 4", {"Pattern format invalid!", 0}},
        {PATTERN_HEX, ENCODE_ASCII, "47  45", {"Pattern format invalid!", 0}},
        {PATTERN_HEX, ENCODE_ASCII, "a|41 42|b", {"Pattern format invalid!", 0}},
    };
    for (const Case& c : cases) {
        PatternRuleForm form;
        form.patternType = c.type;
        form.encoding = c.encoding;
        // Decoded as UTF-8, so the three bytes E2 82 AC become one character before the encoding
        // check sees them.
        form.pattern = wxString::FromUTF8(c.text);
        // The label is cut to 20 bytes to keep the 200-character rows from flooding a failure
        // message.
        ExpectCheck(form.Check(), c.expect, c.text.substr(0, 20) + (c.type == PATTERN_HEX ? " (hex)" : ""));
    }
}

TEST(PatternRuleForm, TheSearchWindow) {
    struct Case {
        int start;
        bool endEnabled;
        int end;
        Expect expect;
    };
    // The end must lie strictly after the start, so 10 to 10 is refused and 10 to 11 is the
    // smallest window. With the end switched off its number is ignored, which is why 10 with 3
    // passes. Field 1 is the start offset and field 2 the end offset.
    const Case cases[] = {
        {10, true, 10, {"End offset should bigger than start offset!", 2}},
        {10, true, 9, {"End offset should bigger than start offset!", 2}},
        {10, true, 11, {nullptr}},
        {10, false, 3, {nullptr}},
        {40000, false, 0, {"Start offset should be between 0 and 32,768!", 1}},
        {0, true, 40000, {"End offset should be between 0 and 32,768!", 2}},
    };
    for (const Case& c : cases) {
        PatternRuleForm form;
        // A valid pattern, so that the offsets alone decide the result.
        form.pattern = "GET";
        form.startOffset = c.start;
        form.endEnabled = c.endEnabled;
        form.endOffset = c.end;
        ExpectCheck(form.Check(), c.expect, std::to_string(c.start) + ".." + std::to_string(c.end));
    }
}

TEST(PatternRuleForm, WhatTheRuleReceives) {
    PatternRuleForm form;
    form.pattern = "GET";
    RuleDataPattern rule;
    form.Store(rule);
    EXPECT_EQ(rule.GetPatternType(), PATTERN_TEXT);
    EXPECT_EQ(rule.GetPatternString(), L"GET");
    EXPECT_EQ(rule.GetTextEncode(), ENCODE_ASCII);
    EXPECT_TRUE(rule.IsCaseSensitive());
    EXPECT_EQ(rule.GetOffsetFrom(), FROM_FRAME);
    EXPECT_EQ(rule.GetStartOffset(), 0u);
    // An end of 0 stands for no end offset, as the last check of this test shows from the other
    // side.
    EXPECT_EQ(rule.GetEndOffset(), 0u);

    form.caseSensitive = false;
    form.Store(rule);
    EXPECT_FALSE(rule.IsCaseSensitive());

    // A hex pattern never ignores case; its white space is stored as blanks, which
    // the engine parses to the same bytes the check accepted.
    form.patternType = PATTERN_HEX;
    // The form still has case sensitivity switched off from the step above. The rule must
    // nevertheless come out case sensitive, because this is now a hex pattern.
    form.pattern = "47\t45\n54";
    ASSERT_FALSE(form.Check());
    form.offsetBase = FROM_TRANSPORT;
    form.startOffset = 10;
    form.endEnabled = false;
    // A leftover number behind a cleared check box. It must not reach the rule.
    form.endOffset = 99;
    form.Store(rule);
    EXPECT_EQ(rule.GetPatternString(), L"47 45 54");
    EXPECT_TRUE(rule.IsCaseSensitive());
    // The bytes 47 45 54 are the letters GET, so the tab and line break that became blanks did not
    // change what is matched.
    EXPECT_EQ(rule.PreparePattern(), "GET");
    EXPECT_EQ(rule.GetOffsetFrom(), FROM_TRANSPORT);
    EXPECT_EQ(rule.GetStartOffset(), 10u);
    EXPECT_EQ(rule.GetEndOffset(), 0u) << "a cleared end offset is stored as 0";

    form.endEnabled = true;
    // One more than the start offset of 10, the smallest end the check accepts.
    form.endOffset = 11;
    form.Store(rule);
    EXPECT_EQ(rule.GetEndOffset(), 11u);
    const PatternRuleForm reopened(rule);
    EXPECT_TRUE(reopened.endEnabled);
    EXPECT_EQ(reopened.patternType, PATTERN_HEX);
    // A stored end of 0 reopens with the end switched off, so storing and reopening agree on what
    // 0 means.
    rule.SetOffset(FROM_FRAME, 0, 0);
    EXPECT_FALSE(PatternRuleForm(rule).endEnabled);
}

TEST(LengthRuleForm, Bounds) {
    struct Case {
        bool minOn;
        int64_t min;
        bool maxOn;
        int64_t max;
        Expect expect;
        // The two stored values are compared for accepted rows only. Refused rows leave them at 0.
        uint32_t storedMin;
        uint32_t storedMax;
    };
    // Equal bounds are allowed, and a bound that is switched off is stored as 0 whatever its
    // number says. Because 0 means no bound, a minimum of 0 without a maximum counts as having
    // none and is refused. The 0 to 32,768 range applies to enabled bounds, so the last row passes
    // with a disabled 40000.
    const Case cases[] = {
        {true, 64, true, 1518, {nullptr}, 64, 1518},
        {true, 100, true, 100, {nullptr}, 100, 100},
        {true, 101, true, 100, {"Minimum is greater than maximum!", 1}, 0, 0},
        {true, 60, false, 1518, {nullptr}, 60, 0},
        {false, 60, true, 80, {nullptr}, 0, 80},
        {true, 0, false, 0, {"Neither of the bounds are enabled!", 0}, 0, 0},
        {false, 64, false, 1518, {"Neither of the bounds are enabled!", 0}, 0, 0},
        // A stored bound beyond the controls' range is refused, not cut.
        {true, 40000, false, 0, {"Minimum length should be between 0 and 32,768!", 0}, 0, 0},
        {true, 64, true, 70000, {"Maximum length should be between 0 and 32,768!", 1}, 0, 0},
        {false, 40000, true, 32768, {nullptr}, 0, 32768},
    };
    for (const Case& c : cases) {
        LengthRuleForm form;
        form.minEnabled = c.minOn;
        form.minimum = c.min;
        form.maxEnabled = c.maxOn;
        form.maximum = c.max;
        // A plus marks an enabled bound and a minus a disabled one, so "60+ .. 1518-" is the row
        // with a minimum alone.
        const std::string row = std::to_string(c.min) + (c.minOn ? "+" : "-") + " .. " + std::to_string(c.max) +
                                (c.maxOn ? "+" : "-");
        ExpectCheck(form.Check(), c.expect, row);
        if (c.expect.message == nullptr) {
            RuleDataLength rule;
            form.Store(rule);
            EXPECT_EQ(rule.GetMinLength(), c.storedMin) << row;
            EXPECT_EQ(rule.GetMaxLength(), c.storedMax) << row;
        }
    }
    RuleDataLength stored;
    stored.SetMinLength(40000);
    const LengthRuleForm reopened(stored);
    EXPECT_TRUE(reopened.minEnabled);
    // Shown as stored instead of being clipped to 32,768. The refusal below then tells the user,
    // where clipping would change the rule silently.
    EXPECT_EQ(reopened.minimum, 40000);
    // The maximum was never set on this rule, and the form opens with it switched off.
    EXPECT_FALSE(reopened.maxEnabled);
    EXPECT_TRUE(reopened.Check().has_value());
}

TEST(ErrorRuleForm, Errors) {
    ErrorRuleForm form;
    ExpectCheck(form.Check(), {"Check one error at least!"}, "none");
    form.errors = 0x01 | 0x02;
    EXPECT_FALSE(form.Check());
    RuleDataError rule;
    form.Store(rule);
    EXPECT_EQ(rule.GetErrors(), 0x03u);
    // A stored mask above bit 7 shows its low bits; only they are written back.
    rule.SetErrors(0x1F80);
    const ErrorRuleForm reopened(rule);
    // Eight boxes cover bits 0 to 7, so 0x1F80 & 0xFF leaves 0x80. The bits above are dropped when
    // the form is stored.
    EXPECT_EQ(reopened.errors, 0x80u);
    reopened.Store(rule);
    EXPECT_EQ(rule.GetErrors(), 0x80u);
    // 0x100 has no bit that a box can show. The form opens with nothing checked and is refused
    // like an empty one.
    rule.SetErrors(0x100);
    ExpectCheck(ErrorRuleForm(rule).Check(), {"Check one error at least!"}, "only high bits");
    // The boxes, row by row.
    const char* labels[] = {"CRC", "Runt", "Fragment", "Oversize", "Jabber", "Alignment", "CV", "Symbol"};
    // Follows the order on screen, which is not the order of the bits: Alignment has 0x02 but
    // stands sixth, and CV with 0x80 comes before Symbol with 0x40. Label and bit must stay paired
    // when the rows are rearranged.
    const uint32_t bits[] = {0x01, 0x04, 0x08, 0x10, 0x20, 0x02, 0x80, 0x40};
    for (int i = 0; i < 8; ++i) {
        EXPECT_STREQ(ErrorRuleForm::kBoxes[i].label, labels[i]);
        EXPECT_EQ(ErrorRuleForm::kBoxes[i].bit, bits[i]);
    }
}

TEST(ValueRuleForm, NewRuleAcceptedUnchanged) {
    ValueRuleForm form;
    ASSERT_FALSE(form.Check());
    RuleDataValue rule;
    // Filled with values that differ from the form's defaults, so the checks below fail if Store
    // leaves one of these settings untouched.
    rule.SetFormat(8, 0, true, false);
    rule.SetOptorValue(OP_GREATER, 9, true);
    form.Store(rule);
    EXPECT_EQ(rule.GetLength(), 1);
    EXPECT_FALSE(rule.IsSigned());
    EXPECT_EQ(rule.GetOffsetFrom(), FROM_FRAME);
    EXPECT_EQ(rule.GetOffset(), 0);
    EXPECT_EQ(rule.GetMask(), 0xFFu);
    EXPECT_TRUE(rule.IsBigEndian());
    EXPECT_EQ(rule.GetOperator(), OP_EQUAL);
    EXPECT_EQ(rule.GetValue(), 0u);
    EXPECT_FALSE(rule.IsValueHex());
}

TEST(ValueRuleForm, MasksAndValues) {
    struct Case {
        // An index into kLengths, not a byte count: 0 to 3 stand for 1, 2, 4 and 8 bytes.
        int lengthIndex;
        bool isSigned;
        const char* mask;
        const char* value;
        Expect expect;
        // Negative values are kept as their 64-bit two's complement pattern, so -1 is stored with
        // all bits set whatever the field's length.
        uint64_t stored;
        bool hex;
    };
    // Values pass two stages. The format stage wants decimal digits, or 0x with whole bytes, that
    // fit 64 bits: 0x12345 has an odd digit count and fails. The range stage then applies length
    // and sign, and words its limits in the notation typed. Hex is judged as a bit pattern, so a
    // signed byte takes 0xFF but not 128. For signed 8-byte fields 9223372036854775808 fails the
    // range, while -9223372036854775809 already fails the format.
    const Case cases[] = {
        {0, false, "0xFF", "0", {nullptr}, 0, false},
        {1, false, "0xFFFF", "0x0800", {nullptr}, 0x0800, true},
        {3, false, "0xFFFFFFFFFFFFFFFF", "18446744073709551615", {nullptr}, UINT64_MAX, false},
        {3, true, "0xFF", "-1", {nullptr}, UINT64_MAX, false},   // all bits
        {0, true, "0xFF", "-128", {nullptr}, uint64_t(-128), false},
        {3, true, "0xFF", "-9223372036854775808", {nullptr}, uint64_t(1) << 63, false},
        {0, false, "0xFF", "0x", {"Value format invalid!", 2}, 0, false},
        {0, false, "0xFF", "0X0800", {"Value format invalid!", 2}, 0, false},
        {0, false, "0xFF", "0x12345", {"Value format invalid!", 2}, 0, false},
        {0, false, "0xFF", "-0x10", {"Value format invalid!", 2}, 0, false},
        {0, false, "0xFF", "123456789012345678901", {"Value format invalid!", 2}, 0, false},
        {3, false, "0xFF", "18446744073709551616", {"Value format invalid!", 2}, 0, false},
        // Below the smallest 64-bit integer: refused, never wrapped to 1.
        {3, true, "0xFF", "-18446744073709551615", {"Value format invalid!", 2}, 0, false},
        {3, true, "0xFF", "-9223372036854775809", {"Value format invalid!", 2}, 0, false},
        {0, false, "0x", "0", {"Mask format invalid!", 1}, 0, false},
        {0, false, "0xF", "0", {"Mask format invalid!", 1}, 0, false},
        {0, false, "0X0F", "0", {"Mask format invalid!", 1}, 0, false},
        {0, false, "0x112233445566778899", "0", {"Mask format invalid!", 1}, 0, false},
        // The field's bytes and sign.
        {0, false, "0xFF", "255", {nullptr}, 255, false},
        {0, false, "0xFF", "256", {"The value should be between 0 and 255!", 2}, 0, false},
        {0, false, "0xFF", "-1", {"The value should be between 0 and 255!", 2}, 0, false},
        {0, false, "0xFF", "0x0100", {"The value should be between 0x00 and 0xFF!", 2}, 0, false},
        {0, true, "0xFF", "0xFF", {nullptr}, 0xFF, true},
        {0, true, "0xFF", "127", {nullptr}, 127, false},
        {0, true, "0xFF", "128", {"The value should be between -128 and 127!", 2}, 0, false},
        {0, true, "0xFF", "-129", {"The value should be between -128 and 127!", 2}, 0, false},
        {1, true, "0xFFFF", "-32768", {nullptr}, uint64_t(-32768), false},
        {2, false, "0xFFFFFFFF", "4294967296", {"The value should be between 0 and 4294967295!", 2}, 0, false},
        {3, true, "0xFF", "9223372036854775808",
         {"The value should be between -9223372036854775808 and 9223372036854775807!", 2}, 0, false},
    };
    for (const Case& c : cases) {
        ValueRuleForm form;
        form.lengthIndex = c.lengthIndex;
        form.isSigned = c.isSigned;
        form.maskText = c.mask;
        form.valueText = c.value;
        const std::string row = std::string(c.mask) + " " + c.value;
        ExpectCheck(form.Check(), c.expect, row);
        // A refused form is not stored, so the last two columns of those rows are unused.
        if (c.expect.message == nullptr) {
            RuleDataValue rule;
            form.Store(rule);
            EXPECT_EQ(rule.GetValue(), c.stored) << row;
            EXPECT_EQ(rule.IsValueHex(), c.hex) << row;
            // Goes through the same table as the form, which ties the chosen index to the byte
            // count in the rule.
            EXPECT_EQ(rule.GetLength(), ValueRuleForm::kLengths[c.lengthIndex]) << row;
        }
    }
}

TEST(ValueRuleForm, AStoredRuleReopenedUnchangedIsAccepted) {
    struct Case {
        int length;
        uint64_t mask;
        uint64_t value;
        bool hex;
        bool isSigned;
        const char* maskText;
        const char* valueText;
    };
    // Masks are padded to two digits per byte of the field: 0xFF in 2 bytes shows as 0x00FF, in 4
    // bytes as 0x000000FF. A wider mask is padded to whole bytes, so 0xFFF in 1 byte becomes
    // 0x0FFF. Without padding, a three-digit mask would be refused by the form's own check.
    const Case cases[] = {
        {2, 0xFF, 0x0F, true, false, "0x00FF", "0x0F"},  // hex values pad to whole bytes
        {2, 0xFFFF, 0x800, true, false, "0xFFFF", "0x0800"},
        {1, 0xFFF, 12, false, false, "0x0FFF", "12"},  // a mask wider than the field keeps its digits, padded
        {4, 0xFF, uint64_t(-5), false, true, "0x000000FF", "-5"},
        {8, 0x1, 7, false, false, "0x0000000000000001", "7"},
        {3, 0xFF, 1, false, false, "0xFF", "1"},  // a length outside 1, 2, 4, 8 shows as 1 byte
    };
    for (const Case& c : cases) {
        RuleDataValue rule;
        // The last two arguments are the sign flag and the byte order. False for the latter means
        // little-endian, which is checked again after the round trip.
        rule.SetFormat(c.length, c.mask, c.isSigned, false);
        rule.SetOffset(FROM_APPLICATION, 12);
        rule.SetOptorValue(OP_LESS_EQUAL, c.value, c.hex);
        const ValueRuleForm form(rule);
        EXPECT_EQ(form.maskText, c.maskText);
        EXPECT_EQ(form.valueText, c.valueText);
        // Check is called again for its message only if the expectation fails, so an accepted form
        // is not dereferenced.
        EXPECT_FALSE(form.Check()) << c.maskText << " " << c.valueText << ": " << form.Check()->message;
        // A fresh rule, so a matching value below must have travelled through the form. The length
        // is not compared, because the row with 3 bytes reopens as 1.
        RuleDataValue again;
        form.Store(again);
        EXPECT_EQ(again.GetMask(), c.mask);
        EXPECT_EQ(again.GetValue(), c.value);
        EXPECT_EQ(again.IsValueHex(), c.hex);
        EXPECT_EQ(again.GetOffsetFrom(), FROM_APPLICATION);
        EXPECT_EQ(again.GetOffset(), 12);
        EXPECT_FALSE(again.IsBigEndian());
        EXPECT_EQ(again.GetOperator(), OP_LESS_EQUAL);
    }
}

}  // namespace
