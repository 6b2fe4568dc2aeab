#pragma once

#include <memory>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

class ConstructFrame;
class Rule;

// A compiled filter: a frame passes when any top-level rule passes. Made by
// FilterData::CreateFilter and owned by its caller; read-only afterwards, so matching
// allocates nothing and several filters may run on several threads at once (one
// thread per filter).
class PROBECORE_API Filter {
public:
    Filter() = default;
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    ~Filter();

    // Appends rule and owns it; null is ignored.
    void AddRule(std::unique_ptr<Rule> rule);
    // False for an empty filter.
    bool Match(const ConstructFrame& frame) const;
    size_t GetRuleCount() const { return m_rules.size(); }

private:
    std::vector<std::unique_ptr<Rule>> m_rules;
};
