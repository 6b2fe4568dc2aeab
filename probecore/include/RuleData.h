#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basekit/Address.h"
#include "probecore/include/ProbeCoreExport.h"

class Rule;

namespace boost::serialization {
class access;
}

// The stored, editable form of one filter condition and its seven kinds. Operands are
// kept as the user typed them and parsed only when a summary or a runtime rule is
// made. The numbers of every enumeration below are stored in configuration files.

enum RuleType : int32_t {
    RULE_ADDRESS = 0,
    RULE_PORT = 1,
    RULE_PROTOCOL = 2,
    RULE_LENGTH = 3,
    RULE_PATTERN = 4,
    RULE_VALUE = 5,
    RULE_ERROR = 6,
};

// Which operand is the source. PAIR_EITHER matches the pair in both orders.
enum PairDirection : int32_t {
    PAIR_EITHER = 0,
    PAIR_FIRST_TO_SECOND = 1,  // first operand is the source
    PAIR_SECOND_TO_FIRST = 2,  // second operand is the source
};

enum AddressType : int32_t {
    ADDRESS_NONE = 0,
    ADDRESS_MAC = 1,
    ADDRESS_IPV4 = 2,
};

enum PortType : int32_t {
    PORT_ANY = 0,
    PORT_LIST = 1,   // "80,8080,109-110"
    PORT_RANGE = 2,  // "low-high"
};

enum ProtocolType : int32_t {
    PROTOCOL_ETHERNET = 0,  // the Ethernet II type field
    PROTOCOL_IPV4 = 1,      // the IPv4 protocol number
};

enum PatternType : int32_t {
    PATTERN_TEXT = 0,
    PATTERN_HEX = 1,
};

enum TextEncode : int32_t {
    ENCODE_ASCII = 0,
    ENCODE_EBCDIC = 1,
};

// Where an offset counts from.
enum OffsetFrom : int32_t {
    FROM_FRAME = 0,
    FROM_NETWORK = 1,      // the IP header
    FROM_TRANSPORT = 2,    // the TCP or UDP header
    FROM_APPLICATION = 3,  // the transport payload
};

enum Operator : int32_t {
    OP_EQUAL = 0,
    OP_NOT_EQUAL = 1,
    OP_LESS = 2,
    OP_LESS_EQUAL = 3,
    OP_GREATER = 4,
    OP_GREATER_EQUAL = 5,
};

// One condition and its child conditions: a runtime rule requires its own test
// (inverted when m_not is set) and, when there are children, one of them as well.
// A description owns its children; copies are deep or bare, never shared. Not
// thread-safe: owners edit descriptions on the GUI thread.
class PROBECORE_API RuleData {
public:
    explicit RuleData(bool isNot = false) : m_not(isNot) {}
    // deep: the copy gets deep copies of other's children; otherwise none at all.
    RuleData(const RuleData& other, bool deep);
    RuleData(const RuleData& other) : RuleData(other, true) {}
    RuleData& operator=(const RuleData&) = delete;
    // Deletes every child.
    virtual ~RuleData();

    // A new object of the same kind (see the copy constructor); the caller owns it.
    virtual RuleData* Clone(bool deep) const = 0;
    // The kind's fixed name ("Address", "Port" ...), not translated.
    virtual const wchar_t* GetName() const = 0;
    // One line for lists and trees.
    virtual std::wstring GetSummary() const = 0;
    virtual RuleType GetType() const = 0;

    void SetNot(bool isNot) { m_not = isNot; }
    bool IsNot() const { return m_not; }
    std::vector<RuleData*>& GetChildRules() { return m_rules; }
    const std::vector<RuleData*>& GetChildRules() const { return m_rules; }
    // Appends child and takes it over; null is ignored.
    void AddChildRule(RuleData* child);
    // Empties the list without deleting: the caller has taken the children over.
    void ClearChildRules() { m_rules.clear(); }

