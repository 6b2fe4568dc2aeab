/*
 * Turns filter rules, as they are set up and stored, into the rules that test frames. The RuleData
 * classes hold plain settings, describe them in short texts, read and write them through one
 * serialize method each, and build their runtime counterparts. CreateRule walks the tree: a node
 * makes its own rule with CreateSelfRule, then adds the rules made from its children. Address
 * texts and patterns stay as typed and are parsed on use, so a malformed one becomes an empty
 * address or pattern only then. Field names and exported class names are written to the file, so
 * renaming one changes the stored format.
 */
#include "probecore/include/RuleData.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <cassert>
#include <cctype>

#include "basekit/ProtoTypeResolver.h"
#include "basekit/text/Utf8Codec.h"
#include "basekit/VaeUtil.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/OwnedPointerArchive.h"
#include "probecore/engine/RuleAddress.h"
#include "probecore/engine/RuleError.h"
#include "probecore/engine/RuleLength.h"
#include "probecore/engine/RulePattern.h"
#include "probecore/engine/RulePort.h"
#include "probecore/engine/RuleProtocol.h"
#include "probecore/engine/RuleValue.h"

namespace {

// Indexed by PairDirection.
const wchar_t* const kDirectionTexts[] = {L" <-> ", L" -> ", L" <- "};

// Indexed by OffsetFrom.
const wchar_t* const kBaseLetters[] = {L"P", L"I", L"T", L"A"};

// One error bit and the letter that stands for it in RuleDataError::GetSummary.
struct ErrorLetter {
    uint32_t bit;
    const wchar_t* letter;
};

// The order of the packet list's error column.
constexpr ErrorLetter kErrorLetters[] = {
    {0x01, L"C"}, {0x02, L"A"}, {0x04, L"R"}, {0x08, L"F"},
    {0x10, L"O"}, {0x20, L"J"}, {0x80, L"V"}, {0x40, L"S"},
};

// One notation of an address: as many numbers as octets says, written in base and joined by
// separator. ParseAddress has room for 6 octets, so a longer form needs a larger buffer there.
struct AddressForm {
    AddressType type;
    char separator;
    int base;
    unsigned octets;
    Address::Kind kind;
};

// The texts each address type accepts, tried in order.
constexpr AddressForm kAddressForms[] = {
    {ADDRESS_MAC, ':', 16, 6, Address::MAC},
    {ADDRESS_MAC, '-', 16, 6, Address::MAC},
    {ADDRESS_IPV4, '.', 10, 4, Address::IPV4},
};

// The value of one digit in base 10 or 16, or -1 if c is none. Hex letters count in either case:
// 'B' gives 'b' - 'a' + 10 = 11.
int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // The casts are needed because isxdigit and tolower are undefined for negative values, which
    // bytes above 0x7F have where char is signed.
    if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
        return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    }
    return -1;
}

// The whole of text as form's octets; false for a missing or extra octet, an octet
// above 255 or any other character.
bool ParseOctets(const std::string& text, const AddressForm& form, uint8_t* bytes) {
    size_t pos = 0;
    for (unsigned i = 0; i < form.octets; ++i) {
        // Separators are wanted only between octets. A leading one therefore fails for want of a
        // digit, and a trailing one at the final length test.
        if (i > 0) {
            if (pos >= text.size() || text[pos] != form.separator) {
                return false;
            }
            ++pos;
        }
        unsigned value = 0;
        const size_t first = pos;
        // The limit is tested after each digit, so value cannot overflow however long the text is.
        // Leading zeros are allowed and do not change the base: "010" is 10.
        for (int digit; pos < text.size() && (digit = DigitValue(text[pos], form.base)) >= 0; ++pos) {
            value = value * form.base + digit;
            if (value > 0xFF) {
                return false;
            }
        }
        if (pos == first) {
            return false;
        }
        // A later failure leaves the octets written so far, so bytes counts only when the result
        // is true.
        bytes[i] = static_cast<uint8_t>(value);
    }
    return pos == text.size();
}

std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // A text of blanks only is answered here, as substr throws when the start is npos.
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A constant for each archive type, so that if constexpr can drop a loading step from the code
// that writes.
template <class Archive>
constexpr bool IsLoading() {
    return Archive::is_loading::value;
}

}  // namespace

// ---- RuleData

RuleData::RuleData(const RuleData& other, bool deep) : m_not(other.m_not) {
    // The not-flag is copied in any case, the children only on request. Each child is cloned with
    // its own subtree, because both trees delete their children and must not share one.
    if (deep) {
        m_rules.reserve(other.m_rules.size());
        for (const RuleData* child : other.m_rules) {
            m_rules.push_back(child->Clone(true));
        }
    }
}

