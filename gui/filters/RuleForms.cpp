/*
 * Keeps what the rule dialogs edit as plain values, apart from any window. The constructors fill a
 * form from a stored rule, Check judges it and Store writes it back. Check stops at the first
 * problem and returns a message with the field at fault, or nothing when the form is acceptable.
 * Store refuses nothing, so it is meant for a form that Check has accepted. Stored enum numbers
 * out of range fall back to 0, but an address type the dialog does not offer is carried through
 * unchanged.
 */
#include "gui/filters/RuleForms.h"

#include <wx/intl.h>

#include <algorithm>
#include <cinttypes>
#include <limits>

#include "basekit/ProtoTypeResolver.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/SharedHelpers.h"

namespace {

// Lets a number from a stored rule be cast to its enum or used as a list index: 0 to last pass,
// anything else becomes fallback.
int InRange(int32_t value, int32_t last, int fallback = 0) {
    return value >= 0 && value <= last ? value : fallback;
}

// byExpression tells two kinds of refusal apart: true when a text failed its regular expression,
// false when it failed a later test such as a range.
RuleRefusal Refuse(const wxString& message, int field, bool byExpression) {
    RuleRefusal refusal;
    refusal.message = message;
    refusal.field = field;
    refusal.byExpression = byExpression;
    return refusal;
}

// A spin control's value outside 0..kMaxRuleSpinValue (a stored one; the control
// itself keeps typed values inside).
RuleCheck CheckSpinValue(int64_t value, int field, const wxString& what) {
    if (value >= 0 && value <= kMaxRuleSpinValue) {
        return std::nullopt;
    }
    return Refuse(wxString::Format(_("%s should be between 0 and %s!"), what, FormatInt(kMaxRuleSpinValue)), field,
                  false);
}

std::string ToUtf8(const wxString& text) {
    return text.utf8_string();
}

// Digits of base, all of them, into value; false on overflow or a non-digit.
bool ParseUnsigned(const wxString& digits, int base, uint64_t& value) {
    if (digits.empty()) {
        return false;
    }
    uint64_t result = 0;
    for (wxUniChar c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return false;
        }
        // Tested before multiplying, since the product would wrap. In base 10, with
        // 1844674407370955161 read so far, a next digit 5 just passes and gives the highest value,
        // 18446744073709551615; for 6 the quotient is one lower and the text is refused.
        if (result > (std::numeric_limits<uint64_t>::max() - digit) / base) {
            return false;
        }
        result = result * base + digit;
    }
    value = result;
    return true;
}

}  // namespace

PairDirection CheckedDirection(int32_t direction) {
    return static_cast<PairDirection>(InRange(direction, PAIR_SECOND_TO_FIRST));
}

// ---- address

AddressRuleForm::AddressRuleForm() : address1(DefaultAddressText(ADDRESS_MAC)), address2(address1) {}

AddressRuleForm::AddressRuleForm(const RuleDataAddress& rule)
    : direction(CheckedDirection(rule.GetDirection())),
      anyAddress(rule.GetAddressType2() == ADDRESS_NONE),
      address1(NameToWxString(rule.GetAddress1())),
      address2(NameToWxString(rule.GetAddress2())) {
    switch (rule.GetAddressType1()) {
        case ADDRESS_MAC: typeIndex = TYPE_MAC; break;
        case ADDRESS_IPV4: typeIndex = TYPE_IPV4; break;
        default:
            // Another type came from a file: the dialog cannot check it, so the rule
            // is shown and written back as it is.
            typeIndex = TYPE_KEPT;
            // Types and texts are remembered apart from the editable fields, so that ChooseType
            // can bring them back after the user has tried MAC or IPv4.
            m_hasKept = true;
            m_keptType1 = rule.GetAddressType1();
            m_keptType2 = rule.GetAddressType2();
            m_keptText1 = address1;
            m_keptText2 = address2;
            break;
    }
}

wxString AddressRuleForm::KeptEntryText() const {
    return m_keptType1 == 3 ? _("IPv6 Address") : wxString::Format(_("Address type %d"), m_keptType1);
}

// Choosing a type replaces both texts, since an address of the old type would not fit the new
// format. TYPE_KEPT without a kept rule becomes MAC, as does an unknown index. anyAddress changes
// only on the way back to the kept type, whose second type decides it.
void AddressRuleForm::ChooseType(int index) {
    if (index == TYPE_KEPT && m_hasKept) {
        typeIndex = TYPE_KEPT;
        address1 = m_keptText1;
        address2 = m_keptText2;
        anyAddress = m_keptType2 == ADDRESS_NONE;
        return;
    }
    typeIndex = index == TYPE_IPV4 ? TYPE_IPV4 : TYPE_MAC;
    address1 = DefaultAddressText(typeIndex == TYPE_IPV4 ? ADDRESS_IPV4 : ADDRESS_MAC);
    address2 = address1;
}

