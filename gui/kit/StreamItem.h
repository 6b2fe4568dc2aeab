#pragma once

// One box of a StreamCtrl's flow diagram and the owner's data attached to it.
// An item owns its data and its children; deleting it deletes its subtree.

#include <wx/string.h>

#include <list>

// Base of what an owner attaches to an item (the rule editors: one rule).
class StreamItemData {
public:
    virtual ~StreamItemData() = default;
};

class StreamItem {
public:
    StreamItem(StreamItem* parent, const wxString& title, const wxString& detail, int image, bool mark,
               StreamItemData* data)
        : title(title), detail(detail), image(image), mark(mark), data(data), parent(parent) {}
    virtual ~StreamItem() {
        delete data;
        for (StreamItem* child : children) {
            delete child;
        }
    }
    StreamItem(const StreamItem&) = delete;
    StreamItem& operator=(const StreamItem&) = delete;

    wxString GetTitle() const { return title; }
    wxString GetDetail() const { return detail; }

    wxString title;
    wxString detail;
    int image;  // index into the control's image list, -1 = none
    bool mark;  // outline and detail in red (a negated rule)
    StreamItemData* data;
    StreamItem* parent;  // null for the root
    std::list<StreamItem*> children;  // top to bottom
};
