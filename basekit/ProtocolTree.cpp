#include "basekit/ProtocolTree.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "basekit/TextFormat.h"
#include "basekit/VaeUtil.h"

// Defined first: the pool below reuses a node per node added.
inline void ProtocolTree::Reuse(ProtocolTree* parent) {
    // Names, type, range and id are set by NewChild, the one caller.
    m_parent = parent;
    m_firstChild = nullptr;
    m_lastChild = nullptr;
    m_nextSibling = nullptr;
    m_value.clear();
}

// Every descendant of one root lives here, in blocks of nodes side by side. Nodes
// are made once and then taken back and handed out again, in the order they were
// made: a decode view that decodes packet after packet into one root allocates
// nothing once its largest tree has been built, and walks its nodes in memory
// order.
struct ProtocolTree::Pool {
    static constexpr size_t kBlockNodes = 64;
    struct Block {
        alignas(ProtocolTree) unsigned char bytes[kBlockNodes * sizeof(ProtocolTree)];
        ProtocolTree* At(size_t i) { return reinterpret_cast<ProtocolTree*>(bytes + i * sizeof(ProtocolTree)); }
    };

    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() {
        for (size_t i = 0; i < made; ++i) {
            Node(i)->~ProtocolTree();
        }
    }

    ProtocolTree* Node(size_t i) { return blocks[i / kBlockNodes]->At(i % kBlockNodes); }

    ProtocolTree* Create(ProtocolTree* parent) {
        // The usual case first: the next node made for an earlier tree.
        if (handedOut < made && spare.empty()) {
            ProtocolTree* node = Node(handedOut++);
            node->Reuse(parent);
            return node;
        }
        if (!spare.empty()) {
            ProtocolTree* node = spare.back();
            spare.pop_back();
            node->Reuse(parent);
            return node;
        }
        if (made % kBlockNodes == 0) {
            blocks.push_back(std::make_unique<Block>());
        }
        ProtocolTree* node = new (blocks.back()->At(made % kBlockNodes)) ProtocolTree(this, parent);
        ++made;
        ++handedOut;
        return node;
    }
    // One node; its children are back already.
    void Destroy(ProtocolTree* node) { spare.push_back(node); }
    // Every node at once.
    void DestroyAll() {
        spare.clear();
        handedOut = 0;
    }

    std::vector<std::unique_ptr<Block>> blocks;
    size_t made = 0;       // nodes constructed in the blocks
    size_t handedOut = 0;  // nodes [0, handedOut) are in use or in spare
    std::vector<ProtocolTree*> spare;
};