    // The runtime rule of this description with the runtime rules of its children, in
    // order. Independent of the description afterwards; the caller owns it.
    std::unique_ptr<Rule> CreateRule() const;

protected:
    // first, " <-> ", " -> " or " <- ", then second, or "Any" for anySecond; empty
    // for a direction out of range.
    static std::wstring PairSummary(PairDirection direction, const std::wstring& first,
                                    const std::wstring& second, bool anySecond);

private:
    // The runtime rule of this description alone: its not-flag, no children.
    virtual std::unique_ptr<Rule> CreateSelfRule() const = 0;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    bool m_not;
    std::vector<RuleData*> m_rules;
};

// Two addresses; the second may be left empty (ADDRESS_NONE), meaning any address.
class PROBECORE_API RuleDataAddress : public RuleData {
public:
    RuleDataAddress() = default;
    RuleDataAddress(const RuleDataAddress& other, bool deep);
    RuleDataAddress(const RuleDataAddress& other) : RuleDataAddress(other, true) {}

    RuleData* Clone(bool deep) const override { return new RuleDataAddress(*this, deep); }
    const wchar_t* GetName() const override { return L"Address"; }
    // "<first> <-> <second>", the second "Any" when it does not parse.
    std::wstring GetSummary() const override;
    RuleType GetType() const override { return RULE_ADDRESS; }

    void SetAddress1(AddressType type, const std::string& address);
    void SetAddress2(AddressType type, const std::string& address);
    void SetDirection(PairDirection direction) { m_direction = direction; }
    std::string GetAddress1() const { return m_address1; }
    std::string GetAddress2() const { return m_address2; }
    AddressType GetAddressType1() const { return m_addrType1; }
    AddressType GetAddressType2() const { return m_addrType2; }
    PairDirection GetDirection() const { return m_direction; }

    // A MAC text is six hex octets joined by ':' or all by '-'; an IPv4 text four
    // decimal octets joined by '.'; blanks around the whole text are allowed. Any
    // other type, an octet above 255 or anything left over gives the empty Address.
    static Address ParseAddress(AddressType type, const std::string& text);

private:
    std::unique_ptr<Rule> CreateSelfRule() const override;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    PairDirection m_direction = PAIR_EITHER;
    AddressType m_addrType1 = ADDRESS_NONE;
    AddressType m_addrType2 = ADDRESS_NONE;
    std::string m_address1;
    std::string m_address2;
};

// Two port operands; a second of PORT_ANY matches any port.
class PROBECORE_API RuleDataPort : public RuleData {
public:
    RuleDataPort() = default;
    RuleDataPort(const RuleDataPort& other, bool deep);
    RuleDataPort(const RuleDataPort& other) : RuleDataPort(other, true) {}

    RuleData* Clone(bool deep) const override { return new RuleDataPort(*this, deep); }
    const wchar_t* GetName() const override { return L"Port"; }
    // The port texts as typed, the second "Any" for PORT_ANY.
    std::wstring GetSummary() const override;
    RuleType GetType() const override { return RULE_PORT; }

    void SetPorts1(PortType type, const std::string& ports);
    void SetPorts2(PortType type, const std::string& ports);
    void SetDirection(PairDirection direction) { m_direction = direction; }
    std::string GetPorts1() const { return m_ports1; }
    std::string GetPorts2() const { return m_ports2; }
    PortType GetPortType1() const { return m_portType1; }
    PortType GetPortType2() const { return m_portType2; }
    PairDirection GetDirection() const { return m_direction; }

private:
    std::unique_ptr<Rule> CreateSelfRule() const override;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    PairDirection m_direction = PAIR_EITHER;
    PortType m_portType1 = PORT_LIST;
    PortType m_portType2 = PORT_ANY;
    std::string m_ports1;
    std::string m_ports2;
};

