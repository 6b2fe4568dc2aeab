#pragma once

// Manager windows the program keeps one of (filters, events, protocols): a command
// that opens one brings an open one forward instead of making another. Found by
// class and title among the top-level windows, skipping one being deleted. GUI
// thread only.

#include <wx/frame.h>
#include <wx/toplevel.h>

// The open, not deleted Frame titled title, or null.
template <class Frame>
Frame* FindOpenFrame(const wxString& title) {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* frame = dynamic_cast<Frame*>(window);
        if (frame != nullptr && !frame->IsBeingDeleted() && frame->GetTitle() == title) {
            return frame;
        }
    }
    return nullptr;
}

// Restores a minimised frame and raises it.
inline void BringForward(wxTopLevelWindow* frame) {
    if (frame->IsIconized()) {
        frame->Iconize(false);
    }
    frame->Raise();
}

// The open Frame brought forward, or a new Frame(parent, title) shown.
template <class Frame>
Frame* ShowSingleFrame(wxWindow* parent, const wxString& title) {
    Frame* frame = FindOpenFrame<Frame>(title);
    if (frame == nullptr) {
        frame = new Frame(parent, title);
        frame->wxFrame::Show();
    }
    BringForward(frame);
    return frame;
}
