/*
 * Simulated cameras of the USB2, USB3 disk and J5 families and a video device, for tests to put
 * into a camera context. Each call is first passed to Reply under its name, then acted out on the
 * camera's frame source or its register memories. Start, stop, trigger, exposure and gain calls
 * steer the source; the wait and copy calls share `seen`, the camera's place in the source's
 * frames. The success values differ between the families and even between calls of one family, so
 * they must not be made alike.
 */
#include "tests/support/SimCameras.h"

#include <cstring>

namespace zmtest {

namespace {

// Board registers below this address are not readable through the register read.
constexpr uint16_t kFirstBoardRegister = 0x1800;
// The USB2 and USB3 disk waits use this fixed limit; the J5 wait takes its limit from the caller.
constexpr uint32_t kUsb2WaitMs = 100;
constexpr int32_t kUsb2Running = 21;

// Returns 1 when the memory has the address, else 0 with `out` left as it was. A null `out` only
// asks whether the address is there. The value is cut to T: 0x1234 read into a byte gives 0x34.
template <class T>
int32_t ReadInto(const CSimMemory& memory, uint32_t address, T* out)
{
    uint32_t value = 0;
    if (!memory.Read(address, &value))
        return 0;
    if (out)
        *out = T(value);
    return 1;
}

// The wait of the USB2 and USB3 disk families: unplugged is an error.
int32_t WaitForNewer(SIMCAMERA& camera, uint32_t ms)
{
    if (camera.unplugged)
        return SIMWAIT_ERROR;
    return camera.source.WaitNewer(camera.seen, ms);
}

// Returns 0 for a copied frame and 1 for none. The size passed on is the source's own frame size,
// so the caller's buffer must hold FrameBytes() bytes at the present frame size.
int32_t CopyFrame(SIMCAMERA& camera, void* buffer)
{
    return camera.source.CopyNewest(buffer, camera.source.FrameBytes(), camera.seen) ? 0 : 1;
}

// The rate a driver reports: what the test set, else the frames measured.
float MeasuredOr(double answer, const SIMCAMERA& camera)
{
    // An answer of 0 counts as none set and gives the measured rate.
    return float(answer != 0.0 ? answer : camera.source.MeasuredRate());
}

}  // namespace

void SIMCAMERA::Unplug()
{
    // The flag makes the waits answer SIMWAIT_ERROR without asking the source, and makes a J5
    // StartCapture fail.
    unplugged = true;
    source.Unplug();
}

void SIMCAMERA::Replug()
{
    // A camera plugged in again has been without power: its sensor is back
    // at its power-on registers until the program sets it up again.
    source.PowerOnExposureAndGain();
    // The source comes back before the flag is cleared; until then the waits still answer the
    // error.
    source.Replug();
    unplugged = false;
}

// ---- USB2 ----------------------------------------------------------------------------

int32_t CSimUsb2Camera::IsDevicePresent(int32_t index)
{
    Reply("IsDevicePresent", index);
    return Present(index);
}

int32_t CSimUsb2Camera::StartCapture()
{
    Reply("StartCapture");
    // Success is 0 here, while the J5 camera and the video device answer 1 for a start.
    return source.Start() ? 0 : kUsb2Running;
}

int32_t CSimUsb2Camera::StopCapture()
{
    Reply("StopCapture");
    source.Stop();
    return 0;
}

int32_t CSimUsb2Camera::WaitForFrame()
{
    Reply("WaitForFrame");
    // Stored after every wait, also one that timed out or failed.
    const int32_t answer = WaitForNewer(*this, kUsb2WaitMs);
    // The driver's capture thread keeps its measured rate here.
    m_MeasuredFrameRate.store(float(source.MeasuredRate()));
    return answer;
}

int32_t CSimUsb2Camera::GetFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind)
{
    Reply("GetFrame", buffer, color, autoWhite, kind);
    // A null buffer is answered before the copy, so `seen` does not move.
    return buffer ? CopyFrame(*this, buffer) : 14;
}

int32_t CSimUsb2Camera::Snapshot()
{
    Reply("Snapshot");
    source.Trigger();
    return 0;
}