// The list holds raw pointers that this node owns; each child deletes its own children in turn.
RuleData::~RuleData() {
    for (RuleData* child : m_rules) {
        delete child;
    }
}

// Takes ownership, so child must come from new, must not be deleted by the caller and must not be
// added to a second parent. Null is ignored.
void RuleData::AddChildRule(RuleData* child) {
    // An ancestor must not be added either: CreateRule would then recurse without end.
    assert(child != this);
    if (child != nullptr) {
        m_rules.push_back(child);
    }
}

std::wstring RuleData::PairSummary(PairDirection direction, const std::wstring& first,
                                   const std::wstring& second, bool anySecond) {
    // The direction can come from a file and indexes the table below, so it is checked first; a
    // value outside the table gives an empty text.
    if (direction < PAIR_EITHER || direction > PAIR_SECOND_TO_FIRST) {
        return std::wstring();
    }
    return first + kDirectionTexts[direction] + (anySecond ? _("Any").ToStdWstring() : second);
}

template <class Archive>
void RuleData::serialize(Archive& archive, unsigned /*version*/) {
    // Runs for reading archives only, and before the list of owned children is read.
    if constexpr (IsLoading<Archive>()) {
        OwnedPointers::Loading();
    }
    archive& BOOST_SERIALIZATION_NVP(m_not);
    // The tag is spelled out because the value is a call: the macro would use its text,
    // parentheses included, which is no valid XML tag.
    archive& boost::serialization::make_nvp("m_rules", AsOwnedList(m_rules));
}

// Other files read and write rule lists through RuleData pointers.
template void RuleData::serialize(boost::archive::xml_woarchive&, unsigned);
// serialize is a template defined in this file, so code elsewhere that uses it links only against
// the instantiations made here.
template void RuleData::serialize(ConfigInputArchive&, unsigned);
// Never read with, but the class exports instantiate their types for every archive.
template void RuleData::serialize(boost::archive::xml_wiarchive&, unsigned);

// ---- RuleDataAddress

RuleDataAddress::RuleDataAddress(const RuleDataAddress& other, bool deep)
    : RuleData(other, deep),
      m_direction(other.m_direction),
      m_addrType1(other.m_addrType1),
      m_addrType2(other.m_addrType2),
      m_address1(other.m_address1),
      m_address2(other.m_address2) {}

// The text is not checked here. If it does not parse, the rule gets an empty first address, and
// its own test fails for every frame; with the not-flag set, every frame passes that test.
void RuleDataAddress::SetAddress1(AddressType type, const std::string& address) {
    m_addrType1 = type;
    m_address1 = address;
}

// Here a text that does not parse means any address, unlike in the first place.
void RuleDataAddress::SetAddress2(AddressType type, const std::string& address) {
    m_addrType2 = type;
    m_address2 = address;
}

// Takes the first notation of this type that fits the whole trimmed text. "00-1A-2B-3C-4D-5E"
// fails the ':' form at its first separator and passes the '-' form. If none fits, the result is
// an empty address.
Address RuleDataAddress::ParseAddress(AddressType type, const std::string& text) {
    const std::string trimmed = TrimBlanks(text);
    for (const AddressForm& form : kAddressForms) {
        uint8_t bytes[6];
        if (form.type == type && ParseOctets(trimmed, form, bytes)) {
            return Address(form.kind, bytes);
        }
    }
    return Address();
}

// Shows the parsed addresses, not the typed texts, so the summary tells what the rule will
// compare. A second text that does not parse appears as "Any", which is how RuleAddress treats it.
std::wstring RuleDataAddress::GetSummary() const {
    const Address second = ParseAddress(m_addrType2, m_address2);
    return PairSummary(m_direction, Utf8ToWide(ParseAddress(m_addrType1, m_address1).ToString()),
                       Utf8ToWide(second.ToString()), second.kind == Address::NONE);
}

template <class Archive>
void RuleDataAddress::serialize(Archive& archive, unsigned /*version*/) {
    // Stores the not-flag and the children. Going through the base object macro also registers the
    // link between the two classes, which Boost needs to handle this object through a RuleData
    // pointer.
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(RuleData);
    archive& BOOST_SERIALIZATION_NVP(m_direction);
    archive& BOOST_SERIALIZATION_NVP(m_addrType1);
    archive& BOOST_SERIALIZATION_NVP(m_addrType2);
    archive& BOOST_SERIALIZATION_NVP(m_address1);
    archive& BOOST_SERIALIZATION_NVP(m_address2);
}

