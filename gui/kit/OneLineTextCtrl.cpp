#include "gui/kit/OneLineTextCtrl.h"

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/aui/auibar.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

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

namespace {

// Pins each one-line text field's least height as the toolkit realises it.
class OneLineHeightKeeper : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_CREATE) {
            return Event_Skip;
        }
        auto* text = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
        // A height the program chose itself stays, and a tool bar gives its
        // fields its own.
        if (text == nullptr || text->IsMultiLine() || text->GetMinSize().y != wxDefaultCoord ||
            dynamic_cast<wxToolBar*>(text->GetParent()) != nullptr ||
            dynamic_cast<wxAuiToolBar*>(text->GetParent()) != nullptr) {
            return Event_Skip;
        }
        const int natural = NaturalHeight(text);
        if (natural <= 0) {
            return Event_Skip;
        }
        text->SetMinSize(wxSize(text->GetMinSize().x, natural));
        text->InvalidateBestSize();
        // Laid out taller before it was realised (on a book's page), its panel is
        // laid out again after the toolkit's realising is over. A dialog lays
        // itself out as it is shown and grows (DialogFit.h): laid out here, it
        // could be over a size from before its last growth.
        wxWindow* parent = text->GetParent();
        if (text->GetSize().y != natural && parent != nullptr && !parent->IsTopLevel()) {
            wxWeakRef<wxWindow> panel(parent);
            text->CallAfter([panel] {
                if (panel) {
                    panel->Layout();
                }
            });
        }
        return Event_Skip;
    }
};

}  // namespace

void KeepOneLineFieldsAtTheirHeight() {
    static OneLineHeightKeeper* keeper = nullptr;
    if (keeper == nullptr) {
        keeper = new OneLineHeightKeeper;
        wxEvtHandler::AddFilter(keeper);
    }
}
