/*
 * Keeps two lists of applications: the built-in ones, matched to the shipped table by appType, and
 * the user's own, matched by name. An edit tests names and ports first, changes the list only when
 * nothing is refused, and ends by marking the settings as needing a save. LoadFile reads into a
 * separate object, merges the shipped table, drops entries the editor could not keep and then
 * copies both lists into the active ones. The edits change only the stored lists, so the active
 * copies stay as the last load left them.
 */
#include "probecore/config/ProtoConfigLocal.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "basekit/VaeUtil.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/DefaultApplications.h"
#include "probecore/config/MergeByKey.h"
#include "probecore/config/OwnedPointerArchive.h"
#include "probecore/include/EditableName.h"

namespace {

constexpr uint32_t kDefaultMaxFlows = 10000;

// The result points into the vector, so it is good only until an entry is added or erased. The
// first match wins; null means no entry has the name.
ApplicationConfig* FindByName(std::vector<ApplicationConfig>& list, const std::wstring& name) {
    for (ApplicationConfig& app : list) {
        if (app.name == name) {
            return &app;
        }
    }
    return nullptr;
}

ApplicationConfig* FindByType(std::vector<ApplicationConfig>& list, uint16_t appType) {
    for (ApplicationConfig& app : list) {
        if (app.appType == appType) {
            return &app;
        }
    }
    return nullptr;
}

// The flow limit and the switch do not come from the row: a fresh entry starts with 10000 flows
// and enabled.
ApplicationConfig FromRow(const DefaultApplication& row) {
    ApplicationConfig app;
    app.appType = row.appType;
    app.name = row.name;
    app.description = row.description;
    app.maxFlows = kDefaultMaxFlows;
    app.baseOnPort = row.baseOnPort;
    app.transType = row.transType;
    app.ports = row.ports;
    app.smellCount = row.smellCount;
    app.enable = true;
    return app;
}

// The lowest port above 0 that the ranges share with the entry's ports, or 0. Port 0
// is no port: an overlap there alone would hide a real one further up.
uint16_t SharedPort(const std::vector<PortRange>& candidate, const ApplicationConfig& entry) {
    std::vector<PortRange> ranges;
    // An entry that is not based on ports, or whose text ExtractPorts reports as faulty, claims
    // nothing here.
    if (!entry.baseOnPort || !VaeUtil::ExtractPorts(entry.ports, ranges)) {
        return 0;
    }
    for (const PortRange& taken : ranges) {
        for (const PortRange& wanted : candidate) {
            // The overlap runs from the larger start to the smaller end, the start raised to at
            // least 1. Ranges 0-90 and 80-100 give 80 against 90, so 80 is shared; 0-0 and 0-5
            // give 1 against 0, so nothing is.
            const uint16_t low = std::max({taken.first, wanted.first, uint16_t(1)});
            if (low <= std::min(taken.second, wanted.second)) {
                return low;
            }
        }
    }
    return 0;
}

}  // namespace

// Written by a free function, so each field's element is "config.<field>".
template <class Archive>
void serialize(Archive& archive, ApplicationConfig& config, unsigned /*version*/) {
    // The same statements write and read an entry, so their order and the element names are part
    // of the file format.
    archive& BOOST_SERIALIZATION_NVP(config.appType);
    KeepOfName(archive);
    archive& BOOST_SERIALIZATION_NVP(config.name);
    archive& BOOST_SERIALIZATION_NVP(config.description);
    archive& BOOST_SERIALIZATION_NVP(config.maxFlows);
    archive& BOOST_SERIALIZATION_NVP(config.baseOnPort);
    archive& BOOST_SERIALIZATION_NVP(config.transType);
    archive& BOOST_SERIALIZATION_NVP(config.ports);
    archive& AsOwned("config.smellFilter", config.smellFilter);
    archive& BOOST_SERIALIZATION_NVP(config.smellCount);
    archive& BOOST_SERIALIZATION_NVP(config.enable);
}

template <class Archive>
void ProtoConfigLocal::serialize(Archive& archive, unsigned /*version*/) {
    using boost::serialization::make_nvp;
    // Both lists refuse a name too long to compose within the limit: read no further.
    const NamesCut cut(archive, kMaxApplicationName);
    archive& make_nvp("m_buildinConfigs", AsList(m_buildinConfigs));
    archive& make_nvp("m_customerConfigs", AsList(m_customerConfigs));
}

