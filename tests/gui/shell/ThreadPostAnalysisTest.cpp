#include <gtest/gtest.h>
#include <wx/app.h>

#include <vector>

#include "gui/shell/ShellCommandIds.h"
#include "gui/shell/ThreadPostAnalysis.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// The reports a frame would get.
class ReportSink : public wxEvtHandler {
public:
    ReportSink() {
        Bind(wxEVT_SLIDER, [this](wxCommandEvent& event) { percents.push_back(event.GetInt()); }, ID_POST_ANALYSIS);
    }
    std::vector<int> percents;
};

// The real thread and its reporting, with the replay of a large file (a report
// every 2000 packets) played by its body: each percentage many times over.
class ReportingAnalysis : public ThreadPostAnalysis {
public:
    explicit ReportingAnalysis(wxEvtHandler* frame) : ThreadPostAnalysis(frame, nullptr, 1, "big.pcap") {}
    std::vector<bool> answers;  // written by the thread, read after Wait

protected:
    ExitCode Entry() override {
        for (unsigned report = 0; report < 100 * 40; ++report) {
            answers.push_back(PostAnalysisProgress(this, report / 40));
        }
        answers.push_back(ReportProgress(-1));
        return 0;
    }
};

// A two-million-packet file reports a thousand times; each post costs the GUI
// thread a repaint of the page's tab, so only a moved percentage is posted.
TEST(ThreadPostAnalysis, PostsAReportOnlyWhenThePercentageMoves) {
    ReportSink frame;
    ReportingAnalysis analysis(&frame);
    ASSERT_EQ(analysis.Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(analysis.Run(), wxTHREAD_NO_ERROR);
    analysis.Wait();
    guitest::Settle();
    std::vector<int> expected;
    for (int percent = 0; percent < 100; ++percent) {
        expected.push_back(percent);
    }
    expected.push_back(-1);
    EXPECT_EQ(frame.percents, expected);
    EXPECT_EQ(analysis.answers, std::vector<bool>(100 * 40 + 1, true));
}

}  // namespace
