#pragma once
// JPEG reading and writing through libjpeg-turbo: the TurboJPEG interface
// first, the classic libjpeg interface when that fails. A library error never
// ends the process: it ends the read or write with 0.
#include "imaging/FileBuffer.h"

#include <cstdint>
#include <cstdio>

class CDibImage;
struct jpeg_compress_struct;

// A 24-bit image (the classic path: 8-bit for grey files). With exifFlag the
// classic path reads the file and turns the picture by its EXIF orientation.
int LoadJpegFile(const char16_t* path, CDibImage* image, int32_t exifFlag);
// The classic reader.
int ReadJpegFile(const char16_t* path, CDibImage* image, int32_t exifFlag);
// One JPEG stream from where stream stands, as a 24-bit image; the stream is
// the caller's.
int ReadJpegStream(FILE* stream, CDibImage* image);

// An 8- or 24-bit image at quality 1 to 100, 4:4:4.
int SaveJpegFile(const char16_t* path, const CDibImage* image, int32_t quality, int32_t progressive);
// The classic writer; progressive writes a progressive JPEG.
int WriteJpegFile(const char16_t* path, const CDibImage* image, int32_t quality, int32_t progressive);
// One JPEG stream at the handle's current position; the handle is the
// caller's and stands after the stream's last byte afterwards.
int WriteJpegStream(FILEHANDLE handle, const CDibImage* image, int32_t quality, int32_t progressive);

// Installs the destination manager that writes through a file handle in
// 4096-byte pieces; a failed write ends the compression with an error.
void JpegHandleDest(jpeg_compress_struct* cinfo, FILEHANDLE handle);

// A 16-bit value of EXIF data: little-endian when littleEndian is set.
uint16_t ReadExifWord(const uint8_t* p, bool littleEndian);
// The EXIF orientation in one APP1 marker's data: -1 when the marker does
// not qualify (not "Exif\0\0" with "II" or "MM", or its directory lies
// outside the data), 1 when it qualifies without an orientation entry.
int FindExifOrientation(const uint8_t* data, uint32_t length);
