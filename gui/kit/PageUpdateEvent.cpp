/*
 * Holds the single definition of the page update event type.
 */
#include "gui/kit/PageUpdateEvent.h"

wxDEFINE_EVENT(wxEVT_PAGE_UPDATE, UpdateEvent);
