#pragma once

// wx on the display for the benchmarks that draw real windows.

#include <wx/app.h>
#include <wx/init.h>

#include <string>

// Starts wx once, as the program named name; false, every time, without a display.
inline bool StartGui(const char* name) {
    static int ok = -1;
    if (ok < 0) {
        static int argc = 1;
        static std::string program = name;
        static char* argv[] = {program.data(), nullptr};
        wxApp::SetInstance(new wxApp);
        ok = wxEntryStart(argc, argv) ? 1 : 0;
    }
    return ok == 1;
}
