/*
 * Sends an event by mail, with a subject the user sets and a fixed body. DoAction has
 * FormatEventLog fill both, then hands the message to an SmtpSession that lives for that one call.
 * The settings are kept as wide strings and turned into UTF-8 only where the session, the message
 * or the log takes them.
 */
#include "probecore/include/ActionEmail.h"

#include <wx/intl.h>

#include "basekit/text/DisplayText.h"
#include "basekit/VaeLogger.h"
#include "probecore/engine/ActionArchive.h"
#include "probecore/engine/MailMessage.h"
#include "probecore/engine/SmtpSession.h"
#include "probecore/include/EventLog.h"

// The quoted key is what an archive stores to tell which subclass a base pointer holds, so
// changing it changes the file format.
BOOST_CLASS_EXPORT_KEY2(ActionEmail, "ActionEmail")
BOOST_CLASS_EXPORT_IMPLEMENT(ActionEmail)

wxString ActionEmail::GetDescription() const {
    return _("Mail to") + L": " + m_receiver;
}

ActionBase* ActionEmail::Clone() const {
    return new ActionEmail(*this);
}

namespace {

constexpr uint16_t kSmtpPort = 25;

// Built on the first call and shared afterwards. Its percent letters are those FormatEventLog
// knows, so a change there must be matched here.
const std::wstring& DefaultBody() {
    static const std::wstring kBody =
        L"Description: %d\r\nTime: %t\r\nSeverity: %s\r\nDestination host: %H\r\nDestination port: %P\r\n"
        L"Source host: %h\r\nSource port: %p\r\nType: %T\r\nLayer: %l\r\n";
    return kBody;
}

std::string Narrow(const std::wstring& text) {
    return wxString(text).utf8_string();
}

}  // namespace

bool ActionEmail::DoAction(const EventLog* record) const {
    SmtpSession session;
    session.SetServer(Narrow(m_server), kSmtpPort);
    session.SetLogin(Narrow(m_account), Narrow(m_passward));
    // The event's name is a kept name (an import's too, checked as the editor checks
    // it): shown as typed; a text with a control or direction character (no kept
    // name) has them written out, so it can neither add lines to the mail nor
    // reorder the lines' own words in a reader.
    EventLog shown;
    // The description is rewritten in a copy, so the caller's record keeps its own text.
    if (record != nullptr) {
        shown = *record;
        shown.description = UserTextToDisplay(record->description);
    }
    // Null is passed on, not the blank copy: the mail then shows the patterns themselves, "%d" and
    // the rest, instead of made-up values.
    const EventLog* fields = record != nullptr ? &shown : nullptr;
    MailMessage message(FormatEventLog(fields, m_subject), FormatEventLog(fields, DefaultBody()), Narrow(m_sender));
    message.AddRecipient(Narrow(m_receiver));
    if (!session.Send(&message)) {
        VaeLogger::AddLineV("Mail to %s through %s failed: %s", Narrow(m_receiver).c_str(), Narrow(m_server).c_str(),
                            session.GetLastError().c_str());
        return false;
    }
    return true;
}

// A null argument leaves its field as it was, while an empty string clears it: passing only a
// subject changes the subject alone.
void ActionEmail::SetParameters(const wchar_t* server, const wchar_t* account, const wchar_t* password,
                                const wchar_t* receiver, const wchar_t* sender, const wchar_t* subject) {
    // Each row holds a reference to a member, so assigning through it in the loop sets the
    // action's own field, although the rows are const.
    const struct {
        const wchar_t* value;
        std::wstring& field;
    } kFields[] = {
        {server, m_server},     {account, m_account}, {password, m_passward},
        {receiver, m_receiver}, {sender, m_sender},   {subject, m_subject},
    };
    for (const auto& field : kFields) {
        if (field.value != nullptr) {
            field.field = field.value;
        }
    }
}

template <class Archive>
void ActionEmail::serialize(Archive& archive, unsigned /*version*/) {
    // The macros name each element after its member, so renaming a member, even m_passward, or
    // reordering these lines changes the stored format.
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(ActionBase);
    archive& BOOST_SERIALIZATION_NVP(m_server);
    archive& BOOST_SERIALIZATION_NVP(m_account);
    archive& BOOST_SERIALIZATION_NVP(m_passward);
    archive& BOOST_SERIALIZATION_NVP(m_receiver);
    archive& BOOST_SERIALIZATION_NVP(m_sender);
    archive& BOOST_SERIALIZATION_NVP(m_subject);
}
