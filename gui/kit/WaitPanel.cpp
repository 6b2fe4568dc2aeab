#include "gui/kit/WaitPanel.h"

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "gui/kit/DialogFit.h"
#include "gui/kit/NativeToolkit.h"

namespace {

// How long a panel's first paint is awaited at most: only a window manager that
// never maps it takes that long.
constexpr int kFirstPaintGuardMs = 1000;
// How soon an exit is asked again while a loop runs inside the wait.
constexpr int kInnerLoopRetryMs = 50;

// Runs a nested event loop until content's first paint (or the guard's timeout):
// the caller blocks the GUI thread next, and a window manager maps a new window a
// moment after its show, so that what was drawn at the show was lost. The loop is
// a hold's (HoldInput): user input and close requests wait for the caller.
void PaintBeforeReturning(wxWindow* frame, wxWindow* content) {
    wxEventLoopBase& loop = HoldInput();
    wxTimer guard;
    // Ends the loop, which is called only while it runs; while another loop runs
    // inside it (a modal box a timer opened), asked again a moment later, as an
    // exit now would end that one.
    const auto stop = [&loop, &guard] {
        if (loop.IsRunning()) {
            loop.ScheduleExit();
        } else {
            guard.StartOnce(kInnerLoopRetryMs);
        }
    };
    const auto paint = [&](wxPaintEvent& event) {
        event.Skip();
        stop();
    };
    const auto timeout = [&](wxTimerEvent&) { stop(); };
    guard.Bind(wxEVT_TIMER, timeout);
    content->Bind(wxEVT_PAINT, paint);
    guard.StartOnce(kFirstPaintGuardMs);
    // The program's queued events run meanwhile and may destroy the windows.
    const wxWeakRef<wxWindow> frameRef(frame);
    const wxWeakRef<wxWindow> contentRef(content);
    loop.Run();
    guard.Stop();
    if (contentRef) {
        contentRef->Unbind(wxEVT_PAINT, paint);
    }
    if (frameRef) {
        frameRef->Update();  // what the paint drew reaches the server now
    }
    ReleaseInput();
}

}  // namespace

std::vector<wxWeakRef<wxWindow>> HideWaitPanels() {
    std::vector<wxWeakRef<wxWindow>> hidden;
    for (wxWindow* window : wxTopLevelWindows) {
        if (window->GetName() == kWaitPanelName && window->IsShown()) {
            window->Hide();
            hidden.emplace_back(window);
        }
    }
    return hidden;
}

void ShowWaitPanels(const std::vector<wxWeakRef<wxWindow>>& panels) {
    for (wxWindow* window : panels) {
        if (window != nullptr && !window->IsBeingDeleted() && !wxPendingDelete.Member(window)) {
            window->Show();
            // A plain panel's owner blocks the GUI thread again at once: drawn first,
            // as when it was made.
            if (dynamic_cast<wxFrame*>(window) != nullptr && !window->GetChildren().empty()) {
                PaintBeforeReturning(window, window->GetChildren().front());
            }
        }
    }
}

WaitPanel::WaitPanel(const wxString& message, wxWindow* owner)
    : m_frame(new wxFrame(owner != nullptr ? wxGetTopLevelParent(owner) : nullptr, wxID_ANY, wxEmptyString,
                          wxDefaultPosition, wxDefaultSize,
                          wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT | wxBORDER_SIMPLE, kWaitPanelName)) {
    auto* panel = new wxPanel(m_frame);
    auto* text = new wxStaticText(panel, wxID_ANY, message);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 0, wxALL, 30);
    panel->SetSizer(sizer);
    m_frame->SetClientSize(panel->GetBestSize());
    CentreOnOwner(m_frame);
    HoldInput();
    // The focus stays where the user's keys go.
    m_frame->ShowWithoutActivating();
    PaintBeforeReturning(m_frame, panel);
}

WaitPanel::~WaitPanel() {
    m_frame->Destroy();
    ReleaseInput();
}
