/*
 * Builds a label font by zeroing a LOGFONTW and setting three fields.
 */
#include "measure/MeasureTypes.h"

#include "platform/WideText.h"

LOGFONTW DefaultLabelFont()
{
    LOGFONTW font = {};
    font.lfHeight = 16;
    font.lfCharSet = SHIFTJIS_CHARSET;
    CopyText(font.lfFaceName, u"MS UI Gothic");
    return font;
}
