// The general sections: ThumbNail, Option, Design and 2CamMode.
#include "app/SettingSections.h"
#include "app/ZurazuzApp.h"
#include "platform/WideText.h"

namespace {

// Binds members of app.m_ThumbNail in place. Reading through the list changes app directly, with
// no step to copy values back.
SETTINGSECTION ThumbNailSection(CZurazuzApp& app)
{
    THUMBNAILOPTIONS& t = app.m_ThumbNail;
    return {u"ThumbNail",
            {
                IntKey(u"TNTime", t.TNTime, 10),
                IntKey(u"FolderTime", t.FolderTime, 500),
                IntKey(u"TNShow", t.TNShow, 0),
                IntKey(u"FolderCheck", t.FolderCheck, 1),
            }};
}

// One section of the file gathers settings from several objects: the folders, zooms and show flags
// of app itself, and the save, slide show and dot-filter options. The key names keep them apart by
// prefix, so "Save.Measure" and "Show.Measure" are two settings.
SETTINGSECTION OptionSection(CZurazuzApp& app)
{
    SAVEOPTIONS& s = app.m_Save;
    SLIDESHOWOPTIONS& show = app.m_Show;
    // Thresholds and black value are 16-bit settings and go through U16Key. IntKey takes
    // references to 32-bit settings only, since its reads and defaults store four bytes.
    DOTFILTEROPTIONS& dot = app.m_DotFilter;
    // Formed when the list is made, so the documents folder must already be set, or both folder
    // keys get a default without it. The text is made once and copied into the two keys.
    const std::u16string curDir = CurDirDefault(app);
    return {u"Option",
            {
                TextKey(u"CurDir", app.m_CurDir[0], curDir),
                TextKey(u"CurDir1", app.m_CurDir[1], curDir),
                IntKey(u"Scale0", app.m_Zoom[0], 100),
                IntKey(u"Scale1", app.m_Zoom[1], 100),
                IntKey(u"ShowMenu", app.m_ShowMenu, 1),
                IntKey(u"ShowThumbnail", app.m_ShowThumbnail, 1),
                IntKey(u"Save.Auto", s.Auto, 0),
                IntKey(u"Save.AutoMode", s.AutoMode, 0),
                IntKey(u"Save.Measure", s.Measure, 1),
                IntKey(u"Save.MeasureMode", s.MeasureMode, 1),
                IntKey(u"Save.FilterIndex", s.FilterIndex, 1),
                IntKey(u"Save.FileType[0]", s.FileType[0], 1),
                IntKey(u"Save.FileType[1]", s.FileType[1], 3),
                IntKey(u"Save.JpegRate", s.JpegRate, 50),
                IntKey(u"Save.SaveArea", s.SaveArea, 0),
                IntKey(u"Save.FilterIndexRec", s.FilterIndexRec, 1),
                IntKey(u"Save.UseGPU", s.UseGPU, 1),
                IntKey(u"AutoSave.Timer", s.AutoSaveTimer, 1000),
                IntKey(u"AutoSave.ReDraw", s.AutoSaveReDraw, 1),
                IntKey(u"Show.Timer", show.Timer, 300),
                IntKey(u"Show.Skip", show.Skip, 10),
                IntKey(u"Show.Controller", show.Controller, 0),
                IntKey(u"Show.Measure", show.Measure, 0),
                IntKey(u"Show.Click0", show.Click[0], 1),
                IntKey(u"Show.Click1", show.Click[1], 5),
                IntKey(u"Show.Click2", show.Click[2], 0),
                IntKey(u"Show.Click3", show.Click[3], 0),
                U16Key(u"DotFilter.Threshold[0]", dot.Threshold[0], 10),
                U16Key(u"DotFilter.Threshold[1]", dot.Threshold[1], 800),
                U16Key(u"DotFilter.BlackValue", dot.BlackValue, 63),
                IntKey(u"DotFilter.Count", dot.Count, 2),
                TextKey(u"Save.Base", s.Base, u""),
            }};
}

// Select and Login belong to this section in the file but are bound to members of app, not of
// m_Design. The category keys are added afterwards, which puts them last in the section.
SETTINGSECTION DesignSection(CZurazuzApp& app)
{
    DESIGNOPTIONS& d = app.m_Design;
    SETTINGSECTION section{u"Design",
                           {
                               IntKey(u"Move", d.Move, 0),
                               IntKey(u"SplitPos", d.SplitPos, 0),
                               IntKey(u"Flg", d.Flg, 1),
                               IntKey(u"MenuLR", d.MenuLR, 0),
                               IntKey(u"TNTB", d.TNTB, 0),
                               IntKey(u"TNPriority", d.TNPriority, 0),
                               IntKey(u"Select", app.m_LanguageSelect, -1),
                               IntKey(u"Login", app.m_ShowCameraSelect, 1),
                           }};
    // Key names count from 1, the arrays from 0. For k = 3, "Category.Number3" is bound to
    // Number[2] with default 2 and "Category.Show3" to Show[2] with default 1, so by default each
    // category stands at its own index and is shown. Both arrays need at least seven elements.
    for (int k = 1; k <= 7; ++k) {
        section.keys.push_back(IntKey(NumberedKey(u"Category.Number", k), app.m_Category.Number[k - 1], k - 1));
        section.keys.push_back(IntKey(NumberedKey(u"Category.Show", k), app.m_Category.Show[k - 1], 1));
    }
    return section;
}

SETTINGSECTION TwoCameraSection(CZurazuzApp& app)
{
    // The flags lie in one array indexed by the LINK_ constants. The file knows them by key name
    // alone, so a change of the constants' order does not change the meaning of stored files. Run
    // is a separate member and not one of these flags.
    int32_t* link = app.m_LinkFlags;
    return {u"2CamMode",
            {
                IntKey(u"Run", app.m_TwoCameraRun, 0),
                IntKey(u"Camera", link[LINK_CAMERA], 0),
                IntKey(u"Scale", link[LINK_SCALE], 0),
                IntKey(u"Save", link[LINK_SAVE], 0),
                IntKey(u"CamSet", link[LINK_CAMSET], 0),
                IntKey(u"Filter", link[LINK_FILTER], 0),
                IntKey(u"Binary", link[LINK_BINARY], 0),
                IntKey(u"AI", link[LINK_AI], 0),
                IntKey(u"Measure", link[LINK_MEASURE], 0),
            }};
}

}  // namespace

// No separator is added, so the documents folder has to end with one: "/home/docs/" gives
// "/home/docs/Image/", while "/home/docs" would give "/home/docsImage/".
std::u16string CurDirDefault(const CZurazuzApp& app)
{
    return std::u16string(TextView(app.m_DocumentsFolder)) + u"Image/";
}

std::vector<SETTINGSECTION> GeneralSections(CZurazuzApp& app)
{
    // The order in the braces is the order of the sections in the list. The braces copy each
    // section, but the copied keys still point at the same settings of app.
    return {ThumbNailSection(app), OptionSection(app), DesignSection(app), TwoCameraSection(app)};
}
