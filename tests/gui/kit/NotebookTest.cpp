// The notebook through its events: a recorder on the frame (the page events
// travel up like command events) writes every event as one line, so a test states
// the whole sequence an operation must produce.
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "gui/base/BitmapCache.h"
#include "gui/kit/CustomTab.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/NotebookEvent.h"
#include "gui/kit/TabContainer.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Every page event seen by a window, as "Changing 2 0 strip" lines (type,
// selection, old selection, whose id it carries).
class EventRecorder {
public:
    EventRecorder(wxWindow* listener, Notebook* notebook) : m_notebook(notebook) {
        listener->Bind(NotebookPageChanging, [this](NotebookEvent& e) { Record("Changing", e); });
        listener->Bind(NotebookPageChanged, [this](NotebookEvent& e) { Record("Changed", e); });
        listener->Bind(NotebookPageClosing, [this](NotebookEvent& e) { Record("Closing", e); });
        listener->Bind(NotebookPageClosed, [this](NotebookEvent& e) { Record("Closed", e); });
    }
    std::vector<std::string> Take() { return std::exchange(m_lines, {}); }
    // The next Changing or Closing event is vetoed.
    void VetoNext() { m_vetoNext = true; }

private:
    void Record(const char* what, NotebookEvent& e) {
        std::string whose = "?";
        if (e.GetId() == m_notebook->GetId()) {
            whose = "notebook";
        } else if (e.GetId() == m_notebook->GetTabContainer()->GetId()) {
            whose = "strip";
        }
        EXPECT_EQ(e.GetEventObject(), m_notebook) << what;
        m_lines.push_back(std::string(what) + " " + std::to_string(e.GetSelection()) + " " +
                          std::to_string(e.GetOldSelection()) + " " + whose);
        if (m_vetoNext && e.IsCommandEvent() &&
            (e.GetEventType() == NotebookPageChanging || e.GetEventType() == NotebookPageClosing)) {
            m_vetoNext = false;
            e.Veto();
        }
        e.Skip();
    }

    Notebook* m_notebook;
    std::vector<std::string> m_lines;
    bool m_vetoNext = false;
};

using Lines = std::vector<std::string>;

wxWindow* MakePage(wxWindow* parent, const wxString& text) {
    auto* page = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(page, wxID_ANY, text), 0, wxALL, 10);
    page->SetSizer(sizer);
    return page;
}

// A notebook filling a test frame, with its pages named "Page 0", "Page 1" ...
struct NotebookFixture {
    explicit NotebookFixture(long style = NB_TABS_TOP | NB_SELECTED_MARK, wxSize size = wxSize(480, 300))
        : frame(size) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        notebook = new Notebook(frame.get(), 6000, wxDefaultPosition, wxDefaultSize, style);
        sizer->Add(notebook, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        recorder = std::make_unique<EventRecorder>(frame.get(), notebook);
    }
    void Add(int count, bool select = false) {
        for (int i = 0; i < count; ++i) {
            const wxString text = wxString::Format("Page %d", notebook->GetPageCount());
            notebook->AddPage(MakePage(frame.get(), text), text, wxNullBitmap, select);
        }
        frame->Layout();
        guitest::Settle();
    }
    CustomTab* Tab(int index) const { return notebook->GetTabContainer()->GetTabAt(index); }
    // The pages' texts in history order.
    Lines History() const {
        Lines texts;
        for (void* tab : notebook->GetHistory()) {
            texts.push_back(static_cast<CustomTab*>(tab)->GetText().ToStdString());
        }
        return texts;
    }
    // The one page that is shown, checked against the notebook's own selection.
    int ShownPage() const {
        int shown = -1;
        for (int i = 0; i < notebook->GetPageCount(); ++i) {
            if (notebook->GetPage(i)->IsShown()) {
                EXPECT_EQ(shown, -1) << "two pages shown";
                shown = i;
            }
        }
        return shown;
    }

    guitest::TestFrame frame;
    Notebook* notebook;
    std::unique_ptr<EventRecorder> recorder;
};

