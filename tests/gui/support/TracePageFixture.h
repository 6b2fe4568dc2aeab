#pragma once

// A trace-file page on a real engine for view tests: the module root on the
// test's folder (installed as the windows' configuration), a capture loaded and
// analysed by the engine, its page context, and a shown test frame holding the
// page's panel or any other window under test.
//
// SetUp starts the module root; TearDown closes the page and stops the root. A
// fixture that overrides them calls these (or StartRoot/ClosePage/StopRoot) itself.

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>
#include <string>

#include "gui/base/TracePageContext.h"
#include "tests/gui/support/GuiTestKit.h"

class ITraceFileObj;
class IVaEngine;
class TraceFilePanel;

namespace guitest {

class TracePageFixture : public ::testing::Test {
protected:
    void SetUp() override { StartRoot(); }
    void TearDown() override {
        ClosePage();
        StopRoot();
    }

    // The module root on <test folder>/program, installed as the configuration.
    static void StartRoot();
    static void StopRoot();

    // Loads and analyses a capture and makes its page context (file, engine,
    // page): a shared capture by name is copied into the test's folder first, a
    // path (one with a '/') is loaded where it lies. Fails the test fatally when
    // the capture does not load or analyse.
    void LoadPage(const std::string& capture);
    // A shown test frame of that size (frame).
    void OpenFrame(const wxSize& size, const wxString& title);
    // Lays window out to fill the frame.
    void Fill(wxWindow* window);
    // OpenFrame, then the shell's page panel of the page filling it, installed as
    // the page's navigatable. The frame owns the panel.
    TraceFilePanel* OpenPagePanel(const wxSize& size, const wxString& title);
    // Destroys the frame's windows (handling what that queues), then the frame and
    // the page context. Safe to call twice.
    void ClosePage();

    ITraceFileObj* file = nullptr;
    IVaEngine* engine = nullptr;
    std::unique_ptr<TracePageContext> page;
    std::unique_ptr<TestFrame> frame;
};

}  // namespace guitest
