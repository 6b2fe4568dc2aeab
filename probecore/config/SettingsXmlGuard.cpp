#include "probecore/config/SettingsXmlGuard.h"

#include <expat.h>

#include <climits>
#include <string>
#include <utility>

#include "basekit/Utf8Text.h"

namespace {

// Characters in a UTF-8 name: the archive compares names one character at a time.
size_t Characters(std::string_view name) {
    size_t count = 0;
    for (const char c : name) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0x80) != 0) {
            return false;
        }
    }
    return true;
}

XmlFault LongName(const char* what, size_t line) {
    return {XmlFault::malformed, line,
            std::string("an ") + what + " name longer than " + std::to_string(kMaxXmlNameCharacters) + " characters"};
}

// A character XML does not allow but the program's writer puts into a file as it is,
// from a name or a text that holds it; the archive reads it back.
bool IsWrittenNonXml(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

// The first byte of xml that does not decode as the archive's text buffer decodes it
// (ConfigTextBuffer: a U+FFFD the file spells out is text), or a NUL, with its line.
// Sets parsed to xml with each IsWrittenNonXml character made spaces of its length,
// so that a file the program wrote parses and the component refuses the one entry
// holding such a character, as it did; untouched when xml holds none.
XmlFault FirstNonText(std::string_view xml, std::string& parsed) {
    static const std::string_view kReplacement = "\xEF\xBF\xBD";
    size_t line = 1;
    for (size_t at = 0; at < xml.size();) {
        // Printable ASCII, most of any file, needs no decoding.
        if (const auto byte = static_cast<unsigned char>(xml[at]); byte >= 0x20 && byte < 0x80) {
            ++at;
            continue;
        }
        const size_t from = at;
        const char32_t c = NextUtf8(xml, at);
        if (c == 0 || (c == kReplacementCharacter && xml.substr(from, at - from) != kReplacement)) {
            return {XmlFault::malformed, line, "text that is not UTF-8"};
        }
        if (IsWrittenNonXml(c)) {
            if (parsed.empty()) {
                parsed = xml;
            }
            parsed.replace(from, at - from, at - from, ' ');
        }
        // LF, CR LF and a lone CR each end one line.
        line += c == '\n' || (c == '\r' && (at == xml.size() || xml[at] != '\n'));
    }
    return {};
}

// One GuardSettingsXml: what the handlers share.
struct Guarding {
    XML_Parser parser = nullptr;
    unsigned maxDepth = 0;
    unsigned depth = 0;
    XmlFault fault;

    bool Stopped() const { return fault.kind != XmlFault::none; }
    void Stop(XmlFault found) {
        fault = std::move(found);
        XML_StopParser(parser, XML_FALSE);
    }
    size_t Line() const { return XML_GetCurrentLineNumber(parser); }
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& guarding = *static_cast<Guarding*>(data);
    // A stopped parser may still report what it has read.
    if (guarding.Stopped()) {
        return;
    }
    if (++guarding.depth > guarding.maxDepth) {
        guarding.Stop({XmlFault::nested, guarding.Line(),
                       "elements nested more than " + std::to_string(guarding.maxDepth) + " deep"});
        return;
    }
    if (Characters(name) > kMaxXmlNameCharacters) {
        guarding.Stop(LongName("element", guarding.Line()));
        return;
    }
    for (const XML_Char** at = attributes; *at != nullptr; at += 2) {
        if (Characters(at[0]) > kMaxXmlNameCharacters) {
            guarding.Stop(LongName("attribute", guarding.Line()));
            return;
        }
        // The archive counts a class name in characters but copies it as UTF-8 into a
        // buffer of that many bytes; the program's class names are ASCII.
        if (std::string_view(at[0]) == "class_name" && !IsAscii(at[1])) {
            guarding.Stop({XmlFault::malformed, guarding.Line(), "a class name that is not ASCII"});
            return;
        }
    }
}

void OnEnd(void* data, const XML_Char* /*name*/) {
    auto& guarding = *static_cast<Guarding*>(data);
    guarding.depth -= guarding.depth > 0;
}

// Called at the '[' of an internal subset (or the '>' of a document type without one).
void OnDoctype(void* data, const XML_Char* /*name*/, const XML_Char* /*system*/, const XML_Char* /*public*/,
               int hasInternalSubset) {
    auto& guarding = *static_cast<Guarding*>(data);
    if (hasInternalSubset != 0 && !guarding.Stopped()) {
        guarding.Stop({XmlFault::internalSubset, guarding.Line(), "a document type with an internal subset"});
    }
}

// A parser created for UTF-8 reads UTF-8 whatever the document declares; a file that
// declares another encoding was not written as a settings file.
void OnXmlDeclaration(void* data, const XML_Char* /*version*/, const XML_Char* encoding, int /*standalone*/) {
    auto& guarding = *static_cast<Guarding*>(data);
    if (encoding == nullptr || guarding.Stopped()) {
        return;
    }
    const std::string_view declared(encoding);
    const std::string_view kUtf8 = "utf-8";
    bool utf8 = declared.size() == kUtf8.size();
    for (size_t i = 0; utf8 && i < declared.size(); ++i) {
        utf8 = (declared[i] | 0x20) == kUtf8[i];
    }
    if (!utf8) {
        guarding.Stop({XmlFault::malformed, guarding.Line(), "text declared in an encoding other than UTF-8"});
    }
}

// The characters of the name of the end tag expat failed at: it reports the offset of
// the name, just past "</". 0 when no end tag is there.
size_t EndTagNameCharacters(std::string_view xml, size_t at) {
    if (at < 2 || at > xml.size() || xml.substr(at - 2, 2) != "</") {
        return 0;
    }
    const size_t end = xml.find_first_of(" \t\r\n>", at);
    return Characters(xml.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
}

}  // namespace

XmlFault GuardSettingsXml(std::string_view xml, unsigned maxDepth) {
    if (xml.size() > static_cast<size_t>(INT_MAX)) {
        return {XmlFault::malformed, 1, "more bytes than the parser takes in one call"};
    }
    std::string spaced;
    if (XmlFault fault = FirstNonText(xml, spaced); fault.kind != XmlFault::none) {
        return fault;
    }
    if (!spaced.empty()) {
        xml = spaced;
    }
    Guarding guarding;
    guarding.parser = XML_ParserCreate("UTF-8");
    if (guarding.parser == nullptr) {
        return {XmlFault::malformed, 1, XML_ErrorString(XML_ERROR_NO_MEMORY)};
    }
    struct Freer {
        XML_Parser parser;
        ~Freer() { XML_ParserFree(parser); }
    } freer{guarding.parser};
    guarding.maxDepth = maxDepth;
    XML_SetUserData(guarding.parser, &guarding);
    XML_SetElementHandler(guarding.parser, OnStart, OnEnd);
    XML_SetStartDoctypeDeclHandler(guarding.parser, OnDoctype);
    XML_SetXmlDeclHandler(guarding.parser, OnXmlDeclaration);
    // One call over the whole buffer: fed in pieces, expat rescans an unfinished token
    // at each piece, and one long token took minutes.
    if (XML_Parse(guarding.parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK ||
        guarding.Stopped()) {
        return guarding.fault;
    }
    const XML_Error error = XML_GetErrorCode(guarding.parser);
    const size_t line = XML_GetErrorLineNumber(guarding.parser);
    // An end tag whose name no start tag has: expat only says it does not match, but a
    // long one is what the archive could not have read.
    const XML_Index at = XML_GetErrorByteIndex(guarding.parser);
    if (error == XML_ERROR_TAG_MISMATCH && at >= 0 &&
        EndTagNameCharacters(xml, static_cast<size_t>(at)) > kMaxXmlNameCharacters) {
        return LongName("element", line);
    }
    const XML_LChar* text = XML_ErrorString(error);
    return {XmlFault::malformed, line, text != nullptr ? text : "XML that cannot be parsed"};
}
