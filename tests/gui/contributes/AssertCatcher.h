#pragma once

// Collects the wx debug assertions raised while it lives (instead of the default
// handler's dialog), so a test can require that a programming error is reported.

#include <wx/debug.h>
#include <wx/string.h>

#include <vector>

class AssertCatcher {
public:
    AssertCatcher() : m_previous(wxSetAssertHandler(&Handle)) { Messages().clear(); }
    ~AssertCatcher() { wxSetAssertHandler(m_previous); }
    AssertCatcher(const AssertCatcher&) = delete;
    AssertCatcher& operator=(const AssertCatcher&) = delete;

    // "condition: message" of each assertion, in order.
    static std::vector<wxString>& Messages() {
        static std::vector<wxString> messages;
        return messages;
    }

private:
    static void Handle(const wxString&, int, const wxString&, const wxString& cond, const wxString& msg) {
        Messages().push_back(cond + ": " + msg);
    }

    wxAssertHandler_t m_previous;
};
