#pragma once

// Helpers of the event configuration tests: one action of each kind with texts that
// need escaping, sample events, and one-line texts of actions and events for
// comparisons.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/string.h>

#include "probecore/include/ActionEmail.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/ActionSound.h"
#include "probecore/include/AdvEventSetting.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/include/RuleData.h"
#include "probecore/include/StatisticEvent.h"

namespace eventtest {

// Kind, severity mask and every text, joined by "|".
inline std::string Describe(const ActionBase* action) {
    if (action == nullptr) {
        return "null";
    }
    std::wstring text = std::to_wstring(action->GetType()) + L"|" + std::to_wstring(action->GetSeverity());
    if (auto* sound = dynamic_cast<const ActionSound*>(action)) {
        text += L"|" + sound->GetSoundFile();
    } else if (auto* execute = dynamic_cast<const ActionExecute*>(action)) {
        text += L"|" + execute->GetCommand() + L"|" + execute->GetArgument();
    } else if (auto* mail = dynamic_cast<const ActionEmail*>(action)) {
        for (const std::wstring* field : {&mail->GetServer(), &mail->GetAccount(), &mail->GetPassward(),
                                          &mail->GetReceiver(), &mail->GetSender(), &mail->GetSubject()}) {
            text += L"|" + *field;
        }
    }
    return wxString(text).utf8_string();
}

inline std::string Describe(const std::vector<ActionBase*>& actions) {
    std::string text;
    for (const ActionBase* action : actions) {
        text += Describe(action) + "\n";
    }
    return text;
}

inline ActionBase* MakeSound(uint32_t severity = 1) {
    auto* action = new ActionSound(L"/usr/share/sounds/alarm ü.wav");
    action->SetSeverity(severity);
    return action;
}

inline ActionBase* MakeExecute(uint32_t severity = 6) {
    auto* action = new ActionExecute(L"/usr/bin/logger", L"-t tarvine \"%d\" <%h:%p> & %T");
    action->SetSeverity(severity);
    return action;
}

inline ActionBase* MakeEmail(uint32_t severity = 15) {
    auto* action = new ActionEmail;
    action->SetParameters(L"mail.example.org", L"ops", L"p<a>ss&wörd\"'", L"noc@example.org",
                          L"probe@example.org", L"Tarvine: %T event – %d");
    action->SetSeverity(severity);
    return action;
}

// Two statistic events with every field off its default: the first with its own
// e-mail action, the second without action, disabled, with a non-ASCII name.
inline std::vector<StatisticEvent> SampleStatEvents() {
    std::vector<StatisticEvent> events(2);
    events[0].name = L"High utilization";
    events[0].severity = 4;
    events[0].actionKind = ACTION_KIND_OWN;
    events[0].SetAction(MakeEmail(0));
    events[0].statPid = {L"phy.general", 4};
    events[0].sampleType = 1;
    events[0].threshold = 80.5;
    events[0].duration = 10;
    events[1].name = L"Réinitialisations <TCP>";
    events[1].severity = 8;
    events[1].actionKind = ACTION_KIND_NONE;
    events[1].statPid = {L"net.tcp", 10};
    events[1].relation = 1;
    events[1].threshold = 0.25;
    events[1].duration = 0;
    events[1].enable = false;
    return events;
}

// Every field of a statistic event on one line.
inline std::string Describe(const StatisticEvent& event) {
    std::wostringstream text;
    text << event.name << L"|" << event.severity << L"|" << event.actionKind << L"|" << event.statPid.mod
         << L"/" << event.statPid.id << L"|" << event.sampleType << L"|" << event.relation << L"|"
         << event.threshold << L"|" << event.duration << L"|" << event.enable;
    return wxString(text.str()).utf8_string() + "|" + Describe(event.action);
}

// A rule list as "Name(summary)[children]", with "!" before negated rules.
inline std::wstring DescribeRules(const std::vector<RuleData*>& rules) {
    std::wstring text;
    for (const RuleData* rule : rules) {
        text += std::wstring(rule->IsNot() ? L"!" : L"") + rule->GetName() + L"(" + rule->GetSummary() + L")";
        if (!rule->GetChildRules().empty()) {
            text += L"[" + DescribeRules(rule->GetChildRules()) + L"]";
        }
        text += L";";
    }
    return text;
}

// Two packet events with every field off its default: the first with its own sound
// action and a nested, negated rule tree, the second without action and disabled.
inline std::vector<PacketEvent> SamplePktEvents() {
    std::vector<PacketEvent> events(2);
    events[0].name = L"Telnet from the lab ü";
    events[0].severity = 4;
    events[0].belongsTo = 1;
    events[0].actionKind = ACTION_KIND_OWN;
    events[0].SetAction(MakeSound(0));
    auto* address = new RuleDataAddress;
    address->SetAddress1(ADDRESS_IPV4, "10.1.2.3");
    address->SetDirection(PAIR_FIRST_TO_SECOND);
    auto* port = new RuleDataPort;
    port->SetPorts1(PORT_LIST, "23,2323");
    port->SetNot(true);
    address->AddChildRule(port);
    events[0].rules.push_back(address);
    events[1].name = L"Jumbo <frames>";
    events[1].severity = 2;
    events[1].belongsTo = 2;
    events[1].actionKind = ACTION_KIND_NONE;
    auto* length = new RuleDataLength;
    length->SetMinLength(1519);
    events[1].rules.push_back(length);
    events[1].enable = false;
    return events;
}

inline std::string Describe(const PacketEvent& event) {
    std::wostringstream text;
    text << event.name << L"|" << event.severity << L"|" << event.belongsTo << L"|" << event.actionKind
         << L"|" << DescribeRules(event.rules) << L"|" << event.enable;
    return wxString(text.str()).utf8_string() + "|" + Describe(event.action);
}

// Two advanced event settings: the first with its own e-mail action and two
// preferences, the second without action, disabled.
inline std::vector<AdvEventSetting> SampleAdvSettings() {
    std::vector<AdvEventSetting> settings(2);
    settings[0].eventPid = {L"app.DNS", 3};
    settings[0].severity = 4;
    settings[0].actionKind = ACTION_KIND_OWN;
    settings[0].SetAction(MakeEmail(0));
    settings[0].preferences = {{L"threshold", L"1500"}, {L"délai", L"<2.5>"}};
    settings[1].eventPid = {L"net.advanced", 1};
    settings[1].severity = 8;
    settings[1].enable = false;
    settings[1].actionKind = ACTION_KIND_NONE;
    return settings;
}

inline std::string Describe(const AdvEventSetting& setting) {
    std::wostringstream text;
    text << setting.eventPid.mod << L"/" << setting.eventPid.id << L"|" << setting.severity << L"|"
         << setting.enable << L"|" << setting.actionKind << L"|";
    for (const PreferencePair& pref : setting.preferences) {
        text << pref.name << L"=" << pref.value << L";";
    }
    return wxString(text.str()).utf8_string() + "|" + Describe(setting.action);
}

template <class Event>
std::string Describe(const std::vector<Event*>& events) {
    std::string text;
    for (const Event* event : events) {
        text += Describe(*event) + "\n";
    }
    return text;
}

}  // namespace eventtest
