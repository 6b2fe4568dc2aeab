/*
 * Keeps the palette as plain constants and turns them into wxColour and wxString objects the first
 * time an entry is asked for. An entry is found by position alone, so the order of the constants
 * is the layout of the popup's grid.
 */
#include "gui/kit/ColourPalette.h"

#include <array>

namespace {

struct RawEntry {
    const char* name;
    unsigned char red, green, blue;
};

// Too many rows fail to compile, but too few would leave entries at the end with a null name and
// black. Index 16, for example, is row 2, column 0: "Red".
constexpr RawEntry kRaw[ColourPalette::kCount] = {
    {"Black", 0, 0, 0},           {"Brown", 153, 51, 0},           {"Olive drab", 51, 51, 0},
    {"Dark green", 0, 51, 0},     {"Dark teal", 0, 51, 102},       {"Dark blue", 0, 0, 128},
    {"Indigo", 51, 51, 153},      {"Grey 80%", 51, 51, 51},        {"Dark red", 128, 0, 0},
    {"Orange", 255, 102, 0},      {"Dark yellow", 128, 128, 0},    {"Green", 0, 128, 0},
    {"Teal", 0, 128, 128},        {"Blue", 0, 0, 255},             {"Blue-gray", 102, 102, 153},
    {"Grey 50%", 128, 128, 128},  {"Red", 255, 0, 0},              {"Light orange", 255, 153, 0},
    {"Lime green", 153, 204, 0},  {"Sea green", 51, 153, 102},     {"Aqua", 51, 204, 204},
    {"Light blue", 51, 102, 255}, {"Violet", 128, 0, 128},         {"Grey 40%", 152, 153, 153},
    {"Magenta", 255, 0, 255},     {"Gold", 255, 204, 0},           {"Yellow", 255, 255, 0},
    {"Bright green", 0, 255, 0},  {"Turquoise", 0, 255, 255},      {"Sky blue", 0, 204, 255},
    {"Plum", 153, 51, 102},       {"Grey 25%", 192, 192, 192},     {"Light pink", 255, 153, 204},
    {"Sand", 255, 205, 153},      {"Light yellow", 255, 255, 153}, {"Light green", 204, 255, 204},
    {"Light turquoise", 204, 255, 255}, {"Powder blue", 153, 204, 255}, {"Lavender", 204, 153, 255},
    {"White", 255, 255, 255},
};

}  // namespace

const ColourPaletteEntry& ColourPalette::Entry(int index) {
    // Built on the first call and kept until the program ends, so a returned reference stays
    // valid.
    static const std::array<ColourPaletteEntry, kCount> table = [] {
        std::array<ColourPaletteEntry, kCount> t;
        for (int i = 0; i < kCount; ++i) {
            t[i] = {wxColour(kRaw[i].red, kRaw[i].green, kRaw[i].blue), wxString::FromUTF8(kRaw[i].name)};
        }
        return t;
    }();
    // A negative index turns into a huge size_t, so at() throws std::out_of_range for -1 just as
    // it does for 40.
    return table.at(static_cast<size_t>(index));
}
