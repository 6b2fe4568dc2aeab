#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "basekit/text/DisplayText.h"
#include "basekit/text/Utf8Codec.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/NameValidator.h"
#include "gui/base/SharedHelpers.h"
#include "gui/contributes/regexvalidator.h"
#include "gui/kit/StoredColour.h"

namespace {

struct ExpressionCase {
    const char* text;
    bool accepted;
};

// Each expression is checked twice: as the editors' own checks match it and as
// the validator of a field does.
void ExpectTable(const wxString& expression, const std::vector<ExpressionCase>& cases) {
    const wxRegExValidator validator(expression);
    ASSERT_EQ(validator.GetRegEx(), expression) << "the expression does not compile";
    for (const ExpressionCase& c : cases) {
        const wxString text = wxString::FromUTF8(c.text);
        EXPECT_EQ(MatchesWhole(expression, text), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(validator.Matches(text), c.accepted) << '"' << c.text << '"';
    }
}

TEST(EditorHelpers, MacAddressExpression) {
    ExpectTable(MacAddressRegex(), {
        {"00:11:22:33:44:55", true},
        {"AA-bb-CC-dd-EE-ff", true},
        {"ff:FF:0a:00:00:01", true},
        {"00:11-22:33:44:55", false},  // separators mixed
        {"0:11:22:33:44:55", false},   // one-digit byte
        {"00:11:22:33:44", false},     // five bytes
        {"00:11:22:33:44:55:66", false},
        {"00 11 22 33 44 55", false},
        {"gg:11:22:33:44:55", false},
        {"", false},
    });
}

TEST(EditorHelpers, Ipv4AddressExpression) {
    ExpectTable(Ipv4AddressRegex(), {
        {"0.0.0.0", true},
        {"192.168.1.1", true},
        {"255.255.255.255", true},
        {"10.01.0.9", true},  // a two-digit number may begin with 0
        {"1.22.199.249", true},
        {"256.1.1.1", false},
        {"1.2.3.260", false},
        {"1.2.3", false},
        {"1,2,3,4", false},
        {"1.2.3.4.5", false},
        {"010.1.1.1", false},  // a three-digit one may not
        {"1.2.3.4 ", false},
        {"", false},
    });
}

TEST(EditorHelpers, PortListExpression) {
    ExpectTable(MakePortListRegex(), {
        {"80", true},
        {"1", true},
        {"65535", true},
        {"80,443,8080", true},
        {"1024-2048", true},
        {"2048-1024", true},
        {"", false},
        {"0", false},
        {"65536", false},
        {"080", false},
        {"80, 443", false},
        {"80-90,100", false},
        {"80,,443", false},
        {"80-", false},
        {"-80", false},
        {"1-2-3", false},
    });
}

TEST(EditorHelpers, HexBytesExpression) {
    ExpectTable(HexBytesRegex(), {
        {"47 45 54", true},
        {"0a", true},
        {"0A\t1b", true},
        {"ff 00 FF", true},
        {"474554", false},  // pairs without separators
        {"47 4", false},    // an odd digit at the end
        {"47  45", false},  // two blanks
        {" 47", false},
        {"47 ", false},
        {"4g", false},
        {"", false},
    });
}

TEST(EditorHelpers, EmailExpression) {
    ExpectTable(EmailRegex(), {
        {"a@b.cd", true},
        {"john.doe-x@mail.example.com", true},
        {"x1@sub-domain.example.museum", true},
        {"a@b", false},
        {"@b.cd", false},
        {".a@b.cd", false},
        {"a.@b.cd", false},
        {"a@b.c", false},
        {"a@b.abcdefghij", false},  // a top-level domain of ten letters
        {"a b@c.de", false},
        {"", false},
    });
}

TEST(EditorHelpers, LengthExpression) {
    EXPECT_EQ(MakeLengthRegex(1, 50), "^.{1,50}$");
    const std::string fifty(50, 'x');
    const std::string fiftyOne(51, 'x');
    ExpectTable(MakeLengthRegex(1, 50), {
        {"", false},
        {"a", true},
        {"blank and\ttab", true},
        {fifty.c_str(), true},
        {fiftyOne.c_str(), false},
    });
    // Characters, not bytes: 50 letters of two UTF-8 bytes each still pass.
    wxString umlauts;
    for (int i = 0; i < 50; ++i) {
        umlauts += wxUniChar(0x00E4);
    }
    EXPECT_TRUE(MatchesWhole(MakeLengthRegex(1, 50), umlauts));
    EXPECT_FALSE(MatchesWhole("^(unclosed$", "(unclosed")) << "an expression that does not compile matches nothing";
}

// The name editors took any character: a pasted right-to-left override or line
// break was stored and shown. Their validator is the check an import applies
// (IsEditableName), which it used to rebuild as an expression: names of blanks
// only, invisible characters and blanks around a name are refused alike.
TEST(EditorHelpers, NameValidatorTakesWhatTheNameCheckTakes) {
    const NameValidator validator(100, nullptr, "refused");
    const std::pair<std::wstring, bool> kCases[] = {
        {L"", false},
        {L"a", true},
        {L"Gr\u00fc\u00dfe \u65e5\u672c <&> [x] ^-\\", true},
        {std::wstring(100, L'x'), true},
        {std::wstring(101, L'x'), false},
        {L"tab\tinside", false},
        {L"line\nbreak", false},
        {L"esc\x1b[31m", false},
        {L"del\x7f", false},
        {L"c1\u0085", false},
        {L"nbsp\u00a0ok", true},
        {L"alm\u061c", false},
        {L"lrm\u200e", false},
        {L"rlm\u200f", false},
        {L"lre\u202a", false},
        {L"rlo\u202eexe.txt", false},
        {L"nnbsp\u202fok", true},
        {L"lri\u2066", false},
        {L"pdi\u2069", false},
        {L"\U0001F600", true},
        {L" ", false},
        {L"     ", false},
        {L"\u00a0\u2002\u3000", false},
        {L"\u202f \u205f\u1680", false},
        {L"\u2800", false},
        {L" web ", false},
        {L"\u3000x", false},
        {std::wstring(99, L' ') + L"x", false},
        {L"exa\u200bmple.test", false},
        {L"\ufeffweb", false},
        {L"soft\u00adhyphen", false},
        {L"tag\U000E0041", false},
        {L"para\u2029graph", false},
        {L"joiner\u200d", false},
        {L"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645", true},
        {L"\U0001F600 smile", true},
        // What phones type: flags of tag sequences, a cup as text, and a Japanese
        // name's variation sequence, which the Add dialog refused ("U+E0067 at
        // position 2"); noncharacters, which made the export no XML, refused.
        {L"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", true},
        {L"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F pub", true},
        {L"\u2615\ufe0e", true},
        {L"\u845b\U000E0100\u98fe", true},
        {L"pc\ufffe", false},
        {L"pc\uffff", false},
        {L"pc\ufdd0", false},
    };
    for (const auto& [name, editable] : kCases) {
        EXPECT_EQ(validator.IsValid(wxString(name)).empty(), editable) << WideToUtf8(WideToDisplay(name));
    }
}

// Every refused name used to be told the length message, a blank first or a lone
// Braille blank included: the message now says why. A name typed decomposed is
// checked, and kept, composed.
TEST(EditorHelpers, NameValidatorSaysWhyAndKeepsTheComposedForm) {
    const NameValidator validator(100, nullptr, "The length of name should be 1 - 100.");
    const std::pair<std::wstring, const char*> kCases[] = {
        {L"", "The length of name should be 1 - 100."},
        {std::wstring(101, L'x'), "The length of name should be 1 - 100."},
        {L" lead", "begin or end with a blank"},
        {L"trail\u3000", "begin or end with a blank"},
        {L"\u2800", "no visible letter"},
        {L"   ", "no visible letter"},
        {L"\u0301", "no visible letter"},
        {L"\ue000", "no visible letter"},
        {L"exa\u200bmple", "U+200B at position 4"},
        {L"\u05d0\u200e", "U+200E at position 2"},
        {L"pc\uffff", "U+FFFF at position 3"},
        {L"\U0001F3F4\U000E0078\U000E0079\U000E007F", "U+E0078 at position 2"},
    };
    for (const auto& [name, part] : kCases) {
        const wxString message = validator.IsValid(wxString(name));
        EXPECT_TRUE(message.Contains(part)) << WideToUtf8(WideToDisplay(name)) << ": " << message;
    }
    EXPECT_EQ(validator.IsValid(wxString(L"cafe\u0301")), "");
    EXPECT_TRUE(NameRefusalMessage(L"cafe\u0301", 100, "length").Contains("composed"));

    wxFrame frame(nullptr, wxID_ANY, "name");
    wxString kept;
    auto* field = new wxTextCtrl(&frame, wxID_ANY, wxString(L"cafe\u0301"));
    field->SetValidator(NameValidator(100, &kept, "length"));
    ASSERT_TRUE(field->GetValidator()->TransferFromWindow());
    EXPECT_EQ(kept.ToStdWstring(), L"caf\u00e9");
}

// An import's notice counted the refused entries and named none: it names the
// first ones, with the refused character and its position where that is why, and
// how many more there are; entries left out for a full list or a repeat are told
// apart by the limit's notice.
TEST(EditorHelpers, ImportNoticeNamesTheRefusedEntries) {
    const std::vector<LeftOutEntry> leftOut = {
        {L"pc\U000E0041", LeftOutEntry::refused, 0xE0041, 3},
        {L"10.0.0.2", LeftOutEntry::full},
        {L"", LeftOutEntry::refused},
        {L"gateway ", LeftOutEntry::refused},
        {L"10.0.0.5", LeftOutEntry::repeated},
    };
    EXPECT_EQ(ImportInvalidText(0, leftOut), "");
    const wxString text = ImportInvalidText(7, leftOut);
    const wxString bullet = wxString::FromUTF8("\n\u2022 ");
    EXPECT_TRUE(text.StartsWith("7 entries of the file were refused: their editor would not take them")) << text;
    EXPECT_TRUE(text.EndsWith(bullet + "\"pc\\U000e0041\": its editor refuses it: its name holds a character that "
                                       "shows as nothing or moves the text (U+E0041 at position 3)." +
                              bullet + "An entry without a name: its editor refuses it." + bullet +
                              "\"gateway \": its editor refuses it.\nAnd 4 more entries."))
        << text;
    EXPECT_FALSE(text.Contains("10.0.0.2")) << text;
    EXPECT_EQ(ImportInvalidText(1, {leftOut[0]}).Freq('\n'), 1u) << "no count of more when all are named";
}

// An import notice said "10,000 entries" and then "And 9995 more entries.": every
// notice that lists the entries left out (an import's, a load's, a copy's) lists
// them through one function, its counts grouped as the notice's own.
TEST(EditorHelpers, LeftOutListsGroupEveryCountAsTheirNotice) {
    const std::vector<LeftOutEntry> five(5, LeftOutEntry{L"gateway ", LeftOutEntry::refused});
    const wxString notice = ImportInvalidText(10000, five);
    EXPECT_TRUE(notice.StartsWith("10,000 entries of the file were refused")) << notice;
    EXPECT_TRUE(notice.EndsWith("\nAnd 9,995 more entries.")) << notice;
    const wxString bullet = wxString::FromUTF8("\u2022 ");
    struct Case {
        std::vector<wxString> named;
        size_t total;
        wxString text;
    } const cases[] = {
        {{}, 12, ""},
        {{"a"}, 1, bullet + "a"},
        {{"a", "b"}, 3, bullet + "a\n" + bullet + "b\nAnd 1 more entry."},
        {{"a"}, 1234568, bullet + "a\nAnd 1,234,567 more entries."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeftOutListText(c.named, c.total), c.text) << c.total;
    }
}

TEST(EditorHelpers, FormatIntGroupsThousands) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"},           {7, "7"},
        {999, "999"},       {1000, "1,000"},
        {8080, "8,080"},    {65535, "65,535"},
        {123456, "123,456"}, {1234567, "1,234,567"},
        {INT_MAX, "2,147,483,647"},
        {-1234, "-1,234"},  {INT_MIN, "-2,147,483,648"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FormatInt(value), text) << value;
    }
}

