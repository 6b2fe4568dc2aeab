#include <wx/log.h>

#include "gui/shell/TarvineApp.h"

wxIMPLEMENT_APP_NO_MAIN(TarvineApp);

// No command line. The widgets' debug assertions are off, as in a release build:
// each operation goes on as its own code says.
int main(int argc, char** argv) {
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
