#include <gtest/gtest.h>
#include <unicode/ubidi.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basekit/text/DisplayText.h"
#include "basekit/text/Utf8Codec.h"
#include "gui/base/NameValidator.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/HostPanel.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/hosts/NavTreeCtrl.h"
#include "gui/kit/ListExport.h"
#include "gui/kit/Notebook.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/EditableName.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/INameTable.h"
#include "tests/gui/kit/KitTestHelpers.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/TracePageFixture.h"

// Names the user gave in Hebrew, Arabic and Persian, shown in the IP host list of
// a real trace page: as a reader of those scripts reads them, sorted by the name,
// and copied or exported in a form the name-table editor takes back.
namespace {

const std::wstring kHebrew = L"\u05de\u05d7\u05e9\u05d1 \u05e9\u05dc \u05d3\u05e0\u05d9";            // Danny's computer
const std::wstring kArabic = L"\u062d\u0627\u0633\u0648\u0628 \u0627\u0644\u0645\u0643\u062a\u0628";  // office computer
// "central library": the non-joiner keeps the two halves of the first word apart.
const std::wstring kPersian = L"\u06a9\u062a\u0627\u0628\u200c\u062e\u0627\u0646\u0647 \u0645\u0631\u06a9\u0632\u06cc";
const std::wstring kLabel = L"pay.\u05e9.test";

struct NamedHost {
    const char* address;
    std::wstring name;
};

const std::vector<NamedHost>& NamedHosts() {
    static const std::vector<NamedHost> hosts = {
        {"10.99.1.20", kHebrew},         {"10.99.1.10", kArabic},         {"10.99.100.11", kPersian},
        {"10.99.100.21", L"apple.test"}, {"239.255.255.250", L"zebra.test"}, {"224.0.0.22", kLabel},
    };
    return hosts;
}

// The trace's six hosts named in the name table, shown in its IP host list.
class HostNames : public guitest::TracePageFixture {
protected:
    virtual const std::vector<NamedHost>& Hosts() const = 0;

    void SetUp() override {
        TracePageFixture::SetUp();
        IConfigManager* config = IModuleRoot::GetConfigManager();
        ASSERT_TRUE(config->GetGeneralConfig()->SetResolution(true) || config->GetGeneralConfig()->GetResolution());
        for (const NamedHost& host : Hosts()) {
            const std::wstring address(host.address, host.address + strlen(host.address));
            ASSERT_EQ(config->GetNameTable()->AddEntry(ENTRY_NAME_IP, EntryName{address, host.name, 0}, true),
                      RESULT_OK)
                << host.address;
        }
        ASSERT_NO_FATAL_FAILURE(LoadPage("mixed.pcap"));
        panel = OpenPagePanel(wxSize(760, 420), "host names");
        const int index = panel->FindIndex("Layered View");
        ASSERT_GE(index, 0);
        layered = dynamic_cast<LayeredPanel*>(panel->GetNotebook()->GetPage(index));
        ASSERT_NE(layered, nullptr);
        page->NavigateAndUpdate({"IP Hosts", "Net/Transport", "Layered View"}, *std::make_unique<UpdateEvent>(0));
        guitest::Settle();
        hosts = dynamic_cast<HostPanel<NET_MATRIX_TRAIT>*>(layered->GetTree(LayeredPanel::LAYER_NET)->GetItemPage(1));
        ASSERT_NE(hosts, nullptr);
        ASSERT_TRUE(guitest::PumpUntil([&] { return Model()->GetCount() == Hosts().size(); }));
    }

    HostListModel<NET_MATRIX_TRAIT>* Model() const { return hosts->GetHostGrid()->GetModel(); }

    wxString Cell(unsigned row, unsigned column) const {
        wxVariant value;
        Model()->GetValueByRow(value, row, column);
        return value.GetString();
    }

    std::vector<wxString> Column0() const {
        std::vector<wxString> names;
        for (unsigned row = 0; row < Model()->GetCount(); ++row) {
            names.push_back(Cell(row, 0));
        }
        return names;
    }

    // What the name-table editor's name field says of text pasted into it: empty
    // when it takes it.
    static wxString Pasted(const wxString& text) {
        const NameValidator field(kMaxEntryNameChars, nullptr, "length");
        return field.IsValid(text);
    }

    // The first cell of each row as Ctrl+C puts it on the clipboard, a row at a time
    // (the list selects one host).
    std::vector<std::wstring> CopiedNames() const {
        HostListGrid<NET_MATRIX_TRAIT>* grid = hosts->GetHostGrid();
        std::vector<std::wstring> copied;
        for (unsigned row = 0; row < Model()->GetCount(); ++row) {
            grid->Select(Model()->GetItem(row));
            EXPECT_EQ(grid->GetSelectedRows(), std::vector<unsigned>{row});
            guitest::SetClipboardText("unchanged");
            grid->SetFocus();
            guitest::Settle();
            wxUIActionSimulator keys;
            keys.Char('c', wxMOD_CONTROL);
            EXPECT_TRUE(guitest::PumpUntil([] { return guitest::ClipboardText() != "unchanged"; })) << row;
            copied.push_back(guitest::ClipboardText().BeforeFirst('\t').ToStdWstring());
        }
        return copied;
    }

