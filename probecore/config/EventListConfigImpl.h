#pragma once

// The member definitions of EventListConfig; included only by the .cpp of each
// component built on it, which instantiates it.

#include <algorithm>
#include <utility>

#include <wx/intl.h>

#include "basekit/VaeLogger.h"
#include "probecore/config/ArchiveImport.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/EventListConfig.h"
#include "probecore/config/MergeByKey.h"
#include "probecore/include/EditableName.h"
#include "probecore/config/OwnedPointerArchive.h"

template <class Derived, class Interface, class Event>
EventListConfig<Derived, Interface, Event>::~EventListConfig() {
    for (Event* event : m_events) {
        delete event;
    }
}

template <class Derived, class Interface, class Event>
template <class Archive>
void EventListConfig<Derived, Interface, Event>::serialize(Archive& archive, unsigned /*version*/) {
    // The merge refuses a name too long to compose within the limit: read no further.
    const NamesCut cut(archive, Interface::kMaxNameLength);
    archive& boost::serialization::make_nvp("m_events", AsOwnedList(m_events));
}

template <class Derived, class Interface, class Event>
Event* EventListConfig<Derived, Interface, Event>::Find(const std::wstring& name) const {
    for (Event* event : m_events) {
        if (event->name == name) {
            return event;
        }
    }
    return nullptr;
}

template <class Derived, class Interface, class Event>
bool EventListConfig<Derived, Interface, Event>::LoadFile(const std::string& path) {
    Derived read;
    if (!ConfigArchive::Read(path, read, Interface::kMaxImportBytes)) {
        return false;
    }
    // The user's own file keeps what an import of it into an empty list keeps.
    Derived merged;
    ImportCounts counts;
    merged.MergeImport(path, read, counts);
    std::swap(m_events, merged.m_events);
    this->NoteLoaded(path, CountLeftOut(counts), std::move(counts.leftOut));
    return true;
}

template <class Derived, class Interface, class Event>
bool EventListConfig<Derived, Interface, Event>::Save(const std::string& path) {
    return ConfigArchive::Write(path, Derived::kRoot, static_cast<const Derived&>(*this));
}

template <class Derived, class Interface, class Event>
bool EventListConfig<Derived, Interface, Event>::Export(const std::string& path,
                                                        const std::vector<std::wstring>& names) {
    if (names.empty()) {
        return false;
    }
    // A list that borrows the named events; it must give them back however the
    // write ends.
    Derived borrower;
    struct GiveBack {
        std::vector<Event*>& events;
        ~GiveBack() { events.clear(); }
    } giveBack{borrower.m_events};
    for (const std::wstring& name : names) {
        Event* event = Find(name);
        // A repeated name would store the event twice, which a read rejects.
        if (event != nullptr &&
            std::find(borrower.m_events.begin(), borrower.m_events.end(), event) == borrower.m_events.end()) {
            borrower.m_events.push_back(event);
        }
    }
    return borrower.Save(path);
}

template <class Derived, class Interface, class Event>
std::unique_ptr<ExchangeConfig::FileImport> EventListConfig<Derived, Interface, Event>::NewImport(
    const std::string& path) {
    return std::make_unique<ArchiveImport<Derived>>(static_cast<Derived&>(*this), path, Interface::kMaxImportBytes);
}

template <class Derived, class Interface, class Event>
void EventListConfig<Derived, Interface, Event>::MergeImport(const std::string& path, Derived& loaded,
                                                             ImportCounts& counts) {
    // What the editor would not take is refused; ranges it would only bring into
    // bounds are brought there (the log names the file). What is not taken stays in
    // loaded, which frees it. Names are kept in the form the editor brings them to
    // (an NFD name is composed, not refused).
    for (Event* event : loaded.m_events) {
        if (event != nullptr) {
            event->name = EditableNameForm(event->name);
        }
    }
    MergeByKey(
        m_events, loaded.m_events, kMaxEvents, counts, [](const Event* event) { return event->name; },
        [&path](Event* event) {
            if (event == nullptr || !Interface::IsEditable(*event)) {
                return false;
            }
            Derived::CheckRanges(path, *event);
            return true;
        },
        // In place, so that pointers handed out stay valid.
        [](Event*& listed, Event*& event) { *listed = *event; }, [](Event*) {},
        [] { VaeLogger::AddLineV(Derived::kLimitLine, static_cast<int>(kMaxEvents)); });
}

template <class Derived, class Interface, class Event>
bool EventListConfig<Derived, Interface, Event>::AddEvent(const Event& event) {
    if (m_events.size() >= kMaxEvents) {
        return this->Refuse(
            wxString::Format(_("Too many events (should not more than %d)!"), static_cast<int>(kMaxEvents)));
    }
    if (Find(event.name) != nullptr) {
        return this->Refuse(_("The event with the same name already exists!"));
    }
    m_events.push_back(new Event(event));
    this->SetNeedSave(true);
    return true;
}

template <class Derived, class Interface, class Event>
bool EventListConfig<Derived, Interface, Event>::ModifyEvent(const std::wstring& oldName,
                                                             const Event& event) {
    if (event.name != oldName && Find(event.name) != nullptr) {
        return this->Refuse(_("The event with the same name already exists!"));
    }
    Event* listed = Find(oldName);
    if (listed == nullptr) {
        return this->Refuse(_("The event doesn't exist!"));
    }
    *listed = event;
    this->SetNeedSave(true);
    return true;
}

template <class Derived, class Interface, class Event>
bool EventListConfig<Derived, Interface, Event>::DeleteEvent(const std::wstring& name) {
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if ((*it)->name == name) {
            delete *it;
            m_events.erase(it);
            this->SetNeedSave(true);
            return true;
        }
    }
    return this->Refuse(_("The event doesn't exist!"));
}

template <class Derived, class Interface, class Event>
bool EventListConfig<Derived, Interface, Event>::EnableEvent(const std::wstring& name, bool enable) {
    Event* listed = Find(name);
    if (listed == nullptr) {
        return this->Refuse(_("The event doesn't exist!"));
    }
    listed->enable = enable;
    this->SetNeedSave(true);
    return true;
}

template <class Derived, class Interface, class Event>
void EventListConfig<Derived, Interface, Event>::EnableAllEvents(bool enable) {
    for (Event* event : m_events) {
        event->enable = enable;
    }
    this->SetNeedSave(true);
}
