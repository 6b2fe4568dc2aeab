/*
 * Parses a whole buffer with expat, passing element starts to the caller and ending early at
 * excess depth or an internal subset. One ExpatReading on the stack, reached through expat's user
 * data, carries the depth, the callback and the first fault between the handlers. A fault set by a
 * handler ends the parse and outranks the error expat then reports.
 */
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

    // Not resumable (XML_FALSE): XML_Parse then returns an error, which ParseXmlElements tells
    // from malformed XML by the fault already set here.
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
    // Counted before the test, so the root is 1: with maxDepth 256, level 256 is passed on and
    // level 257 stops the parse.
    if (++reading.depth > reading.maxDepth) {
        reading.Stop(NestingFault(XML_GetCurrentLineNumber(reading.parser), reading.maxDepth));
        return;
    }
    // An empty onStart is allowed; then only the checks run.
    if (*reading.onStart) {
        (*reading.onStart)(reading.depth, attributes);
    }
}

void OnExpatEnd(void* data, const XML_Char* /*name*/) {
    auto& reading = *static_cast<ExpatReading*>(data);
    // Stays at 0 rather than wrapping round to a huge unsigned depth.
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
        // Each byte is tried alone: one that gives exactly one wide character maps to it, and
        // anything else, such as the lead byte of a multi-byte character, becomes -1, which expat
        // treats as an invalid token.
        info->map[byte] = converter.ToWChar(out, 2, in, 1) == 1 ? static_cast<int>(out[0]) : -1;
    }
    info->data = nullptr;
    // expat needs convert only for map entries below -1, its mark for multi-byte sequences, and
    // none are made here.
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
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
    // Frees the parser on every way out from here, an exception included.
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