// ---- RuleDataPort

RuleDataPort::RuleDataPort(const RuleDataPort& other, bool deep)
    : RuleData(other, deep),
      m_direction(other.m_direction),
      m_portType1(other.m_portType1),
      m_portType2(other.m_portType2),
      m_ports1(other.m_ports1),
      m_ports2(other.m_ports2) {}

// Type and text are set together because RulePort::Operand::Parse gets both when the rule is made.
void RuleDataPort::SetPorts1(PortType type, const std::string& ports) {
    m_portType1 = type;
    m_ports1 = ports;
}

void RuleDataPort::SetPorts2(PortType type, const std::string& ports) {
    m_portType2 = type;
    m_ports2 = ports;
}

// Ports are shown as typed. The type alone decides about "Any" on the second side, so a text left
// in m_ports2 is then not shown.
std::wstring RuleDataPort::GetSummary() const {
    return PairSummary(m_direction, Utf8ToWide(m_ports1), Utf8ToWide(m_ports2), m_portType2 == PORT_ANY);
}

template <class Archive>
void RuleDataPort::serialize(Archive& archive, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(RuleData);
    archive& BOOST_SERIALIZATION_NVP(m_direction);
    archive& BOOST_SERIALIZATION_NVP(m_portType1);
    archive& BOOST_SERIALIZATION_NVP(m_portType2);
    archive& BOOST_SERIALIZATION_NVP(m_ports1);
    archive& BOOST_SERIALIZATION_NVP(m_ports2);
}

// ---- RuleDataProto

RuleDataProto::RuleDataProto(const RuleDataProto& other, bool deep)
    : RuleData(other, deep), m_type(other.m_type), m_value(other.m_value) {}

// Falls back to the number when the resolver has no name: four hex digits for an Ethernet type,
// decimal for an IP protocol, so an unnamed 200 gives "IPv4 - 200". Any other protocol type gives
// an empty text.
std::wstring RuleDataProto::GetSummary() const {
    const uint16_t value = static_cast<uint16_t>(m_value);
    const ProtoTypeResolver& names = ProtoTypeResolver::Instance();
    if (m_type == PROTOCOL_ETHERNET) {
        const char* name = names.GetEthTypeName(value);
        return L"EthII - " +
               (name != nullptr ? Utf8ToWide(name) : wxString::Format("0x%04X", value).ToStdWstring());
    }
    if (m_type == PROTOCOL_IPV4) {
        const char* name = names.GetIpProtoName(value);
        return L"IPv4 - " + (name != nullptr ? Utf8ToWide(name) : std::to_wstring(value));
    }
    return std::wstring();
}

template <class Archive>
void RuleDataProto::serialize(Archive& archive, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(RuleData);
    archive& BOOST_SERIALIZATION_NVP(m_type);
    archive& BOOST_SERIALIZATION_NVP(m_value);
}

// ---- RuleDataLength

RuleDataLength::RuleDataLength(const RuleDataLength& other, bool deep)
    : RuleData(other, deep), m_minLength(other.m_minLength), m_maxLength(other.m_maxLength) {}

// Zero means no bound on that side: 64 and 128 give ">=64 & <=128", 0 and 128 give "<=128", and
// two zeros give an empty text.
std::wstring RuleDataLength::GetSummary() const {
    std::wstring text;
    if (m_minLength != 0) {
        text = L">=" + std::to_wstring(m_minLength);
    }
    if (m_maxLength != 0) {
        text += (text.empty() ? L"<=" : L" & <=") + std::to_wstring(m_maxLength);
    }
    return text;
}

template <class Archive>
void RuleDataLength::serialize(Archive& archive, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(RuleData);
    archive& BOOST_SERIALIZATION_NVP(m_minLength);
    archive& BOOST_SERIALIZATION_NVP(m_maxLength);
}

// ---- RuleDataPattern

RuleDataPattern::RuleDataPattern(const RuleDataPattern& other, bool deep)
    : RuleData(other, deep),
      m_type(other.m_type),
      m_encode(other.m_encode),
      m_string(other.m_string),
      m_nocase(other.m_nocase),
      m_from(other.m_from),
      m_start(other.m_start),
      m_end(other.m_end) {}