TEST(Notebook, AddingPagesSelectsTheFirstAndThoseAskedFor) {
    NotebookFixture f;
    EXPECT_EQ(f.notebook->GetSelection(), -1);
    EXPECT_EQ(f.notebook->GetPage(0), nullptr);

    f.Add(1);  // the first page is selected whatever select says
    EXPECT_EQ(f.recorder->Take(), Lines{"Changed 0 0 notebook"});
    EXPECT_EQ(f.notebook->GetSelection(), 0);
    EXPECT_EQ(f.ShownPage(), 0);

    f.Add(2);  // not selected: nothing sent, hidden
    EXPECT_EQ(f.recorder->Take(), Lines{});
    EXPECT_EQ(f.notebook->GetSelection(), 0);
    EXPECT_EQ(f.ShownPage(), 0);

    f.notebook->SetSelection(2, true);
    EXPECT_EQ(f.recorder->Take(), (Lines{"Changing 2 0 strip", "Changed 2 0 notebook"}));
    f.Add(1, true);  // selected: only Changed, with the page that was selected
    EXPECT_EQ(f.recorder->Take(), Lines{"Changed 3 2 notebook"});
    EXPECT_EQ(f.notebook->GetSelection(), 3);
    EXPECT_EQ(f.ShownPage(), 3);
    EXPECT_EQ(f.History(), (Lines{"Page 3", "Page 2", "Page 0"}));
    EXPECT_EQ(f.notebook->GetPageText(3), "Page 3");
    EXPECT_EQ(f.notebook->GetPageText(4), "");
    EXPECT_EQ(f.notebook->GetPage(0)->GetParent(), f.notebook);
}

TEST(Notebook, SelectionSendsChangingThenChangedAndCanBeVetoed) {
    NotebookFixture f;
    f.Add(3);
    f.recorder->Take();

    f.notebook->SetSelection(0, true);  // already selected
    f.notebook->SetSelection(7, true);  // no such page
    f.notebook->SetSelection(-1, true);
    EXPECT_EQ(f.recorder->Take(), Lines{});

    f.recorder->VetoNext();
    f.notebook->SetSelection(1, true);
    EXPECT_EQ(f.recorder->Take(), Lines{"Changing 1 0 strip"});
    EXPECT_EQ(f.notebook->GetSelection(), 0);
    EXPECT_EQ(f.ShownPage(), 0);
    EXPECT_EQ(f.History(), Lines{"Page 0"});

    f.notebook->SetSelection(1, false);
    EXPECT_EQ(f.recorder->Take(), Lines{});
    EXPECT_EQ(f.notebook->GetSelection(), 1);
    EXPECT_EQ(f.ShownPage(), 1);
    f.notebook->SetSelection(2, true);
    EXPECT_EQ(f.recorder->Take(), (Lines{"Changing 2 1 strip", "Changed 2 1 notebook"}));
    EXPECT_EQ(f.History(), (Lines{"Page 2", "Page 1", "Page 0"}));
}

