#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>

#include "ActionTestSupport.h"
#include "probecore/engine/ThreadDoAction.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/ActionSound.h"
#include "tests/SoundServerSupport.h"

using namespace actiontest;

namespace {

// The process keeps one sound context, connected at its first sound to whatever
// server it reaches then (a desktop's, on a developer's machine). Every test here
// runs with the private server up from the suite's start, so that first sound goes
// to it, whichever of these tests runs first.
class ActionSoundTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_server = new soundtest::SoundServer; }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    static soundtest::SoundServer* s_server;
};
soundtest::SoundServer* ActionSoundTest::s_server = nullptr;

// A sound that cannot be played fails with a log line, and the queue goes on.
TEST_F(ActionSoundTest, AFailedSoundIsLoggedAndTheQueueGoesOn) {
    LogCapture log;
    TempDir dir;
    const std::string out = dir.Path() + "args.txt";
    const std::wstring recorder = wxString::FromUTF8(HelperPath("record_args.sh") + " " + out).ToStdWstring();
    ThreadDoAction thread(4);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.Enqueue(std::make_shared<ActionSound>(L"/nonexistent/alarm.wav"), nullptr));
    ASSERT_TRUE(thread.Enqueue(std::make_shared<ActionExecute>(recorder.c_str(), L"after"), nullptr));
    ASSERT_TRUE(WaitUntil([&] { return Exists(out); }));
    EXPECT_EQ(ReadFile(out), "after\n");
    EXPECT_NE(log.Text().find("Can't play sound \"/nonexistent/alarm.wav\""), std::string::npos) << log.Text();
}

// A real sound file: played where a sound device exists, else a clean failure.
TEST_F(ActionSoundTest, ARealFilePlaysOrFailsCleanly) {
    const std::string file = "/usr/share/sounds/freedesktop/stereo/bell.oga";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << file << " is not installed";
    }
    LogCapture log;
    ActionSound sound(wxString::FromUTF8(file).ToStdWstring().c_str());
    if (!sound.DoAction(nullptr)) {
        EXPECT_NE(log.Text().find("Can't play sound \"" + file + "\""), std::string::npos) << log.Text();
    }
}

// Through a real sound server: a sound file plays, on the caller's thread and on the
// action thread; a file that does not play fails with a log line and plays nothing;
// StopPlaying ends what plays.
TEST_F(ActionSoundTest, PlaysThroughARealSoundServer) {
    soundtest::SoundServer& server = *s_server;
    if (!soundtest::OnPath("pulseaudio") || !soundtest::OnPath("parec")) {
        GTEST_SKIP() << server.Why();
    }
    ASSERT_TRUE(server.Ok()) << server.Why();
    TempDir dir;
    const std::string tone = dir.Path() + "tone.wav";
    soundtest::WriteToneWav(tone, 0.6);
    const std::string notSound = dir.Path() + "notes.wav";
    std::ofstream(notSound) << "not a sound\n";
    constexpr int kLoud = 4000;  // the tone peaks at 16000
    constexpr int kQuiet = 100;

    const struct {
        const char* name;
        std::string file;
        bool onActionThread;
        bool plays;
    } kCases[] = {
        {"tone", tone, false, true},
        {"tone on the action thread", tone, true, true},
        {"missing file", dir.Path() + "missing.wav", false, false},
        {"missing file on the action thread", dir.Path() + "missing.wav", true, false},
        {"not a sound file", notSound, false, false},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        auto sound = std::make_shared<ActionSound>(wxString::FromUTF8(row.file).ToStdWstring().c_str());
        ThreadDoAction thread(2);
        ASSERT_TRUE(thread.Start());
        bool result = false;
        const int loudest = server.LoudestWhile(
            [&] {
                if (row.onActionThread) {
                    ASSERT_TRUE(thread.Enqueue(sound, nullptr));
                } else {
                    result = sound->DoAction(nullptr);
                }
            },
            std::chrono::seconds(row.plays ? 10 : 2), kLoud);
        if (row.plays) {
            EXPECT_GE(loudest, kLoud) << server.Log();
            EXPECT_TRUE(result || row.onActionThread) << log.Text();
        } else {
            EXPECT_LT(loudest, kQuiet);
            if (!row.onActionThread) {
                EXPECT_FALSE(result);
            }
            EXPECT_NE(log.Text().find("Can't play sound \"" + row.file + "\""), std::string::npos) << log.Text();
        }
    }

    // A long sound, stopped while it plays: silence follows.
    const std::string longTone = dir.Path() + "long.wav";
    soundtest::WriteToneWav(longTone, 20.0);
    ActionSound sound(wxString::FromUTF8(longTone).ToStdWstring().c_str());
    EXPECT_GE(server.LoudestWhile([&] { EXPECT_TRUE(sound.DoAction(nullptr)); }, std::chrono::seconds(10), kLoud),
              kLoud);
    ActionSound::StopPlaying();
    EXPECT_TRUE(server.WaitQuiet(std::chrono::seconds(5)));  // else 20 s of tone
}

}  // namespace
