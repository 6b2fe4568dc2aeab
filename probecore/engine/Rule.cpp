#include "probecore/engine/Rule.h"

#include "probecore/engine/ConstructFrame.h"

namespace {

constexpr uint16_t kIpProtocolTcp = 6;
constexpr uint16_t kIpProtocolUdp = 17;

}  // namespace

Rule::~Rule() = default;

bool Rule::Match(const ConstructFrame& frame) const {
    if (DoMatch(frame) == m_not) {
        return false;
    }
    if (m_children.empty()) {
        return true;
    }
    for (const std::unique_ptr<Rule>& child : m_children) {
        if (child->Match(frame)) {
            return true;
        }
    }
    return false;
}

void Rule::AddChild(std::unique_ptr<Rule> child) {
    if (child != nullptr) {
        m_children.push_back(std::move(child));
    }
}

bool Rule::IsIpv4Frame(const ConstructFrame& frame) {
    return frame.status == 0 && frame.IsIpv4();
}

bool Rule::IsFirstFragment(const ConstructFrame& frame) {
    return IsIpv4Frame(frame) && frame.FragmentOffset() == 0;
}

bool Rule::IsTransportFrame(const ConstructFrame& frame) {
    return IsFirstFragment(frame) &&
           (frame.ipProtocol == kIpProtocolTcp || frame.ipProtocol == kIpProtocolUdp) && !frame.l4HeaderBad;
}
