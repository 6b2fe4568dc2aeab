#include "probecore/config/FilterConfigLocal.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <algorithm>
#include <utility>

#include "basekit/text/NormalForms.h"
#include "basekit/VaeLogger.h"
#include "probecore/config/ArchiveImport.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/MergeByKey.h"
#include "probecore/config/OwnedPointerArchive.h"
#include "probecore/include/EditableName.h"

FilterConfigLocal::~FilterConfigLocal() {
    for (FilterData* filter : m_filters) {
        delete filter;
    }
    BeginRemoval();
}

template <class Archive>
void FilterConfigLocal::serialize(Archive& archive, unsigned /*version*/) {
    const NamesCut cut(archive, kMaxNameLength);
    archive& boost::serialization::make_nvp("m_filters", AsOwnedList(m_filters));
}

int FilterConfigLocal::Find(const std::wstring& name) const {
    for (size_t i = 0; i < m_filters.size(); ++i) {
        if (m_filters[i]->GetName() == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void FilterConfigLocal::BeginRemoval() {
    for (FilterData* filter : m_retired) {
        delete filter;
    }
    m_retired.clear();
}

FilterData* FilterConfigLocal::GetFilter(const std::wstring& name) {
    const int found = Find(name);
    return found < 0 ? nullptr : m_filters[found];
}

bool FilterConfigLocal::AddFilter(FilterData* filter) {
    if (filter == nullptr) {
        return false;
    }
    // The limit is tested before the name.
    if (m_filters.size() >= kMaxFilters) {
        return Refuse(wxString::Format(_("Too many filters (should not more than %d)!"), int(kMaxFilters)));
    }
    if (Find(filter->GetName()) >= 0) {
        return Refuse(_("The filter with the same name already exists!"));
    }
    m_filters.push_back(filter);
    SetNeedSave(true);
    return true;
}

bool FilterConfigLocal::ModifyFilter(const std::wstring& oldName, FilterData* filter) {
    if (filter == nullptr) {
        return false;
    }
    if (filter->GetName() != oldName && Find(filter->GetName()) >= 0) {
        return Refuse(_("The filter with the same name already exists!"));
    }
    const int found = Find(oldName);
    if (found < 0) {
        return Refuse(_("The filter doesn't exist!"));
    }
    // A caller that edited the listed object itself has nothing to replace.
    if (m_filters[found] != filter) {
        BeginRemoval();
        Retire(m_filters[found]);
        m_filters[found] = filter;
    }
    SetNeedSave(true);
    return true;
}

bool FilterConfigLocal::DeleteFilter(const std::wstring& name) {
    const int found = Find(name);
    if (found < 0) {
        return Refuse(_("The filter doesn't exist!"));
    }
    BeginRemoval();
    Retire(m_filters[found]);
    m_filters.erase(m_filters.begin() + found);
    SetNeedSave(true);
    return true;
}

bool FilterConfigLocal::LoadFile(const std::string& path) {
    FilterConfigLocal read;
    if (!ConfigArchive::Read(path, read, kMaxImportBytes)) {
        return false;
    }
    // The user's own file keeps what an import of it would keep.
    FilterConfigLocal loaded;
    ImportCounts counts;
    loaded.MergeImport(path, read, counts);
    BeginRemoval();
    for (FilterData* filter : m_filters) {
        Retire(filter);
    }
    m_filters.swap(loaded.m_filters);
    // The old filters are retired (still readable until the next removal), not
    // the loaded object's to delete.
    loaded.m_filters.clear();
    NoteLoaded(path, CountLeftOut(counts), std::move(counts.leftOut));
    return true;
}

bool FilterConfigLocal::Save(const std::string& path) {
    return ConfigArchive::Write(path, "filter_config", *this);
}

bool FilterConfigLocal::Export(const std::string& path, const std::vector<std::wstring>& names) {
    if (names.empty()) {
        return false;
    }
    // The file is written from a component that borrows the chosen filters.
    FilterConfigLocal out;
    for (const std::wstring& name : names) {
        FilterData* filter = GetFilter(name);
        if (filter != nullptr &&
            std::find(out.m_filters.begin(), out.m_filters.end(), filter) == out.m_filters.end()) {
            out.m_filters.push_back(filter);
        }
    }
    const bool written = out.Save(path);
    out.m_filters.clear();
    return written;
}

bool FilterConfigLocal::ExportAll(const std::string& path) {
    // The file is written from a component that borrows every listed filter.
    FilterConfigLocal out;
    out.m_filters = m_filters;
    const bool written = out.Save(path);
    out.m_filters.clear();
    return written;
}

bool IFilterConfig::IsEditable(const FilterData& filter) {
    return IsEditableName(filter.GetName(), kMaxNameLength) &&
           filter.GetComment().size() <= kMaxCommentLength;
}

std::unique_ptr<ExchangeConfig::FileImport> FilterConfigLocal::NewImport(const std::string& path) {
    return std::make_unique<ArchiveImport<FilterConfigLocal>>(*this, path, kMaxImportBytes);
}

void FilterConfigLocal::MergeImport(const std::string& /*path*/, FilterConfigLocal& imported, ImportCounts& counts) {
    // What is not taken stays in imported, which frees it. Names are kept in the form
    // the editor brings them to (an NFD name is composed, not refused).
    for (FilterData* filter : imported.m_filters) {
        if (filter == nullptr) {
            continue;
        }
        // A composed name without a NUL (SetName ends a name there) is its own form:
        // not copied again. One too long in any form is refused as it is.
        const std::wstring& name = filter->GetName();
        const bool composable = name.size() <= kMaxNameLength * kMaxCharactersComposedIntoOne;
        if ((composable && !IsNfc(name)) || name.find(L'\0') != std::wstring::npos) {
            const std::wstring composed = EditableNameForm(name);
            filter->SetName(composed.c_str());
        }
    }
    bool removing = false;
    MergeByKey(
        m_filters, imported.m_filters, kMaxFilters, counts,
        [](const FilterData* filter) -> const std::wstring& { return filter->GetName(); },
        [](const FilterData* filter) { return filter != nullptr && IsEditable(*filter); },
        [&](FilterData*& stored, FilterData*& filter) {
            // Replaced filters stay readable until the next removal, as with ModifyFilter.
            if (!removing) {
                BeginRemoval();
                removing = true;
            }
            Retire(stored);
            stored = std::exchange(filter, nullptr);
        },
        [](FilterData*) {},
        [] { VaeLogger::AddLineV("The number of filter exceeds the limit (%d)", int(kMaxFilters)); });
}