namespace {

constexpr TrueFalseString kSetNotSet = {"Set", "Not Set"};

// Bytes of an integer field type; 0 for the others.
uint32_t IntegerSize(int type) {
    switch (type) {
        case FT_UINT8:
        case FT_INT8:
            return 1;
        case FT_UINT16:
        case FT_INT16:
            return 2;
        case FT_UINT24:
        case FT_INT24:
            return 3;
        case FT_UINT32:
        case FT_INT32:
            return 4;
        case FT_UINT64:
        case FT_INT64:
            return 8;
        default:
            return 0;
    }
}

bool IsSigned(int type) {
    return type == FT_INT8 || type == FT_INT16 || type == FT_INT24 || type == FT_INT32 || type == FT_INT64;
}

// printf's "%g" of value into out (size bytes); returns the length.
size_t FormatG(double value, char* out, size_t size) {
    const int n = std::snprintf(out, size, "%g", value);
    return n < 0 ? 0 : std::min(static_cast<size_t>(n), size - 1);
}

uint64_t ReadBigEndian(const FrameBuffer& frame, uint32_t offset, uint32_t size) {
    const uint8_t* p = frame.GetPointer(offset, size);
    uint64_t value = 0;
    for (uint32_t i = 0; i < size; ++i) {
        value = value << 8 | p[i];
    }
    return value;
}

// The bit picture of the masked bits ".1.. .... = ".
void PutBits(TextLine& out, uint32_t value, uint32_t mask, int width) {
    out.PutBits(value, mask, width);
    out.PutLiteral(" = ");
}

// "0x" and lower-case hexadecimal digits, at least minDigits of them.
void PutHex(TextLine& out, uint64_t value, int minDigits) {
    out.PutLiteral("0x");
    out.PutHex(value, minDigits, false);
}

// The number as its display code asks; hexDigits pads the hexadecimal forms that
// show the field's width. Every tree node shows one: written without printf.
void PutNumber(TextLine& out, uint64_t value, bool isSigned, int display, int hexDigits) {
    if (isSigned && (display == BASE_NONE || display == BASE_DEC || display == BASE_MASKED)) {
        const auto signedValue = static_cast<int64_t>(value);
        if (signedValue < 0) {
            out.Put('-');
            value = 0 - value;
        }
        out.PutDecimal(value);
        return;
    }
    switch (display) {
        case BASE_DEC_HEX_BYTE:
        case BASE_DEC_HEX:
            out.PutDecimal(value);
            out.PutLiteral(" (");
            PutHex(out, value, display == BASE_DEC_HEX_BYTE ? 2 : 1);
            out.Put(')');
            return;
        case BASE_HEX:
            PutHex(out, value, hexDigits);
            return;
        case BASE_OCT: {
            // printf's "%#o": a leading 0 unless the value is 0.
            char digits[24];
            char* begin = digits + sizeof digits;
            do {
                *--begin = static_cast<char>('0' + (value & 7));
                value >>= 3;
            } while (value != 0);
            if (*begin != '0') {
                *--begin = '0';
            }
            out.Put(begin, static_cast<size_t>(digits + sizeof digits - begin));
            return;
        }
        case BASE_HEX_DEC:
            PutHex(out, value, 1);
            out.PutLiteral(" (");
            out.PutDecimal(value);
            out.Put(')');
            return;
        default:
            out.PutDecimal(value);
            return;
    }
}

// A table's text with the number in the display's leading form: "IP (0x0800)".
void PutTableText(TextLine& out, const ValueString* table, uint64_t value, bool isSigned, int display,
                  int hexDigits) {
    const char* text = value > UINT32_MAX
                           ? "Unknown"
                           : ProtocolTree::ValueToString(table, static_cast<uint32_t>(value), "Unknown");
    int leading = display;
    if (display == BASE_DEC_HEX_BYTE || display == BASE_DEC_HEX) {
        leading = BASE_DEC;
    } else if (display == BASE_HEX_DEC) {
        leading = BASE_HEX;
    }
    out.PutText(text);
    out.PutLiteral(" (");
    PutNumber(out, value, isSigned, leading, hexDigits);
    out.Put(')');
}

void PutInteger(TextLine& out, const HeaderFieldInfo* field, const FrameBuffer& frame, uint32_t offset) {
    const uint32_t size = IntegerSize(field->type);
    uint64_t value = ReadBigEndian(frame, offset, size);
    const auto* table = static_cast<const ValueString*>(field->strings);
    const int width = static_cast<int>(size * 8);
    if (field->bitmask != 0) {
        // Masked: the bit picture, then the bits shifted down to a number.
        const int shift = VaeUtil::ZeroBitsOnRight(field->bitmask);
        const uint32_t shifted = static_cast<uint32_t>((value & field->bitmask) >> shift);
        const int bits = 32 - __builtin_clz(field->bitmask >> shift);
        const int digits = (bits + 3) / 4;
        PutBits(out, static_cast<uint32_t>(value), field->bitmask, width);
        if (table != nullptr) {
            PutTableText(out, table, shifted, false, field->display, digits);
        } else {
            PutNumber(out, shifted, false, field->display, digits);
        }
        return;
    }
    const bool isSigned = IsSigned(field->type);
    if (isSigned && size < 8 && (value >> (width - 1)) != 0) {
        value |= ~uint64_t(0) << width;  // sign extension
    }
    const int digits = static_cast<int>(size * 2);
    if (table != nullptr) {
        PutTableText(out, table, value, isSigned, field->display, digits);
    } else {
        PutNumber(out, value, isSigned, field->display, digits);
    }
}

// A flag's display is the bit width of the word it sits in, read whole.
uint32_t BooleanSize(const HeaderFieldInfo* field) {
    const uint32_t size = (static_cast<uint32_t>(field->display) + 7) / 8;
    return field->display <= 0 || size > 4 ? 1 : size;
}

// The bytes at the field's offset that rendering its value reads.
uint32_t ReadSize(const HeaderFieldInfo* field) {
    switch (field->type) {
        case FT_BOOLEAN:
            return BooleanSize(field);
        case FT_ETHER:
            return 6;
        case FT_IPv4:
        case FT_FLOAT:
        case FT_ABSOLUTE_TIME:
        case FT_RELATIVE_TIME:
            return 4;
        case FT_IPv6:
            return 16;
        case FT_DOUBLE:
            return 8;
        default:
            return IntegerSize(field->type);
    }
}

void PutBoolean(TextLine& out, const HeaderFieldInfo* field, const FrameBuffer& frame, uint32_t offset) {
    const uint32_t size = BooleanSize(field);
    const auto value = static_cast<uint32_t>(ReadBigEndian(frame, offset, size));
    const auto* texts =
        field->strings != nullptr ? static_cast<const TrueFalseString*>(field->strings) : &kSetNotSet;
    if (field->bitmask == 0) {
        out.PutText(value != 0 ? texts->trueText : texts->falseText);
        return;
    }
    PutBits(out, value, field->bitmask, static_cast<int>(size * 8));
    out.PutText((value & field->bitmask) != 0 ? texts->trueText : texts->falseText);
}

// Writers for RenderCommon: each writes at p and returns the end.
char* WriteDecimalAt(char* p, uint64_t value) {
    const size_t n = textformat::DecimalLength(value);
    textformat::DecimalBefore(value, p + n);
    return p + n;
}

char* WriteHexAt(char* p, uint64_t value, int minDigits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    *p++ = '0';
    *p++ = 'x';
    int n = 1;
    while (n < 16 && (value >> (4 * n)) != 0) {
        ++n;
    }
    n = std::max(n, minDigits);
    for (int i = n - 1; i >= 0; --i) {
        p[i] = kDigits[value & 0xF];
        value >>= 4;
    }
    return p + n;
}

char* WriteLiteralAt(char* p, const char* text, size_t length) {
    std::memcpy(p, text, length);
    return p + length;
}

// The commonest field values, written into text (kCommonText bytes) without
// the general path's line: unsigned integers without a table or mask, and
// flags with short texts; the same texts as AppendField's. Returns the length,
// or -1 for a field the general path renders.
constexpr size_t kCommonText = 96;
int RenderCommon(const HeaderFieldInfo* field, const uint8_t* bytes, char* text) {
    char* p = text;
    if (field->type == FT_BOOLEAN) {
        if (field->bitmask == 0) {
            return -1;
        }
        const uint32_t size = BooleanSize(field);
        uint32_t value = 0;
        for (uint32_t i = 0; i < size; ++i) {
            value = value << 8 | bytes[i];
        }
        const auto* texts =
            field->strings != nullptr ? static_cast<const TrueFalseString*>(field->strings) : &kSetNotSet;
        const char* word = (value & field->bitmask) != 0 ? texts->trueText : texts->falseText;
        const size_t wordLength = std::strlen(word);
        if (wordLength > 32) {
            return -1;
        }
        p += VaeUtil::FormatBinary(value, field->bitmask, static_cast<int>(size * 8), p);
        p = WriteLiteralAt(p, " = ", 3);
        p = WriteLiteralAt(p, word, wordLength);
        return static_cast<int>(p - text);
    }
    const uint32_t size = IntegerSize(field->type);
    if (size == 0 || IsSigned(field->type) || field->bitmask != 0 || field->strings != nullptr) {
        return -1;
    }
    uint64_t value = 0;
    for (uint32_t i = 0; i < size; ++i) {
        value = value << 8 | bytes[i];
    }
    switch (field->display) {
        case BASE_DEC_HEX_BYTE:
        case BASE_DEC_HEX:
            p = WriteDecimalAt(p, value);
            p = WriteLiteralAt(p, " (", 2);
            p = WriteHexAt(p, value, field->display == BASE_DEC_HEX_BYTE ? 2 : 1);
            *p++ = ')';
            break;
        case BASE_HEX:
            p = WriteHexAt(p, value, static_cast<int>(size * 2));
            break;
        case BASE_OCT:
            return -1;
        case BASE_HEX_DEC:
            p = WriteHexAt(p, value, 1);
            p = WriteLiteralAt(p, " (", 2);
            p = WriteDecimalAt(p, value);
            *p++ = ')';
            break;
        default:
            p = WriteDecimalAt(p, value);
            break;
    }
    return static_cast<int>(p - text);
}

}  // namespace

