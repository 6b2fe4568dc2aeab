#include "gui/kit/HelpAccess.h"

#include <wx/anybutton.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/log.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>

#include "basekit/VaeLogger.h"
#include "gui/kit/KitServices.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/WindowPlacement.h"

namespace {

// Between the window explained and its help, and between the help and what it
// keeps clear of.
constexpr int kHelpGap = 8;

// The ids of a dialog's own button row.
bool IsDialogButtonId(int id) {
    switch (id) {
        case wxID_OK:
        case wxID_CANCEL:
        case wxID_HELP:
        case wxID_YES:
        case wxID_NO:
        case wxID_APPLY:
        case wxID_CLOSE:
            return true;
        default:
            return false;
    }
}

void CollectDialogButtons(wxWindow* window, std::vector<wxRect>& found) {
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown()) {
            continue;
        }
        if (dynamic_cast<wxAnyButton*>(child) != nullptr && IsDialogButtonId(child->GetId())) {
            found.push_back(child->GetScreenRect());
        }
        CollectDialogButtons(child, found);
    }
}

// What the help keeps clear of on owner: its dialog buttons, and a frame's title,
// menu and tool bars (all above its client area).
std::vector<wxRect> KeepClearOf(wxTopLevelWindow* owner) {
    std::vector<wxRect> found;
    CollectDialogButtons(owner, found);
    if (dynamic_cast<wxFrame*>(owner) != nullptr) {
        const wxRect outer = owner->GetScreenRect();
        const int clientTop = owner->ClientToScreen(wxPoint(0, 0)).y;
        if (clientTop > outer.y) {
            found.emplace_back(outer.x, outer.y, outer.width, clientTop - outer.y);
        }
    }
    return found;
}

// The screen rectangles of the controls a person reads or uses on window: every
// shown control at any depth but the frames and rules that only group them.
void CollectControls(wxWindow* window, std::vector<wxRect>& found) {
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown()) {
            continue;
        }
        const bool grouping = dynamic_cast<wxStaticBox*>(child) != nullptr ||
                              dynamic_cast<wxStaticLine*>(child) != nullptr;
        if (dynamic_cast<wxControl*>(child) != nullptr && !grouping) {
            found.push_back(child->GetScreenRect());
        }
        CollectControls(child, found);
    }
}

std::vector<wxRect> ControlsOf(wxTopLevelWindow* owner) {
    std::vector<wxRect> found;
    CollectControls(owner, found);
    return found;
}

// The help viewer: a frame beside the program's windows, in an input group of its
// own (TakeOwnInputGroup), so that no modal dialog's grab blocks it. The toolkit's
// help frame adds an input grab of its own while a modal dialog is up, and runs a
// loop until it closes, which freezes the dialog the reader is reading about: this
// one adds none.
class HelpViewerFrame : public wxHtmlHelpFrame {
public:
    explicit HelpViewerFrame(wxHtmlHelpData* data) : wxHtmlHelpFrame(data) {
        // Esc closes the help as it closes a dialog; the toolkit's frame has no key for it.
        Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
            event.Skip();
            if (event.GetActive()) {
                // After the toolkit has put its own focus, if any.
                CallAfter([this] { KeepKeyboardInside(); });
            }
        });
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
                Close();
                return;
            }
            event.Skip();
        });
    }

    void AddGrab() override {}
    void RemoveGrab() override {}

    // Gives the page the keyboard when nothing shown inside the viewer holds it:
    // the viewer opens showing the page alone, with its contents pane (where the
    // toolkit put the focus) folded away, and a window that holds no focus gets
    // no key at all, Esc included.
    void KeepKeyboardInside() {
        wxWindow* focus = FindFocus();
        if (focus != nullptr && wxGetTopLevelParent(focus) == this && focus->IsShownOnScreen()) {
            return;
        }
        wxHtmlHelpWindow* help = GetHelpWindow();
        if (help != nullptr && help->GetHtmlWindow() != nullptr) {
            help->GetHtmlWindow()->SetFocus();
        }
    }

    // Whatever disables the program's windows (a progress or busy box, a dialog
    // that disables the others) leaves the help usable.
    bool Enable(bool enable = true) override { return enable && wxHtmlHelpFrame::Enable(true); }
};

// The controller making HelpViewerFrame its viewer (as the toolkit's makes its own)
// and standing it beside the window it explains.
class HelpController : public wxHtmlHelpController {
public:
    HelpController() : wxHtmlHelpController(wxHF_DEFAULT_STYLE | wxHF_FRAME, nullptr) {}

