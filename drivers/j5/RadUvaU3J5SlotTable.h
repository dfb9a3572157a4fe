// The operations of the USB3-J5 camera object in slot order (slot 0 is the
// destructor). The camera access layer and the panels reach a camera through
// these positions, so the order is part of the interface. Included twice
// without a guard: inside the class, where every row declares its
// operation, and in RadUvaU3J5Operations.cpp, where the forwarding rows
// define theirs. The includer defines the row macros; the table undefines
// them at its end:
//
//   J5_OWN(slot, declaration)        camera-level logic, defined by hand
//   J5_FIXED(slot, name, answer)     () -> a fixed answer
//   J5_GEOMETRY(slot, name, member)  () -> a field of the sensor's geometry record
//   J5_PASS(slot, name, sensorOp, params, args, without)
//                                    the sensor's answer to sensorOp args
//   J5_VOID(slot, name)              the sensor's void operation of the same name
//   J5_VALUE(slot, name)             () -> the int the sensor wrote (preset 0), whatever it answered
//   J5_CHANNEL_VALUE(slot, name)     (channel) -> as J5_VALUE
//   J5_GUARDED(slot, name)           () -> the int the sensor wrote when it answered non-zero, else 0
//   J5_POINTER(slot, name)           (int* out) -> 1 with *out written when the sensor answered
//                                    non-zero, else 0 with *out left alone
//
// Without a sensor every forwarding row answers `without` (0 for the value
// forms) and writes nothing. Values are 32-bit signed unless a row says otherwise.

// ---- lifecycle, device table and identification ----------------------------------------------
// Creates the FX3 device object on the given driver interface (16 bytes),
// or on the default one when null, after releasing a previous one; 1.
J5_OWN(1, int32_t CreateDevice(const uint8_t* interfaceId))
// Waits for the bridge, checks versions, initialises the sensor; 1 when it did.
J5_OWN(2, int32_t InitCamera())
// Stops capture, powers KAI heads down, releases sensor and device; 1, also twice.
J5_OWN(3, int32_t Close())
J5_OWN(4, int32_t ReadDeviceInfo(uint8_t* block))
J5_OWN(5, int32_t GetGeometry(SENSORGEOMETRY* geometry))
J5_OWN(6, int32_t ReadDeviceInfo2(uint8_t* block))
// Stops capture and opens the index-th device of the product id; 0 or -1.
J5_OWN(7, int32_t SelectAndOpen(int32_t index))
J5_OWN(8, int32_t Open(int32_t instance))  // 1 or 0; a failed selection keeps the old sensor
J5_FIXED(9, ReservedSlot9, 0)
J5_OWN(10, int32_t IsDevicePresent(int32_t index))
// Entries of the shared FX3 device table (productId 0) or its usable
// entries of that product id; 0 without a device object.
J5_OWN(11, int32_t GetDeviceCount(uint16_t productId))
// The name of a table entry and its terminating zero into a buffer of
// `capacity` characters; 1 when written, 0 (the buffer left empty) when the
// name does not fit.
J5_OWN(12, int32_t GetDeviceName(int32_t index, char16_t* name, size_t capacity))
J5_OWN(13, int32_t SetProductId(uint16_t productId))  // 1
J5_OWN(14, int32_t GetProductId())                   // -1 while unset
J5_OWN(15, int32_t GetDeviceVendorId(int32_t index))
J5_OWN(16, int32_t GetDeviceProductId(int32_t index))
J5_OWN(17, int32_t GetDeviceInstance(int32_t index))
J5_OWN(18, int32_t UsesTimestampedCapture())
J5_OWN(19, int32_t IsModelGroup3310())
J5_OWN(20, int32_t GetOpenedInstance())

