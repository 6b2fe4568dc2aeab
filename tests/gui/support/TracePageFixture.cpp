/*
 * Builds what a trace page test needs in layers: the module root, a loaded capture with its page,
 * then a frame with a panel on that page. LoadPage works on the root that StartRoot initializes,
 * and OpenPagePanel needs the page from LoadPage. ClosePage takes down the frame and the page but
 * leaves file and engine set.
 */
#include "tests/gui/support/TracePageFixture.h"

#include <wx/filefn.h>
#include <wx/sizer.h>

#include "gui/kit/GuiConfig.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "tests/CaptureReference.h"

namespace guitest {

void TracePageFixture::StartRoot() {
    IModuleRoot::Initialize(TestHome() + "program");
    SetConfigManager(IModuleRoot::GetConfigManager());
}

void TracePageFixture::StopRoot() {
    SetConfigManager(nullptr);
    IModuleRoot::RealseInstance();
}

void TracePageFixture::LoadPage(const std::string& capture) {
    std::string path = capture;
    // A bare name is a reference capture, copied into the test home and loaded from there; a name
    // with a slash is loaded in place. A failed ASSERT leaves only this function, with page not
    // yet renewed.
    if (capture.find('/') == std::string::npos) {
        path = TestHome() + capture;
        ASSERT_TRUE(wxCopyFile(capturetest::CapturePath(capture), path));
    }
    file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
    ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u) << path;
    ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
    engine = file->GetVaEngine();
    page = std::make_unique<TracePageContext>(path, PAGE_TRACE_FILE, engine, file->GetDissectEngine());
    page->SetTraceFileObj(file);
}

void TracePageFixture::OpenFrame(const wxSize& size, const wxString& title) {
    frame = std::make_unique<TestFrame>(size, title);
}

void TracePageFixture::Fill(wxWindow* window) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(window, 1, wxEXPAND);
    (*frame)->SetSizer(sizer);
    (*frame)->Layout();
}

TraceFilePanel* TracePageFixture::OpenPagePanel(const wxSize& size, const wxString& title) {
    OpenFrame(size, title);
    auto* panel = new TraceFilePanel(frame->get(), page.get());
    page->SetNavigatable(panel);
    Fill(panel);
    return panel;
}

void TracePageFixture::ClosePage() {
    if (frame) {
        // The panel was given a raw pointer to page, so it is destroyed before page is reset.
        frame->get()->DestroyChildren();
    }
    Settle();
    frame.reset();
    page.reset();
}

}  // namespace guitest
