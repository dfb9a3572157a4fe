// The measurement sections: Measure, Scale and Counter.
#include "app/SettingSections.h"
#include "app/ZurazuzApp.h"
#include "platform/PrivateProfile.h"

#include <algorithm>

namespace {

constexpr char16_t kScale[] = u"Scale";
// Default of every font face key in the sections below.
constexpr char16_t kDefaultFace[] = u"MS UI Gothic";
// Serves only to reserve space: the number of keys ScaleParamKeys adds. If it no longer matched,
// the list would still be right and merely be reallocated.
constexpr size_t kKeysPerScale = 22;

// The pen colour, pen width, text colour and font keys of a style.
void AddStyleKeys(std::vector<SETTINGKEY>& keys, CMeasureBase& style, std::u16string_view prefix,
                  std::u16string_view fontPrefix)
{
    // Copied to strings because a view cannot be joined to a literal with +. Two prefixes are
    // needed as font keys may carry one more part: the cross line has "CrossLine.LineColor" but
    // "CrossLine.Font.lfHeight", the measure style plain "LineColor" and "lfHeight".
    const std::u16string p(prefix);
    const std::u16string f(fontPrefix);
    keys.push_back(IntKey(p + u"LineColor", style.m_PenColor, 255));
    keys.push_back(IntKey(p + u"LineSize", style.m_PenWidth, 1));
    keys.push_back(IntKey(p + u"TextColor", style.m_TextColor, 255));
    keys.push_back(IntKey(f + u"lfHeight", style.m_Font.lfHeight, 16));
    keys.push_back(TextKey(f + u"lfFaceName", style.m_Font.lfFaceName, kDefaultFace));
}

void AddGridKeys(std::vector<SETTINGKEY>& keys, GRIDOPTIONS& g)
{
    keys.push_back(IntKey(u"m_Grid.ShowFlg", g.ShowFlg, 0));
    // 16744448 is 0xFF8000, in the file's colour order blue 255, green 128, red 0.
    keys.push_back(IntKey(u"m_Grid.Color", g.Color, 16744448));
    keys.push_back(IntKey(u"m_Grid.OffsetX", g.OffsetX, 0));
    keys.push_back(IntKey(u"m_Grid.OffsetY", g.OffsetY, 0));
    keys.push_back(IntKey(u"m_Grid.Width", g.Width, 0));
    keys.push_back(IntKey(u"m_Grid.Save", g.Save, 0));
    keys.push_back(IntKey(u"m_Grid.Interval", g.Interval, 100));
}

void AddTargetKeys(std::vector<SETTINGKEY>& keys, TARGETOPTIONS& t)
{
    keys.push_back(IntKey(u"m_Target.ShowCrossLine", t.ShowCrossLine, 0));
    keys.push_back(IntKey(u"m_Target.ShowText", t.ShowText, 0));
    // The default position, 320 and 240, is the middle of the default camera size of 640 by 480.
    keys.push_back(IntKey(u"m_Target.Pos.x", t.Pos.x, 320));
    keys.push_back(IntKey(u"m_Target.Pos.y", t.Pos.y, 240));
    keys.push_back(IntKey(u"m_Target.LinePenStyle", t.LinePenStyle, 0));
    keys.push_back(IntKey(u"m_Target.LineWidth", t.LineWidth, 1));
    keys.push_back(IntKey(u"m_Target.LineColor", t.LineColor, 255));
    keys.push_back(IntKey(u"m_Target.ShowCircle", t.ShowCircle, 0));
    keys.push_back(IntKey(u"m_Target.Interval", t.Interval, 60));
    keys.push_back(IntKey(u"m_Target.DrawCenter", t.DrawCenter, 0));
    keys.push_back(IntKey(u"m_Target.CirclePenStyle", t.CirclePenStyle, 0));
    keys.push_back(IntKey(u"m_Target.CircleWidth", t.CircleWidth, 1));
    // 65280 is 0x00FF00, pure green, against the pure red (255) of the lines and the text.
    keys.push_back(IntKey(u"m_Target.CircleColor", t.CircleColor, 65280));
    keys.push_back(IntKey(u"m_Target.CircleNum", t.CircleNum, 5));
    keys.push_back(IntKey(u"m_Target.ShowPitch", t.ShowPitch, 1));
    keys.push_back(IntKey(u"m_Target.Unit", t.Unit, 4));
    keys.push_back(IntKey(u"m_Target.SaveFlg", t.SaveFlg, 0));
    keys.push_back(IntKey(u"m_Target.TextColor", t.TextColor, 255));
    keys.push_back(IntKey(u"m_Target.Font.lfHeight", t.Font.lfHeight, 16));
    keys.push_back(TextKey(u"m_Target.Font.lfFaceName", t.Font.lfFaceName, kDefaultFace));
}

// The id is formed from the count before the addition and set first, so that the copy in the chain
// carries it. The callers pass a local variable, which is why the chain needs a copy of its own.
void AppendScale(CScaleChain& chain, SCALEPARAM& scale)
{
    scale.Id = NewScaleId(chain.m_Count);
    chain.AddCopy(scale);
}

}  // namespace

