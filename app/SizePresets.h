#pragma once
// The output sizes a camera model offers: its presets, kept per model in
// the user's key store ("Size" = the selected preset, "Size_00".."Size_99"
// = one preset each), the built-in lists of the converter and ZELT kinds,
// and the rules of the camera-mode dialog and popup: subsampling and
// binning lines, clock lines, the alignment a region needs, and the
// histogram range a colour mode takes. No widgets: the start-up loads the
// presets on its camera-open worker.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CCameraContext;
class CKeyStore;

// One output size in sensor pixels.
struct SIZEPRESET {
    int32_t EH;   // effective width
    int32_t EV;   // effective height
    int32_t EHS;  // horizontal start
    int32_t EVS;  // vertical start
};
static_assert(sizeof(SIZEPRESET) == 16);

// The stream format of a video device's preset: its subtype and its name.
struct CAPTUREFORMATENTRY {
    uint8_t Subtype[16];
    char16_t Name[512];
};
static_assert(sizeof(CAPTUREFORMATENTRY) == 16 + 1024);

constexpr int32_t SIZEPRESET_MAX = 100;
constexpr int32_t FORMATENTRY_MAX = 256;

// A model's presets as the dialog or the popup holds them. Select is the
// chosen preset; in the dialog Count stands for its custom line.
struct SIZEPRESETS {
    SIZEPRESET Presets[SIZEPRESET_MAX] = {};
    int32_t Count = 0;
    int32_t Select = 0;
    CAPTUREFORMATENTRY Formats[FORMATENTRY_MAX] = {};  // video devices only
};

// Whose rules a load follows: the dialog's (built-in lists, a missing
// "Size_00" makes the default preset) or the popup's (no built-in lists;
// only a missing key makes it).
enum class PRESETRULES : uint8_t { Dialog, Popup };

// The built-in list of kinds 14, 129 and 130; empty for the others.
std::span<const SIZEPRESET> BuiltInSizePresets(int32_t kind);
// Kinds whose size list has no custom line and whose region edits stay off.
bool HasFixedSizeList(int32_t kind);
// The single preset a model starts with: the sensor's size, at 8, 8 for
// kinds 50 and 52, else at 0, 0.
SIZEPRESET DefaultSizePreset(const CCameraContext& camera);

// Loads the camera's presets by the rules; 1 when loaded, 0 when a video
// device has no stream format or the default preset could not be stored.
// The selection always lies inside the table (0 for an empty one).
int32_t LoadSizePresets(CKeyStore& store, CCameraContext& camera, PRESETRULES rules, SIZEPRESETS& table);
// A video device's stream formats as presets {width, height, 0, 0} with
// their subtypes and names, up to an empty entry; 0 when it has none (the
// table then stays as it was... up to the entries read).
int32_t CopyCaptureFormats(CCameraContext& camera, SIZEPRESETS& table);
// Writes every preset and "Size" in one replacement of the store; 0, with
// the store as it was, when it could not be written.
int32_t SaveSizePresets(CKeyStore& store, CCameraContext& camera, const SIZEPRESETS& table);
// Writes only "Size"; 0 when the store could not be written.
int32_t SaveSelectedSize(CKeyStore& store, int32_t kind, int32_t select);
// Puts a preset at the end of the table; a full table has its last preset
// replaced. The index it went to.
int32_t AppendSizePreset(SIZEPRESETS& table, const SIZEPRESET& preset);

// The camera's total size: the kind's default size, or the sensor's when
// the camera cannot tell.
int32_t TotalWidth(CCameraContext& camera);
int32_t TotalHeight(CCameraContext& camera);
// Whether a region lies whole inside width x height with a positive size.
bool PresetFits(const SIZEPRESET& preset, int32_t width, int32_t height);
// The preset the start-up and the popup apply: the selected one when it
// fits the camera or is one of the kind's built-in sizes, else the default preset, else (a camera that reports a
// smaller frame than its sensor) the camera's whole frame.
SIZEPRESET UsablePreset(const SIZEPRESETS& table, int32_t select, CCameraContext& camera);
// The start-up's step: the usable preset into "Size.*" and the selected
// format's subtype into the camera's video subtype.
void ApplyStartupPreset(CCameraContext& camera, const SIZEPRESETS& table);

// ---- subsampling, binning and clock ----------------------------------------------------------------

int32_t GetSubsampleLevel(int32_t kind);
// Kind 74 asks its camera's sensor mode.
int32_t GetBinningLevel(CCameraContext& camera);
bool HasClockChoice(int32_t kind);

struct SUBSAMPLELINE {
    const char* Text;  // "1/2", "2x2 Binning"...
    int32_t Code;      // the "SubSample" value
};
// The subsample list of the camera, in list order. The dialog gives kind
// 24 a "1/2" line as well.
std::vector<SUBSAMPLELINE> SubsampleLines(CCameraContext& camera, PRESETRULES rules);
// The code of a list position; 0 past the end.
int32_t SubsampleCodeForIndex(CCameraContext& camera, PRESETRULES rules, int32_t index);
// The list position of a code; 0 when the list has none.
int32_t SubsampleIndexOfCode(CCameraContext& camera, PRESETRULES rules, int32_t code);

// ---- validation ---------------------------------------------------------------------------------

// The steps EH, EV, EHS, EVS must be multiples of; 0 = not checked.
struct ALIGNSTEPS {
    int32_t Step[4];
};
ALIGNSTEPS AlignmentSteps(int32_t kind, int32_t subsampleIndex);

// The message a region gets: string 3183-3188 with the step for the
// alignment messages; message 0 when it passes.
struct REGIONVERDICT {
    uint32_t Message;
    int32_t Step;
};
REGIONVERDICT CheckRegion(const SIZEPRESET& region, int32_t totalWidth, int32_t totalHeight, int32_t kind,
                          int32_t subsampleIndex);

// The histogram maximum of a colour type on a kind: 255, or 65535, 4095 or
// 16383 for 16-bit monochrome.
int32_t HistogramMaxForColor(int32_t kind, int32_t colorType);

// ---- format names ---------------------------------------------------------------------------------

// The subtype's four-character code as text into name (capacity characters
// with the terminator): 1, or 0 for a capacity below 5, an all-zero subtype
// or a code that is not four printable characters.
int32_t GetFormatName(const uint8_t subtype[16], char16_t* name, int32_t capacity);
// "%d x %d", or "%d x %d - %s" with a format name.
std::u16string SizeLineText(const SIZEPRESET& preset, const char16_t* formatName = nullptr);