// ---- capture and frames ---------------------------------------------------------------------------
// Mode 0 continuous, 1 one frame, 2 one triggered frame; 1 started, 0 failed.
J5_OWN(21, int32_t StartCapture(int32_t mode))
// Cancels the pending transfer and joins the capture thread, forced or not; 1.
J5_OWN(22, int32_t StopCapture(int32_t force))
// The newest frame (slot 0 with slot0) in the caller's row order; 1, 0
// when the size is below the frame bytes or the region changed since the
// buffers were made. Outputs may be null.
J5_OWN(23, int32_t GetImage(void* destination, uint64_t size, int32_t* counter, int32_t* wordA, int32_t* wordB,
                            int32_t* wordC, int32_t* wordD, int32_t slot0, int32_t topDown))
// Mode 0 continuous, 1 one frame, 2 one triggered frame, 3 a status packet only.
J5_OWN(24, int32_t SetCaptureMode(int32_t mode))
J5_OWN(25, int32_t ResetPipes())
// The capture thread's bodies.
J5_OWN(26, int32_t CaptureLoop())
J5_OWN(27, int32_t CaptureLoopTimestamped())
J5_OWN(28, int32_t CaptureLoopContinuous())
// 1 allocated and the FPGA told the size; 0 otherwise (always for 0x3042).
J5_OWN(29, int32_t AllocateBuffers())
J5_OWN(30, int32_t GetMaxDeviceCount())  // 32
J5_OWN(31, int32_t ReadTriggerCounter())
// One frame into ring slot 0 without a capture thread; 0, or the error
// flag for the line heads and the KN58 head, 2 without device or buffers.
J5_OWN(32, int32_t SnapShot())
J5_FIXED(33, ReservedSlot33, -1)
// Slot 0 into the caller's buffer; 0, -2 for a null destination.
J5_OWN(34, int32_t SnapShotToBuffer(void* destination, int32_t color, int32_t autoWhite, int32_t outputKind,
                                    int32_t topDown))
J5_OWN(35, int32_t SetFrameTimeout(uint32_t milliseconds))  // 1
// 1 error, 2 time-out or no newer frame, 3 a newer frame.
J5_OWN(36, int32_t WaitForFrame(uint32_t milliseconds))
// Copies the newest frame, rows top-down when asked, and marks it taken; 0.
J5_OWN(37, int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind,
                                  int32_t topDown))
// The newest frame top-down with the timestamp and frame number of that
// slot (of slot 0 with slot0); marks it taken; 0.
J5_OWN(38, int32_t GetFrameWithInfo(void* destination, uint64_t* timestamp, int32_t* frameNumber, int32_t slot0))
// As GetLatestFrame, also giving the slot's counter and words A to D; 0.
J5_OWN(39, int32_t GetFrameEx(void* destination, int32_t* counter, int32_t* wordA, int32_t* wordB, int32_t* wordC,
                              int32_t* wordD, int32_t color, int32_t autoWhite, int32_t outputKind, int32_t topDown))
J5_FIXED(40, ReservedSlot40, 0)
// 0 for 8-bit, 1 for 16-bit pixels (2 also on 0x3130); capture must be
// stopped first. 1 when the depth is in force.
J5_OWN(41, int32_t SetBitDepth(int32_t mode))
// Mode 2 becomes 0 on a link slower than SuperSpeed (not on 0x3042).
J5_OWN(42, int32_t SetPixelClockMode(int32_t mode))
J5_POINTER(43, GetPixelClockMode)
// The sensor's window and readout mode; the next StartCapture sizes the
// buffers and the FPGA for it. 1 when the sensor took it.
J5_OWN(44, int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode))
// The sensor's region and readout mode; outputs written when it answers.
J5_OWN(45, int32_t GetROI(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* mode))