// The order of the calls is the order of the keys in the section. The measure style comes without
// prefixes, so its keys must not share a name with those added later; the cross line, grid and
// target keys are kept apart by theirs.
SETTINGSECTION MeasureSection(CZurazuzApp& app)
{
    SETTINGSECTION section{u"Measure", {}};
    std::vector<SETTINGKEY>& keys = section.keys;
    AddStyleKeys(keys, app.m_MeasureStyle, u"", u"");
    keys.push_back(IntKey(u"m_Measure.SaveFlg", app.m_Measure.SaveFlg, 1));
    keys.push_back(IntKey(u"m_Measure.ShowFlg", app.m_Measure.ShowFlg, 0));
    AddStyleKeys(keys, app.m_CrossLineStyle, u"CrossLine.", u"CrossLine.Font.");
    AddGridKeys(keys, app.m_Grid);
    AddTargetKeys(keys, app.m_Target);
    keys.push_back(IntKey(u"ListCount", app.m_ListCount, 20));
    keys.push_back(IntKey(u"CrossPosFlg", app.m_CrossPosFlg, 1));
    return section;
}

// LineColor is the one key here bound outside m_Counter: it sets the pen colour of the counter's
// drawing style. Color is a different setting, though both default to the same green.
SETTINGSECTION CounterSection(CZurazuzApp& app)
{
    COUNTEROPTIONS& c = app.m_Counter;
    return {u"Counter",
            {
                IntKey(u"Type", c.Type, 0),
                IntKey(u"Color", c.Color, 65280),
                IntKey(u"Min", c.Min, 10),
                IntKey(u"Max", c.Max, 10000),
                IntKey(u"Level", c.Level, 20),
                IntKey(u"ListCount", c.ListCount, 20),
                IntKey(u"LineColor", app.m_CounterStyle.m_PenColor, 65280),
                IntKey(u"m_Counter.SaveFlg", c.SaveFlg, 0),
            }};
}

// "m_ScaleCount" is left out because no setting holds it: the number comes from the chain, so the
// read and write functions below handle it themselves.
SETTINGSECTION ScaleSection(CZurazuzApp& app)
{
    return {kScale,
            {
                IntKey(u"m_Scale.Select", app.m_Scale.Select, 0),
                IntKey(u"m_Scale.ShowScale", app.m_Scale.ShowScale, 0),
                IntKey(u"m_Scale.ShowCAL", app.m_Scale.ShowCAL, 0),
            }};
}

std::vector<SETTINGKEY> ScaleParamKeys(SCALEPARAM& s, int32_t i)
{
    // Supplies the defaults, so the numbers here follow InitScaleParam and need no second list.
    // They are copied into the keys, so d may end with this function; s is bound by reference and
    // must outlive the list.
    SCALEPARAM d;
    InitScaleParam(d);
    // Ends each key name with the calibration's zero-based index: for i = 2 the prefix "Scale.x_"
    // gives "Scale.x_2".
    const auto name = [i](std::u16string_view prefix) { return NumberedKey(prefix, i); };
    // Moved in one by one: a list in braces would copy each name.
    std::vector<SETTINGKEY> keys;
    keys.reserve(kKeysPerScale);
    keys.push_back(TextKey(name(u"Scale.Name_"), s.Name, u""));
    keys.push_back(DoubleKey(name(u"Scale.x_"), s.x, d.x));
    keys.push_back(DoubleKey(name(u"Scale.y_"), s.y, d.y));
    keys.push_back(IntKey(name(u"Scale.Unit_"), s.Unit, d.Unit));
    keys.push_back(IntKey(name(u"Scale.Da_"), s.Da, d.Da));
    keys.push_back(IntKey(name(u"Scale.Pos.x_"), s.Pos.x, d.Pos.x));
    keys.push_back(IntKey(name(u"Scale.Pos.y_"), s.Pos.y, d.Pos.y));
    keys.push_back(IntKey(name(u"Scale.Size.left_"), s.Size.left, d.Size.left));
    keys.push_back(IntKey(name(u"Scale.Size.top_"), s.Size.top, d.Size.top));
    keys.push_back(IntKey(name(u"Scale.Size.right_"), s.Size.right, d.Size.right));
    keys.push_back(IntKey(name(u"Scale.Size.bottom_"), s.Size.bottom, d.Size.bottom));
    keys.push_back(IntKey(name(u"Scale.Scale.Type_"), s.Scale.Type, d.Scale.Type));
    keys.push_back(IntKey(name(u"Scale.Scale.Pos.x_"), s.Scale.Pos.x, d.Scale.Pos.x));
    keys.push_back(IntKey(name(u"Scale.Scale.Pos.y_"), s.Scale.Pos.y, d.Scale.Pos.y));
    keys.push_back(DoubleKey(name(u"Scale.Scale.Size.x_"), s.Scale.Size.x, d.Scale.Size.x));
    keys.push_back(DoubleKey(name(u"Scale.Scale.Size.y_"), s.Scale.Size.y, d.Scale.Size.y));
    keys.push_back(IntKey(name(u"Scale.Scale.Color_"), s.Scale.Color, d.Scale.Color));
    keys.push_back(IntKey(name(u"Scale.Scale.Width_"), s.Scale.Width, d.Scale.Width));
    keys.push_back(IntKey(name(u"Scale.Scale.Save_"), s.Scale.Save, d.Scale.Save));
    keys.push_back(IntKey(name(u"Scale.Scale.TextColor_"), s.Scale.TextColor, d.Scale.TextColor));
    keys.push_back(IntKey(name(u"Scale.Scale.Font.lfHeight_"), s.Scale.Font.lfHeight, d.Scale.Font.lfHeight));
    keys.push_back(TextKey(name(u"Scale.Scale.Font.lfFaceName_"), s.Scale.Font.lfFaceName, kDefaultFace));
    return keys;
}