ProtocolTree::ProtocolTree() : m_ownedPool(std::make_unique<Pool>()) {
    m_pool = m_ownedPool.get();
}

ProtocolTree::ProtocolTree(Pool* pool, ProtocolTree* parent) : m_pool(pool), m_parent(parent) {}

ProtocolTree::~ProtocolTree() {
    // A root takes its pool and every descendant with it. Other nodes are only
    // destroyed by their root's pool.
    m_ownedPool.reset();
}

void ProtocolTree::DeleteChildren() {
    if (m_ownedPool) {
        // A root takes back its whole pool at once instead of node by node.
        m_firstChild = nullptr;
        m_lastChild = nullptr;
        m_pool->DestroyAll();
        return;
    }
    ProtocolTree* child = m_firstChild;
    while (child != nullptr) {
        ProtocolTree* next = child->m_nextSibling;
        child->DeleteChildren();
        m_pool->Destroy(child);
        child = next;
    }
    m_firstChild = nullptr;
    m_lastChild = nullptr;
}

unsigned ProtocolTree::GetChildCount() const {
    unsigned count = 0;
    for (const ProtocolTree* child = m_firstChild; child != nullptr; child = child->m_nextSibling) {
        ++count;
    }
    return count;
}

void ProtocolTree::SetName(std::string_view name) {
    m_ownedName.assign(name.data(), name.size());
    m_nameOwned = true;
}

