#pragma once

// Installs the program's services for the widget kit (gui/kit/KitServices.h):
// pictures from the bitmap cache, the busy dialog, program files found beside
// the program with the resource archive's handlers registered. Start-up calls it
// before the first window; calling it again changes nothing. GUI thread.
void InstallProgramKitServices();