// The pattern is kept as typed; PreparePattern turns it into bytes when the rule is made.
void RuleDataPattern::SetPattern(PatternType type, const std::wstring& pattern, TextEncode encode,
                                 bool ignoreCase) {
    m_type = type;
    m_string = pattern;
    m_encode = encode;
    m_nocase = ignoreCase;
}

void RuleDataPattern::SetOffset(OffsetFrom from, uint32_t start, uint32_t end) {
    m_from = from;
    m_start = start;
    m_end = end;
}

char RuleDataPattern::TextConvert(char c, TextEncode encode) {
    return encode == ENCODE_EBCDIC ? static_cast<char>(VaeUtil::Ascii2Ebcdic(c)) : c;
}

// Turns pattern text into the bytes to search for. Plain characters stand for themselves, a
// backslash escapes a backslash or a bar, and bars enclose hex digits: without EBCDIC, ab|0D 0A|c
// gives 61 62 0D 0A 63. Malformed input gives an empty string, as an empty text does, so callers
// cannot tell the two apart.
std::string RuleDataPattern::ParsePattern(const std::string& text, TextEncode encode) {
    std::string bytes;
    bool escape = false;
    bool group = false;
    unsigned digits = 0;  // hex digits of the open group
    int high = 0;         // first digit of a pair
    for (size_t at = 0; at < text.size();) {
        // The text is UTF-8; the characters with a meaning here are all ASCII.
        const size_t start = at;
        // Moves at past the character, so the loop needs no step of its own; start keeps the first
        // byte for the copy below.
        const char32_t code = NextUtf8(text, at);
        // A character outside ASCII becomes '\0', which is neither a special character nor a hex
        // digit, so inside a group it is rejected.
        const char c = code < 0x80 ? static_cast<char>(code) : '\0';
        if (c == '\\') {
            // Escapes exist only outside groups; therefore escape and group are never set
            // together.
            if (group) {
                return std::string();
            }
            // The escaped characters stay ASCII in both encodings.
            if (escape) {
                bytes += '\x5C';
            }
            // The first backslash opens the escape and the second closes it, so four in a row give
            // two bytes.
            escape = !escape;
        } else if (c == '|') {
            if (escape) {
                bytes += '\x7C';
                escape = false;
            } else if (group && (digits == 0 || digits % 2 != 0)) {
                // A group must hold whole bytes, and at least one: || and |4| are both rejected.
                return std::string();
            } else {
                // A bar without an escape opens or closes a group. The count restarts so that each
                // group pairs its digits from the beginning.
                group = !group;
                digits = 0;
            }
        } else if (escape) {
            // Nothing but a backslash or a bar may follow a backslash.
            return std::string();
        } else if (!group && encode == ENCODE_EBCDIC) {
            // The code page maps the code points up to U+00FF, not the bytes of their
            // UTF-8 form: "caf\u00E9" is 83 81 86 51. Anything else has no EBCDIC byte.
            if (code > 0xFF) {
                return std::string();
            }
            // The code is at most 0xFF here, so the cast loses no bits.
            bytes += TextConvert(static_cast<char>(code), encode);
        } else if (!group) {
            // Copies the UTF-8 bytes as they stand, so U+00E9 gives C3 A9.
            bytes.append(text, start, at - start);
        } else if (IsBlank(c)) {
            // Blanks do not touch the digit count and may even split a pair: |4 1| is the single
            // byte 41.
            continue;
        } else {
            const int digit = DigitValue(c, 16);
            if (digit < 0) {
                return std::string();
            }
            // An even count means this is the first digit of a pair, which waits in high. The
            // second completes the byte: 4 and F give 4 << 4 | 15 = 0x4F.
            if (digits % 2 == 0) {
                high = digit;
            } else {
                bytes += static_cast<char>(high << 4 | digit);
            }
            ++digits;
        }
    }
    // The text ended after a lone backslash or inside an open group.
    if (escape || group) {
        return std::string();
    }
    return bytes;
}

// Text goes to the parser as it is and may hold hex groups of its own. Any other type than text or
// hex leaves the text empty, and so the result.
std::string RuleDataPattern::PreparePattern() const {
    std::wstring text;
    if (m_type == PATTERN_TEXT) {
        text = m_string;
    } else if (m_type == PATTERN_HEX) {
        // The added bars make the whole text one hex group: "0D 0A" becomes "|0D 0A|". An empty
        // text becomes "||", for which the parser returns an empty string.
        text = L"|" + m_string + L"|";
    }
    return ParsePattern(wxString(text).utf8_string(), m_encode);
}

