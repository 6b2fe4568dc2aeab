// Build step: makes the program's resource archive and help book.
//
//   tarvine_makeres pictures <theme folder> <pictures.txt> <resource.bin>
//       Every line of the table becomes the entry "res/<name>": a PNG of the theme
//       icon at the given size (scaled from the nearest size the theme has), or a
//       picture drawn here ("draw:<what>"); "throbber.gif" is an animated GIF.
//   tarvine_makeres help <help folder> <tarvine.htb>
//       Zips the help project (.hhp, contents, pages) into the help book.
//
// Runs without a display: pictures are drawn into wxImage pixels (and text with the
// cairo renderer on an image). A missing theme icon fails the build instead of
// leaving a hole in the archive. The output is written to a temporary file and
// renamed over the target only when complete.

#include <wx/anidecod.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>
#include <wx/textfile.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

int Fail(const wxString& message) {
    fprintf(stderr, "tarvine_makeres: %s\n", static_cast<const char*>(message.utf8_str()));
    return 1;
}

// An RGBA image of size, every pixel transparent.
wxImage Blank(int width, int height) {
    wxImage image(width, height);
    image.SetAlpha();
    memset(image.GetAlpha(), 0, static_cast<size_t>(width) * height);
    return image;
}

// Blends colour over the pixel with the given coverage (0..1).
void Blend(wxImage& image, int x, int y, const wxColour& colour, double coverage) {
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight() || coverage <= 0) {
        return;
    }
    coverage = std::min(coverage, 1.0);
    const double below = image.GetAlpha(x, y) / 255.0;
    const double alpha = coverage + below * (1 - coverage);
    auto mix = [&](unsigned char over, unsigned char under) {
        return static_cast<unsigned char>((over * coverage + under * below * (1 - coverage)) / alpha + 0.5);
    };
    image.SetRGB(x, y, mix(colour.Red(), image.GetRed(x, y)), mix(colour.Green(), image.GetGreen(x, y)),
                 mix(colour.Blue(), image.GetBlue(x, y)));
    image.SetAlpha(x, y, static_cast<unsigned char>(alpha * 255 + 0.5));
}

// The status LED: a shaded disc with a highlight toward the top left.
wxImage DrawDot(int size, const wxColour& base) {
    wxImage image = Blank(size, size);
    const double centre = (size - 1) / 2.0;
    const double radius = size / 2.0 - 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - centre, y - centre);
            // Light falls from the top left: up to 60 % white there, darker at the rim.
            const double light = std::max(0.0, 1 - std::hypot(x - centre + 2, y - centre + 2) / radius);
            const double shade = 0.75 + 0.25 * (1 - d / radius);
            auto channel = [&](unsigned char c) {
                return static_cast<unsigned char>(std::min(255.0, c * shade + (255 - c * shade) * light * 0.6));
            };
            Blend(image, x, y, wxColour(channel(base.Red()), channel(base.Green()), channel(base.Blue())),
                  radius + 0.5 - d);
            // A thin dark rim keeps the dot visible on any background.
            const double rim = 1 - std::abs(d - radius);
            Blend(image, x, y, wxColour(base.Red() / 3, base.Green() / 3, base.Blue() / 3), rim * 0.6);
        }
    }
    return image;
}

// The close button: a cross with two-pixel strokes; under the mouse it stands on
// a light disc.
wxImage DrawClose(int size, bool light) {
    wxImage image = Blank(size, size);
    if (light) {
        const double centre = (size - 1) / 2.0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                Blend(image, x, y, wxColour(232, 96, 80), size / 2.0 - std::hypot(x - centre, y - centre));
            }
        }
    }
    const wxColour ink = light ? wxColour(255, 255, 255) : wxColour(96, 96, 96);
    for (int i = 4; i <= size - 5; ++i) {
        for (int w = 0; w < 2; ++w) {
            Blend(image, i + w, i, ink, 1);
            Blend(image, size - 1 - i - w, i, ink, 1);
        }
    }
    return image;
}

