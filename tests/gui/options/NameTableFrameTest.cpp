// The name table window over the real configuration in the test's folder: the
// menu command opening one window, add/edit/delete through the editor with the
// warning on and off, per-page search, sorting kept after an add, rows in their
// entry colour, import (and No at its warning) and export of both kinds.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/eventfilter.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <fstream>
#include <set>

#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/kit/ColourPicker.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/JobExecutor.h"
#include "gui/kit/ProgressPanel.h"
#include "gui/options/NameItemEditDlg.h"
#include "gui/options/NameTableFrame.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

class NameTableFrameTest : public testing::Test {
protected:
    void SetUp() override {
        m_table = ConfiguredNameTable();
        ASSERT_NE(m_table, nullptr);
        RegisterOptionViews(ViewRegistry::Instance());
        DialogSeam::ShowNameTable(m_owner.get());
        m_frame = dynamic_cast<NameTableFrame*>(wxWindow::FindWindowByLabel("Name Table"));
        ASSERT_NE(m_frame, nullptr);
        guitest::Settle();
    }
    void TearDown() override {
        if (m_frame != nullptr) {
            m_frame->Destroy();
            guitest::Settle();
        }
    }
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
    // Enters text in the search box as a person does: the toolkit lays the box out
    // (its clear button comes or goes) and draws the tool bar again before the
    // next thing done.
    void Search(const wxString& text, wxEventType type = wxEVT_TEXT_ENTER) {
        EditToolBar* toolbar = m_frame->GetEditToolBar();
        bool drawn = false;
        const auto onPaint = [&drawn](wxPaintEvent& paint) {
            drawn = true;
            paint.Skip();
        };
        toolbar->Bind(wxEVT_PAINT, onPaint);
        toolbar->GetSearchCtrl()->ChangeValue(text);
        wxCommandEvent event(type, ID_EDIT_SEARCH);
        m_frame->GetEventHandler()->ProcessEvent(event);
        toolbar->Refresh();
        EXPECT_TRUE(guitest::PumpUntil([&drawn] { return drawn; })) << "the tool bar was not drawn again";
        toolbar->Unbind(wxEVT_PAINT, onPaint);
    }
    // Runs the add command, filling the editor with act (which must end it).
    void AddThrough(const std::function<void(NameItemEditDlg&)>& act, int id = ID_EDIT_ADD) {
        guitest::ModalAnswer answer([&](wxDialog& shown) { act(dynamic_cast<NameItemEditDlg&>(shown)); });
        Command(id);
        EXPECT_EQ(answer.Count(), 1);
    }
    static void Fill(NameItemEditDlg& dlg, const wxString& address, const wxString& name) {
        dlg.GetAddressCtrl()->SetValue(address);
        dlg.GetNameCtrl()->SetValue(name);
    }

    guitest::TestConfig m_config;
    guitest::TestFrame m_owner;
    INameTable* m_table = nullptr;
    NameTableFrame* m_frame = nullptr;
};

