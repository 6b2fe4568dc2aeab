#include "gui/kit/EditToolBar.h"

#include <wx/intl.h>

#include <iterator>

#include "gui/kit/KitServices.h"

namespace {

// One command: its mask bit and id, the texts and the picture.
struct EditTool {
    int bit;
    int id;
    const char* label;
    const char* tooltip;
    const char* menuLabel;
    bool menuEllipsis;  // "..." after the translated menu label
    const char* image;
};

// The tools in their mask order; the groups below index into it. Texts are
// translated where they are shown.
constexpr EditTool kTools[] = {
    {EDIT_TOOL_ADD, ID_EDIT_ADD, wxTRANSLATE("Add"), wxTRANSLATE("Add a new item"), wxTRANSLATE("Add"), true,
     "add.png"},
    {EDIT_TOOL_EDIT, ID_EDIT_EDIT, wxTRANSLATE("Edit"), wxTRANSLATE("Edit the current item"),
     wxTRANSLATE("Edit"), true, "edit.png"},
    {EDIT_TOOL_DUPLICATE, ID_EDIT_DUPLICATE, wxTRANSLATE("Duplicate"),
     wxTRANSLATE("Duplicate the current item"), wxTRANSLATE("Duplicate"), true, "duplicate.png"},
    {EDIT_TOOL_DELETE, ID_EDIT_DELETE, wxTRANSLATE("Delete"), wxTRANSLATE("Delete the selected item(s)"),
     wxTRANSLATE("Delete"), false, "delete.png"},
    {EDIT_TOOL_IMPORT, ID_EDIT_IMPORT, wxTRANSLATE("Import"), wxTRANSLATE("Import"), wxTRANSLATE("Import"),
     true, "import.png"},
    {EDIT_TOOL_EXPORT_ALL, ID_EDIT_EXPORT_ALL, wxTRANSLATE("Export All"), wxTRANSLATE("Export All"),
     wxTRANSLATE("Export All"), true, "export.png"},
    {EDIT_TOOL_EXPORT_SELECTED, ID_EDIT_EXPORT_SELECTED, wxTRANSLATE("Export Selected"),
     wxTRANSLATE("Export Selected"), wxTRANSLATE("Export Selected"), true, "export_sel.png"},
    {EDIT_TOOL_ENABLE_ALL, ID_EDIT_ENABLE_ALL, wxTRANSLATE("Enable All"), wxTRANSLATE("Enable All"),
     wxTRANSLATE("Enable All"), false, "enable_all.png"},
    {EDIT_TOOL_DISABLE_ALL, ID_EDIT_DISABLE_ALL, wxTRANSLATE("Disable All"), wxTRANSLATE("Disable All"),
     wxTRANSLATE("Disable All"), false, "disable_all.png"},
    {EDIT_TOOL_UP, ID_EDIT_UP, wxTRANSLATE("Up"), wxTRANSLATE("Move Up"), wxTRANSLATE("Move Up"), false,
     "up_16.png"},
    {EDIT_TOOL_DOWN, ID_EDIT_DOWN, wxTRANSLATE("Down"), wxTRANSLATE("Move Down"), wxTRANSLATE("Move Down"),
     false, "down_16.png"},
    {EDIT_TOOL_REFRESH, ID_EDIT_REFRESH, wxTRANSLATE("Refresh"), wxTRANSLATE("Refresh"),
     wxTRANSLATE("Refresh"), false, "refresh_16.png"},
    {EDIT_TOOL_HELP, ID_EDIT_HELP, wxTRANSLATE("Help"), wxTRANSLATE("Help"), nullptr, false, "help_16.png"},
};
constexpr size_t kToolCount = std::size(kTools);

// The groups in layout order, each a list of slots into kTools; a separator goes
// before a group when something precedes it. Export All and Export Selected come
// before Import although Import has the lowest bit. The search box is its own
// group between Up/Down and Refresh.
constexpr int kSearch = -1;
constexpr int kEnd = -2;
constexpr int kGroups[][5] = {
    {0, 1, 2, 3, kEnd},              // Add, Edit, Duplicate, Delete
    {5, 6, 4, kEnd},                 // Export All, Export Selected, Import
    {7, 8, kEnd},                    // Enable All, Disable All
    {9, 10, kEnd},                   // Up, Down
    {kSearch, kEnd},    {11, kEnd},  // Refresh
    {12, kEnd},                      // Help
};

// The pictures of the tools, fetched from the bitmap cache by each toolbar as it
// is made: the cache owns them, and a cache emptied or replaced since (the
// program's services installed again) would leave pointers kept from before
// dangling.
wxBitmap* g_images[kToolCount] = {};

void LoadImages() {
    for (size_t i = 0; i < kToolCount; ++i) {
        g_images[i] = GetKitServices().GetBitmap(kTools[i].image);
    }
}

bool GroupPresent(const int* group, int tools) {
    for (; *group != kEnd; ++group) {
        const int bit = *group == kSearch ? EDIT_TOOL_SEARCH : kTools[*group].bit;
        if (tools & bit) {
            return true;
        }
    }
    return false;
}

}  // namespace

EditToolBar::EditToolBar(wxWindow* parent, wxWindowID id, long style, int tools)
    : wxAuiToolBar(parent, id, wxDefaultPosition, wxDefaultSize, style), m_tools(tools) {
    LoadImages();
    SetToolBitmapSize(g_images[0]->IsOk() ? g_images[0]->GetSize() : wxSize(0, 0));
    SetFont(parent->GetFont());
    int count = 0;
    for (const auto& group : kGroups) {
        if (!GroupPresent(group, tools)) {
            continue;
        }
        if (count > 0) {
            AddSeparator();
        }
        for (const int* slot = group; *slot != kEnd; ++slot) {
            if (*slot == kSearch) {
                m_search = new wxSearchCtrl(this, ID_EDIT_SEARCH, wxEmptyString, wxDefaultPosition,
                                            wxSize(140, -1), wxBORDER_SUNKEN);
                m_search->ShowCancelButton(true);
                AddControl(m_search, wxEmptyString);
                ++count;
                continue;
            }
            const EditTool& tool = kTools[*slot];
            if (tools & tool.bit) {
                AddTool(tool.id, wxGetTranslation(tool.label), *g_images[*slot],
                        wxGetTranslation(tool.tooltip), wxITEM_NORMAL);
                ++count;
            }
        }
    }
    Realize();
}

wxMenu* EditToolBar::CreateMenu() {
    LoadImages();
    auto* menu = new wxMenu();
    for (const auto& group : kGroups) {
        if (!GroupPresent(group, m_tools)) {
            continue;
        }
        bool separated = false;
        for (const int* slot = group; *slot != kEnd; ++slot) {
            if (*slot == kSearch || kTools[*slot].menuLabel == nullptr || !(m_tools & kTools[*slot].bit)) {
                continue;
            }
            if (!separated && menu->GetMenuItemCount() > 0) {
                menu->AppendSeparator();
            }
            separated = true;
            const EditTool& tool = kTools[*slot];
            wxString label = wxGetTranslation(tool.menuLabel);
            if (tool.menuEllipsis) {
                label += "...";
            }
            auto* item = new wxMenuItem(menu, tool.id, label);
            if (g_images[*slot]->IsOk()) {
                item->SetBitmap(*g_images[*slot]);
            }
            menu->Append(item);
        }
    }
    return menu;
}
