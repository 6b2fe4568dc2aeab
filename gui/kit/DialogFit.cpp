#include "gui/kit/DialogFit.h"

#include <wx/dialog.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

void Refit(wxDialog* dialog, const wxSize& atLeast, int extraWidth, bool keepLarger) {
    wxSizer* sizer = dialog->GetSizer();
    if (sizer == nullptr) {
        return;
    }
    dialog->SetMinSize(wxDefaultSize);
    wxSize fitting = sizer->ComputeFittingWindowSize(dialog);
    fitting.x = std::max(fitting.x, atLeast.x);
    fitting.y = std::max(fitting.y, atLeast.y);
    dialog->SetMinSize(fitting);
    wxSize size(fitting.x + extraWidth, fitting.y);
    if (keepLarger) {
        size.IncTo(dialog->GetSize());
    }
    dialog->SetSize(size);
    dialog->Layout();
}

}  // namespace

void FitDialogToContents(wxDialog* dialog, const wxSize& atLeast, int extraWidth) {
    Refit(dialog, atLeast, extraWidth, false);
    dialog->CentreOnParent(wxBOTH);
    bool first = true;
    dialog->Bind(wxEVT_SHOW, [dialog, atLeast, extraWidth, first](wxShowEvent& event) mutable {
        event.Skip();
        if (!event.IsShown()) {
            return;
        }
        Refit(dialog, atLeast, extraWidth, !first);
        if (first) {
            dialog->CentreOnParent(wxBOTH);
        }
        first = false;
    });
}
