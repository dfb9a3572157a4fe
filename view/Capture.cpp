/*
 * Gives the virtual destructor of CCapture its single out-of-line definition.
 */
#include "view/Capture.h"

CCapture::~CCapture() = default;