// Tests the ports against the first list, then the second, and reports the first clash found; the
// order of the lists decides only which clash is named. Ports that yield no range pass.
bool ProtoConfigLocal::CheckPorts(const std::string& ports, const std::vector<ApplicationConfig>& first,
                                  const ApplicationConfig* skip,
                                  const std::vector<ApplicationConfig>& second) {
    // A text that does not parse fully still claims the ports read before the fault.
    std::vector<PortRange> candidate;
    VaeUtil::ExtractPorts(ports, candidate);
    for (const auto* list : {&first, &second}) {
        for (const ApplicationConfig& entry : *list) {
            // The entry being edited is recognised by its address, so skip must point into one of
            // the lists itself. A copy would clash with its own original.
            const uint16_t port = &entry == skip ? 0 : SharedPort(candidate, entry);
            if (port != 0) {
                return Refuse(wxString::Format(_("The port \"%u\" is used by other application already!"),
                                               unsigned(port)));
            }
        }
    }
    return true;
}

bool ProtoConfigLocal::EnableAllApplications(bool enable) {
    for (ApplicationConfig& app : m_buildinConfigs) {
        // The "Others" entry keeps its switch when all are turned on or off together.
        if (app.appType != APP_OTHERS) {
            app.enable = enable;
        }
    }
    for (ApplicationConfig& app : m_customerConfigs) {
        app.enable = enable;
    }
    SetNeedSave(true);
    return true;
}

bool ProtoConfigLocal::EnableApplication(const std::wstring& name, bool enable) {
    // The built-in list is searched first, so a name found there never reaches the user's list.
    ApplicationConfig* app = FindByName(m_buildinConfigs, name);
    if (app == nullptr) {
        app = FindByName(m_customerConfigs, name);
    }
    if (app == nullptr) {
        return false;
    }
    app->enable = enable;
    SetNeedSave(true);
    return true;
}

bool ProtoConfigLocal::ModifyBuildinApplication(const ApplicationConfig& app) {
    // Built-in entries are found by type, since their names are rewritten from the shipped table
    // at each load.
    ApplicationConfig* entry = FindByType(m_buildinConfigs, app.appType);
    if (entry == nullptr) {
        return Refuse(_("Unkown Error!"));
    }
    // Ports that stay as they were are not tested again.
    const bool newPorts = app.ports != entry->ports || !entry->baseOnPort;
    // The entry is passed as the one to skip: widening its ports from 80 to 80 through 81 must not
    // clash with the 80 it already holds. "Others" is exempt from the test.
    if (app.baseOnPort && app.appType != APP_OTHERS && newPorts &&
        !CheckPorts(app.ports, m_buildinConfigs, entry, m_customerConfigs)) {
        return false;
    }
    // Just these four fields are taken from the edit. Name, description and baseOnPort come from
    // the shipped table, and the switch has its own methods.
    entry->maxFlows = app.maxFlows;
    entry->transType = app.transType;
    entry->ports = app.ports;
    entry->smellCount = app.smellCount;
    SetNeedSave(true);
    return true;
}

wxString ProtoConfigLocal::NameMessage() {
    return wxString::Format(_("The name of an application must be 1 - %d characters."), int(kMaxApplicationName));
}

// True means refused, the reverse of the editing methods. The name is taken by reference, so
// callers pass their own copy and go on with it as it stands after the check.
bool ProtoConfigLocal::RefuseName(std::wstring& name) {
    if (KeepEditableName(name, kMaxApplicationName) == NameRefusal::None) {
        return false;
    }
    Refuse(NameRefusalMessage(name, kMaxApplicationName, NameMessage()));
    return true;
}