// ---- mirrors and sensor flags -------------------------------------------------------------------------
J5_PASS(46, SetMirrorH, SetMirrorH, (int32_t on), (on), 0)
J5_PASS(47, SetMirrorV, SetMirrorV, (int32_t on), (on), 0)
J5_GUARDED(48, GetMirrorH)
J5_GUARDED(49, GetMirrorV)
J5_PASS(50, GetDefaultMirrorH, GetDefaultMirrorH, (), (), 0)
J5_PASS(51, GetDefaultMirrorV, GetDefaultMirrorV, (), (), 0)
J5_PASS(52, GetSensorFlagA, GetSensorFlagA, (), (), 0)
J5_PASS(53, GetSensorFlagB, GetSensorFlagB, (), (), 0)
// Stops capture and sets the trigger mode (0 free run); with force 0 an
// unchanged mode is left as it is. 1 when the mode is in force.
J5_OWN(54, int32_t SetExtTrigger(int32_t mode, int32_t force))
J5_PASS(55, GetExtTrigger, GetExtTrigger, (int32_t * mode), (mode), 0)

// ---- EEPROM and geometry ---------------------------------------------------------------------------
J5_OWN(56, int32_t WriteEeprom(uint16_t address, uint8_t byte))
J5_OWN(57, int32_t ReadEeprom(uint16_t address, uint8_t* byte))  // non-zero when read
J5_GEOMETRY(58, GetSensorCapsA, m_CapsA)
J5_GEOMETRY(59, GetSensorCapsB, m_CapsB)
J5_GEOMETRY(60, GetMaxWidth, m_MaxWidth)
J5_GEOMETRY(61, GetMaxHeight, m_MaxHeight)
J5_GEOMETRY(62, GetEffectiveWidth, m_EffectiveWidth)
J5_GEOMETRY(63, GetEffectiveHeight, m_EffectiveHeight)
J5_GEOMETRY(64, GetEffectiveOffsetX, m_EffectiveOffsetX)
J5_GEOMETRY(65, GetEffectiveOffsetY, m_EffectiveOffsetY)

// ---- gain and exposure ---------------------------------------------------------------------------------
J5_PASS(66, SetGlobalGain, SetGlobalGain, (int32_t gain), (gain), 0)
J5_VALUE(67, GetGlobalGain)
J5_VALUE(68, GetGlobalGainMin)
J5_VALUE(69, GetGlobalGainMax)
J5_VALUE(70, GetGlobalGainDefault)
// Units of 100 us; also sets the frame time-out. The 0x3200 head takes it
// from the capture thread.
J5_OWN(71, int32_t SetExposureTimeUs(uint32_t units))
J5_VALUE(72, GetExposureTimeUs)
J5_VALUE(73, GetExposureTimeUsMin)
J5_VALUE(74, GetExposureTimeUsMax)
J5_VALUE(75, GetExposureTimeUsDefault)
J5_PASS(76, SetExposureTime, SetExposureTime, (int32_t exposure), (exposure), 0)
J5_VALUE(77, GetExposureTime)
J5_VALUE(78, GetExposureTimeMin)
J5_VALUE(79, GetExposureTimeMax)
J5_VALUE(80, GetExposureTimeDefault)
J5_PASS(81, IsExposureSecAvailable, IsExposureSecAvailable, (), (), 0)
// Above 2 s the frame time-out becomes the exposure plus one second.
J5_OWN(82, int32_t SetExposureSec(double seconds))
// The availability flag, with the seconds written through the pointer.
J5_PASS(83, GetExposureSec, GetExposureSec, (double* seconds), (seconds), 0)
J5_PASS(84, GetExposureSecMin, GetExposureSecMin, (double* seconds), (seconds), 0)
J5_PASS(85, GetExposureSecMax, GetExposureSecMax, (double* seconds), (seconds), 0)
J5_PASS(86, GetExposureSecDefault, GetExposureSecDefault, (double* seconds), (seconds), 0)
J5_PASS(87, SetChannelGain, SetChannelGain, (int32_t channel, int32_t value), (channel, value), 0)
J5_CHANNEL_VALUE(88, GetChannelGain)
J5_VALUE(89, GetChannelGainMin)
J5_VALUE(90, GetChannelGainMax)
J5_VALUE(91, GetChannelGainDefault)
J5_PASS(92, SetChannelOffset, SetChannelOffset, (int32_t channel, int32_t value), (channel, value), 0)
J5_CHANNEL_VALUE(93, GetChannelOffset)
J5_VALUE(94, GetChannelOffsetMin)
J5_VALUE(95, GetChannelOffsetMax)
J5_VALUE(96, GetChannelOffsetDefault)
J5_PASS(97, SetColorGainR, SetColorGainR, (int32_t gain), (gain), 0)
J5_VALUE(98, GetColorGainR)
J5_PASS(99, SetColorGainG1, SetColorGainG1, (int32_t gain), (gain), 0)
J5_VALUE(100, GetColorGainG1)
J5_PASS(101, SetColorGainG2, SetColorGainG2, (int32_t gain), (gain), 0)
J5_VALUE(102, GetColorGainG2)
J5_PASS(103, SetColorGainB, SetColorGainB, (int32_t gain), (gain), 0)
J5_VALUE(104, GetColorGainB)
// One range and one default for all four colour channels.
J5_VALUE(105, GetColorGainMin)
J5_VALUE(106, GetColorGainMax)
J5_VALUE(107, GetColorGainDefault)
J5_PASS(108, IsBlackLevelAvailable, IsBlackLevelAvailable, (), (), 0)
J5_PASS(109, SetBlackLevel, SetBlackLevel, (int32_t level), (level), 0)
J5_VALUE(110, GetBlackLevel)
J5_VALUE(111, GetBlackLevelMin)
J5_VALUE(112, GetBlackLevelMax)
J5_VALUE(113, GetBlackLevelDefault)
J5_PASS(114, IsConversionGainAvailable, IsConversionGainAvailable, (), (), 0)
J5_PASS(115, SetConversionGain, SetConversionGain, (int32_t mode), (mode), 0)
J5_PASS(116, GetConversionGain, GetConversionGain, (int32_t * mode), (mode), 0)

