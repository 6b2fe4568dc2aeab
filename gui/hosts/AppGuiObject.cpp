/*
 * Turns an application or a flow into the counter tables and extra pages shown for it. The DNS,
 * HTTP and QQ overrides call the base version first and then append their own entry, so the shared
 * tables come first and the special one last. Factories keep no data about what they are asked
 * for; their only state is the resolver pointer handed out by the registry, which builds all
 * factories in its constructor and then only looks them up.
 */
#include "gui/hosts/AppGuiObject.h"

#include <wx/intl.h>

#include "gui/base/BitmapCache.h"
#include "gui/base/EmbeddedViews.h"
#include "gui/hosts/AddressListCtrl.h"
#include "gui/hosts/AppCounters.h"
#include "gui/hosts/HttpPageGrid.h"
#include "probecore/include/IVaEngine.h"

namespace {

// The DNS and HTTP summaries show "General" narrower, beside their own table.
void NarrowGeneral(std::vector<GroupCounter*>& counters) {
    // Touches every counter already in the vector, so callers run it after the base call and
    // before adding their own table, which keeps its own widths.
    for (GroupCounter* counter : counters) {
        counter->SetWidths(200, 180);
    }
}

}  // namespace

AppGuiPage AppGuiObject::MakePage(const wxString& title, wxWindow* page, const char* bitmap) {
    // Only a null pointer selects the default icon; an empty string is looked up as it stands.
    const wxBitmap* icon = BitmapCache::Instance()->GetBitmap(bitmap != nullptr ? bitmap : "information.png");
    // A bitmap the cache cannot deliver leaves the page with wxNullBitmap instead of dereferencing
    // null.
    return AppGuiPage{title, page, icon != nullptr ? *icon : wxNullBitmap};
}

// Adds nothing, yet the overrides call it, so a page added here would come first for every
// application.
void AppGuiObject::CreateAppPages(AppObject*, wxWindow*, std::vector<AppGuiPage>&) {}

void AppGuiObject::CreateFlowPages(AppFlow*, wxWindow*, std::vector<AppGuiPage>&) {}

void AppGuiObject::CreateAppCounters(AppObject* application, std::vector<GroupCounter*>& out) {
    out.push_back(new AppObjCounter(application));
}

void AppGuiObject::CreateFlowCounters(const HeldFlow& flow, std::vector<GroupCounter*>& out) {
    // The resolver is null when the registry was made without an engine, so both tables must
    // accept null.
    out.push_back(new AppFlowClientCounter(flow, m_resolver));
    out.push_back(new AppFlowServerCounter(flow, m_resolver));
    out.push_back(new AppFlowGlobalCounter(flow));
}

void AppGuiObjDns::CreateAppPages(AppObject* application, wxWindow* parent, std::vector<AppGuiPage>& out) {
    AppGuiObject::CreateAppPages(application, parent, out);
    out.push_back(MakePage(_("Resolved Addresses"), new AddressListCtrl(parent, application, wxID_ANY),
                           "addrbook_16.png"));
}

void AppGuiObjDns::CreateAppCounters(AppObject* application, std::vector<GroupCounter*>& out) {
    AppGuiObject::CreateAppCounters(application, out);
    NarrowGeneral(out);
    out.push_back(new AppObjDnsCounter(application));
}

void AppGuiObjDns::CreateFlowCounters(const HeldFlow& flow, std::vector<GroupCounter*>& out) {
    AppGuiObject::CreateFlowCounters(flow, out);
    out.push_back(new AppFlowDnsCounter(flow));
}

void AppGuiObjHttp::CreateAppPages(AppObject* application, wxWindow* parent, std::vector<AppGuiPage>& out) {
    AppGuiObject::CreateAppPages(application, parent, out);
    out.push_back(
        MakePage(_("Visited Pages"), new HttpPageGrid(parent, application, wxID_ANY), "world_link.png"));
}

void AppGuiObjHttp::CreateAppCounters(AppObject* application, std::vector<GroupCounter*>& out) {
    AppGuiObject::CreateAppCounters(application, out);
    NarrowGeneral(out);
    out.push_back(new AppObjHttpCounter(application));
}

void AppGuiObjHttp::CreateFlowCounters(const HeldFlow& flow, std::vector<GroupCounter*>& out) {
    AppGuiObject::CreateFlowCounters(flow, out);
    out.push_back(new AppFlowHttpCounter(flow));
}

void AppGuiObjQQ::CreateAppPages(AppObject* application, wxWindow* parent, std::vector<AppGuiPage>& out) {
    AppGuiObject::CreateAppPages(application, parent, out);
    // The view may be null, and then no tab is added.
    if (wxWindow* accounts = EmbeddedViews::MakeQQAccounts(parent, application, wxID_ANY)) {
        out.push_back(MakePage(_("QQ Accounts"), accounts, nullptr));
    }
}

void AppGuiObjQQ::CreateFlowCounters(const HeldFlow& flow, std::vector<GroupCounter*>& out) {
    AppGuiObject::CreateFlowCounters(flow, out);
    out.push_back(new AppFlowQQCounter(flow));
}

AppGuiObjectRegistry::AppGuiObjectRegistry(IVaEngine* engine)
    : m_resolver(engine != nullptr ? engine->GetNameResolver() : nullptr) {
    // Keys compare case-sensitively: "DNS" finds this factory, "dns" gets the default one.
    m_objects["DNS"] = std::make_unique<AppGuiObjDns>(m_resolver);
    m_objects["HTTP"] = std::make_unique<AppGuiObjHttp>(m_resolver);
    m_objects["QQ"] = std::make_unique<AppGuiObjQQ>(m_resolver);
    m_default = std::make_unique<AppGuiObject>(m_resolver);
}

AppGuiObjectRegistry::~AppGuiObjectRegistry() = default;

AppGuiObject* AppGuiObjectRegistry::Get(const wxString& name) const {
    const auto found = m_objects.find(name);
    // The pointer is borrowed from the registry and must not be kept longer than it.
    return found != m_objects.end() ? found->second.get() : m_default.get();
}
