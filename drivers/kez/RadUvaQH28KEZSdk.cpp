/*
 * Starts the sensor from fixed register lists placed around two computed parts, the clock words
 * and the sequencer. InitSensor refreshes the kept clock selection and hands over to
 * InitSensorSequence, which can also be called alone to start with a selection set beforehand.
 * FPGA access has two layers: static transfers on a handle the caller holds, and register methods
 * that have Usb2Exchange supply the handle for the same transfers.
 */
#include "drivers/kez/RadUvaQH28KEZSdk.h"

#include "drivers/kez/KezProgramme.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/Sleep.h"

namespace {

constexpr int32_t kQH28KEZKind = 83;
constexpr uint16_t kQH28FpgaClock = 15;
constexpr uint16_t kQH28FpgaReset = 6;

const KEZSTEP kBeforeClock[] = {
    {0x301A, 0x10D0}, {0x0008, 0x150}, {0x301A, 0x10D8}, {0x316C, 0xB468}, {0x3044, 0x594},
};
const KEZSTEP kAfterClock[] = {
    {0x3064, 0x805}, {0x112, 0xC0C}, {0x301A, 0x10DC}, {0x103, 1}, {0x301A, 0x10}, {0x31AE, 0x301},
    {0x3154, 0x2C00}, {0x3156, 0x4A80}, {0x30D4, 0xB400}, {0x3ED2, 0xAF60}, {0x3EE4, 0x630D}, {0x3EE8, 0x46},
};
const KEZSTEP kAfterSequencer[] = {
    {0x301E, 0xA8}, {0x100, 0}, {0x306E, 0x9080}, {0x3176, 0}, {0x3178, 0}, {0x3178, 0}, {0x3016, 0x101},
    {0x3012, 0xD66}, {0x100, 0}, {0x206, 0x10}, {0x208, 0x10}, {0x20A, 0x10}, {0x20C, 0x10},
    {0x20E, 0x100}, {0x210, 0x100}, {0x212, 0x100}, {0x214, 0x100}, {0x301A, 0x10DC},
};

// The seven words the code is given: the first four and the last three.
const std::vector<KEZGIVENWORD> kGivenWords = {
    {0, 0x439}, {1, 0x47FF}, {2, 0x619A}, {3, 0xFFFF}, {164, 0x6A85}, {165, 0x7D4A}, {166, 0x8070},
};
// Cleared after the sequencer: 0x3E4E to 0x3E5A and 0x3E5C to 0x3ECA.
constexpr uint16_t kClearFirst = 0x3E4E;
// The cleared range begins right behind the sequencer: 167 words from 0x3D00 end at 0x3D00 + 2 *
// 166 = 0x3E4C, so 0x3E4E is next. A change of the word count has to move kClearFirst too.
constexpr uint16_t kClearLast = 0x3ECA;

// Names word index by the address WriteSequencer sends it to, so the file and the writes share one
// starting address; index 164 stands for 0x3D00 + 328 = 0x3E48.
std::string SequencerWordName(size_t index)
{
    return KezWordByAddress(CRadUvaQH28KEZSdk::kSequencerFirst, index);
}

}  // namespace

CRadUvaQH28KEZSdk::CRadUvaQH28KEZSdk() : CRadUvaRK64KEZSdk(kQH28KEZKind) {}

int32_t CRadUvaQH28KEZSdk::TransferFpgaRead(HUSB2 handle, uint8_t reg, uint8_t* value)
{
    uint32_t read = 0;
    const int32_t status = Usb2ReadPathOn(handle, USB2_PATH_FPGA8_READ, reg, &read);
    if (value)
        *value = status == USB2_OK ? uint8_t(read) : 0;
    return status;
}

int32_t CRadUvaQH28KEZSdk::TransferFpgaWrite(HUSB2 handle, uint8_t reg, uint8_t value)
{
    return Usb2WritePathOn(handle, USB2_PATH_FPGA8_WRITE, reg, value);
}

int32_t CRadUvaQH28KEZSdk::ReadFpgaRegister(uint16_t reg, uint32_t* value)
{
    uint8_t read = 0;
    // Starting from an error means an exchange that never sets the status answers 0 and delivers
    // the value 0.
    int32_t status = USB2_ERR_NO_HANDLE;
    Usb2Exchange(m_Unit, [&](HUSB2 handle) { return TransferFpgaRead(handle, uint8_t(reg), &read); }, 0, &status);
    if (value)
        *value = status == USB2_OK ? read : 0;
    return status == USB2_OK ? 1 : 0;
}

int32_t CRadUvaQH28KEZSdk::WriteFpgaRegister(uint16_t reg, uint32_t value)
{
    int32_t status = USB2_ERR_NO_HANDLE;
    Usb2Exchange(
        m_Unit, [&](HUSB2 handle) { return TransferFpgaWrite(handle, uint8_t(reg), uint8_t(value)); }, 0, &status);
    return status == USB2_OK ? 1 : 0;
}

int32_t CRadUvaQH28KEZSdk::SetClockSelection(uint8_t selection)
{
    m_ClockSelection = selection;
    return 1;
}

int32_t CRadUvaQH28KEZSdk::SetMirrorH(int32_t on)
{
    // The qualified call goes straight to the root class, past the bases in between, so only its
    // handling of the flag applies.
    return CZCMSdkLib::SetMirrorH(on);
}

void CRadUvaQH28KEZSdk::InitSensor()
{
    // Mode 0 stands when GetPixelClockMode leaves the output untouched, so the start-up then runs
    // with selection 0.
    int32_t mode = 0;
    GetPixelClockMode(&mode);
    m_ClockSelection = uint8_t(mode);
    InitSensorSequence();
}

void CRadUvaQH28KEZSdk::InitSensorSequence()
{
    WriteSensorRegister(0x301A, 1);
    Sleep(100);
    WriteFpgaRegister(kQH28FpgaClock, 0);
    // The reset pulse, 255 and then 0 with 10 ms after each edge, comes before the register lists
    // so that they are written to a sensor already out of reset.
    WriteFpgaRegister(kQH28FpgaReset, 255);
    Sleep(10);
    WriteFpgaRegister(kQH28FpgaReset, 0);
    Sleep(10);
    RunSteps(kBeforeClock);
    // The same divider goes to 0x302 and 0x30A; both follow the kept selection and have to change
    // together.
    const uint16_t p = uint16_t(ClockValue(m_ClockSelection));
    const KEZSTEP clock[] = {{0x304, 2}, {0x306, 0x20}, {0x302, p}, {0x300, 8}, {0x30A, p}, {0x308, 8}};
    RunSteps(clock);
    RunSteps(kAfterClock);
    WriteSequencer();
    RunSteps(kAfterSequencer);
}

// The sequencer and the cleared words after it go together, or not at all.
void CRadUvaQH28KEZSdk::WriteSequencer()
{
    std::vector<uint16_t> words;
    // When the words cannot be had, only this part is left out: InitSensorSequence still goes on
    // to kAfterSequencer.
    if (!LoadKezProgramme(m_Model.model, kSequencerProgramme, kSequencerWords, kGivenWords, &SequencerWordName,
                          words))
        return;
    for (size_t i = 0; i < words.size(); ++i)
        WriteSensorRegister(uint16_t(kSequencerFirst + 2 * i), words[i]);
    for (uint32_t address = kClearFirst; address <= kClearLast; address += 2)
        WriteSensorRegister(uint16_t(address), 0);
}
