#pragma once

// The navigator of a page panel: its levels are the pages of the panel's
// Notebook, found by their tab text. Selecting silently (notify false) sends no
// page-change event, so navigation and going back make no history entry. GUI
// thread only.

#include "gui/base/Navigator.h"

class Notebook;

class NavWithNotebook : public Navigator {
public:
    NavWithNotebook() = default;

    // The notebook driven; not owned, set right after the panel creates it.
    void SetNotebook(Notebook* notebook) { m_notebook = notebook; }
    Notebook* GetNotebook() const { return m_notebook; }

    int GetCurrentIndex() override;
    void SelectIndex(int index, bool notify) override;
    // The first page whose tab text equals name exactly, -1 when none.
    int FindIndex(const wxString& name) override;

private:
    Notebook* m_notebook = nullptr;
};
