/*
 * Matches when the frame length lies within two inclusive bounds: with 64 and 128, both 64 and 128
 * pass.
 */
#include "probecore/engine/RuleLength.h"

#include "probecore/engine/ConstructFrame.h"

bool RuleLength::DoMatch(const ConstructFrame& frame) const {
    if (m_minimum != 0 && frame.frameLength < m_minimum) {
        return false;
    }
    return m_maximum == 0 || frame.frameLength <= m_maximum;
}
