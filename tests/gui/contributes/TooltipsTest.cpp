#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "gui/contributes/tooltips.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ListLook.h"
#include "tests/gui/support/ScreenSize.h"
#include "tests/gui/support/WaitFor.h"

// The tooltip door's text rule: every line within the room's width, broken where
// the text allows it and between characters where it has no spaces, never inside
// a character of several code points; no more lines than the room's height holds,
// the text's beginning and end among them.
namespace {

// Every code point 7 pixels wide: what a line measures is its length.
int SevenEach(const wxString& line) {
    return 7 * int(line.length());
}

std::vector<wxString> SplitLines(const wxString& text) {
    std::vector<wxString> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != wxString::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

TEST(TooltipText, EveryLineFitsTheRoomAndALongTextKeepsItsBeginningAndEnd) {
    const int lineHeight = 17;
    struct Case {
        const char* name;
        wxString text;
        wxSize room;
        bool whole;  // every character is shown
    } const cases[] = {
        {"short", "Utilization: 12.34%", wxSize(448, 19 * lineHeight), true},
        {"a DNS name without spaces wider than the screen",
         guitest::LongTooltipText("label%03d.", 190) + ".example.test", wxSize(448, 19 * lineHeight), true},
        {"3,000 characters with spaces", guitest::LongTooltipText("word%d ", 3000),
         wxSize(448, 19 * lineHeight), false},
        {"3,000 characters without spaces", guitest::LongTooltipText("%d,", 3000),
         wxSize(448, 19 * lineHeight), false},
        {"600 ports after a title line", "Summary:\n" + guitest::LongTooltipText("%d, ", 3000),
         wxSize(448, 30 * lineHeight), false},
        {"the larger screen's room", guitest::LongTooltipText("w%d ", 3000), wxSize(448, 33 * lineHeight),
         false},
        {"a narrow room", guitest::LongTooltipText("%d", 300), wxSize(40, 60 * lineHeight), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString fitted = FitTooltipText(c.text, c.room, lineHeight, SevenEach);
        const std::vector<wxString> lines = SplitLines(fitted);
        EXPECT_LE(int(lines.size()) * lineHeight, c.room.y) << fitted.utf8_string();
        for (const wxString& line : lines) {
            EXPECT_LE(SevenEach(line), c.room.x) << "\"" << line << "\"";
        }
        const wxString shown = guitest::WithoutBlanks(fitted);
        const wxString all = guitest::WithoutBlanks(c.text);
        if (c.whole) {
            EXPECT_EQ(shown, all);
        } else {
            EXPECT_TRUE(shown.StartsWith(all.Left(200))) << fitted.utf8_string();
            EXPECT_TRUE(shown.EndsWith(all.Right(200))) << fitted.utf8_string();
            EXPECT_NE(fitted.Find(wxString::FromUTF8("\n\u2026\n")), wxNOT_FOUND) << fitted.utf8_string();
        }
    }
}

// Lines break at spaces where there are any: no word is cut in a text of words;
// and a letter with its combining mark, or an emoji sequence, stays on one line.
TEST(TooltipText, LinesBreakBetweenWordsAndNeverInsideACharacter) {
    const wxString words = guitest::LongTooltipText("word%d ", 600);
    for (const wxString& line : SplitLines(FitTooltipText(words, wxSize(300, 1000), 17, SevenEach))) {
        EXPECT_FALSE(line.StartsWith(" ") || line.EndsWith(" ")) << "\"" << line << "\"";
        EXPECT_TRUE(line.StartsWith("word") || line.StartsWith("BEGIN")) << "a word cut: \"" << line << "\"";
    }
    const struct {
        const char* name;
        wxString character;
    } characters[] = {
        {"e with a combining acute", wxString::FromUTF8("e\u0301")},
        {"a family emoji", wxString::FromUTF8("\U0001F468\u200D\U0001F469\u200D\U0001F466")},
    };
    for (const auto& c : characters) {
        SCOPED_TRACE(c.name);
        wxString text;
        for (int at = 0; at < 100; ++at) {
            text += c.character;
        }
        for (int width = 7; width <= 70; width += 7) {
            for (const wxString& line :
                 SplitLines(FitTooltipText(text, wxSize(width, 10000), 17, SevenEach))) {
                EXPECT_FALSE(line.empty());
                EXPECT_EQ(line.length() % c.character.length(), 0u) << "a character split at width " << width;
            }
        }
    }
}

// A line ends at a separator of the text, a blank, a comma or a slash, and inside a
// run only where the run has none: a rule's port list broke inside its numbers
// ("...,1012,1013,1" / "014,1015,..."), so a line's end read as another port.
TEST(TooltipText, LinesEndAtTheTextsSeparatorsAndCutARunOnlyWhereItHasNone) {
    wxString ports;
    for (int port = 1000; port < 1600; ++port) {
        ports += wxString::Format(port == 1000 ? "%d" : ",%d", port);
    }
    wxString path;
    for (int folder = 0; folder < 40; ++folder) {
        path += wxString::Format("/captures%02d", folder);
    }
    const wxString run(300, 'x');
    struct Case {
        const char* name;
        wxString text;
        wxString ends;  // what every line but the last ends with; empty: it fills the room
    } const cases[] = {
        {"a port list", ports, ","},
        {"a port list after a title", "Ports: " + ports, ","},
        {"a path", path, "/"},
        {"a run without separators", run, ""},
        {"a run between ports", "80,443," + run + ",8080", ""},
        {"words", guitest::LongTooltipText("host%d.example.test ", 1000), ""},
    };
    const wxSize room(301, 10000);  // 43 characters
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString fitted = FitTooltipText(c.text, room, 17, SevenEach);
        EXPECT_EQ(guitest::WithoutBlanks(fitted), guitest::WithoutBlanks(c.text));
        const std::vector<wxString> lines = SplitLines(fitted);
        ASSERT_GT(lines.size(), 2u);
        for (size_t at = 0; at + 1 < lines.size(); ++at) {
            const wxString& line = lines[at];
            const wxString next = lines[at + 1];
            EXPECT_LE(SevenEach(line), room.x) << "\"" << line << "\"";
            if (!c.ends.empty()) {
                EXPECT_TRUE(line.EndsWith(c.ends)) << "\"" << line << "\" / \"" << next << "\"";
            } else if (c.text.Contains(" ")) {
                // Words: the line ends where a word does.
                EXPECT_TRUE(c.text.Contains(line + " ")) << "\"" << line << "\" / \"" << next << "\"";
            } else {
                // The run: cut where the next character no longer fits, after a
                // comma before it.
                EXPECT_TRUE(line.EndsWith(",") || SevenEach(line + next.Left(1)) > room.x)
                    << "\"" << line << "\" / \"" << next << "\"";
            }
        }
    }
}

namespace {

// The toolkit shows a tooltip in a window it makes anew each time it drops its
// tooltip state, and lets a window grow to its text where it placed it: a
// tooltip set through the door lies within the work area, at the pointer, in each
// window the toolkit makes, the ones made after the door's last call included.
// Resting near the work area's bottom, the texts of 3,000 characters once with
// spaces and once without, each shown twice, the state dropped before each.
TEST(TooltipDoor, EachTooltipWindowTheToolkitMakesLiesWithinTheWorkArea) {
    const wxRect area = guitest::XWorkArea();
    guitest::TestFrame frame(wxSize(500, 200));
    auto* panel = frame.Fill(new wxPanel(frame.get()));
    frame->Move(area.x + 40, area.GetBottom() - frame->GetSize().y);
    guitest::WaitUntilPlaced(frame.get());
    guitest::Settle();
    const wxRect shown = panel->GetScreenRect();
    const wxPoint at(shown.x + shown.width / 2, shown.GetBottom() - 6);
    const wxPoint away(shown.GetRight() + 20, shown.y - 20);
    wxUIActionSimulator mouse;
    for (const wxString& text :
         {guitest::LongTooltipText("host%d.example.test ", 3000), guitest::LongTooltipText("%d,", 3000)}) {
        SetTooltip(panel, text);
        const wxString all = guitest::WithoutBlanks(text);
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE((text.Contains(" ") ? "with spaces, time " : "without spaces, time ") +
                         std::to_string(time + 1));
            guitest::MovePointer(mouse, away);
            ASSERT_TRUE(guitest::PumpUntil([] { return guitest::ShownTooltipText().empty(); }));
            guitest::DropToolkitTooltipState();
            guitest::Settle();
            guitest::MovePointer(mouse, at);
            ASSERT_TRUE(guitest::PumpUntil([&] {
                const wxString now = guitest::WithoutBlanks(guitest::ShownTooltipText());
                return now.StartsWith(all.Left(40)) && now.EndsWith(all.Right(40));
            })) << "the tooltip shows \"" << guitest::ShownTooltipText().Left(80).utf8_string() << "\"";
            guitest::Settle();
            const wxRect tip = guitest::ShownTooltipRect();
            EXPECT_TRUE(area.Contains(tip)) << "the tooltip lies at " << tip.x << "," << tip.y << " " << tip.width
                                            << "x" << tip.height << ", past the work area " << area.x << ","
                                            << area.y << " " << area.width << "x" << area.height;
            EXPECT_TRUE(wxRect(tip).Inflate(48).Contains(at)) << "the tooltip is not at the pointer";
            guitest::SaveScreen(wxString::Format("tooltip_door_new_window_%d_%s", time + 1,
                                                 text.Contains(" ") ? "spaced" : "unbroken"));
        }
    }
    guitest::MovePointer(mouse, away);
}

}  // namespace
