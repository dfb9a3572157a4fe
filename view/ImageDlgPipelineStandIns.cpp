// CImageDlg: the slide-show click action until it is built.
#include "view/ImageDlg.h"

void CImageDlg::SlideMouseAction(int32_t) {}
