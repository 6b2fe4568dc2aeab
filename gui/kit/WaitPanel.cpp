#include "gui/kit/WaitPanel.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <chrono>
#include <memory>

#include "gui/kit/ActiveEventLoop.h"
#include "gui/kit/DialogFit.h"

namespace {

// How long a panel's first paint is awaited at most: only a window manager that
// never maps it takes that long.
constexpr std::chrono::milliseconds kFirstPaintGuard(1000);

// Handles the toolkit's drawing events until content has been painted on screen:
// the caller blocks the GUI thread next, and a window manager maps a new window a
// moment after its show, so that what was drawn at the show was lost. User input
// and the program's queued events wait; the toolkit's timers may tick.
void PaintBeforeReturning(wxWindow* frame, wxWindow* content) {
    auto painted = std::make_shared<bool>(false);
    const auto paint = [painted](wxPaintEvent& event) {
        *painted = true;
        event.Skip();
    };
    content->Bind(wxEVT_PAINT, paint);
    ActiveEventLoop loop;
    const auto guard = std::chrono::steady_clock::now() + kFirstPaintGuard;
    while (!*painted && std::chrono::steady_clock::now() < guard) {
        loop.Get().YieldFor(wxEVT_CATEGORY_UI);
        if (!*painted) {
            wxMilliSleep(1);
        }
    }
    content->Unbind(wxEVT_PAINT, paint);
    frame->Update();  // what the paint drew reaches the server now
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
    m_frame->Show();
    PaintBeforeReturning(m_frame, panel);
}

WaitPanel::~WaitPanel() {
    m_frame->Destroy();
}