ProtocolTree* ProtocolTree::NewChild(const char* name, const char* abbrev, int type, uint32_t offset,
                                     uint32_t length, int id) {
    ProtocolTree* child = m_pool->Create(this);
    if (m_lastChild != nullptr) {
        m_lastChild->m_nextSibling = child;
    } else {
        m_firstChild = child;
    }
    m_lastChild = child;
    child->m_name = name != nullptr ? name : "";
    child->m_nameOwned = false;
    child->m_valueKind = ValueKind::Prose;
    child->m_abbrev = abbrev != nullptr ? abbrev : "";
    child->m_type = type;
    child->offset = offset;
    child->length = length;
    child->id = id;
    return child;
}

ProtocolTree* ProtocolTree::AddSubNode(const char* name, const char* abbrev, int type, uint32_t offset,
                                       uint32_t length, int id, std::string_view value) {
    ProtocolTree* child = NewChild(name, abbrev, type, offset, length, id);
    if (!value.empty()) {  // a new node's value is empty already
        child->m_value.assign(value.data(), value.size());
    }
    return child;
}

ProtocolTree* ProtocolTree::AddSubNode(const HeaderFieldInfo* field, const FrameBuffer& frame,
                                       uint32_t offset, uint32_t length) {
    // Every byte the value needs is checked first: a field outside the captured
    // bytes throws before any node is added. Then the value renders in place.
    if (field != nullptr) {
        frame.GetPointer(offset, length);
        frame.GetPointer(offset, ReadSize(field));
    }
    if (field == nullptr) {
        return NewChild(nullptr, nullptr, FT_NONE, offset, length, -1);
    }
    // Rendered before the node is taken: by the time the text is copied into the
    // node its bytes have left the store buffer (a copy right behind byte
    // stores waits for them).
    char text[kCommonText];
    const int common = RenderCommon(field, frame.data + offset, text);
    ProtocolTree* child = NewChild(field->name, field->abbrev, field->type, offset, length, -1);
    if (common >= 0) {
        child->m_value.assign(text, static_cast<size_t>(common));
    } else {
        AppendField(field, frame, offset, length, child->m_value);
    }
    return child;
}

