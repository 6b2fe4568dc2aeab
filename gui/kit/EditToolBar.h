#pragma once

// The toolbar of the manager windows that edit lists of named items: the tools
// of a mask of commands in a fixed order with separators between the groups, and
// optionally a search box; CreateMenu gives the same commands as a popup menu for
// the window's list. The toolbar only sends commands (and the search box its text
// events, id 7011); the owning window handles them. GUI thread only.

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>

// Tools mask bits.
enum EditToolBit {
    EDIT_TOOL_ADD = 0x1,
    EDIT_TOOL_EDIT = 0x2,
    EDIT_TOOL_DUPLICATE = 0x4,
    EDIT_TOOL_DELETE = 0x8,
    EDIT_TOOL_IMPORT = 0x10,
    EDIT_TOOL_EXPORT_ALL = 0x20,
    EDIT_TOOL_EXPORT_SELECTED = 0x40,
    EDIT_TOOL_SEARCH = 0x80,
    EDIT_TOOL_ENABLE_ALL = 0x100,
    EDIT_TOOL_DISABLE_ALL = 0x200,
    EDIT_TOOL_UP = 0x400,
    EDIT_TOOL_DOWN = 0x800,
    EDIT_TOOL_REFRESH = 0x1000,
    EDIT_TOOL_HELP = 0x2000,
};

// Command ids of the tools and menu entries.
enum EditToolId {
    ID_EDIT_ADD = 6999,
    ID_EDIT_EDIT = 7000,
    ID_EDIT_DUPLICATE = 7001,
    ID_EDIT_DELETE = 7002,
    ID_EDIT_IMPORT = 7003,
    ID_EDIT_EXPORT_ALL = 7004,
    ID_EDIT_EXPORT_SELECTED = 7005,
    ID_EDIT_ENABLE_ALL = 7006,
    ID_EDIT_DISABLE_ALL = 7007,
    ID_EDIT_UP = 7008,
    ID_EDIT_DOWN = 7009,
    ID_EDIT_REFRESH = 7010,
    ID_EDIT_SEARCH = 7011,
    ID_EDIT_HELP = 5009,  // wxID_HELP
};

class EditToolBar : public wxAuiToolBar {
public:
    // tools: EditToolBit mask of the commands the window offers.
    EditToolBar(wxWindow* parent, wxWindowID id, long style, int tools);

    // A new popup menu with the mask's commands (no search, no Help); the caller
    // owns it.
    wxMenu* CreateMenu();

    // The search box; null unless the mask has EDIT_TOOL_SEARCH. A child of the
    // toolbar; owners read its text.
    wxSearchCtrl* GetSearchCtrl() const { return m_search; }
    int GetTools() const { return m_tools; }

private:
    wxSearchCtrl* m_search = nullptr;
    int m_tools;
};
