#pragma once

// The per-application factories of the application views: for one application or
// one flow they decide which counter tables and which extra pages the application
// panel and the flow panel show. The registry picks the factory by the
// application's exact name ("DNS", "HTTP", "QQ"); every other application gets the
// default one. The caller owns everything a factory appends: counters go into a
// GroupTable, which deletes them; page windows into a notebook. GUI thread only.

#include <wx/bitmap.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

#include "gui/hosts/AppCounters.h"

class AppFlow;
class AppObject;
class GroupCounter;
class IVaEngine;
class NameResolver;
class wxWindow;

// One extra page: title (translated), window (a child of the parent given to the
// factory) and the icon of its tab.
struct AppGuiPage {
    wxString title;
    wxWindow* page = nullptr;
    wxBitmap icon;
};

class AppGuiObject {
public:
    // resolver: the engine's, not owned; may be null (no engine).
    explicit AppGuiObject(NameResolver* resolver) : m_resolver(resolver) {}
    virtual ~AppGuiObject() = default;

    virtual void CreateAppPages(AppObject* application, wxWindow* parent, std::vector<AppGuiPage>& out);
    virtual void CreateFlowPages(AppFlow* flow, wxWindow* parent, std::vector<AppGuiPage>& out);
    virtual void CreateAppCounters(AppObject* application, std::vector<GroupCounter*>& out);
    virtual void CreateFlowCounters(const HeldFlow& flow, std::vector<GroupCounter*>& out);

protected:
    // A page of title with the icon of that bitmap name ("information.png" when empty).
    static AppGuiPage MakePage(const wxString& title, wxWindow* page, const char* bitmap);

    NameResolver* m_resolver;
};

// "DNS": the "Resolved Addresses" page and the DNS statistics.
class AppGuiObjDns : public AppGuiObject {
public:
    using AppGuiObject::AppGuiObject;
    void CreateAppPages(AppObject* application, wxWindow* parent, std::vector<AppGuiPage>& out) override;
    void CreateAppCounters(AppObject* application, std::vector<GroupCounter*>& out) override;
    void CreateFlowCounters(const HeldFlow& flow, std::vector<GroupCounter*>& out) override;
};

// "HTTP": the "Visited Pages" page and the HTTP statistics.
class AppGuiObjHttp : public AppGuiObject {
public:
    using AppGuiObject::AppGuiObject;
    void CreateAppPages(AppObject* application, wxWindow* parent, std::vector<AppGuiPage>& out) override;
    void CreateAppCounters(AppObject* application, std::vector<GroupCounter*>& out) override;
    void CreateFlowCounters(const HeldFlow& flow, std::vector<GroupCounter*>& out) override;
};

// "QQ": the "QQ Accounts" page (from the packet views, when they are part of the
// program) and the QQ fields of a flow.
class AppGuiObjQQ : public AppGuiObject {
public:
    using AppGuiObject::AppGuiObject;
    void CreateAppPages(AppObject* application, wxWindow* parent, std::vector<AppGuiPage>& out) override;
    void CreateFlowCounters(const HeldFlow& flow, std::vector<GroupCounter*>& out) override;
};

class AppGuiObjectRegistry {
public:
    // engine: not owned, may be null.
    explicit AppGuiObjectRegistry(IVaEngine* engine);
    ~AppGuiObjectRegistry();

    // The object registered under exactly that name, else the default; never null.
    AppGuiObject* Get(const wxString& name) const;
    AppGuiObject* GetDefault() const { return m_default.get(); }
    NameResolver* GetResolver() const { return m_resolver; }

private:
    NameResolver* m_resolver;
    std::map<wxString, std::unique_ptr<AppGuiObject>> m_objects;
    std::unique_ptr<AppGuiObject> m_default;
};
