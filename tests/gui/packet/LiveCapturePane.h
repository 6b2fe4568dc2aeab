#pragma once

// The page of a running capture with its live packet pane filling a test frame, as
// the capture page shows it.

#include <wx/sizer.h>

#include "gui/base/CapturePageContext.h"
#include "gui/packet/PacketPanel.h"
#include "probecore/include/ICaptureObj.h"
#include "tests/gui/support/GuiTestKit.h"

struct LiveCapturePane {
    // capture: started, and outliving this.
    LiveCapturePane(ICaptureObj* capture, const wxString& title)
        : page("::capture", PAGE_CAPTURE, nullptr, capture->GetDissectEngine()), frame(wxSize(1000, 600), title) {
        page.SetCaptureObj(capture);
        pane = new PacketPanel(frame.get(), &page, true);
        frame.Fill(pane);
    }

    CapturePageContext page;  // goes after the frame and its pane
    guitest::TestFrame frame;
    PacketPanel* pane;
};
