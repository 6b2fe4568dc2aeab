// The item toolbar: the tools and menu entries each mask gives, in their fixed
// order with separators only between present groups, and the search box's events.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "gui/base/BitmapCache.h"
#include "gui/kit/EditToolBar.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Markers for places in the expected lists where no tool id is compared. They work only while no
// tool on the bar has the id -1 or -2.
constexpr int kSep = -1;     // a separator
constexpr int kSearch = -2;  // the search box

// The toolbar's items as ids, separators and the search box.
std::vector<int> ToolIds(EditToolBar& bar) {
    std::vector<int> ids;
    for (size_t i = 0; i < bar.GetToolCount(); ++i) {
        wxAuiToolBarItem* item = bar.FindToolByIndex(static_cast<int>(i));
        // The kind is asked first, then the window. The search box is a control put into the bar,
        // so its item carries a window, while a plain tool's item has none and is listed by its
        // id.
        if (item->GetKind() == wxITEM_SEPARATOR) {
            ids.push_back(kSep);
        } else if (item->GetWindow() != nullptr) {
            ids.push_back(kSearch);
        } else {
            ids.push_back(item->GetId());
        }
    }
    return ids;
}

// Gives the menu in the same form as ToolIds gives the bar. Separators must be translated:
// wxWidgets gives them the id wxID_SEPARATOR, which is -2 and would read as kSearch here.
std::vector<int> MenuIds(wxMenu& menu) {
    std::vector<int> ids;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        ids.push_back(item->IsSeparator() ? kSep : item->GetId());
    }
    return ids;
}

TEST(EditToolBar, EachMaskGivesItsToolsAndMenuInOrder) {
    guitest::TestFrame frame;
    struct Case {
        int mask;
        std::vector<int> tools;
        std::vector<int> menu;
    };
    // The order is not that of the mask's bits: 0x10 gives Import and 0x20 Export All, yet with
    // 0x3FFF both exports come before Import. The search box and Help are on the bar but not in
    // the menu, so 0x1 | 0x80 | 0x1000 needs two separators on the bar and a single one in the
    // menu, and 0x80 alone gives an empty menu.
    const Case cases[] = {
        {0x2000, {ID_EDIT_HELP}, {}},
        {0x8 | 0x10, {ID_EDIT_DELETE, kSep, ID_EDIT_IMPORT}, {ID_EDIT_DELETE, kSep, ID_EDIT_IMPORT}},
        {0x20, {ID_EDIT_EXPORT_ALL}, {ID_EDIT_EXPORT_ALL}},
        {0x80, {kSearch}, {}},
        {0x1 | 0x80 | 0x1000,
         {ID_EDIT_ADD, kSep, kSearch, kSep, ID_EDIT_REFRESH},
         {ID_EDIT_ADD, kSep, ID_EDIT_REFRESH}},
        {0x3FFF,
         {ID_EDIT_ADD,
          ID_EDIT_EDIT,
          ID_EDIT_DUPLICATE,
          ID_EDIT_DELETE,
          kSep,
          ID_EDIT_EXPORT_ALL,
          ID_EDIT_EXPORT_SELECTED,
          ID_EDIT_IMPORT,
          kSep,
          ID_EDIT_ENABLE_ALL,
          ID_EDIT_DISABLE_ALL,
          kSep,
          ID_EDIT_UP,
          ID_EDIT_DOWN,
          kSep,
          kSearch,
          kSep,
          ID_EDIT_REFRESH,
          kSep,
          ID_EDIT_HELP},
         {ID_EDIT_ADD, ID_EDIT_EDIT, ID_EDIT_DUPLICATE, ID_EDIT_DELETE, kSep, ID_EDIT_EXPORT_ALL,
          ID_EDIT_EXPORT_SELECTED, ID_EDIT_IMPORT, kSep, ID_EDIT_ENABLE_ALL, ID_EDIT_DISABLE_ALL, kSep,
          ID_EDIT_UP, ID_EDIT_DOWN, kSep, ID_EDIT_REFRESH}},
        {0x200 | 0x800, {ID_EDIT_DISABLE_ALL, kSep, ID_EDIT_DOWN}, {ID_EDIT_DISABLE_ALL, kSep, ID_EDIT_DOWN}},
    };
    for (const Case& c : cases) {
        // A bar made for one case ends with its pass of the loop, before the frame does. A
        // wxWindow takes itself out of its parent when destroyed, so the frame does not delete it
        // a second time.
        EditToolBar bar(frame.get(), wxID_ANY, wxAUI_TB_DEFAULT_STYLE, c.mask);
        EXPECT_EQ(bar.GetTools(), c.mask);
        EXPECT_EQ(ToolIds(bar), c.tools) << "mask 0x" << std::hex << c.mask;
        // Without the bit 0x80 the pointer is null, so a caller has to test it before using the
        // search box.
        EXPECT_EQ(bar.GetSearchCtrl() != nullptr, (c.mask & 0x80) != 0);
        // The menu is attached to no window or menu bar that would delete it, so the caller does.
        std::unique_ptr<wxMenu> menu(bar.CreateMenu());
        EXPECT_EQ(MenuIds(*menu), c.menu) << "mask 0x" << std::hex << c.mask;
    }
}

