/*
 * Stands in for Pango's pango_layout_set_text and, while a TextLayouts lives, counts the long
 * texts and blanks those past the budget. The object itself holds nothing; its state is in
 * file-wide variables.
 */
#include "tests/gui/support/TextLayouts.h"

#include <dlfcn.h>
#include <pango/pango-layout.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<int> g_longTexts{0};
std::size_t g_leastBytes = 0;
int g_budget = 0;

}  // namespace

// Every text the toolkit lays out passes here before Pango's own function (this
// program's definition comes first in the dynamic lookup).
extern "C" __attribute__((visibility("default"))) void pango_layout_set_text(PangoLayout* layout, const char* text, int length) {
    using SetTextFn = void (*)(PangoLayout*, const char*, int);
    static const auto pango = reinterpret_cast<SetTextFn>(dlsym(RTLD_NEXT, "pango_layout_set_text"));
    if (g_counting.load() && text != nullptr) {
        const std::size_t bytes = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
        // fetch_add gives the count before this text: with a budget of 2, the first two long texts
        // see 0 and 1 and pass, the third sees 2 and is blanked.
        if (bytes >= g_leastBytes && g_longTexts.fetch_add(1) >= g_budget) {
            pango(layout, "", 0);
            return;
        }
    }
    pango(layout, text, length);
}

namespace guitest {

TextLayouts::TextLayouts(std::size_t leastBytes, int budget) {
    g_leastBytes = leastBytes;
    g_budget = budget;
    g_longTexts = 0;
    // Set last, so that no text is counted against the old limits.
    g_counting = true;
}

TextLayouts::~TextLayouts() {
    g_counting = false;
}

int TextLayouts::Count() const {
    return g_longTexts.load();
}

}  // namespace guitest
