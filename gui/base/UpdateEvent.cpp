/*
 * Carries a page update and its optional details to the views as a copyable wxWidgets event, where
 * Clone simply runs the copy constructor.
 */
#include "gui/base/UpdateEvent.h"

#include "probecore/include/FilterData.h"

// wxEVT_PAGE_UPDATE is defined in the kit (gui/kit/PageUpdateEvent.cpp).

UpdateEvent::UpdateEvent(int reason)
    : wxEvent(0, wxEVT_PAGE_UPDATE), m_reason(reason), m_address(Address::NONE, "E") {}

// Each event deletes its own filter, so a copied pointer would be freed twice; m_flow is not owned
// and is shared.
UpdateEvent::UpdateEvent(const UpdateEvent& other)
    : wxEvent(other),
      m_reason(other.m_reason),
      m_action(other.m_action),
      m_caption(other.m_caption),
      m_flow(other.m_flow),
      m_packetIndex(other.m_packetIndex),
      m_filter(other.m_filter ? other.m_filter->Clone() : nullptr),
      m_address(other.m_address),
      m_layer(other.m_layer) {}

UpdateEvent::~UpdateEvent() {
    delete m_filter;
}

void UpdateEvent::SetAction(int action, const wxString& caption) {
    m_action = action;
    m_caption = caption;
}

wxEvent* UpdateEvent::Clone() const {
    return new UpdateEvent(*this);
}
