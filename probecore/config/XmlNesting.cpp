#include "probecore/config/XmlNesting.h"

#include <algorithm>

namespace {

// Moves at past the first end after it (or to the end of text), counting the lines it passes.
void SkipPast(std::string_view text, size_t& at, std::string_view end, size_t& line) {
    const size_t found = text.find(end, at);
    const size_t stop = found == std::string_view::npos ? text.size() : found + end.size();
    line += static_cast<size_t>(std::count(text.begin() + at, text.begin() + stop, '\n'));
    at = stop;
}

// Moves at past the '>' that closes the tag or declaration at, passing over quoted
// values and, in a declaration, its bracketed internal part. True when the tag ends
// in "/>".
bool SkipTag(std::string_view text, size_t& at, size_t& line, bool declaration = false) {
    char quote = 0;
    int brackets = 0;
    char previous = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
        }
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[' && declaration) {
            ++brackets;
        } else if (c == ']' && declaration) {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            ++at;
            return previous == '/';
        }
        previous = c;
    }
    return false;
}

}  // namespace

size_t LineNestedTooDeep(std::string_view xml, unsigned maxDepth) {
    size_t line = 1;
    size_t depth = 0;
    size_t at = 0;
    while (at < xml.size()) {
        const char c = xml[at];
        if (c != '<') {
            line += c == '\n';
            ++at;
            continue;
        }
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<!--")) {
            at += 4;
            SkipPast(xml, at, "-->", line);
        } else if (rest.starts_with("<![CDATA[")) {
            at += 9;
            SkipPast(xml, at, "]]>", line);
        } else if (rest.starts_with("<?")) {
            at += 2;
            SkipPast(xml, at, "?>", line);
        } else if (rest.starts_with("<!")) {
            SkipTag(xml, at, line, true);
        } else if (rest.starts_with("</")) {
            SkipTag(xml, at, line);
            depth -= depth > 0;
        } else {
            const size_t opened = line;
            if (!SkipTag(xml, at, line) && ++depth > maxDepth) {
                return opened;
            }
        }
    }
    return 0;
}
