/*
 * Checks the pictures the GUI ships from two sides: the process-wide bitmap cache that hands them
 * out by bare name, and the resource archive, read by names under "res/". The cache tests share
 * one singleton, so each asks for what it needs and relies on nothing an earlier test loaded. The
 * archive tests compare three sources: the names listed in pictures.txt, the names quoted in the
 * sources under gui/, and what the loaders can decode. Further tests look at sizes and pixels, so
 * a picture that decodes but shows the wrong thing is noticed too.
 */
#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/textfile.h>

#include <wx/filesys.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "gui/base/BitmapCache.h"
#include "gui/base/ResourceArchive.h"
#include "gui/base/SharedHelpers.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Comparing pointers, not pixels, is what shows sharing: a second load would give an equal picture
// at another address.
TEST(BitmapCache, HandsOutOneBitmapPerNameLoadedOnce) {
    BitmapCache* cache = BitmapCache::Instance();
    wxBitmap* monitor = cache->GetBitmap("monitor.png");
    ASSERT_TRUE(monitor->IsOk());
    EXPECT_EQ(monitor->GetSize(), wxSize(16, 16));
    EXPECT_EQ(cache->GetBitmap("monitor.png"), monitor);
    EXPECT_EQ(BitmapCache::Instance(), cache);
}

TEST(BitmapCache, MissingNameGivesOneInvalidBitmapKept) {
    BitmapCache* cache = BitmapCache::Instance();
    // A missing name still yields an object that can be asked IsOk(), so callers test validity and
    // not the pointer.
    wxBitmap* missing = cache->GetBitmap("no_such_picture.png");
    EXPECT_FALSE(missing->IsOk());
    // The same invalid bitmap again: the archive is not read a second time.
    EXPECT_EQ(cache->GetBitmap("no_such_picture.png"), missing);
}

TEST(BitmapCache, NamesAreCaseSensitive) {
    BitmapCache* cache = BitmapCache::Instance();
    wxBitmap* lower = cache->GetBitmap("back.png");
    wxBitmap* upper = cache->GetBitmap("Back.png");
    // Were case ignored, both names would lead to one entry and the pointers would match.
    EXPECT_NE(lower, upper);
    EXPECT_TRUE(lower->IsOk());
    EXPECT_FALSE(upper->IsOk());
}

TEST(BitmapCache, DestroyStartsAFreshCache) {
    wxBitmap* before = BitmapCache::Instance()->GetBitmap("stop.png");
    ASSERT_TRUE(before->IsOk());
    BitmapCache::Destroy();
    // The two pointers are not compared: a new bitmap may land at the old address, so a difference
    // would prove nothing. The new one is judged by its own content.
    wxBitmap* after = BitmapCache::Instance()->GetBitmap("stop.png");
    EXPECT_TRUE(after->IsOk());
    EXPECT_EQ(after->GetSize(), wxSize(24, 24));
}

