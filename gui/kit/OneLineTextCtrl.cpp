#include "gui/kit/OneLineTextCtrl.h"

#include "gui/kit/NativeToolkit.h"

OneLineTextCtrl::OneLineTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style & ~wxTE_MULTILINE) {}

wxSize OneLineTextCtrl::DoGetBestSize() const {
    wxSize best = wxTextCtrl::DoGetBestSize();
    const int natural = NaturalHeight(const_cast<OneLineTextCtrl*>(this));
    if (natural > 0) {
        best.y = natural;
    }
    return best;
}
