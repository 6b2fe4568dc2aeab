#include "gui/contributes/tooltips.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the toolkit draws around a tooltip's text on each side (frame, padding,
// margins), with room to spare.
constexpr int kTooltipFrame = 24;
// What a tooltip leaves free for what it lies below or above: the toolkit anchors
// it to a control of up to 56 pixels with 4 around it, or to the pointer's cursor.
constexpr int kPointerRoom = 64;
// The widest line, in average characters: the toolkit wraps a tooltip's line at 70
// itself (GTK's tooltip label), and one measured near that limit here must not be
// wrapped again there.
constexpr int kLineChars = 64;
// A text longer than this (UTF-16 units) is broken into lines at its beginning
// and end only: no screen shows more of it than that.
constexpr int32_t kWrappedEnd = 8192;

using Measure = std::function<int(const wxString&)>;

wxString TipSlice(const icu::UnicodeString& text, int32_t from, int32_t to) {
    std::string utf8;
    text.tempSubStringBetween(from, to).toUTF8String(utf8);
    return wxString::FromUTF8(utf8);
}

bool TipSpacesOnly(const icu::UnicodeString& text, int32_t from, int32_t to) {
    for (int32_t at = from; at < to; at = text.moveIndex32(at, 1)) {
        if (!u_isUWhiteSpace(text.char32At(at))) {
            return false;
        }
    }
    return true;
}

int32_t TipTrimmedEnd(const icu::UnicodeString& text, int32_t from, int32_t to) {
    while (to > from) {
        const int32_t before = text.moveIndex32(to, -1);
        if (!u_isUWhiteSpace(text.char32At(before))) {
            break;
        }
        to = before;
    }
    return to;
}

// The last place in (start, at] where a line may end: where Unicode's line
// breaking allows it, or after a comma or a slash, the separators of a list of
// ports or addresses and of a path (Unicode keeps "1012,1013" whole as one
// number); start when there is none.
int32_t LastBreakAtOrBefore(const icu::UnicodeString& text, int32_t start, int32_t at,
                            icu::BreakIterator& breaks, icu::BreakIterator& characters) {
    const int32_t unicode = breaks.isBoundary(at) ? at : breaks.preceding(at);
    for (int32_t after = at; after > std::max(start, unicode); --after) {
        const char16_t before = text.charAt(after - 1);
        if ((before == u',' || before == u'/') && characters.isBoundary(after)) {
            return after;
        }
    }
    return std::max(start, unicode);
}

// The lines of one paragraph: breaks text[from, to) (no line end inside) into
// lines no wider than maxWidth, appending them to lines while it holds fewer than
// most. Returns where it stopped: to when the paragraph is done.
int32_t BreakParagraph(const icu::UnicodeString& text, int32_t from, int32_t to, int maxWidth,
                       const Measure& width, icu::BreakIterator& breaks, icu::BreakIterator& characters,
                       std::vector<wxString>& lines, size_t most) {
    const auto fits = [&](int32_t start, int32_t end) {
        return width(TipSlice(text, start, end)) <= maxWidth;
    };
    // The character boundary at or before at.
    const auto down = [&](int32_t at) { return characters.isBoundary(at) ? at : characters.preceding(at); };
    int32_t start = from;
    while (start < to && lines.size() < most) {
        // The farthest character boundary whose line fits: probes twice as far
        // each time, then halves the gap (only a line's length is measured).
        int32_t fit = start;
        int32_t tooFar = to + 1;
        for (int32_t step = 16;; step *= 2) {
            int32_t probe = down(std::min(start + step, to));
            if (probe <= fit) {
                probe = std::min(characters.following(fit), to);
            }
            if (!fits(start, probe)) {
                tooFar = probe;
                break;
            }
            fit = probe;
            if (fit == to) {
                break;
            }
        }
        if (fit == to) {
            lines.push_back(TipSlice(text, start, to));
            return to;
        }
        for (;;) {
            const int32_t mid = down(fit + (tooFar - fit) / 2);
            if (mid <= fit) {
                break;
            }
            (fits(start, mid) ? fit : tooFar) = mid;
        }
        // The line ends at the last place the text may break within it (the
        // spaces after it dropped even where they overflow), else, in a run
        // without such a place, at the last character that fits, and holds one
        // character at least.
        int32_t end = std::min(breaks.following(fit), to);
        if (!TipSpacesOnly(text, fit, end)) {
            end = LastBreakAtOrBefore(text, start, fit, breaks, characters);
            if (end <= start) {
                end = fit > start ? fit : std::min(characters.following(start), to);
            }
        }
        lines.push_back(TipSlice(text, start, TipTrimmedEnd(text, start, end)));
        start = end;
    }
    return start;
}