TEST(EditToolBar, LabelsTooltipsAndPictures) {
    guitest::TestFrame frame;
    EditToolBar bar(frame.get(), wxID_ANY, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_TEXT, 0x3FFF);
    struct Case {
        int id;
        const char* label;
        const char* tooltip;
        const char* menu;  // null: not in the menu
        const char* image;
    };
    const Case cases[] = {
        {ID_EDIT_ADD, "Add", "Add a new item", "Add...", "add.png"},
        {ID_EDIT_EDIT, "Edit", "Edit the current item", "Edit...", "edit.png"},
        {ID_EDIT_DUPLICATE, "Duplicate", "Duplicate the current item", "Duplicate...", "duplicate.png"},
        {ID_EDIT_DELETE, "Delete", "Delete the selected item(s)", "Delete", "delete.png"},
        {ID_EDIT_IMPORT, "Import", "Import", "Import...", "import.png"},
        {ID_EDIT_EXPORT_ALL, "Export All", "Export All", "Export All...", "export.png"},
        {ID_EDIT_EXPORT_SELECTED, "Export Selected", "Export Selected", "Export Selected...",
         "export_sel.png"},
        {ID_EDIT_ENABLE_ALL, "Enable All", "Enable All", "Enable All", "enable_all.png"},
        {ID_EDIT_DISABLE_ALL, "Disable All", "Disable All", "Disable All", "disable_all.png"},
        {ID_EDIT_UP, "Up", "Move Up", "Move Up", "up_16.png"},
        {ID_EDIT_DOWN, "Down", "Move Down", "Move Down", "down_16.png"},
        {ID_EDIT_REFRESH, "Refresh", "Refresh", "Refresh", "refresh_16.png"},
        {ID_EDIT_HELP, "Help", "Help", nullptr, "help_16.png"},
    };
    std::unique_ptr<wxMenu> menu(bar.CreateMenu());
    for (const Case& c : cases) {
        // A missing tool ends the test here, because the checks below go through the pointer.
        wxAuiToolBarItem* tool = bar.FindTool(c.id);
        ASSERT_NE(tool, nullptr) << c.label;
        EXPECT_EQ(tool->GetLabel(), c.label);
        EXPECT_EQ(tool->GetShortHelp(), c.tooltip);
        EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
        // The picture has to load from the cache under this name. The tool's own bitmap is then
        // checked by its size, 16 by 16 whatever the file is called.
        ASSERT_TRUE(BitmapCache::Instance()->GetBitmap(c.image)->IsOk()) << c.image;
        EXPECT_EQ(tool->GetBitmapBundle().GetDefaultSize(), wxSize(16, 16)) << c.image;
        wxMenuItem* item = menu->FindItem(c.id);
        // Both sides must agree: an entry is found exactly when the row has a menu text. Help,
        // with null, must therefore be absent, and the test below skips it.
        EXPECT_EQ(item != nullptr, c.menu != nullptr) << c.label;
        if (item && c.menu) {
            // GetItemLabel returns the raw label with any mnemonic mark or accelerator, so
            // equality also shows that the entry has neither.
            EXPECT_EQ(item->GetItemLabel(), c.menu);
            EXPECT_TRUE(item->GetBitmap().IsOk());
        }
    }
}

TEST(EditToolBar, ToolsAndSearchBoxSendTheirCommandsToTheWindow) {
    guitest::TestFrame frame(wxSize(700, 200));
    auto* bar = new EditToolBar(frame.get(), wxID_ANY, wxAUI_TB_DEFAULT_STYLE, 0x1 | 0x8 | 0x80);
    frame->Layout();
    guitest::Settle();
    std::vector<int> commands;
    // The handlers sit on the frame, not on the bar: command events climb from a window to its
    // parents, which is how a window holding the toolbar receives them.
    frame->Bind(wxEVT_TOOL, [&](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    std::vector<wxString> texts;
    frame->Bind(wxEVT_TEXT, [&](wxCommandEvent& e) {
        // Checked at each text event, so one arriving under another id fails even if the text is
        // right.
        EXPECT_EQ(e.GetId(), ID_EDIT_SEARCH);
        texts.push_back(e.GetString());
    });
    int searches = 0;
    frame->Bind(wxEVT_SEARCHCTRL_SEARCH_BTN, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetId(), ID_EDIT_SEARCH);
        ++searches;
    });
    // The rectangle is in the bar's own coordinates, as the click expects, and its position plus
    // half its size is the middle of the tool. It is read after the layout has settled, since the
    // place of a tool is known only then.
    const wxRect del = bar->GetToolRect(ID_EDIT_DELETE);
    guitest::Click(bar, del.GetPosition() + del.GetSize() / 2);
    // The whole list is compared, so a command from another tool before this one would fail the
    // test too.
    EXPECT_TRUE(guitest::PumpUntil([&] { return commands == std::vector<int>{ID_EDIT_DELETE}; }));

    wxSearchCtrl* search = bar->GetSearchCtrl();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetId(), ID_EDIT_SEARCH);
    EXPECT_EQ(search->GetSize().x, 140);
    search->SetFocus();
    guitest::Settle();
    wxUIActionSimulator sim;
    sim.Text("arp");
    // Typing may send an event for each character, with "a" and "ar" on the way, so only the
    // latest text is compared.
    EXPECT_TRUE(guitest::PumpUntil([&] { return !texts.empty() && texts.back() == "arp"; }));
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(guitest::PumpUntil([&] { return searches == 1; }));
    // Starting a search with Return must leave the typed text in the box.
    EXPECT_EQ(search->GetValue(), "arp");
}

TEST(EditToolBar, Screenshot) {
    guitest::TestFrame frame(wxSize(1040, 120), "item toolbar");
    auto* bar = new EditToolBar(frame.get(), wxID_ANY, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_TEXT, 0x3FFF);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Proportion 0 keeps the bar at its own height while wxEXPAND gives it the width of the frame,
    // which is wide because this bar shows text beside the full set of tools.
    sizer->Add(bar, 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Layout();
    guitest::Settle();
    EXPECT_FALSE(guitest::SaveScreenshot(frame.get(), "edittoolbar-all").empty());
}

}  // namespace
