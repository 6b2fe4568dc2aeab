#include "gui/contributes/celltips.h"

#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>
#include <vector>

#include "gui/contributes/tooltips.h"

namespace {

// One window's cut texts: what it shows as its tooltip and whether the pointer
// rests on it.
struct Door {
    wxWeakRef<wxWindow> window;
    CutTextAt cutTextAt;
    wxString shown;
    bool pointerIn = false;
};

// Every door of the program. A door goes once its window is gone; its handlers,
// bound on that window, went with it.
std::vector<std::unique_ptr<Door>>& Doors() {
    static std::vector<std::unique_ptr<Door>> doors;
    return doors;
}

void Show(Door& door, const wxString& tip) {
    if (tip == door.shown || !door.window) {
        return;
    }
    door.shown = tip;
    // Setting or taking the tooltip away shows the new one, or hides it, at once.
    SetTooltip(door.window, tip);
}

// Asks the door at the pointer: the motion event's own position is in the
// coordinates of whichever native window had it (a data view's rows lie below
// its header), the pointer's is in the window's client ones.
void Ask(Door& door) {
    if (!door.window || !door.window->IsShownOnScreen()) {
        return;
    }
    const wxPoint at = door.window->ScreenToClient(wxGetMousePosition());
    if (!wxRect(door.window->GetClientSize()).Contains(at)) {
        door.pointerIn = false;
        Show(door, wxString());
        return;
    }
    door.pointerIn = true;
    Show(door, door.cutTextAt(at));
}

// After each round of events: what lies under a resting pointer may have scrolled
// or changed.
void AskAfterEvents(wxIdleEvent& event) {
    event.Skip();
    auto& doors = Doors();
    std::erase_if(doors, [](const std::unique_ptr<Door>& door) { return !door->window; });
    for (const std::unique_ptr<Door>& door : doors) {
        if (door->pointerIn) {
            Ask(*door);
        }
    }
}

// Every modal dialog (a message box included) passes here as it opens.
class DropTipsWhenModal : public wxModalDialogHook {
public:
    DropTipsWhenModal() { Register(); }

protected:
    int Enter(wxDialog*) override {
        for (const std::unique_ptr<Door>& door : Doors()) {
            door->pointerIn = false;
            Show(*door, wxString());
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

void ShowCutTexts(wxWindow* window, CutTextAt cutTextAt) {
    if (window == nullptr) {
        return;
    }
    static DropTipsWhenModal hook;
    static bool askingAfterEvents = false;
    if (!askingAfterEvents && wxTheApp != nullptr) {
        wxTheApp->Bind(wxEVT_IDLE, &AskAfterEvents);
        askingAfterEvents = true;
    }
    auto& doors = Doors();
    std::erase_if(doors, [](const std::unique_ptr<Door>& door) { return !door->window; });
    doors.push_back(std::make_unique<Door>());
    Door* door = doors.back().get();
    door->window = window;
    door->cutTextAt = std::move(cutTextAt);
    window->Bind(wxEVT_MOTION, [door](wxMouseEvent& event) {
        event.Skip();
        Ask(*door);
    });
    window->Bind(wxEVT_ENTER_WINDOW, [door](wxMouseEvent& event) {
        event.Skip();
        Ask(*door);
    });
    window->Bind(wxEVT_LEAVE_WINDOW, [door](wxMouseEvent& event) {
        event.Skip();
        door->pointerIn = false;
    });
}
