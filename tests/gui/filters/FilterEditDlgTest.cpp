// The filter editor: its checks and store without a window, then the real dialog
// over the real filter configuration in the test's own folder.
#include <gtest/gtest.h>
#include <wx/clrpicker.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/filters/FilterEditDlg.h"
#include "gui/filters/FilterEditForm.h"
#include "gui/filters/FilterRulePortDlg.h"
#include "gui/filters/RuleEditCtrl.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/StreamCtrl.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/RuleData.h"
#include "tests/gui/filters/FilterTestSupport.h"
#include "tests/gui/support/TextLayouts.h"

namespace {

using Refusal = FilterEditForm::Refusal;

// A filter named name holding one port rule on port 80; the caller owns it.
FilterData* PortFilter(const std::wstring& name, uint32_t colour = 0) {
    auto* filter = new FilterData();
    filter->SetName(name.c_str());
    filter->SetColour(colour);
    auto* rule = new RuleDataPort();
    rule->SetPorts1(PORT_LIST, "80");
    filter->AddRuleData(rule);
    return filter;
}

IFilterConfig& Filters() {
    return *GetConfigManager()->GetFilterConfig();
}

TEST(FilterEditForm, ChecksNameThenCommentThenRules) {
    const wxString name100(wxUniChar('n'), 100);
    const wxString comment200(wxUniChar('c'), 200);
    struct Case {
        wxString name;
        wxString comment;
        int rules;
        Refusal expected;
    };
    const Case cases[] = {
        {"", "", 1, Refusal::NameLength},
        {name100 + "x", "", 1, Refusal::NameLength},
        {"", comment200 + "x", 0, Refusal::NameLength},
        {"a", comment200 + "x", 1, Refusal::CommentLength},
        {"a", comment200 + "x", 0, Refusal::CommentLength},
        {"a", "", 0, Refusal::NoRule},
        {"a", "", 1, Refusal::None},
        {name100, comment200, 3, Refusal::None},
        // A pasted control or direction character is refused as an import refuses it.
        {"two\nlines", "", 1, Refusal::NameLength},
        {wxString::FromUTF8("evil\u202etxt.exe"), "", 1, Refusal::NameLength},
        {wxString::FromUTF8("Gr\u00fc\u00dfe"), "", 1, Refusal::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterEditForm::Check(c.name, c.comment, c.rules), c.expected)
            << c.name.length() << "/" << c.comment.length() << "/" << c.rules;
    }
    EXPECT_EQ(FilterEditForm::Message(Refusal::NameLength), "The length of filter name should be 1 - 100.");
    EXPECT_EQ(FilterEditForm::Message(Refusal::NoRule), "Please add filter rule!");
    EXPECT_EQ(FilterEditForm::Message(Refusal::None), "");
}

class FilterEdit : public ::testing::Test {
protected:
    guitest::TestConfig m_config;
    guitest::TestFrame m_frame;
};

TEST_F(FilterEdit, StoreRefusesTheSameNameAndTheFullListWithTheirReasons) {
    ASSERT_TRUE(Filters().AddFilter(PortFilter(L"web")));
    std::unique_ptr<FilterData> twin(PortFilter(L"web"));
    FilterEditForm::StoreResult result = FilterEditForm::Store(Filters(), twin.get(), false, L"");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.caption, "Add filter failed");
    EXPECT_EQ(result.message, "The filter with the same name already exists!");

    // Renaming onto another listed name is refused under the edit caption.
    ASSERT_TRUE(Filters().AddFilter(PortFilter(L"mail")));
    std::unique_ptr<FilterData> renamed(PortFilter(L"web"));
    result = FilterEditForm::Store(Filters(), renamed.get(), true, L"mail");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.caption, "Edit filter failed");
    EXPECT_EQ(result.message, "The filter with the same name already exists!");

    while (Filters().GetFilters().size() < IFilterConfig::kMaxFilters) {
        ASSERT_TRUE(Filters().AddFilter(PortFilter(L"f" + std::to_wstring(Filters().GetFilters().size()))));
    }
    std::unique_ptr<FilterData> extra(PortFilter(L"one too many"));
    result = FilterEditForm::Store(Filters(), extra.get(), false, L"");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Too many filters (should not more than 500)!");
    EXPECT_EQ(Filters().GetFilter(L"one too many"), nullptr);
}

