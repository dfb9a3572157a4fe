// GIF and other pictures through Qt's readers, into a new image and into a
// drawable one.
#include "imaging/DibImage.h"
#include "tests/fuzz/FuzzFile.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_gif";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const CFuzzFile file(data, size);
    CDibImage image;
    image.LoadPictureFile(file.Path());
    CDibImage drawable;
    if (drawable.Create(4, 4, 32))
        drawable.LoadPictureFile(file.Path());
    return 0;
}
