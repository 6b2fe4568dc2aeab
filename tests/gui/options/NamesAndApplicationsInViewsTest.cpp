// What the name table and the protocol manager change in the views of a real
// trace-file page: a name given in the name table window shows in the IP host
// list and in the flow sequence chart of the packet views, an edit renames it
// there, a name added by another window reloads the open name table, and a user
// application added through the protocol manager is classified by the next
// engine. The module root runs on the test's folder over the shared captures.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/hosts/HostPanel.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/hosts/NavTreeCtrl.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/EditToolBar.h"
#include "gui/options/NameItemEditDlg.h"
#include "gui/options/NameTableFrame.h"
#include "gui/options/ProtocolFrame.h"
#include "gui/packet/FlowSequenceModel.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/INameTable.h"
#include "probecore/include/IProtoConfig.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/StatisticId.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/TracePageFixture.h"

namespace {

class NamesAndApplicationsInViews : public guitest::TracePageFixture {
protected:
    void SetUp() override {
        StartRoot();
        RegisterOptionViews(ViewRegistry::Instance());
    }
    void TearDown() override {
        Close();
        DialogSeam::SetEditApplication(nullptr);
        StopRoot();
    }
    // Closes the name table and protocol manager windows, then the page.
    void Close() {
        for (wxWindow* window : wxTopLevelWindows) {
            if (dynamic_cast<NameTableFrame*>(window) != nullptr || dynamic_cast<ProtocolFrame*>(window) != nullptr) {
                window->Destroy();
            }
        }
        ClosePage();
    }

    // Loads and analyses a copy of a shared capture and opens its page.
    void Open(const std::string& capture) {
        ASSERT_NO_FATAL_FAILURE(LoadPage(capture));
        panel = OpenPagePanel(wxSize(1100, 640), "names");
        guitest::Settle();
    }
    HostListModel<NET_MATRIX_TRAIT>* IpHosts() {
        std::vector<wxString> path = {"IP Hosts", "Net/Transport", "Layered View"};
        page->NavigateAndUpdate(path, *std::make_unique<UpdateEvent>(0));
        guitest::Settle();
        auto* layered = dynamic_cast<LayeredPanel*>(panel->GetNotebook()->GetPage(panel->FindIndex("Layered View")));
        auto* hosts = dynamic_cast<HostPanel<NET_MATRIX_TRAIT>*>(
            layered->GetTree(LayeredPanel::LAYER_NET)->GetItemPage(1));
        return hosts != nullptr ? hosts->GetHostGrid()->GetModel() : nullptr;
    }
    // The Host cell of the row of an IPv4 address a.b.c.d.
    static wxString HostCell(HostListModel<NET_MATRIX_TRAIT>* model, const char* address) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        sscanf(address, "%u.%u.%u.%u", &a, &b, &c, &d);
        const uint8_t bytes[4] = {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
        const int row = model->FindRow(Address(Address::IPV4, bytes));
        wxVariant value;
        if (row >= 0) {
            model->GetValueByRow(value, row, 0);
        }
        return row >= 0 ? value.GetString() : wxString("<no row>");
    }
    static NameTableFrame* NameTable() {
        return dynamic_cast<NameTableFrame*>(wxWindow::FindWindowByLabel("Name Table"));
    }
    // Runs the name table's command id with its editor answered by act.
    static void WithNameEditor(int id, const std::function<void(NameItemEditDlg&)>& act) {
        guitest::ModalAnswer answer([&](wxDialog& shown) { act(dynamic_cast<NameItemEditDlg&>(shown)); });
        wxCommandEvent event(wxEVT_MENU, id);
        NameTable()->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(answer.Count(), 1);
    }

