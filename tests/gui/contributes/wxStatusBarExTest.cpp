#include <gtest/gtest.h>

#include <tuple>
#include <vector>
#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/statbmp.h>

#include "gui/contributes/statusbar.h"
#include "gui/kit/LedGaugeBar.h"
#include "tests/gui/contributes/AssertCatcher.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// A frame whose maximized state the test sets with its size: the bar reads the state
// as its size changes.
class MaximizableFrame : public wxFrame {
public:
    MaximizableFrame() : wxFrame(nullptr, wxID_ANY, "Tarvine", wxDefaultPosition, wxSize(800, 400)) {}
    bool IsMaximized() const override { return m_maximized; }
    // The window manager answers each resize in its own time: one answered late, after
    // the next was asked for, would set the size that request asks for, and the bar
    // would see no change. Each waits for its answer.
    void SetMaximized(bool on) {
        m_maximized = on;
        SetSize(on ? wxSize(1000, 500) : wxSize(800, 400));
        guitest::WaitUntilPlaced(this);
    }

private:
    bool m_maximized = false;
};

// The main frame's bar: six fields, a link picture in field 5 and a gauge in 4.
class StatusBarExTest : public testing::Test {
protected:
    StatusBarExTest() : m_frame(wxSize(800, 400), "Tarvine") {
        m_bar = new wxStatusBarEx(m_frame.get());
        m_frame->SetStatusBar(m_bar);
        m_bar->SetFieldsCount(6);
        const int widths[] = {-1, 150, 150, 110, 150, 100};
        m_bar->SetStatusWidths(6, widths);
        m_frame->SendSizeEvent();
        guitest::Settle();
    }

    guitest::TestFrame m_frame;
    wxStatusBarEx* m_bar = nullptr;
};

TEST_F(StatusBarExTest, NegativeFieldsCountFromTheEnd) {
    EXPECT_EQ(m_bar->GetFieldIndex(-1), 5);
    EXPECT_EQ(m_bar->GetFieldIndex(2), 2);
    AssertCatcher asserts;
    EXPECT_EQ(m_bar->GetFieldIndex(-7), -1);
    ASSERT_EQ(AssertCatcher::Messages().size(), 1u);
    EXPECT_TRUE(AssertCatcher::Messages()[0].StartsWith("field >= 0"));
}

TEST_F(StatusBarExTest, NewFieldsTakeVariableWidthsAndBadArgumentsChangeNothing) {
    wxStatusBarEx* bar = m_bar;
    const int four[] = {-1, 80, 90, 100};
    bar->SetFieldsCount(4, four);
    // A count different from the current one: no grip room added.
    EXPECT_EQ(bar->GetWidths(), (std::vector<int>{-1, 80, 90, 100}));
    bar->SetFieldsCount(6);
    EXPECT_EQ(bar->GetWidths(), (std::vector<int>{-1, 80, 90, 100, -1, -1}));
    EXPECT_EQ(bar->GetFieldsCount(), 6);

    AssertCatcher asserts;
    bar->SetFieldsCount(0);
    bar->SetFieldsCount(-3);
    const int three[] = {1, 2, 3};
    bar->SetStatusWidths(3, three);
    bar->SetStatusWidths(6, nullptr);
    EXPECT_EQ(AssertCatcher::Messages().size(), 4u);
    EXPECT_EQ(bar->GetFieldsCount(), 6);
    EXPECT_EQ(bar->GetWidths(), (std::vector<int>{-1, 80, 90, 100, -1, -1}));
}

