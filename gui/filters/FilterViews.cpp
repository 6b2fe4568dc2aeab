// The filter folder's dialogs, installed in the dialog seam the views call.
#include <wx/dialog.h>

#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/filters/FilterEditDlg.h"
#include "gui/filters/FilterFrame.h"
#include "gui/filters/FilterPickerDlg.h"
#include "gui/filters/RuleEditCtrl.h"

void RegisterFilterViews(ViewRegistry&) {
    DialogSeam::SetAddFilter([](wxWindow* parent, FilterData* filter, const wxString& title) {
        // The dialog lives on the stack and is gone when this function returns; ShowModal blocks
        // until the user closes it.
        FilterEditDlg dialog(parent, filter, wxID_ANY, title, false, true);
        dialog.ShowModal();
    });
    DialogSeam::SetPickFilter([](wxWindow* parent) -> FilterData* {
        FilterPickerDlg dialog(parent);
        // The selection is read while the dialog still exists; closing it in any way but OK gives
        // null.
        return dialog.ShowModal() == wxID_OK ? dialog.GetSelectedFilter() : nullptr;
    });
    DialogSeam::SetShowFilterManager([](wxWindow* parent) { FilterFrame::Show(parent); });
    // The application editor's smell rules: edited copies the caller keeps.
    DialogSeam::SetEditFilter([](wxWindow* parent, const FilterData* filter, const wxString& title) -> FilterData* {
        FilterEditDlg dialog(parent, filter, wxID_ANY, title, false, false);
        // DetachFilter must run before the dialog is destroyed at the end of this function.
        // Cancelling gives null, so the caller has nothing to keep.
        return dialog.ShowModal() == wxID_OK ? dialog.DetachFilter() : nullptr;
    });
    DialogSeam::SetCreateRuleEditor([](wxWindow* parent, const std::vector<RuleData*>& rules) {
        // The editor is a child of parent, which destroys it. The functions below capture the bare
        // pointer, so they may be called only while that window lives.
        auto* editor = new RuleEditCtrl(parent, rules);
        return RuleEditorParts{editor, [editor](const std::vector<RuleData*>& from) { editor->SetRules(from); },
                               [editor](std::vector<RuleData*>& out) { editor->GetRules(out); },
                               [editor] { return editor->GetRuleCount(); }, editor->GetToolBar()};
    });
}
