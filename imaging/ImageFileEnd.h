#pragma once
// Whether a picture file ends before its data do, as its structure tells:
// a file cut short (a copy or a download that stopped, a full disk). Each
// check takes the file's bytes, whole, of a file whose type's signature
// was checked.
#include <cstddef>
#include <cstdint>
#include <vector>

using FILEBYTES = std::vector<uint8_t>;

// The little- or big-endian number of `count` bytes at `at`; 0 past the end.
uint32_t ReadFileNumber(const FILEBYTES& bytes, size_t at, size_t count, bool big);

// A JPEG whose segments or scan data end before its end-of-image marker.
bool JpegEndsEarly(const FILEBYTES& bytes);
// A PNG whose chunks end before its IEND chunk.
bool PngEndsEarly(const FILEBYTES& bytes);
// A TIFF whose first directory, or a strip or tile of it, lies past the
// file's end, or whose directory lists fewer strips or tiles than its
// picture needs (or one of 0 bytes).
bool TiffEndsEarly(const FILEBYTES& bytes);
// Image width and length of a TIFF's first directory; false without them.
bool TiffPictureSize(const FILEBYTES& bytes, int64_t& width, int64_t& height);
// A BMP shorter than its header and the rows its header claims.
bool BmpEndsEarly(const FILEBYTES& bytes);