TEST(StatusBarEx, LastFixedFieldGivesBackItsSixPixelsWhileMaximized) {
    auto* frame = new MaximizableFrame;
    wxWeakRef<wxFrame> alive(frame);
    frame->Show();
    guitest::WaitUntilPlaced(frame);
    auto* bar = new wxStatusBarEx(frame);
    frame->SetStatusBar(bar);
    bar->SetFieldsCount(6);
    const int widths[] = {-1, 150, 150, 110, 150, 100};
    bar->SetStatusWidths(6, widths);
    guitest::Settle();
    const auto lastFieldWidth = [&] {
        wxRect r;
        bar->GetFieldRect(5, r);
        return r.width;
    };
    EXPECT_EQ(bar->GetWidths().back(), 106);
    const int normalWidth = lastFieldWidth();
    for (int round = 0; round < 2; ++round) {
        frame->SetMaximized(true);
        EXPECT_TRUE(guitest::PumpUntil([&] { return bar->GetWidths().back() == 100; })) << round;
        EXPECT_EQ(lastFieldWidth(), normalWidth - 6) << round;
        frame->SetMaximized(false);
        EXPECT_TRUE(guitest::PumpUntil([&] { return bar->GetWidths().back() == 106; })) << round;
        EXPECT_EQ(lastFieldWidth(), normalWidth) << round;
    }
    // Widths set while maximized come without the 6 pixels.
    frame->SetMaximized(true);
    guitest::PumpUntil([&] { return bar->GetWidths().back() == 100; });
    bar->SetStatusWidths(6, widths);
    EXPECT_EQ(bar->GetWidths().back(), 100);
    frame->SetMaximized(false);
    EXPECT_TRUE(guitest::PumpUntil([&] { return bar->GetWidths().back() == 106; }));

    // A variable last field is never touched.
    const int variable[] = {100, 100, 100, 100, 100, -1};
    bar->SetStatusWidths(6, variable);
    EXPECT_EQ(bar->GetWidths().back(), -1);
    frame->SetMaximized(true);
    guitest::Settle();
    EXPECT_EQ(bar->GetWidths().back(), -1);
    frame->Destroy();
    guitest::PumpUntil([&] { return !alive; });
}

TEST_F(StatusBarExTest, FieldControlsStayCentredInTheirFieldsAfterAResize) {
    auto* gauge = new LedGaugeBar(m_bar, wxID_ANY);
    gauge->SetSize(gauge->GetBestSize());
    gauge->SetRange(10000);
    gauge->SetValue(3500);
    m_bar->AddFieldControl(4, gauge, 3);
    auto* link = new wxStaticBitmap(m_bar, wxID_ANY, wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_MENU));
    m_bar->AddFieldControl(-1, link, 5);
    m_bar->SetStatusText("Monitoring eth0", 0);

    for (const wxSize frameSize : {wxSize(800, 400), wxSize(620, 300), wxSize(900, 420)}) {
        m_frame->SetSize(frameSize);
        guitest::PumpUntil([&] {
            wxRect r;
            return m_bar->GetFieldRect(4, r) && gauge->GetPosition().x == r.x + 3;
        });
        for (auto [field, control, offset] : {std::tuple{4, static_cast<wxWindow*>(gauge), 3},
                                             std::tuple{5, static_cast<wxWindow*>(link), 5}}) {
            wxRect r;
            ASSERT_TRUE(m_bar->GetFieldRect(field, r));
            const wxRect c = control->GetRect();
            EXPECT_EQ(c.x, r.x + offset) << "field " << field << " at width " << frameSize.x;
            EXPECT_EQ(c.y, std::max(0, (r.height - c.height + 1) / 2 + r.y)) << "field " << field;
            EXPECT_LE(c.GetBottom(), m_bar->GetClientSize().y) << "field " << field;
        }
    }
    guitest::SaveScreenshot(m_bar, "statusbar-field-controls");
}

// Fields whose widths change move the controls in them along, with no resize of
// the bar: a field that widens before a control's field (or a variable field that
// comes first) never leaves the control over its neighbour.
TEST_F(StatusBarExTest, FieldControlsFollowTheirFieldsWhenWidthsChange) {
    auto* gauge = new LedGaugeBar(m_bar, wxID_ANY);
    gauge->SetSize(gauge->GetBestSize());
    m_bar->AddFieldControl(4, gauge, 3);
    auto* link = new wxStaticBitmap(m_bar, wxID_ANY, wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_MENU));
    m_bar->AddFieldControl(-1, link, 5);
    const std::vector<int> kWidths[] = {
        {-1, 150, 150, 110, 150, 100}, {-1, 150, 150, 260, 150, 100}, {120, 100, 100, 110, 150, -1},
        {180, 100, 100, 110, 150, -1}, {120, 100, 100, 30, 150, -1},   {-1, 150, 150, 110, 150, 100},
    };
    for (const std::vector<int>& widths : kWidths) {
        m_bar->SetStatusWidths(6, widths.data());
        for (auto [field, control, offset] : {std::tuple{4, static_cast<wxWindow*>(gauge), 3},
                                             std::tuple{5, static_cast<wxWindow*>(link), 5}}) {
            wxRect r;
            ASSERT_TRUE(m_bar->GetFieldRect(field, r));
            EXPECT_EQ(control->GetPosition().x, r.x + offset)
                << "field " << field << " of widths " << testing::PrintToString(widths);
        }
    }
}

}  // namespace
