#pragma once

// Counts the long texts the toolkit lays out: every text Pango is given to
// measure or draw (a DC's GetTextExtent and DrawText, a native control's own
// layout) of at least leastBytes bytes of UTF-8, from construction to
// destruction. One lives at a time; GUI thread.
//
// It is also the hang guard of a test about such work: past budget long texts,
// every further one is laid out as an empty text, 0 pixels wide. A loop that
// shortens a text by measuring it again and again then stops at its next
// measure, and the test fails on the count instead of hanging.

#include <cstddef>

namespace guitest {

class TextLayouts {
public:
    TextLayouts(std::size_t leastBytes, int budget);
    ~TextLayouts();
    TextLayouts(const TextLayouts&) = delete;
    TextLayouts& operator=(const TextLayouts&) = delete;

    // The long texts laid out so far, those past the budget included.
    int Count() const;
};

}  // namespace guitest
