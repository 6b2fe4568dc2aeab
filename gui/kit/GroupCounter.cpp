/*
 * Stores the title and widths; the label list starts empty for subclasses.
 */
#include "gui/kit/GroupCounter.h"

GroupCounter::GroupCounter(const wxString& title, int firstWidth, int secondWidth)
    : m_title(title), m_firstWidth(firstWidth), m_secondWidth(secondWidth) {}

GroupCounter::~GroupCounter() = default;
