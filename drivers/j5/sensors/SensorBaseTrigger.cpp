// Trigger operations of the heads whose switch is one register or none, run
// from their rows below; the other heads override SetExtTrigger.
#include "drivers/j5/sensors/SensorBase.h"

namespace {

// What SetExtTrigger does.
enum TRIGGERSET : uint8_t {
    SET_ANSWER,           // the catalogue's answer (the class overrides it)
    SET_ONE,              // nothing; 1
    SET_STORE,            // the mode stored; 1
    SET_STORE_CONTROLLER, // with a controller the mode stored and 1, else 0
    SET_STORE_REFUSED,    // with a controller the mode stored; 0
    SET_FPGA,             // FPGA Reg = On for a non-zero mode, else 0; its result
    SET_FPGA_RESTART,     // as SET_FPGA, then the stream restart pulse
    SET_SENSOR_STORE,     // plain sensor Reg = On for a non-zero mode, else 0; stored; 1
    SET_SENSOR_BITS_STORE,// sensor Reg read, Mask set for mode 1, cleared else; stored; 1
    SET_SENSOR_BIT0,      // sensor Reg read, bit 0 for a non-zero mode; that write's result
};

// What GetExtTrigger answers.
enum TRIGGERGET : uint8_t {
    GET_ANSWER,      // the catalogue's answer
    GET_STORED,      // m_TriggerMode, answer Result
    GET_FPGA,        // FPGA Reg read: the byte; 1 (0 when the read fails)
    GET_FPGA_IS_ON,  // FPGA Reg read: 1 when it reads On; 1 (0 when the read fails)
    GET_SENSOR_BIT0, // sensor Reg read: bit 0; 1 (0 when the read fails)
};

struct TRIGGERROW {
    SENSORCLASS Class;
    TRIGGERSET Set;
    uint32_t Reg;
    uint32_t On;  // the value for a non-zero mode, or the bits of mode 1
    TRIGGERGET Get;
    int32_t Result;  // of GET_STORED
};

constexpr TRIGGERROW kSensorTriggerRows[] = {
    {SENSOR_MT9P001, SET_SENSOR_BITS_STORE, 0x1E, 0x310, GET_STORED, 1},
    {SENSOR_ICX274, SET_SENSOR_STORE, 0x8002, 1, GET_STORED, 0},
    {SENSOR_NH32, SET_ONE, 0, 0, GET_STORED, 0},
    {SENSOR_QP34, SET_ONE, 0, 0, GET_STORED, 0},
    {SENSOR_NP48, SET_ONE, 0, 0, GET_STORED, 0},
    {SENSOR_IMX183, SET_STORE, 0, 0, GET_STORED, 0},
    {SENSOR_IMX159, SET_STORE, 0, 0, GET_STORED, 0},
    {SENSOR_IMX178, SET_SENSOR_BIT0, 0x208, 1, GET_SENSOR_BIT0, 0},
    {SENSOR_PK92, SET_STORE_CONTROLLER, 0, 0, GET_STORED, 1},
    {SENSOR_QP29, SET_STORE_REFUSED, 0, 0, GET_STORED, 1},
    {SENSOR_IMX675, SET_STORE_REFUSED, 0, 0, GET_STORED, 1},
    {SENSOR_KP73UV, SET_FPGA, 152, 1, GET_FPGA, 0},
    {SENSOR_Q57ZELT, SET_FPGA_RESTART, 88, 1, GET_FPGA, 0},
    {SENSOR_YH43, SET_FPGA, 36, 2, GET_FPGA_IS_ON, 0},
    {SENSOR_NP62, SET_FPGA, 185, 1, GET_ANSWER, 0},
    {SENSOR_Y87REDE, SET_ANSWER, 0, 0, GET_STORED, 1},
    {SENSOR_KN58, SET_ANSWER, 152, 0, GET_FPGA, 0},
    {SENSOR_IMX252, SET_ANSWER, 0, 0, GET_STORED, 1},
    {SENSOR_IMX265, SET_ANSWER, 0, 0, GET_STORED, 1},
    {SENSOR_GLUX9701, SET_ANSWER, 0, 0, GET_STORED, 1},
    {SENSOR_IMX487, SET_ANSWER, 0, 0, GET_STORED, 1},
    {SENSOR_IMX535, SET_ANSWER, 0, 0, GET_STORED, 1},
    {SENSOR_IMX990, SET_ANSWER, 0, 0, GET_STORED, 1},
    {SENSOR_IMX991, SET_ANSWER, 0, 0, GET_STORED, 1},
    {SENSOR_IMX992, SET_ANSWER, 0, 0, GET_STORED, 1},
    {SENSOR_IMX993, SET_ANSWER, 0, 0, GET_STORED, 1},
    {SENSOR_RK94, SET_ANSWER, 0, 0, GET_STORED, 1},
};

const TRIGGERROW* TriggerRowOf(SENSORCLASS sensorClass)
{
    for (const TRIGGERROW& row : kSensorTriggerRows) {
        if (row.Class == sensorClass)
            return &row;
    }
    return nullptr;
}

}  // namespace

