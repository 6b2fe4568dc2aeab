/*
 * Packs and unpacks colour channels by shifting: the stored value 0x00FF8000 gives red 255, green
 * 128, blue 0 through the RGB pair, and red 0, green 128, blue 255 through the BGR pair.
 */
#include "gui/kit/StoredColour.h"

namespace {

unsigned char Byte(uint32_t value, int shift) {
    return static_cast<unsigned char>(value >> shift & 0xFF);
}

}  // namespace

wxColour ColourFromRGB(uint32_t rgb) {
    return wxColour(Byte(rgb, 16), Byte(rgb, 8), Byte(rgb, 0), wxALPHA_OPAQUE);
}

uint32_t RGBFromColour(const wxColour& colour) {
    return uint32_t(colour.Red()) << 16 | uint32_t(colour.Green()) << 8 | colour.Blue();
}

wxColour ColourFromBGR(uint32_t bgr) {
    return wxColour(Byte(bgr, 0), Byte(bgr, 8), Byte(bgr, 16), wxALPHA_OPAQUE);
}

uint32_t BGRFromColour(const wxColour& colour) {
    return uint32_t(colour.Blue()) << 16 | uint32_t(colour.Green()) << 8 | colour.Red();
}
