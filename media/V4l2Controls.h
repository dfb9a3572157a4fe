#pragma once
// The controls of a Video4Linux device node through its control requests.
#include "media/CaptureControls.h"

#include <string>

class CV4l2Controls : public ICaptureControls {
public:
    ~CV4l2Controls() override;
    // Opens a character device under /dev; false for anything else.
    bool Open(const std::string& path);

    std::vector<CAPTURECONTROL> List() override;
    bool Get(uint32_t id, int32_t& value) override;
    bool Set(uint32_t id, int32_t value) override;

private:
    int m_Fd = -1;
};
