#pragma once

// What each rule dialog edits, checks and hands back, without a window: the
// fields as the controls show them, the check the dialog runs on OK (the same
// expressions its validators use, then its own checks) and the writing of the
// fields into a rule. A form is filled from a stored rule or starts with the
// defaults; values read from a stored rule that the controls cannot show are
// range-checked (shown as the default, written back valid) or kept as they are
// where a dialog says so. GUI thread (texts are translated when made).

#include <wx/string.h>

#include <cstdint>
#include <optional>

#include "probecore/include/RuleData.h"

// Why OK was refused: the message (translated where the dialogs translate it),
// the form's field that gets the focus, and whether the field's expression
// refused it (a validator's box with the exclamation icon) or a later check (the
// error icon).
struct RuleRefusal {
    wxString message;
    int field = 0;
    bool byExpression = false;
};
using RuleCheck = std::optional<RuleRefusal>;

// The largest offset and length bound the spin controls offer.
constexpr int kMaxRuleSpinValue = 32768;

// The direction a pair rule (address, port) shows: a stored value outside 0..2 is
// both directions.
PairDirection CheckedDirection(int32_t direction);

class AddressRuleForm {
public:
    enum Field { FIELD_ADDRESS1, FIELD_ADDRESS2 };
    // Choice entries 0 "Ethernet Address", 1 "IPv4 Address"; a rule whose first
    // address is of another type (IPv6 from a file) adds entry 2, which shows the
    // stored texts read-only and writes the rule back as it was.
    enum { TYPE_MAC = 0, TYPE_IPV4 = 1, TYPE_KEPT = 2 };

    AddressRuleForm();
    explicit AddressRuleForm(const RuleDataAddress& rule);

    bool HasKeptEntry() const { return m_hasKept; }
    // "IPv6 Address", or "Address type %d" for another stored type.
    wxString KeptEntryText() const;
    // Selects entry index: both texts become the type's default text (the stored
    // texts for the kept entry).
    void ChooseType(int index);
    bool IsKept() const { return typeIndex == TYPE_KEPT; }
    // The validators' expression of the selected type; empty for the kept entry.
    wxString AddressRegex() const;
    RuleCheck Check() const;
    void Store(RuleDataAddress& rule) const;

    int typeIndex = TYPE_MAC;
    int direction = PAIR_EITHER;
    bool anyAddress = true;
    wxString address1;
    wxString address2;

private:
    bool m_hasKept = false;
    int32_t m_keptType1 = 0;
    int32_t m_keptType2 = 0;
    wxString m_keptText1;
    wxString m_keptText2;
};

class PortRuleForm {
public:
    enum Field { FIELD_PORTS1, FIELD_PORTS2 };

    PortRuleForm() = default;
    explicit PortRuleForm(const RuleDataPort& rule);

    RuleCheck Check() const;
    // 2 (range) for a text with "-", else 1 (list).
    static PortType TypeOf(const wxString& ports);
    void Store(RuleDataPort& rule) const;

    int direction = PAIR_EITHER;
    bool anyPort = true;
    wxString ports1;
    wxString ports2;
};

class ProtoRuleForm {
public:
    enum Field { FIELD_VALUE };

    ProtoRuleForm() = default;
    explicit ProtoRuleForm(const RuleDataProto& rule);

    // "0x" and four upper-case digits of the value's low 16 bits (the rule uses no
    // more), so a stored value always shows in a form the check accepts.
    static wxString FormatValue(uint32_t value);
    static wxString ValueRegex();
    // The protocol name a value text stands for: "Error" when it has no number
    // after "0x", "Unknown" for a number without a name.
    static wxString NameOf(int protoType, const wxString& valueText);
    RuleCheck Check() const;
    // The number after "0x"; 0 when there is none.
    uint32_t Value() const;
    void Store(RuleDataProto& rule) const;

    int protoType = PROTOCOL_ETHERNET;
    wxString valueText = "0x0000";
};

class PatternRuleForm {
public:
    enum Field { FIELD_PATTERN, FIELD_START, FIELD_END };
    static constexpr int kMaxTextLength = 200;

    PatternRuleForm() = default;
    explicit PatternRuleForm(const RuleDataPattern& rule);

    // HexBytesRegex for a hex pattern, 1 to 200 characters for a text.
    wxString PatternRegex() const;
    RuleCheck Check() const;
    // The pattern as stored: a hex pattern with every white-space character as a
    // blank (the engine skips blanks and tabs only), a text as typed.
    wxString StoredPattern() const;
    void Store(RuleDataPattern& rule) const;

    int patternType = PATTERN_TEXT;
    int encoding = ENCODE_ASCII;
    bool caseSensitive = true;
    wxString pattern;
    int offsetBase = FROM_FRAME;
    int64_t startOffset = 0;
    int64_t endOffset = 0;
    bool endEnabled = false;
};

class LengthRuleForm {
public:
    enum Field { FIELD_MIN, FIELD_MAX };

    LengthRuleForm() = default;
    explicit LengthRuleForm(const RuleDataLength& rule);

    // The bounds as stored: the value of an enabled bound, else 0.
    uint32_t Minimum() const;
    uint32_t Maximum() const;
    RuleCheck Check() const;
    void Store(RuleDataLength& rule) const;

    bool minEnabled = true;
    int64_t minimum = 64;
    bool maxEnabled = true;
    int64_t maximum = 1518;
};

class ErrorRuleForm {
public:
    struct Box {
        const char* label;  // not translated
        uint32_t bit;
    };
    // The check boxes in their order on screen (two columns, row by row).
    static const Box kBoxes[8];

    ErrorRuleForm() = default;
    explicit ErrorRuleForm(const RuleDataError& rule) : errors(rule.GetErrors() & 0xFF) {}

    RuleCheck Check() const;
    void Store(RuleDataError& rule) const { rule.SetErrors(errors & 0xFF); }

    uint32_t errors = 0;
};

class ValueRuleForm {
public:
    enum Field { FIELD_OFFSET, FIELD_MASK, FIELD_VALUE };
    static const int kLengths[4];

    ValueRuleForm() = default;
    explicit ValueRuleForm(const RuleDataValue& rule);

    static wxString MaskRegex();
    static wxString ValueRegex();
    // "0x" and upper-case hex digits, padded with zeros to minDigits and to whole
    // bytes.
    static wxString FormatHex(uint64_t value, int minDigits);

    struct Parsed {
        uint64_t mask = 0;
        uint64_t value = 0;  // a negative number as its 64-bit two's complement
        bool valueHex = false;
    };
    // Parsed when the texts pass; out (may be null) receives the numbers.
    RuleCheck Check(Parsed* out = nullptr) const;
    // Writes the form into rule; the form must have passed Check.
    void Store(RuleDataValue& rule) const;

    int lengthIndex = 0;
    bool isSigned = false;
    int offsetBase = FROM_FRAME;
    int64_t offset = 0;
    wxString maskText = "0xFF";
    int byteOrder = 0;  // 0 big endian, 1 little endian
    int op = OP_EQUAL;
    wxString valueText = "0";
};
