/*
 * Drives a two-level tree of views and compares the back list, the current position and the
 * forward list after each script of moves. A selection made with notify set reports through
 * OnNavigated, and the history kept by the top level takes the new position from there; going back
 * or forward selects without reporting. Paths hold one index or name per level, innermost first,
 * in the expected values as well as in the calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/base/Navigator.h"

// The history logic alone, over levels whose shown sub-view is a plain number.
namespace {

// Gives either navigation base a list of names and a bare index in place of real windows. The
// index and the report counter are public so that a test can change or read them without causing a
// report.
template <class Base>
class Level : public Base {
public:
    explicit Level(std::vector<wxString> names) : m_names(std::move(names)) {}

    int GetCurrentIndex() override { return m_index; }
    // The index is stored unchecked, so a test can select a view that has no name or child, such
    // as 7.
    void SelectIndex(int index, bool notify) override {
        m_index = index;
        if (notify) {
            this->OnNavigated();
        }
    }
    // Returns -1 for an unknown name, which is how a path of names can fail at one level.
    int FindIndex(const wxString& name) override {
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (m_names[i] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    int m_index = -1;
    int m_reports = 0;  // OnNavigated calls that reached this level

    // Counts first, then hands on to Base; without that call the history would learn of no move.
    void OnNavigated() override {
        ++m_reports;
        Base::OnNavigated();
    }

private:
    std::vector<wxString> m_names;
};

using Path = Navigator::Path;

// "A", "B" (with inner "x", "y"), "C".
struct Tree {
    // Children are matched to views by the order of adding, so the null entries hold the places of
    // "A" and "C" and put the inner level at index 1, under "B". The parent link is what lets a
    // move of the inner level reach the top's history.
    Tree() {
        top.AddChild(nullptr);
        top.AddChild(&inner);
        top.AddChild(nullptr);
        inner.SetNavParent(&top);
    }
    // One step of a script: "A", "B", "C" select a top page as the user would,
    // "x"/"y" an inner view, "-" leaves the inner level showing nothing (silently)
    // and reports, "<" and ">" go back and forward.
    void Step(const std::string& step) {
        if (step == "<") {
            top.GoBackward();
        } else if (step == ">") {
            top.GoForward();
        } else if (step == "-") {
            // Set directly, because SelectIndex would tie the change to its own report; the call
            // below is then the only one.
            inner.m_index = -1;
            inner.OnNavigated();
        } else if (step == "x" || step == "y") {
            inner.SelectIndex(step == "x" ? 0 : 1, true);
        } else {
            top.SelectIndex(step[0] - 'A', true);
        }
    }

    Level<Navigator> top{{"A", "B", "C"}};
    Level<Navigatable> inner{{"x", "y"}};
};

// Writes the indices without a separator, so the text is unambiguous only for one-digit indices,
// which is all the scripts use.
std::string Show(const Path& path) {
    std::string text;
    for (int i : path) {
        text += std::to_string(i);
    }
    return text;
}
std::string Show(const std::deque<Path>& list) {
    std::string text;
    for (const Path& path : list) {
        text += (text.empty() ? "" : " ") + Show(path);
    }
    return text;
}

}  // namespace

TEST(Navigator, RecordsMovesByTheirPosition) {
    // Paths are shown deepest level first: "01" is "x" inside "B".
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        std::string back, current, forward;
    };
    // For A, B, x, y: "B" puts 0 into the back list and makes 1 current; "x" only refines 1 to 01,
    // adding no entry; "y" moves 01 to the back list and makes 11 current.
    const Case cases[] = {
        {"the first position makes no entry", {"A"}, "", "0", ""},
        {"back with nothing recorded does nothing", {"A", "<"}, "", "0", ""},
        {"a move records where it came from", {"A", "C"}, "0", "2", ""},
        {"showing the same view again records nothing", {"A", "C", "C"}, "0", "2", ""},
        {"an inner move is a move", {"A", "B", "x", "y"}, "0 01", "11", ""},
        {"the first inner selection refines the position", {"A", "B", "x"}, "0", "01", ""},
        {"a level above the position records nothing", {"A", "B", "x", "-"}, "0", "01", ""},
        {"back then forward returns", {"A", "C", "<", ">"}, "0", "2", ""},
        {"back moves the position to forward", {"A", "C", "B", "<"}, "0", "2", "1"},
        {"a new move empties forward", {"A", "C", "B", "<", "<", "C"}, "0", "2", ""},
        {"back restores an inner position", {"A", "B", "y", "C", "<"}, "0", "11", "2"},
    };
    for (const Case& c : cases) {
        Tree tree;
        for (const std::string& step : c.steps) {
            tree.Step(step);
        }
        EXPECT_EQ(Show(tree.top.GetBackList()), c.back) << c.what;
        EXPECT_EQ(Show(tree.top.GetCurrent()), c.current) << c.what;
        EXPECT_EQ(Show(tree.top.GetForwardList()), c.forward) << c.what;
        // After "-" the inner level shows nothing while the recorded position is still 01, so the
        // two cannot be compared there.
        if (c.steps.back() != "-") {
            Path shown;
            tree.top.GetCurrentPath(shown);
            EXPECT_EQ(Show(shown), c.current) << c.what << ": the levels show the recorded position";
        }
    }
}

TEST(Navigator, GoingBackAndForwardSelectsSilently) {
    Tree tree;
    for (const char* step : {"A", "B", "y", "C"}) {
        tree.Step(step);
    }
    // The setup steps reported too, so the counts are taken here and compared after the two silent
    // moves.
    const int topReports = tree.top.m_reports;
    const int innerReports = tree.inner.m_reports;
    tree.top.GoBackward();
    EXPECT_EQ(tree.top.m_index, 1);
    EXPECT_EQ(tree.inner.m_index, 1);
    tree.top.GoForward();
    EXPECT_EQ(tree.top.m_index, 2);
    EXPECT_EQ(tree.top.m_reports, topReports) << "no level reported the moves";
    EXPECT_EQ(tree.inner.m_reports, innerReports);
}

TEST(Navigator, HistoryKeepsFiftyOnePaths) {
    Tree tree;
    tree.Step("A");
    for (int i = 0; i < 60; ++i) {
        // Alternates between two pages because selecting the page already shown would record
        // nothing.
        tree.Step(i % 2 == 0 ? "C" : "A");
    }
    ASSERT_EQ(tree.top.GetBackList().size(), 51u);
    // 61 positions, the last current: back held 60, the oldest nine went.
    for (int i = 0; i < 200; ++i) {
        // Far more calls than the 51 entries: the surplus ones must leave the empty back list and
        // the full forward list alone.
        tree.top.GoBackward();
    }
    EXPECT_EQ(tree.top.GetBackList().size(), 0u);
    EXPECT_EQ(tree.top.GetForwardList().size(), 51u);
}

TEST(Navigator, NavigateToByNames) {
    struct Case {
        const char* what;
        std::vector<wxString> path;  // innermost first
        int top, inner, reports;
    };
    // Before each case: "A" shown, inner "x".
    const Case cases[] = {
        {"a full path", {"y", "B"}, 1, 1, 1},
        {"a page without inner navigation", {"C"}, 2, 0, 1},
        {"a path that stops above the inner level", {"B"}, 1, 0, 1},
        {"an unknown top name changes nothing", {"y", "Z"}, 0, 0, 0},
        {"an unknown inner name switches the top only, unreported", {"z", "B"}, 1, 0, 0},
        {"an empty path reports the position", {}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Tree tree;
        // Selected without notifying, so the counters compared below start at 0.
        tree.top.SelectIndex(0, false);
        tree.inner.SelectIndex(0, false);
        // The names are resolved from the end of the path: {"z", "B"} first switches the top to 1,
        // then finds no "z", so the inner level stays at 0 and no report is made.
        tree.top.NavigateTo(c.path);
        EXPECT_EQ(tree.top.m_index, c.top) << c.what;
        EXPECT_EQ(tree.inner.m_index, c.inner) << c.what;
        EXPECT_EQ(tree.top.m_reports, c.reports) << c.what;
    }
}

TEST(Navigator, IndexPathsReadAndShowEveryLevel) {
    Tree tree;
    tree.top.NavigateByIndexPath({1, 1});
    EXPECT_EQ(tree.top.m_index, 1);
    EXPECT_EQ(tree.inner.m_index, 1);
    EXPECT_EQ(tree.top.m_reports, 0);
    Path path;
    tree.top.GetCurrentPath(path);
    EXPECT_EQ(path, (Path{1, 1}));

    // A level that shows nothing contributes nothing, nor do the levels below it.
    tree.top.m_index = -1;
    // Still holds {1, 1} from the read above, which would hide whether this read adds anything.
    path.clear();
    tree.top.GetCurrentPath(path);
    EXPECT_TRUE(path.empty());
    // An index past the children: no child is asked.
    tree.top.NavigateByIndexPath({0, 7});
    EXPECT_EQ(tree.top.m_index, 7);
    path.clear();
    tree.top.GetCurrentPath(path);
    EXPECT_EQ(path, (Path{7}));
    EXPECT_EQ(tree.top.GetChild(7), nullptr);
    EXPECT_EQ(tree.top.GetChild(1), &tree.inner);
}
