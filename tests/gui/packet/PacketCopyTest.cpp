// The decode view's copies (an item, a branch, the bytes as text) carry the text as
// shown: the clipboard is no CSV file, and a "'" put before a line starting with
// "=", "+", "-" or "@" made it another text when pasted back. The formula guard is
// the CSV export's alone.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>

#include <memory>
#include <string>

#include "basekit/HeaderFieldInfo.h"
#include "basekit/ProtocolTree.h"
#include "gui/packet/DetailTreeCtrl.h"
#include "gui/packet/PacketHexCtrl.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

using guitest::ClipboardText;
using guitest::SetClipboardText;

void Command(wxWindow* target, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
    guitest::Settle();
}

wxTreeItemId FindByPrefix(DetailTreeCtrl* tree, const wxTreeItemId& parent, const wxString& prefix) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie)) {
        if (tree->GetItemText(child).StartsWith(prefix)) {
            return child;
        }
        if (const wxTreeItemId found = FindByPrefix(tree, child, prefix); found.IsOk()) {
            return found;
        }
    }
    return wxTreeItemId();
}

TEST(PacketCopies, TreeItemsBranchesAndBytesAreCopiedAsShown) {
    guitest::TestFrame frame(wxSize(800, 500));
    auto* tree = new DetailTreeCtrl(frame.get(), wxID_ANY, 4);
    tree->SetSize(0, 0, 800, 250);
    auto root = std::make_unique<ProtocolTree>();
    ProtocolTree* http = root->AddSubNode("Hypertext Transfer Protocol", "HTTP", FT_PROTOCOL, 0, 60, 1,
                                          "Request: GET / HTTP/1.1");
    http->id = 0;
    // Header lines as the dissector names them: a name may start with "-" or "+".
    http->AddSubNode(nullptr, "header", FT_STRING, 16, 12, -1, "x")->SetName("-2+3");
    http->AddSubNode(nullptr, "header", FT_STRING, 28, 20, -1, "=HYPERLINK(\"http://x\")")->SetName("+cmd|'");
    http->AddSubNode(nullptr, "header", FT_STRING, 48, 12, -1, "www.example.test")->SetName("Host");
    tree->Fill(std::move(root));
    tree->ExpandAll();
    guitest::Settle();

    const wxTreeItemId minus = FindByPrefix(tree, tree->GetRootItem(), "-2+3");
    const wxTreeItemId plus = FindByPrefix(tree, tree->GetRootItem(), "+cmd");
    const wxTreeItemId host = FindByPrefix(tree, tree->GetRootItem(), "Host");
    wxTreeItemIdValue cookie;
    const wxTreeItemId top = tree->GetFirstChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(minus.IsOk() && plus.IsOk() && host.IsOk() && top.IsOk());

    struct Case {
        wxTreeItemId item;
        wxString copy;
    };
    const Case cases[] = {
        {minus, tree->GetItemText(minus)},
        {plus, tree->GetItemText(plus)},
        {host, tree->GetItemText(host)},
    };
    for (const Case& c : cases) {
        tree->SelectItem(c.item);
        SetClipboardText("unchanged");
        Command(tree, wxID_COPY);
        EXPECT_EQ(ClipboardText(), c.copy);
    }
    // A branch: every line is a cell of its own.
    tree->SelectItem(top);
    SetClipboardText("unchanged");
    Command(tree, ID_TREE_COPY_TREE);
    EXPECT_EQ(ClipboardText(), tree->GetItemText(top) + "\r\n\t" + tree->GetItemText(minus) + "\r\n\t" +
                                   tree->GetItemText(plus) + "\r\n\t" + tree->GetItemText(host));

    // The bytes as text, the caret in the text column.
    auto* hex = new PacketHexCtrl(frame.get(), wxID_ANY);
    hex->SetSize(0, 250, 800, 200);
    const std::string bytes = "=HYPERLINK(\"http://x\") and more";
    hex->SetData(bytes.data(), int(bytes.size()));
    hex->SetBytesPerLine(16);
    guitest::Settle();
    ASSERT_TRUE(hex->HitTest(hex->TextColumnX() + hex->GetCharWidth() / 2, hex->GetCharHeight() * 3 / 2));
    ASSERT_EQ(hex->GetCaretColumn(), 1);
    hex->SetSelection(0, 22);
    ASSERT_EQ(hex->GetSelectionText(), "=HYPERLINK(\"http://x\")");
    SetClipboardText("unchanged");
    Command(hex, wxID_COPY);
    EXPECT_EQ(ClipboardText(), "=HYPERLINK(\"http://x\")");
}

}  // namespace