// A vertical gradient from top to bottom over the whole image.
void FillGradient(wxImage& image, const wxColour& top, const wxColour& bottom) {
    const int h = image.GetHeight();
    for (int y = 0; y < h; ++y) {
        const double t = h > 1 ? static_cast<double>(y) / (h - 1) : 0;
        auto lerp = [t](int a, int b) { return static_cast<unsigned char>(a + (b - a) * t + 0.5); };
        for (int x = 0; x < image.GetWidth(); ++x) {
            image.SetRGB(x, y, lerp(top.Red(), bottom.Red()), lerp(top.Green(), bottom.Green()),
                         lerp(top.Blue(), bottom.Blue()));
            image.SetAlpha(x, y, 255);
        }
    }
}

// Draws the texts with the cairo renderer, which needs no display; without it the
// picture keeps its graphics only.
void DrawTexts(wxImage& image, const std::function<void(wxGraphicsContext&)>& draw) {
    wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
    if (renderer == nullptr) {
        return;
    }
    wxGraphicsContext* gc = renderer->CreateContextFromImage(image);
    if (gc != nullptr) {
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        draw(*gc);
        delete gc;  // writes the drawing back into the image
    }
}

void Paste(wxImage& target, const wxImage& icon, int x, int y) {
    for (int j = 0; j < icon.GetHeight(); ++j) {
        for (int i = 0; i < icon.GetWidth(); ++i) {
            const double a = icon.HasAlpha() ? icon.GetAlpha(i, j) / 255.0 : 1.0;
            Blend(target, x + i, y + j, wxColour(icon.GetRed(i, j), icon.GetGreen(i, j), icon.GetBlue(i, j)), a);
        }
    }
}

class Theme {
public:
    explicit Theme(const wxString& root) : m_root(root) {}

    // The icon at size, scaled from the nearest larger size (else the largest).
    wxImage Icon(const wxString& source, int size) const {
        static const int kSizes[] = {16, 22, 24, 32};
        wxString best;
        int bestSize = 0;
        for (int s : kSizes) {
            const wxString path = wxString::Format("%s/%dx%d/%s.png", m_root, s, s, source);
            if (!wxFileName::FileExists(path)) {
                continue;
            }
            const bool better = bestSize == 0 || (s >= size && (bestSize < size || s < bestSize)) ||
                                (bestSize < size && s > bestSize);
            if (better) {
                best = path;
                bestSize = s;
            }
        }
        wxImage image;
        if (best.empty() || !image.LoadFile(best, wxBITMAP_TYPE_PNG)) {
            return wxImage();
        }
        if (!image.HasAlpha()) {
            image.InitAlpha();
        }
        if (bestSize != size) {
            image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
        }
        return image;
    }

    const wxString& Root() const { return m_root; }

private:
    wxString m_root;
};

wxImage DrawBanner(const Theme& theme, int width, int height, bool splash) {
    wxImage image = Blank(width, height);
    FillGradient(image, wxColour(22, 64, 112), wxColour(48, 118, 170));
    const int iconSize = splash ? 96 : 40;
    const wxImage icon = theme.Icon("places/network-workgroup", 32).Scale(iconSize, iconSize, wxIMAGE_QUALITY_BICUBIC);
    const int iconX = splash ? 36 : 12;
    Paste(image, icon, iconX, (height - iconSize) / 2);
    DrawTexts(image, [&](wxGraphicsContext& gc) {
        const double x = iconX + iconSize + (splash ? 28 : 14);
        gc.SetFont(wxFont(wxFontInfo(splash ? 34 : 18).Family(wxFONTFAMILY_SWISS).Bold()), *wxWHITE);
        double w, h, descent, leading;
        gc.GetTextExtent("Tarvine", &w, &h, &descent, &leading);
        const double titleY = splash ? height / 2.0 - h : (height - h) / 2.0 - 8;
        gc.DrawText("Tarvine", x, titleY);
        gc.SetFont(wxFont(wxFontInfo(splash ? 12 : 9).Family(wxFONTFAMILY_SWISS)), wxColour(210, 228, 245));
        gc.DrawText("Network protocol analyser and traffic monitor", x, titleY + h + (splash ? 6 : 1));
        if (splash) {
            gc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS)), wxColour(180, 205, 230));
            gc.DrawText("Starting...", x, height - 40);
        }
    });
    return image;
}

