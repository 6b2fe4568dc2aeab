#pragma once

#include <string>

#include "probecore/include/ActionBase.h"
#include "probecore/include/ProbeCoreExport.h"

// Plays a sound file through the desktop's sound system (libcanberra), asynchronously;
// fails (and logs) for a file that does not play and where no sound server or device
// exists. The program's sound previews play through the same call.
class PROBECORE_API ActionSound : public ActionBase {
public:
    ActionSound() = default;
    // file: null leaves the path empty.
    explicit ActionSound(const wchar_t* file);
    ActionSound(const ActionSound&) = default;

    ActionType GetType() const override { return ACTION_SOUND; }
    wxString GetDescription() const override;
    ActionBase* Clone() const override;
    bool NeedEventLog() const override { return false; }
    bool DoAction(const EventLog* record) const override;

    // Ends every sound the program has started and that still plays. Any thread.
    static void StopPlaying();

    // Null changes nothing.
    void SetSoundFile(const wchar_t* file);
    const std::wstring& GetSoundFile() const { return m_file; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    std::wstring m_file;
};