int32_t CSensorBase::SetExtTrigger(int32_t mode)
{
    const TRIGGERROW* row = TriggerRowOf(m_Class);
    if (!row)
        return AnswerOf(SLOT_SET_EXT_TRIGGER, 0);
    const uint32_t on = mode != 0 ? row->On : 0;
    switch (row->Set) {
    case SET_ANSWER: return AnswerOf(SLOT_SET_EXT_TRIGGER, 0);
    case SET_ONE: return 1;
    case SET_STORE: m_TriggerMode = uint32_t(mode); return 1;
    case SET_STORE_CONTROLLER:
    case SET_STORE_REFUSED:
        if (!m_Controller)
            return 0;
        m_TriggerMode = uint32_t(mode);
        return row->Set == SET_STORE_CONTROLLER ? 1 : 0;
    case SET_FPGA:
    case SET_FPGA_RESTART: {
        if (!m_Controller)
            return 0;
        const int32_t ok = m_Controller->WriteFpgaRegister(uint8_t(row->Reg), uint8_t(on)) ? 1 : 0;
        if (row->Set == SET_FPGA_RESTART)
            PulseStreamRestart();
        return ok;
    }
    case SET_SENSOR_STORE:
        if (!WriteSensorRegister(row->Reg, on))
            return 0;
        m_TriggerMode = uint32_t(mode);
        return 1;
    case SET_SENSOR_BITS_STORE: {
        // A value never read is never written back: it would change the other bits.
        int32_t value = 0;
        if (!ReadSensorRegister(row->Reg, &value))
            return 0;
        if (!WriteSensorRegister(row->Reg, mode == 1 ? uint32_t(value) | row->On : uint32_t(value) & ~row->On))
            return 0;
        m_TriggerMode = uint32_t(mode);
        return 1;
    }
    case SET_SENSOR_BIT0: {
        int32_t value = 0;
        if (!ReadSensorRegister(row->Reg, &value))
            return 0;
        return WriteSensorRegister(row->Reg, (uint32_t(value) & ~1u) | on);
    }
    }
    return 0;
}

int32_t CSensorBase::GetExtTrigger(int32_t* mode)
{
    const TRIGGERROW* row = TriggerRowOf(m_Class);
    if (!row || row->Get == GET_ANSWER)
        return AnswerOf(SLOT_GET_EXT_TRIGGER, 0);
    if (!mode)
        return 0;
    switch (row->Get) {
    case GET_STORED: *mode = int32_t(m_TriggerMode); return row->Result;
    case GET_FPGA:
    case GET_FPGA_IS_ON: {
        uint8_t value = 0;
        if (!m_Controller || !m_Controller->ReadFpgaRegister(uint8_t(row->Reg), &value))
            return 0;
        *mode = row->Get == GET_FPGA ? value : value == row->On ? 1 : 0;
        return 1;
    }
    case GET_SENSOR_BIT0: {
        int32_t value = 0;
        if (!ReadSensorRegister(row->Reg, &value))
            return 0;
        *mode = value & 1;
        return 1;
    }
    case GET_ANSWER: break;
    }
    return 0;
}

int32_t CSensorBase::SetTriggerOption(int32_t option)
{
    if (m_Class != SENSOR_IMX990 && m_Class != SENSOR_IMX991 && m_Class != SENSOR_RK94)
        return 0;
    m_TriggerOption = option;
    return 1;
}

int32_t CSensorBase::GenerateTriggerSignal() { return AnswerOf(SLOT_GENERATE_TRIGGER_SIGNAL, 0); }
int32_t CSensorBase::IsSoftTriggerAvailable() { return AnswerOf(SLOT_IS_SOFT_TRIGGER_AVAILABLE, 0); }