// Every picture name that a source file of the program uses ("xxx.png" in
// quotes) is in the archive and decodes, and so is every entry of the table.
TEST(ResourceArchive, HoldsEveryPictureTheProgramUses) {
    std::set<wxString> names;
    wxTextFile table(wxString(TARVINE_SOURCE_DIR) + "/gui/resources/pictures.txt");
    ASSERT_TRUE(table.Open());
    for (size_t n = 0; n < table.GetLineCount(); ++n) {
        const wxString line = table.GetLine(n);
        if (!line.empty() && !line.StartsWith("#")) {
            // The name ends at the first space, and the rest of the line is ignored; a line
            // without a space is taken whole.
            names.insert(line.BeforeFirst(' '));
        }
    }
    EXPECT_GT(names.size(), 100u);
    wxArrayString sources;
    wxDir::GetAllFiles(wxString(TARVINE_SOURCE_DIR) + "/gui", &sources, "*.cpp");
    wxDir::GetAllFiles(wxString(TARVINE_SOURCE_DIR) + "/gui", &sources, "*.h");
    // The quotes are part of the pattern, so only a complete literal counts: "res/back.png" with
    // its folder does not match, because a slash is not in the set.
    wxRegEx quoted("\"([A-Za-z0-9_]+\\.png)\"");
    std::set<wxString> used;
    for (const wxString& path : sources) {
        wxTextFile file(path);
        ASSERT_TRUE(file.Open()) << path;
        for (wxString line = file.GetFirstLine(); !file.Eof(); line = file.GetNextLine()) {
            while (quoted.Matches(line)) {
                used.insert(quoted.GetMatch(line, 1));
                size_t start, length;
                quoted.GetMatch(&start, &length, 0);
                // Drop everything up to the closing quote of this match, or the loop would find
                // the same name forever. In f("a.png", "b.png") the first match starts at 2 and is
                // 7 long, so the search goes on from 9 and finds b.png.
                line = line.Mid(start + length);
            }
        }
    }
    // Guards the loop below, which would pass without checking anything if the set were empty.
    EXPECT_TRUE(used.count("close_gray.png")) << "the scan found nothing: is the source folder right?";
    for (const wxString& name : used) {
        EXPECT_TRUE(names.count(name)) << name << " is used in gui/ but not in pictures.txt";
    }
    // A sheet of every picture with its name, for a person to judge the choices.
    const int columns = 4, cellW = 190, cellH = 36;
    // Rounds up so that a partly filled last row gets its space: 101 names in 4 columns make (101
    // + 3) / 4 = 26 rows.
    const int rows = (static_cast<int>(names.size()) + columns - 1) / columns;
    guitest::SaveBitmap(guitest::PaintToBitmap(wxSize(columns * cellW, rows * cellH),
                                               [&](wxDC& dc) {
                                                   int i = 0;
                                                   for (const wxString& name : names) {
                                                       // Cells fill row by row: picture 5 goes to column 1,
                                                       // row 1, at x = 190, y = 36.
                                                       const int x = i % columns * cellW, y = i / columns * cellH;
                                                       const wxImage image =
                                                           LoadResourceImage("res/" + name, wxBITMAP_TYPE_PNG);
                                                       // Wider pictures would run into the label, which
                                                       // starts 38 pixels into the cell. They get their
                                                       // name alone, as does an entry that does not load as
                                                       // PNG.
                                                       if (image.IsOk() && image.GetWidth() <= 32) {
                                                           dc.DrawBitmap(wxBitmap(image), x + 2, y + 2, true);
                                                       }
                                                       dc.DrawText(name, x + 38, y + 10);
                                                       ++i;
                                                   }
                                               }),
                        "resource-pictures");
    for (const wxString& name : names) {
        if (name.EndsWith(".gif")) {
            EXPECT_TRUE(LoadResourceAnimation("res/" + name, wxANIMATION_TYPE_GIF).IsOk()) << name;
        } else {
            const wxImage image = LoadResourceImage("res/" + name, wxBITMAP_TYPE_PNG);
            EXPECT_TRUE(image.IsOk()) << name;
        }
    }
}

