#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ActionTestSupport.h"
#include "probecore/engine/ThreadDoAction.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/ActionSound.h"

using namespace actiontest;

namespace {

// A sound that cannot be played fails with a log line, and the queue goes on.
TEST(ActionSoundTest, AFailedSoundIsLoggedAndTheQueueGoesOn) {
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
TEST(ActionSoundTest, ARealFilePlaysOrFailsCleanly) {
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

}  // namespace
