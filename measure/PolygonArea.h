#pragma once
// Counts the image pixels that a filled polygon with its one-pixel outline
// covers, without an image-sized canvas.
#include "measure/MeasureTypes.h"

#include <cstdint>

// The polygon's vertices are the points truncated toward zero (coordinates
// beyond +-2^24 are held there, NaN is 0). A pixel (px, py) of the
// width x height image counts when
// - its centre (px + 0.5, py + 0.5) is inside the polygon by the alternate
//   (even-odd) rule, or
// - the one-pixel outline passes through it: for each edge between
//   consecutive vertices (the last joined to the first), ends included, at
//   every step along its longer axis the pixel whose other coordinate is
//   nearest the edge, halves going to the larger coordinate with the edge
//   taken in the direction in which the longer axis grows.
// Only pixels inside the image count. Memory is one bit per pixel of the
// polygon's bounding box clipped to the image.
// Returns 1 with the count in pixels; 0 (pixels unchanged) when there is no
// image (width or height below 1), fewer than 2 points, or no memory.
int32_t CountPolygonPixels(const DPOINT* points, int32_t count, int32_t width, int32_t height, int64_t& pixels);
