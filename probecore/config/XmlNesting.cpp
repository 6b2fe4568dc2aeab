#include "probecore/config/XmlNesting.h"

#include <expat.h>
#include <wx/string.h>
#include <wx/strconv.h>

#include <climits>
#include <utility>

namespace {

XmlFault NestingFault(size_t line, unsigned maxDepth) {
    return {XmlFault::nested, line, "elements nested more than " + std::to_string(maxDepth) + " deep"};
}

XmlFault InternalSubsetFault(size_t line) {
    return {XmlFault::internalSubset, line, "a document type with an internal subset"};
}

// One ParseXmlElements: what the handlers share.
struct ExpatReading {
    XML_Parser parser = nullptr;
    const XmlElementStart* onStart = nullptr;
    unsigned maxDepth = 0;
    unsigned depth = 0;
    XmlFault fault;

    void Stop(XmlFault found) {
        fault = std::move(found);
        XML_StopParser(parser, XML_FALSE);
    }
};

void OnExpatStart(void* data, const XML_Char* /*name*/, const XML_Char** attributes) {
    auto& reading = *static_cast<ExpatReading*>(data);
    // A stopped parser may still report what it has read.
    if (reading.fault.kind != XmlFault::none) {
        return;
    }
    if (++reading.depth > reading.maxDepth) {
        reading.Stop(NestingFault(XML_GetCurrentLineNumber(reading.parser), reading.maxDepth));
        return;
    }
    if (*reading.onStart) {
        (*reading.onStart)(reading.depth, attributes);
    }
}

void OnExpatEnd(void* data, const XML_Char* /*name*/) {
    auto& reading = *static_cast<ExpatReading*>(data);
    reading.depth -= reading.depth > 0;
}

// Called at the '[' of an internal subset (or the '>' of a document type without one).
void OnExpatDoctype(void* data, const XML_Char* /*name*/, const XML_Char* /*system*/,
                    const XML_Char* /*public*/, int hasInternalSubset) {
    auto& reading = *static_cast<ExpatReading*>(data);
    if (hasInternalSubset != 0 && reading.fault.kind == XmlFault::none) {
        reading.Stop(InternalSubsetFault(XML_GetCurrentLineNumber(reading.parser)));
    }
}

// An 8-bit encoding expat does not know, through the system's converter (as wxXmlDocument
// reads one); a byte it cannot convert is not text.
int OnExpatUnknownEncoding(void* /*data*/, const XML_Char* name, XML_Encoding* info) {
    const wxCSConv converter(wxString::FromUTF8(name));
    if (!converter.IsOk()) {
        return XML_STATUS_ERROR;
    }
    for (int byte = 0; byte < 256; ++byte) {
        const char in[1] = {static_cast<char>(byte)};
        wchar_t out[2] = {};
        info->map[byte] = converter.ToWChar(out, 2, in, 1) == 1 ? static_cast<int>(out[0]) : -1;
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Lines ended in text[from, to): an LF, and a CR that no LF follows (CR LF ends one line).
size_t LineEnds(std::string_view text, size_t from, size_t to) {
    size_t count = 0;
    for (size_t i = from; i < to; ++i) {
        count += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    }
    return count;
}

// Where the first end at or after from finishes, or the end of text.
size_t PastEnd(std::string_view text, size_t from, std::string_view end) {
    const size_t found = text.find(end, from);
    return found == std::string_view::npos ? text.size() : found + end.size();
}

// The first '>' at or after from outside a quoted value (and, in a declaration, the first
// '[' outside its quoted literals), or npos. Quotes in a tag or a declaration only ever
// delimit a value or a literal.
size_t TagEnd(std::string_view text, size_t from, bool declaration) {
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>' || (c == '[' && declaration)) {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

XmlFault ParseXmlElements(std::string_view xml, const XmlElementStart& onStart, unsigned maxDepth,
                          const char* encoding) {
    if (xml.size() > static_cast<size_t>(INT_MAX)) {
        return {XmlFault::malformed, 1, "more bytes than the parser takes in one call"};
    }
    ExpatReading reading;
    reading.parser = XML_ParserCreate(encoding);
    if (reading.parser == nullptr) {
        return {XmlFault::malformed, 1, XML_ErrorString(XML_ERROR_NO_MEMORY)};
    }
    struct Freer {
        XML_Parser parser;
        ~Freer() { XML_ParserFree(parser); }
    } freer{reading.parser};
    reading.onStart = &onStart;
    reading.maxDepth = maxDepth;
    XML_SetUserData(reading.parser, &reading);
    XML_SetElementHandler(reading.parser, OnExpatStart, OnExpatEnd);
    XML_SetStartDoctypeDeclHandler(reading.parser, OnExpatDoctype);
    XML_SetUnknownEncodingHandler(reading.parser, OnExpatUnknownEncoding, nullptr);
    if (XML_Parse(reading.parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK &&
        reading.fault.kind == XmlFault::none) {
        const XML_LChar* text = XML_ErrorString(XML_GetErrorCode(reading.parser));
        reading.fault = {XmlFault::malformed, XML_GetErrorLineNumber(reading.parser),
                         text != nullptr ? text : "XML that cannot be parsed"};
    }
    return reading.fault;
}

XmlFault ScanXmlNesting(std::string_view xml, unsigned maxDepth) {
    size_t line = 1;
    size_t depth = 0;
    size_t at = 0;
    auto moveTo = [&](size_t to) {
        line += LineEnds(xml, at, to);
        at = to;
    };
    for (;;) {
        const size_t open = xml.find('<', at);
        if (open == std::string_view::npos) {
            return {};
        }
        moveTo(open);
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<!--")) {
            moveTo(PastEnd(xml, at + 4, "-->"));
        } else if (rest.starts_with("<![CDATA[")) {
            moveTo(PastEnd(xml, at + 9, "]]>"));
        } else if (rest.starts_with("<?")) {
            moveTo(PastEnd(xml, at + 2, "?>"));
        } else if (rest.starts_with("<!")) {
            // In a file that parses, the document type: quoted literals, then '>' or the '['
            // of an internal subset.
            const size_t end = TagEnd(xml, at + 2, true);
            if (end != std::string_view::npos && xml[end] == '[') {
                moveTo(end);
                return InternalSubsetFault(line);
            }
            moveTo(end == std::string_view::npos ? xml.size() : end + 1);
        } else if (rest.starts_with("</")) {
            moveTo(PastEnd(xml, at + 2, ">"));
            depth -= depth > 0;
        } else {
            const size_t opened = line;
            const size_t end = TagEnd(xml, at + 1, false);
            if (end == std::string_view::npos) {
                return {};  // a tag the file ends in opens nothing
            }
            moveTo(end + 1);
            // An empty element is one level deeper too, and stays open no further.
            if (++depth > maxDepth) {
                return NestingFault(opened, maxDepth);
            }
            depth -= xml[end - 1] == '/';
        }
    }
}
