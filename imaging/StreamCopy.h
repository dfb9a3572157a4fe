#pragma once
// Copying rows of large images with stores that bypass the cache: an image
// of megabytes would not stay there for whatever reads it next, and
// ordinary stores first read every line they write. The copied bytes are
// visible to other threads only after StreamCopyFence on the copying
// thread (then a lock or a release store publishes them as usual).
#include <cstddef>
#include <cstdint>

void CopyRowStreaming(uint8_t* to, const uint8_t* from, size_t bytes);
void StreamCopyFence();
