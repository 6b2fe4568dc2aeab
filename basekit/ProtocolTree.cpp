#include "basekit/ProtocolTree.h"

#include <arpa/inet.h>

#include <boost/pool/object_pool.hpp>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "basekit/TextFormat.h"
#include "basekit/VaeUtil.h"

// Every descendant of one root lives here. The pool's own destructor runs the
// destructor of every node still in it, so a whole tree goes at once.
struct ProtocolTree::Pool {
    ProtocolTree* Create(ProtocolTree* parent) {
        void* memory = nodes.malloc();
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        return new (memory) ProtocolTree(this, parent);
    }
    // One node; its children must be gone already.
    void Destroy(ProtocolTree* node) {
        node->~ProtocolTree();
        nodes.free(node);
    }

    boost::object_pool<ProtocolTree> nodes;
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

uint64_t ReadBigEndian(const FrameBuffer& frame, uint32_t offset, uint32_t size) {
    const uint8_t* p = frame.GetPointer(offset, size);
    uint64_t value = 0;
    for (uint32_t i = 0; i < size; ++i) {
        value = value << 8 | p[i];
    }
    return value;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

// The number as its display code asks; hexDigits pads the hexadecimal forms that
// show the field's width.
std::string NumberText(uint64_t value, bool isSigned, int display, int hexDigits) {
    if (isSigned && (display == BASE_NONE || display == BASE_DEC || display == BASE_MASKED)) {
        return Format("%" PRId64, static_cast<int64_t>(value));
    }
    switch (display) {
        case BASE_DEC_HEX_BYTE:
            return Format("%" PRIu64 " (0x%02" PRIx64 ")", value, value);
        case BASE_HEX:
            return Format("0x%0*" PRIx64, hexDigits, value);
        case BASE_OCT:
            return Format("%#" PRIo64, value);
        case BASE_DEC_HEX:
            return Format("%" PRIu64 " (0x%" PRIx64 ")", value, value);
        case BASE_HEX_DEC:
            return Format("0x%" PRIx64 " (%" PRIu64 ")", value, value);
        default:
            return Format("%" PRIu64, value);
    }
}

// A table's text with the number in the display's leading form: "IP (0x0800)".
std::string TableText(const ValueString* table, uint64_t value, bool isSigned, int display, int hexDigits) {
    const char* text = value > UINT32_MAX
                           ? "Unknown"
                           : ProtocolTree::ValueToString(table, static_cast<uint32_t>(value), "Unknown");
    int leading = display;
    if (display == BASE_DEC_HEX_BYTE || display == BASE_DEC_HEX) {
        leading = BASE_DEC;
    } else if (display == BASE_HEX_DEC) {
        leading = BASE_HEX;
    }
    return std::string(text) + " (" + NumberText(value, isSigned, leading, hexDigits) + ")";
}

std::string RenderInteger(const HeaderFieldInfo* field, const FrameBuffer& frame, uint32_t offset) {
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
        std::string text =
            VaeUtil::BinaryToString(static_cast<uint32_t>(value), field->bitmask, width) + " = ";
        return text + (table != nullptr ? TableText(table, shifted, false, field->display, digits)
                                        : NumberText(shifted, false, field->display, digits));
    }
    const bool isSigned = IsSigned(field->type);
    if (isSigned && size < 8 && (value >> (width - 1)) != 0) {
        value |= ~uint64_t(0) << width;  // sign extension
    }
    const int digits = static_cast<int>(size * 2);
    return table != nullptr ? TableText(table, value, isSigned, field->display, digits)
                            : NumberText(value, isSigned, field->display, digits);
}

// A flag: its display is the bit width of the word it sits in, read whole.
std::string RenderBoolean(const HeaderFieldInfo* field, const FrameBuffer& frame, uint32_t offset) {
    uint32_t size = (static_cast<uint32_t>(field->display) + 7) / 8;
    if (field->display <= 0 || size > 4) {
        size = 1;
    }
    const auto value = static_cast<uint32_t>(ReadBigEndian(frame, offset, size));
    const auto* texts =
        field->strings != nullptr ? static_cast<const TrueFalseString*>(field->strings) : &kSetNotSet;
    if (field->bitmask == 0) {
        return value != 0 ? texts->trueText : texts->falseText;
    }
    return VaeUtil::BinaryToString(value, field->bitmask, static_cast<int>(size * 8)) + " = " +
           ((value & field->bitmask) != 0 ? texts->trueText : texts->falseText);
}

}  // namespace

ProtocolTree::ProtocolTree() : m_ownedPool(std::make_unique<Pool>()) {
    m_pool = m_ownedPool.get();
}

ProtocolTree::ProtocolTree(Pool* pool, ProtocolTree* parent) : m_pool(pool), m_parent(parent) {}

ProtocolTree::~ProtocolTree() {
    // A root takes its pool and every descendant with it. Other nodes are only
    // destroyed by DeleteChildren (children first) or by their root's pool.
    m_ownedPool.reset();
}

