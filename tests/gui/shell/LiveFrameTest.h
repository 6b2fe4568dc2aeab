#pragma once

// The fixture the live main-frame tests share: the real engine, a veth pair made
// for the test and the main frame monitoring its near end, so that monitor and
// captures see the test's own frames and nothing else.

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "gui/shell/MainFrame.h"
#include "probecore/include/AdapterInfo.h"
#include "probecore/include/ICaptureObj.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"

class LiveFrameTest : public testing::Test {
protected:
    // Skips the test without a monitor, a veth pair or its adapter in the capture
    // library's list. A subclass's SetUp calls this first and returns when it
    // skipped or failed (IsSkipped, HasFatalFailure).
    void SetUp() override {
        m_engine = std::make_unique<ShellTestEngine>();
        SKIP_WITHOUT_MONITOR();
        m_veth = std::make_unique<VethPair>();
        std::string why;
        m_adapter = VethAdapter(*m_veth, why);
        if (m_adapter.name.empty()) {
            GTEST_SKIP() << why;
        }
        ASSERT_TRUE(ShellTestEngine::Monitor().Start(m_adapter, true));
        m_frame = new MainFrame("Tarvine - " + m_adapter.description, wxDefaultPosition, wxSize(1280, 830));
        m_frame->Show();
        guitest::WaitUntilPlaced(m_frame);
    }
    // Closes the frame (a capture left running, by a test that failed midway, is
    // stopped and its packets forgotten: no save question comes up), then the
    // engine and the pair go.
    void TearDown() override {
        m_stop = true;
        if (m_sender.joinable()) {
            m_sender.join();
        }
        if (m_frame) {
            Capture().Stop();
            Capture().ClearUnsavedData();
            m_frame->Close();
            guitest::PumpUntil([&] { return !m_frame; });
        }
        m_engine.reset();
        m_veth.reset();
    }

    static ICaptureObj& Capture() { return *IModuleRoot::GetCaptureObj(); }

    // A menu command of the main frame, as its menu sends it.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }

    // count frames out of the veth pair every period, from a thread of its own,
    // until TearDown: they keep arriving while commands and their dialogs run, as
    // on a busy adapter.
    void StartTraffic(int count, std::chrono::milliseconds period) {
        m_sender = std::thread([this, count, period] {
            auto next = std::chrono::steady_clock::now();
            while (!m_stop) {
                m_veth->Send(count, 100);
                next += period;
                std::this_thread::sleep_until(next);
            }
        });
    }

    std::unique_ptr<ShellTestEngine> m_engine;
    std::unique_ptr<VethPair> m_veth;
    AdapterInfo m_adapter;
    wxWeakRef<MainFrame> m_frame;
    std::thread m_sender;
    std::atomic<bool> m_stop{false};
};