wxString AddressRuleForm::AddressRegex() const {
    switch (typeIndex) {
        case TYPE_MAC: return MacAddressRegex();
        case TYPE_IPV4: return Ipv4AddressRegex();
        default: return wxString();
    }
}

RuleCheck AddressRuleForm::Check() const {
    if (IsKept()) {
        return std::nullopt;
    }
    const wxString regex = AddressRegex();
    if (!MatchesWhole(regex, address1)) {
        return Refuse(_("Address format invalid!"), FIELD_ADDRESS1, true);
    }
    if (!anyAddress && !MatchesWhole(regex, address2)) {
        return Refuse(_("Address format invalid!"), FIELD_ADDRESS2, true);
    }
    return std::nullopt;
}

void AddressRuleForm::Store(RuleDataAddress& rule) const {
    rule.SetDirection(CheckedDirection(direction));
    // The kept type numbers go back unchanged, even though they are none of the types offered;
    // anyAddress plays no part here.
    if (IsKept()) {
        rule.SetAddress1(static_cast<AddressType>(m_keptType1), ToUtf8(address1));
        rule.SetAddress2(static_cast<AddressType>(m_keptType2), ToUtf8(address2));
        return;
    }
    const AddressType type = typeIndex == TYPE_IPV4 ? ADDRESS_IPV4 : ADDRESS_MAC;
    rule.SetAddress1(type, ToUtf8(address1));
    // The second text is kept also for "any address".
    rule.SetAddress2(anyAddress ? ADDRESS_NONE : type, ToUtf8(address2));
}

// ---- port

PortRuleForm::PortRuleForm(const RuleDataPort& rule)
    : direction(CheckedDirection(rule.GetDirection())),
      anyPort(rule.GetPortType2() == PORT_ANY),
      ports1(ProseToWxString(rule.GetPorts1())),
      ports2(ProseToWxString(rule.GetPorts2())) {}

RuleCheck PortRuleForm::Check() const {
    const wxString regex = MakePortListRegex();
    if (!MatchesWhole(regex, ports1)) {
        return Refuse(_("Port format invalid!"), FIELD_PORTS1, true);
    }
    if (!anyPort && !MatchesWhole(regex, ports2)) {
        return Refuse(_("Port format invalid!"), FIELD_PORTS2, true);
    }
    return std::nullopt;
}

// One hyphen anywhere makes the whole text a range: "80-90" is PORT_RANGE, "80" is PORT_LIST.
PortType PortRuleForm::TypeOf(const wxString& ports) {
    return ports.Find('-') != wxNOT_FOUND ? PORT_RANGE : PORT_LIST;
}

void PortRuleForm::Store(RuleDataPort& rule) const {
    rule.SetDirection(CheckedDirection(direction));
    rule.SetPorts1(TypeOf(ports1), ToUtf8(ports1));
    rule.SetPorts2(anyPort ? PORT_ANY : TypeOf(ports2), ToUtf8(ports2));
}

// ---- protocol

ProtoRuleForm::ProtoRuleForm(const RuleDataProto& rule)
    : protoType(InRange(rule.GetProtoType(), PROTOCOL_IPV4)), valueText(FormatValue(rule.GetProtoValue())) {}

// Cuts to 16 bits so that the text has the four digits ValueRegex allows: 0x10800 shows as 0x0800.
wxString ProtoRuleForm::FormatValue(uint32_t value) {
    return wxString::Format("0x%04X", value & 0xFFFF);
}

wxString ProtoRuleForm::ValueRegex() {
    return "^0x([0-9a-fA-F]){1,4}$";
}

// Does not need a text that Check has accepted: it drops the first two characters without looking
// at them and parses the rest as hex. "0x0800" is looked up as 0x0800, while "0x" alone or a bad
// digit gives the error word.
wxString ProtoRuleForm::NameOf(int protoType, const wxString& valueText) {
    uint64_t value = 0;
    if (valueText.length() <= 2 || !ParseUnsigned(valueText.Mid(2), 16, value)) {
        return _("Error");
    }
    const ProtoTypeResolver& resolver = ProtoTypeResolver::Instance();
    const uint16_t number = static_cast<uint16_t>(value & 0xFFFF);
    const char* name = protoType == PROTOCOL_IPV4 ? resolver.GetIpProtoName(number) : resolver.GetEthTypeName(number);
    return name != nullptr ? wxString::FromUTF8(name) : wxString("Unknown");
}

