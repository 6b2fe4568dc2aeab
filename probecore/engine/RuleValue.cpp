/*
 * Reads a number out of the captured frame and compares it with the rule's value. DoMatch gets the
 * start of the chosen header from Base, adds the signed offset, checks the range, builds the
 * number in the asked byte order, masks it, and leaves the verdict to Compare.
 */
#include "probecore/engine/RuleValue.h"

#include "probecore/engine/ConstructFrame.h"

namespace {

constexpr uint16_t kEtherTypeIpv4 = 0x0800;
constexpr uint16_t kRuleValueEtherTypeIpv6 = 0x86DD;

template <class T>
bool Compare(Operator op, T left, T right) {
    switch (op) {
        case OP_EQUAL:
            return left == right;
        case OP_NOT_EQUAL:
            return left != right;
        case OP_LESS:
            return left < right;
        case OP_LESS_EQUAL:
            return left <= right;
        case OP_GREATER:
            return left > right;
        case OP_GREATER_EQUAL:
            return left >= right;
    }
    return false;
}

// number cut to width bytes and sign-extended from its top bit.
int64_t SignExtend(uint64_t number, int32_t width) {
    // For width 2, 0xFFFE is shifted left by 48 and back, which gives -2; higher bits of number
    // fall out on the way.
    const int shift = 64 - width * 8;
    return static_cast<int64_t>(number << shift) >> shift;
}

}  // namespace

int64_t RuleValue::Base(const ConstructFrame& frame) const {
    switch (m_from) {
        case FROM_FRAME:
            return 0;
        case FROM_NETWORK:
            // Only the link header's fields are read, and the link step parses every
            // frame, IPv6 too.
            if (frame.etherType != kEtherTypeIpv4 && frame.etherType != kRuleValueEtherTypeIpv6) {
                return -1;
            }
            return frame.l3Offset;
        case FROM_TRANSPORT:
            // Any IP protocol; later fragments hold no transport header.
            return IsFirstFragment(frame) ? frame.l4Offset : -1;
        case FROM_APPLICATION:
            return IsTransportFrame(frame) ? frame.payloadOffset : -1;
    }
    return 0;
}

bool RuleValue::DoMatch(const ConstructFrame& frame) const {
    if (frame.status != 0 && m_from != FROM_FRAME) {
        return false;
    }
    const int32_t width = m_format.width;
    if (width != 1 && width != 2 && width != 4 && width != 8) {
        return false;
    }
    const int64_t base = Base(frame);
    if (base < 0) {
        return false;
    }
    // A negative offset may reach back into earlier headers, but not before the frame: base 14
    // with offset -20 gives -6, which is refused.
    const int64_t position = base + m_offset;
    if (position < 0 || position + width > frame.capturedLength) {
        return false;
    }
    const uint8_t* bytes = frame.data + position;
    uint64_t number = 0;
    for (int32_t i = 0; i < width; ++i) {
        // Bytes 12 34 (hex) become 0x1234 in big-endian order and 0x3412 otherwise.
        const int32_t byte = m_format.bigEndian ? i : width - 1 - i;
        number = number << 8 | bytes[byte];
    }
    // The mask acts on the assembled number, not on m_value, so a value with bits outside the mask
    // can't be equal to it when unsigned.
    number &= m_format.mask;
    if (m_format.isSigned) {
        return Compare<int64_t>(m_operator, SignExtend(number, width), SignExtend(m_value, width));
    }
    // Width 8 is set apart because shifting a 64-bit number by 64 is undefined.
    const uint64_t cut = width == 8 ? ~uint64_t(0) : (uint64_t(1) << (width * 8)) - 1;
    return Compare<uint64_t>(m_operator, number, m_value & cut);
}
