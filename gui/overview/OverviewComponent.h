#pragma once

// The dashboard components of an overview page: the interface every component
// class implements beside its window class, and the registry of the component
// kinds (name, the pages that offer it, how to make it). GUI thread only.

#include <wx/event.h>
#include <wx/string.h>

#include <functional>
#include <vector>

#include "probecore/include/ComponentData.h"

class PageContext;
class wxMenu;
class wxWindow;

// Sent by a component whose name or stored settings changed (NotifyChanged); its
// frame retitles itself.
wxDECLARE_EVENT(EVT_COMPONENT_CHANGED, wxCommandEvent);

class ovComponent {
public:
    ovComponent() = default;
    ovComponent(const ovComponent&) = delete;
    ovComponent& operator=(const ovComponent&) = delete;
    // Deletes the data while the component still owns it.
    virtual ~ovComponent();

    // The frame's title: the registry name.
    virtual wxString GetName() const { return m_name; }
    // The component's own frame-menu entries, after the frame's; none by default.
    virtual void AppendMenuItems(wxMenu* menu);
    // New default settings of the component's kind; the caller owns them.
    virtual ComponentData* CreateDefaultData() const = 0;
    virtual wxWindow* GetWindow() = 0;
    // Whether the component takes the free width of its row.
    virtual bool IsStretchable() const { return true; }

    // The settings, made with CreateDefaultData on first need; still owned here.
    ComponentData* GetData();
    // The settings handed to the caller, who owns them from now on.
    ComponentData* DetachData();
    void SetName(const wxString& name) { m_name = name; }
    bool IsModified() const { return m_modified; }
    // A stored setting changed: marks the component modified and tells its frame.
    void NotifyChanged();

protected:
    // Called by a component class at the end of a construction that succeeded, so a
    // constructor that throws leaves data to the caller (never freed twice).
    void AdoptData(ComponentData* data) { m_data = data; }
    // A stored setting changed that the frame's title does not show.
    void MarkModified() { m_modified = true; }

private:
    ComponentData* m_data = nullptr;
    wxString m_name;
    bool m_modified = false;
};

// Makes a component as a child of parent for page from data (null: defaults). On
// success the component owns data; on failure (null) data stays the caller's.
using ComponentFactory = std::function<ovComponent*(wxWindow* parent, PageContext* page, ComponentData* data)>;

// One choice of the add dialog.
struct ComponentTypeItem {
    ComponentType type;
    wxString name;
};

class ComponentRegistry {
public:
    struct Entry {
        ComponentType type;
        wxString name;              // translated when the table was built
        ComponentFactory factory;   // empty for a kind this program cannot make yet
        int pageMask;               // PageType bits of the pages offering it
    };

    // The program's table, built on first call and never changed.
    static const ComponentRegistry& Instance();

    const Entry* Find(int type) const;
    // The component of data's kind; null (data still the caller's) when no entry
    // has the kind, the kind cannot be made, or its construction failed.
    ovComponent* Create(wxWindow* parent, PageContext* page, ComponentData* data) const;
    // The same with the component's own default data.
    ovComponent* Create(wxWindow* parent, PageContext* page, ComponentType type) const;
    // The kinds offered on a page of pageType that can be made, in table order.
    std::vector<ComponentTypeItem> List(int pageType) const;
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    ComponentRegistry();
    static ovComponent* Make(const Entry* entry, wxWindow* parent, PageContext* page, ComponentData* data);
    void Add(ComponentType type, const wxString& name, ComponentFactory factory, int pageMask);

    std::vector<Entry> m_entries;
};