// The event log's rows and toggle buttons tell the severities apart by their
// pictures alone: each of the four differs visibly from every other.
TEST(ResourceArchive, TheFourSeverityPicturesDiffer) {
    const char* const names[] = {"res/infor_16.png", "res/minor_16.png", "res/major_16.png", "res/severe_16.png"};
    std::vector<wxImage> images;
    for (const char* name : names) {
        images.push_back(LoadResourceImage(name, wxBITMAP_TYPE_PNG));
        // Stops here on a bad picture, since the comparison below reads all 16 by 16 pixels
        // without checking bounds.
        ASSERT_TRUE(images.back().IsOk()) << name;
        ASSERT_EQ(images.back().GetSize(), wxSize(16, 16)) << name;
    }
    // Pixels whose colour or opacity differs clearly (not a rounding of the scaler).
    auto differing = [](const wxImage& a, const wxImage& b) {
        int count = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int alphaA = a.HasAlpha() ? a.GetAlpha(x, y) : 255;
                const int alphaB = b.HasAlpha() ? b.GetAlpha(x, y) : 255;
                // Colours are weighted by opacity, so the hidden colour of fully transparent
                // pixels does not count. Red 200 opaque against red 200 transparent gives 200 *
                // 255 / 255 = 200, while two transparent pixels give 0.
                const int far = std::max({std::abs(a.GetRed(x, y) * alphaA - b.GetRed(x, y) * alphaB),
                                          std::abs(a.GetGreen(x, y) * alphaA - b.GetGreen(x, y) * alphaB),
                                          std::abs(a.GetBlue(x, y) * alphaA - b.GetBlue(x, y) * alphaB)}) /
                                255;
                // Opacity is compared separately because opaque black and a transparent pixel both
                // weigh 0 in every channel. The condition is evaluated as a whole before 1 or 0 is
                // added.
                count += far > 48 || std::abs(alphaA - alphaB) > 96 ? 1 : 0;
            }
        }
        return count;
    };
    for (size_t i = 0; i < images.size(); ++i) {
        // Starting at i + 1 takes each pair once and never a picture with itself: four pictures
        // make six pairs.
        for (size_t j = i + 1; j < images.size(); ++j) {
            // At least 24 of the 256 pixels must differ, so a few stray ones are not enough.
            EXPECT_GE(differing(images[i], images[j]), 24) << names[i] << " and " << names[j] << " look alike";
        }
    }
}

TEST(ResourceArchive, PicturesHaveTheirSizesAndTheDrawnOnesTheirColours) {
    struct Case {
        const char* name;
        wxSize size;
    } const cases[] = {
        {"res/back.png", wxSize(24, 24)},      {"res/open_16.png", wxSize(16, 16)},
        {"res/disabled_32.png", wxSize(32, 32)}, {"res/dot_green.png", wxSize(16, 16)},
        {"res/splash.png", wxSize(540, 300)},  {"res/about_hdr.png", wxSize(420, 64)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadResourceImage(c.name, wxBITMAP_TYPE_PNG).GetSize(), c.size) << c.name;
    }
    const wxImage green = LoadResourceImage("res/dot_green.png", wxBITMAP_TYPE_PNG);
    const wxImage red = LoadResourceImage("res/dot_red.png", wxBITMAP_TYPE_PNG);
    // Samples a pixel near the middle of the 16 by 16 dot; the margin of 80 asks for a clear hue,
    // not a tinted grey.
    EXPECT_GT(green.GetGreen(8, 9), green.GetRed(8, 9) + 80);
    EXPECT_GT(red.GetRed(8, 9), red.GetGreen(8, 9) + 80);
    EXPECT_EQ(green.GetAlpha(0, 0), 0);  // transparent corners
    const wxAnimation throbber = LoadResourceAnimation("res/throbber.gif", wxANIMATION_TYPE_GIF);
    ASSERT_TRUE(throbber.IsOk());
    EXPECT_EQ(throbber.GetSize(), wxSize(32, 32));
    // An animation, not a still: the GIF holds the steps of the turn.
    wxFileSystem fs;
    // Opened again as a raw stream, because the frames are counted from the GIF data itself. It is
    // asked to be seekable as the counting moves about in it.
    std::unique_ptr<wxFSFile> gif(
        fs.OpenFile(wxFileSystem::FileNameToURL(FindProgramFile("resource.bin")) + "#zip:res/throbber.gif",
                    wxFS_READ | wxFS_SEEKABLE));
    ASSERT_TRUE(gif);
    EXPECT_GT(wxImage::GetImageCount(*gif->GetStream(), wxBITMAP_TYPE_GIF), 4);
    EXPECT_FALSE(LoadResourceImage("res/none.png", wxBITMAP_TYPE_PNG).IsOk());
    EXPECT_FALSE(LoadResourceAnimation("res/none.gif", wxANIMATION_TYPE_GIF).IsOk());
}

}  // namespace
