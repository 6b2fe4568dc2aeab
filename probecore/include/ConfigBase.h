#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <vector>

#include "probecore/include/ImportCounts.h"
#include "probecore/include/ProbeCoreExport.h"

// The base of every configuration component: the component reads itself from one
// XML file (Load) and writes itself back (Save); the changed flag says that the file
// is out of date; refused edits leave their reason as the last error.
// Components are used on the GUI thread only and lock nothing.
class PROBECORE_API ConfigBase {
public:
    ConfigBase() = default;
    ConfigBase(const ConfigBase&) = default;
    ConfigBase& operator=(const ConfigBase&) = default;
    virtual ~ConfigBase();

    // Reads the component from the file at path (8-bit, UTF-8). False when the file
    // is missing (not logged), cannot be opened (logged with the reason), is
    // damaged (logged with the damage and its line) or an allocation fails while it is
    // read (refused for want of memory: logged, ConfigArchive's report says so); the
    // component is then exactly as it was before the call.
    bool Load(const std::string& path);
    // Load's reading, each component's own; may throw std::bad_alloc.
    virtual bool LoadFile(const std::string& path) = 0;
    // Writes the component to path: a temporary file beside it (mode 0600) is
    // checked and then renamed over it. False, logged, when that fails: the old file
    // is untouched and the changed flag stays set. A file at path that exists but
    // could not be loaded is first moved aside to "<path>.bak" (or .bak2 ...), and
    // the log says so.
    virtual bool Save(const std::string& path) = 0;

    // The translated text of the last refused edit; empty until an edit is refused.
    // Valid until the next refusal.
    virtual const wchar_t* GetLastError() const;

    void SetNeedSave(bool needSave) { m_needSave = needSave; }
    bool IsNeedSave() const { return m_needSave; }

    // How many entries of its file the last Load that read it left out: entries the
    // list's editor (and so an import) refuses, entries past the list's limit, and
    // earlier entries of a name or address the file repeats (the last one is kept, as
    // an import keeps it). Such a file is kept from being written over, as an unread
    // one is (IConfigManager::LoadAll then keeps its bytes aside and says so). Always
    // 0 for a component whose file holds no such list.
    size_t GetLeftOutOnLoad() const { return m_leftOutOnLoad; }
    // The first of them (at most kLeftOutNamed), named with why each was left out.
    const std::vector<LeftOutEntry>& GetLeftOutEntriesOnLoad() const { return m_leftOutEntriesOnLoad; }

protected:
    // Keeps text (already translated and formatted) as the last error; returns false
    // so that a refusal reads `return Refuse(_("..."));`.
    bool Refuse(const wxString& text);
    // A Load that read the file at path left leftOut of its entries out, the first of
    // them named in named: logged and the file kept from being written over when
    // that is above 0.
    void NoteLoaded(const std::string& path, size_t leftOut, std::vector<LeftOutEntry> named = {});

    // Stores value and marks the component changed when it differs from member;
    // true exactly then.
    template <class T>
    bool Update(T& member, const T& value) {
        if (member == value) {
            return false;
        }
        member = value;
        m_needSave = true;
        return true;
    }

private:
    bool m_needSave = false;
    size_t m_leftOutOnLoad = 0;
    std::vector<LeftOutEntry> m_leftOutEntriesOnLoad;
    std::wstring m_lastError;
};
