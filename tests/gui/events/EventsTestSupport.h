#pragma once

// What the event manager tests share: the real configuration of the test's folder
// with the filter folder's rule editor installed, packet events made in code, and
// answering the dialogs the commands open.

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/events/EventFrame.h"
#include "gui/events/EventListModel.h"
#include "gui/events/PktEventDlg.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IPktEventConfig.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/include/RuleData.h"
#include "tests/gui/support/GuiTestKit.h"

namespace eventtest {

// The filter folder's dialogs behind the seam, as the program installs them.
inline void InstallFilterDialogs() {
    RegisterFilterViews(ViewRegistry::Instance());
}

inline RuleData* PortRule(const std::string& ports) {
    auto* rule = new RuleDataPort();
    rule->SetPorts1(PORT_LIST, ports);
    return rule;
}

inline PacketEvent Event(const std::wstring& name, bool enable = true, uint32_t severity = 1) {
    PacketEvent event;
    event.name = name;
    event.enable = enable;
    event.severity = severity;
    event.rules.push_back(PortRule("53"));
    return event;
}

inline IPktEventConfig& Events() {
    return *GetConfigManager()->GetPktEventConfig();
}

// The names of events (rows or a configuration's list), in their order.
template <class Event>
std::vector<std::wstring> NamesOf(const std::vector<Event*>& events) {
    std::vector<std::wstring> names;
    for (const Event* event : events) {
        names.push_back(event->name);
    }
    return names;
}

inline std::vector<std::wstring> StoredNames() {
    return NamesOf(Events().GetEvents());
}

// Answers every message box shown while it lives with OK, without showing it,
// and keeps its text. Registered after other hooks, it sees the dialogs first.
class MessageCatcher : public wxModalDialogHook {
public:
    MessageCatcher() { Register(); }
    ~MessageCatcher() override { Unregister(); }
    std::vector<wxString> messages;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<MessageDialogEx*>(dialog)) {
            messages.push_back(box->GetMessage());
            return wxID_OK;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// Answers each event editor (Dialog) that opens with the next of answers (run
// from inside its modal loop; each must end the dialog); message boxes shown
// meanwhile (native) are answered OK and their texts kept (Messages).
template <class Dialog>
class EditorAnswersOf {
public:
    // other: answers the other dialogs (the action dialog the editor opens).
    explicit EditorAnswersOf(std::vector<std::function<void(Dialog&)>> answers,
                           std::function<void(wxDialog&)> other = {})
        : m_answers(std::move(answers)),
          m_other(std::move(other)),
          m_hook([this](wxDialog& dialog) {
              auto* editor = dynamic_cast<Dialog*>(&dialog);
              if (editor == nullptr && m_other) {
                  m_other(dialog);
                  return;
              }
              if (editor == nullptr || m_next >= m_answers.size()) {
                  ADD_FAILURE() << "unexpected dialog " << dialog.GetTitle();
                  dialog.EndModal(wxID_CANCEL);
                  return;
              }
              titles.push_back(editor->GetTitle());
              m_answers[m_next++](*editor);
          }) {}
    size_t Used() const { return m_next; }
    const std::vector<wxString>& Messages() const { return m_messages.messages; }
    std::vector<wxString> titles;

private:
    std::vector<std::function<void(Dialog&)>> m_answers;
    std::function<void(wxDialog&)> m_other;
    size_t m_next = 0;
    guitest::ModalAnswer m_hook;
    MessageCatcher m_messages;
};
using EditorAnswers = EditorAnswersOf<PktEventDlg>;

// The event manager over a test frame with the test's own configuration, opened
// on one page by Open; the commands as the toolbar sends them.
class ManagerTest : public ::testing::Test {
protected:
    ~ManagerTest() override {
        if (m_window) {
            m_window->Destroy();
            guitest::Settle();
        }
    }
    void Open(EventFrame::Page page) {
        InstallFilterDialogs();
        m_page = page;
        m_window = EventFrame::Show(m_frame.get());
        guitest::PumpUntil([&] { return m_window->IsShownOnScreen(); });
        m_window->GetNotebook()->SetSelection(page);
    }
    DataViewCtrlEx* List() const { return m_window->GetList(m_page); }
    void Select(const std::vector<unsigned>& rows) {
        wxDataViewItemArray items;
        for (unsigned row : rows) {
            items.push_back(m_window->GetModel(m_page)->GetItem(row));
        }
        List()->SetSelections(items);
    }
    bool Enabled(int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(m_window->GetEditToolBar());
        m_window->GetEditToolBar()->GetEventHandler()->ProcessEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_window);
        m_window->GetEventHandler()->ProcessEvent(event);
    }
    guitest::TestConfig m_config;
    guitest::TestFrame m_frame{wxSize(900, 650)};
    wxWeakRef<EventFrame> m_window;
    EventFrame::Page m_page = EventFrame::PAGE_PACKET;
};

}  // namespace eventtest