int32_t CSimUsb2Camera::GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t kind)
{
    Reply("GetImage", buffer, color, autoWhite, kind);
    return CopyFrame(*this, buffer);
}

int32_t CSimUsb2Camera::ReadRegister16(uint16_t address, uint8_t* byte)
{
    Reply("ReadRegister16", address);
    // A lower address answers 0 even if the memory holds it; ReadDataBlock has no such limit.
    return address >= kFirstBoardRegister ? ReadInto(memory, address, byte) : 0;
}

int32_t CSimUsb2Camera::ReadDataBlock(int32_t device, int32_t width, uint16_t address, int32_t length,
                                      uint8_t* destination)
{
    Reply("ReadDataBlock", device, width, address, length, destination);
    // Stops at the first address the memory lacks, with the bytes before it already stored. The
    // sum is made in 32 bits, so a block from 0xFFFF goes on at 0x10000 instead of wrapping to 0.
    // A length of 0 succeeds.
    for (int32_t i = 0; i < length; ++i) {
        if (!ReadInto(memory, uint32_t(address) + uint32_t(i), destination ? destination + i : nullptr))
            return 0;
    }
    return 1;
}

int32_t CSimUsb2Camera::ReadFpgaRegister(uint16_t reg, uint32_t* value)
{
    Reply("ReadFpgaRegister", reg);
    return ReadInto(fpga, reg, value);
}

int32_t CSimUsb2Camera::WriteFpgaRegister(uint16_t reg, uint32_t value)
{
    Reply("WriteFpgaRegister", reg, value);
    // Goes to the same memory that ReadFpgaRegister reads.
    fpga.Write(reg, value);
    return 1;
}

int32_t CSimUsb2Camera::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    Reply("ReadSensorRegister", address);
    return ReadInto(sensor, address, value);
}

int32_t CSimUsb2Camera::WriteSensorRegister(uint16_t address, uint32_t value)
{
    Reply("WriteSensorRegister", address, value);
    sensor.Write(address, value);
    return 1;
}

int32_t CSimUsb2Camera::SetExposureTime(uint32_t value)
{
    Reply("SetExposureTime", value);
    source.SetExposure(value);
    return 1;
}

int32_t CSimUsb2Camera::SetGlobalGain(uint32_t value)
{
    Reply("SetGlobalGain", value);
    source.SetGain(value);
    return 1;
}

int32_t CSimUsb2Camera::SetExtTrigger(int32_t mode)
{
    Reply("SetExtTrigger", mode);
    // Any mode but 0 turns triggering on. The longer overloads do the same; their further
    // arguments go only to Reply.
    source.SetTriggerMode(mode != 0);
    return 1;
}

int32_t CSimUsb2Camera::SetExtTrigger(int32_t mode, int32_t option)
{
    Reply("SetExtTrigger", mode, option);
    source.SetTriggerMode(mode != 0);
    return 1;
}

int32_t CSimUsb2Camera::SetExtTrigger(int32_t mode, int32_t a, int32_t b, int32_t c)
{
    Reply("SetExtTrigger", mode, a, b, c);
    source.SetTriggerMode(mode != 0);
    return 1;
}

// ---- USB3 disk -------------------------------------------------------------------------

int32_t CSimUsb3DiskCamera::IsDevicePresent(int32_t index)
{
    Reply("IsDevicePresent", index);
    return Present(index);
}

int32_t CSimUsb3DiskCamera::StartCapture()
{
    Reply("StartCapture");
    // The source's result is not passed on: a start it refuses also answers 0, unlike on the USB2
    // camera.
    source.Start();
    return 0;
}

int32_t CSimUsb3DiskCamera::StopCapture()
{
    Reply("StopCapture");
    source.Stop();
    return 0;
}

float CSimUsb3DiskCamera::GetFrameRate()
{
    return MeasuredOr(Reply("GetFrameRate"), *this);
}

int32_t CSimUsb3DiskCamera::WaitForFrame()
{
    Reply("WaitForFrame");
    return WaitForNewer(*this, kUsb2WaitMs);
}

