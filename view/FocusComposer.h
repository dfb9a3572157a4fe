#pragma once
// All-in-focus composition of image files, without any window: the checked
// files of a list are loaded in order, made 24-bit and fed to the fusion
// engine, which runs on the program's band pool; the first checked file fixes
// the size, files of another size are left out. What the composition reports
// while it runs goes to callbacks on the composing thread.
#include "imaging/DibImage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One file of the list as the composition sees it.
struct FOCUSFILE {
    std::u16string Path;
    int32_t Selected = 0;  // checked in the thumbnail strip
};

// Callbacks of a composition; each may be empty.
struct FOCUSSTEPS {
    // Progress positions in percent, in this order: the current position
    // before each file of the list, the new one after each checked file, 100
    // at the end.
    std::function<void(int32_t position)> Progress;
    // The first checked file as loaded, made 24-bit (empty when it did not
    // load); it fixes the size of the composition.
    std::function<void(const CDibImage& first)> FirstImage;
    // After each image taken into the composition.
    std::function<void()> ImageAdded;
};

// The number of checked files.
int32_t CountCheckedFiles(const std::vector<FOCUSFILE>& files);

// Makes source a 24-bit image of its own size for the composition: 24-bit
// images are copied; 16-bit grey (dataBits significant bits, right-aligned
// or at the top of each sample) becomes the grey of ImgReduceTo8; 8-bit
// images go through their colour table; 16-bit-per-sample images hold 10
// data bits; 32-bit images lose their fourth byte. Empty on failure.
void MakeFocusImage(const CDibImage& source, int32_t dataBits, int32_t rightAligned, CDibImage* image);

// Loads a file for the composition as a 24-bit image, converted by
// MakeFocusImage with 10 data bits. Empty when it does not load.
void LoadFocusImage(const std::u16string& path, CDibImage* image);

// Composes the checked files into result, a memory-only 24-bit image of the
// first checked file's size. Nothing is composed with fewer than two checked
// files; false then, and when the first checked file did not load or the
// engine could not take its size (result untouched).
bool ComposeFocusFiles(const std::vector<FOCUSFILE>& files, const FOCUSSTEPS& steps, CDibImage* result);