    // The top-level window of the page to show next; null keeps the viewer where it is.
    void SetOwner(wxWindow* from) {
        m_nextOwner = from != nullptr ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(from)) : nullptr;
    }

    // Whether the next page shown is the book's contents, with the contents pane.
    void SetShowingContents(bool contents) { m_contents = contents; }

    // Stands the shown viewer beside the owner set last, when it stands for another
    // or now shows the contents in a viewer too narrow for them.
    void StandBesideOwner() {
        wxHtmlHelpFrame* viewer = GetFrame();
        if (viewer == nullptr || m_nextOwner == nullptr || m_nextOwner.get() == viewer) {
            return;
        }
        if (m_nextOwner.get() != m_owner.get() || (m_contents && viewer->GetSize().x < kHelpPaneWidth)) {
            StandBeside(viewer, m_nextOwner);
        } else {
            // The contents page unfolds the contents pane: narrow, the page stays alone.
            FitPanes(viewer->GetSize().x);
        }
    }

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override {
        auto* frame = new HelpViewerFrame(data);
        frame->SetController(this);
        frame->SetTitleFormat(m_titleFormat);
        frame->Create(m_parentWindow, wxID_ANY, wxEmptyString, m_FrameStyle, m_Config, m_ConfigRoot);
        frame->SetShouldPreventAppExit(m_shouldPreventAppExit);
        // While a dialog is modal the toolkit closes only dialogs at the window
        // manager's request: the help closes as one.
        frame->SetExtraStyle(frame->GetExtraStyle() | wxTOPLEVEL_EX_DIALOG);
        TakeOwnInputGroup(frame);
        // The index's and search's lists wait on notebook pages not yet laid out,
        // at a size too small for their scroll bars, when the viewer is first shown.
        KeepScrollBarsWhole(frame);
        m_helpFrame = frame;
        // Closed (its button, the window manager, Esc) or destroyed with the controller.
        frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            event.Skip();
            ReturnMovedOwner();
        });
        // The window manager frames the viewer once shown: placed with a frame of
        // another size, it is placed again with the frame it has.
        frame->Bind(wxEVT_SIZE, [this, frame](wxSizeEvent& event) {
            event.Skip();
            if (frame->GetSize() - frame->GetClientSize() != m_framedWith && m_owner != nullptr) {
                frame->CallAfter([this, frame] {
                    if (GetFrame() == frame && m_owner != nullptr) {
                        StandBeside(frame, m_owner);
                    }
                });
            }
        });
        // Placed before it is first shown, so the window manager maps it there.
        m_owner = nullptr;
        if (m_nextOwner != nullptr) {
            StandBeside(frame, m_nextOwner);
        }
        // Its lists' scroll bars were laid out over a window of 2x1 pixels at its
        // first show (the toolkit's criticals for every new viewer).
        LayOutAtOwnSizeWhenFirstShown(frame);
        return frame;
    }

private:
    void StandBeside(wxTopLevelWindow* viewer, wxTopLevelWindow* owner) {
        StandForOwner(viewer, owner);
        const int display = wxDisplay::GetFromWindow(owner);
        const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
        const wxRect ownerRect = owner->GetScreenRect();
        // A dialog steps aside for its help; a frame (the main window) stays.
        const bool ownerMoves = dynamic_cast<wxDialog*>(owner) != nullptr;
        const HelpPlacement placed =
            PlaceHelpViewer(area, ownerRect, KeepClearOf(owner), ControlsOf(owner), ownerMoves, m_contents);
        if (placed.owner != ownerRect.GetPosition()) {
            // Where it stood before any help moved it, for when the help goes.
            if (m_moved.get() != owner) {
                ReturnMovedOwner();
                m_moved = owner;
                m_movedFrom = ownerRect.GetPosition();
            }
            owner->Move(placed.owner);
            m_movedTo = placed.owner;
        }
        m_framedWith = viewer->GetSize() - viewer->GetClientSize();
        m_owner = owner;
        viewer->SetSize(placed.viewer);
        FitPanes(placed.viewer.width);
    }

    // A viewer too narrow for the contents pane beside the page shows the page
    // alone (through its own toolbar command, which brings the pane back); a wide
    // one leaves the page most of its width.
    void FitPanes(int width) {
        wxHtmlHelpWindow* help = GetHelpWindow();
        wxSplitterWindow* panes = help != nullptr ? help->GetSplitterWindow() : nullptr;
        if (panes == nullptr) {
            return;
        }
        if (panes->IsSplit() != (width >= kHelpPaneWidth)) {
            wxCommandEvent toggle(wxEVT_TOOL, wxID_HTML_PANEL);
            toggle.SetEventObject(help);
            help->GetEventHandler()->ProcessEvent(toggle);
            // The folded pane may have held the keyboard.
            if (auto* viewer = dynamic_cast<HelpViewerFrame*>(GetFrame()); viewer != nullptr && viewer->IsActive()) {
                viewer->KeepKeyboardInside();
            }
        }
        if (panes->IsSplit()) {
            long& contentsWidth = help->GetCfgData().sashpos;
            contentsWidth = std::min(contentsWidth, static_cast<long>(width / 3));
            panes->SetSashPosition(static_cast<int>(contentsWidth));
        }
    }