TEST_F(FilterEdit, AddStoresTheFilterThatARestartReadsBack) {
    std::unique_ptr<FilterData> source(PortFilter(L"web", 0x123456));
    FilterEditDlg dialog(m_frame.get(), source.get(), wxID_ANY, "Add Filter", false, true);
    const int answer = filtertest::RunModal(dialog, [&] {
        guitest::SaveScreenshot(&dialog, "filters_filter_editor");
        dialog.GetNameText()->SetValue("web servers");
        dialog.GetCommentText()->SetValue("port 80");
        dialog.GetColourPicker()->SetColour(wxColour(255, 0, 0));
        guitest::PressButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.DetachFilter(), nullptr);
    // The source is never changed.
    EXPECT_EQ(source->GetName(), L"web");
    EXPECT_EQ(source->GetColour(), 0x123456u);

    m_config.Reopen();
    FilterData* stored = Filters().GetFilter(L"web servers");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetComment(), L"port 80");
    EXPECT_EQ(stored->GetColour(), 0xFF0000u);
    ASSERT_EQ(stored->GetRuleDatas().size(), 1u);
    EXPECT_EQ(stored->GetRuleDatas()[0]->GetType(), RULE_PORT);
}

TEST_F(FilterEdit, EditRenamesInPlace) {
    ASSERT_TRUE(Filters().AddFilter(PortFilter(L"first")));
    ASSERT_TRUE(Filters().AddFilter(PortFilter(L"second")));
    FilterEditDlg dialog(m_frame.get(), Filters().GetFilter(L"first"), wxID_ANY, "Edit Filter", true, true);
    filtertest::RunModal(dialog, [&] {
        dialog.GetNameText()->SetValue("renamed");
        guitest::PressButton(&dialog, wxID_OK);
    });
    m_config.Reopen();
    ASSERT_EQ(Filters().GetFilters().size(), 2u);
    EXPECT_EQ(Filters().GetFilters()[0]->GetName(), L"renamed");
    EXPECT_EQ(Filters().GetFilter(L"first"), nullptr);
}

TEST_F(FilterEdit, RefusalsKeepTheDialogOpenAndStoreNothing) {
    FilterEditDlg dialog(m_frame.get(), nullptr, wxID_ANY, "Add Filter", false, true);
    ASSERT_TRUE(Filters().AddFilter(PortFilter(L"web")));
    wxString noRule;
    wxString emptyName;
    std::vector<wxString> blankNames;
    wxString sameName;
    filtertest::RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetNameText()->GetValue(), "Untitled");
        noRule = filtertest::PressOkRefused(dialog);
        dialog.GetRuleEditor()->SetRules(std::unique_ptr<FilterData>(PortFilter(L"x"))->GetRuleDatas());
        dialog.GetNameText()->SetValue("");
        emptyName = filtertest::PressOkRefused(dialog);
        // Blanks that made a name pose as another or show as an empty row.
        for (const wchar_t* name : {L"\u2800", L"\u2800\u2800", L" web", L"web\u3000"}) {
            dialog.GetNameText()->SetValue(name);
            blankNames.push_back(filtertest::PressOkRefused(dialog));
        }
        dialog.GetNameText()->SetValue("web");
        sameName = filtertest::PressOkRefused(dialog);
        EXPECT_TRUE(dialog.IsModal());
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(noRule, "Please add filter rule!");
    EXPECT_EQ(emptyName, "The length of filter name should be 1 - 100.");
    // Each says why (they used to be told the length message).
    const wxString nothingVisible = "The name holds no visible letter, digit, punctuation or symbol.";
    const wxString blankEdge = "The name may not begin or end with a blank.";
    EXPECT_EQ(blankNames, (std::vector<wxString>{nothingVisible, nothingVisible, blankEdge, blankEdge}));
    EXPECT_EQ(sameName, "The filter with the same name already exists!");
    EXPECT_EQ(Filters().GetFilters().size(), 1u);
    // A refused store leaves the edited copy in the dialog.
    std::unique_ptr<FilterData> kept(dialog.DetachFilter());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetName(), L"web");
}