// Gives image a palette of exactly the colours it uses, false when they are more
// than 256. The quantizer's palette has the count asked for, and the entries it
// leaves unfilled would go into the GIF undefined.
bool SetExactPalette(wxImage& image) {
    wxImageHistogram histogram;
    const unsigned long count = image.ComputeHistogram(histogram);
    if (count == 0 || count > 256) {
        return false;
    }
    std::vector<unsigned char> red(count), green(count), blue(count);
    for (const auto& [key, entry] : histogram) {
        red[entry.index] = static_cast<unsigned char>(key >> 16);
        green[entry.index] = static_cast<unsigned char>(key >> 8);
        blue[entry.index] = static_cast<unsigned char>(key);
    }
    image.SetPalette(wxPalette(static_cast<int>(count), red.data(), green.data(), blue.data()));
    return true;
}

// The busy animation: the theme's spinner frames composed on white (the busy box's
// background), since GIF has no partial transparency.
bool DrawThrobber(const Theme& theme, int size, wxImageArray& frames) {
    wxImage sheet;
    const wxString path = wxString::Format("%s/%dx%d/animations/process-working.png", theme.Root(), size, size);
    if (!sheet.LoadFile(path, wxBITMAP_TYPE_PNG)) {
        return false;
    }
    for (int y = 0; y + size <= sheet.GetHeight(); y += size) {
        for (int x = 0; x + size <= sheet.GetWidth(); x += size) {
            const wxImage cell = sheet.GetSubImage(wxRect(x, y, size, size));
            wxImage frame = Blank(size, size);
            FillGradient(frame, *wxWHITE, *wxWHITE);
            Paste(frame, cell, 0, 0);
            // The first cell of the sheet is the idle picture, not a step of the turn.
            if (x == 0 && y == 0) {
                continue;
            }
            frame.ClearAlpha();
            // GIF frames hold at most 256 colours: a frame with more is quantized.
            // The default flags add twenty Windows system colours on top of the
            // count asked for, past the end of the 256-entry palette, so ask
            // without them.
            if (frame.CountColours(256) > 256) {
                wxImage reduced;
                if (!wxQuantize::Quantize(frame, reduced, 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE) ||
                    !reduced.IsOk() || reduced.GetSize() != frame.GetSize()) {
                    return false;
                }
                frame = reduced;
            }
            if (!SetExactPalette(frame)) {
                return false;
            }
            frames.Add(frame);
        }
    }
    return !frames.IsEmpty();
}

bool PngBytes(const wxImage& image, wxMemoryOutputStream& out) {
    return image.IsOk() && image.SaveFile(out, wxBITMAP_TYPE_PNG);
}

// Writes the zip through a temporary file; fill adds the entries.
int WriteZip(const wxString& target, const std::function<wxString(wxZipOutputStream&)>& fill) {
    const wxString temp = target + ".tmp";
    wxString error;
    {
        wxFFileOutputStream file(temp);
        if (!file.IsOk()) {
            return Fail("cannot write " + temp);
        }
        wxZipOutputStream zip(file);
        error = fill(zip);
        if (!zip.Close() || !file.Close()) {
            error = "cannot write " + temp;
        }
    }
    if (!error.empty()) {
        wxRemoveFile(temp);
        return Fail(error);
    }
    if (!wxRenameFile(temp, target, true)) {
        return Fail("cannot rename " + temp + " to " + target);
    }
    return 0;
}