    // The first field of each row of the CSV export.
    std::vector<std::wstring> ExportedNames() const {
        const wxString path = wxString::FromUTF8(guitest::TestHome() + "host-names.csv");
        EXPECT_EQ(kittest::RunExport([&] { hosts->GetHostGrid()->ExportCsv(true); }, path), "Export items success!");
        std::ifstream file(path.utf8_string());
        std::stringstream bytes;
        bytes << file.rdbuf();
        std::vector<std::wstring> exported;
        const wxArrayString lines = wxSplit(wxString::FromUTF8(bytes.str()), '\n', '\0');
        for (size_t i = 1; i < lines.size(); ++i) {  // after the header line
            // "name","total",...: the first field, without its quotes.
            if (lines[i].Find("\",\"") > 0) {
                exported.push_back(lines[i].Mid(1, size_t(lines[i].Find("\",\"")) - 1).ToStdWstring());
            }
        }
        return exported;
    }

    TraceFilePanel* panel = nullptr;
    LayeredPanel* layered = nullptr;
    HostPanel<NET_MATRIX_TRAIT>* hosts = nullptr;
};

class HostNameScripts : public HostNames {
protected:
    const std::vector<NamedHost>& Hosts() const override { return NamedHosts(); }
};

// Each run of right-to-left words used to be closed by a mark, which laid "machshev
// shel dani" out word by word from left to right, and the Persian joiner was shown
// escaped ("\u200c") though the name check took it. Now a name shows as itself,
// with a mark only at its right-to-left ends.
TEST_F(HostNameScripts, RightToLeftNamesShowInTheirOrderAndJoined) {
    std::vector<std::wstring> shown;
    for (const wxString& cell : Column0()) {
        shown.push_back(cell.ToStdWstring());
    }
    const std::wstring expected[] = {
        L"\u200e" + kHebrew + L"\u200e",
        L"\u200e" + kArabic + L"\u200e",
        L"\u200e" + kPersian + L"\u200e",
        L"apple.test",
        L"zebra.test",
        kLabel,
    };
    for (const std::wstring& name : expected) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << WideToUtf8(name);
    }
    for (const std::wstring& text : shown) {
        EXPECT_EQ(text.find(L'\\'), std::wstring::npos) << "nothing escaped: " << WideToUtf8(text);
    }
    // Widened so that the whole names show in the picture.
    hosts->GetHostGrid()->GetColumn(0)->SetWidth(240);
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "hosts_names_in_three_scripts");
}

// Rows sorted by name: the mark that opened a right-to-left name sorted it after
// every other ("apple.test", "zebra.test", then "pay.<shin>.test").
TEST_F(HostNameScripts, HostRowsSortOnTheNameNotItsMarks) {
    ASSERT_TRUE(Model()->Sort(0, false));
    std::vector<std::wstring> order;
    for (const wxString& cell : Column0()) {
        order.push_back(WithoutLayoutMarks(cell.ToStdWstring()));
    }
    EXPECT_EQ(order, (std::vector<std::wstring>{L"apple.test", kLabel, L"zebra.test", kHebrew, kArabic, kPersian}));
}

// The clipboard and the CSV export carry the names as shown without the layout
// marks: pasted into the name-table editor, each is taken, and is the name. The
// mark they used to carry is a character the editor refuses.
TEST_F(HostNameScripts, CopiesAndExportsPasteBackIntoTheNameEditor) {
    const std::vector<std::wstring> copied = CopiedNames();
    const std::vector<std::wstring> exported = ExportedNames();

    for (const auto* list : {&copied, &exported}) {
        const char* what = list == &copied ? "clipboard" : "CSV";
        ASSERT_EQ(list->size(), NamedHosts().size()) << what;
        for (const NamedHost& host : NamedHosts()) {
            EXPECT_NE(std::find(list->begin(), list->end(), host.name), list->end()) << what << ": " << host.address;
        }
        for (const std::wstring& name : *list) {
            EXPECT_EQ(Pasted(name), "") << what << ": " << WideToUtf8(name);
            EXPECT_TRUE(IsEditableName(name, kMaxEntryNameChars)) << what << ": " << WideToUtf8(name);
        }
    }
}

// Names the user typed show and copy as typed: a backslash showed doubled
// ("CORP\\pc-01") and was copied so, a copy of "=gateway" carried a "'" before it,
// emoji with their presentation selector could not be kept, and a right-to-left
// name with a number and a bracket was laid out left to right, part by part.
const std::vector<NamedHost>& TypedHosts() {
    static const std::vector<NamedHost> hosts = {
        {"10.99.1.20", L"CORP\\pc-01"},
        {"10.99.1.10", L"=gateway"},
        {"10.99.100.11", L"\u05e9\u05e8\u05ea 2 (\u05e8\u05d0\u05e9\u05d9)"},
        {"10.99.100.21", L"\u2615\ufe0f cafe"},
        {"239.255.255.250", L"\u062e\u0627\u062f\u0645 \u06f1"},
        {"224.0.0.22", L"\U0001F3F3\ufe0f\u200d\U0001F308 lan"},
    };
    return hosts;
}

