#pragma once

// The resource archive "resource.bin": a zip of the program's pictures ("res/" +
// name, PNG) and the busy animation ("res/throbber.gif"), found beside the program
// (FindProgramFile) and read through the wxWidgets virtual file system. GUI thread.

#include <wx/animate.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

// Registers the zip file-system handler and the PNG, JPEG and GIF image handlers,
// once per process. Start-up calls it; the loaders call it too, so they work
// before start-up has run (tests).
void InitResourceHandlers();

// The image read from the archive entry (for example "res/monitor.png"); an
// invalid image when the archive, the entry or its decoding fails.
wxImage LoadResourceImage(const wxString& entry, wxBitmapType type);
// The animation read from the archive entry; an invalid animation on failure.
wxAnimation LoadResourceAnimation(const wxString& entry, wxAnimationType type);
