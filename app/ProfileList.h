#pragma once
// The line profiles of the program: each a line placed on a camera's image,
// the pixel values sampled along it in every displayed frame, and the window
// that draws them. The control panel appends and removes entries, the image
// windows place their ends with the mouse and sample them, the housekeeping
// timer removes the entries whose window was closed.
//
// Locking: the list's m_Lock is held shared while walking the entries and
// exclusively while adding or removing one; an entry's own Lock guards its
// samples (the sampler resizes them under it, the window draws under it).
#include "platform/WinTypes.h"

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

// One sample along a profile line: luminance, red, green, blue.
struct PROFILESAMPLE {
    uint16_t Value = 0;
    uint16_t R = 0;
    uint16_t G = 0;
    uint16_t B = 0;
};

struct PROFILEENTRY {
    // Start and end in image pixels; -1 while an end is not placed.
    int32_t x0 = -1;
    int32_t y0 = -1;
    int32_t x1 = -1;
    int32_t y1 = -1;
    int32_t DataBits = 8;                  // 8 for 8- and 24-bit frames, else the camera's data bits
    std::vector<PROFILESAMPLE> Samples;    // under Lock
    QPointer<QWidget> Window;              // the profile window showing the entry; null when none
    std::atomic<int32_t> Closed{0};        // 1 once the user closed the window
    std::atomic<int32_t> Frozen{0};        // 1: the image windows leave the samples alone
    std::mutex Lock;
};

class CProfileList {
public:
    // Appends a new entry with both ends unplaced; returns its index.
    int32_t Append();
    // Removes entry index (nothing when out of range).
    void Remove(int32_t index);
    // Removes the last entry (nothing when empty).
    void RemoveLast();
    // The number of entries and the entry at index (null when out of range).
    // The caller holds m_Lock (shared is enough) for as long as it uses
    // what they return.
    int32_t Count() const;
    PROFILEENTRY* At(int32_t index) const;

    mutable std::shared_mutex m_Lock;

private:
    std::vector<std::unique_ptr<PROFILEENTRY>> m_Entries;
};
