#include "gui/kit/HelpAccess.h"

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/log.h>

#include <dlfcn.h>

#include "basekit/VaeLogger.h"
#include "gui/kit/KitServices.h"

namespace {

// Puts a top-level window into an input group of its own. A modal dialog takes
// the toolkit's input grab of its group: a window of the same group gets no click
// and no key while the dialog is up. The toolkit's functions are looked up at run
// time (the kit is built without its headers); elsewhere nothing is done.
void TakeOwnInputGroup(wxWindow* window) {
    using NewGroupFn = void* (*)();
    using AddWindowFn = void (*)(void* group, void* window);
    using UnrefFn = void (*)(void* object);
    static const auto newGroup = reinterpret_cast<NewGroupFn>(dlsym(RTLD_DEFAULT, "gtk_window_group_new"));
    static const auto addWindow =
        reinterpret_cast<AddWindowFn>(dlsym(RTLD_DEFAULT, "gtk_window_group_add_window"));
    static const auto unref = reinterpret_cast<UnrefFn>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    if (newGroup == nullptr || addWindow == nullptr || unref == nullptr || window->GetHandle() == nullptr) {
        return;
    }
    void* group = newGroup();
    addWindow(group, window->GetHandle());
    unref(group);  // the window keeps its group
}

// The help viewer: a frame beside the program's windows, not above them. The
// toolkit's help frame takes the input grab (and runs a loop of its own until it
// closes) when a modal dialog is up, which freezes the dialog the reader is
// reading about; and a modal dialog opened later disables every other top-level
// window. This one does neither: it takes no grab, refuses to be disabled, and
// keeps its input in a group of its own.
class HelpViewerFrame : public wxHtmlHelpFrame {
public:
    explicit HelpViewerFrame(wxHtmlHelpData* data) : wxHtmlHelpFrame(data) {}

    bool Enable(bool enable = true) override { return enable ? wxHtmlHelpFrame::Enable(true) : false; }
    void AddGrab() override {}
    void RemoveGrab() override {}
};

// The controller making HelpViewerFrame its viewer (as the toolkit's makes its own).
class HelpController : public wxHtmlHelpController {
public:
    HelpController() : wxHtmlHelpController(wxHF_DEFAULT_STYLE | wxHF_FRAME, nullptr) {}

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override {
        auto* frame = new HelpViewerFrame(data);
        frame->SetController(this);
        frame->SetTitleFormat(m_titleFormat);
        frame->Create(m_parentWindow, wxID_ANY, wxEmptyString, m_FrameStyle, m_Config, m_ConfigRoot);
        frame->SetShouldPreventAppExit(m_shouldPreventAppExit);
        TakeOwnInputGroup(frame);
        m_helpFrame = frame;
        return frame;
    }
};

wxHtmlHelpController* g_controller = nullptr;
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

bool ShowHelpSection(const wxString& page) {
    wxHtmlHelpController* controller = GetHelpController();
    if (!g_bookLoaded) {
        return false;
    }
    // An unknown page would start a keyword search with a message box of its own.
    if (controller->GetHelpData()->FindPageByName(page).empty()) {
        VaeLogger::AddLineV("Help page %s is not in the help book", static_cast<const char*>(page.utf8_str()));
        return false;
    }
    return controller->DisplaySection(page);
}

void CloseHelpController() {
    if (g_controller != nullptr) {
        // The viewer frame belongs to the controller and goes with it.
        delete g_controller;
        g_controller = nullptr;
        g_bookLoaded = false;
    }
}