TEST_F(NameTableFrameTest, OneWindowAddsEditsAndDeletesThroughTheEditor) {
    DialogSeam::ShowNameTable(m_owner.get());
    EXPECT_EQ(dynamic_cast<NameTableFrame*>(wxWindow::FindWindowByLabel("Name Table")), m_frame) << "only one";
    NameTableListCtrl* phy = m_frame->GetList(ENTRY_NAME_PHYSICAL);
    NameTableListCtrl* ip = m_frame->GetList(ENTRY_NAME_IP);
    EXPECT_EQ(m_frame->CurrentList(), phy);

    // Add from the physical page; choosing "IP Address" reloads the IP list.
    AddThrough([&](NameItemEditDlg& dlg) {
        EXPECT_EQ(dlg.GetAddressCtrl()->GetValue(), "00:00:00:00:00:00");
        dlg.GetTypeChoice()->SetSelection(1);
        wxCommandEvent choice(wxEVT_CHOICE, NameItemEditDlg::ID_TYPE);
        choice.SetInt(1);
        dlg.GetEventHandler()->ProcessEvent(choice);
        Fill(dlg, "10.0.0.1", "gateway");
        dlg.GetColourPicker()->SetColour(wxColour(200, 0, 0));
        guitest::PressButton(&dlg, wxID_OK);
    });
    EXPECT_EQ(phy->GetItemCount(), 0);
    ASSERT_EQ(ip->GetItemCount(), 1);
    EXPECT_EQ(ip->GetItemText(0, 1), "gateway");
    m_frame->GetNotebook()->SetSelection(1);
    EXPECT_EQ(m_frame->CurrentList(), ip);
    for (const char* address : {"10.0.0.2", "10.0.0.3"}) {
        AddThrough([&](NameItemEditDlg& dlg) {
            Fill(dlg, address, wxString("host ") + address);
            guitest::PressButton(&dlg, wxID_OK);
        });
    }
    // A cancelled add changes nothing.
    AddThrough([&](NameItemEditDlg& dlg) { guitest::PressButton(&dlg, wxID_CANCEL); });
    ASSERT_EQ(ip->GetItemCount(), 3);

    // Edit acts on the selection.
    ip->SelectOnly(1);
    guitest::Settle();
    AddThrough([&](NameItemEditDlg& dlg) {
        EXPECT_EQ(dlg.GetTitle(), "Edit");
        EXPECT_EQ(dlg.GetAddressCtrl()->GetValue(), "10.0.0.2");
        dlg.GetNameCtrl()->SetValue("web");
        guitest::PressButton(&dlg, wxID_OK);
    }, ID_EDIT_EDIT);
    EXPECT_EQ(ip->GetItemText(1, 1), "web");
    guitest::SaveScreenshot(m_frame, "options_name_table");
    EXPECT_EQ(ip->GetItemText(0, 1), "gateway");
    EXPECT_EQ(ip->GetItemText(2, 1), "host 10.0.0.3");

    // Rows are drawn in their entry's colour.
    wxItemAttr* attr = ip->OnGetItemAttr(0);
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(attr->GetTextColour(), wxColour(200, 0, 0));

    // Delete with the warning answered No, then Yes, then switched off.
    ip->SelectOnly(0);
    wxTEST_DIALOG(Command(ID_EDIT_DELETE), guitest::DialogAnswer(wxID_NO));
    EXPECT_EQ(ip->GetItemCount(), 3);
    wxTEST_DIALOG(Command(ID_EDIT_DELETE), guitest::DialogAnswer(wxID_YES));
    ASSERT_EQ(ip->GetItemCount(), 2);
    EXPECT_EQ(m_table->GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"");
    m_config.General().EnableWarning(7, false);
    ip->SelectItem(0);
    ip->SelectItem(1);
    Command(ID_EDIT_DELETE);  // no warning: the testing hook would fail on an unexpected dialog
    EXPECT_EQ(ip->GetItemCount(), 0);
    EXPECT_TRUE(m_table->GetEntries(ENTRY_NAME_IP).empty());
}

