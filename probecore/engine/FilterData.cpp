/*
 * Keeps a filter's name, comment, colour and rules, and builds a Filter from the rules on request.
 * The rules are raw pointers that this object owns: AddRuleData and SetRules take them over,
 * copying clones them and the destructor deletes them. CreateFilter only reads them, so one
 * definition can yield several filters.
 */
#include "probecore/include/FilterData.h"

#include <wx/intl.h>

#include <algorithm>

#include "probecore/config/ConfigArchive.h"
#include "probecore/config/OwnedPointerArchive.h"
#include "probecore/engine/Filter.h"
#include "probecore/include/RuleData.h"

FilterData::FilterData() : m_name(_("Untitled").ToStdWstring()) {}

FilterData::FilterData(const FilterData& other)
    : m_name(other.m_name), m_comment(other.m_comment), m_colour(other.m_colour) {
    m_rules.reserve(other.m_rules.size());
    for (const RuleData* rule : other.m_rules) {
        m_rules.push_back(rule->Clone(true));
    }
}

FilterData::~FilterData() {
    DeleteRuleDatas();
}

// Takes ownership of rule, which must not be in the list already: DeleteRuleDatas deletes each
// entry, and duplicates are sorted out only in SetRules.
void FilterData::AddRuleData(RuleData* rule) {
    if (rule != nullptr) {
        m_rules.push_back(rule);
    }
}

void FilterData::DeleteRuleDatas() {
    for (RuleData* rule : m_rules) {
        delete rule;
    }
    m_rules.clear();
}

void FilterData::SetRules(const std::vector<RuleData*>& rules) {
    // rules may be m_rules itself, or share pointers with it: keep those alive, and
    // take each pointer once.
    std::vector<RuleData*> taken;
    taken.reserve(rules.size());
    for (RuleData* rule : rules) {
        if (rule != nullptr && std::find(taken.begin(), taken.end(), rule) == taken.end()) {
            taken.push_back(rule);
        }
    }
    // With m_rules {A, B} and rules {B, null, B, C}, taken is {B, C}: A is deleted here and B
    // lives on.
    for (RuleData* rule : m_rules) {
        if (std::find(taken.begin(), taken.end(), rule) == taken.end()) {
            delete rule;
        }
    }
    m_rules = std::move(taken);
}

std::unique_ptr<Filter> FilterData::CreateFilter() const {
    return CreateFilter(m_rules);
}

std::unique_ptr<Filter> FilterData::CreateFilter(const std::vector<RuleData*>& rules) {
    auto filter = std::make_unique<Filter>();
    for (const RuleData* rule : rules) {
        if (rule != nullptr) {
            filter->AddRule(rule->CreateRule());
        }
    }
    return filter;
}

template <class Archive>
void FilterData::serialize(Archive& archive, unsigned /*version*/) {
    if constexpr (Archive::is_loading::value) {
        OwnedPointers::Loading();
    }
    KeepOfName(archive);
    archive& BOOST_SERIALIZATION_NVP(m_name);
    archive& BOOST_SERIALIZATION_NVP(m_comment);
    archive& BOOST_SERIALIZATION_NVP(m_colour);
    // Named by hand because BOOST_SERIALIZATION_NVP makes the tag from its argument's text, and a
    // call expression is no valid XML name.
    archive& boost::serialization::make_nvp("m_rules", AsOwnedList(m_rules));
}

// The filter, application and packet-event files read and write filters through these.
template void FilterData::serialize(boost::archive::xml_woarchive&, unsigned);
template void FilterData::serialize(ConfigInputArchive&, unsigned);
// Never read with, but the class exports instantiate their types for every archive.
template void FilterData::serialize(boost::archive::xml_wiarchive&, unsigned);
