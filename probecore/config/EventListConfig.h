#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "probecore/include/ExchangeConfig.h"
#include "probecore/include/ProbeCoreExport.h"

namespace boost::serialization {
class access;
}

// The one implementation of the statistic and packet event components: a list of at
// most 500 events with unique names, its file, and exchange files. Derived (the
// component itself) gives the record's differences:
//   static constexpr const char* kRoot;       the root written by Save and Export
//   static constexpr const char* kLimitLine;  logged when a file passes the limit (%d)
//   static void CheckRanges(const std::string& path, Event&);
// The member definitions are in EventListConfigImpl.h, instantiated by each
// component's .cpp.
template <class Derived, class Interface, class Event>
class PROBECORE_API EventListConfig : public Interface {
public:
    static constexpr size_t kMaxEvents = 500;

    EventListConfig() = default;
    // Deletes the events.
    ~EventListConfig() override;
    EventListConfig(const EventListConfig&) = delete;
    EventListConfig& operator=(const EventListConfig&) = delete;

    // Keeps what an import of the file into an empty list keeps (GetLeftOutOnLoad
    // counts the rest): a repeated name replaces the earlier event in place, events
    // the editor would not take and events past the limit are left out.
    bool LoadFile(const std::string& path) override;
    // Leaves the changed flag as it is: once changed, the list is written at every
    // save-all.
    bool Save(const std::string& path) override;
    bool Export(const std::string& path, const std::vector<std::wstring>& names) override;
    std::unique_ptr<ExchangeConfig::FileImport> NewImport(const std::string& path) override;
    // An import's merge (ArchiveImport): takes what it keeps out of loaded.
    void MergeImport(const std::string& path, Derived& loaded, ImportCounts& counts);

    const std::vector<Event*>& GetEvents() const override { return m_events; }
    bool AddEvent(const Event& event) override;
    bool ModifyEvent(const std::wstring& oldName, const Event& event) override;
    bool DeleteEvent(const std::wstring& name) override;
    bool EnableEvent(const std::wstring& name, bool enable) override;
    void EnableAllEvents(bool enable) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    Event* Find(const std::wstring& name) const;

    std::vector<Event*> m_events;  // owned, in list order
};