// The lines of text[from, to), paragraph by paragraph, while lines holds fewer
// than most; returns where it stopped.
int32_t BreakLines(const icu::UnicodeString& text, int32_t from, int32_t to, int maxWidth,
                   const Measure& width, icu::BreakIterator& breaks, icu::BreakIterator& characters,
                   std::vector<wxString>& lines, size_t most) {
    int32_t start = from;
    while (start < to && lines.size() < most) {
        int32_t end = text.indexOf(char16_t('\n'), start);
        end = end < 0 || end > to ? to : end;
        if (end == start) {
            lines.push_back(wxString());
        } else if (const int32_t stop =
                       BreakParagraph(text, start, end, maxWidth, width, breaks, characters, lines, most);
                   stop < end) {
            return stop;
        }
        start = end + (end < to ? 1 : 0);
    }
    return start;
}

// lines, one a line, with a line "…" before lines[gap] (none past their end).
wxString JoinLines(const std::vector<wxString>& lines, size_t gap) {
    wxString joined;
    for (size_t at = 0; at < lines.size(); ++at) {
        joined += at == 0 ? wxString() : wxString("\n");
        joined += at == gap ? wxString::FromUTF8("\u2026\n") + lines[at] : lines[at];
    }
    return joined;
}

// Where the door last set each window's tooltip: its text, the pointer and the
// size of the text as shown then. A window's entry goes when the window does.
struct Placed {
    wxWeakRef<wxWindow> window;
    wxString text;  // as the window's owner gave it
    wxPoint pointer;
    wxSize size;
};

std::vector<std::unique_ptr<Placed>>& PlacedTips() {
    static std::vector<std::unique_ptr<Placed>> placed;
    return placed;
}

// The whole text of a tree's item where the tree's edge cuts it, as the toolkit's
// tree shows it; empty for an item shown whole.
wxString CutItemText(wxTreeCtrlBase& tree, const wxTreeItemId& item) {
    wxRect text;
    if (!item.IsOk() || !tree.GetBoundingRect(item, text, true)) {
        return {};
    }
    return text.x < 0 || text.GetRight() >= tree.GetClientSize().x ? tree.GetItemText(item) : wxString();
}

// Every event passes here before its handlers: a tree's question for the tooltip
// of the item under the pointer is answered by the door, whoever else listens.
class TreeTooltipDoor : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_TREE_ITEM_GETTOOLTIP) {
            return Event_Skip;
        }
        auto* tree = dynamic_cast<wxTreeCtrlBase*>(event.GetEventObject());
        if (tree == nullptr) {
            return Event_Skip;
        }
        auto& asked = static_cast<wxTreeEvent&>(event);
        SetTooltip(tree, CutItemText(*tree, asked.GetItem()));
        // The tree sets the text it is answered with: the door's, as set.
        const wxString fitted = tree->GetToolTipText();
        asked.SetToolTip(fitted);
        if (fitted.empty()) {
            asked.Veto();
        }
        return Event_Processed;
    }
};

}  // namespace

void ShowTreeTooltipsThroughTheDoor() {
    static TreeTooltipDoor door;
    static bool added = false;
    if (!added) {
        wxEvtHandler::AddFilter(&door);
        added = true;
    }
}

wxSize TooltipRoom(const wxRect& workArea, int charWidth) {
    const int width = std::min(workArea.width - 2 * kTooltipFrame, kLineChars * charWidth);
    const int height = (workArea.height - kPointerRoom) / 2 - 2 * kTooltipFrame;
    return {std::max(width, charWidth), std::max(height, 1)};
}

