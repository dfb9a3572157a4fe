#pragma once
// A video-capture device (any video device the media framework lists).

class CCapture {
public:
    CCapture() = default;
    virtual ~CCapture();
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;
};