ProtocolTree* ProtocolTree::AddSubNode(const HeaderFieldInfo* field, uint32_t offset, uint32_t length,
                                       const char* format, ...) {
    ProtocolTree* child =
        NewChild(field != nullptr ? field->name : nullptr, field != nullptr ? field->abbrev : nullptr,
                 field != nullptr ? field->type : FT_NONE, offset, length, -1);
    APPEND_FORMAT_ARGS(child->m_value, format);
    return child;
}

ProtocolTree* ProtocolTree::AddSubNode(const char* name, const char* abbrev, const char* format, ...) {
    ProtocolTree* child = NewChild(name, abbrev, FT_NONE, 0, 0, -1);
    APPEND_FORMAT_ARGS(child->m_value, format);
    return child;
}

void ProtocolTree::SetValueV(const char* format, ...) {
    m_value.clear();
    APPEND_FORMAT_ARGS(m_value, format);
}

void ProtocolTree::AppendValueV(const char* format, ...) {
    APPEND_FORMAT_ARGS(m_value, format);
}

const char* ProtocolTree::ValueToString(const ValueString* table, uint32_t value, const char* fallback) {
    for (const ValueString* row = table; row != nullptr && row->text != nullptr; ++row) {
        if (row->value == value) {
            return row->text;
        }
    }
    return fallback;
}

std::string ProtocolTree::RenderField(const HeaderFieldInfo* field, const FrameBuffer& frame, uint32_t offset,
                                      uint32_t length) {
    std::string text;
    AppendField(field, frame, offset, length, text);
    return text;
}

void ProtocolTree::AppendField(const HeaderFieldInfo* field, const FrameBuffer& frame, uint32_t offset,
                               uint32_t length, std::string& out) {
    if (field == nullptr) {
        return;
    }
    // The node's whole range must be there, whatever part of it the type reads.
    const uint8_t* bytes = frame.GetPointer(offset, length);
    if (field->type == FT_STRING) {
        out.append(reinterpret_cast<const char*>(bytes), length);
        return;
    }
    TextLine line(out);
    char text[VaeUtil::TEXT_BUFFER > INET6_ADDRSTRLEN ? VaeUtil::TEXT_BUFFER : INET6_ADDRSTRLEN];
    switch (field->type) {
        case FT_BOOLEAN:
            PutBoolean(line, field, frame, offset);
            return;
        case FT_ETHER:
            line.Put(text, VaeUtil::FormatMacAddress(frame.GetPointer(offset, 6), text));
            return;
        case FT_IPv4:
            line.Put(text, VaeUtil::FormatIPv4Address(frame.GetPointer(offset, 4), text));
            return;
        case FT_IPv6:
            text[0] = '\0';
            inet_ntop(AF_INET6, frame.GetPointer(offset, 16), text, sizeof(text));
            line.PutText(text);
            return;
        case FT_BYTES:
        case FT_UINT_BYTES:
            line.Put('(');
            line.PutDecimal(length);
            line.PutLiteral(" bytes)");
            return;
        case FT_FLOAT: {
            const auto raw = static_cast<uint32_t>(ReadBigEndian(frame, offset, 4));
            float value;
            std::memcpy(&value, &raw, sizeof(value));
            line.Put(text, FormatG(static_cast<double>(value), text, sizeof text));
            return;
        }
        case FT_DOUBLE: {
            const uint64_t raw = ReadBigEndian(frame, offset, 8);
            double value;
            std::memcpy(&value, &raw, sizeof(value));
            line.Put(text, FormatG(value, text, sizeof text));
            return;
        }
        case FT_ABSOLUTE_TIME:
            // Seconds since 1970, as the protocols that carry one send it.
            line.Put(text, VaeUtil::FormatAbsTime(ReadBigEndian(frame, offset, 4) * 1000000000ULL,
                                                  TIME_RES_SECOND, text));
            return;
        case FT_RELATIVE_TIME: {
            const std::string duration =
                VaeUtil::ToDelTimeString(0, ReadBigEndian(frame, offset, 4) * 1000000000ULL, TIME_RES_SECOND);
            line.Put(duration.data(), duration.size());
            return;
        }
        default:
            break;
    }
    if (IntegerSize(field->type) != 0) {
        PutInteger(line, field, frame, offset);
    }
    // FT_NONE, FT_TEXT, FT_PROTOCOL: the caller sets the text
}