TEST(EditorHelpers, DefaultAddressTexts) {
    EXPECT_EQ(DefaultAddressText(1), "00:00:00:00:00:00");
    EXPECT_EQ(DefaultAddressText(2), "0.0.0.0");
    EXPECT_EQ(DefaultAddressText(3), "0000:0000:0000:0000:0000:0000:0000:0000");
    EXPECT_EQ(DefaultAddressText(0), "");
    EXPECT_EQ(DefaultAddressText(4), "");
    // The defaults pass their own type's check.
    EXPECT_TRUE(MatchesWhole(MacAddressRegex(), DefaultAddressText(1)));
    EXPECT_TRUE(MatchesWhole(Ipv4AddressRegex(), DefaultAddressText(2)));
}

TEST(EditorHelpers, StoredColoursRoundTrip) {
    const uint32_t cases[] = {0x000000, 0xFFFFFF, 0x123456, 0xFF0000, 0x00FF00, 0x0000FF, 0xF2F8FF};
    for (uint32_t rgb : cases) {
        const wxColour colour = ColourFromRGB(rgb);
        EXPECT_EQ(colour.Red(), (rgb >> 16) & 0xFF) << std::hex << rgb;
        EXPECT_EQ(colour.Green(), (rgb >> 8) & 0xFF) << std::hex << rgb;
        EXPECT_EQ(colour.Blue(), rgb & 0xFF) << std::hex << rgb;
        EXPECT_EQ(colour.Alpha(), 255);
        EXPECT_EQ(RGBFromColour(colour), rgb) << std::hex << rgb;
    }
    // The top byte of a stored value is not read.
    EXPECT_EQ(RGBFromColour(ColourFromRGB(0xAB123456)), 0x123456u);
}

}  // namespace
