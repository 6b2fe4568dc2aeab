#include "gui/kit/HelpAccess.h"

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/log.h>
#include <wx/splitter.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>

#include "basekit/VaeLogger.h"
#include "gui/kit/KitServices.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/WindowPlacement.h"

namespace {

// Narrower than this the viewer is too narrow to read, even with its contents pane
// narrowed: it then covers part of its owner instead.
constexpr int kMinHelpViewerWidth = 320;

// The help viewer: a frame beside the program's windows, in an input group of its
// own (TakeOwnInputGroup), so that no modal dialog's grab blocks it. The toolkit's
// help frame adds an input grab of its own while a modal dialog is up, and runs a
// loop until it closes, which freezes the dialog the reader is reading about: this
// one adds none.
class HelpViewerFrame : public wxHtmlHelpFrame {
public:
    explicit HelpViewerFrame(wxHtmlHelpData* data) : wxHtmlHelpFrame(data) {}

    void AddGrab() override {}
    void RemoveGrab() override {}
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

    // Stands the shown viewer beside the owner set last, when it stands for another.
    void StandBesideOwner() {
        wxHtmlHelpFrame* viewer = GetFrame();
        if (viewer != nullptr && m_nextOwner != nullptr && m_nextOwner.get() != m_owner.get() &&
            m_nextOwner.get() != viewer) {
            StandBeside(viewer, m_nextOwner);
        }
    }

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override {
        auto* frame = new HelpViewerFrame(data);
        frame->SetController(this);
        frame->SetTitleFormat(m_titleFormat);
        frame->Create(m_parentWindow, wxID_ANY, wxEmptyString, m_FrameStyle, m_Config, m_ConfigRoot);
        frame->SetShouldPreventAppExit(m_shouldPreventAppExit);
        TakeOwnInputGroup(frame);
        m_helpFrame = frame;
        // Placed before it is first shown, so the window manager maps it there.
        m_owner = nullptr;
        if (m_nextOwner != nullptr) {
            StandBeside(frame, m_nextOwner);
        }
        return frame;
    }

private:
    void StandBeside(wxTopLevelWindow* viewer, wxTopLevelWindow* owner) {
        StandForOwner(viewer, owner);
        const int display = wxDisplay::GetFromWindow(owner);
        const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
        const wxRect placed = PlaceBeside(area, owner->GetScreenRect(), viewer->GetSize(), kMinHelpViewerWidth);
        viewer->SetSize(placed);
        // A viewer made narrow to fit beside its owner leaves the page most of its width.
        if (wxHtmlHelpWindow* help = GetHelpWindow()) {
            long& contentsWidth = help->GetCfgData().sashpos;
            contentsWidth = std::min(contentsWidth, static_cast<long>(placed.width / 3));
            if (wxSplitterWindow* panes = help->GetSplitterWindow(); panes != nullptr && panes->IsSplit()) {
                panes->SetSashPosition(static_cast<int>(contentsWidth));
            }
        }
        m_owner = owner;
    }

    wxWeakRef<wxTopLevelWindow> m_nextOwner;
    wxWeakRef<wxTopLevelWindow> m_owner;  // the window the viewer stands beside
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

bool ShowHelpSection(wxWindow* from, const wxString& page) {
    auto* controller = static_cast<HelpController*>(GetHelpController());
    if (!g_bookLoaded) {
        return false;
    }
    // An unknown page would start a keyword search with a message box of its own.
    if (controller->GetHelpData()->FindPageByName(page).empty()) {
        VaeLogger::AddLineV("Help page %s is not in the help book", static_cast<const char*>(page.utf8_str()));
        return false;
    }
    controller->SetOwner(from);
    if (!controller->DisplaySection(page)) {
        return false;
    }
    controller->StandBesideOwner();
    return true;
}

void CloseHelpController() {
    if (g_controller != nullptr) {
        // The viewer frame belongs to the controller and goes with it.
        delete g_controller;
        g_controller = nullptr;
        g_bookLoaded = false;
    }
}
