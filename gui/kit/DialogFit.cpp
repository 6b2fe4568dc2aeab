#include "gui/kit/DialogFit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <set>

#include "gui/kit/HelpAccess.h"
#include "gui/kit/WindowPlacement.h"

namespace {

// The work area of the screen window lies on (the first screen when it lies on none).
wxRect WorkAreaOf(const wxWindow* window) {
    const int display = wxDisplay::GetFromWindow(window);
    return wxDisplay(display != wxNOT_FOUND ? unsigned(display) : 0u).GetClientArea();
}

void Refit(wxDialog* dialog, const wxSize& atLeast, int extraWidth, bool keepLarger,
           const std::function<wxSize()>& measure) {
    wxSizer* sizer = dialog->GetSizer();
    if (sizer == nullptr) {
        return;
    }
    ForgetBestSizes(dialog);
    dialog->SetMinSize(wxDefaultSize);
    wxSize fitting = measure ? measure() : sizer->ComputeFittingWindowSize(dialog);
    fitting.x = std::max(fitting.x, atLeast.x);
    fitting.y = std::max(fitting.y, atLeast.y);
    wxSize size(fitting.x + extraWidth, fitting.y);
    if (keepLarger) {
        size.IncTo(dialog->GetSize());
    }
    // Never larger than the screen's work area: what does not fit there scrolls
    // or shrinks inside the dialog rather than put its buttons off the screen.
    const wxSize area = WorkAreaOf(dialog->GetParent() != nullptr ? dialog->GetParent() : dialog).GetSize();
    size.DecTo(area);
    fitting.DecTo(area);
    // Until the first open is over the whole size is also the least: a window
    // manager that maps the window with the size it saw first would otherwise
    // leave it at the fitting size, off the centre taken for the whole size.
    dialog->SetMinSize(keepLarger ? fitting : size);
    dialog->SetSize(size);
    dialog->Layout();
}

}  // namespace

void ForgetBestSizes(wxWindow* window) {
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsTopLevel()) {
            ForgetBestSizes(child);
        }
    }
}

namespace {

bool DialogFitIsLabelled(wxWindow* window) {
    return window->IsKindOf(wxCLASSINFO(wxButton)) || window->IsKindOf(wxCLASSINFO(wxCheckBox)) ||
           window->IsKindOf(wxCLASSINFO(wxRadioButton)) || window->IsKindOf(wxCLASSINFO(wxStaticText));
}

// How far the shown controls inside window reach past their parents' client areas;
// squeezed is set when a button, check box or label got less than its text needs.
// Positions are where the last layout placed the controls, sizes what the toolkit
// gave them (more than asked when it draws a control larger than it reported).
void CollectDialogOverflow(wxWindow* window, wxSize& over, bool& squeezed) {
    if (dynamic_cast<wxScrollHelperBase*>(window) != nullptr) {
        return;
    }
    const wxSize client = window->GetClientSize();
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel()) {
            continue;
        }
        const wxRect rect = child->GetRect();
        over.IncTo(wxSize(rect.GetRight() + 1 - client.x, rect.GetBottom() + 1 - client.y));
        if (DialogFitIsLabelled(child) && rect.height < child->GetBestSize().y) {
            squeezed = true;
        }
        CollectDialogOverflow(child, over, squeezed);
    }
}

// The overflow of window's contents, 0 where it is within a pixel: a splitter or
// book may place its children on its one-pixel frame.
wxSize DialogOverflow(wxWindow* window, bool& squeezed) {
    wxSize over;
    squeezed = false;
    CollectDialogOverflow(window, over, squeezed);
    constexpr int kFramePixel = 1;
    return wxSize(over.x > kFramePixel ? over.x : 0, over.y > kFramePixel ? over.y : 0);
}

