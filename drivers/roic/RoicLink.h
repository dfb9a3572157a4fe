#pragma once
// The serial link to the ROIC head's controller board (USB 0483:5740, a
// virtual serial port at 115200 baud, 8N1): the eight functions that the
// library exports under their plain names, and the port search that the
// controller object shares with them.
#include <cstdint>

#ifdef __cplusplus
class CUsbSerialFinder;
#endif

extern "C" {

// One controller: its serial port, closed until connected.
typedef struct ROIC_CONTROLLER ROIC_CONTROLLER;

// A new controller whose port is not open; null when memory cannot be had.
ROIC_CONTROLLER* ROIC_CreateController(void);
// Frees the controller (null is ignored); it does not close the port.
void ROIC_DestroyController(ROIC_CONTROLLER* controller);
// 1 when the port is open (also when it already was): the first board port
// that nobody holds is opened exclusively and set to 115200 8N1 raw.
// 0 for a null controller, when no port is found or none can be opened.
int32_t ROIC_ConnectDevice(ROIC_CONTROLLER* controller);
// Closes the port when it is open; null is ignored.
void ROIC_DisconnectDevice(ROIC_CONTROLLER* controller);
// Reads one frame of 64 x 64 little-endian 16-bit samples into samples[4096];
// 1 when the whole frame arrived, 0 otherwise (the line silent for 1000 ms
// counts as a failure).
int32_t ROIC_ReadFrame64x64(ROIC_CONTROLLER* controller, int32_t* samples);
// Writes the bytes one at a time with 2 ms between them: the number written;
// -1 for a null or unconnected controller, null data, a length below 1 or
// when the first byte fails; the count so far when a later byte fails.
int32_t ROIC_WriteData(ROIC_CONTROLLER* controller, const uint8_t* data, int32_t length);
// Sends the 38-byte register frame built from L[4] and C[7]: the result of
// the write as above (38 when all went out); -1 for a null or unconnected
// controller or a null L or C.
int32_t ROIC_WriteRegData(ROIC_CONTROLLER* controller, const uint8_t* l, const uint8_t* c);
// The last connect outcome ("SDK Initialized." before the first connect).
// The text stays valid for the life of the process, also while another
// thread sets a new one.
const char* ROIC_GetLastDebugMessage(void);

}  // extern "C"

#ifdef __cplusplus
// Size of the register frame and of one frame on the wire.
constexpr int32_t ROIC_REGFRAME_BYTES = 38;
constexpr int32_t ROIC_FRAME_SAMPLES = 64 * 64;
constexpr int32_t ROIC_MAX_BOARDS = 30;

// The board ports present now, at most 30 (the number of boards).
int32_t RoicCountBoards();
// Tests: the finder that names the board ports; null restores the udev one.
void RoicSetPortFinder(const CUsbSerialFinder* finder);
// The 38 bytes of the register frame of L[4] and C[7].
void RoicBuildRegisterFrame(const uint8_t* l, const uint8_t* c, uint8_t* frame);
#endif
