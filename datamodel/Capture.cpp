/*
 * Both calls hand the flag and matching event to the shared transition helpers.
 */
#include "datamodel/Capture.h"

namespace Tessik::Core {

void CCapture::BeginCapture()
{
    BeginCaptureState(m_capturing, m_beginCaptureEvent);
}

void CCapture::EndCapture()
{
    EndCaptureState(m_capturing, m_endCaptureEvent);
}

} // namespace Tessik::Core
