#pragma once

#include <string>

#include "probecore/include/ActionBase.h"
#include "probecore/include/ProbeCoreExport.h"

// Mails the event to one receiver through an SMTP server on port 25 (plain SMTP,
// optional AUTH LOGIN). The password is kept and stored as the user typed it (the
// configuration files are written mode 0600).
class PROBECORE_API ActionEmail : public ActionBase {
public:
    ActionEmail() = default;
    ActionEmail(const ActionEmail&) = default;

    ActionType GetType() const override { return ACTION_EMAIL; }
    wxString GetDescription() const override;
    ActionBase* Clone() const override;
    bool NeedEventLog() const override { return true; }
    bool DoAction(const EventLog* record) const override;

    // Each field is set only when its pointer is not null. An empty account or
    // password means no login.
    void SetParameters(const wchar_t* server, const wchar_t* account, const wchar_t* password,
                       const wchar_t* receiver, const wchar_t* sender, const wchar_t* subject);
    const std::wstring& GetServer() const { return m_server; }
    const std::wstring& GetAccount() const { return m_account; }
    const std::wstring& GetPassward() const { return m_passward; }
    const std::wstring& GetReceiver() const { return m_receiver; }
    const std::wstring& GetSender() const { return m_sender; }
    // The subject template, filled from the event record when the mail is sent.
    const std::wstring& GetSubject() const { return m_subject; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    std::wstring m_server;
    std::wstring m_account;
    std::wstring m_passward;
    std::wstring m_receiver;
    std::wstring m_sender;
    std::wstring m_subject;
};