// ---- registers ----------------------------------------------------------------------------------------
// The first argument is not used: a camera has one sensor.
J5_PASS(117, WriteSensorRegister, WriteSensorRegister, (int32_t, int32_t reg, int32_t value),
        (uint32_t(reg), uint32_t(value)), 0)
J5_PASS(118, WriteSensorRegisterChecked, WriteSensorRegisterChecked, (int32_t, int32_t reg, int32_t value),
        (uint32_t(reg), uint32_t(value)), 0)
J5_PASS(119, WriteSensorRegisterAlt, WriteSensorRegisterAlt, (int32_t code, uint64_t payload),
        (uint32_t(code), payload), 0)
// The value read, with *ok set to 1; 0 with *ok untouched when the read fails.
J5_OWN(120, int32_t ReadSensorRegister(int32_t, int32_t reg, int32_t* ok))
J5_OWN(121, int32_t ReadSensorRegisterChecked(int32_t, int32_t reg, int32_t* ok))
// FPGA registers, 8 bits; without sensor too, never on the 0x3042 head.
J5_OWN(122, int32_t WriteFpgaRegister(int32_t reg, int32_t value))
// The byte, *ok 1; 0 and *ok 0 when the read fails.
J5_OWN(123, int32_t ReadFpgaRegister(int32_t reg, int32_t* ok))
// 16-bit words of a device on the sensor board's bus, once the FPGA is ready.
J5_OWN(124, int32_t WriteSensorBoardWord(int32_t device, int32_t reg, int32_t value))
J5_OWN(125, int32_t ReadSensorBoardWord(int32_t device, int32_t reg, int32_t* value))
// 1 once FPGA register 2 shows bit 1 clear within the time.
J5_OWN(126, int32_t WaitFpgaReady(uint32_t milliseconds))
J5_FIXED(127, ReservedSlot127, 0)
J5_FIXED(128, ReservedSlot128, 0)
J5_VOID(129, RestartStream)
J5_VOID(130, SendControllerCommand)
// Sensor index 0 only.
J5_OWN(131, int32_t AccessBoardRegister(int32_t sensorIndex, int32_t function, void* data))