public:
    // Puts the window the help moved aside back where it stood, unless it was
    // moved since (by the user): the help leaves its window as it found it.
    void ReturnMovedOwner() {
        if (m_moved != nullptr && m_moved->GetPosition() == m_movedTo) {
            m_moved->Move(m_movedFrom);
        }
        m_moved = nullptr;
    }

private:
    wxWeakRef<wxTopLevelWindow> m_nextOwner;
    wxWeakRef<wxTopLevelWindow> m_owner;  // the window the viewer stands beside
    wxWeakRef<wxTopLevelWindow> m_moved;  // the window moved aside for the viewer
    wxPoint m_movedFrom;                  // where it stood
    wxPoint m_movedTo;                    // where the help put it
    wxSize m_framedWith;                  // the viewer's frame when it was placed
    bool m_contents = false;              // the page shown is the book's contents
};

HelpController* g_controller = nullptr;
bool g_bookLoaded = false;

}  // namespace

wxHtmlHelpController* GetHelpController() {
    if (g_controller == nullptr) {
        // No parent window: the help viewer belongs to none of the program's windows.
        g_controller = new HelpController();
        // The book is a zip; the services make the file system able to read it.
        const wxString book = GetKitServices().FindProgramFile("tarvine.htb");
        {
            // The controller reports a bad book in a message box; the log says it instead.
            wxLogNull quiet;
            g_bookLoaded = wxFileName::FileExists(book) && g_controller->AddBook(wxFileName(book));
        }
        if (!g_bookLoaded) {
            VaeLogger::AddLineV("Help book %s is missing or damaged", static_cast<const char*>(book.utf8_str()));
        }
    }
    return g_controller;
}

namespace {

// The controller with its book, or null (logged) when the book is missing.
HelpController* LoadedController() {
    auto* controller = static_cast<HelpController*>(GetHelpController());
    return g_bookLoaded ? controller : nullptr;
}

}  // namespace

bool ShowHelpSection(wxWindow* from, const wxString& page) {
    HelpController* controller = LoadedController();
    if (controller == nullptr) {
        return false;
    }
    // An unknown page would start a keyword search with a message box of its own.
    if (controller->GetHelpData()->FindPageByName(page).empty()) {
        VaeLogger::AddLineV("Help page %s is not in the help book", static_cast<const char*>(page.utf8_str()));
        return false;
    }
    controller->SetOwner(from);
    controller->SetShowingContents(false);
    if (!controller->DisplaySection(page)) {
        return false;
    }
    controller->StandBesideOwner();
    return true;
}

bool ShowHelpContents(wxWindow* from) {
    HelpController* controller = LoadedController();
    if (controller == nullptr) {
        return false;
    }
    controller->SetOwner(from);
    controller->SetShowingContents(true);
    if (!controller->DisplayContents()) {
        return false;
    }
    controller->StandBesideOwner();
    return true;
}

void CloseHelpController() {
    if (g_controller != nullptr) {
        // The viewer frame belongs to the controller and goes with it.
        g_controller->ReturnMovedOwner();
        delete g_controller;
        g_controller = nullptr;
        g_bookLoaded = false;
    }
}

namespace {

// How many of rects placed meets.
int CountMet(const wxRect& placed, const std::vector<wxRect>& rects) {
    return static_cast<int>(
        std::count_if(rects.begin(), rects.end(), [&](const wxRect& r) { return placed.Intersects(r); }));
}

// The viewer beside owner at the preferred width or narrower down to the
// readable one, on the side with room for the preferred width, else the roomier
// one; empty where neither side has the readable width.
wxRect BesideOwner(const wxRect& area, const wxRect& owner, const wxSize& readable, const wxSize& preferred) {
    const int roomRight = area.GetRight() - owner.GetRight() - kHelpGap;
    const int roomLeft = owner.x - kHelpGap - area.x;
    const bool right = roomRight >= preferred.x || roomRight >= roomLeft;
    const int room = right ? roomRight : roomLeft;
    if (room < readable.x) {
        return wxRect();
    }
    const int width = std::min(preferred.x, room);
    const int x = right ? owner.GetRight() + 1 + kHelpGap : owner.x - kHelpGap - width;
    return PushedInto(area, {x, owner.y}, {width, preferred.y});
}

}  // namespace