// An Ethernet type or an IPv4 protocol number.
class PROBECORE_API RuleDataProto : public RuleData {
public:
    RuleDataProto() = default;
    RuleDataProto(const RuleDataProto& other, bool deep);
    RuleDataProto(const RuleDataProto& other) : RuleDataProto(other, true) {}

    RuleData* Clone(bool deep) const override { return new RuleDataProto(*this, deep); }
    const wchar_t* GetName() const override { return L"Protocol"; }
    // "EthII - IPv4", "IPv4 - TCP"; a value without a name shows its number.
    std::wstring GetSummary() const override;
    RuleType GetType() const override { return RULE_PROTOCOL; }

    void SetProtoType(ProtocolType type) { m_type = type; }
    void SetProtoValue(uint32_t value) { m_value = value; }
    ProtocolType GetProtoType() const { return m_type; }
    uint32_t GetProtoValue() const { return m_value; }

private:
    std::unique_ptr<Rule> CreateSelfRule() const override;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    ProtocolType m_type = PROTOCOL_ETHERNET;
    uint32_t m_value = 0;
};

// Bounds of the frame length (with the frame check sequence); 0 is no bound.
class PROBECORE_API RuleDataLength : public RuleData {
public:
    RuleDataLength() = default;
    RuleDataLength(const RuleDataLength& other, bool deep);
    RuleDataLength(const RuleDataLength& other) : RuleDataLength(other, true) {}

    RuleData* Clone(bool deep) const override { return new RuleDataLength(*this, deep); }
    const wchar_t* GetName() const override { return L"Length"; }
    // ">=64 & <=1518"; empty without bounds.
    std::wstring GetSummary() const override;
    RuleType GetType() const override { return RULE_LENGTH; }

    void SetMinLength(uint32_t length) { m_minLength = length; }
    void SetMaxLength(uint32_t length) { m_maxLength = length; }
    uint32_t GetMinLength() const { return m_minLength; }
    uint32_t GetMaxLength() const { return m_maxLength; }

private:
    std::unique_ptr<Rule> CreateSelfRule() const override;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    uint32_t m_minLength = 0;
    uint32_t m_maxLength = 0;
};

// Bytes searched for in a window of the frame. The text form takes "|0d 0a|" groups
// of hex pairs and the escapes "\\" and "\|".
class PROBECORE_API RuleDataPattern : public RuleData {
public:
    RuleDataPattern() = default;
    RuleDataPattern(const RuleDataPattern& other, bool deep);
    RuleDataPattern(const RuleDataPattern& other) : RuleDataPattern(other, true) {}

    RuleData* Clone(bool deep) const override { return new RuleDataPattern(*this, deep); }
    const wchar_t* GetName() const override { return L"Pattern"; }
    // The pattern as typed.
    std::wstring GetSummary() const override { return m_string; }
    RuleType GetType() const override { return RULE_PATTERN; }

    void SetPattern(PatternType type, const std::wstring& pattern, TextEncode encode, bool ignoreCase);
    // end not above start: the window runs to the end of the frame.
    void SetOffset(OffsetFrom from, uint32_t start, uint32_t end);
    PatternType GetPatternType() const { return m_type; }
    std::wstring GetPatternString() const { return m_string; }
    TextEncode GetTextEncode() const { return m_encode; }
    bool IsCaseSensitive() const { return !m_nocase; }
    OffsetFrom GetOffsetFrom() const { return m_from; }
    uint32_t GetStartOffset() const { return m_start; }
    uint32_t GetEndOffset() const { return m_end; }

    // The bytes this description searches for (a hex pattern is one "|...|" group);
    // empty when the text does not parse. Used when the runtime rule is made.
    std::string PreparePattern() const;

