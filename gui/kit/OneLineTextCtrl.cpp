#include "gui/kit/OneLineTextCtrl.h"

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/eventfilter.h>
#include <wx/spinctrl.h>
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

bool IsOneLineInput(const wxWindow* window) {
    if (const auto* text = dynamic_cast<const wxTextCtrl*>(window)) {
        return !text->IsMultiLine();
    }
    // Each a GTK entry the toolkit draws with its buttons or its list beside it.
    return dynamic_cast<const wxSpinCtrl*>(window) != nullptr ||
           dynamic_cast<const wxSpinCtrlDouble*>(window) != nullptr ||
           dynamic_cast<const wxComboBox*>(window) != nullptr;
}

namespace {

// Pins each one-line input's least height as the toolkit realises it.
class OneLineHeightKeeper : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_CREATE) {
            return Event_Skip;
        }
        auto* field = dynamic_cast<wxWindow*>(event.GetEventObject());
        // A height the program chose itself stays, and a tool bar gives its
        // fields its own.
        if (!IsOneLineInput(field) || field->GetMinSize().y != wxDefaultCoord ||
            dynamic_cast<wxToolBar*>(field->GetParent()) != nullptr ||
            dynamic_cast<wxAuiToolBar*>(field->GetParent()) != nullptr) {
            return Event_Skip;
        }
        const int natural = NaturalHeight(field);
        if (natural <= 0) {
            return Event_Skip;
        }
        field->SetMinSize(wxSize(field->GetMinSize().x, natural));
        field->InvalidateBestSize();
        // Laid out taller before it was realised (on a book's page), its panel is
        // laid out again after the toolkit's realising is over. A dialog lays
        // itself out as it is shown and grows (DialogFit.h): laid out here, it
        // could be over a size from before its last growth.
        wxWindow* parent = field->GetParent();
        if (field->GetSize().y != natural && parent != nullptr && !parent->IsTopLevel()) {
            wxWeakRef<wxWindow> panel(parent);
            field->CallAfter([panel] {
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
