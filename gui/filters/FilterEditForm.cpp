/*
 * Checks the input of the filter editor, words each refusal and hands the finished filter to the
 * configuration. Nothing is kept between calls and Store does not run Check itself, so a caller
 * checks first, shows the Message of any refusal and stores only on None.
 */
#include "gui/filters/FilterEditForm.h"

#include <wx/intl.h>

#include "probecore/include/EditableName.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IFilterConfig.h"

FilterEditForm::Refusal FilterEditForm::Check(const wxString& name, const wxString& comment, int ruleCount) {
    // The name policy an import applies too, on the name's kept form (the one
    // stored): length, no refused character, not blank.
    std::wstring kept = name.ToStdWstring();
    // The name policy works on the local copy, and whatever it refuses is reported as NameLength.
    if (KeepEditableName(kept, static_cast<size_t>(kMaxName)) != NameRefusal::None) {
        return Refusal::NameLength;
    }
    // The limit itself is allowed: a comment of exactly kMaxComment units passes.
    if (comment.length() > static_cast<size_t>(kMaxComment)) {
        return Refusal::CommentLength;
    }
    if (ruleCount <= 0) {
        return Refusal::NoRule;
    }
    return Refusal::None;
}

wxString FilterEditForm::Message(Refusal refusal) {
    switch (refusal) {
        case Refusal::NameLength:
            return wxString::Format(_("The length of filter name should be 1 - %d."), kMaxName);
        case Refusal::CommentLength:
            return wxString::Format(_("The length of filter comment should be 0 - %d."), kMaxComment);
        case Refusal::NoRule:
            return _("Please add filter rule!");
        case Refusal::None:
            break;
    }
    return {};
}

FilterEditForm::StoreResult FilterEditForm::Store(IFilterConfig& config, FilterData* filter, bool editExisting,
                                                  const std::wstring& oldName) {
    StoreResult result;
    result.ok = editExisting ? config.ModifyFilter(oldName, filter) : config.AddFilter(filter);
    if (!result.ok) {
        result.caption = editExisting ? _("Edit filter failed") : _("Add filter failed");
        // A null reason leaves the message empty, and the caption alone then tells of the failure.
        const wchar_t* reason = config.GetLastError();
        result.message = reason != nullptr ? wxString(reason) : wxString();
    }
    return result;
}
