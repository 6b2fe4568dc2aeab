#pragma once

// Records what a virtual list model tells its views: the rows whose values it
// said changed, and resets (Reset, Cleared). Attach it to a model (the model owns it from then on)
// to check that a tick told the native view to read its shown rows again; a
// repaint alone does not make a GTK data view read its cells.

#include <wx/dataview.h>

#include <set>

namespace guitest {

class ShownRowsRecorder : public wxDataViewModelNotifier {
public:
    // Adds itself to model; owned by it, valid while the model lives.
    static ShownRowsRecorder* Attach(wxDataViewVirtualListModel* model) {
        auto* recorder = new ShownRowsRecorder(model);
        model->AddNotifier(recorder);
        return recorder;
    }

    bool ItemAdded(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemDeleted(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemChanged(const wxDataViewItem& item) override {
        changed.insert(m_list->GetRow(item));
        return true;
    }
    bool ValueChanged(const wxDataViewItem& item, unsigned int) override { return ItemChanged(item); }
    bool Cleared() override {
        ++resets;
        return true;
    }
    void Resort() override {}

    // Whether the view was told that row changed (or was reset).
    bool Told(unsigned row) const { return resets > 0 || changed.count(row) != 0; }
    void Forget() {
        changed.clear();
        resets = 0;
    }

    std::set<unsigned> changed;
    int resets = 0;

private:
    explicit ShownRowsRecorder(wxDataViewVirtualListModel* list) : m_list(list) {}
    wxDataViewVirtualListModel* m_list;
};

}  // namespace guitest