class HostNamesTyped : public HostNames {
protected:
    const std::vector<NamedHost>& Hosts() const override { return TypedHosts(); }
};

TEST_F(HostNamesTyped, ShowAndCopyAsTyped) {
    std::vector<std::wstring> shown;
    for (const wxString& cell : Column0()) {
        shown.push_back(cell.ToStdWstring());
    }
    for (const NamedHost& host : TypedHosts()) {
        // Right-to-left names carry the marks that lay them out in their own order.
        EXPECT_NE(std::find(shown.begin(), shown.end(), UserTextToDisplay(host.name)), shown.end()) << host.address;
        EXPECT_EQ(WithoutLayoutMarks(UserTextToDisplay(host.name)), host.name) << host.address;
    }
    const std::vector<std::wstring> copied = CopiedNames();
    const std::vector<std::wstring> exported = ExportedNames();
    ASSERT_EQ(copied.size(), TypedHosts().size());
    for (const NamedHost& host : TypedHosts()) {
        EXPECT_NE(std::find(copied.begin(), copied.end(), host.name), copied.end()) << host.address;
        EXPECT_EQ(Pasted(host.name), "") << host.address;
        // The formula guard is the export's alone.
        const std::wstring cell = host.name[0] == L'=' ? L"'" + host.name : host.name;
        EXPECT_NE(std::find(exported.begin(), exported.end(), cell), exported.end()) << host.address;
    }
    hosts->GetHostGrid()->GetColumn(0)->SetWidth(240);
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "hosts_names_as_typed");
}

// What phones and other keyboards type, which the editor, the load and the import
// refused: England's and Scotland's flags (tag sequences), a cup in text
// presentation, a Japanese name written with an ideographic variation sequence;
// and a name of Arabic-Indic digits and a bracket, which the list showed in
// another order than its Edit field.
const std::wstring kDigitsAndBracket = L"\u0663[\u0663\u0663/\"";

const std::vector<NamedHost>& PhoneTypedHosts() {
    static const std::vector<NamedHost> hosts = {
        {"10.99.1.20", L"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F fans"},
        {"10.99.1.10", L"pub \U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"},
        {"10.99.100.11", L"\u2615\ufe0e bar"},
        {"10.99.100.21", L"\u845b\U000E0100\u98fe"},
        {"239.255.255.250", kDigitsAndBracket},
        {"224.0.0.22", L"my\u00a0pc"},
    };
    return hosts;
}

class HostNamesFromPhones : public HostNames {
protected:
    const std::vector<NamedHost>& Hosts() const override { return PhoneTypedHosts(); }
};

// The characters left to right as ICU's bidi algorithm lays out text in a line
// whose direction its first strong character decides (left to right without one),
// as a list cell and a text field do, without the layout marks.
std::u16string LaidOut(const std::wstring& text) {
    std::u16string source;
    for (const wchar_t c : text) {
        if (c == L'\u200e' || c == L'\u200f') {
            source += char16_t(c);  // taken out after the layout: they steer it
        } else if (c < 0x10000) {
            source += char16_t(c);
        } else {
            source += char16_t(0xD7C0 + (c >> 10));
            source += char16_t(0xDC00 | (c & 0x3FF));
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, source.data(), int32_t(source.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
    std::u16string visual(source.size() + 8, u'\0');
    const int32_t length = ubidi_writeReordered(bidi, visual.data(), int32_t(visual.size()),
                                                UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS, &status);
    ubidi_close(bidi);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    visual.resize(U_SUCCESS(status) ? size_t(length) : 0);
    return visual;
}

TEST_F(HostNamesFromPhones, ShowAsTypedAndAsTheirEditorShowsThem) {
    std::vector<std::wstring> shown;
    for (const wxString& cell : Column0()) {
        shown.push_back(cell.ToStdWstring());
    }
    for (const NamedHost& host : PhoneTypedHosts()) {
        EXPECT_EQ(Pasted(host.name), "") << host.address << ": the Edit field takes it";
        const auto cell = std::find_if(shown.begin(), shown.end(),
                                       [&](const std::wstring& text) { return WithoutLayoutMarks(text) == host.name; });
        ASSERT_NE(cell, shown.end()) << host.address << ": shown as it is, nothing escaped";
        // The list lays the name out as its Edit field does (a text field: the first
        // strong character decides, left to right without one).
        EXPECT_EQ(LaidOut(*cell), LaidOut(host.name)) << host.address;
    }
    const std::vector<std::wstring> copied = CopiedNames();
    for (const NamedHost& host : PhoneTypedHosts()) {
        EXPECT_NE(std::find(copied.begin(), copied.end(), host.name), copied.end()) << host.address;
    }
    hosts->GetHostGrid()->GetColumn(0)->SetWidth(240);
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "hosts_names_from_phones");
}

}  // namespace
