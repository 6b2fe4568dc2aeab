#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "basekit/text/DisplayText.h"
#include "basekit/text/Utf8Codec.h"
#include "gui/hosts/AddressListCtrl.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/EditableName.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/INameTable.h"
#include "tests/gui/hosts/AppFakes.h"
#include "tests/gui/support/GuiTestKit.h"

// The "Resolved Addresses" page as the user drives it: its "Add All to Name
// Table" over the DNS application's learnt pairs into the real name table, with
// every box it shows answered on screen.
namespace {

// The DNS application's time of the last change of its address table.
constexpr uint32_t kLastNameUpdate = 1017;

// The page over a DNS application that learnt pairs, on a shown frame.
struct ResolvedPage {
    explicit ResolvedPage(const std::vector<ResolvedAddress>& pairs) {
        dns.statistics = {{kLastNameUpdate, 1.0}};
        for (const ResolvedAddress& pair : pairs) {
            dns.strings.push_back(pair.first);
            dns.strings.push_back(pair.second);
        }
        list = frame.Fill(new AddressListCtrl(frame.get(), &dns, wxID_ANY));
        guitest::Settle();
    }

    // The context menu's "Add All to Name Table".
    void AddAll() {
        wxCommandEvent addAll(wxEVT_MENU, AddressListCtrl::ID_ADD_ALL);
        list->GetEventHandler()->ProcessEvent(addAll);
        guitest::Settle();
    }

    apptest::FakeApp dns;  // outlives the frame
    guitest::TestFrame frame;
    AddressListCtrl* list = nullptr;
};

std::wstring StoredName(const std::string& address) {
    return GetConfigManager()->GetNameTable()->GetName(ENTRY_NAME_IP, Utf8ToWide(address));
}

}  // namespace

// Esc on the "overwrite?" question answered No: that address was skipped and the
// adding went on with the rest. The question offers Cancel, Esc answers it, and
// the adding stops there: what was added before stays, nothing after is added,
// and no count follows.
TEST(ResolvedAddressesPage, EscOnTheOverwriteQuestionStopsTheAdding) {
    guitest::TestConfig config;
    ASSERT_EQ(GetConfigManager()->GetNameTable()->AddEntry(ENTRY_NAME_IP, {L"10.0.0.2", L"old2", 0}, false),
              RESULT_OK);
    ResolvedPage page({{"10.0.0.1", "one.example"},
                       {"10.0.0.2", "two.example"},
                       {"10.0.0.3", "three.example"},
                       {"10.0.0.4", "four.example"}});
    ASSERT_EQ(page.list->GetItemCount(), 4);

    std::vector<wxString> boxes;
    bool cancelOffered = false;
    bool escaped = false;
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        auto* box = dynamic_cast<MessageDialogEx*>(&shown);
        boxes.push_back(box != nullptr ? box->GetMessage() : shown.GetTitle());
        cancelOffered = cancelOffered || shown.FindWindow(wxID_CANCEL) != nullptr;
        ASSERT_TRUE(guitest::PumpUntil([&] { return shown.IsActive(); })) << "the box never took the keyboard";
        guitest::SaveScreenshot(&shown, "resolved_addresses_overwrite_question");
        wxUIActionSimulator().Char(WXK_ESCAPE);
        escaped = guitest::PumpUntil([&] { return !shown.IsModal(); });
        if (!escaped) {
            shown.EndModal(wxID_ABORT);
        }
    });
    page.AddAll();

    ASSERT_FALSE(boxes.empty()) << "no question asked";
    EXPECT_EQ(boxes.front(), "The address 10.0.0.2 already exists in the name table.\r\nDo you want to overwrite it?");
    EXPECT_TRUE(cancelOffered) << "the question has no Cancel";
    EXPECT_TRUE(escaped) << "Esc left the question open";
    EXPECT_EQ(boxes.size(), 1u) << "the adding went on after Esc: " << boxes.back();
    EXPECT_EQ(StoredName("10.0.0.1"), L"one.example") << "the address before the question stays added";
    EXPECT_EQ(StoredName("10.0.0.2"), L"old2") << "Esc overwrote the address";
    EXPECT_EQ(StoredName("10.0.0.3"), L"") << "added after Esc";
    EXPECT_EQ(StoredName("10.0.0.4"), L"") << "added after Esc";
}

