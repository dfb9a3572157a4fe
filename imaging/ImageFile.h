#pragma once
// Loading and saving whole images by the file name's extension.
//
// In memory images are bottom-up, B,G,R, with 16-bit samples holding N data
// bits right-aligned; files are top-down, R,G,B and full range. The readers
// and writers convert between the two. Every function answers non-zero on
// success and 0 on failure, and shows nothing. A save writes a new file
// beside the target and puts it in place only when everything was written,
// so a failed save leaves an existing file as it was.
#include <cstdint>

class CDibImage;

// The file type of saved images (save settings "Save.FileType[n]"), an
// index into kImageFileExtensions.
enum IMAGEFILETYPE : int32_t {
    IMAGEFILE_NONE = 0,
    IMAGEFILE_BMP = 1,
    IMAGEFILE_JPEG = 2,
    IMAGEFILE_TIFF = 3,
    IMAGEFILE_PNG = 4,
    IMAGEFILE_CSV = 5,
};
inline constexpr const char16_t* kImageFileExtensions[] = {u"", u".bmp", u".jpg", u".tif", u".png", u".csv"};

// BMP, JPEG (".jpg", ".jpeg"), GIF, PNG and TIFF (".tif", ".tiff"); the
// extension is compared without regard to case. dataBits is N for 16-bit
// PNG and TIFF samples; exifFlag asks the JPEG reader to apply the EXIF
// orientation. The image should be empty; a failed load leaves it empty.
// What each reader delivers: BMP the file's bit count; JPEG 24 bits (8 for
// grey files the fallback decoder reads); GIF 24 bits; PNG 16 bits for a
// 16-bit grey file, else 8 bits per sample; TIFF the file's depth. 16-bit
// PNG and TIFF samples are shifted down to N (16 keeps them whole).
int LoadImageFile(const char16_t* path, CDibImage* image, int32_t dataBits, int32_t exifFlag);

// BMP, JPEG, PNG, TIFF and CSV. rightAligned: non-zero when 16-bit samples
// hold N-bit values in their low bits. The image is only read. A depth
// conversion that the image's layout or N does not allow writes nothing and
// answers 0.
int SaveImageFile(const char16_t* path, const CDibImage* image, int32_t quality, int32_t dataBits,
                  int32_t rightAligned);

// One line per picture row, top row first, decimal values separated by ","
// and ended by CR LF: the first width samples of each row (16-bit samples
// shifted down to N bits when rightAligned is 0, bytes otherwise).
int SaveCsvFile(const char16_t* path, const CDibImage* image, int32_t dataBits, int32_t rightAligned);

// The answer of a reader: on failure an image that was empty before the read
// is left empty, whatever the reader had created in it; result otherwise.
int FinishRead(CDibImage* image, bool wasEmpty, int result);

// The extension of a path (from its last '.' in the last component,
// including the dot), or empty.
const char16_t* PathExtension(const char16_t* path);
// True when the extension of path is ext, compared without regard to case.
bool HasExtension(const char16_t* path, const char16_t* ext);
