#pragma once
// What the drawing settings and calibration dialog tests share: theApp's
// measurement settings and calibrations kept aside for a test and put back
// afterwards, calibrations made by name, and pixels of a 24-bit image.
#include "app/ZurazuzApp.h"
#include "imaging/DibImage.h"
#include "measure/ScaleParam.h"
#include "platform/WideText.h"

#include <string>
#include <vector>

class CMeasureSettingsGuard {
public:
    CMeasureSettingsGuard()
        : m_MeasureStyle(theApp.m_MeasureStyle), m_CrossLineStyle(theApp.m_CrossLineStyle),
          m_CounterStyle(theApp.m_CounterStyle), m_Measure(theApp.m_Measure), m_ListCount(theApp.m_ListCount),
          m_CrossPosFlg(theApp.m_CrossPosFlg), m_Scale(theApp.m_Scale), m_Counter(theApp.m_Counter),
          m_ActiveMeasure(theApp.m_ActiveMeasure)
    {
        for (const SCALEPARAM* s = theApp.m_ScaleChain.m_Head; s; s = s->Next)
            m_Chain.push_back(*s);
        theApp.m_ScaleChain.RemoveAll();
        theApp.m_Scale = {};
        theApp.m_ActiveMeasure = nullptr;
    }
    ~CMeasureSettingsGuard()
    {
        delete theApp.m_MeasureSetDlg;
        theApp.m_MeasureSetDlg = nullptr;
        delete theApp.m_CalibSetDlg;
        theApp.m_CalibSetDlg = nullptr;
        theApp.m_MeasureStyle = m_MeasureStyle;
        theApp.m_CrossLineStyle = m_CrossLineStyle;
        theApp.m_CounterStyle = m_CounterStyle;
        theApp.m_Measure = m_Measure;
        theApp.m_ListCount = m_ListCount;
        theApp.m_CrossPosFlg = m_CrossPosFlg;
        theApp.m_Scale = m_Scale;
        theApp.m_Counter = m_Counter;
        theApp.m_ActiveMeasure = m_ActiveMeasure;
        theApp.m_ScaleChain.RemoveAll();
        for (const SCALEPARAM& s : m_Chain)
            theApp.m_ScaleChain.AddCopy(s);
    }
    CMeasureSettingsGuard(const CMeasureSettingsGuard&) = delete;
    CMeasureSettingsGuard& operator=(const CMeasureSettingsGuard&) = delete;

private:
    CMeasureBase m_MeasureStyle;
    CMeasureBase m_CrossLineStyle;
    CMeasureBase m_CounterStyle;
    MEASUREOPTIONS m_Measure;
    int32_t m_ListCount;
    int32_t m_CrossPosFlg;
    SCALEOPTIONS m_Scale;
    COUNTEROPTIONS m_Counter;
    CMeasureBase* m_ActiveMeasure;
    std::vector<SCALEPARAM> m_Chain;
};

// Appends a calibration of that name (the default record otherwise) to
// theApp's chain and returns it.
inline SCALEPARAM* AddCalibration(const std::u16string& name)
{
    SCALEPARAM scale;
    InitScaleParam(scale);
    scale.Id = theApp.m_ScaleChain.m_Count + 1;
    CopyText(scale.Name, name);
    return theApp.m_ScaleChain.AddCopy(scale);
}

// The colour of a picture pixel of a 24-bit image.
inline COLORREF ColourAt(const CDibImage& image, int x, int y)
{
    const uint8_t* p = image.PictureRow(y) + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

// Whether the colour lies within the box of half-size reach around (x, y).
inline bool ColourNear(const CDibImage& image, int x, int y, COLORREF colour, int reach = 1)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (x + dx >= 0 && x + dx < image.m_Width && y + dy >= 0 && y + dy < image.m_Height &&
                ColourAt(image, x + dx, y + dy) == colour)
                return true;
    return false;
}

// How many pixels of the rectangle have the colour.
inline int CountColour(const CDibImage& image, int left, int top, int right, int bottom, COLORREF colour)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += ColourAt(image, x, y) == colour ? 1 : 0;
    return count;
}