// Never below the window's minimum: the size the toolkit reports can be one from
// an older request, answered late, and asking for it would undo the newer one.
// A top-level window grows up to the work area of its screen and no further: what
// does not fit there scrolls or shrinks inside it, as when it was fitted
// (FitDialogToContents, MessageDialogEx), and no growth undoes that fitting.
void GrowTo(wxWindow* window, const wxSize& size) {
    wxSize least = window->GetMinSize();
    least.IncTo(size);
    if (window->IsTopLevel()) {
        least.DecTo(WorkAreaOf(window).GetSize());
    }
    window->SetMinSize(least);
    window->SetSize(least);
}

}  // namespace

bool GrowToLaidOutContents(wxWindow* window) {
    bool squeezed = false;
    const wxSize reaching = DialogOverflow(window, squeezed);
    if (reaching.x <= 0 && reaching.y <= 0 && !squeezed) {
        return false;
    }
    // Laid out again with the sizes the toolkit reports now, and larger by what
    // reaches out; a few rounds, as growing one box can lay another one out
    // taller.
    ForgetBestSizes(window);
    wxSize over;
    if (wxSizer* sizer = window->GetSizer()) {
        wxSize size = sizer->ComputeFittingWindowSize(window);
        size.IncTo(window->GetSize() + reaching);
        GrowTo(window, size);
    }
    for (int round = 0; round < 3; ++round) {
        window->Layout();
        over = DialogOverflow(window, squeezed);
        if (over.x <= 0 && over.y <= 0) {
            break;
        }
        GrowTo(window, window->GetSize() + over);
    }
    window->Layout();
    return true;
}

void LayOutNoSmallerThanContents(wxWindow* window) {
    wxSizer* sizer = window->GetSizer();
    if (sizer == nullptr) {
        window->Layout();
        return;
    }
    wxSize size = window->GetClientSize();
    size.IncTo(sizer->GetMinSize());
    sizer->SetDimension(wxPoint(0, 0), size);
}

void KeepContentsInside(wxWindow* window) {
    window->Bind(wxEVT_SIZE, [window](wxSizeEvent& event) {
        if (window->GetSizer() == nullptr) {
            event.Skip();
            return;
        }
        LayOutNoSmallerThanContents(window);
    });
    // A few times at most: contents that no size holds (a control placed by hand
    // beyond its parent) must not grow the window for ever.
    constexpr int kMostGrowths = 4;
    int growths = 0;
    window->Bind(wxEVT_IDLE, [window, growths](wxIdleEvent& event) mutable {
        event.Skip();
        if (growths < kMostGrowths && window->IsShownOnScreen() && GrowToLaidOutContents(window)) {
            // The first growth comes as the window is first drawn: it stays
            // centred on its parent, as it was shown.
            if (growths == 0 && window->IsTopLevel()) {
                CentreOnOwner(static_cast<wxTopLevelWindow*>(window));
            }
            ++growths;
        }
    });
}

namespace {

std::set<const wxWindow*>& SelfKeepingWindows() {
    static std::set<const wxWindow*> windows;
    return windows;
}

void KeepWithinWorkArea(wxTopLevelWindow* window) {
    if (SelfKeepingWindows().count(window) != 0) {
        return;
    }
    if (!window->IsShown() || window->IsMaximized() || window->IsFullScreen() || window->IsIconized()) {
        return;
    }
    const wxRect area = WorkAreaOf(window);
    const wxRect rect = window->GetRect();  // with the window manager's frame
    wxSize size = rect.GetSize();
    size.DecTo(area.GetSize());
    const wxRect placed = PushedInto(area, rect.GetPosition(), size);
    if (placed == rect) {
        return;
    }
    if (size != rect.GetSize()) {
        wxSize least = window->GetMinSize();
        least.DecTo(size);
        window->SetMinSize(least);
    }
    window->SetSize(placed);
}

class OnScreenKeeper : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_SHOW && type != wxEVT_SIZE) {
            return Event_Skip;
        }
        auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
        if (window == nullptr || (type == wxEVT_SHOW && !static_cast<wxShowEvent&>(event).IsShown())) {
            return Event_Skip;
        }
        // After the handlers of the show or size, which may place the window themselves.
        wxWeakRef<wxTopLevelWindow> shown(window);
        window->CallAfter([shown] {
            if (shown != nullptr) {
                KeepWithinWorkArea(shown.get());
            }
        });
        return Event_Skip;
    }
};

}  // namespace

