#pragma once

#include <string>
#include <vector>

#include "probecore/include/ConfigBase.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/ImportCounts.h"
#include "probecore/include/ProbeCoreExport.h"

// The user's named filters ("filter.xml", exchange files "*.flt"), in the order they
// were added. Names are unique and compared exactly. The component owns its filters and
// lends them: a FilterData* from GetFilters or GetFilter stays readable after its filter
// is replaced or removed, until the next ModifyFilter, DeleteFilter or Import removes
// another. GUI thread only. A once-changed list stays marked, so it is written at every
// save-all.
class PROBECORE_API IFilterConfig : public ConfigBase {
public:
    static constexpr size_t kMaxFilters = 500;

    // Writes the listed filters of the given names, each once, in the given order;
    // names not listed are skipped. False for no names (no file is written) or a
    // failed write (logged). The list and the changed flag are not touched.
    virtual bool Export(const std::string& path, const std::vector<std::wstring>& names) = 0;
    // Writes every listed filter, none when the list is empty. False for a failed
    // write (logged).
    virtual bool ExportAll(const std::string& path) = 0;
    // Merges an exchange file: a filter with a listed name replaces that filter at its
    // place (also when the list is full), others are appended while the list has room
    // (the rest is refused, with one log line). False when the file cannot be read;
    // the list is then unchanged.
    virtual bool Import(const std::string& path) = 0;
    // The same, counting what became of the file's filters (zeros when it fails).
    virtual bool Import(const std::string& path, ImportCounts& counts) = 0;

    // The list itself; change it only through this component.
    virtual std::vector<FilterData*>& GetFilters() = 0;
    // The listed filter of that name, or null.
    virtual FilterData* GetFilter(const std::wstring& name) = 0;
    // Appends filter, a new object that no list holds, and takes it over. False (the
    // caller keeps it) when the list is full or the name is taken.
    virtual bool AddFilter(FilterData* filter) = 0;
    // Puts filter, a new object, in place of the filter named oldName and takes it over.
    // False (the caller keeps it) when the new name is another listed filter's or no
    // filter is named oldName.
    virtual bool ModifyFilter(const std::wstring& oldName, FilterData* filter) = 0;
    virtual bool DeleteFilter(const std::wstring& name) = 0;
};
