/*
 * Passes a frame that has any masked error bit; a zero mask passes none.
 */
#include "probecore/engine/RuleError.h"

#include "probecore/engine/ConstructFrame.h"

bool RuleError::DoMatch(const ConstructFrame& frame) const {
    return (frame.phyErrors & m_mask) != 0;
}