RuleCheck ProtoRuleForm::Check() const {
    if (!MatchesWhole(ValueRegex(), valueText)) {
        return Refuse("Value format invalid!", FIELD_VALUE, true);
    }
    return std::nullopt;
}

// 0 stands for a text that cannot be read as well as for a real zero; once Check has accepted the
// text, only the second is possible.
uint32_t ProtoRuleForm::Value() const {
    uint64_t value = 0;
    if (valueText.length() <= 2 || !ParseUnsigned(valueText.Mid(2), 16, value) || value > 0xFFFFFFFFu) {
        return 0;
    }
    return static_cast<uint32_t>(value);
}

void ProtoRuleForm::Store(RuleDataProto& rule) const {
    rule.SetProtoType(static_cast<ProtocolType>(InRange(protoType, PROTOCOL_IPV4)));
    rule.SetProtoValue(Value());
}

// ---- pattern

PatternRuleForm::PatternRuleForm(const RuleDataPattern& rule)
    : patternType(InRange(rule.GetPatternType(), PATTERN_HEX)),
      encoding(InRange(rule.GetTextEncode(), ENCODE_EBCDIC)),
      caseSensitive(rule.IsCaseSensitive()),
      pattern(rule.GetPatternString()),
      offsetBase(InRange(rule.GetOffsetFrom(), FROM_APPLICATION)),
      startOffset(rule.GetStartOffset()),
      endOffset(rule.GetEndOffset()),
      endEnabled(rule.GetEndOffset() != 0) {}

wxString PatternRuleForm::PatternRegex() const {
    return patternType == PATTERN_HEX ? HexBytesRegex() : MakeLengthRegex(1, kMaxTextLength);
}

RuleCheck PatternRuleForm::Check() const {
    if (!MatchesWhole(PatternRegex(), pattern)) {
        return Refuse(_("Pattern format invalid!"), FIELD_PATTERN, true);
    }
    // A text is parsed as the engine will: its UTF-8 bytes in the chosen encoding.
    if (patternType == PATTERN_TEXT &&
        RuleDataPattern::ParsePattern(ToUtf8(pattern), static_cast<TextEncode>(encoding)).empty()) {
        return Refuse(_("Pattern format invalid!"), FIELD_PATTERN, false);
    }
    if (RuleCheck refused = CheckSpinValue(startOffset, FIELD_START, _("Start offset"))) {
        return refused;
    }
    if (endEnabled) {
        if (RuleCheck refused = CheckSpinValue(endOffset, FIELD_END, _("End offset"))) {
            return refused;
        }
        // The start is at least 0 by now, so an accepted end is at least 1. Store writes 0 for no
        // end, and an end that is switched on can thus not be mistaken for none.
        if (startOffset >= endOffset) {
            return Refuse(_("End offset should bigger than start offset!"), FIELD_END, false);
        }
    }
    return std::nullopt;
}

wxString PatternRuleForm::StoredPattern() const {
    if (patternType != PATTERN_HEX) {
        return pattern;
    }
    // Each whitespace character becomes one plain space, so "41", a tab and "42" are stored as "41
    // 42".
    wxString text = pattern;
    for (wxString::iterator at = text.begin(); at != text.end(); ++at) {
        if (wxIsspace(*at)) {
            *at = ' ';
        }
    }
    return text;
}

void PatternRuleForm::Store(RuleDataPattern& rule) const {
    const bool hex = patternType == PATTERN_HEX;
    // The last argument is the reverse of caseSensitive for a text, and false for hex bytes, whose
    // digits mean the same in either case.
    rule.SetPattern(hex ? PATTERN_HEX : PATTERN_TEXT, StoredPattern().ToStdWstring(),
                    static_cast<TextEncode>(InRange(encoding, ENCODE_EBCDIC)), !hex && !caseSensitive);
    rule.SetOffset(static_cast<OffsetFrom>(InRange(offsetBase, FROM_APPLICATION)),
                   static_cast<uint32_t>(startOffset), endEnabled ? static_cast<uint32_t>(endOffset) : 0);
}

// ---- length

LengthRuleForm::LengthRuleForm(const RuleDataLength& rule)
    : minEnabled(rule.GetMinLength() > 0),
      minimum(rule.GetMinLength()),
      maxEnabled(rule.GetMaxLength() > 0),
      maximum(rule.GetMaxLength()) {}