TEST(Notebook, DeletingPagesFallsBackOnTheMostRecentlySelected) {
    struct Case {
        const char* what;
        int select;  // pages selected in this order before the delete (from 0..3)
        std::vector<int> order;
        int remove;
        bool notify;
        Lines events;
        int selectedAfter;
        Lines historyAfter;
    } const cases[] = {
        {"the selected page, with notification", 0, {0, 2, 1, 3}, 3, true,
         // the selection is made after the tab left the strip: its old index is -1
         {"Closing 3 -1 strip", "Changing 1 -1 strip", "Changed 1 -1 notebook", "Closed 3 -1 strip"},
         1, {"Page 1", "Page 2", "Page 0"}},
        {"the selected page, without notification", 0, {0, 2, 1, 3}, 3, false,
         {"Changing 1 -1 strip", "Changed 1 -1 notebook"}, 1, {"Page 1", "Page 2", "Page 0"}},
        {"a page that is not selected reselects the selected one", 0, {0, 2, 3}, 0, true,
         {"Closing 0 -1 strip", "Changing 2 2 strip", "Changed 2 2 notebook", "Closed 0 -1 strip"}, 2,
         {"Page 3", "Page 2"}},
        {"a page before the selection moves the indices", 0, {0, 3}, 1, true,
         {"Closing 1 -1 strip", "Changing 2 2 strip", "Changed 2 2 notebook", "Closed 1 -1 strip"}, 2,
         {"Page 3", "Page 0"}},
    };
    for (const Case& c : cases) {
        NotebookFixture f;
        f.Add(4);
        for (int page : c.order) {
            f.notebook->SetSelection(page, false);
        }
        f.recorder->Take();
        wxWeakRef<wxWindow> page(f.notebook->GetPage(c.remove));
        f.notebook->DeletePage(c.remove, c.notify);
        EXPECT_EQ(f.recorder->Take(), c.events) << c.what;
        EXPECT_EQ(f.notebook->GetPageCount(), 3) << c.what;
        EXPECT_EQ(f.notebook->GetSelection(), c.selectedAfter) << c.what;
        EXPECT_EQ(f.ShownPage(), c.selectedAfter) << c.what;
        EXPECT_EQ(f.History(), c.historyAfter) << c.what;
        EXPECT_FALSE(page) << c.what << ": the page window is destroyed";
    }
}

TEST(Notebook, DeletingTheLastPageLeavesNoSelection) {
    NotebookFixture f;
    f.Add(1);
    f.recorder->Take();
    f.notebook->DeletePage(1, true);  // out of range
    EXPECT_EQ(f.recorder->Take(), Lines{});
    f.notebook->DeletePage(0, true);
    EXPECT_EQ(f.recorder->Take(), (Lines{"Closing 0 -1 strip", "Closed 0 -1 strip"}));
    EXPECT_EQ(f.notebook->GetPageCount(), 0);
    EXPECT_EQ(f.notebook->GetSelection(), -1);
    EXPECT_TRUE(f.notebook->GetHistory().IsEmpty());
    // A new first page is selected again.
    f.Add(1);
    EXPECT_EQ(f.recorder->Take(), Lines{"Changed 0 0 notebook"});
}

TEST(Notebook, AVetoedCloseKeepsEverything) {
    NotebookFixture f;
    f.Add(3);
    f.notebook->SetSelection(1, false);
    f.recorder->Take();
    f.recorder->VetoNext();
    f.notebook->DeletePage(1, true);
    EXPECT_EQ(f.recorder->Take(), Lines{"Closing 1 -1 strip"});
    EXPECT_EQ(f.notebook->GetPageCount(), 3);
    EXPECT_EQ(f.notebook->GetSelection(), 1);
    EXPECT_EQ(f.History(), (Lines{"Page 1", "Page 0"}));
}

// The mouse through the real input path: press, move and release on the tabs.
class TabMouse {
public:
    // Moves to a point of window (client coordinates) and lets it see the move.
    void MoveTo(wxWindow* window, wxPoint point) {
        guitest::MovePointer(m_sim, window->ClientToScreen(point));
    }
    void Down(int button = wxMOUSE_BTN_LEFT) {
        guitest::MouseDown(button);
        guitest::Settle();
    }
    void Up(int button = wxMOUSE_BTN_LEFT) {
        guitest::MouseUp(button);
        guitest::Settle();
    }
    void ClickAt(wxWindow* window, wxPoint point, int button = wxMOUSE_BTN_LEFT) {
        MoveTo(window, point);
        Down(button);
        Up(button);
    }

private:
    wxUIActionSimulator m_sim;
};

wxPoint Centre(const wxRect& r) {
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}
wxPoint Centre(wxWindow* window) {
    return Centre(wxRect(window->GetClientSize()));
}

