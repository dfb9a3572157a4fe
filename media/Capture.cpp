#include "media/Capture.h"

#include <algorithm>

CCapture::~CCapture() = default;

void CCapture::PushError(int32_t code)
{
    std::copy_backward(m_ErrorHistory, m_ErrorHistory + CAPTURE_ERROR_HISTORY - 1,
                       m_ErrorHistory + CAPTURE_ERROR_HISTORY);
    m_ErrorHistory[0] = code;
}