// ---- modes, camera-level features and thermal control ------------------------------------------------
J5_PASS(132, IsHdrModeAvailable, IsHdrModeAvailable, (), (), 0)
J5_PASS(133, SetHdrMode, SetHdrMode, (int32_t mode), (mode), 0)
J5_PASS(134, GetHdrMode, GetHdrMode, (), (), -1)
// The user byte at EEPROM address 0x1080 (the low 8 bits are written).
J5_OWN(135, int32_t WriteEepromUserByte(int32_t byte))
J5_OWN(136, int32_t ReadEepromUserByte(uint8_t* byte))
// The head's defect-pixel correction, by product id (J5Features).
J5_OWN(137, int32_t IsDefectPixelCorrectionAvailable())
J5_OWN(138, int32_t GetDefectPixelCorrection())  // 1 on; 0 off or not offered
J5_OWN(139, int32_t SetDefectPixelCorrection(int32_t on))
J5_OWN(140, int32_t IsDefectPixelThresholdAvailable())
J5_OWN(141, int32_t SetDefectPixelThreshold(int32_t threshold))
J5_OWN(142, int32_t GetDefectPixelThreshold(int32_t* threshold))
J5_OWN(143, int32_t GetDefectPixelThresholdMin(int32_t*))  // 0; nothing written
J5_OWN(144, int32_t GetDefectPixelThresholdMax(int32_t*))  // the maximum, 0 when not offered; nothing written
// The Y87REDE head's console: the count the head gave, at most `length` bytes copied.
J5_OWN(145, int32_t ReadSerialConsole(char* buffer, int32_t length))
J5_OWN(146, int32_t WriteSerialConsole(const char* text, int32_t length))
J5_PASS(147, IsPeltierAvailable, IsPeltierAvailable, (), (), 0)
J5_PASS(148, GetPeltier, GetPeltier, (), (), 0)
J5_PASS(149, SetPeltier, SetPeltier, (int32_t on), (on), 0)
J5_PASS(150, SetPeltierAuxBit, SetPeltierAuxBit, (int32_t on), (on), 0)
J5_PASS(151, IsTemperatureAvailable, IsTemperatureAvailable, (), (), 0)
J5_PASS(152, GetTemperature, GetTemperature, (double* celsius), (celsius), 0)
J5_PASS(153, IsShutterModeAvailable, IsShutterModeAvailable, (), (), 0)
J5_PASS(154, GetShutterMode, GetShutterMode, (int32_t * mode), (mode), 0)
J5_PASS(155, SetShutterMode, SetShutterMode, (int32_t mode), (mode), 0)
J5_PASS(156, IsGlobalResetAvailable, IsGlobalResetAvailable, (), (), 0)
J5_PASS(157, GetGlobalReset, GetGlobalReset, (int32_t * on), (on), 0)
J5_PASS(158, SetGlobalReset, SetGlobalReset, (int32_t on), (on), 0)
J5_PASS(159, IsSensorTempControlAvailable, IsSensorTempControlAvailable, (), (), 0)
J5_PASS(160, ReservedSensorSlot123, ReservedSensor123, (), (), 0)
J5_PASS(161, ReservedSensorSlot124, ReservedSensor124, (), (), 0)
J5_PASS(162, GetSensorTemperature, GetSensorTemperature, (int32_t * celsius), (celsius), 0)
J5_PASS(163, SetSensorTemperature, SetSensorTemperature, (int32_t celsius), (celsius), 0)
// The sensor temperature offset kept in the EEPROM (bytes 72-75, a float).
J5_OWN(164, int32_t IsSensorTempOffsetAvailable())
J5_OWN(165, int32_t GetSensorTempOffset(double* offset))  // 0 when a byte cannot be read or it is no number
J5_OWN(166, int32_t IsFpgaTemperatureAvailable())
J5_OWN(167, int32_t GetFpgaTemperature(double* celsius))