wxString FitTooltipText(const wxString& text, const wxSize& room, int lineHeight, const Measure& width) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text.utf8_string());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks || !characters) {
        return text;
    }
    breaks->setText(unicode);
    characters->setText(unicode);
    const size_t most = size_t(std::max(1, room.y / std::max(1, lineHeight)));
    const int32_t length = unicode.length();
    // The lines from the beginning, one more than fit at most; then, when they
    // do not end the text, those of its end.
    std::vector<wxString> head;
    const int32_t headEnd = BreakLines(unicode, 0, std::min(length, kWrappedEnd), room.x, width, *breaks,
                                       *characters, head, most + 1);
    if (headEnd >= length) {
        return JoinLines(head, head.size());
    }
    int32_t tailStart = std::max(headEnd, length - kWrappedEnd);
    tailStart = characters->isBoundary(tailStart) ? tailStart : characters->preceding(tailStart);
    std::vector<wxString> tail;
    BreakLines(unicode, tailStart, length, room.x, width, *breaks, *characters, tail, size_t(length));
    if (head.size() + tail.size() <= most && tailStart == headEnd) {
        head.insert(head.end(), tail.begin(), tail.end());
        return JoinLines(head, head.size());
    }
    // The first and last lines with "…" between them.
    const size_t first = std::max<size_t>(1, most / 2);
    const size_t last = std::min(tail.size(), most > first + 1 ? most - first - 1 : 0);
    head.resize(std::min(head.size(), first));
    const size_t gap = head.size();
    head.insert(head.end(), tail.end() - std::ptrdiff_t(last), tail.end());
    // Without room for an end, the "…" ends the beginning.
    return JoinLines(head, gap) + (last > 0 ? wxString() : wxString::FromUTF8("\n\u2026"));
}

void SetTooltip(wxWindow* window, const wxString& text) {
    if (window == nullptr) {
        return;
    }
    // Entries stay where they are while the toolkit's call below sets another
    // window's tooltip through the door (a control passing its own on).
    auto& placed = PlacedTips();
    std::erase_if(placed, [](const std::unique_ptr<Placed>& entry) { return !entry->window; });
    const auto found =
        std::find_if(placed.begin(), placed.end(),
                     [window](const std::unique_ptr<Placed>& at) { return at->window == window; });
    Placed* entry = found != placed.end() ? found->get() : nullptr;
    if (entry != nullptr && entry->text == text) {
        return;
    }
    // No tooltip, the most frequent call (a chart's every motion away from its
    // legend): nothing asked of the server.
    if (text.empty()) {
        std::erase_if(placed, [entry](const std::unique_ptr<Placed>& at) { return at.get() == entry; });
        if (window->GetToolTip() != nullptr) {
            window->UnsetToolTip();
        }
        return;
    }
    const wxPoint pointer = wxGetMousePosition();
    wxString fitted;
    wxSize size;
    {
        wxScreenDC dc;
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        int display = wxDisplay::GetFromPoint(pointer);
        display = display != wxNOT_FOUND ? display : wxDisplay::GetFromWindow(window);
        const wxRect area = wxDisplay(unsigned(std::max(display, 0))).GetClientArea();
        const wxString alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const int charWidth = std::max(1, dc.GetTextExtent(alphabet).x / int(alphabet.length()));
        fitted = FitTooltipText(text, TooltipRoom(area, charWidth), dc.GetCharHeight(),
                                [&dc](const wxString& line) { return dc.GetTextExtent(line).x; });
        size = dc.GetMultiLineTextExtent(fitted);
    }
    const wxString before = window->GetToolTipText();
    if (fitted.empty()) {
        std::erase_if(placed, [entry](const std::unique_ptr<Placed>& at) { return at.get() == entry; });
        if (!before.empty()) {
            window->UnsetToolTip();
        }
        return;
    }
    if (entry == nullptr) {
        placed.push_back(std::make_unique<Placed>());
        entry = placed.back().get();
        entry->window = window;
    }
    // The toolkit places a tooltip as it shows it and keeps it there while its
    // text changes: one that moved with the pointer, or that grew, is shown anew.
    const bool moved = entry->pointer != pointer || entry->size != size;
    entry->text = text;
    entry->pointer = pointer;
    entry->size = size;
    if (fitted == before) {
        return;
    }
    // A tooltip the toolkit does not show yet takes the new text as it shows it.
    if (TooltipShown() && !before.empty() && moved && window->GetScreenRect().Contains(pointer)) {
        window->UnsetToolTip();
        HideShownTooltip();
    }
    window->SetToolTip(fitted);
}
