#include "gui/kit/HelpAccess.h"

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/log.h>

#include "basekit/VaeLogger.h"
#include "gui/kit/KitServices.h"

namespace {
wxHtmlHelpController* g_controller = nullptr;
bool g_bookLoaded = false;
}

wxHtmlHelpController* GetHelpController() {
    if (g_controller == nullptr) {
        // No parent window: the help viewer belongs to none of the program's windows.
        g_controller = new wxHtmlHelpController(wxHF_DEFAULT_STYLE, nullptr);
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