// ---- board information, triggers, PGA, HDR and colour checks -------------------------------------------
J5_PASS(168, IsBoardInfoAvailable, IsBoardInfoAvailable, (), (0, 0), 0)
J5_PASS(169, GetBoardInfo, GetBoardInfo,
        (int32_t * version, uint16_t * date, uint8_t * revision, uint8_t * subRevision),
        (version, date, revision, subRevision), 0)
J5_PASS(170, SetTriggerOption, SetTriggerOption, (int32_t option), (option), 0)
J5_PASS(171, GenerateTriggerSignal, GenerateTriggerSignal, (), (), 0)
J5_PASS(172, IsSoftTriggerAvailable, IsSoftTriggerAvailable, (), (), 0)
J5_PASS(173, IsShortExposureModeAvailable, IsShortExposureModeAvailable, (), (), 0)
J5_PASS(174, GetShortExposureMode, GetShortExposureMode, (int32_t * on), (on), 0)
J5_PASS(175, SetShortExposureMode, SetShortExposureMode, (int32_t on), (on), 0)
J5_PASS(176, IsPgaGainAvailable, IsPgaGainAvailable, (), (), 0)
J5_GUARDED(177, GetPgaGainMin)
J5_GUARDED(178, GetPgaGainMax)
J5_GUARDED(179, GetPgaGainDefault)
J5_GUARDED(180, GetPgaGainExDefault)
J5_POINTER(181, GetPgaGain)
J5_POINTER(182, GetPgaGainEx)
J5_PASS(183, SetPgaGain, SetPgaGain, (int32_t index), (index), 0)
J5_PASS(184, SetPgaGainEx, SetPgaGainEx, (int32_t index), (index), 0)
J5_PASS(185, GetPgaGainLabel, GetPgaGainLabel, (int32_t index, char16_t* label), (index, label), 0)
J5_PASS(186, IsHdrModeExAvailable, IsHdrModeExAvailable, (), (), 0)
J5_PASS(187, SetHdrModeEx, SetHdrModeEx, (int32_t mode), (mode), 0)
J5_PASS(188, GetHdrModeEx, GetHdrModeEx, (), (), -1)
// The colour setting is not passed on: the sensor knows its own.
J5_PASS(189, CheckColorModeA, CheckColorModeA, (int32_t), (), 1)
J5_PASS(190, CheckColorModeB, CheckColorModeB, (int32_t), (), 1)
J5_PASS(191, IsColorSensor, IsColorSensor, (), (), 1)
J5_PASS(192, IsReg24CommandAvailable, IsReg24CommandAvailable, (), (), 1)
J5_PASS(193, IssueReg24Command, IssueReg24Command, (), (), 1)
J5_PASS(194, IsSensorBoardResetRequired, IsSensorBoardResetRequired, (), (), 1)
J5_PASS(195, SoftReset, SoftReset, (), (), 1)
// 2 for an IMX535 sensor in its binning mode, else 0.
J5_PASS(196, GetSensorModeCode, GetSensorModeCode, (), (), 0)
J5_VOID(197, ReadFpgaRegisterBank)
// The head's test-pattern generator and the picture it is expected to give.
J5_OWN(198, int32_t IsPatternGeneratorAvailable())
J5_OWN(199, int32_t EnablePatternGenerator(int32_t on))
J5_OWN(200, int32_t GetPatternGenerator(int32_t* on))
J5_OWN(201, int32_t SetPatternId(int32_t patternId))
// The expected picture of pattern 2 or 3 at the current region and depth;
// 0 for a buffer of fewer bytes, which stays untouched.
J5_OWN(202, int32_t MakeTestPattern(void* buffer, uint64_t bytes))
J5_OWN(203, void WriteLog(const char* text))  // does nothing

#undef J5_OWN
#undef J5_FIXED
#undef J5_GEOMETRY
#undef J5_PASS
#undef J5_VOID
#undef J5_VALUE
#undef J5_CHANNEL_VALUE
#undef J5_GUARDED
#undef J5_POINTER