TEST_F(FilterEdit, WithoutSaveTheCopyIsDetachedAndCancelChangesNothing) {
    std::unique_ptr<FilterData> source(PortFilter(L"smell"));
    {
        FilterEditDlg dialog(m_frame.get(), source.get(), wxID_ANY, "Edit Smell Rule", false, false);
        filtertest::RunModal(dialog, [&] {
            dialog.GetNameText()->SetValue("smell 2");
            guitest::PressButton(&dialog, wxID_OK);
        });
        std::unique_ptr<FilterData> edited(dialog.DetachFilter());
        ASSERT_NE(edited, nullptr);
        EXPECT_EQ(edited->GetName(), L"smell 2");
        EXPECT_EQ(edited->GetRuleDatas().size(), 1u);
        EXPECT_TRUE(Filters().GetFilters().empty());
    }
    FilterEditDlg dialog(m_frame.get(), source.get(), wxID_ANY, "Add Filter", false, true);
    const int answer = filtertest::RunModal(dialog, [&] {
        dialog.GetNameText()->SetValue("changed");
        dialog.GetRuleEditor()->SetRules({});
        guitest::PressButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_TRUE(Filters().GetFilters().empty());
    EXPECT_EQ(source->GetName(), L"smell");
    EXPECT_EQ(source->GetRuleDatas().size(), 1u);
}

TEST_F(FilterEdit, TheSeamsAddFilterOpensTheEditorAndStores) {
    RegisterFilterViews(ViewRegistry::Instance());
    std::unique_ptr<FilterData> made(PortFilter(L"from packet"));
    guitest::ModalAnswer answer([](wxDialog& shown) {
        auto* editor = dynamic_cast<FilterEditDlg*>(&shown);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetTitle(), "Add Filter");
        guitest::PressButton(editor, wxID_OK);
    });
    DialogSeam::AddFilter(m_frame.get(), made.get(), "Add Filter");
    EXPECT_NE(Filters().GetFilter(L"from packet"), nullptr);
}

// The rule dialogs were centred on the rule tree, low in the editor, so they sat
// 54 pixels below its centre with no gap under them; and a node's tooltip stayed
// over the fields of a dialog opened from it.
TEST_F(FilterEdit, RuleDialogsCentreOnTheEditorAndHideTheNodesTooltip) {
    m_frame->SetSize(wxSize(1100, 750));
    m_frame->CentreOnScreen();
    std::unique_ptr<FilterData> filter(PortFilter(L"tips"));
    FilterEditDlg editor(m_frame.get(), filter.get(), wxID_ANY, "Edit Filter", true, false);
    auto* rules = guitest::FindChild<RuleEditCtrl>(&editor);
    ASSERT_NE(rules, nullptr);
    struct Seen {
        wxString title;
        wxPoint offCentre;
        bool toolTip = false;
        std::vector<std::string> cutOff;
    };
    std::vector<Seen> seen;
    filtertest::RunModal(
        editor,
        [&] {
            guitest::WaitUntilPlaced(&editor);
            for (int kind = RULE_ADDRESS; kind <= RULE_ERROR; ++kind) {
                // As the pointer resting on a node leaves its tooltip.
                rules->GetTree()->SetToolTip("Summary:\nport 80");
                rules->AddRule(kind, false);
            }
            editor.EndModal(wxID_CANCEL);
        },
        [&](wxDialog& rule) {
            const guitest::DialogLook look = guitest::LookAtDialog(rule, "filter_rule_" + std::to_string(seen.size()));
            const wxRect own = rule.GetScreenRect();
            const wxRect over = editor.GetScreenRect();
            Seen one;
            one.title = rule.GetTitle();
            one.offCentre = (own.GetPosition() + own.GetSize() / 2) - (over.GetPosition() + over.GetSize() / 2);
            one.toolTip = rules->GetTree()->GetToolTip() != nullptr;
            one.cutOff = look.cutOff;
            seen.push_back(one);
            rule.EndModal(wxID_CANCEL);
        });
    ASSERT_EQ(seen.size(), 7u);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.title.utf8_string());
        EXPECT_LE(std::abs(s.offCentre.x), 8);
        EXPECT_LE(std::abs(s.offCentre.y), 8);
        EXPECT_FALSE(s.toolTip) << "the node's tooltip stays over the dialog";
        EXPECT_TRUE(s.cutOff.empty()) << s.cutOff.front();
    }
}

