#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "basekit/BaseKitExport.h"
#include "basekit/FrameBuffer.h"
#include "basekit/HeaderFieldInfo.h"

// One node of a decode tree: name, abbreviation, field type, the bytes it covers
// (offset and length within the frame), an id (a protocol or subtree id, -1 for
// plain fields) and a value text. The caller of a decode creates the root and
// deletes it; every descendant comes from the root's node pool and goes with the
// root (or with DeleteChildren, which keeps the nodes for the next decode: a root
// decoded into again and again allocates nothing once it has grown). Names and
// abbreviations are kept as pointers: they must outlive the tree (literals and
// field tables), except a name given to SetName. Texts from the packet are taken
// with their length and kept whole, NUL bytes included (the display shows them as
// "\x00"): a NUL never ends a value or a name early. Not thread-safe: one tree,
// one thread.
class BASEKIT_API ProtocolTree {
public:
    struct Pool;

    // A root with its own node pool.
    ProtocolTree();
    ~ProtocolTree();
    ProtocolTree(const ProtocolTree&) = delete;
    ProtocolTree& operator=(const ProtocolTree&) = delete;

    // Frees every descendant; the node itself stays.
    void DeleteChildren();

    ProtocolTree* GetFirstChild() const { return m_firstChild; }
    // The next sibling of this node; null at the end.
    ProtocolTree* GetNextChild() const { return m_nextSibling; }
    ProtocolTree* GetParent() const { return m_parent; }
    unsigned GetChildCount() const;

    std::string_view GetName() const { return m_nameOwned ? std::string_view(m_ownedName) : m_name; }
    std::string_view GetAbbrev() const { return m_abbrev; }
    int GetType() const { return m_type; }
    const std::string& GetValue() const { return m_value; }
    // The value to build in place (basekit/TextLine.h): the per-packet texts
    // of the dissectors, without printf.
    std::string& ValueText() { return m_value; }
    // A name made at decode time (from the packet's bytes): copied into the node whole.
    void SetName(std::string_view name);
    // The value names a host or a domain (a DNS name, a Host header, a mail
    // command's domain), which the views show by the name display, or is a URL (a
    // Location header), shown by the URL display (its host as a name); every other
    // value is shown as prose (basekit/text/DisplayText.h). Neither for a new node.
    void SetValueNamesHost() { m_valueKind = ValueKind::NamesHost; }
    bool ValueNamesHost() const { return m_valueKind == ValueKind::NamesHost; }
    void SetValueIsUrl() { m_valueKind = ValueKind::Url; }
    bool ValueIsUrl() const { return m_valueKind == ValueKind::Url; }

    // A child with everything given; name and abbrev must outlive the tree (null:
    // empty); the value is copied whole (none: empty).
    ProtocolTree* AddSubNode(const char* name, const char* abbrev, int type, uint32_t offset, uint32_t length,
                             int id, std::string_view value = {});
    // A null value would be read as a C string: leave the value out instead.
    ProtocolTree* AddSubNode(const char* name, const char* abbrev, int type, uint32_t offset, uint32_t length,
                             int id, std::nullptr_t) = delete;
    // A child for a header field, its value rendered from the frame's bytes at
    // offset (RenderField). Reads through the frame's checked accessors: throws
    // like them when the field is not in the captured bytes.
    ProtocolTree* AddSubNode(const HeaderFieldInfo* field, const FrameBuffer& frame, uint32_t offset,
                             uint32_t length);
    // A child for a header field with a printf-formatted value.
    ProtocolTree* AddSubNode(const HeaderFieldInfo* field, uint32_t offset, uint32_t length, const char* format,
                             ...) __attribute__((format(printf, 5, 6)));
    // A child with name, abbreviation and a printf-formatted value; type FT_NONE,
    // offset and length 0 (set them on the returned node when they matter).
    ProtocolTree* AddSubNode(const char* name, const char* abbrev, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // The text whole, NUL bytes and all.
    void SetValue(std::string_view text) { m_value.assign(text.data(), text.size()); }
    void SetValue(std::nullptr_t) = delete;
    void SetValueV(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendValue(std::string_view text) { m_value.append(text.data(), text.size()); }
    void AppendValue(std::nullptr_t) = delete;
    void AppendValueV(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The table's text for value, or fallback when the table has no such row.
    static const char* ValueToString(const ValueString* table, uint32_t value, const char* fallback);
    // A header field's value text, read from the frame at offset:
    //   integers by display code, with the table text first when the field has
    //   one ("IP (0x0800)"); masked fields and flags as the bit picture, " = ",
    //   then the value or flag text (".1.. .... = Set"); MAC and IPv4 as address
    //   texts; strings as their bytes, NULs included; bytes as a byte count.
    static std::string RenderField(const HeaderFieldInfo* field, const FrameBuffer& frame, uint32_t offset,
                                   uint32_t length);

    int id = -1;
    uint32_t offset = 0;
    uint32_t length = 0;

private:
    friend struct Pool;
    explicit ProtocolTree(Pool* pool, ProtocolTree* parent);
    // A child with an empty value and everything else given (null names: empty).
    ProtocolTree* NewChild(const char* name, const char* abbrev, int type, uint32_t offset, uint32_t length,
                           int id);
    // Makes a node taken back by the pool new again under parent, but for what
    // NewChild sets; its value keeps its capacity.
    void Reuse(ProtocolTree* parent);
    // The value of a header field, appended to out (RenderField's text).
    static void AppendField(const HeaderFieldInfo* field, const FrameBuffer& frame, uint32_t offset,
                            uint32_t length, std::string& out);

    Pool* m_pool;                       // the root's pool; shared by all descendants
    std::unique_ptr<Pool> m_ownedPool;  // set on a root only
    ProtocolTree* m_parent = nullptr;
    ProtocolTree* m_firstChild = nullptr;
    ProtocolTree* m_lastChild = nullptr;
    ProtocolTree* m_nextSibling = nullptr;
    const char* m_name = "";    // static; m_ownedName instead when m_nameOwned
    const char* m_abbrev = "";  // static
    int m_type = FT_NONE;
    bool m_nameOwned = false;  // set by SetName; in the padding after m_type
    enum class ValueKind : uint8_t { Prose, NamesHost, Url };
    ValueKind m_valueKind = ValueKind::Prose;
    std::string m_value;
    std::string m_ownedName;
};
