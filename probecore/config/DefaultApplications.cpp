/*
 * Turns a constant table of built-in applications into DefaultApplication records. Build copies
 * each row, translating the description and, where the row asks for it, the name. GetAll runs
 * Build once and hands out the same vector afterwards, so the texts keep the language that was
 * active at the first call.
 */
#include "probecore/config/DefaultApplications.h"

#include <wx/intl.h>

namespace {

struct Row {
    uint16_t appType;
    const wchar_t* name;
    bool translateName;
    const char* description;  // translated
    bool baseOnPort;
    uint16_t value;  // baseOnPort: the transport mask; else the smell count
    const char* ports;
};

constexpr Row kRows[] = {
    {APP_HTTP, L"HTTP", false, "World Wide Web", true, TRANSPORT_TCP, "80,8080"},
    {APP_QQ, L"QQ", false, "Tencent IM", true, TRANSPORT_UDP, "8000"},
    {APP_DNS, L"DNS", false, "Name Resolution", true, TRANSPORT_UDP, "53"},
    {APP_POP3, L"POP3", false, "Incoming Mail", true, TRANSPORT_TCP, "109-110"},
    {APP_SMTP, L"SMTP", false, "Outgoing Mail", true, TRANSPORT_TCP, "25"},
    {APP_OTHERS, L"Others", true, "Unclassified", true, TRANSPORT_BOTH, "0"},
};

constexpr uint16_t kDefaultSmellCount = 5;

// The meaning of a row's value depends on baseOnPort. The HTTP row gives transType TRANSPORT_TCP
// and smellCount 5; a row with baseOnPort false would give TRANSPORT_BOTH and its value as
// smellCount.
std::vector<DefaultApplication> Build() {
    std::vector<DefaultApplication> rows;
    for (const Row& row : kRows) {
        DefaultApplication app;
        app.appType = row.appType;
        app.name = row.translateName ? wxGetTranslation(row.name).ToStdWstring() : row.name;
        app.description = wxGetTranslation(row.description).ToStdWstring();
        app.baseOnPort = row.baseOnPort;
        app.transType = row.baseOnPort ? row.value : uint16_t(TRANSPORT_BOTH);
        app.smellCount = row.baseOnPort ? kDefaultSmellCount : row.value;
        app.ports = row.ports;
        rows.push_back(std::move(app));
    }
    return rows;
}

}  // namespace

const std::vector<DefaultApplication>& DefaultApplications::GetAll() {
    static const std::vector<DefaultApplication> rows = Build();
    return rows;
}