TEST_F(NameTableFrameTest, SearchStaysWithItsPageAndSortSurvivesAnAdd) {
    for (const EntryName& item : std::vector<EntryName>{{L"192.168.1.9", L"b", 0x0000ff},
                                                         {L"10.0.0.1", L"a", 0},
                                                         {L"192.168.1.2", L"c", 0}}) {
        ASSERT_EQ(m_table->AddEntry(ENTRY_NAME_IP, item, false), RESULT_OK);
    }
    ASSERT_EQ(m_table->AddEntry(ENTRY_NAME_PHYSICAL, {L"00:00:00:00:00:01", L"nic", 0}, false), RESULT_OK);
    NameTableListCtrl* phy = m_frame->GetList(ENTRY_NAME_PHYSICAL);
    NameTableListCtrl* ip = m_frame->GetList(ENTRY_NAME_IP);
    phy->Reload();
    ip->Reload();

    Search("nothing");
    EXPECT_EQ(phy->GetItemCount(), 0);
    m_frame->GetNotebook()->SetSelection(1);
    guitest::Settle();
    EXPECT_EQ(m_frame->GetEditToolBar()->GetSearchCtrl()->GetValue(), "") << "the IP page keeps its own text";
    EXPECT_EQ(ip->GetItemCount(), 3);
    Search("192.168");
    EXPECT_EQ(ip->GetItemCount(), 2);
    m_frame->GetNotebook()->SetSelection(0);
    guitest::Settle();
    EXPECT_EQ(m_frame->GetEditToolBar()->GetSearchCtrl()->GetValue(), "nothing");
    Search("ignored", wxEVT_SEARCHCTRL_CANCEL_BTN);
    EXPECT_EQ(m_frame->GetEditToolBar()->GetSearchCtrl()->GetValue(), "");
    EXPECT_EQ(phy->GetItemCount(), 1);
    m_frame->GetNotebook()->SetSelection(1);
    Search("");

    // Two clicks on "Name": greatest first, then least first; an add keeps the order.
    for (int click = 0; click < 2; ++click) {
        wxListEvent header(wxEVT_LIST_COL_CLICK, ip->GetId());
        header.m_col = 1;
        header.SetEventObject(ip);
        ip->GetEventHandler()->ProcessEvent(header);
        EXPECT_EQ(ip->GetItemText(0, 1), click == 0 ? "c" : "a") << click;
    }
    AddThrough([&](NameItemEditDlg& dlg) {
        Fill(dlg, "10.0.0.7", "0 first");
        guitest::PressButton(&dlg, wxID_OK);
    });
    ASSERT_EQ(ip->GetItemCount(), 4);
    EXPECT_EQ(ip->GetItemText(0, 1), "0 first");
    EXPECT_EQ(ip->GetItemText(3, 1), "c");
    guitest::SaveScreenshot(m_frame, "options_name_table_sorted");
}

TEST_F(NameTableFrameTest, ImportAndExportCarryBothKinds) {
    ASSERT_EQ(m_table->AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gw", 0}, false), RESULT_OK);
    ASSERT_EQ(m_table->AddEntry(ENTRY_NAME_PHYSICAL, {L"00:00:00:00:00:01", L"nic", 0}, false), RESULT_OK);
    m_frame->GetList(ENTRY_NAME_PHYSICAL)->Reload();
    m_frame->GetList(ENTRY_NAME_IP)->Reload();
    const wxString exported = wxString(guitest::TestHome()) + "/all.ntab";
    wxTEST_DIALOG(Command(ID_EDIT_EXPORT_ALL), wxExpectModal<wxFileDialog>(exported));
    NameTableLocal written;
    ASSERT_TRUE(written.Load(exported.ToStdString()));
    EXPECT_EQ(written.GetEntries(ENTRY_NAME_IP).size(), 1u);
    EXPECT_EQ(written.GetEntries(ENTRY_NAME_PHYSICAL).size(), 1u);

    NameTableLocal other;
    other.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"renamed", 0}, false);
    other.AddEntry(ENTRY_NAME_IP, {L"10.0.0.5", L"new", 0}, false);
    other.AddEntry(ENTRY_NAME_PHYSICAL, {L"00:00:00:00:00:02", L"card", 0}, false);
    const wxString source = wxString(guitest::TestHome()) + "/other.ntab";
    ASSERT_TRUE(other.Save(source.ToStdString()));

    // No at the overwrite warning leaves the table untouched.
    wxTEST_DIALOG(Command(ID_EDIT_IMPORT), wxExpectModal<wxFileDialog>(source), guitest::DialogAnswer(wxID_NO));
    EXPECT_EQ(m_table->GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"gw");
    EXPECT_EQ(m_frame->GetList(ENTRY_NAME_IP)->GetItemCount(), 1);

    wxTEST_DIALOG(Command(ID_EDIT_IMPORT), wxExpectModal<wxFileDialog>(source), guitest::DialogAnswer(wxID_YES));
    EXPECT_EQ(m_table->GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"renamed");
    EXPECT_EQ(m_frame->GetList(ENTRY_NAME_IP)->GetItemCount(), 2);
    EXPECT_EQ(m_frame->GetList(ENTRY_NAME_PHYSICAL)->GetItemCount(), 2);
    EXPECT_EQ(wxString(m_config.General().GetDefaultPath()), wxString(guitest::TestHome()));

    // A file that cannot be read says so and changes nothing.
    const wxString broken = wxString(guitest::TestHome()) + "/broken.ntab";
    wxFile(broken, wxFile::write).Write("not a table");
    wxString message;
    wxTEST_DIALOG(Command(ID_EDIT_IMPORT), wxExpectModal<wxFileDialog>(broken), guitest::DialogAnswer(wxID_YES),
                  guitest::MessageAnswer(&message));
    // The box names the file, the line and what is wrong (it used to say only that
    // the import failed; the reason was in the log).
    EXPECT_EQ(message, "Import name table failed!\n\n\"" + wxString(guitest::TestHome()) + "broken.ntab" +
                           "\" is damaged at line 1: syntax error.")
        << message;
    EXPECT_EQ(m_frame->GetList(ENTRY_NAME_IP)->GetItemCount(), 2);
}