void ReadScaleSection(CZurazuzApp& app, const CProfileFile& profile)
{
    CScaleChain& chain = app.m_ScaleChain;
    // Emptied first, so that reading again replaces the calibrations instead of adding to them.
    chain.RemoveAll();
    // A negative count reads as none, so that "Default" is made.
    const int32_t count = std::clamp(int32_t(profile.GetInt(kScale, u"m_ScaleCount", 0)), 0, kMaxScaleCount);
    // Brings in m_Scale.Select, which is needed to choose the calibration at the end.
    ReadSection(profile, ScaleSection(app));
    for (int32_t i = 0; i < count; ++i) {
        // A fresh one for each index: a missing key keeps the current value, so a reused variable
        // would pass the values of one calibration on to the next.
        SCALEPARAM scale;
        InitScaleParam(scale);
        ReadKeys(profile, kScale, ScaleParamKeys(scale, i));
        // A factor the settings cannot keep reads as missing.
        SCALEPARAM defaults;
        InitScaleParam(defaults);
        // The axes are checked separately, so a bad x does not cost a good y. A stored "-1.5" or
        // "0.000000" gives way to the default, which keeps lengths per pixel from being worked out
        // with such a factor.
        if (!IsStorableScaleFactor(scale.x))
            scale.x = defaults.x;
        if (!IsStorableScaleFactor(scale.y))
            scale.y = defaults.y;
        AppendScale(chain, scale);
    }
    // Tests the clamped count, so a stored -3 also ends here.
    if (count == 0) {
        SCALEPARAM scale;
        InitDefaultScaleParam(scale);
        AppendScale(chain, scale);
    }
    // Without a selected calibration the measure style keeps the unit, decimals and lengths it
    // had. Otherwise it gets copies, which do not follow later changes of the calibration by
    // themselves.
    if (const SCALEPARAM* selected = SelectScale(chain, app.m_Scale.Select)) {
        app.m_MeasureStyle.m_Unit = selected->Unit;
        app.m_MeasureStyle.m_Decimals = selected->Da;
        app.m_MeasureStyle.m_XPerPixel = ScaleXPerPixel(*selected);
        app.m_MeasureStyle.m_YPerPixel = ScaleYPerPixel(*selected);
    }
}

void WriteScaleSection(CZurazuzApp& app, CProfileFile& profile)
{
    CScaleChain& chain = app.m_ScaleChain;
    // The reader takes only indexes below this count, so keys of higher indexes that may remain in
    // the file are not read.
    profile.WriteString(kScale, u"m_ScaleCount", ProfileIntText(chain.m_Count));
    WriteSection(profile, ScaleSection(app));
    // The walk uses the chain's own cursor and does not put it back, so code that depends on
    // m_Current must set it again after a write.
    chain.MoveFirst();
    for (int32_t i = 0; i < chain.m_Count && chain.m_Current; ++i) {
        // The index is the position in the chain, not the Id. Keys thus run from 0 without gaps,
        // as the reader expects, even after a calibration in the middle was removed.
        WriteKeys(profile, kScale, ScaleParamKeys(*chain.m_Current, i));
        chain.MoveNext();
    }
}