// Add All took learnt names the display from the wire marks as the user's own,
// shown from then on without the marks (Devanagari digits in "google", an
// Arabic-Indic one in "paypal", a mark past U+FFFF after a Cyrillic "scope", an
// object replacement character, a Braille blank), and named what it refused by
// address and the first escaped character only, or by "its editor refuses it".
// Each group of names beside a genuine one goes through the page's Add All into
// the real name table: whatever the display escapes, or the name editor refuses,
// is not added, and the notice names it by the name as the display shows it,
// with the character and its position; the rest is added.
TEST(ResolvedAddressesPage, AddAllTakesNoNameTheWireMarksAndNamesEachRefused) {
    guitest::TestConfig config;
    struct Case {
        std::wstring name;
        bool marked;         // the display writes it out in part
        char32_t character;  // else what the name editor refuses, and where
        size_t position;
    };
    // Each group at most as many as the notice names.
    const std::vector<std::vector<Case>> groups = {
        {{L"g\u0966\u0966gle.com", true, 0, 0},
         {L"paypa\u0661.com", true, 0, 0},
         {L"\u0455\u0441\u043e\u0440\u0435\U0001D17C.com", true, 0, 0},
         {L"pay\uFFFCpal.com", true, 0, 0},
         {L"server\u2800", true, 0, 0}},
        {{L"\u0455\u0441\u043e\u0440\u0435.com", true, 0, 0},
         {L"\u0430pple.com", true, 0, 0},
         {L"my\u00a0pc.test", true, 0, 0},
         {L"zw\u200bsp.test", true, 0, 0},
         {L"cafe\u0301.example", true, 0, 0}},
        {{L"pay\u2010pal.com", true, 0, 0},
         {L"\u0417\u0417.com", true, 0, 0},
         {L" lead.test", false, 0x20, 1},
         {L"\u2800", false, 0x2800, 1}},
        // Drawn as written, not as folded; punctuation and symbols drawn as
        // separators or letters; Latin letters outside ICU's recommended set; what
        // stands beside a whole-script look-alike; digits of two numbering systems.
        {{L"www.\u03F9\u039F\u039C", true, 0, 0},
         {L"amazon\uFF0Ecom", true, 0, 0},
         {L"paypal\u2024com", true, 0, 0},
         {L"paypal\uFE52com", true, 0, 0},
         {L"google.com\u2044accounts.evil.test", true, 0, 0}},
        {{L"google.com\u2215accounts.evil.test", true, 0, 0},
         {L"bank\uFF1A8080", true, 0, 0},
         {L"http\uFF1A\uFF0F\uFF0Fevil", true, 0, 0},
         {L"\u237Apple.com", true, 0, 0},
         {L"paypa\u2223.com", true, 0, 0}},
        {{L"paypa\u05C0.com", true, 0, 0},
         {L"paypa\uFFE8.com", true, 0, 0},
         {L"paypa\u01C0.com", true, 0, 0},
         {L"he\u01C1o.com", true, 0, 0},
         {L"\u0263ahoo.com", true, 0, 0}},
        {{L"\u028Bpdate.com", true, 0, 0},
         {L"\u01F2ropbox.com", true, 0, 0},
         {L"i\u01CCfo.com", true, 0, 0},
         {L"l\u0131\u0307nkedin.com", true, 0, 0},
         {L"\u0455\u0441\u043e\u0440\u0435\u02BC.com", true, 0, 0}},
        {{L"\u0440\u0430\u0443\u0440\u0430\u04CF\u02D0.com", true, 0, 0},
         {L"\u0455\u0441\u043e\u0440\u0435\U0001D165.com", true, 0, 0},
         {L"\u2139\uFE0Fnfo.com", true, 0, 0},
         {L"\u0645\u062B\u0627\u0644\u0661\u0662-5.\u0645\u0635\u0631", true, 0, 0}},
        // A script's own full stop beside a letter of another script, or with none
        // beside it; a separator drawn with a digit or doubled.
        {{L"google\u3002com", true, 0, 0},
         {L"\u65E5\u672C\u3002com", true, 0, 0},
         {L"10\u30021.test", true, 0, 0},
         {L"www\u2488com", true, 0, 0},
         {L"http:\u2AFDevil.test", true, 0, 0}},
    };
    const std::vector<std::wstring> genuine = {L"paypal.com", L"\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444",
                                               L"caf\u00e9.example"};
    int address = 0;
    size_t refusedSeen = 0;
    for (const std::vector<Case>& group : groups) {
        std::vector<ResolvedAddress> pairs;
        for (const std::wstring& name : genuine) {
            pairs.emplace_back("10.0.3." + std::to_string(++address), WideToUtf8(name));
        }
        for (const Case& c : group) {
            pairs.emplace_back("10.0.3." + std::to_string(++address), WideToUtf8(c.name));
        }
        ResolvedPage page(pairs);
        ASSERT_EQ(size_t(page.list->GetItemCount()), pairs.size());

        wxString notice;
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            auto* box = dynamic_cast<MessageDialogEx*>(&shown);
            notice = box != nullptr ? box->GetMessage() : shown.GetTitle();
            if (&group == &groups.front()) {
                guitest::WaitUntilPlaced(&shown);
                guitest::SaveScreenshot(&shown, "resolved_addresses_refused_names");
            }
            shown.EndModal(wxID_OK);
        });
        page.AddAll();
        EXPECT_EQ(answer.Count(), 1) << "the notice alone";
        size_t refused = 0;
        for (size_t i = 0; i < group.size(); ++i) {
            const Case& c = group[i];
            const ResolvedAddress& row = pairs[genuine.size() + i];
            const std::wstring shown = Utf8ToDisplay(row.second);
            const bool escaped = shown.find(L'\\') != std::wstring::npos;
            SCOPED_TRACE(wxString(shown).utf8_string());
            EXPECT_TRUE(escaped || !c.marked) << "the rule no longer marks it";
            const bool editorRefuses = c.character != 0 && !escaped;
            if (editorRefuses) {
                EXPECT_FALSE(IsEditableName(c.name, kMaxEntryNameChars)) << "the case is no refused name";
            }
            if (!escaped && !editorRefuses) {
                EXPECT_EQ(StoredName(row.first), c.name) << "shown as it is, so taken";
                continue;
            }
            ++refused;
            EXPECT_EQ(StoredName(row.first), L"") << "added";
            // Named by the name as shown, with the character and where it stands.
            const size_t at = escaped ? FirstWireEscape(c.name) : c.position - 1;
            ASSERT_LT(at, c.name.size()) << "the display escapes what the rule does not name";
            const char32_t character = escaped ? char32_t(c.name[at]) : c.character;
            const wxString line = wxString::FromUTF8("\u2022 \"") + wxString(shown) + "\": ";
            const int found = notice.Find(line);
            ASSERT_NE(found, wxNOT_FOUND) << "not named: " << notice;
            const wxString named = notice.Mid(size_t(found)).BeforeFirst('\n');
            EXPECT_TRUE(named.Contains("(" + RefusedCharacterText(character, at + 1) + ")")) << named;
        }
        refusedSeen += refused;
        for (size_t i = 0; i < genuine.size(); ++i) {
            EXPECT_EQ(StoredName(pairs[i].first), genuine[i]) << pairs[i].second;
        }
        EXPECT_TRUE(notice.StartsWith(wxString::Format("%d addresses have been added to the name table.",
                                                       int(pairs.size() - refused))))
            << notice;
        EXPECT_FALSE(notice.Contains("its editor refuses it")) << "a refusal without its reason: " << notice;
        EXPECT_FALSE(notice.Contains("more entr")) << "some refused names are not named: " << notice;
    }
    EXPECT_EQ(refusedSeen, 43u) << "every look-alike and every name the editor refuses";
}
