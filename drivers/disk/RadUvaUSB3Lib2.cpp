/*
 * Drives a camera that appears as two disks, each read by its own thread into its own ring.
 * OpenDevice pairs disks by serial number, and Start sends both a start command before either
 * thread runs. The threads read through ReadImage1 and ReadImage2 and report to FrameDone, which
 * shares one frame counter between them; GetImage and GetLatestFrame copy out of the rings. The
 * disk handles may change only after both threads are joined, so opening and closing go through
 * CloseDisks.
 */
#include "drivers/disk/RadUvaUSB3Lib2.h"

#include "platform/BlockDeviceList.h"
#include "platform/TickCount.h"

#include <algorithm>

namespace {

// Milliseconds that must be exceeded before FrameDone works out a new rate.
constexpr uint32_t kUSB3Lib2RateWindow = 1000;

}  // namespace

// The thread callbacks capture this, so both threads must be joined before the streams, handles
// and poll buffers are destroyed.
CRadUvaUSB3Lib2::~CRadUvaUSB3Lib2()
{
    CRadUvaUSB3Lib2::CloseDevice();
}

int32_t CRadUvaUSB3Lib2::CountDevices(const char* pattern)
{
    CRadUvaUSB3Lib::CountDevices(pattern);
    // Integer division drops an unpaired disk: 3 disks count as 1 camera.
    m_DeviceCount /= 2;
    return 0;
}

// As the base: identification reads are shared and read-only; only the two
// disks chosen are opened for writing, and only when they read as the
// camera once more. The two disks of a camera carry its serial number:
// they are found together, and a disk of another camera never stands in
// for one that does not open.
int32_t CRadUvaUSB3Lib2::OpenDevice()
{
    CloseDisks();
    const std::vector<BLOCKDEVICE> pair = UnitDisks(m_DeviceIndex);
    if (pair.size() < 2)
        return 0;
    const CBlockDeviceLister& lister = GetBlockDeviceLister();
    m_hDisk1 = CDiskCameraLink::Identify(lister.OpenBlockDevice(pair[0], BLOCKACCESS::ReadWriteExclusive), m_ModelId);
    if (!m_hDisk1)
        return 0;
    m_hDisk2 = CDiskCameraLink::Identify(lister.OpenBlockDevice(pair[1], BLOCKACCESS::ReadWriteExclusive), m_ModelId);
    return m_hDisk2 ? 1 : 0;
}

// Groups disks by serial number in order of first appearance. Serials A, B, A, C give the groups A
// A, B and C; only A A survives, so unit 0 is that pair and unit 1 is empty.
std::vector<BLOCKDEVICE> CRadUvaUSB3Lib2::UnitDisks(int32_t unit)
{
    std::vector<std::vector<BLOCKDEVICE>> units;
    for (const BLOCKDEVICE& disk : CameraDisks(USB3DISK2_MAX_DISKS)) {
        auto same = std::find_if(units.begin(), units.end(),
                                 [&](const std::vector<BLOCKDEVICE>& disks) { return disks[0].serial == disk.serial; });
        if (same == units.end())
            units.push_back({disk});
        else
            same->push_back(disk);
    }
    // Single disks go before the index is applied, so unit numbers count only cameras with both
    // disks present.
    std::erase_if(units, [](const std::vector<BLOCKDEVICE>& disks) { return disks.size() < 2; });
    if (unit < 0 || unit >= int32_t(units.size()))
        return {};
    return units[size_t(unit)];
}

bool CRadUvaUSB3Lib2::IsUnitAttached(int32_t index)
{
    return UnitDisks(index).size() >= 2;
}

bool CRadUvaUSB3Lib2::IsDeviceGone()
{
    return !m_hDisk1 || !m_hDisk2 || CRadUvaUSB3Lib::IsDeviceGone();
}

void CRadUvaUSB3Lib2::CloseDisks()
{
    // StopCapture waits only for a limited time, so the joins must follow: a thread still in a
    // transfer uses its disk handle until it ends.
    StopCapture();
    m_StreamA.Join();
    m_StreamB.Join();
    m_hDisk1.reset();
    m_hDisk2.reset();
    ForgetDiskGone();
}