bool AddEntry(wxZipOutputStream& zip, const wxString& name, const wxMemoryOutputStream& bytes) {
    if (!zip.PutNextEntry(name)) {
        return false;
    }
    const wxStreamBuffer* buffer = bytes.GetOutputStreamBuffer();
    zip.Write(buffer->GetBufferStart(), bytes.GetSize());
    return zip.IsOk();
}

int MakePictures(const wxString& themeRoot, const wxString& tablePath, const wxString& target) {
    const Theme theme(themeRoot);
    wxTextFile table;
    if (!table.Open(tablePath)) {
        return Fail("cannot read " + tablePath);
    }
    return WriteZip(target, [&](wxZipOutputStream& zip) -> wxString {
        for (size_t n = 0; n < table.GetLineCount(); ++n) {
            const wxString line = table.GetLine(n).Trim().Trim(false);
            if (line.empty() || line.StartsWith("#")) {
                continue;
            }
            wxArrayString fields = wxSplit(line, ' ');
            fields.erase(std::remove(fields.begin(), fields.end(), wxString()), fields.end());
            long size = 0;
            if (fields.size() != 3 || !fields[1].ToLong(&size)) {
                return wxString::Format("%s:%zu: expected <name> <size> <source>", tablePath, n + 1);
            }
            const wxString& name = fields[0];
            const wxString& source = fields[2];
            wxMemoryOutputStream bytes;
            bool ok = false;
            if (source == "draw:throbber") {
                wxImageArray frames;
                ok = DrawThrobber(theme, static_cast<int>(size), frames) &&
                     wxGIFHandler().SaveAnimation(frames, &bytes, false, 60);
            } else if (source == "draw:dot-green") {
                ok = PngBytes(DrawDot(size, wxColour(40, 190, 40)), bytes);
            } else if (source == "draw:dot-red") {
                ok = PngBytes(DrawDot(size, wxColour(220, 40, 30)), bytes);
            } else if (source == "draw:close-gray") {
                ok = PngBytes(DrawClose(size, false), bytes);
            } else if (source == "draw:close-light") {
                ok = PngBytes(DrawClose(size, true), bytes);
            } else if (source == "draw:splash") {
                ok = PngBytes(DrawBanner(theme, 540, 300, true), bytes);
            } else if (source == "draw:about-header") {
                ok = PngBytes(DrawBanner(theme, 420, 64, false), bytes);
            } else if (!source.StartsWith("draw:")) {
                ok = PngBytes(theme.Icon(source, static_cast<int>(size)), bytes);
            }
            if (!ok) {
                return wxString::Format("%s:%zu: cannot make %s from %s", tablePath, n + 1, name, source);
            }
            if (!AddEntry(zip, "res/" + name, bytes)) {
                return "cannot add res/" + name;
            }
        }
        return wxString();
    });
}

int MakeHelpBook(const wxString& folder, const wxString& target) {
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES);
    files.Sort();
    if (files.IsEmpty()) {
        return Fail("no help pages in " + folder);
    }
    return WriteZip(target, [&](wxZipOutputStream& zip) -> wxString {
        for (const wxString& path : files) {
            wxFFileInputStream in(path);
            wxMemoryOutputStream bytes;
            if (!in.IsOk() || !bytes.Write(in).IsOk() ||
                !AddEntry(zip, wxFileName(path).GetFullName(), bytes)) {
                return "cannot add " + path;
            }
        }
        return wxString();
    });
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer init(argc, argv);
    if (!init.IsOk()) {
        return Fail("cannot initialise wxWidgets");
    }
    wxInitAllImageHandlers();
    const wxString mode = argc > 1 ? wxString(argv[1]) : wxString();
    if (mode == "pictures" && argc == 5) {
        return MakePictures(argv[2], argv[3], argv[4]);
    }
    if (mode == "help" && argc == 4) {
        return MakeHelpBook(argv[2], argv[3]);
    }
    return Fail("usage: tarvine_makeres pictures <theme> <pictures.txt> <resource.bin> | help <folder> <tarvine.htb>");
}
