#pragma once
// The in-camera defect-pixel correction of a USB3-J5 camera as the mask
// panel and the defect-pixel panel show it: a switch, a list of three
// strengths, the threshold and its range. The strengths map to thresholds
// in the camera's range: "High" a fifth of the way up, "Mid" three fifths,
// "Low" the maximum.
#include <cstdint>

class CCameraContext;
class CPartsBaseDlg;
class CRadUvaU3J5Base;

enum : int32_t { DEFECT_LEVEL_HIGH = 0, DEFECT_LEVEL_MID = 1, DEFECT_LEVEL_LOW = 2 };

// The threshold written for a list index (any index but High and Mid gives max).
int64_t DefectThresholdOfLevel(int32_t min, int32_t max, int32_t index);
// The strength a camera threshold shows.
int32_t DefectLevelOfThreshold(int32_t min, int32_t max, int64_t threshold);
// Whether a threshold may be written: min <= threshold <= max as unsigned 32-bit numbers.
bool DefectThresholdInRange(int32_t min, int32_t max, int64_t threshold);

// The camera's USB3-J5 object when the camera is of that family and has
// one; null otherwise.
CRadUvaU3J5Base* J5ObjectOf(CCameraContext& camera);
// Whether the camera offers the in-camera correction.
bool HasInCameraCorrection(CCameraContext& camera);

class CInCameraCorrection {
public:
    // The ids of the switch, the list, the threshold edit and the range text.
    CInCameraCorrection(CPartsBaseDlg& panel, int switchId, int listId, int editId, int textId);

    // Makes the list and the edit and text at the given rows (dialog units).
    void CreateControls(int listX, int listY, int editY);
    // Reads the switch and the threshold from the camera and shows them.
    void SetUp();
    void OnSwitch(bool on);
    void OnLevel();
    // Enables or disables list, edit and text.
    void EnableLevel(bool enable);
    int SwitchId() const { return m_SwitchId; }

private:
    CCameraContext& Camera() const;

    CPartsBaseDlg& m_Panel;
    int m_SwitchId;
    int m_ListId;
    int m_EditId;
    int m_TextId;
};