void CRadUvaUSB3Lib2::CloseDevice()
{
    CloseDisks();
}

// ---- registers ---------------------------------------------------------------------------

int32_t CRadUvaUSB3Lib2::WriteBoth(uint16_t address, uint16_t value)
{
    if (!m_hDisk1 || !m_hDisk2)
        return 0;
    const uint8_t high = uint8_t(address >> 8), low = uint8_t(address);
    const uint8_t valueHigh = uint8_t(value >> 8), valueLow = uint8_t(value);
    // The chain stops at the first failed command, so a result of 0 can leave the earlier ones
    // already sent.
    return SendCommandTo(*m_hDisk1, USB3DISK_CMD_WRITE, 0, high, low) &&
                   SendCommandTo(*m_hDisk2, USB3DISK_CMD_WRITE, 0, high, low) &&
                   SendCommandTo(*m_hDisk1, USB3DISK_CMD_WRITE, 1, valueHigh, valueLow) &&
                   SendCommandTo(*m_hDisk2, USB3DISK_CMD_WRITE, 1, valueHigh, valueLow)
               ? 1
               : 0;
}

// ---- capture -----------------------------------------------------------------------------

int32_t CRadUvaUSB3Lib2::StartOneShot()
{
    return Start(USB3DISK_ONE_FRAME);
}

int32_t CRadUvaUSB3Lib2::StartCapture()
{
    return Start(USB3DISK_RUNNING);
}

int32_t CRadUvaUSB3Lib2::Start(int32_t state)
{
    if (m_StreamA.Running() || m_StreamB.Running())
        return USB3DISK_REFUSED;
    m_StreamA.Join();  // threads that ended by themselves, or still end after a stop
    m_StreamB.Join();
    // Made only after the joins, since an ending thread keeps its ring until it is done.
    m_StreamA.MakeRing(GetFrameBufferSize());
    m_StreamB.MakeRing(GetFrameBufferSize());
    m_SharedFrames = 0;
    m_RateSince = GetTickCount();
    // Both start commands go out before either thread runs, so a failure here only has the rings
    // to free.
    for (CDiskCameraLink* disk : {m_hDisk1.get(), m_hDisk2.get()}) {
        if (disk && !SendCommandTo(*disk, USB3DISK_CMD_START, 0, 0, 0)) {
            m_StreamA.FreeRing();
            m_StreamB.FreeRing();
            return USB3DISK_NOT_STARTED;
        }
    }
    // Only stream A passes true, which keeps m_RateSince to one thread while capture runs.
    m_StreamA.Run(state, [this](uint8_t* buffer, uint32_t bytes) { return ReadImage1(buffer, bytes) == 1; },
                  [this] { FrameDone(true); });
    m_StreamB.Run(state, [this](uint8_t* buffer, uint32_t bytes) { return ReadImage2(buffer, bytes) == 1; },
                  [this] { FrameDone(false); });
    return USB3DISK_DONE;
}

int32_t CRadUvaUSB3Lib2::ReadImage1(uint8_t* buffer, uint32_t bytes)
{
    return m_hDisk1 && ReadImageOn(*m_hDisk1, m_Poll1->Data(), buffer, bytes, m_StreamA.StateWord()) ? 1 : 0;
}

int32_t CRadUvaUSB3Lib2::ReadImage2(uint8_t* buffer, uint32_t bytes)
{
    return m_hDisk2 && ReadImageOn(*m_hDisk2, m_Poll2->Data(), buffer, bytes, m_StreamB.StateWord()) ? 1 : 0;
}

// Both threads count; thread 1 turns the count into the frame rate.
void CRadUvaUSB3Lib2::FrameDone(bool rater)
{
    const int32_t frames = ++m_SharedFrames;
    if (!rater)
        return;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100 is
    // 512.
    const uint32_t elapsed = GetTickCount() - m_RateSince;
    if (elapsed > kUSB3Lib2RateWindow) {
        // The count covers both streams: 30 frames in 1200 ms give 25 frames per second.
        m_FrameRate = float(frames) * 1000.0f / float(elapsed);
        m_SharedFrames = 0;
        m_RateSince = GetTickCount();
    }
}