int32_t CSimUsb3DiskCamera::GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind)
{
    Reply("GetLatestFrame", buffer, color, autoWhite, kind);
    // Answers 0 whether or not a frame was copied, so a caller learns of a new frame from
    // WaitForFrame. GetImage does report the copy's result.
    CopyFrame(*this, buffer);
    return 0;
}

int32_t CSimUsb3DiskCamera::Snapshot()
{
    Reply("Snapshot");
    source.Trigger();
    return 1;
}

int32_t CSimUsb3DiskCamera::GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t kind)
{
    Reply("GetImage", buffer, color, autoWhite, kind);
    return CopyFrame(*this, buffer);
}

int32_t CSimUsb3DiskCamera::ReadRegister16(uint16_t address, uint16_t* value)
{
    Reply("ReadRegister16", address);
    return ReadInto(memory, address, value);
}

int32_t CSimUsb3DiskCamera::SetExposureTime(uint32_t value)
{
    Reply("SetExposureTime", value);
    source.SetExposure(value);
    return 1;
}

int32_t CSimUsb3DiskCamera::SetGlobalGain(uint32_t value)
{
    Reply("SetGlobalGain", value);
    source.SetGain(value);
    return 1;
}

int32_t CSimUsb3DiskCamera::SetExtTrigger(int32_t mode, int32_t option)
{
    Reply("SetExtTrigger", mode, option);
    source.SetTriggerMode(mode != 0);
    return 1;
}

// ---- USB3-J5 -----------------------------------------------------------------------------

int32_t CSimJ5Camera::IsDevicePresent(int32_t index)
{
    Reply("IsDevicePresent", index);
    return Present(index);
}

int32_t CSimJ5Camera::StartCapture(int32_t mode)
{
    Reply("StartCapture", mode);
    if (unplugged)
        return 0;
    // Mode 2 sets trigger mode and triggers once before the source starts, so that it does not
    // start free-running.
    if (mode == 2) {
        source.SetTriggerMode(true);
        source.Trigger();
    }
    source.Start();
    return 1;
}

int32_t CSimJ5Camera::StopCapture(int32_t mode)
{
    Reply("StopCapture", mode);
    source.Stop();
    return 1;
}

float CSimJ5Camera::GetMeasuredFrameRate()
{
    return MeasuredOr(Reply("GetMeasuredFrameRate"), *this);
}

int32_t CSimJ5Camera::WaitForFrame(uint32_t ms)
{
    Reply("WaitForFrame", ms);
    return WaitForNewer(*this, ms);
}

int32_t CSimJ5Camera::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    const int32_t answer = CRecordingJ5::SetROI(x, y, width, height, mode);
    // The full size is taken at the first call only, because SetSize below changes what the source
    // reports. With a 1920 x 1080 source set to 640 x 480, a later return to 1920 x 1080 still
    // passes the check.
    if (!m_FullWidth) {
        m_FullWidth = source.Width();
        m_FullHeight = source.Height();
    }
    // A window that does not fit leaves the frame size alone, and the recorded answer is returned
    // all the same. On a width of 1920, x 1300 with width 640 ends at 1940 and is passed over.
    if (x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= m_FullWidth && y + height <= m_FullHeight)
        source.SetSize(width, height);
    return answer;
}

int32_t CSimJ5Camera::GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind,
                                     int32_t reserved)
{
    Reply("GetLatestFrame", buffer, color, autoWhite, kind, reserved);
    CopyFrame(*this, buffer);
    return 0;
}

int32_t CSimJ5Camera::ReadEeprom(uint16_t address, uint8_t* byte)
{
    Reply("ReadEeprom", address);
    return ReadInto(memory, address, byte);
}

int32_t CSimJ5Camera::ReadFpgaRegister(int32_t wideReg, int32_t* ok)
{
    // Registers are 8 bits wide here: 0x105 reads register 0x05.
    const uint8_t reg = uint8_t(wideReg);
    Reply("ReadFpgaRegister", reg);
    uint8_t value = 0;
    const int32_t read = ReadInto(fpga, reg, &value);
    // A register the memory lacks returns 0 like one that holds 0; only `ok` tells them apart.
    if (ok)
        *ok = read;
    return value;
}

