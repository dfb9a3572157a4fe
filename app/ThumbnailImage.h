#pragma once
// Thumbnails: the size rule of the thumbnail box and the making of a 24-bit
// thumbnail from an image or an image file.
#include "platform/WinTypes.h"

#include <cstdint>

class CDibImage;

// The thumbnail size of a width x height picture in a boxWidth x boxHeight
// box: the box itself when the aspect ratios agree, else the full box width
// or height with the other side in proportion, each side at least 1.
SIZE ThumbnailSize(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight);

// Reduces image (8, 16, 24, 32, 48 or 64 bits) to its thumbnail size as a
// memory-only 24-bit image, each thumbnail pixel the mean of the pixels it
// covers (ResizeAverageTo24Proc), so that thin lines stay visible. 16-bit grey and the 48- and 64-bit layouts hold
// 10 data bits, as LoadImageFile leaves them with data bits 10; 8-bit images
// go through their colour table.
bool MakeThumbnail(const CDibImage& image, int32_t boxWidth, int32_t boxHeight, CDibImage* thumbnail);

// The thumbnail of an image file. A JPEG file is decoded at the smallest
// scale (1/8, 1/4, 1/2, 1) that still covers the thumbnail size, so its
// pixels differ slightly from a thumbnail of the fully decoded picture;
// other files, and JPEG files the fast decoder refuses, are loaded whole
// (LoadImageFile, data bits 10).
bool LoadThumbnail(const char16_t* path, int32_t boxWidth, int32_t boxHeight, CDibImage* thumbnail);