template <class Archive>
void RuleDataPattern::serialize(Archive& archive, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(RuleData);
    archive& BOOST_SERIALIZATION_NVP(m_type);
    archive& BOOST_SERIALIZATION_NVP(m_encode);
    // The typed text is stored, not the parsed bytes, which cannot be turned back into the same
    // notation.
    archive& BOOST_SERIALIZATION_NVP(m_string);
    archive& BOOST_SERIALIZATION_NVP(m_nocase);
    archive& BOOST_SERIALIZATION_NVP(m_from);
    archive& BOOST_SERIALIZATION_NVP(m_start);
    archive& BOOST_SERIALIZATION_NVP(m_end);
}

// ---- RuleDataValue

const wchar_t* const RuleDataValue::OPERATORS[6] = {L" = ", L" != ", L" < ", L" <= ", L" > ", L" >= "};

// The fields here are copied either way; deep only decides, in the base class, whether the
// children come along.
RuleDataValue::RuleDataValue(const RuleDataValue& other, bool deep)
    : RuleData(other, deep),
      m_length(other.m_length),
      m_signed(other.m_signed),
      m_from(other.m_from),
      m_offset(other.m_offset),
      m_mask(other.m_mask),
      m_bigEndian(other.m_bigEndian),
      m_operator(other.m_operator),
      m_value(other.m_value),
      m_valueHex(other.m_valueHex) {}

void RuleDataValue::SetFormat(int32_t length, uint64_t mask, bool isSigned, bool bigEndian) {
    m_length = length;
    m_mask = mask;
    m_signed = isSigned;
    m_bigEndian = bigEndian;
}

void RuleDataValue::SetOffset(OffsetFrom from, int32_t offset) {
    m_from = from;
    m_offset = offset;
}

// valueHex affects only how GetValueStr writes the number; CreateSelfRule does not pass it on.
void RuleDataValue::SetOptorValue(Operator op, uint64_t value, bool valueHex) {
    m_operator = op;
    m_value = value;
    m_valueHex = valueHex;
}

// Hex takes precedence over the sign. With all 64 bits set, the text is 0xFFFFFFFFFFFFFFFF in hex,
// -1 when signed and 18446744073709551615 otherwise.
std::wstring RuleDataValue::GetValueStr() const {
    if (m_valueHex) {
        // The cast makes the argument match %llX, as uint64_t is unsigned long on some platforms.
        return wxString::Format("0x%llX", static_cast<unsigned long long>(m_value)).ToStdWstring();
    }
    if (m_signed) {
        return std::to_wstring(static_cast<int64_t>(m_value));
    }
    return std::to_wstring(m_value);
}

std::wstring RuleDataValue::GetSummary() const {
    // The base can come from a file, so it is checked before it indexes the letters; an unknown
    // one shows as a bare "F".
    const bool known = m_from >= FROM_FRAME && m_from <= FROM_APPLICATION;
    const std::wstring base = std::wstring(L"F") + (known ? kBaseLetters[m_from] : L"");
    std::wstring text;
    // A positive number is written without a sign, so the plus is added; a negative one brings its
    // own minus.
    if (m_offset > 0) {
        text = L"(" + base + L"+" + std::to_wstring(m_offset) + L")";
    } else if (m_offset < 0) {
        text = L"(" + base + std::to_wstring(m_offset) + L")";  // "(FT-4)"
    } else {
        text = base;
    }
    // With base letter T, offset 2, mask 0xFFFF, OP_EQUAL and the decimal value 80, the whole text
    // is "(FT+2)&0xFFFF = 80".
    text += wxString::Format("&0x%llX", static_cast<unsigned long long>(m_mask)).ToStdWstring();
    // Also checked because it indexes a table; an unknown operator is left out and the value
    // follows the mask directly.
    if (m_operator >= OP_EQUAL && m_operator <= OP_GREATER_EQUAL) {
        text += OPERATORS[m_operator];
    }
    return text + GetValueStr();
}

template <class Archive>
void RuleDataValue::serialize(Archive& archive, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(RuleData);
    archive& BOOST_SERIALIZATION_NVP(m_length);
    archive& BOOST_SERIALIZATION_NVP(m_signed);
    archive& BOOST_SERIALIZATION_NVP(m_from);
    archive& BOOST_SERIALIZATION_NVP(m_offset);
    archive& BOOST_SERIALIZATION_NVP(m_mask);
    archive& BOOST_SERIALIZATION_NVP(m_bigEndian);
    archive& BOOST_SERIALIZATION_NVP(m_operator);
    archive& BOOST_SERIALIZATION_NVP(m_value);
    archive& BOOST_SERIALIZATION_NVP(m_valueHex);
}