bool ProtoConfigLocal::ModifyCustomerApplication(const std::wstring& oldName, const ApplicationConfig& edited) {
    ApplicationConfig app = edited;
    if (RefuseName(app.name)) {
        return false;
    }
    // An unchanged name skips the search, which would otherwise find the entry being edited and
    // refuse it as a duplicate.
    if (app.name != oldName && (FindByName(m_buildinConfigs, app.name) != nullptr ||
                                FindByName(m_customerConfigs, app.name) != nullptr)) {
        return Refuse(_("The application with the same name already exists!"));
    }
    ApplicationConfig* entry = FindByName(m_customerConfigs, oldName);
    if (entry == nullptr) {
        return Refuse(_("Unkown Error!"));
    }
    // Unchanged ports still need the test when the entry was not based on ports: until now
    // SharedPort ignored them, so another application may have taken them meanwhile.
    const bool newPorts = app.ports != entry->ports || !entry->baseOnPort;
    if (app.baseOnPort && newPorts && !CheckPorts(app.ports, m_customerConfigs, entry, m_buildinConfigs)) {
        return false;
    }
    *entry = app;
    SetNeedSave(true);
    return true;
}

bool ProtoConfigLocal::AddCustomerApplication(const ApplicationConfig& added) {
    ApplicationConfig app = added;
    if (RefuseName(app.name)) {
        return false;
    }
    if (FindByName(m_buildinConfigs, app.name) != nullptr ||
        FindByName(m_customerConfigs, app.name) != nullptr) {
        return Refuse(_("The application with the same name already exists!"));
    }
    // Nothing is skipped, because the new entry is in neither list yet.
    if (app.baseOnPort && !CheckPorts(app.ports, m_customerConfigs, nullptr, m_buildinConfigs)) {
        return false;
    }
    m_customerConfigs.push_back(app);
    SetNeedSave(true);
    return true;
}

bool ProtoConfigLocal::DeleteCustomerApplication(const std::wstring& name) {
    ApplicationConfig* entry = FindByName(m_customerConfigs, name);
    if (entry == nullptr) {
        return Refuse(_("Unkown Error!"));
    }
    // The pointer's distance from the start of the data is the entry's index; the pointer must not
    // be used after the erase.
    m_customerConfigs.erase(m_customerConfigs.begin() + (entry - m_customerConfigs.data()));
    SetNeedSave(true);
    return true;
}

bool ProtoConfigLocal::MoveApplication(const std::wstring& name, bool down) {
    std::vector<ApplicationConfig>* list = &m_buildinConfigs;
    ApplicationConfig* entry = FindByName(m_buildinConfigs, name);
    // "Others" is not moved by name, only when a neighbour crosses it.
    if (entry == nullptr || entry->appType == APP_OTHERS) {
        list = &m_customerConfigs;
        entry = FindByName(m_customerConfigs, name);
    }
    if (entry == nullptr) {
        return false;
    }
    const size_t at = entry - list->data();
    // The ends of the list do not wrap. With three entries, moving index 2 down gives 3 >= 3 and
    // moving index 0 up meets at == 0; both return false with nothing marked for saving.
    if (down ? at + 1 >= list->size() : at == 0) {
        return false;
    }
    // "Others" stays the last built-in entry: no neighbour swaps with it.
    if (list == &m_buildinConfigs && (*list)[down ? at + 1 : at - 1].appType == APP_OTHERS) {
        return false;
    }
    std::swap((*list)[at], (*list)[down ? at + 1 : at - 1]);
    SetNeedSave(true);
    return true;
}

// Builds the shipped list aside and swaps it in only after every port test has passed, so a
// refusal leaves the present entries untouched.
bool ProtoConfigLocal::ResetBuildinApplications() {
    std::vector<ApplicationConfig> defaults;
    for (const DefaultApplication& row : DefaultApplications::GetAll()) {
        defaults.push_back(FromRow(row));
    }
    // A shipped port that a user application holds now would be claimed twice.
    const std::vector<ApplicationConfig> none;
    for (const ApplicationConfig& app : defaults) {
        // The second list is empty because the present built-in entries are about to be replaced;
        // their ports must not block the defaults.
        if (app.baseOnPort && app.appType != APP_OTHERS && !CheckPorts(app.ports, m_customerConfigs, nullptr, none)) {
            return false;
        }
    }
    m_buildinConfigs.swap(defaults);
    SetNeedSave(true);
    return true;
}

