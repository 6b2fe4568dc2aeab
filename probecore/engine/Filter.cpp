/*
 * Holds the rules it is given, dropping null ones, and matches a frame as soon as one rule does;
 * without rules it matches nothing.
 */
#include "probecore/engine/Filter.h"

Filter::~Filter() = default;

void Filter::AddRule(std::unique_ptr<Rule> rule) {
    if (rule != nullptr) {
        m_rules.push_back(std::move(rule));
    }
}

bool Filter::Match(const ConstructFrame& frame) const {
    for (const std::unique_ptr<Rule>& rule : m_rules) {
        if (rule->Match(frame)) {
            return true;
        }
    }
    return false;
}
