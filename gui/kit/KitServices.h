#pragma once

// What the kit's widgets take from the program without including anything above
// the kit: pictures by name, the busy box shown while a job runs without
// progress, and the files that ship with the program. The program installs its
// services at start (InstallProgramKitServices in gui/base/ProgramKitServices.h);
// until then a stand-in serves: no pictures (invalid bitmaps), no busy box, no
// program files. GUI thread only.

#include <wx/string.h>

class wxBitmap;
class wxWindow;

class KitServices {
public:
    virtual ~KitServices() = default;

    // The picture named (as in "resource.bin": "copy_16.png"). Never null: an
    // invalid bitmap when there is none. Owned by the services; stays valid until
    // the program's bitmaps are released at exit.
    virtual wxBitmap* GetBitmap(const wxString& name) = 0;
    // A box telling message while a job runs, created shown, or null when there is
    // none; the caller Destroy()s it when the job is done.
    virtual wxWindow* ShowBusyBox(const wxString& message) = 0;
    // The path of a read-only file that ships with the program ("tarvine.htb"),
    // with the file system ready to read zip archives; the path may not exist.
    virtual wxString FindProgramFile(const wxString& name) = 0;
};

// The installed services, the stand-in when none is.
KitServices& GetKitServices();
// services: not owned, lives until replaced; null puts the stand-in back.
void SetKitServices(KitServices* services);
