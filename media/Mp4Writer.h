#pragma once
// Writes a recording as an H.264 MP4 file through the media framework:
// appsrc ! videoconvert ! queue ! H.264 encoder ! mp4mux ! filesink.
//
// Each frame carries the time it was handed over (the millisecond clock,
// GetTickCount) counted from the opening; the first one is shown from the
// opening and the last one until the finish, so the video lasts as long as
// the recording did, whatever the rate and however it changed. The newest
// frame waits in the writer until the next one (or the finish) gives its
// duration. The stream's caps declare a variable rate.
//
// WriteFrame only converts the frame into a buffer and queues it; encoding
// and writing run on threads of the pipeline's own, at a lower priority than
// the program's. A full queue (about one
// second of frames) refuses the frame instead of waiting, so the display
// thread never stalls. The muxer rewrites its index in the file every second
// (robust muxing), so the frames before a failed finish stay playable; a
// normal finish gives a plain MP4. A write error of the sink marks the writer
// failed. One lock serialises opening, writing and finishing; while a
// finish waits for the file, frames are refused at once.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct _GstElement;
struct _GstMessage;
struct _GstBufferPool;
struct _GstBuffer;

class CMp4Writer {
public:
    // Hardware H.264 encoders tried, in order, when the hardware flag is set.
    static const std::vector<std::string>& DefaultHardwareEncoders();

    CMp4Writer();
    ~CMp4Writer();
    CMp4Writer(const CMp4Writer&) = delete;
    CMp4Writer& operator=(const CMp4Writer&) = delete;

    // Starts writing path; false when already open, the path is empty,
    // width or height is zero, the rate is negative or not a number, the
    // media framework is missing or the pipeline does not start (no file is
    // left then). framesPerSecond: the rate expected (fractions kept, 0 when
    // not known yet); it sizes the queue and the index room, the frames'
    // times are their own. hardware: take the first of the hardware
    // encoders that exists and starts, else the software encoder.
    bool Open(const char16_t* path, uint32_t width, uint32_t height, double framesPerSecond, uint32_t bitRate,
              int32_t hardware);
    // Takes one frame of width x height 32-bit pixels, stamped with the
    // clock now. rowLength > 0: a bottom-up image whose memory row i is at
    // pixels + i * rowLength; below 1: a top-down image whose row i is at
    // pixels - i * rowLength. 1 when taken; 0 when not open, without
    // pixels, or the queue is full (the frame before then stays on until
    // the next frame taken). Frames handed over within one millisecond are
    // written a millisecond apart.
    // bytesPerPixel 3 takes 24-bit pixels, 1 and 2 repeat each pixel's
    // first byte into the three colours; the conversion is the copy.
    // opening, when not 0, is the GetOpening() the frame was made for: a
    // frame of a file finished since is refused, also when another file is
    // open by then (its frames may be of another size).
    int32_t WriteFrame(const uint8_t* pixels, int32_t rowLength, int32_t bytesPerPixel = 4, uint64_t opening = 0);
    // Ends the last frame at the clock now, sends the end of the stream,
    // waits (bounded) until the file is finished and releases the pipeline.
    // True unless finishing failed; true when not open.
    bool Finalize();

    bool IsOpen() const;
    // The number of the open file's opening, new at every Open that
    // succeeds; 0 when not open.
    uint64_t GetOpening() const;
    // Frames taken since the opening (the newest one is written by the next
    // frame or the finish).
    uint64_t GetFrameCount() const;
    // Non-zero after a write error of the file (an errno value).
    int32_t GetError() const { return m_Error.load(); }
    // Name of the encoder element in use; empty when closed.
    std::string GetEncoderName() const;

    // Tests and benchmarks: the hardware encoders to try, the longest wait
    // of Finalize, and the software encoder's speed preset ("superfast";
    // empty: the encoder's own default).
    void SetHardwareEncoders(std::vector<std::string> names);
    void SetFinishTimeoutMs(uint32_t ms) { m_FinishTimeoutMs = ms; }
    void SetSpeedPreset(std::string preset);
    std::string GetSpeedPreset() const;

    // Pipelines of all writers that the media framework has not freed yet:
    // 0 once every file is finished and nothing holds on to its pipeline.
    static uint32_t LivePipelines();

    // Called on the framework's threads with each message of the pipeline
    // (the bus's handler has given new streaming tasks their pool first).
    void OnBusMessage(_GstMessage* message);

private:
    bool BuildPipeline(const std::string& path, const std::string& encoder);
    void ReleasePipeline();
    // The stream time of the clock now: advanced by the clock's step since
    // the last reading.
    uint64_t StreamTimeNow();
    // Hands the waiting frame to the pipeline, lasting until endNs; false
    // when the pipeline refused it.
    bool PushHeld(uint64_t endNs);

    std::mutex m_FinishLock;      // opening and finishing
    mutable std::mutex m_Lock;    // the state WriteFrame reads, held briefly
    _GstElement* m_Pipeline = nullptr;
    _GstElement* m_Source = nullptr;
    _GstBufferPool* m_Pool = nullptr;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint64_t m_FrameCount = 0;
    uint64_t m_QueueBytes = 0;     // about one second of frames
    uint32_t m_IndexBytesPerSecond = 0;  // room the muxer keeps for its index
    uint32_t m_BitRateKbps = 0;
    uint32_t m_ClockTick = 0;      // the clock at the last reading
    uint64_t m_ClockNs = 0;        // the stream time then, from the opening
    _GstBuffer* m_Held = nullptr;  // the newest frame, waiting for its duration
    uint64_t m_HeldNs = 0;         // its stream time
    bool m_Open = false;
    uint64_t m_Openings = 0;       // files opened in the writer's life
    uint64_t m_Opening = 0;        // the open file's number among them
    uint64_t m_Refused = 0;        // frames refused by a full queue since opening
    std::string m_Encoder;
    std::string m_SpeedPreset = "superfast";  // keeps up with 1080p at 30 fps
    std::vector<std::string> m_HardwareEncoders;
    uint32_t m_FinishTimeoutMs = 30000;
    std::atomic<int32_t> m_Error{0};
    // Counts the messages handled. A message the handler passes on reaches
    // Finalize through the bus's queue, ordered by GLib's lock, which
    // ThreadSanitizer cannot see; the count carries that order.
    std::atomic<uint32_t> m_HandledMessages{0};
};
