/*
 * Checks that sound, execute and mail actions clone, describe themselves and treat null arguments
 * alike, whichever concrete class stands behind ActionBase. Describe() from the test support
 * flattens an action into one string, so a single comparison covers its kind, severity and texts.
 * Each test makes its own actions and shares nothing with the others.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EventTestSupport.h"

using namespace eventtest;

TEST(ActionTest, CloneCopiesKindSeverityAndEveryText) {
    // All three actions exist before the first pass, and each pass takes over only its own, so the
    // body must not leave the loop early: the remaining ones would leak.
    for (ActionBase* made : {MakeSound(1), MakeExecute(6), MakeEmail(15)}) {
        std::unique_ptr<ActionBase> original(made);
        std::unique_ptr<ActionBase> copy(original->Clone());
        const std::string before = Describe(original.get());
        SCOPED_TRACE(before);
        EXPECT_NE(copy.get(), original.get());
        EXPECT_EQ(Describe(copy.get()), before);
        // The copy is independent of its source.
        copy->SetSeverity(0);
        original.reset();
        EXPECT_EQ(copy->GetSeverity(), 0u);
    }
}

TEST(ActionTest, KindsDescriptionsAndRecordUse) {
    const struct {
        std::unique_ptr<ActionBase> action;
        ActionType type;
        const char* description;
        bool needEventLog;
    } kCases[] = {
        {std::make_unique<ActionSound>(L"a.wav"), ACTION_SOUND, "Play sound: a.wav", false},
        {std::make_unique<ActionExecute>(L"run.sh", L"%d"), ACTION_EXECUTE, "Execute: run.sh", true},
        {std::unique_ptr<ActionBase>(MakeEmail()), ACTION_EMAIL, "Mail to: noc@example.org", true},
    };
    // Taken by reference because a row holds a unique_ptr and cannot be copied.
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.action->GetType(), row.type);
        EXPECT_EQ(row.action->GetDescription().utf8_string(), row.description);
        EXPECT_EQ(row.action->NeedEventLog(), row.needEventLog);
    }
}

TEST(ActionTest, NullParametersLeaveFieldsUnchanged) {
    ActionSound sound(nullptr);
    EXPECT_EQ(sound.GetSoundFile(), L"");
    sound.SetSoundFile(L"x.wav");
    sound.SetSoundFile(nullptr);
    EXPECT_EQ(sound.GetSoundFile(), L"x.wav");

    // A null given at construction leaves the text empty, hence nothing after the last bar.
    ActionExecute execute(L"cmd", nullptr);
    EXPECT_EQ(Describe(&execute), "1|0|cmd|");
    execute.SetParameters(nullptr, L"arg");
    EXPECT_EQ(Describe(&execute), "1|0|cmd|arg");

    std::unique_ptr<ActionBase> mail(MakeEmail(2));
    const std::string before = Describe(mail.get());
    static_cast<ActionEmail*>(mail.get())
        ->SetParameters(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Describe(mail.get()), before);
    // Unlike null, an empty string is a value: it clears the second and third texts, while the
    // four null arguments keep theirs.
    static_cast<ActionEmail*>(mail.get())->SetParameters(nullptr, L"", L"", nullptr, nullptr, nullptr);
    EXPECT_EQ(Describe(mail.get()),
              "2|2|mail.example.org|||noc@example.org|probe@example.org|Tarvine: %T event – %d");
}