TEST_F(NameTableFrameTest, ImportPastTheLimitSaysHowManyWereRefused) {
    // 19 999 IP entries; the file replaces one, adds one and has two more refused.
    for (unsigned i = 0; i + 1 < kMaxNameEntries; ++i) {
        const std::wstring address = L"10.0." + std::to_wstring(i / 256) + L"." + std::to_wstring(i % 256);
        ASSERT_EQ(m_table->AddEntry(ENTRY_NAME_IP, {address, L"host", 0}, false), RESULT_OK);
    }
    NameTableLocal file;
    for (const wchar_t* address : {L"10.0.0.1", L"192.168.0.1", L"192.168.0.2", L"192.168.0.3"}) {
        ASSERT_EQ(file.AddEntry(ENTRY_NAME_IP, {address, L"imported", 0}, false), RESULT_OK);
    }
    const std::string path = guitest::TestHome() + "four.ntab";
    ASSERT_TRUE(file.Save(path));

    wxString message;
    wxTEST_DIALOG(m_frame->ImportFrom(path), guitest::MessageAnswer(&message));
    EXPECT_EQ(message,
              "The import met the limit of 20,000 entries of each address kind: 1 added, 1 replaced, 2 refused.");
    EXPECT_EQ(m_table->GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"imported");
    EXPECT_EQ(m_table->GetName(ENTRY_NAME_IP, L"192.168.0.1"), L"imported");
    EXPECT_EQ(m_table->GetName(ENTRY_NAME_IP, L"192.168.0.2"), L"");
    EXPECT_EQ(m_frame->GetList(ENTRY_NAME_IP)->GetItemCount(), long(kMaxNameEntries)) << "reloaded";
}

