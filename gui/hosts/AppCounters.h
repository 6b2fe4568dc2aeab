#pragma once

// The counter tables of the application views: an application's summary
// ("General" and the DNS and HTTP statistics) and one flow's endpoints, global
// figures and protocol fields. A table keeps only a pointer to its application or
// flow (not owned; application objects live as long as the engine, flow records
// until its statistics are cleared) and computes each value text when the grid
// paints the cell, so the figures are those of the moment. GUI thread only.

#include <cstdint>
#include <string>

#include "basekit/Address.h"
#include "gui/kit/GroupCounter.h"

class AppFlow;
class AppObject;
class NameResolver;

// A statistic taken to the nearest integer: the value plus 0.5, truncated; 0 for
// a negative, NaN or infinite value, the largest count above 2^64.
uint64_t NearestCount(double value);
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
    AppFlowHostCounter(const wxString& title, AppFlow* flow, NameResolver* resolver, bool server);

private:
    AppFlow* m_flow;
    NameResolver* m_resolver;
    bool m_server;
};

class AppFlowClientCounter : public AppFlowHostCounter {
public:
    AppFlowClientCounter(AppFlow* flow, NameResolver* resolver);
};

class AppFlowServerCounter : public AppFlowHostCounter {
public:
    AppFlowServerCounter(AppFlow* flow, NameResolver* resolver);
};

// Eight rows, ten for a TCP flow (decided at construction).
class AppFlowGlobalCounter : public AppCounterTable {
public:
    explicit AppFlowGlobalCounter(AppFlow* flow);
    wxString GetValue(int row) override;

private:
    AppFlow* m_flow;
};

class AppFlowDnsCounter : public AppCounterTable {
public:
    explicit AppFlowDnsCounter(AppFlow* flow);
    wxString GetValue(int row) override;

private:
    AppFlow* m_flow;
};

class AppFlowHttpCounter : public AppCounterTable {
public:
    explicit AppFlowHttpCounter(AppFlow* flow);
    wxString GetValue(int row) override;

private:
    AppFlow* m_flow;
};

class AppFlowQQCounter : public AppCounterTable {
public:
    explicit AppFlowQQCounter(AppFlow* flow);
    wxString GetValue(int row) override;

private:
    AppFlow* m_flow;
};