// A bound that is switched off is written as 0, and the constructor reads 0 as switched off.
uint32_t LengthRuleForm::Minimum() const {
    return minEnabled ? static_cast<uint32_t>(minimum) : 0;
}

uint32_t LengthRuleForm::Maximum() const {
    return maxEnabled ? static_cast<uint32_t>(maximum) : 0;
}

RuleCheck LengthRuleForm::Check() const {
    // A stored bound beyond the controls' range is refused, not cut to it.
    if (minEnabled) {
        if (RuleCheck refused = CheckSpinValue(minimum, FIELD_MIN, _("Minimum length"))) {
            return refused;
        }
    }
    if (maxEnabled) {
        if (RuleCheck refused = CheckSpinValue(maximum, FIELD_MAX, _("Maximum length"))) {
            return refused;
        }
    }
    if (minEnabled && maxEnabled && maximum < minimum) {
        return Refuse(_("Minimum is greater than maximum!"), FIELD_MAX, false);
    }
    // A bound switched on but set to 0 limits nothing and counts as off: minimum 0 with maximum
    // 100 passes, minimum 0 alone is refused.
    if (Minimum() == 0 && Maximum() == 0) {
        return Refuse(_("Neither of the bounds are enabled!"), FIELD_MIN, false);
    }
    return std::nullopt;
}

void LengthRuleForm::Store(RuleDataLength& rule) const {
    rule.SetMinLength(Minimum());
    rule.SetMaxLength(Maximum());
}

// ---- error

const ErrorRuleForm::Box ErrorRuleForm::kBoxes[8] = {
    {"CRC", 0x01},    {"Runt", 0x04},      {"Fragment", 0x08}, {"Oversize", 0x10},
    {"Jabber", 0x20}, {"Alignment", 0x02}, {"CV", 0x80},       {"Symbol", 0x40},
};

RuleCheck ErrorRuleForm::Check() const {
    // The eight boxes cover the bits 0x01 to 0x80. A stored bit above them has no box and does not
    // count, so 0x100 alone is refused.
    if ((errors & 0xFF) == 0) {
        return Refuse(_("Check one error at least!"), 0, false);
    }
    return std::nullopt;
}

// ---- value

const int ValueRuleForm::kLengths[4] = {1, 2, 4, 8};

ValueRuleForm::ValueRuleForm(const RuleDataValue& rule)
    : isSigned(rule.IsSigned()),
      offsetBase(InRange(rule.GetOffsetFrom(), FROM_APPLICATION)),
      offset(rule.GetOffset()),
      byteOrder(rule.IsBigEndian() ? 0 : 1),
      op(InRange(rule.GetOperator(), OP_GREATER_EQUAL)) {
    for (int i = 0; i < 4; ++i) {
        if (kLengths[i] == rule.GetLength()) {
            lengthIndex = i;
        }
    }
    // Needs lengthIndex, so it comes after the loop. The mask gets two digits a byte: with a
    // length of 4, a mask of 0xFF shows as 0x000000FF.
    maskText = FormatHex(rule.GetMask(), 2 * kLengths[lengthIndex]);
    // Whole bytes, so that a stored hex value shows as the check accepts it.
    valueText = rule.IsValueHex() ? FormatHex(rule.GetValue(), 2) : wxString(rule.GetValueStr());
}

// Digits come in pairs, whole bytes: "0x0F" passes, "0xF" does not. Eight pairs make 64 bits, so a
// matching mask cannot overflow ParseUnsigned.
wxString ValueRuleForm::MaskRegex() {
    return "^0x([0-9a-fA-F][0-9a-fA-F]){1,8}$";
}

wxString ValueRuleForm::ValueRegex() {
    // The largest 64-bit number, 18446744073709551615, needs twenty digits, but this also lets
    // 99999999999999999999 through; Check refuses that one when it parses the digits.
    return "^-?[0-9]{1,20}$|^0x([0-9a-fA-F][0-9a-fA-F]){1,8}$";
}

wxString ValueRuleForm::FormatHex(uint64_t value, int minDigits) {
    wxString digits = wxString::Format("%" PRIX64, value);
    // Pads to minDigits and then to an even count, and cuts nothing. 5 with minDigits 4 gives
    // 0x0005; 0xABC with minDigits 2 has three digits, so one zero is added to make 0x0ABC.
    const size_t wanted = std::max<size_t>(minDigits, digits.length());
    digits.Prepend(wxString('0', wanted - digits.length() + wanted % 2));
    return "0x" + digits;
}

