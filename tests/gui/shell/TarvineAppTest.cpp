#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "gui/shell/TarvineApp.h"

// The program's start-up opens its main window and closing it ends cleanly.
TEST(TarvineApp, StartsAndClosesItsWindow) {
    TarvineApp app;  // not the running wxApp instance; only its start-up code runs
    ASSERT_TRUE(app.OnInit());
    wxWindow* top = app.GetTopWindow();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->IsShown());
    EXPECT_EQ(top->GetLabel(), "Tarvine");
    top->Close(true);
    wxWeakRef<wxWindow> closed(top);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();  // destroys windows closed during the test
    EXPECT_FALSE(closed);
    EXPECT_EQ(app.OnExit(), 0);
}
