#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

class Filter;
class RuleData;

namespace boost::serialization {
class access;
}

// A saved filter: a name, a comment, a colour and its top-level rule descriptions,
// which a frame passes when it passes any one of them. The filter owns its rules.
// Not thread-safe: owners edit filters on the GUI thread.
class PROBECORE_API FilterData {
public:
    // Named with the translation of "Untitled", no comment, colour 0, no rules.
    FilterData();
    // Copies name, comment and colour, and deep copies of the rules.
    FilterData(const FilterData& other);
    FilterData& operator=(const FilterData&) = delete;
    ~FilterData();

    // A new copy made as the copy constructor does; the caller owns it.
    FilterData* Clone() const { return new FilterData(*this); }

    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetComment() const { return m_comment; }
    // 0x00RRGGBB (red in bits 16 to 23, green 8 to 15, blue 0 to 7).
    uint32_t GetColour() const { return m_colour; }
    std::vector<RuleData*>& GetRuleDatas() { return m_rules; }
    const std::vector<RuleData*>& GetRuleDatas() const { return m_rules; }

    void SetName(const wchar_t* name) { m_name = name != nullptr ? name : L""; }
    void SetComment(const wchar_t* comment) { m_comment = comment != nullptr ? comment : L""; }
    void SetColour(uint32_t colour) { m_colour = colour; }

    // Appends rule and takes it over; null is ignored.
    void AddRuleData(RuleData* rule);
    // Deletes every rule and empties the list.
    void DeleteRuleDatas();
    // Empties the list without deleting: the caller has taken the rules over.
    void ClearRuleDatas() { m_rules.clear(); }
    // Takes the given rules over in place of the present ones, which are deleted
    // unless they are among the given ones (so the filter's own list may be passed).
    void SetRules(const std::vector<RuleData*>& rules);

    // The runtime filter of the rules as they stand now; later edits do not reach it.
    // The caller owns it.
    std::unique_ptr<Filter> CreateFilter() const;
    // A runtime filter holding the runtime rule of each description, in order; an
    // empty list gives a filter that matches no frame.
    static std::unique_ptr<Filter> CreateFilter(const std::vector<RuleData*>& rules);

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    std::wstring m_name;
    std::wstring m_comment;
    uint32_t m_colour = 0;
    std::vector<RuleData*> m_rules;
};
