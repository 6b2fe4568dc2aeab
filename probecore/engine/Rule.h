#pragma once

#include <memory>
#include <vector>

#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/PacketScreen.h"
#include "probecore/include/ProbeCoreExport.h"

// One node of a compiled filter: a condition on the parsed frame record and, when
// it has children, one of them as well. The not-flag inverts the node's own test,
// never its subtree. Made by RuleData::CreateRule; holds no state between frames, so
// matching is read-only and allocates nothing. One thread matches at a time.
class PROBECORE_API Rule {
public:
    explicit Rule(bool isNot) : m_not(isNot) {}
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;
    virtual ~Rule();

    // The node's own test (inverted by the not-flag) and, when there are children,
    // the first child that passes; children are tried in order.
    // Inline: filters call it per rule per packet.
    bool Match(const ConstructFrame& frame) const {
        if (DoMatch(frame) == m_not) {
            return false;
        }
        return m_children.empty() || MatchChildren(frame);
    }

    // Widens screen by what a frame needs for Match to pass: the node's own test's
    // need (its children only narrow it); every frame when the test is inverted.
    void AddScreen(PacketScreen& screen) const {
        if (m_not) {
            screen.AddAny();
        } else {
            DoScreen(screen);
        }
    }

    // Appends child and owns it; null is ignored.
    void AddChild(std::unique_ptr<Rule> child);
    bool IsNot() const { return m_not; }
    size_t GetChildCount() const { return m_children.size(); }

protected:
    // Inline, as every rule of every packet asks them.
    // Parsed frames with a whole IPv4 header: the network fields are current.
    static bool IsIpv4Frame(const ConstructFrame& frame) { return frame.status == 0 && frame.IsIpv4(); }
    // IPv4 frames that carry the start of their datagram: the transport header, if
    // any, lies at the transport offset.
    static bool IsFirstFragment(const ConstructFrame& frame) {
        return IsIpv4Frame(frame) && frame.FragmentOffset() == 0;
    }
    // First IPv4 fragments with a whole TCP or UDP header: ports and the payload
    // offset are current. IPv6 frames are never parsed that far, so they are not.
    static bool IsTransportFrame(const ConstructFrame& frame) { return PacketScreen::HasPorts(frame); }

private:
    // What the node's own test needs of a frame (see AddScreen); by default nothing
    // is known: every frame.
    virtual void DoScreen(PacketScreen& screen) const { screen.AddAny(); }

    // True when a child passes.
    bool MatchChildren(const ConstructFrame& frame) const;
    // The test of this node alone.
    virtual bool DoMatch(const ConstructFrame& frame) const = 0;

    bool m_not;
    std::vector<std::unique_ptr<Rule>> m_children;
};
