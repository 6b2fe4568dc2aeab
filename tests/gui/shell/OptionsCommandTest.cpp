// The main frame's Options command end to end: the dialog opens over the frame,
// its pages are changed and confirmed, the notice names the restart, and a trace
// file opened afterwards builds its packet list from the stored columns.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/checklst.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <filesystem>
#include <memory>

#include "gui/base/PacketColumn.h"
#include "gui/options/OptDissectDisplayPnl.h"
#include "gui/options/OptOthersPnl.h"
#include "gui/options/OptionsCommandIds.h"
#include "gui/options/OptionsDlg.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/ShellCommandIds.h"
#include "tests/CaptureReference.h"
#include "tests/gui/shell/ShellTestKit.h"

namespace {

// Returns the header texts from left to right; a control without columns gives an empty vector.
std::vector<wxString> Headers(wxListCtrl* list) {
    std::vector<wxString> headers;
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        wxListItem item;
        // GetColumn fills in only the fields named in the mask, so without this the text would
        // come back empty.
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, item);
        headers.push_back(item.GetText());
    }
    return headers;
}

TEST(OptionsCommand, ChangesReachTheNextTraceFilesPacketList) {
    ShellTestEngine engine;
    // The weak reference turns null when the frame is destroyed, which the wait at the end relies
    // on.
    wxWeakRef<MainFrame> frame = new MainFrame("Tarvine", wxDefaultPosition, wxSize(1280, 830));
    frame->Show();
    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->IsShownOnScreen(); }));
    // Column 2's title serves twice: to find the entry to untick and, later, to look for its
    // header.
    const wxString source = PacketColumn::Instance().GetColumnInfo(2)->title;

    wxString notice;
    // Has to be in place before the command is sent, because the handler opens its dialogs while
    // it runs. The callback gets each dialog in turn and tells them apart by class.
    guitest::ModalAnswer answer([&](wxDialog& dialog) {
        auto* options = dynamic_cast<OptionsDlg*>(&dialog);
        if (options == nullptr) {  // the notice of OK
            notice = guitest::TextsOf(&dialog);
            dialog.EndModal(wxID_OK);
            return;
        }
        EXPECT_EQ(options->GetParent(), frame.get());
        auto* decode = guitest::FindChild<OptDissectDisplayPnl>(options);
        ASSERT_NE(decode, nullptr);
        wxCheckListBox* columns = decode->GetColumnList();
        const int item = columns->FindString(source, true);
        ASSERT_NE(item, wxNOT_FOUND);
        columns->Check(item, false);
        // Check() changes the box without sending an event, so the one a user's click would cause
        // is sent by hand.
        wxCommandEvent toggled(wxEVT_CHECKLISTBOX, columns->GetId());
        toggled.SetEventObject(columns);
        toggled.SetInt(item);
        columns->GetEventHandler()->ProcessEvent(toggled);
        auto* others = guitest::FindChild<OptOthersPnl>(options);
        auto* files = dynamic_cast<wxSpinCtrl*>(others->FindWindow(ID_OPT_OTHERS_FILES));
        files->SetValue(6);
        // SetValue is silent too. This event carries no number, so the 6 can only be read from the
        // control itself.
        wxCommandEvent spun(wxEVT_SPINCTRL, files->GetId());
        spun.SetEventObject(files);
        files->GetEventHandler()->ProcessEvent(spun);
        guitest::PressButton(&dialog, wxID_OK);
    });
    wxCommandEvent command(wxEVT_MENU, ID_OPTIONS);
    // ProcessEvent returns after the handler has run, so the checks below can follow without
    // pumping.
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(answer.Count(), 2) << "the dialog and its notice";
    EXPECT_TRUE(notice.Contains("Your changes will take effect the next time you start Tarvine.")) << notice;
    EXPECT_EQ(ShellTestEngine::General().GetMaxTraceFiles(), 6);

    frame->OpenTraceFile(std::filesystem::canonical(capturetest::CapturePath("dns.pcap")).string());
    ASSERT_EQ(frame->GetNotebook()->GetPageCount(), 2u);
    auto* list = guitest::FindChild<PacketListCtrl>(frame->GetNotebook()->GetPage(1));
    ASSERT_NE(list, nullptr);
    const std::vector<wxString> headers = Headers(list);
    EXPECT_EQ(std::count(headers.begin(), headers.end(), source), 0) << "the unticked column is not built";
    // The control for the check above: column 3, left ticked, appears once, so the 0 does not come
    // from a list without columns.
    EXPECT_EQ(std::count(headers.begin(), headers.end(), PacketColumn::Instance().GetColumnInfo(3)->title),
              1);

    // Closing only schedules the frame's destruction; the event loop must run until the reference
    // is null, while the engine still exists.
    frame->Close();
    guitest::PumpUntil([&] { return !frame; });
}

}  // namespace