// ---- RuleDataError

RuleDataError::RuleDataError(const RuleDataError& other, bool deep)
    : RuleData(other, deep), m_errors(other.m_errors) {}

// Letters follow the order of the table, not of the bits: 0x11 gives "C,O", but 0xC0 gives "V,S".
// Bits without an entry are not shown.
std::wstring RuleDataError::GetSummary() const {
    std::wstring text;
    for (const ErrorLetter& error : kErrorLetters) {
        if ((m_errors & error.bit) != 0) {
            text += text.empty() ? L"" : L",";
            text += error.letter;
        }
    }
    return text;
}

template <class Archive>
void RuleDataError::serialize(Archive& archive, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(RuleData);
    archive& BOOST_SERIALIZATION_NVP(m_errors);
}

// ---- Runtime rules

std::unique_ptr<Rule> RuleData::CreateRule() const {
    // The derived class chooses the kind of rule. It must not return null, as children are added
    // without a check.
    std::unique_ptr<Rule> rule = CreateSelfRule();
    for (const RuleData* child : m_rules) {
        // Each child arrives with its whole subtree, in list order, which is the order in which
        // Rule tries them.
        rule->AddChild(child->CreateRule());
    }
    return rule;
}

std::unique_ptr<Rule> RuleDataAddress::CreateSelfRule() const {
    // The texts are parsed once, here, so that matching a frame compares ready addresses.
    return std::make_unique<RuleAddress>(IsNot(), m_direction, ParseAddress(m_addrType1, m_address1),
                                         ParseAddress(m_addrType2, m_address2));
}

std::unique_ptr<Rule> RuleDataPort::CreateSelfRule() const {
    return std::make_unique<RulePort>(IsNot(), m_direction, RulePort::Operand::Parse(m_portType1, m_ports1),
                                      RulePort::Operand::Parse(m_portType2, m_ports2));
}

std::unique_ptr<Rule> RuleDataProto::CreateSelfRule() const {
    return std::make_unique<RuleProtocol>(IsNot(), m_type, m_value);
}

std::unique_ptr<Rule> RuleDataLength::CreateSelfRule() const {
    return std::make_unique<RuleLength>(IsNot(), m_minLength, m_maxLength);
}

std::unique_ptr<Rule> RuleDataPattern::CreateSelfRule() const {
    // A malformed pattern reaches the rule as an empty string.
    return std::make_unique<RulePattern>(IsNot(), m_from, m_start, m_end, PreparePattern(), m_nocase);
}

std::unique_ptr<Rule> RuleDataValue::CreateSelfRule() const {
    // The values follow the field order of Format, with the mask last, which differs from the
    // parameter order of SetFormat.
    const RuleValue::Format format{m_length, m_signed, m_bigEndian, m_mask};
    return std::make_unique<RuleValue>(IsNot(), format, m_from, m_offset, m_operator, m_value);
}

std::unique_ptr<Rule> RuleDataError::CreateSelfRule() const {
    return std::make_unique<RuleError>(IsNot(), m_errors);
}

// The class names written on the first object of each kind in a file.
BOOST_CLASS_EXPORT_KEY2(RuleDataAddress, "RuleDataAddress")
BOOST_CLASS_EXPORT_IMPLEMENT(RuleDataAddress)
BOOST_CLASS_EXPORT_KEY2(RuleDataPort, "RuleDataPort")
BOOST_CLASS_EXPORT_IMPLEMENT(RuleDataPort)
BOOST_CLASS_EXPORT_KEY2(RuleDataProto, "RuleDataProto")
BOOST_CLASS_EXPORT_IMPLEMENT(RuleDataProto)
BOOST_CLASS_EXPORT_KEY2(RuleDataLength, "RuleDataLength")
BOOST_CLASS_EXPORT_IMPLEMENT(RuleDataLength)
BOOST_CLASS_EXPORT_KEY2(RuleDataPattern, "RuleDataPattern")
BOOST_CLASS_EXPORT_IMPLEMENT(RuleDataPattern)
BOOST_CLASS_EXPORT_KEY2(RuleDataValue, "RuleDataValue")
BOOST_CLASS_EXPORT_IMPLEMENT(RuleDataValue)
BOOST_CLASS_EXPORT_KEY2(RuleDataError, "RuleDataError")
BOOST_CLASS_EXPORT_IMPLEMENT(RuleDataError)
