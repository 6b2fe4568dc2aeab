#include "probecore/include/ActionSound.h"

#include <wx/intl.h>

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
