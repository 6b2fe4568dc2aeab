/*
 * Plays a sound file through libcanberra, whatever the event says. DoAction starts the sound on a
 * context that all actions of this kind share, and returns without waiting for its end.
 * StopPlaying works on that same context, so it silences the sounds of every such action, not of
 * one.
 */
#include "probecore/include/ActionSound.h"

#include <canberra.h>

#include <memory>

#include <wx/intl.h>

#include "basekit/VaeLogger.h"
#include "probecore/engine/ActionArchive.h"

BOOST_CLASS_EXPORT_KEY2(ActionSound, "ActionSound")
BOOST_CLASS_EXPORT_IMPLEMENT(ActionSound)

ActionSound::ActionSound(const wchar_t* file) {
    SetSoundFile(file);
}

wxString ActionSound::GetDescription() const {
    return _("Play sound") + L": " + m_file;
}

ActionBase* ActionSound::Clone() const {
    return new ActionSound(*this);
}

namespace {

struct ContextDeleter {
    void operator()(ca_context* context) const { ca_context_destroy(context); }
};

// One context for the process, made on first use: a sound plays on after the call
// that started it, for as long as its context lives. libcanberra is thread-safe.
ca_context* SoundContext() {
    // The lambda runs once, even when threads race to it. A failure is kept too: later calls get
    // null without another try, and the log has one line about it.
    static const std::unique_ptr<ca_context, ContextDeleter> context = [] {
        ca_context* made = nullptr;
        const int result = ca_context_create(&made);
        if (result != CA_SUCCESS) {
            VaeLogger::AddLineV("Can't open the sound system: %s", ca_strerror(result));
            made = nullptr;
        }
        // For a null pointer the deleter is not run, so a failed creation destroys nothing at
        // exit.
        return std::unique_ptr<ca_context, ContextDeleter>(made);
    }();
    return context.get();
}

}  // namespace

bool ActionSound::DoAction(const EventLog* /*record*/) const {
    const std::string file = wxString(m_file).utf8_string();
    ca_context* context = SoundContext();
    if (context == nullptr) {
        return false;
    }
    // The properties are name and value pairs ended by the null. Success means the sound was
    // accepted, not that it has finished.
    const int result = ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, file.c_str(), nullptr);
    if (result != CA_SUCCESS) {
        VaeLogger::AddLineV("Can't play sound \"%s\": %s", file.c_str(), ca_strerror(result));
        return false;
    }
    return true;
}

void ActionSound::StopPlaying() {
    // If nothing has played yet, this call creates the context first.
    if (ca_context* context = SoundContext()) {
        ca_context_cancel(context, 0);  // every sound is played with id 0
    }
}

void ActionSound::SetSoundFile(const wchar_t* file) {
    if (file != nullptr) {
        m_file = file;
    }
}

template <class Archive>
void ActionSound::serialize(Archive& archive, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(ActionBase);
    archive& BOOST_SERIALIZATION_NVP(m_file);
}
