#pragma once

// The counter tables of the application views: an application's summary
// ("General" and the DNS and HTTP statistics) and one flow's endpoints, global
// figures and protocol fields. A table keeps only a pointer to its application
// (not owned; application objects live as long as the engine) or its flow in a
// HeldFlow (flow records go when the application is reset, and the table then
// shows nothing), and computes each value text when the grid paints the cell, so
// the figures are those of the moment. GUI thread only.

#include <cstdint>
#include <string>

#include "basekit/Address.h"
#include "gui/base/RecordCursor.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/GroupCounter.h"
#include "probecore/include/AppObject.h"

class AppFlow;
class NameResolver;

// One flow as a flow view holds it: a cursor over the application's flows that
// holds that flow alone, with the application's reset generation the flow was
// read in, so At(0) gives it while the application was not reset since and null
// after. Made from the cursor the flow was read through (RecordCursor::Only), so
// it is never stamped with a generation newer than the pointer.
using HeldFlow = RecordCursor<AppFlow, AppObject>;
// flow (null: none) as a flow of no application, which is never reset (a table
// shown outside an application's flow list).
HeldFlow LoneFlow(AppFlow* flow);

// The TCP connection set-up time in ns as milliseconds with at most five decimals,
// trailing zeros dropped, the rounding carried into the whole part and no locale:
// 12345678 -> "12.34568 ms", 5999999 -> "6 ms"; all bits set -> "N/A".
wxString FormatSetupTime(uint64_t ns);
// An address from raw engine bytes: 4 IPv4, 6 MAC, 16 IPv6; the empty address for
// any other length.
Address FlowAddress(const std::string& bytes);

// A counter whose row labels come from a fixed table; level n indents a label by
// n times four spaces. A row outside the labels gives an empty value.
class AppCounterTable : public GroupCounter {
public:
    struct LabelRow {
        const char* label;  // untranslated
        int level;
    };

protected:
    AppCounterTable(const wxString& title, int firstWidth, int secondWidth, const LabelRow* rows, int count);
    bool HasRow(int row) const { return row >= 0 && row < GetLabelCount(); }
};

class AppObjCounter : public AppCounterTable {
public:
    explicit AppObjCounter(AppObject* application);
    wxString GetValue(int row) override;

private:
    AppObject* m_application;
};

class AppObjDnsCounter : public AppCounterTable {
public:
    explicit AppObjDnsCounter(AppObject* application);
    wxString GetValue(int row) override;

private:
    AppObject* m_application;
};

class AppObjHttpCounter : public AppCounterTable {
public:
    explicit AppObjHttpCounter(AppObject* application);
    wxString GetValue(int row) override;

private:
    AppObject* m_application;
};

// One endpoint of a flow: six rows, eight for a TCP flow (decided at construction).
class AppFlowHostCounter : public AppCounterTable {
public:
    wxString GetValue(int row) override;

protected:
    // server: the server's attributes, else the client's. resolver may be null
    // (the host name is then the address text).
    AppFlowHostCounter(const wxString& title, const HeldFlow& flow, NameResolver* resolver, bool server);

private:
    HeldFlow m_flow;
    NameResolver* m_resolver;
    bool m_server;
};

class AppFlowClientCounter : public AppFlowHostCounter {
public:
    AppFlowClientCounter(const HeldFlow& flow, NameResolver* resolver);
};

class AppFlowServerCounter : public AppFlowHostCounter {
public:
    AppFlowServerCounter(const HeldFlow& flow, NameResolver* resolver);
};

// Eight rows, ten for a TCP flow (decided at construction).
class AppFlowGlobalCounter : public AppCounterTable {
public:
    explicit AppFlowGlobalCounter(const HeldFlow& flow);
    wxString GetValue(int row) override;

private:
    HeldFlow m_flow;
};

class AppFlowDnsCounter : public AppCounterTable {
public:
    explicit AppFlowDnsCounter(const HeldFlow& flow);
    wxString GetValue(int row) override;

private:
    HeldFlow m_flow;
};

class AppFlowHttpCounter : public AppCounterTable {
public:
    explicit AppFlowHttpCounter(const HeldFlow& flow);
    wxString GetValue(int row) override;

private:
    HeldFlow m_flow;
};

class AppFlowQQCounter : public AppCounterTable {
public:
    explicit AppFlowQQCounter(const HeldFlow& flow);
    wxString GetValue(int row) override;

private:
    HeldFlow m_flow;
};
