// The packet list on a desktop-wide window: scrolled fully to the right, its
// last column shows whole beside the vertical scroll bar, and its columns never
// reach past the rows without a way to scroll to them.
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/uiaction.h>

#include "gui/packet/PacketListCtrl.h"
#include "gui/packet/PacketPanel.h"
#include "tests/gui/support/ListLook.h"
#include "tests/gui/support/TracePageFixture.h"

namespace {

class PacketListSideways : public guitest::TracePageFixture {};

// At 1280 x 800 the last digit of a time used to stay under the vertical scroll
// bar: the rows' width was counted in whole scroll steps, rounded down.
TEST_F(PacketListSideways, TheLastColumnScrollsIntoViewWhole) {
    LoadPage("http.pcap");
    const wxRect area = wxDisplay(0u).GetClientArea();
    OpenFrame(area.GetSize(), "packets");
    frame->get()->SetSize(area);
    auto* pane = new PacketPanel(frame->get(), page.get(), false);
    Fill(pane);
    guitest::WaitUntilPlaced(frame->get());
    PacketListCtrl* list = pane->GetList();
    auto* rows = reinterpret_cast<wxWindow*>(list->m_mainWin);
    ASSERT_TRUE(guitest::PumpUntil([&] { return list->GetItemCount() > 0 && rows->IsShownOnScreen(); }));
    // The time columns are widened for the trace's times once the rows are read.
    ASSERT_TRUE(guitest::PumpUntil([&] { return list->GetCache().Contains(0); }));
    wxUIActionSimulator mouse;
    const wxRect r = rows->GetScreenRect();
    guitest::MovePointer(mouse, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    ASSERT_TRUE(guitest::TiltToTheEnd(true, [list] { return list->GetScrollPos(wxHORIZONTAL); }));
    wxRect last;
    ASSERT_TRUE(list->GetSubItemRect(0, list->GetColumnCount() - 1, last, wxLIST_RECT_BOUNDS));
    const int cellRight = list->ClientToScreen(last.GetTopRight()).x;
    const int rowsRight = rows->ClientToScreen(wxPoint(rows->GetClientSize().x - 1, 0)).x;
    EXPECT_LE(cellRight, rowsRight) << "the last column ends " << cellRight - rowsRight << " px past the rows";
    guitest::SaveScreen(wxString::Format("packet_list_full_right_%dx%d", area.width, area.height));
}

}  // namespace