int32_t CSimJ5Camera::WriteFpgaRegister(int32_t wideReg, int32_t wideValue)
{
    const uint8_t reg = uint8_t(wideReg);
    const uint8_t value = uint8_t(wideValue);
    Reply("WriteFpgaRegister", reg, value);
    fpga.Write(reg, value);
    return 1;
}

int32_t CSimJ5Camera::ReadSensorRegister(int32_t bus, int32_t wideAddress, int32_t* ok)
{
    const uint16_t address = uint16_t(wideAddress);
    Reply("ReadSensorRegister", bus, address);
    uint16_t value = 0;
    // The bus goes only to Reply: all buses share one sensor memory. Reads give 16 bits, though
    // writes pass on 32.
    const int32_t read = ReadInto(sensor, address, &value);
    if (ok)
        *ok = read;
    return value;
}

int32_t CSimJ5Camera::WriteSensorRegister(int32_t bus, int32_t wideAddress, int32_t wideValue)
{
    const uint16_t address = uint16_t(wideAddress);
    const uint32_t value = uint32_t(wideValue);
    Reply("WriteSensorRegister", bus, address, value);
    sensor.Write(address, value);
    return 1;
}

int32_t CSimJ5Camera::SetExposureTimeUs(uint32_t us)
{
    Reply("SetExposureTimeUs", us);
    source.SetExposure(us);
    return 1;
}

int32_t CSimJ5Camera::SetGlobalGain(int32_t wideValue)
{
    const uint32_t value = uint32_t(wideValue);
    Reply("SetGlobalGain", value);
    source.SetGain(value);
    return 1;
}

int32_t CSimJ5Camera::GetExposureTimeUs()
{
    Reply("GetExposureTimeUs");
    // Reads back from the source what SetExposureTimeUs put there; Reply's result is not used.
    return int32_t(source.Exposure());
}

int32_t CSimJ5Camera::GetGlobalGain()
{
    Reply("GetGlobalGain");
    return int32_t(source.Gain());
}

int32_t CSimJ5Camera::SetExtTrigger(int32_t mode, int32_t option)
{
    Reply("SetExtTrigger", mode, option);
    source.SetTriggerMode(mode != 0);
    return 1;
}

// ---- video device ------------------------------------------------------------------------

int32_t CSimVideoDevice::EnumDeviceNames(char16_t (*names)[CAPTURE_NAME_LENGTH])
{
    Reply("EnumDeviceNames", names);
    int32_t count = 0;
    for (const std::u16string& name : m_Names) {
        // The caller's array needs room for CAPTURE_MAX_DEVICES names; further ones are dropped.
        if (count == CAPTURE_MAX_DEVICES)
            break;
        // A long name is cut to leave one place for the ending zero, which the copy does not bring
        // along.
        const size_t length = std::min(name.size(), size_t(CAPTURE_NAME_LENGTH - 1));
        std::memcpy(names[count], name.data(), length * sizeof(char16_t));
        names[count][length] = 0;
        ++count;
    }
    return count;
}

int32_t CSimVideoDevice::StartPreview()
{
    Reply("StartPreview");
    return source.Start() ? 1 : 0;
}

int32_t CSimVideoDevice::DestroyGraph()
{
    Reply("DestroyGraph");
    source.Stop();
    return 1;
}

// ---- installing ------------------------------------------------------------------------------

CSimUsb2Camera* InstallSimUsb2(CCameraContext& context, int32_t kind)
{
    // The context member and the class must belong to the same family; the caller chooses the
    // kind, except for video, where it is fixed.
    return InstallInto<CSimUsb2Camera>(context, context.m_pUsb2, kind);
}

CSimUsb3DiskCamera* InstallSimUsb3Disk(CCameraContext& context, int32_t kind)
{
    return InstallInto<CSimUsb3DiskCamera>(context, context.m_pUsb3Disk, kind);
}

CSimJ5Camera* InstallSimJ5(CCameraContext& context, int32_t kind)
{
    return InstallInto<CSimJ5Camera>(context, context.m_pJ5, kind);
}

CSimVideoDevice* InstallSimVideo(CCameraContext& context)
{
    return InstallInto<CSimVideoDevice>(context, context.m_pCapture, CAMKIND_DIRECTSHOW);
}

}  // namespace zmtest
