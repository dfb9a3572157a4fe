#pragma once
// A simulated converter box on a simulated bus with a test clock, and the
// program's object of that box (made as the program makes it, so it has
// probed and opened unit 0). The transcript starts empty after the open.
#include "drivers/usb2/ZorCnvBoreSdk.h"
#include "drivers/usb2/ZorCnvSdk.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimConverterBox.h"
#include "tests/support/SimUsbBackend.h"

#include <memory>
#include <utility>
#include <vector>

namespace zmtest {

constexpr int32_t CONVERTER_RING_COUNT = 10;

struct CConverterBoxRig {
    explicit CConverterBoxRig(bool fixed = false)
        : device(CSimConverterBox::Attach(usb, fixed))
    {
        if (fixed)
            box = std::make_unique<CZorCnvBoreSdk>(CONVERTER_RING_COUNT);
        else
            box = std::make_unique<CZorCnvSdk>(CONVERTER_RING_COUNT);
        device->ClearTranscript();
    }
    // The command blocks sent, each cut after its last non-zero byte.
    std::vector<std::vector<uint8_t>> Commands() const
    {
        std::vector<std::vector<uint8_t>> blocks;
        for (const SIMUSB2TRANSFER& transfer : device->Transcript()) {
            if (transfer.pipe != 0)
                continue;
            std::vector<uint8_t> block = transfer.data;
            while (!block.empty() && block.back() == 0)
                block.pop_back();
            blocks.push_back(block);
        }
        return blocks;
    }
    // The register writes among them, in order.
    std::vector<std::vector<uint8_t>> Writes() const
    {
        std::vector<std::vector<uint8_t>> writes;
        for (std::vector<uint8_t>& block : Commands()) {
            if (!block.empty() && block[0] == 4)
                writes.push_back(std::move(block));
        }
        return writes;
    }
    uint8_t Reg(uint32_t reg) const { return CSimConverterBox::Register(*device, reg); }
    void SetReg(uint32_t reg, uint8_t value) const { CSimConverterBox::SetRegister(*device, reg, value); }

    CFakeClock clock;
    CSimUsbBackend usb{clock};
    std::shared_ptr<CSimUsb2Device> device;
    std::unique_ptr<CZorCnvSdk> box;
};

}  // namespace zmtest
