#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "basekit/ProgressCallback.h"
#include "probecore/include/ProbeCoreExport.h"

// How deep the elements of a file the program reads may nest. An XML tree is built
// and freed one call deeper per level, so a file nested a hundred thousand deep
// overflowed the stack before any check of its contents could run. The program's own
// files nest a dozen levels, a filter's rule tree three more per rule: the deepest
// rule tree the archive takes (OwnedPointers::kMaxNesting lists) stays within this.
constexpr unsigned kMaxXmlNesting = 256;

// How many times its bytes a file in an encoding the parser does not read may take
// converted to UTF-8: the most any byte of the encodings the system's converter lists
// takes, TSCII's that stand for four Tamil characters (a letter of one byte outside
// ASCII takes three, ASCII and a character of two bytes or more at most two). A 16 MiB
// data file may so take 192 MiB while it is read.
constexpr size_t kMaxConvertedGrowth = 12;

// What is wrong with the XML of a file, as a reading of it found.
struct XmlFault {
    enum Kind {
        none,
        nested,          // an element deeper than the limit
        internalSubset,  // a document type with an internal subset: no file of the program has one,
                         // and its entities could make of a small file a tree of any size
        malformed,       // the parser failed, or the reader refused what it read
        cancelled,       // the progress callback said stop
        outOfMemory,     // an allocation the reading asked for failed (expat's or the
                         // reader's): the file is refused for want of memory, not damaged
    };
    Kind kind = none;
    size_t line = 0;   // from 1, each of LF, CR LF and a lone CR ending one, as XML counts
    std::string what;  // for the log and the user: "elements nested more than 256 deep"
};

// The one expat reading of the files the program reads (the settings guard, the data
// files): one parse over the whole buffer (fed in pieces, expat rescans an unfinished
// token at each piece, and one long token took minutes), which stops at
// - an element deeper than the reader's depth limit (OnStart never sees it);
// - a document type with an internal subset;
// - a start tag with more attributes than the reader's limit, or a text between two
//   tags or an attribute value longer than its limit in characters: each counted where
//   the parser hands it over, in the encoding it reads, so no spelling of the file
//   steps around it and its cost is the parser's own;
// - whatever a subclass refuses (Stop), and whatever expat finds malformed.
// A subclass sees the elements through OnStart and OnEnd. Any thread, one Read at a time.
class PROBECORE_API XmlReader {
public:
    struct Limits {
        unsigned depth = kMaxXmlNesting;
        size_t attributes = static_cast<size_t>(-1);      // of one start tag
        size_t textCharacters = static_cast<size_t>(-1);  // of one text or attribute value
    };

    // encoding: the one the file is read in, whatever it declares ("UTF-8"); null reads
    // the encoding the file declares: UTF-8 or UTF-16 by its byte order mark or
    // declaration, ISO-8859-1 or US-ASCII, or any other the system's converter (iconv)
    // knows, the file converted whole to UTF-8 as the converter reads it (a letter and
    // its mark composed, a byte of several characters) and read as UTF-8: a byte the
    // encoding does not define is no text; a converted text longer than
    // kMaxConvertedGrowth times the file's bytes, an encoding the converter does not
    // know, and one whose conversion does not keep the declaration as the parser read
    // it (EBCDIC) are refused by the encoding's name. The offsets and bytes of a
    // converted file's events (EventBytes, MismatchedEndTagAt, progress) are those of
    // its UTF-8 text.
    XmlReader(const char* encoding, Limits limits);
    virtual ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Reads xml whole; kind none when it was read to its end. An allocation that
    // fails, the reader's or a subclass's, ends the reading as malformed: "out of
    // memory".
    XmlFault Read(std::string_view xml);
    // Has the Reads that follow tell progress, at an element start, each whole percent of
    // the bytes read; when it says stop, the Read ends as cancelled. Null: nobody listens.
    void SetProgress(ProgressCallback progress, void* context) {
        m_progress = progress;
        m_progressContext = context;
    }
    // After a Read that failed at an end tag no start tag matches: the offset of its
    // name, just past "</"; -1 otherwise.
    long long MismatchedEndTagAt() const { return m_mismatchedEndTag; }
    // After a Read: the parser found the bytes malformed (the fault is expat's own
    // text), not the reader or its limits.
    bool ParserFailed() const { return m_parserFailed; }

protected:
    // An element no deeper than the limit: its depth (the root's is 1), name and
    // attributes (name then value, ending in null), as UTF-8.
    virtual void OnStart(unsigned depth, const char* name, const char** attributes);
    virtual void OnEnd(unsigned depth);
    // A piece of the text between two tags, as UTF-8 (one text may come in pieces);
    // only while a text limit is set.
    virtual void OnText(std::string_view text);
    // The encoding the XML declaration names, when it names one.
    virtual void OnDeclaredEncoding(std::string_view encoding);
    // Ends the reading with fault kind, at the line of what is read now; the first
    // Stop wins.
    void Stop(XmlFault::Kind kind, std::string what);
    bool Stopped() const { return m_fault.kind != XmlFault::none; }
    // The line of the event being reported, from 1.
    size_t Line() const;
    // The bytes of the event being reported, as the file spells them (a start tag
    // whole, "<a/>" for an empty element).
    std::string_view EventBytes() const;
    // Whether the piece of text being reported (OnText) is spelled in the file as it is,
    // not by a reference or a line end other than LF.
    bool TextAsSpelled(std::string_view text) const;

private:
    struct Callbacks;
    // Read but for a failed allocation, which it throws.
    XmlFault ReadWhole(std::string_view xml);
    // One parse of xml in encoding (null: the one it declares); stops with
    // m_unknownEncoding set at the declaration of one the parser does not know.
    XmlFault Parse(std::string_view xml, const char* encoding);
    // xml, declared in m_unknownEncoding, converted whole into m_converted.
    XmlFault Convert(std::string_view xml);
    std::string LongText(const char* what) const;
    // Tells progress when the parser has passed the next whole percent; false when it
    // said stop (the reading is stopped then).
    bool ReportProgress();

    const char* m_encoding;
    bool m_utf8 = false;  // the parse reads UTF-8 whatever the text declares
    Limits m_limits;
    void* m_parser = nullptr;  // XML_Parser
    std::string_view m_xml;    // what Read reads
    ProgressCallback m_progress = nullptr;
    void* m_progressContext = nullptr;
    size_t m_nextReport = 0;  // the byte offset past which progress hears the next percent
    unsigned m_depth = 0;
    size_t m_textCharacters = 0;  // of the text since the last tag
    XmlFault m_fault;
    long long m_mismatchedEndTag = -1;
    bool m_parserFailed = false;
    std::string m_unknownEncoding;  // the one the file declares that expat does not know
    std::unique_ptr<char[]> m_convertedBytes;  // room for the file in UTF-8, while it is read
    std::string_view m_converted;              // the file in UTF-8 in that room
};
