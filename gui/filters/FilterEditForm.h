#pragma once

// The checks and the store of the filter editor, apart from its window so they
// are tested without a display. Texts are translated. GUI thread (the store
// changes the filter configuration).

#include <wx/string.h>

#include <string>

#include "probecore/include/IFilterConfig.h"

class FilterData;

class FilterEditForm {
public:
    static constexpr int kMaxName = int(IFilterConfig::kMaxNameLength);
    static constexpr int kMaxComment = int(IFilterConfig::kMaxCommentLength);

    enum class Refusal { None, NameLength, CommentLength, NoRule };

    // The first refusal of OK, in the order name, comment, rules.
    static Refusal Check(const wxString& name, const wxString& comment, int ruleCount);
    // The message a refusal shows; empty for None.
    static wxString Message(Refusal refusal);

    // The result of a store: ok, or the caption and text of its failure.
    struct StoreResult {
        bool ok = false;
        wxString caption;
        wxString message;
    };
    // Stores filter (a new object) in config: under oldName when editExisting,
    // else as a new filter. On success config owns filter; on failure the caller
    // keeps it and the result holds the configuration's reason.
    static StoreResult Store(IFilterConfig& config, FilterData* filter, bool editExisting, const std::wstring& oldName);
};