// An import used to store names the editor refuses, and to read a file of any size
// on the window's thread.
TEST_F(NameTableFrameTest, ImportRefusesWhatTheEditorRefusesAndFilesFarTooLarge) {
    const size_t before = m_table->GetEntries(ENTRY_NAME_IP).size();
    NameTableLocal file;
    ASSERT_EQ(file.AddEntry(ENTRY_NAME_IP, {L"192.168.7.1", std::wstring(201, L'n'), 0}, false), RESULT_OK);
    ASSERT_EQ(file.AddEntry(ENTRY_NAME_IP, {L"192.168.7.2", L"\u202etxt.exe", 0}, false), RESULT_OK);
    ASSERT_EQ(file.AddEntry(ENTRY_NAME_IP, {L"192.168.7.3", L"printer", 0}, false), RESULT_OK);
    // What phones and Japanese keyboards type, which the import refused: taken.
    const std::wstring kTaken[] = {
        L"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F fans",
        L"\u2615\ufe0e bar",
        L"\u845b\U000E0100\u98fe",
    };
    for (size_t i = 0; i < std::size(kTaken); ++i) {
        ASSERT_EQ(file.AddEntry(ENTRY_NAME_IP, {L"192.168.8." + std::to_wstring(i + 1), kTaken[i], 0}, false),
                  RESULT_OK);
    }
    const std::string path = guitest::TestHome() + "mixed.ntab";
    ASSERT_TRUE(file.Save(path));
    wxString message;
    wxTEST_DIALOG(m_frame->ImportFrom(path), guitest::MessageAnswer(&message));
    EXPECT_TRUE(message.StartsWith("2 entries of the file were refused: their editor would not take them"))
        << message;
    // Each refused entry named, with the character and its position where that is why,
    // as the start names the entries a load leaves out.
    EXPECT_TRUE(message.EndsWith(wxString::FromUTF8("\n\u2022 \"192.168.7.1\": its editor refuses it.\n\u2022 "
                                                    "\"192.168.7.2\": its editor refuses it: its name holds a "
                                                    "character that shows as nothing or moves the text (U+202E at "
                                                    "position 1).")))
        << message;
    for (size_t i = 0; i < std::size(kTaken); ++i) {
        EXPECT_EQ(m_table->GetName(ENTRY_NAME_IP, L"192.168.8." + std::to_wstring(i + 1)), kTaken[i]) << i;
    }
    EXPECT_EQ(m_table->GetName(ENTRY_NAME_IP, L"192.168.7.3"), L"printer");
    EXPECT_EQ(m_table->GetName(ENTRY_NAME_IP, L"192.168.7.1"), L"");
    EXPECT_EQ(m_table->GetName(ENTRY_NAME_IP, L"192.168.7.2"), L"");
    EXPECT_EQ(m_frame->GetList(ENTRY_NAME_IP)->GetItemCount(), long(before + 1 + std::size(kTaken)));

    const std::string huge = guitest::TestHome() + "huge.ntab";
    {
        wxFile out(huge, wxFile::write);
        ASSERT_TRUE(out.SeekEnd(0) != wxInvalidOffset);
        ASSERT_TRUE(out.Seek(wxFileOffset(kMaxNameImportBytes)) != wxInvalidOffset);
        ASSERT_TRUE(out.Write(" ", 1));  // sparse: one byte past the limit
    }
    m_table->SetNeedSave(false);
    message.clear();
    wxTEST_DIALOG(m_frame->ImportFrom(huge), guitest::MessageAnswer(&message));
    EXPECT_TRUE(message.StartsWith("Import name table failed!\n\n")) << message;
    EXPECT_TRUE(message.Contains("huge.ntab\" is too large to import: 33,554,433 bytes") ||
                message.Contains("huge.ntab\" is too large to import: 33554433 bytes"))
        << message;
    EXPECT_FALSE(m_table->IsNeedSave());
    EXPECT_EQ(m_frame->GetList(ENTRY_NAME_IP)->GetItemCount(), long(before + 1 + std::size(kTaken)));
}

// The progress dialog an import shows now, if any.
ProgressPanel* ImportProgressDialog() {
    for (wxWindow* top : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<ProgressPanel*>(top); dialog != nullptr && !top->IsBeingDeleted()) {
            return dialog;
        }
    }
    return nullptr;
}

// Presses the import dialog's Cancel from the window's thread once that thread has
// handled the worker's progress at two values within the file. It looks at each
// report before the executor does, so the dialog it presses in is the import's,
// still up, whatever the machine's speed: a timer would race the worker, and lose
// on a loaded machine (the import then ended whole and showed its box).
class CancelAtSecondReport : public wxEventFilter {
public:
    CancelAtSecondReport() { wxEvtHandler::AddFilter(this); }
    ~CancelAtSecondReport() override { wxEvtHandler::RemoveFilter(this); }

    std::set<int> seen;
    int valueAtCancel = -1;
    wxString message;
    wxString shot;

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != EVT_JOB_PROGRESS) {
            return Event_Skip;
        }
        const int value = static_cast<wxThreadEvent&>(event).GetInt();
        if (m_inside) {
            // The job's end would close the dialog under the picture: the executor
            // closes it anyway once its wait is over.
            return value == -1 ? Event_Processed : Event_Skip;
        }
        ProgressPanel* dialog = ImportProgressDialog();
        auto* cancel = dialog != nullptr ? dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)) : nullptr;
        if (valueAtCancel >= 0 || cancel == nullptr || value <= 0 || value >= 100) {
            return Event_Skip;
        }
        seen.insert(value);
        message = dialog->GetMessage();
        // The picture waits for the dialog on screen, handling events meanwhile: the
        // reports handled then are the executor's alone.
        m_inside = true;
        if (seen.size() == 1) {
            shot = guitest::SaveScreenshot(dialog, "options_name_table_import_progress");
        } else {
            wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
            press.SetEventObject(cancel);
            cancel->GetEventHandler()->ProcessEvent(press);
            if (dialog->WasCancelled()) {
                valueAtCancel = value;
            }
        }
        m_inside = false;
        return Event_Skip;
    }

