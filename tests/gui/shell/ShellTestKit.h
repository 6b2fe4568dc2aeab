#pragma once

// What the shell's tests share: the real engine on the test's folder, and the
// expectation of a message box.

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/shell/TarvineRoot.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"
#include "tests/gui/support/GuiTestKit.h"

// The module root initialised on the test's own folder and installed as the
// windows' configuration, released (with the root object's pages) when the object
// goes. GUI thread.
class ShellTestEngine {
public:
    ShellTestEngine() {
        IModuleRoot::Initialize(Folder());
        SetConfigManager(IModuleRoot::GetConfigManager());
    }
    ~ShellTestEngine() {
        if (IMonitorObj* monitor = IModuleRoot::GetMonitorObj()) {
            monitor->Stop();
        }
        TarvineRoot::Destroy();
        SetConfigManager(nullptr);
        IModuleRoot::RealseInstance();
    }
    ShellTestEngine(const ShellTestEngine&) = delete;
    ShellTestEngine& operator=(const ShellTestEngine&) = delete;

    // The folder the program's files go to, as the program's own folder would hold them.
    static std::string Folder() { return guitest::TestHome() + "program/"; }
    static IGeneralConfig& General() { return *IModuleRoot::GetConfigManager()->GetGeneralConfig(); }
    static IMonitorObj& Monitor() { return *IModuleRoot::GetMonitorObj(); }
    // The frame needs the live monitor and the capture object of the engine library.
    static bool HasMonitor() {
        return IModuleRoot::GetMonitorObj() != nullptr && IModuleRoot::GetCaptureObj() != nullptr;
    }
};

// The adapter of that name as the engine's monitor lists it; an empty name when
// it is not listed.
inline AdapterInfo ListedAdapter(const std::string& name) {
    std::vector<AdapterInfo> adapters;
    IModuleRoot::GetMonitorObj()->GetAdapterList(adapters);
    for (const AdapterInfo& adapter : adapters) {
        if (adapter.name == name) {
            return adapter;
        }
    }
    return AdapterInfo();
}

// Waits until the monitor has taken every frame the capture buffer still holds:
// frames sent before a reset but taken after it count after it, more so on a slow
// machine. The engine tells nobody when its buffer is empty, so the sign is time:
// the total stays for 200 ms (a pause of the engine longer than that while frames
// wait would end the wait early).
inline bool WaitForMonitorToSettle(IMonitorObj& monitor) {
    return guitest::WaitUntil(
        [&] {
            const uint64_t last = monitor.GetTotalPackets();
            guitest::Pump(200);
            return monitor.GetTotalPackets() == last;
        },
        "the monitor's total to stay");
}

// Skips a test (from its body or SetUp) on an engine library built without its
// monitor and capture objects.
#define SKIP_WITHOUT_MONITOR()                                                        \
    if (!ShellTestEngine::HasMonitor()) {                                             \
        GTEST_SKIP() << "the engine library has no monitor and capture objects yet"; \
    }

// A message box (ShowMessageBox, ShowWarning) expected inside wxTEST_DIALOG,
// answered with answer; its message must contain part.
class ExpectMessage : public wxExpectModalBase<MessageDialogEx> {
public:
    explicit ExpectMessage(const wxString& part, int answer = wxID_OK) : m_part(part), m_answer(answer) {}

protected:
    int OnInvoked(MessageDialogEx* dialog) const override {
        EXPECT_TRUE(dialog->GetMessage().Contains(m_part)) << dialog->GetMessage() << " lacks " << m_part;
        return m_answer;
    }

private:
    wxString m_part;
    int m_answer;
};

// The save dialog answered as a user would: the folder of path opened, the
// filter chosen, then the name of path typed.
class ExpectSaveFile : public wxExpectModal<wxFileDialog> {
public:
    ExpectSaveFile(const wxString& path, int filter) : wxExpectModal<wxFileDialog>(path), m_filter(filter) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        // SetPath also picks the filter of the name's extension, which a user's
        // typing does not: the filter and the name are set after it.
        int answer = wxExpectModal<wxFileDialog>::OnInvoked(dialog);
        const wxFileName asked(m_path);
        // GTK takes the folder in asynchronously, the one it was opened in too.
        guitest::PumpUntil([&] { return wxFileName(dialog->GetPath()).SameAs(asked); });
        dialog->SetFilterIndex(m_filter);
        // The dialog gives its name the filter's extension a few times a second.
        guitest::Settle();
        dialog->SetFilename(asked.GetFullName());
        guitest::PumpUntil([&] { return wxFileName(dialog->GetPath()).SameAs(asked); });
        return answer;
    }

private:
    int m_filter;
};

// The program's log as written so far under the test's folder.
inline std::string ReadLog() {
    std::ifstream in(ShellTestEngine::Folder() + "log/tarvine.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
