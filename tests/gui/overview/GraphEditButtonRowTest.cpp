// The graph editor's buttons in the program's one order, as every other dialog
// has them: OK | Cancel | Help on one row, OK the default.
#include <gtest/gtest.h>
#include <wx/button.h>

#include "gui/overview/GraphEditDlg.h"
#include "probecore/include/IGraphConfig.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// The editor used to take the toolkit's row, Help | Cancel | OK.
TEST(GraphEditButtonRow, OkCancelHelpFromLeftToRightOnOneRow) {
    guitest::TestFrame owner(wxSize(600, 400), "owner");
    GraphSetting graph;
    GraphEditDlg editor(owner.get(), "Statistic options", nullptr, graph);
    editor.Show();
    guitest::WaitUntilPlaced(&editor);
    guitest::SaveScreenshot(&editor, "graph_editor_buttons");
    wxRect rects[3];
    const int ids[3] = {wxID_OK, wxID_CANCEL, wxID_HELP};
    for (int i = 0; i < 3; ++i) {
        auto* button = dynamic_cast<wxButton*>(editor.FindWindow(ids[i]));
        ASSERT_NE(button, nullptr) << "no button " << ids[i];
        ASSERT_TRUE(button->IsShownOnScreen());
        rects[i] = button->GetScreenRect();
    }
    EXPECT_LT(rects[0].GetRight(), rects[1].x) << "OK is not left of Cancel";
    EXPECT_LT(rects[1].GetRight(), rects[2].x) << "Cancel is not left of Help";
    EXPECT_EQ(rects[0].y, rects[1].y);
    EXPECT_EQ(rects[1].y, rects[2].y);
    EXPECT_EQ(editor.GetDefaultItem(), editor.FindWindow(wxID_OK));
    editor.Hide();
}

}  // namespace
