#pragma once
/* The serial link to the ROIC head's controller board (USB 0483:5740, a
 * virtual serial port at 115200 baud, 8N1): the eight functions that the
 * library libzmroic.so exports under their plain names. The header compiles
 * as C11 and as C++; a program that loads the library with dlopen finds each
 * function with dlsym and calls it through the pointer type given beside it.
 */
#include <stdint.h>

#if defined(__GNUC__)
#define ROIC_EXPORT __attribute__((visibility("default")))
#else
#define ROIC_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One controller: its serial port, closed until connected. */
typedef struct ROIC_CONTROLLER ROIC_CONTROLLER;

/* A new controller whose port is not open; null when memory cannot be had. */
ROIC_EXPORT ROIC_CONTROLLER* ROIC_CreateController(void);
/* Frees the controller (null is ignored) and closes its port when it is
 * open, so that the board is free for the next controller. */
ROIC_EXPORT void ROIC_DestroyController(ROIC_CONTROLLER* controller);
/* 1 when the port is open (also when it already was): the first board port
 * that nobody holds is opened exclusively and set to 115200 8N1 raw.
 * 0 for a null controller, when no port is found or none can be opened. */
ROIC_EXPORT int32_t ROIC_ConnectDevice(ROIC_CONTROLLER* controller);
/* Closes the port when it is open; null is ignored. */
ROIC_EXPORT void ROIC_DisconnectDevice(ROIC_CONTROLLER* controller);
/* Reads one frame of 64 x 64 little-endian 16-bit samples into samples[4096];
 * 1 when the whole frame arrived, 0 otherwise: the line silent for 1000 ms,
 * or the frame not whole 2000 ms after the call, counts as a failure. */
ROIC_EXPORT int32_t ROIC_ReadFrame64x64(ROIC_CONTROLLER* controller, int32_t* samples);
/* Discards what the board sent and nobody read yet, so that the answer read
 * next belongs to these bytes; then writes them one at a time with 2 ms
 * between them: the number written; -1 for a null or unconnected controller,
 * null data, a length below 1 or when the first byte fails; the count so far
 * when a later byte fails. */
ROIC_EXPORT int32_t ROIC_WriteData(ROIC_CONTROLLER* controller, const uint8_t* data, int32_t length);
/* Sends the 38-byte register frame built from L[4] and C[7]: the result of
 * the write as above (38 when all went out); -1 for a null or unconnected
 * controller or a null L or C. */
ROIC_EXPORT int32_t ROIC_WriteRegData(ROIC_CONTROLLER* controller, const uint8_t* l, const uint8_t* c);
/* The last connect outcome ("SDK Initialized." before the first connect).
 * The text stays valid for the life of the process, also while another
 * thread sets a new one. */
ROIC_EXPORT const char* ROIC_GetLastDebugMessage(void);

/* The exports as pointer types, for callers that look them up by name. */
typedef ROIC_CONTROLLER* (*PFN_ROIC_CreateController)(void);
typedef void (*PFN_ROIC_DestroyController)(ROIC_CONTROLLER* controller);
typedef int32_t (*PFN_ROIC_ConnectDevice)(ROIC_CONTROLLER* controller);
typedef void (*PFN_ROIC_DisconnectDevice)(ROIC_CONTROLLER* controller);
typedef int32_t (*PFN_ROIC_ReadFrame64x64)(ROIC_CONTROLLER* controller, int32_t* samples);
typedef int32_t (*PFN_ROIC_WriteData)(ROIC_CONTROLLER* controller, const uint8_t* data, int32_t length);
typedef int32_t (*PFN_ROIC_WriteRegData)(ROIC_CONTROLLER* controller, const uint8_t* l, const uint8_t* c);
typedef const char* (*PFN_ROIC_GetLastDebugMessage)(void);

#ifdef __cplusplus
}  /* extern "C" */

class CUsbSerialFinder;

// Size of the register frame and of one frame on the wire.
constexpr int32_t ROIC_REGFRAME_BYTES = 38;
constexpr int32_t ROIC_FRAME_SAMPLES = 64 * 64;
constexpr int32_t ROIC_MAX_BOARDS = 30;
// A frame read fails when the line moves no byte for ROIC_SILENCE_MS, or
// when the whole frame has not arrived ROIC_FRAME_DEADLINE_MS after the call
// (8192 bytes take about 710 ms at 115200 baud).
constexpr uint32_t ROIC_SILENCE_MS = 1000;
constexpr uint32_t ROIC_FRAME_DEADLINE_MS = 2000;

// The board ports present now, at most 30 (the number of boards).
ROIC_EXPORT int32_t RoicCountBoards();
// Tests: the finder that names the board ports; null restores the udev one.
ROIC_EXPORT void RoicSetPortFinder(const CUsbSerialFinder* finder);
// Tests: the silence limit and the frame deadline of frame reads; 0 and 0
// restore ROIC_SILENCE_MS and ROIC_FRAME_DEADLINE_MS.
ROIC_EXPORT void RoicSetReadLimits(uint32_t silenceMs, uint32_t frameMs);
// Tests: the link's fixed waits (the gap between two bytes it writes) call
// `function` until a null one restores the real wait; answers the function
// installed before. The link keeps its own waits, apart from the program's.
using RoicSleepFunction = void (*)(uint32_t milliseconds);
ROIC_EXPORT RoicSleepFunction RoicSetSleepFunction(RoicSleepFunction function);
#endif