// Returns true only when a row was missing and had to be added; refreshed texts alone do not ask
// for a save. On an empty list this builds the whole shipped table. Entries whose type has no row
// are left as they are.
bool ProtoConfigLocal::MergeBuildinTable() {
    bool appended = false;
    for (const DefaultApplication& row : DefaultApplications::GetAll()) {
        // The table's texts win; the user's ports, limits and switches stay.
        if (ApplicationConfig* entry = FindByType(m_buildinConfigs, row.appType)) {
            entry->name = row.name;
            entry->description = row.description;
            entry->baseOnPort = row.baseOnPort;
        } else {
            m_buildinConfigs.push_back(FromRow(row));
            appended = true;
        }
    }
    return appended;
}

size_t ProtoConfigLocal::LeaveOutUneditable(std::vector<LeftOutEntry>& named) {
    // Built-in rows carry the table's names; only an entry of no row can be refused.
    const size_t before = m_buildinConfigs.size() + m_customerConfigs.size();
    // Names as the editor keeps them: an NFD name is composed, not left out.
    for (ApplicationConfig& app : m_customerConfigs) {
        app.name = EditableNameForm(app.name);
    }
    const auto uneditable = [](const ApplicationConfig& app) { return !IsEditableName(app.name, kMaxApplicationName); };
    // This comes before the user's list is merged, so a built-in entry dropped here no longer
    // reserves its name against a user's application.
    m_buildinConfigs.erase(std::remove_if(m_buildinConfigs.begin(), m_buildinConfigs.end(), uneditable),
                           m_buildinConfigs.end());
    // The user's list as the editor keeps it: names unique across both lists, the last
    // entry of a repeated name kept at the first one's place, as an import keeps it.
    std::vector<ApplicationConfig> customers;
    ImportCounts counts;
    // The limit is the largest size_t, so no entry is dropped for number, only for its name. A
    // user's entry that shares a built-in name is turned away, which keeps lookups by name
    // unambiguous.
    MergeByKey(
        customers, m_customerConfigs, std::numeric_limits<size_t>::max(), counts,
        [](const ApplicationConfig& app) { return app.name; },
        [this, &uneditable](const ApplicationConfig& app) {
            return !uneditable(app) && FindByName(m_buildinConfigs, app.name) == nullptr;
        },
        [](ApplicationConfig& stored, ApplicationConfig& app) { stored = std::move(app); },
        [](const ApplicationConfig&) {}, [] {});
    m_customerConfigs.swap(customers);
    named = std::move(counts.leftOut);
    // Counts what both lists lost: 20 and 5 entries before, 19 and 3 after, give 25 - 19 - 3 = 3.
    // Dropped built-in entries are in this count but not in named, which is filled by the merge of
    // the user's list alone.
    return before - m_buildinConfigs.size() - m_customerConfigs.size();
}

bool ProtoConfigLocal::LoadFile(const std::string& path) {
    // Reading into a separate object means a read that fails partway cannot leave half a file in
    // the present lists.
    ProtoConfigLocal loaded;
    const bool read = ConfigArchive::Read(path, loaded, kMaxSettingsBytes);
    if (read) {
        m_buildinConfigs.swap(loaded.m_buildinConfigs);
        m_customerConfigs.swap(loaded.m_customerConfigs);
    }
    // Runs after a failed read too, so the shipped applications are there without a usable file.
    // It must come before LeaveOutUneditable, which judges built-in entries by the names the table
    // gives them.
    if (MergeBuildinTable()) {
        SetNeedSave(true);
    }
    if (read) {
        std::vector<LeftOutEntry> named;
        const size_t leftOut = LeaveOutUneditable(named);
        NoteLoaded(path, leftOut, std::move(named));
    }
    // Taken last, so the active lists hold the merged and filtered entries, whether or not the
    // file could be read.
    m_activeBuildinConfigs = m_buildinConfigs;
    m_activeCustomerConfigs = m_customerConfigs;
    return read;
}

bool ProtoConfigLocal::Save(const std::string& path) {
    // On a failed write the need to save stays set, so the changes still count as unsaved.
    if (!ConfigArchive::Write(path, "protocol_config", *this)) {
        return false;
    }
    SetNeedSave(false);
    return true;
}
