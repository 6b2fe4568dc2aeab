#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "probecore/include/ExchangeConfig.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/ProbeCoreExport.h"

// The user's named filters ("filter.xml", exchange files "*.flt"), in the order they
// were added. Names are unique and compared exactly. The component owns its filters and
// lends them: a FilterData* from GetFilters or GetFilter stays readable after its filter
// is replaced or removed, until the next ModifyFilter, DeleteFilter or Import removes
// another. GUI thread only. A once-changed list stays marked, so it is written at every
// save-all.
class PROBECORE_API IFilterConfig : public ExchangeConfig {
public:
    static constexpr size_t kMaxFilters = 500;
    // The filter editor's limits: a name of 1 to kMaxNameLength characters none of
    // which IsRefusedNameCharacter, a comment of at most kMaxCommentLength.
    static constexpr size_t kMaxNameLength = 100;
    static constexpr size_t kMaxCommentLength = 200;
    // An exchange file larger than this is far beyond what kMaxFilters filters make
    // (a filter with twenty long rules writes about 12 KB) and is refused unread.
    static constexpr uint64_t kMaxImportBytes = 16u << 20;

    // Whether the filter's name and comment are within the editor's limits. (A filter
    // without rules, which the editor asks to complete, matches nothing and is kept.)
    static bool IsEditable(const FilterData& filter);

    // Writes the listed filters of the given names, each once, in the given order;
    // names not listed are skipped. False for no names (no file is written) or a
    // failed write (logged). The list and the changed flag are not touched.
    virtual bool Export(const std::string& path, const std::vector<std::wstring>& names) = 0;
    // Writes every listed filter, none when the list is empty. False for a failed
    // write (logged).
    virtual bool ExportAll(const std::string& path) = 0;
    // An import (ExchangeConfig, files of at most kMaxImportBytes) merges the file: a
    // filter with a listed name replaces that filter at its place (also when the list
    // is full), others are appended while the list has room (the rest is refused, with
    // one log line); a filter that is not IsEditable is refused and counted invalid.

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
