#pragma once

// Lets the tests print colours as (red, green, blue) in their failure messages.

#include <wx/colour.h>

#include <ostream>

inline void PrintTo(const wxColour& c, std::ostream* os) {
    if (!c.IsOk()) {
        *os << "(invalid colour)";
        return;
    }
    *os << "(" << int(c.Red()) << ", " << int(c.Green()) << ", " << int(c.Blue()) << ")";
}
