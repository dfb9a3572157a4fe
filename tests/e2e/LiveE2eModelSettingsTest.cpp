// A camera model's image settings kept in the user's key store: a new model
// opens with its defaults; what a confirmed settings dialog keeps comes back
// when the program opens the camera again, ahead of the settings file; and
// each model reads its own, also from a store that holds another model's.
#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "platform/KeyStore.h"
#include "platform/WideText.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <string>

using namespace zmtest;

namespace {

struct MODELRUN {
    int32_t kind;
    int32_t brightness;  // what the first run keeps
    int32_t mirrorV;     // the model's default vertical mirror
};

TEST(ModelSettingsE2e, KeptSettingsComeBackWhenTheCameraOpensAgainAndEachModelHasItsOwn)
{
    CWatchdog watchdog(std::chrono::seconds(180));
    std::string earlierStore;  // the store the previous model's runs left
    for (const MODELRUN& c : {MODELRUN{CAMKIND_IMX226_J5, 21, 0}, MODELRUN{CAMKIND_HN78, 33, 1}}) {
        CLiveE2eApp app("modelsettings", LiveLanguage::English, {c.kind, 1, 320, 240, 20});
        app.StoreCamera(c.kind);
        app.WriteSetting(u"Filter1", u"Brightness", "5");
        app.WriteSetting(u"Filter1", u"Gamma", "90");
        if (!earlierStore.empty())
            WriteFileBytes(app.KeyStorePath(), earlierStore);
        app.Run([&](CMainDlg&) {
            CCameraContext& camera = theApp.m_Camera[0];
            ASSERT_EQ(camera.m_Kind, c.kind);
            // Nothing kept for this model: its defaults, not the settings file's values.
            EXPECT_EQ(camera.m_Brightness, 0) << c.kind;
            EXPECT_EQ(camera.m_Gamma, 100) << c.kind;
            EXPECT_EQ(camera.m_MirrorV, c.mirrorV) << c.kind;
            // The user confirms settings: they are kept for the model.
            camera.m_Brightness = c.brightness;
            camera.m_Gamma = 80;
            camera.m_GlobalGain = 40;
            CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
            EXPECT_EQ(WriteModelSettings(store, camera, SETTINGSOWNER::Dialog), 3);
            camera.m_Brightness = 7;  // what the settings file keeps at the end
        });
        app.Run([&](CMainDlg&) {
            const CCameraContext& camera = theApp.m_Camera[0];
            EXPECT_EQ(camera.m_Brightness, c.brightness) << c.kind;
            EXPECT_EQ(camera.m_Gamma, 80) << c.kind;
            EXPECT_EQ(camera.m_GlobalGain, 40) << c.kind;
        });
        const CKeyStore kept(app.KeyStorePath());
        uint32_t value = 0;
        ASSERT_TRUE(kept.QueryDword(ModelSettingsKey(c.kind) + u"\\Filter", u"Brightness", value)) << c.kind;
        EXPECT_EQ(int32_t(value), c.brightness);
        earlierStore = ReadFileBytes(app.KeyStorePath());
    }
    // The second model's store still holds the first model's settings.
    const std::string both = earlierStore;
    EXPECT_NE(both.find("Kind060\\Filter]"), std::string::npos) << both;
    EXPECT_NE(both.find("Kind096\\Filter]"), std::string::npos) << both;
}

}  // namespace