TEST(NotebookMouse, CloseButtonClosesOnlyWhenPressedAndReleasedOnIt) {
    NotebookFixture f(NB_TABS_TOP | NB_CLOSE_BUTTON);
    f.Add(3);
    f.notebook->SetSelection(1, false);
    guitest::Settle();
    CustomTab* tab = f.Tab(1);
    const wxRect close = tab->GetCloseRect();
    ASSERT_FALSE(close.IsEmpty()) << "painted with its close button";
    ASSERT_TRUE(wxRect(tab->GetClientSize()).Contains(close));
    f.recorder->Take();
    TabMouse mouse;

    // Pressed, moved off the tab, released: nothing.
    mouse.MoveTo(tab, Centre(close));
    mouse.Down();
    mouse.MoveTo(f.notebook->GetPage(1), wxPoint(50, 50));
    mouse.Up();
    // Pressed, out and back in, released: leaving reset the press.
    mouse.MoveTo(tab, Centre(close));
    mouse.Down();
    mouse.MoveTo(f.notebook->GetPage(1), wxPoint(50, 50));
    mouse.MoveTo(tab, Centre(close));
    mouse.Up();
    guitest::Settle();
    EXPECT_EQ(f.recorder->Take(), Lines{});
    EXPECT_EQ(f.notebook->GetPageCount(), 3);

    // Pressed and released on it: the request is queued and the page goes. The
    // pointer comes from off the tab, so the crossings of the release before (the
    // press's grab ending) are all handled before this press: a late leave took it
    // back on a loaded machine.
    mouse.MoveTo(f.notebook->GetPage(1), wxPoint(50, 50));
    mouse.MoveTo(tab, Centre(close));
    mouse.Down();
    mouse.Up();
    EXPECT_TRUE(guitest::PumpUntil([&] { return f.notebook->GetPageCount() == 2; }));
    EXPECT_EQ(f.recorder->Take(),
              (Lines{"Closing 1 -1 strip", "Changing 0 -1 strip", "Changed 0 -1 notebook", "Closed 1 -1 strip"}));
    EXPECT_EQ(f.notebook->GetPageText(0), "Page 0");
    EXPECT_EQ(f.notebook->GetPageText(1), "Page 2");
}

