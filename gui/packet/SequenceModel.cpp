/*
 * Keeps one attribute for messages and one for plain cells; the message one spans all message
 * columns, so a row's arrow is drawn as a single cell.
 */
#include "gui/packet/SequenceModel.h"

#include "gui/packet/MessageRenderer.h"

SequenceModel::SequenceModel(int firstMessageColumn, int messageColumnCount)
    : m_firstMessageColumn(firstMessageColumn),
      m_messageColumnCount(messageColumnCount),
      m_messageAttr(new wxGridCellAttr),
      m_plainAttr(new wxGridCellAttr) {
    m_messageAttr->SetRenderer(new MessageRenderer(this));
    m_messageAttr->SetSize(1, messageColumnCount);
    m_messageAttr->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    m_plainAttr->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
}

SequenceModel::~SequenceModel() {
    m_messageAttr->DecRef();
    m_plainAttr->DecRef();
}

wxGridCellAttr* SequenceModel::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) {
    // The grid releases the attribute it gets; handing out a clone leaves the held reference for
    // the destructor.
    return (col == m_firstMessageColumn ? m_messageAttr : m_plainAttr)->Clone();
}
