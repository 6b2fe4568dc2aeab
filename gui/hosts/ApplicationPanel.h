#pragma once

// The page of every application item of the application layer: a "Summary" tab
// with the application's counter tables, a "Flows" tab with its flows, and the
// extra tabs its factory offers ("Resolved Addresses", "Visited Pages", "QQ
// Accounts"). One panel per layer, re-targeted to the selected application; the
// tab in front stays in front when the next application has it. Every page update
// goes to all tabs, shown or not. GUI thread only.

#include <wx/panel.h>

class AppFlowPanel;
class AppGuiObject;
class AppObject;
class GroupTable;
class Notebook;
class PageContext;
class UpdateEvent;

class ApplicationPanel : public wxPanel {
public:
    // page: not owned, outlives the panel; may be null.
    ApplicationPanel(wxWindow* parent, PageContext* page);

    // Shows application with factory's counters and pages (neither owned);
    // nothing when it is the application shown.
    void ShowApplication(AppGuiObject* factory, AppObject* application);

    AppObject* GetApplication() const { return m_application; }
    Notebook* GetNotebook() const { return m_notebook; }
    GroupTable* GetSummary() const { return m_summary; }
    AppFlowPanel* GetFlowPanel() const { return m_flows; }

private:
    void CreateControls();
    void OnUpdate(UpdateEvent& event);

    PageContext* m_page;
    Notebook* m_notebook = nullptr;
    GroupTable* m_summary = nullptr;
    AppFlowPanel* m_flows = nullptr;
    AppObject* m_application = nullptr;
};