void ProtocolTree::DeleteChildren() {
    if (m_ownedPool) {
        // A root drops its whole pool at once instead of freeing node by node.
        m_firstChild = nullptr;
        m_lastChild = nullptr;
        m_ownedPool = std::make_unique<Pool>();
        m_pool = m_ownedPool.get();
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

ProtocolTree* ProtocolTree::NewChild() {
    ProtocolTree* child = m_pool->Create(this);
    if (m_lastChild != nullptr) {
        m_lastChild->m_nextSibling = child;
    } else {
        m_firstChild = child;
    }
    m_lastChild = child;
    return child;
}

ProtocolTree* ProtocolTree::AddSubNode(const char* name, const char* abbrev, int type, uint32_t offset,
                                       uint32_t length, int id, const char* value) {
    ProtocolTree* child = NewChild();
    child->m_name = name != nullptr ? name : "";
    child->m_abbrev = abbrev != nullptr ? abbrev : "";
    child->m_type = type;
    child->offset = offset;
    child->length = length;
    child->id = id;
    if (value != nullptr) {
        child->m_value = value;
    }
    return child;
}

ProtocolTree* ProtocolTree::AddSubNode(const HeaderFieldInfo* field, const FrameBuffer& frame,
                                       uint32_t offset, uint32_t length) {
    // Rendered first: a field outside the captured bytes throws before any node is added.
    std::string value = RenderField(field, frame, offset, length);
    ProtocolTree* child =
        AddSubNode(field != nullptr ? field->name : nullptr, field != nullptr ? field->abbrev : nullptr,
                   field != nullptr ? field->type : FT_NONE, offset, length, -1, nullptr);
    child->m_value = std::move(value);
    return child;
}

ProtocolTree* ProtocolTree::AddSubNode(const HeaderFieldInfo* field, uint32_t offset, uint32_t length,
                                       const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string value = FormatTextV(format, args);
    va_end(args);
    ProtocolTree* child =
        AddSubNode(field != nullptr ? field->name : nullptr, field != nullptr ? field->abbrev : nullptr,
                   field != nullptr ? field->type : FT_NONE, offset, length, -1, nullptr);
    child->m_value = std::move(value);
    return child;
}

ProtocolTree* ProtocolTree::AddSubNode(const char* name, const char* abbrev, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string value = FormatTextV(format, args);
    va_end(args);
    ProtocolTree* child = AddSubNode(name, abbrev, FT_NONE, 0, 0, -1, nullptr);
    child->m_value = std::move(value);
    return child;
}

void ProtocolTree::SetValue(const char* text, size_t length) {
    m_value.clear();
    AppendValue(text, length);
}

void ProtocolTree::SetValueV(const char* format, ...) {
    va_list args;
    va_start(args, format);
    m_value = FormatTextV(format, args);
    va_end(args);
}

void ProtocolTree::AppendValue(const char* text, size_t length) {
    if (text == nullptr) {
        return;
    }
    // A given length is a bound, not a promise of text: a NUL ends the value early.
    m_value.append(text, length == 0 ? std::strlen(text) : strnlen(text, length));
}

void ProtocolTree::AppendValueV(const char* format, ...) {
    va_list args;
    va_start(args, format);
    m_value += FormatTextV(format, args);
    va_end(args);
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
    if (field == nullptr) {
        return std::string();
    }
    // The node's whole range must be there, whatever part of it the type reads.
    const uint8_t* bytes = frame.GetPointer(offset, length);
    switch (field->type) {
        case FT_BOOLEAN:
            return RenderBoolean(field, frame, offset);
        case FT_ETHER:
            return VaeUtil::ToMacAddress(frame.GetPointer(offset, 6));
        case FT_IPv4:
            return VaeUtil::ToIPv4Address(frame.GetPointer(offset, 4));
        case FT_IPv6: {
            char text[INET6_ADDRSTRLEN] = {};
            inet_ntop(AF_INET6, frame.GetPointer(offset, 16), text, sizeof(text));
            return text;
        }
        case FT_STRING: {
            const auto* text = reinterpret_cast<const char*>(bytes);
            return length == 0 ? std::string() : std::string(text, strnlen(text, length));
        }
        case FT_BYTES:
        case FT_UINT_BYTES:
            return Format("(%u bytes)", length);
        case FT_FLOAT: {
            const auto raw = static_cast<uint32_t>(ReadBigEndian(frame, offset, 4));
            float value;
            std::memcpy(&value, &raw, sizeof(value));
            return Format("%g", static_cast<double>(value));
        }
        case FT_DOUBLE: {
            const uint64_t raw = ReadBigEndian(frame, offset, 8);
            double value;
            std::memcpy(&value, &raw, sizeof(value));
            return Format("%g", value);
        }
        case FT_ABSOLUTE_TIME:
            // Seconds since 1970, as the protocols that carry one send it.
            return VaeUtil::ToAbsTimeString(ReadBigEndian(frame, offset, 4) * 1000000000ULL, TIME_RES_SECOND);
        case FT_RELATIVE_TIME:
            return VaeUtil::ToDelTimeString(0, ReadBigEndian(frame, offset, 4) * 1000000000ULL,
                                            TIME_RES_SECOND);
        default:
            break;
    }
    if (IntegerSize(field->type) != 0) {
        return RenderInteger(field, frame, offset);
    }
    return std::string();  // FT_NONE, FT_TEXT, FT_PROTOCOL: the caller sets the text
}
