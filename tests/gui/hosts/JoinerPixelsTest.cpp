#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <string>
#include <vector>

#include "basekit/text/CharacterRules.h"
#include "basekit/text/DisplayText.h"
#include "basekit/text/Utf8Codec.h"
#include "probecore/include/EditableName.h"

// Joiners and presentation selectors change a text only in the glyphs beside
// them, where no skeleton sees them: proved from the pixels the list's font draws.
// Pairs generated from ICU's data, each text with the joiner or selector and
// without it: a joiner between every two of a set of pictographs, a text
// presentation selector after every emoji of the first plane, a non-joiner
// between every two Arabic letters a font of the system draws, alone and beside
// an escaped character. The
// display texts of a pair must be drawn apart, but where the header names them
// alike (the joiner or selector shows in its neighbours only as an emoji font
// draws them: a recommended ZWJ sequence, a selector after an emoji, which these
// fonts draw as their parts); and the name check refuses, with its position, each
// joiner or selector the display writes out. "\u2615\u200d\u2615" and "\u00a9\ufe0e"
// were drawn exactly as "\u2615\u2615" and "\u00a9", and "\u0628\u200c\u200b\u0628"
// as "\u0628\u200b\u0628".
namespace {

class TextInk {
public:
    TextInk() : m_bitmap(kWidth, kHeight, 24) {
        m_dc.SelectObject(m_bitmap);
        m_dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        m_dc.SetTextForeground(*wxBLACK);
        m_dc.SetBackground(*wxWHITE_BRUSH);
    }
    ~TextInk() { m_dc.SelectObject(wxNullBitmap); }

    // The pixels of text drawn at the left edge.
    std::string Of(const std::wstring& text) {
        m_dc.Clear();
        m_dc.DrawText(wxString(text), 2, 2);
        m_dc.SelectObject(wxNullBitmap);
        const wxImage image = m_bitmap.ConvertToImage();
        m_dc.SelectObject(m_bitmap);
        return std::string(reinterpret_cast<const char*>(image.GetData()), size_t(kWidth) * kHeight * 3);
    }

private:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 40;
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
};

bool Has(char32_t c, UProperty property) {
    return u_hasBinaryProperty(UChar32(c), property);
}

// The joiner or selector at at shows only as an emoji font draws it, which the
// header names: it is kept, beside an emoji.
bool DrawnByAnEmojiFont(const std::wstring& text, size_t at) {
    return ShowsInContext(text, at) && at > 0 &&
           (Has(char32_t(text[at - 1]), UCHAR_EMOJI) || Has(char32_t(text[at - 1]), UCHAR_EMOJI_MODIFIER) ||
            text[at - 1] == L'\uFE0F');
}

// Whether a font of the system has a glyph for c: a letter drawn as a box shapes
// with nothing, whatever stands beside it.
bool SomeFontDraws(char32_t c) {
    FcCharSet* characters = FcCharSetCreate();
    FcCharSetAddChar(characters, FcChar32(c));
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts != nullptr && fonts->nfont > 0;
    if (fonts != nullptr) {
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(characters);
    return found;
}

}  // namespace

TEST(JoinerPixels, JoinersAndSelectorsThatShowAreDrawn) {
    std::vector<std::wstring> pictographs;
    for (char32_t c = 0x2600; c < 0x2700 && pictographs.size() < 24; ++c) {
        if (Has(c, UCHAR_EXTENDED_PICTOGRAPHIC) && u_isdefined(UChar32(c))) {
            pictographs.emplace_back(1, wchar_t(c));
        }
    }
    // People and a heart, which recommended sequences join.
    for (const wchar_t* more :
         {L"\U0001F468", L"\U0001F469", L"\U0001F466", L"\u2764\uFE0F", L"\U0001F3F3\uFE0F", L"\U0001F308"}) {
        pictographs.emplace_back(more);
    }
    struct Pair {
        std::wstring with;
        size_t at;  // of the joiner or selector in with
        std::wstring without;
    };
    std::vector<Pair> pairs;
    for (const std::wstring& a : pictographs) {
        for (const std::wstring& b : pictographs) {
            pairs.push_back({a + L"\u200D" + b, a.size(), a + b});
        }
    }
    pairs.push_back(
        {L"\U0001F468\u200D\U0001F469\u200D\U0001F466", 1, L"\U0001F468\U0001F469\u200D\U0001F466"});
    for (char32_t c = 0xA0; c < 0x10000; ++c) {
        if (Has(c, UCHAR_EMOJI) && u_isdefined(UChar32(c))) {
            pairs.push_back({std::wstring(1, wchar_t(c)) + L"\uFE0E", 1, std::wstring(1, wchar_t(c))});
        }
    }
    std::vector<wchar_t> arabic;
    for (char32_t c = 0x0626; c <= 0x064A; c += 2) {
        if (u_charType(UChar32(c)) == U_OTHER_LETTER && SomeFontDraws(c)) {
            arabic.push_back(wchar_t(c));
        }
    }
    for (const wchar_t a : arabic) {
        for (const wchar_t b : arabic) {
            pairs.push_back({std::wstring{a, L'\u200C', b}, 1, std::wstring{a, b}});
            pairs.push_back({std::wstring{a, L'\u200C', L'\u200B', b}, 1, std::wstring{a, L'\u200B', b}});
        }
    }
    TextInk ink;
    size_t named = 0;
    size_t apart = 0;
    size_t refused = 0;
    size_t failures = 0;
    const auto fail = [&](const std::string& message) {
        if (failures++ < 10) {
            ADD_FAILURE() << message;
        }
    };
    for (const Pair& pair : pairs) {
        const std::wstring shown = Utf8ToDisplay(WideToUtf8(pair.with));
        const std::wstring other = Utf8ToDisplay(WideToUtf8(pair.without));
        const std::string what =
            WideToUtf8(pair.with) + " (" + WideToUtf8(shown) + ") and " + WideToUtf8(pair.without);
        if (ink.Of(shown) != ink.Of(other)) {
            ++apart;
        } else if (DrawnByAnEmojiFont(pair.with, pair.at)) {
            ++named;
        } else {
            fail(what + " are drawn alike");
        }
        // The user's own name: a joiner or selector the display of a kept name writes out is
        // refused where it stands. (The wire's display also writes out a selector whose base it
        // writes out as a look-alike, a rule a typed name is not shown by.)
        const std::wstring typed = UserTextToDisplay(pair.with);
        const bool written =
            typed.find(L"\\u200") != std::wstring::npos || typed.find(L"\\ufe0e") != std::wstring::npos;
        if (written) {
            size_t at = 0;
            const NameRefusal why = CheckEditableName(pair.with, 64, &at);
            if (why == NameRefusal::HiddenCharacter) {
                ++refused;
                const wxString message = NameRefusalMessage(pair.with, 64, wxString());
                if (!message.Contains(RefusedCharacterText(char32_t(pair.with[at]), at + 1))) {
                    fail(what + ": " + message.ToStdString());
                }
            } else {
                fail(what + " is taken as a name");
            }
        }
    }
    EXPECT_EQ(failures, 0u);
    EXPECT_GT(apart, 1000u);
    EXPECT_GT(refused, 500u);
    printf("%zu pairs drawn apart, %zu alike as the header names them, %zu refused as names\n", apart, named,
           refused);
}