void KeepsItselfOnScreen(wxTopLevelWindow* window) {
    SelfKeepingWindows().insert(window);
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window) {
            SelfKeepingWindows().erase(window);
        }
        event.Skip();
    });
}

void KeepWindowsOnScreen() {
    static OnScreenKeeper* keeper = nullptr;
    if (keeper == nullptr) {
        keeper = new OnScreenKeeper;
        wxEvtHandler::AddFilter(keeper);
    }
}

void CentreOnOwner(wxTopLevelWindow* window) {
    wxWindow* owner = window->GetParent() != nullptr ? wxGetTopLevelParent(window->GetParent()) : nullptr;
    const wxRect area = WorkAreaOf(owner != nullptr ? owner : window);
    // An owner not on screen (an iconised frame) tells nothing of where it is.
    const wxRect over = owner != nullptr && owner->IsShownOnScreen() ? owner->GetScreenRect() : wxRect();
    window->Move(CentreOver(area, over, window->GetSize()).GetPosition());
}

void CentreWhenFirstShown(wxTopLevelWindow* window) {
    CentreOnOwner(window);
    bool first = true;
    window->Bind(wxEVT_SHOW, [window, first](wxShowEvent& event) mutable {
        event.Skip();
        if (!event.IsShown() || !first) {
            return;
        }
        first = false;
        CentreOnOwner(window);
    });
}

void FitDialogToContents(wxDialog* dialog, const wxSize& atLeast, int extraWidth,
                         std::function<wxSize()> measure) {
    Refit(dialog, atLeast, extraWidth, false, measure);
    KeepContentsInside(dialog);
    // Bound first, so that it runs after the refit below (the toolkit calls the
    // handlers bound last first) and centres the refitted size.
    CentreWhenFirstShown(dialog);
    bool first = true;
    dialog->Bind(wxEVT_SHOW, [dialog, atLeast, extraWidth, first, measure](wxShowEvent& event) mutable {
        event.Skip();
        if (event.IsShown()) {
            Refit(dialog, atLeast, extraWidth, !first, measure);
            first = false;
        }
    });
}

wxSizer* CreateButtonRow(wxDialog* dialog, int buttons, const wxString& helpPage, int orientation) {
    struct Standard {
        int bit;
        wxWindowID id;
        const char* label;
    };
    static const Standard kStandard[] = {
        {DIALOG_OK, wxID_OK, wxTRANSLATE("&OK")},
        {DIALOG_CANCEL, wxID_CANCEL, wxTRANSLATE("&Cancel")},
        {DIALOG_HELP, wxID_HELP, wxTRANSLATE("&Help")},
    };
    auto* row = new wxBoxSizer(orientation);
    if (orientation == wxHORIZONTAL) {
        row->AddStretchSpacer();
    }
    for (const Standard& standard : kStandard) {
        if ((buttons & standard.bit) == 0) {
            continue;
        }
        auto* button = new wxButton(dialog, standard.id, wxGetTranslation(standard.label));
        if (standard.id == wxID_OK) {
            button->SetDefault();
        }
        row->Add(button, 0, wxALL, 5);
    }
    if (orientation == wxVERTICAL) {
        row->AddStretchSpacer();
    }
    if ((buttons & DIALOG_HELP) != 0 && !helpPage.empty()) {
        dialog->Bind(wxEVT_BUTTON, [dialog, helpPage](wxCommandEvent&) { ShowHelpSection(dialog, helpPage); },
                     wxID_HELP);
    }
    return row;
}