TEST(NotebookMouse, ClicksSelectAndCloseTabs) {
    NotebookFixture f(NB_TABS_TOP | NB_CLOSE_BUTTON | NB_MIDDLE_CLICK_CLOSES);
    f.Add(4);
    guitest::Settle();
    f.recorder->Take();
    TabMouse mouse;

    // The close area of a tab that is not selected is just part of the tab.
    const wxRect hiddenClose = f.Tab(2)->GetCloseRect();
    ASSERT_FALSE(hiddenClose.IsEmpty());
    mouse.ClickAt(f.Tab(2), Centre(hiddenClose));
    EXPECT_EQ(f.recorder->Take(), (Lines{"Changing 2 0 strip", "Changed 2 0 notebook"}));
    EXPECT_EQ(f.notebook->GetPageCount(), 4);

    // A left click on the selected tab (off its close button) does nothing.
    mouse.ClickAt(f.Tab(2), wxPoint(8, f.Tab(2)->GetClientSize().y / 2));
    EXPECT_EQ(f.recorder->Take(), Lines{});

    // A right click selects without a word.
    mouse.ClickAt(f.Tab(3), Centre(f.Tab(3)), wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(f.recorder->Take(), Lines{});
    EXPECT_EQ(f.notebook->GetSelection(), 3);
    EXPECT_EQ(f.ShownPage(), 3);
    EXPECT_EQ(f.History(), (Lines{"Page 3", "Page 2", "Page 0"}));

    // A middle click closes a tab that is not selected.
    mouse.ClickAt(f.Tab(1), Centre(f.Tab(1)), wxMOUSE_BTN_MIDDLE);
    EXPECT_TRUE(guitest::PumpUntil([&] { return f.notebook->GetPageCount() == 3; }));
    EXPECT_EQ(f.recorder->Take(),
              (Lines{"Closing 1 -1 strip", "Changing 2 2 strip", "Changed 2 2 notebook", "Closed 1 -1 strip"}));
    EXPECT_EQ(f.notebook->GetPageText(2), "Page 3");
}

TEST(NotebookMouse, MiddleClickNeedsItsStyle) {
    NotebookFixture f(NB_TABS_TOP);
    f.Add(2);
    guitest::Settle();
    f.recorder->Take();
    TabMouse mouse;
    mouse.ClickAt(f.Tab(1), Centre(f.Tab(1)), wxMOUSE_BTN_MIDDLE);
    guitest::Settle();
    EXPECT_EQ(f.recorder->Take(), Lines{});
    EXPECT_EQ(f.notebook->GetPageCount(), 2);
}

TEST(NotebookMouse, AVetoedCloseRequestKeepsThePage) {
    NotebookFixture f(NB_TABS_TOP | NB_MIDDLE_CLICK_CLOSES);
    f.Add(2);
    guitest::Settle();
    f.recorder->Take();
    f.recorder->VetoNext();
    TabMouse mouse;
    mouse.ClickAt(f.Tab(1), Centre(f.Tab(1)), wxMOUSE_BTN_MIDDLE);
    guitest::Settle();
    EXPECT_EQ(f.recorder->Take(), Lines{"Closing 1 -1 strip"});
    EXPECT_EQ(f.notebook->GetPageCount(), 2);
}

// The first move with the button down starts the drag. GTK passes a move made
// just after the press only now and then (it emulates the motion hints the windows
// ask for), so the pointer goes on a pixel at a time, as a hand does, until one
// arrives.
void StartDrag(TabMouse& mouse, NotebookFixture& f, CustomTab* dragged) {
    for (int dx = 3; dx < 8 && f.notebook->GetTabContainer()->GetDraggedTab() == nullptr; ++dx) {
        mouse.MoveTo(dragged, Centre(dragged) + wxPoint(dx, 0));
    }
}

TEST(NotebookMouse, DraggingATabReordersTheStrip) {
    NotebookFixture f(NB_TABS_TOP);
    f.Add(4);
    guitest::Settle();
    f.recorder->Take();
    TabMouse mouse;
    CustomTab* dragged = f.Tab(0);
    mouse.MoveTo(dragged, Centre(dragged));
    mouse.Down();
    StartDrag(mouse, f, dragged);
    EXPECT_EQ(f.notebook->GetTabContainer()->GetDraggedTab(), dragged);
    mouse.MoveTo(f.Tab(2), Centre(f.Tab(2)));
    mouse.Up();
    EXPECT_EQ(f.notebook->GetTabContainer()->GetDraggedTab(), nullptr);
    EXPECT_EQ(f.notebook->GetTabContainer()->TabToIndex(dragged), 2);
    EXPECT_EQ(f.notebook->GetPageText(0), "Page 1");
    EXPECT_EQ(f.notebook->GetSelection(), 2);
    EXPECT_EQ(f.recorder->Take(), Lines{}) << "moving sends nothing";

    // The toolkit may fold the last motion into the release: the tab goes where
    // the button went up. (Pressing again sooner would be a double click.)
    guitest::WaitPastDoubleClickTime();
    mouse.MoveTo(dragged, Centre(dragged));
    mouse.Down();
    StartDrag(mouse, f, dragged);
    ASSERT_EQ(f.notebook->GetTabContainer()->GetDraggedTab(), dragged);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(dragged->ScreenToClient(f.Tab(0)->ClientToScreen(Centre(f.Tab(0)))));
    up.SetEventObject(dragged);
    dragged->GetEventHandler()->ProcessEvent(up);
    mouse.Up();
    EXPECT_EQ(f.notebook->GetTabContainer()->TabToIndex(dragged), 0);
}

TEST(Notebook, MovingTheDraggedTabPutsItBeforeOrAfterItsTarget) {
    struct Case {
        int dragged;
        int target;
        const char* order;  // page numbers after the move
    } const cases[] = {
        {0, 2, "1203"},  // dragged forward: after the target
        {3, 1, "0312"},  // dragged back: before the target
        {1, 3, "0231"},  // onto the last tab: appended
        {2, 0, "2013"},  // onto the first tab
        {1, 1, "0123"},  // onto itself: nothing
    };
    for (const Case& c : cases) {
        NotebookFixture f;
        f.Add(4);
        f.notebook->SetSelection(2, false);
        f.recorder->Take();
        wxTabContainer* strip = f.notebook->GetTabContainer();
        strip->SetDraggedTab(f.Tab(c.dragged));
        strip->MoveDraggedTab(f.Tab(c.target));
        std::string order;
        for (int i = 0; i < f.notebook->GetPageCount(); ++i) {
            order += f.notebook->GetPageText(i).Last();
        }
        EXPECT_EQ(order, c.order) << c.dragged << " onto " << c.target;
        EXPECT_EQ(f.notebook->GetPageText(f.notebook->GetSelection()), "Page 2") << "the selection stays";
        EXPECT_EQ(f.History(), (Lines{"Page 2", "Page 0"}));
        EXPECT_EQ(f.recorder->Take(), Lines{});
    }
    NotebookFixture f;
    f.Add(2);
    f.notebook->GetTabContainer()->MoveDraggedTab(f.Tab(1));  // nothing dragged
    EXPECT_EQ(f.notebook->GetPageText(0), "Page 0");
}

TEST(NotebookMouse, NoDragStyleKeepsTheOrder) {
    NotebookFixture f(NB_TABS_TOP | NB_NO_DRAG);
    f.Add(3);
    guitest::Settle();
    TabMouse mouse;
    mouse.MoveTo(f.Tab(0), Centre(f.Tab(0)));
    mouse.Down();
    mouse.MoveTo(f.Tab(0), Centre(f.Tab(0)) + wxPoint(3, 0));
    mouse.MoveTo(f.Tab(2), Centre(f.Tab(2)));
    mouse.Up();
    EXPECT_EQ(f.notebook->GetPageText(0), "Page 0");
    EXPECT_EQ(f.notebook->GetPageText(2), "Page 2");
}

// The shown tabs: "-" for a hidden one, the page number for a shown one.
std::string ShownTabs(const NotebookFixture& f) {
    std::string shown;
    for (int i = 0; i < f.notebook->GetPageCount(); ++i) {
        shown += f.Tab(i)->IsShown() ? std::to_string(i) : "-";
    }
    return shown;
}

void ResizeFrame(NotebookFixture& f, int width) {
    f.frame->SetSize(width, 300);
    f.frame->Layout();
    guitest::Settle();
}

TEST(Notebook, TabsThatDoNotFitAreHiddenFromTheStart) {
    NotebookFixture f(NB_TABS_TOP | NB_SELECTED_MARK, wxSize(600, 300));
    f.Add(6);
    const int tabWidth = f.Tab(0)->GetSize().x + 6;  // with the sizer's border
    ASSERT_GT(tabWidth, 20);
    EXPECT_EQ(ShownTabs(f), "012345");

    ResizeFrame(f, tabWidth * 3 + tabWidth / 2);  // room for three and a half tabs
    EXPECT_EQ(ShownTabs(f), "012345") << "a narrower strip hides nothing by itself";
    wxTabContainer* strip = f.notebook->GetTabContainer();
    EXPECT_FALSE(strip->IsTabVisible(f.Tab(5), true));
    f.notebook->SetSelection(5, true);
    EXPECT_EQ(ShownTabs(f), "---345");
    EXPECT_TRUE(strip->IsTabVisible(f.Tab(5), true));
    f.notebook->SetSelection(4, true);  // in view already: nothing moves
    EXPECT_EQ(ShownTabs(f), "---345");
    // Hidden: every tab is shown again, then hidden from the start until it is in
    // view; the first one goes even though the second would fit beside it.
    f.notebook->SetSelection(1, true);
    EXPECT_EQ(ShownTabs(f), "-12345");
    EXPECT_TRUE(strip->IsTabVisible(f.Tab(1), true));
    f.notebook->SetSelection(5, true);
    EXPECT_EQ(ShownTabs(f), "---345");

    ResizeFrame(f, tabWidth * 4 + tabWidth / 2);  // one more fits: the one before the first shown
    EXPECT_EQ(ShownTabs(f), "--2345");
    EXPECT_TRUE(strip->IsTabVisible(f.Tab(5), true));
    ResizeFrame(f, tabWidth * 7);
    EXPECT_EQ(ShownTabs(f), "012345");
}

TEST(Notebook, ASingleShownTabGetsItsNeighboursBackWhenThereIsRoom) {
    NotebookFixture f(NB_TABS_TOP, wxSize(600, 300));
    f.Add(4);
    const int tabWidth = f.Tab(0)->GetSize().x + 6;
    ResizeFrame(f, tabWidth + tabWidth / 2);
    f.notebook->SetSelection(3, true);
    EXPECT_EQ(ShownTabs(f), "---3");
    ResizeFrame(f, tabWidth * 5);
    EXPECT_EQ(ShownTabs(f), "0123");
}

TEST(Notebook, PlainNavigationKeysGoToTheParent) {
    guitest::TestFrame frame;
    auto* parent = new wxPanel(frame.get());
    auto* notebook = new Notebook(parent, wxID_ANY);
    notebook->AddPage(new wxPanel(parent), "Page 0");
    wxWindow* focusSeen = nullptr;
    int seen = 0;
    parent->Bind(wxEVT_NAVIGATION_KEY, [&](wxNavigationKeyEvent& e) {
        ++seen;
        focusSeen = e.GetCurrentFocus();
    });
    wxNavigationKeyEvent tab;
    tab.SetDirection(true);
    tab.SetFromTab(true);
    notebook->GetEventHandler()->ProcessEvent(tab);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(focusSeen, notebook);
    EXPECT_EQ(notebook->GetNavDialog(), nullptr);
    // A null page is no page.
    notebook->AddPage(nullptr, "nothing");
    EXPECT_EQ(notebook->GetPageCount(), 1);
}

TEST(Notebook, ScreenshotsOfTheStyles) {
    struct Case {
        const char* name;
        long style;
    } const cases[] = {
        {"notebook-top", NB_TABS_TOP | NB_SELECTED_MARK | NB_CLOSE_BUTTON | NB_DROP_BUTTON},
        {"notebook-bottom", NB_TABS_BOTTOM | NB_SELECTED_MARK | NB_NO_DRAG},
        {"notebook-left-icons", NB_TABS_LEFT | NB_GRADIENT | NB_NO_DRAG | NB_ICONS_ONLY},
        {"notebook-left-text", NB_TABS_LEFT | NB_GRADIENT | NB_SELECTED_MARK | NB_CLOSE_BUTTON},
        {"notebook-right-text", NB_SELECTED_MARK | NB_BORDER},
    };
    const char* icons[] = {"computer.png", "capture.png", "chart_pie.png"};
    for (const Case& c : cases) {
        NotebookFixture f(c.style);
        for (int i = 0; i < 3; ++i) {
            const wxString text = wxString::Format("Trace %d.pcap", i);
            f.notebook->AddPage(MakePage(f.frame.get(), text), text, *BitmapCache::Instance()->GetBitmap(icons[i]),
                                i == 1);
        }
        f.frame->Layout();
        guitest::Settle();
        EXPECT_FALSE(guitest::SaveScreenshot(f.frame.get(), c.name).empty());
    }
    // A strip too narrow for its tabs, the last one selected: the first ones hide,
    // the drop button still lists them.
    NotebookFixture f(NB_TABS_TOP | NB_SELECTED_MARK | NB_CLOSE_BUTTON | NB_DROP_BUTTON, wxSize(330, 160));
    for (int i = 0; i < 6; ++i) {
        const wxString text = wxString::Format("Trace %d.pcap", i);
        f.notebook->AddPage(MakePage(f.frame.get(), text), text, wxNullBitmap, true);
    }
    f.frame->Layout();
    guitest::Settle();
    EXPECT_TRUE(f.notebook->GetTabContainer()->IsTabVisible(f.Tab(5), true));
    EXPECT_FALSE(f.Tab(0)->IsShown());
    EXPECT_FALSE(guitest::SaveScreenshot(f.frame.get(), "notebook-narrow").empty());
}

}  // namespace
