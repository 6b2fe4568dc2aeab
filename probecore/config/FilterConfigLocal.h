#pragma once

#include <string>
#include <vector>

#include "probecore/include/IFilterConfig.h"
#include "probecore/include/ProbeCoreExport.h"

namespace boost::serialization {
class access;
}

// The filter component, "filter.xml" (root "filter_config").
class PROBECORE_API FilterConfigLocal : public IFilterConfig {
public:
    FilterConfigLocal() = default;
    // Deletes the listed filters and the retired ones.
    ~FilterConfigLocal() override;
    FilterConfigLocal(const FilterConfigLocal&) = delete;
    FilterConfigLocal& operator=(const FilterConfigLocal&) = delete;

    // Reads the file into a copy first: a file that cannot be read, or that names one
    // object twice, leaves the list as it was. Keeps what an import of the file into
    // an empty list keeps (GetLeftOutOnLoad counts the rest).
    bool LoadFile(const std::string& path) override;
    // Leaves the changed flag set.
    bool Save(const std::string& path) override;
    bool Export(const std::string& path, const std::vector<std::wstring>& names) override;
    bool ExportAll(const std::string& path) override;
    std::unique_ptr<FileImport> NewImport(const std::string& path) override;
    // An import's merge (ArchiveImport): takes what it keeps out of read.
    void MergeImport(const std::string& path, FilterConfigLocal& read, ImportCounts& counts);

    std::vector<FilterData*>& GetFilters() override { return m_filters; }
    FilterData* GetFilter(const std::wstring& name) override;
    bool AddFilter(FilterData* filter) override;
    bool ModifyFilter(const std::wstring& oldName, FilterData* filter) override;
    bool DeleteFilter(const std::wstring& name) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    // Position of the listed filter of that name, or -1.
    int Find(const std::wstring& name) const;
    // Starts a removal: the filters retired by the previous one are deleted now.
    void BeginRemoval();
    // Keeps filter alive until the next removal, for callers that still read it.
    void Retire(FilterData* filter) { m_retired.push_back(filter); }

    std::vector<FilterData*> m_filters;
    // Removed or replaced by the last ModifyFilter, DeleteFilter or Import.
    std::vector<FilterData*> m_retired;
};
