/*
 * Keeps a rule's children: appends them with their ownership and, for a match, asks them in order
 * until one passes.
 */
#include "probecore/engine/Rule.h"

Rule::~Rule() = default;

bool Rule::MatchChildren(const ConstructFrame& frame) const {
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