private:
    bool m_inside = false;
};

// A file just under the import limit froze the window while it parsed: no repaint,
// clicks lost. It is read on a worker thread now (that Cancel stops a running job
// mid-way is the executor's own test): the window's thread handles the parse's
// progress, Cancel pressed in the middle leaves the stored table byte for byte and
// shows no box. The dialog names the file also when its name is not UTF-8 (it
// named nothing then).
TEST_F(NameTableFrameTest, ANearLimitImportLeavesTheWindowAnsweringAndCancelKeepsTheTable) {
    ASSERT_EQ(m_table->AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0}, false), RESULT_OK);
    m_frame->GetList(ENTRY_NAME_IP)->Reload();
    const std::string stored = guitest::TestHome() + "nametable-before.xml";
    ASSERT_TRUE(m_table->Save(stored));
    m_table->SetNeedSave(false);

    // Read whole, the file would rename the gateway; the entries after it fill it to
    // just under the limit.
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
        "<name_table class_id=\"0\" tracking_level=\"1\" version=\"0\" object_id=\"_0\">\n"
        "<m_phyEntryTable><count>0</count><item_version>0</item_version></m_phyEntryTable>\n"
        "<m_ipEntryTable><count>";
    const std::string first =
        "</count><item_version>0</item_version>\n"
        "<item class_id=\"1\" tracking_level=\"0\" version=\"0\"><item.entry>10.0.0.1</item.entry>"
        "<item.name>imported</item.name><item.color>0</item.color></item>\n";
    const std::string end = "</m_ipEntryTable>\n</name_table>\n</boost_serialization>\n";
    // The rest is entries of names as long as a name may be, to just under the limit
    // (one text longer than any field is refused before the parse begins).
    std::string entries;
    size_t count = 1;
    const std::string name(200, 'n');
    while (true) {
        const std::string item = "<item><item.entry>10." + std::to_string(count >> 16 & 255) + "." +
                                 std::to_string(count >> 8 & 255) + "." + std::to_string(count & 255) +
                                 "</item.entry><item.name>" + name + "</item.name><item.color>0</item.color></item>\n";
        if (head.size() + 16 + first.size() + entries.size() + item.size() + end.size() + 1024 >
            kMaxNameImportBytes) {
            break;
        }
        entries += item;
        ++count;
    }
    const std::string path = guitest::TestHome() + "near-limit-\xE9.ntab";  // Latin-1: not UTF-8
    {
        // The name's bytes as they are: wxFile would take the name through a conversion.
        std::ofstream out(path, std::ios::binary);
        out << head << count << first << entries << end;
        ASSERT_TRUE(out.good());
    }

    CancelAtSecondReport presser;
    {
        guitest::NoModalBox noBox;
        m_frame->ImportFrom(path);
    }
    const std::set<int>& seen = presser.seen;
    const int valueAtCancel = presser.valueAtCancel;
    const wxString& message = presser.message;
    const wxString& shot = presser.shot;

    EXPECT_GE(seen.size(), 2u) << "the window's thread saw no progress while the file was parsed";
    EXPECT_GT(valueAtCancel, 0);
    EXPECT_LT(valueAtCancel, 100) << "Cancel was not pressed in the middle of the parse";
    EXPECT_TRUE(message.Contains(L"near-limit-\\xe9.ntab")) << message;
    EXPECT_FALSE(shot.empty());
    EXPECT_FALSE(m_table->IsNeedSave());
    EXPECT_EQ(m_table->GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"gateway");
    const std::string after = guitest::TestHome() + "nametable-after.xml";
    ASSERT_TRUE(m_table->Save(after));
    wxFile before(stored), now(after);
    wxString beforeText, nowText;
    ASSERT_TRUE(before.ReadAll(&beforeText) && now.ReadAll(&nowText));
    EXPECT_EQ(beforeText, nowText);
    EXPECT_EQ(m_frame->GetList(ENTRY_NAME_IP)->GetItemCount(), 1);
    EXPECT_EQ(ImportProgressDialog(), nullptr);
}

}  // namespace
