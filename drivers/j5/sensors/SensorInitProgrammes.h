#pragma once
// The long initialisation sequences, in their order with every value the
// maker released (SensorProgramme holds the mechanism):
// - MT9F001: 280 steps; the sequencer words 0x3D08-0x3EC2 are withheld.
// - The KAI heads NH32, QP34 and NP48: one order of 514 timing-generator
//   writes; the nine set-up values, 0x8014/0x0014 and the four final values
//   are known, the rest (each head's own) withheld; then the FPGA start
//   pulses (NP48 waits 100 ms before them).
// - RH24: 0x3E = 0, then three tables in rising register order: 1536 and 1536
//   registers of 0x8000-0x8FFF whose two low bits are not both 1, and 136
//   registers of 0x00-0xFF, values (and the third table's addresses) withheld.
#include "drivers/j5/sensors/SensorProgramme.h"

#include <span>

std::span<const SENSORSTEP> Mt9f001InitProgramme();
std::span<const SENSORSTEP> KaiInitProgramme();
std::span<const SENSORSTEP> KaiStartPulses(bool np48);
std::span<const SENSORSTEP> Rh24InitProgramme();

class CSensorBase;

// The KAI heads' initialisation: without a controller, or while the head's
// camera data is missing, 0 and nothing sent; else the 514 writes, the start
// pulses and the closing steps, 1.
int32_t InitKaiHead(CSensorBase& sensor, std::string_view model, bool np48);

// The Sony model code of registers 0x348 and 0x349 (checked reads):
// ((0x349 << 2) & 0x1FF) | ((0x348 >> 6) & 3); -1 when a read fails.
int32_t ReadSonyModelCode(CSensorBase& sensor);

// ---- initialisations shared by classes of one head family ---------------------------------------

struct SONYWRITE {
    uint32_t reg;
    uint32_t value;
};
// The camera model of an identification code; null where the code is read
// and not used. A code of -1 (a failed read) never reaches it.
using SONYMODELRULE = void (*)(CSensorBase& sensor, int32_t code);

// The IMX250 family with a board-version step: the readiness wait (0 when
// it times out), the checked writes, the identification code, the closing
// steps, the board-ready handshake below board version 309; 1.
int32_t InitSonyBoardHead(CSensorBase& sensor, std::span<const SONYWRITE> writes, SONYMODELRULE rule);

// IMX990 to IMX993: checked write 0x702 = 0, the black level (15 or 60 by
// bit 14 of the board version word where `boardVariant`), the conversion
// gain read back (0x50 high, 0x5F low), the closing steps and, by the board
// variant, the shortest exposure; 1.
int32_t InitImx99xHead(CSensorBase& sensor, bool boardVariant);

// The ZELT heads: head register 22 waited for (with a controller), the
// head's exposure taken, the closing steps; 1.
int32_t InitZeltHead(CSensorBase& sensor);

// YN59 and HN93: the head's gain and exposure taken, the closing steps; 1.
int32_t InitFromHeadSettings(CSensorBase& sensor);