    TraceFilePanel* panel = nullptr;
};

TEST_F(NamesAndApplicationsInViews, ANameFromTheNameTableShowsInTheHostListAndTheFlowChart) {
    Open("http.pcap");
    HostListModel<NET_MATRIX_TRAIT>* hosts = IpHosts();
    ASSERT_NE(hosts, nullptr);
    EXPECT_EQ(HostCell(hosts, "10.99.1.20"), "10.99.1.20");
    FlowSequenceModel flows(page.get());
    AppObject* http = engine->GetAppObj(kAppHttp);
    ASSERT_NE(http, nullptr);
    ASSERT_NE(http->GetFlow(0), nullptr);
    flows.SetFlow(http->GetFlow(0));
    EXPECT_EQ(flows.GetColLabelValue(3), "10.99.1.20");

    // Named through the window's editor on its IP page.
    DialogSeam::ShowNameTable(frame->get());
    ASSERT_NE(NameTable(), nullptr);
    NameTable()->GetNotebook()->SetSelection(1);
    WithNameEditor(ID_EDIT_ADD, [](NameItemEditDlg& dlg) {
        dlg.GetAddressCtrl()->SetValue("10.99.1.20");
        dlg.GetNameCtrl()->SetValue("web server");
        guitest::PressButton(&dlg, wxID_OK);
    });
    EXPECT_EQ(HostCell(hosts, "10.99.1.20"), "web server");
    EXPECT_EQ(HostCell(hosts, "10.99.1.10"), "10.99.1.10");
    EXPECT_EQ(flows.GetColLabelValue(3), "web server") << "the packet views' flow chart";
    EXPECT_EQ(flows.GetColLabelValue(2), "10.99.1.10");
    frame->get()->Refresh();
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "options_name_in_host_list");

    // An edit renames it everywhere at once.
    NameTableListCtrl* ip = NameTable()->GetList(ENTRY_NAME_IP);
    ip->SelectOnly(0);
    WithNameEditor(ID_EDIT_EDIT, [](NameItemEditDlg& dlg) {
        dlg.GetNameCtrl()->SetValue("www");
        guitest::PressButton(&dlg, wxID_OK);
    });
    EXPECT_EQ(HostCell(hosts, "10.99.1.20"), "www");
    EXPECT_EQ(flows.GetColLabelValue(3), "www");
}

TEST_F(NamesAndApplicationsInViews, ANameAddedByAnotherWindowReloadsTheOpenNameTable) {
    DialogSeam::ShowNameTable(nullptr);
    ASSERT_NE(NameTable(), nullptr);
    NameTableListCtrl* ip = NameTable()->GetList(ENTRY_NAME_IP);
    EXPECT_EQ(ip->GetItemCount(), 0);
    // What a host list's "Add to Name Table" does: store the entry, then tell.
    INameTable* table = GetConfigManager()->GetNameTable();
    ASSERT_EQ(table->AddEntry(ENTRY_NAME_IP, {L"10.99.1.10", L"client", 0x008000}, false), RESULT_OK);
    DialogSeam::NameTableChanged();
    ASSERT_EQ(ip->GetItemCount(), 1);
    EXPECT_EQ(ip->GetItemText(0, 1), "client");
    EXPECT_EQ(NameTable()->GetList(ENTRY_NAME_PHYSICAL)->GetItemCount(), 0);
}

TEST_F(NamesAndApplicationsInViews, AUserApplicationAddedInTheManagerIsClassifiedByTheNextEngine) {
    DialogSeam::SetEditApplication([](wxWindow*, const wxString&, ApplicationConfig& app, bool) {
        app.name = L"SSDP";
        app.description = L"Service discovery";
        app.ports = "1900";
        app.transType = 1;  // UDP
        return true;
    });
    DialogSeam::ShowProtocolManager(nullptr);
    ProtocolFrame* manager = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        manager = manager != nullptr ? manager : dynamic_cast<ProtocolFrame*>(window);
    }
    ASSERT_NE(manager, nullptr);
    wxCommandEvent add(wxEVT_MENU, ID_EDIT_ADD);
    manager->GetEventHandler()->ProcessEvent(add);
    ASSERT_EQ(GetConfigManager()->GetProtoConfig()->GetCustomerConfigs().size(), 1u);

    // Engines take the applications when the program starts: restart, then analyse.
    Close();
    GetConfigManager()->SaveAll();
    StopRoot();
    StartRoot();
    Open("ssdp.pcap");
    std::vector<ApplicationItem> apps;
    engine->GetApplicationList(apps);
    uint16_t id = 0;
    for (const ApplicationItem& item : apps) {
        id = item.name == L"SSDP" ? item.id : id;
    }
    ASSERT_NE(id, 0) << "the user application is analysed";
    AppObject* ssdp = engine->GetAppObj(id);
    ASSERT_NE(ssdp, nullptr);
    // The capture's UDP conversations on port 1900: 36 + 6 + 4 + 1 + 1 frames.
    EXPECT_EQ(ssdp->GetStatistic(AppObject::APP_PACKETS), 48.0);
}

}  // namespace