// Both threads are asked at once; a thread still in a transfer after the
// wait ends by itself and keeps its ring until then.
int32_t CRadUvaUSB3Lib2::StopCapture()
{
    m_StreamA.AskStop();
    m_StreamB.AskStop();
    const uint32_t start = GetTickCount();
    m_StreamA.Stop(USB3DISK_STOP_WAIT_MS);
    // Both stops share one time allowance. The cap keeps the unsigned subtraction below from
    // wrapping when the first stop overruns.
    const uint32_t spent = std::min(GetTickCount() - start, USB3DISK_STOP_WAIT_MS);
    m_StreamB.Stop(USB3DISK_STOP_WAIT_MS - spent);
    return USB3DISK_DONE;
}

int32_t CRadUvaUSB3Lib2::GetImage(void* buffer, int32_t, int32_t, int32_t)
{
    const uint32_t timeout = uint32_t(m_TransferTimeout.load());
    // The waits follow one another, so together they can last twice the time-out.
    m_StreamA.WaitEnded(timeout);
    m_StreamB.WaitEnded(timeout);
    // Both threads are ended before the copy, also after a time-out.
    m_StreamA.AskStop();
    m_StreamB.AskStop();
    m_StreamA.Join();
    m_StreamB.Join();
    return Copy(m_StreamA, true, buffer) ? USB3DISK_DONE : USB3DISK_REFUSED;
}

int32_t CRadUvaUSB3Lib2::WaitForFrame()
{
    if (m_StreamA.State() == USB3DISK_FAILED || m_StreamB.State() == USB3DISK_FAILED)
        return 1;
    // A negative tag means no candidate; one stream with a frame is enough for 3.
    return m_StreamA.CandidateTag() < 0 && m_StreamB.CandidateTag() < 0 ? 2 : 3;
}

int32_t CRadUvaUSB3Lib2::GetLatestFrame(void* buffer, int32_t, int32_t, int32_t)
{
    const int32_t tagA = m_StreamA.CandidateTag();
    const int32_t tagB = m_StreamB.CandidateTag();
    // Without a candidate the caller's buffer stays untouched.
    if (tagA < 0 && tagB < 0)
        return USB3DISK_DONE;
    // A stream without a candidate loses to one that has any: tags 0 and -1 pick stream A.
    return Copy(tagA > tagB ? m_StreamA : m_StreamB, false, buffer) ? USB3DISK_DONE : USB3DISK_REFUSED;
}

// A frame larger than the caller's is not written (and counts as taken).
bool CRadUvaUSB3Lib2::Copy(CDiskStream& stream, bool first, void* buffer)
{
    const bool fits = CopyFitsAskedFrame();
    void* destination = fits ? buffer : nullptr;
    const size_t bytes = size_t(CopyBytes());
    if (first)
        stream.CopyFirst(destination, bytes);
    else
        stream.CopyNewest(destination, bytes);
    return fits;
}

int32_t CRadUvaUSB3Lib2::PauseCapture()
{
    // Both are asked before any waiting, and separate variables make sure the second call is not
    // skipped.
    const bool pausedA = m_StreamA.Pause();
    const bool pausedB = m_StreamB.Pause();
    if (!pausedA && !pausedB)
        return 0;
    if (WaitForFrameEvent())
        return 1;
    // One silent thread undoes the pause for both, so neither stream stays halted alone.
    m_StreamA.Resume();
    m_StreamB.Resume();
    return -1;
}

void CRadUvaUSB3Lib2::ResumeCapture(int32_t paused)
{
    if (!paused)
        return;
    m_StreamA.Resume();
    m_StreamB.Resume();
}

int32_t CRadUvaUSB3Lib2::WaitForFrameEvent()
{
    const bool turnedA = m_StreamA.WaitTurn(USB3DISK_PAUSE_WAIT_MS);
    // Stream B is not waited for once A has failed to answer.
    const bool turnedB = turnedA && m_StreamB.WaitTurn(USB3DISK_PAUSE_WAIT_MS);
    return turnedB ? 1 : 0;
}
