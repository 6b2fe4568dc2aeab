#pragma once

// One column of the tree list control: title, width, alignment, image, whether it
// is shown and whether its cells can be edited in place. Copied by value into the
// header, which owns the copies.

#include <wx/object.h>
#include <wx/string.h>

namespace treelist {

class wxTreeListColumnInfo : public wxObject {
public:
    // alignment: 0 left, wxALIGN_RIGHT or wxALIGN_CENTRE; anything else draws left.
    explicit wxTreeListColumnInfo(const wxString& text = wxEmptyString, int width = 100, int alignment = 0,
                                  int image = -1, bool shown = true, bool editable = false)
        : m_text(text), m_width(width), m_alignment(alignment), m_image(image), m_selectedImage(-1),
          m_shown(shown), m_editable(editable) {}
    wxTreeListColumnInfo(const wxTreeListColumnInfo& other) = default;
    wxTreeListColumnInfo& operator=(const wxTreeListColumnInfo& other) = default;

    const wxString& GetText() const { return m_text; }
    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int GetAlignment() const { return m_alignment; }
    int GetImage() const { return m_image; }
    int GetSelectedImage() const { return m_selectedImage; }
    bool IsShown() const { return m_shown; }
    bool IsEditable() const { return m_editable; }

private:
    wxString m_text;
    int m_width;
    int m_alignment;
    int m_image;
    int m_selectedImage;
    bool m_shown;
    bool m_editable;
};

// What the header answers for a column index it does not have.
extern const wxTreeListColumnInfo wxInvalidTreeListColumnInfo;

}  // namespace treelist