// Tests the format of the texts first, then turns them into numbers, then tests the value against
// the field. out may be null; it is written only when everything passes.
RuleCheck ValueRuleForm::Check(Parsed* out) const {
    if (RuleCheck refused = CheckSpinValue(offset, FIELD_OFFSET, _("Offset"))) {
        return refused;
    }
    if (!MatchesWhole(MaskRegex(), maskText)) {
        return Refuse(_("Mask format invalid!"), FIELD_MASK, true);
    }
    if (!MatchesWhole(ValueRegex(), valueText)) {
        return Refuse(_("Value format invalid!"), FIELD_VALUE, true);
    }
    Parsed parsed;
    if (!ParseUnsigned(maskText.Mid(2), 16, parsed.mask)) {
        return Refuse(_("Mask format invalid!"), FIELD_MASK, false);
    }
    bool negative = false;
    uint64_t magnitude = 0;
    bool parsedValue = false;
    if (valueText.StartsWith("0x")) {
        parsed.valueHex = true;
        parsedValue = ParseUnsigned(valueText.Mid(2), 16, magnitude);
    } else {
        negative = valueText.StartsWith("-");
        parsedValue = ParseUnsigned(negative ? valueText.Mid(1) : valueText, 10, magnitude);
        // Makes "-0" a plain 0, so that an unsigned field accepts it too.
        negative = negative && magnitude != 0;
        // Below the smallest 64-bit integer would wrap ("-18446744073709551615" to 1).
        if (negative && magnitude > (uint64_t(1) << 63)) {
            parsedValue = false;
        }
    }
    if (!parsedValue) {
        return Refuse(_("Value format invalid!"), FIELD_VALUE, false);
    }
    // Two's complement: "-1" becomes 0xFFFFFFFFFFFFFFFF, and the cast to int64_t further down
    // gives -1 again. A magnitude of exactly 2 to the 63rd is allowed and gives the smallest
    // 64-bit integer.
    parsed.value = negative ? 0 - magnitude : magnitude;

    // The engine cuts the value to the field's bytes (sign-extended when signed):
    // a value that does not fit would compare as another number.
    const int bits = 8 * kLengths[lengthIndex];
    // A hex value names the field's raw bits, so it gets the unsigned limits even in a signed
    // field: for one signed byte 0xFF passes, while decimal 255 is refused because the highest is
    // 127.
    if (parsed.valueHex || !isSigned) {
        // Shifting a 64-bit number by 64 is undefined, so eight bytes are a case of their own.
        const uint64_t highest = bits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t(1) << bits) - 1;
        if (negative || parsed.value > highest) {
            const wxString low = parsed.valueHex ? FormatHex(0, bits / 4) : wxString("0");
            const wxString high = parsed.valueHex ? FormatHex(highest, bits / 4)
                                                  : wxString::Format("%" PRIu64, highest);
            return Refuse(wxString::Format(_("The value should be between %s and %s!"), low, high), FIELD_VALUE,
                          false);
        }
    } else {
        const int64_t lowest = bits == 64 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (bits - 1));
        const int64_t highest = bits == 64 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (bits - 1)) - 1;
        // The sign picks the one limit to test. For one signed byte "-128" passes, "-129" is below
        // the lowest and "200" is above 127. A positive value is compared unsigned, since one of 2
        // to the 63rd or more would turn negative in the cast.
        const bool fits = negative ? static_cast<int64_t>(parsed.value) >= lowest
                                   : parsed.value <= static_cast<uint64_t>(highest);
        if (!fits) {
            return Refuse(wxString::Format(_("The value should be between %s and %s!"),
                                           wxString::Format("%" PRId64, lowest),
                                           wxString::Format("%" PRId64, highest)),
                          FIELD_VALUE, false);
        }
    }
    if (out != nullptr) {
        *out = parsed;
    }
    return std::nullopt;
}

void ValueRuleForm::Store(RuleDataValue& rule) const {
    Parsed parsed;
    // Runs the check again only to get the mask and the value as numbers. On a refusal parsed
    // keeps its initial contents, so the form must have been accepted before.
    Check(&parsed);
    rule.SetFormat(kLengths[lengthIndex], parsed.mask, isSigned, byteOrder == 0);
    rule.SetOffset(static_cast<OffsetFrom>(InRange(offsetBase, FROM_APPLICATION)), static_cast<int32_t>(offset));
    rule.SetOptorValue(static_cast<Operator>(InRange(op, OP_GREATER_EQUAL)), parsed.value, parsed.valueHex);
}
