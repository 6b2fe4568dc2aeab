#pragma once

// What the event manager tests share: the real configuration of the test's folder
// with the filter folder's rule editor installed, packet events made in code, and
// answering the dialogs the commands open.

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/events/PktEventDlg.h"
#include "gui/kit/GuiConfig.h"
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

inline std::vector<std::wstring> StoredNames() {
    std::vector<std::wstring> names;
    for (const PacketEvent* event : Events().GetEvents()) {
        names.push_back(event->name);
    }
    return names;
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
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            messages.push_back(box->GetMessage());
            return wxID_OK;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// Answers each packet event editor that opens with the next of answers (run from
// inside its modal loop; each must end the dialog); message boxes shown meanwhile
// (native) are answered OK and their texts kept (Messages).
class EditorAnswers {
public:
    // other: answers the other dialogs (the action dialog the editor opens).
    explicit EditorAnswers(std::vector<std::function<void(PktEventDlg&)>> answers,
                           std::function<void(wxDialog&)> other = {})
        : m_answers(std::move(answers)),
          m_other(std::move(other)),
          m_hook([this](wxDialog& dialog) {
              auto* editor = dynamic_cast<PktEventDlg*>(&dialog);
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
    std::vector<std::function<void(PktEventDlg&)>> m_answers;
    std::function<void(wxDialog&)> m_other;
    size_t m_next = 0;
    guitest::ModalAnswer m_hook;
    MessageCatcher m_messages;
};

}  // namespace eventtest
