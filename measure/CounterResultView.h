#pragma once
// What the counter dialog offers the image window that runs a count: its
// preview picture (32 bits per pixel) and its result text. The dialog
// derives from it; the image window reaches it through theApp's pointer to
// the open dialog, without knowing the dialog's class.
#include <string>

class CDibImage;

class CCounterResultView {
public:
    virtual CDibImage* PreviewImage() = 0;
    // Edit 1163.
    virtual void SetResultText(const std::u16string& text) = 0;

protected:
    ~CCounterResultView() = default;
};
