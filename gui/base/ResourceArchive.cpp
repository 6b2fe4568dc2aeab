#include "gui/base/ResourceArchive.h"

#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>

#include <memory>

#include "gui/base/SharedHelpers.h"

void InitResourceHandlers() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    if (wxImage::FindHandler(wxBITMAP_TYPE_JPEG) == nullptr) {
        wxImage::AddHandler(new wxJPEGHandler);
    }
    if (wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr) {
        wxImage::AddHandler(new wxGIFHandler);
    }
}

// The location of the archive's entries, computed once per run.
static const wxString& ArchivePrefix() {
    static const wxString prefix = wxFileSystem::FileNameToURL(FindProgramFile("resource.bin")) + "#zip:";
    return prefix;
}

// The entry opened for reading; null when the archive or the entry is missing.
static std::unique_ptr<wxFSFile> OpenEntry(const wxString& entry) {
    InitResourceHandlers();
    wxFileSystem fs;
    return std::unique_ptr<wxFSFile>(fs.OpenFile(ArchivePrefix() + entry, wxFS_READ | wxFS_SEEKABLE));
}

wxImage LoadResourceImage(const wxString& entry, wxBitmapType type) {
    wxImage image;
    // A damaged picture must not pop up a log window: it just stays invalid.
    wxLogNull quiet;
    if (std::unique_ptr<wxFSFile> file = OpenEntry(entry); file && file->GetStream() != nullptr) {
        image.LoadFile(*file->GetStream(), type, -1);
    }
    return image;
}

wxAnimation LoadResourceAnimation(const wxString& entry, wxAnimationType type) {
    wxAnimation animation;
    wxLogNull quiet;
    if (std::unique_ptr<wxFSFile> file = OpenEntry(entry); file && file->GetStream() != nullptr) {
        animation.Load(*file->GetStream(), type);
    }
    return animation;
}
