#pragma once

// The program's start as the window benchmarks make it: wx on the display, the
// resources, the kit's services and the view folders, then the engine's module
// root on a fresh copy of the shipped configuration (BenchDir()/folder/).

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "LargeCapture.h"
#include "gui/base/ProgramKitServices.h"
#include "gui/base/ResourceArchive.h"
#include "gui/kit/GuiConfig.h"
#include "gui/shell/ViewFolderList.h"
#include "probecore/include/IModuleRoot.h"

// False, said on stderr, when wx finds no display.
inline bool StartProgram(int& argc, char** argv, const std::string& folder) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run with a window manager\n");
        return false;
    }
    InitResourceHandlers();
    InstallProgramKitServices();
    RegisterViewFolders();
    std::filesystem::remove_all(benchcapture::BenchDir() + "/" + folder);
    IModuleRoot::Initialize(benchcapture::ShippedConfigDir(folder));
    SetConfigManager(IModuleRoot::GetConfigManager());
    return true;
}