    // The bytes of a UTF-8 pattern text: characters as their UTF-8 bytes, or for
    // ENCODE_EBCDIC each code point up to U+00FF through the EBCDIC table (a text
    // with any other character gives empty); "|..|" groups of hex pairs (blanks
    // skipped) as bytes, "\\" and "\|" as the ASCII bytes 0x5C and 0x7C. Empty for a
    // syntax error.
    static std::string ParsePattern(const std::string& text, TextEncode encode);
    // c (a Latin-1 character) converted to EBCDIC for ENCODE_EBCDIC, else unchanged.
    static char TextConvert(char c, TextEncode encode);

private:
    std::unique_ptr<Rule> CreateSelfRule() const override;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    PatternType m_type = PATTERN_TEXT;
    TextEncode m_encode = ENCODE_ASCII;
    std::wstring m_string;
    bool m_nocase = false;
    OffsetFrom m_from = FROM_FRAME;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
};

// A 1, 2, 4 or 8 byte number at an offset, masked and compared with a value.
class PROBECORE_API RuleDataValue : public RuleData {
public:
    RuleDataValue() = default;
    RuleDataValue(const RuleDataValue& other, bool deep);
    RuleDataValue(const RuleDataValue& other) : RuleDataValue(other, true) {}

    RuleData* Clone(bool deep) const override { return new RuleDataValue(*this, deep); }
    const wchar_t* GetName() const override { return L"Value"; }
    // "(FT+12)&0xFFFF = 80": F and the base letter (P frame, I network, T transport,
    // A application), the offset, the mask, the operator and GetValueStr.
    std::wstring GetSummary() const override;
    RuleType GetType() const override { return RULE_VALUE; }

    void SetFormat(int32_t length, uint64_t mask, bool isSigned, bool bigEndian);
    void SetOffset(OffsetFrom from, int32_t offset);
    void SetOptorValue(Operator op, uint64_t value, bool valueHex);
    int32_t GetLength() const { return m_length; }
    bool IsSigned() const { return m_signed; }
    OffsetFrom GetOffsetFrom() const { return m_from; }
    int32_t GetOffset() const { return m_offset; }
    uint64_t GetMask() const { return m_mask; }
    bool IsBigEndian() const { return m_bigEndian; }
    Operator GetOperator() const { return m_operator; }
    uint64_t GetValue() const { return m_value; }
    bool IsValueHex() const { return m_valueHex; }
    // "0x50" when shown in hex, "-1" when signed, else "80".
    std::wstring GetValueStr() const;

    // The operator texts with their blanks (" = ", " != " ...), indexed by Operator.
    static const wchar_t* const OPERATORS[6];

private:
    std::unique_ptr<Rule> CreateSelfRule() const override;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    int32_t m_length = 1;
    bool m_signed = false;
    OffsetFrom m_from = FROM_FRAME;
    int32_t m_offset = 0;
    uint64_t m_mask = 0xFF;
    bool m_bigEndian = true;
    Operator m_operator = OP_EQUAL;
    uint64_t m_value = 0;  // a signed value is kept as its 64-bit two's complement
    bool m_valueHex = false;
};

// Physical error bits of the frame: 0x01 CRC, 0x02 alignment, 0x04 runt, 0x08
// fragment, 0x10 oversize, 0x20 jabber, 0x40 symbol, 0x80 CV.
class PROBECORE_API RuleDataError : public RuleData {
public:
    RuleDataError() = default;
    RuleDataError(const RuleDataError& other, bool deep);
    RuleDataError(const RuleDataError& other) : RuleDataError(other, true) {}

    RuleData* Clone(bool deep) const override { return new RuleDataError(*this, deep); }
    const wchar_t* GetName() const override { return L"Error"; }
    // The letters of the set bits, "C,A,R,F,O,J,V,S" in that order.
    std::wstring GetSummary() const override;
    RuleType GetType() const override { return RULE_ERROR; }

    void SetErrors(uint32_t errors) { m_errors = errors; }
    uint32_t GetErrors() const { return m_errors; }

private:
    std::unique_ptr<Rule> CreateSelfRule() const override;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    uint32_t m_errors = 0;
};