HelpPlacement PlaceHelpViewer(const wxRect& area, const wxRect& owner, const std::vector<wxRect>& keepClear,
                              const std::vector<wxRect>& controls, bool ownerMoves, bool withContents) {
    const wxSize readable(std::min(withContents ? kHelpPaneWidth : kHelpReadableSize.x, area.width),
                          std::min(kHelpReadableSize.y, area.height));
    const wxSize preferred(std::min(kHelpPreferredSize.x, area.width),
                           std::min(std::max(kHelpPreferredSize.y, owner.height), area.height));
    const auto overKept = [&](const wxRect& placed) {
        long long covered = 0;
        for (const wxRect& kept : keepClear) {
            covered += Covered(placed, kept);
        }
        return covered;
    };
    const wxRect beside = BesideOwner(area, owner, readable, preferred);
    if (!beside.IsEmpty() && overKept(beside) == 0 && !beside.Intersects(owner)) {
        return {beside, owner.GetPosition()};
    }
    // The owner moved the least that leaves a readable viewer room beside it, or
    // above or below it, where the area holds both.
    if (ownerMoves && area.Contains(owner)) {
        struct Moved {
            wxPoint at;
            wxRect viewer;
            long long distance = -1;
        } best;
        const auto consider = [&](wxPoint at, const wxRect& viewer) {
            const long long distance = std::llabs(static_cast<long long>(at.x) - owner.x) +
                                       std::llabs(static_cast<long long>(at.y) - owner.y);
            if (best.distance < 0 || distance < best.distance) {
                best = {at, viewer, distance};
            }
        };
        if (owner.width + kHelpGap + readable.x <= area.width) {
            // Right of the viewer's readable width on the left, or left of it on the right.
            for (const int x : {std::max(owner.x, area.x + readable.x + kHelpGap),
                                std::min(owner.x, area.GetRight() + 1 - kHelpGap - readable.x - owner.width)}) {
                const wxRect moved(wxPoint(x, owner.y), owner.GetSize());
                if (area.Contains(moved)) {
                    consider(moved.GetPosition(), BesideOwner(area, moved, readable, preferred));
                }
            }
        }
        if (owner.height + kHelpGap + readable.y <= area.height) {
            const wxSize size(std::max(readable.x, std::min(preferred.x, owner.width)), readable.y);
            for (const bool below : {true, false}) {
                const int y = below ? std::min(owner.y, area.GetBottom() + 1 - kHelpGap - size.y - owner.height)
                                    : std::max(owner.y, area.y + size.y + kHelpGap);
                const wxRect moved(wxPoint(owner.x, y), owner.GetSize());
                const int viewerY = below ? moved.GetBottom() + 1 + kHelpGap : moved.y - kHelpGap - size.y;
                consider(moved.GetPosition(), PushedInto(area, {moved.x, viewerY}, size));
            }
        }
        if (best.distance >= 0 && !best.viewer.IsEmpty()) {
            return {best.viewer, best.at};
        }
    }
    // No room for both: over the owner where it covers the fewest controls, never
    // over what it keeps clear of where any place is, then where it covers least
    // of the owner, the larger size where both cover as much.
    struct Best {
        wxRect placed;
        long long kept = -1;
        int controls = 0;
        long long covered = 0;
    } best;
    for (const wxSize& size : {preferred, wxSize(readable.x, preferred.y), readable}) {
        const int xs[] = {owner.GetRight() + 1 + kHelpGap, owner.x - kHelpGap - size.x, area.GetRight() + 1 - size.x,
                          area.x, owner.x, owner.GetRight() + 1 - size.x};
        std::vector<int> ys = {owner.y, owner.GetBottom() + 1 + kHelpGap, owner.y - kHelpGap - size.y, area.y,
                               area.GetBottom() + 1 - size.y};
        for (const wxRect& kept : keepClear) {
            ys.push_back(kept.GetBottom() + 1 + kHelpGap);
            ys.push_back(kept.y - kHelpGap - size.y);
        }
        for (const int x : xs) {
            for (const int y : ys) {
                const wxRect placed = PushedInto(area, {x, y}, size);
                const long long kept = overKept(placed);
                const int met = CountMet(placed, controls);
                const long long covered = Covered(placed, owner);
                if (best.kept < 0 || kept < best.kept || (kept == best.kept && met < best.controls) ||
                    (kept == best.kept && met == best.controls && covered < best.covered)) {
                    best = {placed, kept, met, covered};
                }
            }
        }
    }
    return {best.placed, owner.GetPosition()};
}

wxRect PlaceHelpViewer(const wxRect& area, const wxRect& owner, const std::vector<wxRect>& keepClear,
                       bool withContents) {
    return PlaceHelpViewer(area, owner, keepClear, {}, false, withContents).viewer;
}