// A rule of 100,000 characters (a port list of 16,667 ports) leaves the editor and
// its port rule dialog answering: the rule's text is laid out a few times until the
// editor is shown and painted (the tree measures it once a layout, never once a
// character it drops), and Esc closes each window with at most one paint of the
// rule tree in between.
TEST_F(FilterEdit, EscAnswersWithinOnePaintOverARuleOfAHundredThousandCharacters) {
    wxString ports;
    for (int port = 10000; ports.length() < 100000; ++port) {
        ports << (ports.empty() ? "" : ",") << port;
    }
    std::unique_ptr<FilterData> filter(PortFilter(L"long"));
    static_cast<RuleDataPort*>(filter->GetRuleDatas()[0])->SetPorts1(PORT_LIST, ports.utf8_string());
    // The pointer away from the tree: a node's tooltip is not what this is about.
    wxUIActionSimulator mouse;
    guitest::MovePointer(mouse, wxPoint(0, 0));

    constexpr int kBound = 40;  // long layouts until the editor is shown; one a character is 100,000
    guitest::TextLayouts longTexts(10000, 10 * kBound);
    FilterEditDlg editor(m_frame.get(), filter.get(), wxID_ANY, "Edit Filter", true, false);
    auto* rules = guitest::FindChild<RuleEditCtrl>(&editor);
    ASSERT_NE(rules, nullptr);
    guitest::EventCount treePaints(wxEVT_PAINT, guitest::From(rules->GetTree()));
    // Presses Esc on a shown dialog: the paints of the tree until it closed.
    const auto escape = [&](wxDialog& dialog) {
        EXPECT_TRUE(guitest::PumpUntil([&] { return dialog.IsActive(); })) << "no keyboard";
        // The paints the dialog's showing brings are over before Esc is counted.
        guitest::Settle();
        const int before = treePaints.Count();
        wxUIActionSimulator().Char(WXK_ESCAPE);
        if (!guitest::PumpUntil([&] { return !dialog.IsModal(); })) {
            ADD_FAILURE() << "Esc left " << dialog.GetTitle() << " open";
            dialog.EndModal(wxID_CANCEL);
        }
        return treePaints.Count() - before;
    };
    int editorPaints = -1;
    int editorLayouts = -1;
    int rulePaints = -1;
    wxString shownPorts;
    const int answer = filtertest::RunModal(
        editor,
        [&] {
            treePaints.WaitFor(1, "the rule tree painted");
            // What the port rule dialog's own text field lays out is the toolkit's.
            editorLayouts = longTexts.Count();
            rules->EditItem(rules->GetTree()->GetSelection());
            editorPaints = escape(editor);
        },
        [&](wxDialog& rule) {
            if (auto* port = dynamic_cast<FilterRulePortDlg*>(&rule)) {
                shownPorts = port->GetPorts1()->GetValue();
            }
            rulePaints = escape(rule);
        });
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_TRUE(shownPorts.StartsWith("10000,10001,")) << "the port rule dialog shows the rule";
    EXPECT_LE(rulePaints, 1);
    EXPECT_LE(editorPaints, 1);
    EXPECT_GE(treePaints.Count(), 1);
    EXPECT_LE(editorLayouts, kBound) << "before the tree's first paint ended";
}

}  // namespace
