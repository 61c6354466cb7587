// The client configuration read from "conf.bin" and the local settings the start-up guarantees.
#include "Game/app/GameThread.h"
#include "Game/app/StartupFault.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/GameConfig.h"
#include "Game/menu/MenuLGM.h"
#include "base/config/Config.h"
#include "base/network/TencentProxy/TcpConnectionTencentProxy.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/vkrn_client.h"

#include "support/ManualAudioOutput.h"
#include "authoring/FileBytes.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The configuration values back at their start values.
void ResetClientConfiguration()
{
    // These are globals that outlive a test, so they are reset around each test and also between
    // two reads inside one.
    g_ggi = "";
    g_version = "";
    _app_sale_channel = "unknown";
    _iap_pay_channel = "unknown";
    _app_release_region = "cn";
    _app_use_data_split = false;
    _app_in_china = true;
    _app_proxy_type = 0;
    tencent::SetGatewayEndpoint("");
}

const std::string kGameConf =
    "[network]\ndownload_url_1 = http://127.0.0.1:1/list\n[gold]\nregion_url_1 = http://127.0.0.1:1/r\n";

// A configuration file over the reader's size bound: it cannot be read whole.
std::string OversizedConf(const std::string& head)
{
    // Pads with spaces to 16777217 bytes, one more than 16 MiB. The head stays well formed at the
    // front, so a reader that took just the beginning would be found out by its values. The head
    // must be no longer than the total, or the unsigned subtraction wraps.
    return head + std::string((16u << 20) + 1 - head.size(), ' ');
}

// Every test reads from its own temporary resource directory, which starts without any pack; a
// test that wants a configuration writes one with WriteConf.
class ClientConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetClientConfiguration();
        // The name of a bad file stays until it is cleared, so one test's report would otherwise
        // be seen by the next.
        ClearBadStartFile();
        SetApplicationResourceDir(bundle.path().c_str());
    }
    void TearDown() override
    {
        ResetClientConfiguration();
        ClearBadStartFile();
        // A read may have created the resource manager. It is removed with its pointer cleared
        // first, so the next test does not meet a manager that worked on a directory now gone.
        if (GameResMgr* mgr = GameResMgr::s_instance.load()) {
            GameResMgr::s_instance = nullptr;
            delete mgr;
        }
        SetApplicationResourceDir("");
    }
    // Packs the three texts into conf.bin, replacing the one before. An empty version leaves
    // version.conf out of the pack, while an empty channel still adds an empty channel.conf.
    void WriteConf(const std::string& channel, const std::string& version = "[Version]\nGGI = 7001\nVer = 1.2.3\n",
                   const std::string& game = kGameConf)
    {
        authoring::PackWriter pack;
        pack.add("game.conf", game);
        if (!version.empty())
            pack.add("version.conf", version);
        pack.add("channel.conf", channel);
        ASSERT_TRUE(pack.write(bundle.file("conf.bin")));
    }

    testkit::TempDir bundle;
};

TEST_F(ClientConfigTest, ChannelValuesFollowTheirExactTexts)
{
    // Of the texts tried, "true" alone turns the split on, not "TRUE" or "1"; "0" turns china off
    // while "2" leaves it on; and "proxy_tencent" gives proxy type 1 where another name gives 0.
    struct Case {
        const char* channel;
        bool split;
        bool china;
        int proxy;
        const char* sale;
    } cases[] = {
        {"app_use_data_split = true\napp_proxy_type = proxy_tencent\n", true, true, 1, "unknown"},
        {"app_use_data_split = TRUE\napp_proxy_type = proxy_other\n", false, true, 0, "unknown"},
        {"app_use_data_split = 1\napp_in_china = 0\napp_sale_channel = shop9\n", false, false, 0, "shop9"},
        {"app_in_china = 2\n", false, true, 0, "unknown"},
        {"", false, true, 0, "unknown"},
    };
    for (const Case& c : cases) {
        // Starts each case from the defaults, so that a value set by the case before cannot pass
        // for this one's result.
        ResetClientConfiguration();
        WriteConf(c.channel);
        Game::ReadClientConfig();
        EXPECT_EQ(_app_use_data_split, c.split) << c.channel;
        EXPECT_EQ(_app_in_china, c.china) << c.channel;
        EXPECT_EQ(_app_proxy_type, c.proxy) << c.channel;
        EXPECT_EQ(_app_sale_channel, c.sale) << c.channel;
        // The read must give the pack back; a use still counted would mean that it is held open.
        EXPECT_EQ(GameResMgr::GetUseCount("conf.bin"), 0) << c.channel;
    }
    EXPECT_EQ(Config::instance()->GetString("network", "download_url_1", ""), "http://127.0.0.1:1/list");
}

// Without an endpoint a gateway connection fails at once, so the gateway mode needs one.
TEST_F(ClientConfigTest, GatewayEndpointComesFromTheChannel)
{
    WriteConf("app_proxy_type = proxy_tencent\napp_proxy_endpoint = gw.example:14001\n");
    Game::ReadClientConfig();
    EXPECT_EQ(_app_proxy_type, 1);
    EXPECT_EQ(tencent::GetGatewayEndpoint(), "gw.example:14001");

    // Clears the endpoint of the first half, so the empty one below belongs to this file.
    ResetClientConfiguration();
    WriteConf("app_proxy_type = proxy_tencent\n");
    Game::ReadClientConfig();
    EXPECT_EQ(tencent::GetGatewayEndpoint(), "");
}

TEST_F(ClientConfigTest, TheVersionIsReadAtTheFirstCallOfAClientOnly)
{
    WriteConf("");
    Game::ReadClientConfig();
    EXPECT_EQ(g_ggi, "7001");
    EXPECT_EQ(g_version, "1.2.3");
    // The pack changes while the client is still running; the second read must keep 1.2.3 from the
    // first.
    WriteConf("", "[Version]\nGGI = 8\nVer = 2.0.0\n");
    Game::ReadClientConfig();
    EXPECT_EQ(g_version, "1.2.3");
    // A client's end takes the version with it: the next client in the process reads its own.
    Game::DeleteStatic();
    Game::ReadClientConfig();
    EXPECT_EQ(g_ggi, "8");
    EXPECT_EQ(g_version, "2.0.0");
}

TEST_F(ClientConfigTest, WithoutConfBinEveryValueKeepsItsDefault)
{
    // A text that is not the default, so a read that wrote the default over it would show. The
    // version differs: it is empty before and becomes 0.0.1.
    _app_sale_channel = "kept";
    Game::ReadClientConfig();
    EXPECT_EQ(g_version, "0.0.1");
    EXPECT_EQ(g_ggi, "");
    EXPECT_EQ(_app_sale_channel, "kept");
    EXPECT_FALSE(_app_use_data_split);
    EXPECT_TRUE(_app_in_china);
    EXPECT_EQ(_app_proxy_type, 0);
}

TEST_F(ClientConfigTest, AnUnreadableConfigurationFileIsReportedAndNothingOfItTaken)
{
    // The oversized file begins with a valid sale channel. That the value is still "unknown" shows
    // that not even the readable beginning was used.
    WriteConf(OversizedConf("app_sale_channel = shop9\n"));
    Game::ReadClientConfig();
    EXPECT_EQ(BadStartFile(), "channel.conf");
    EXPECT_EQ(_app_sale_channel, "unknown");

    // A patched game.conf that cannot be read is no less damaged for the keys an earlier read left.
    ClearBadStartFile();
    WriteConf("");
    Game::ReadClientConfig();
    // A good read reports nothing, so the report after the next one can come from the oversized
    // game.conf alone.
    ASSERT_EQ(BadStartFile(), "");
    WriteConf("", "", OversizedConf(kGameConf));
    Game::ReadClientConfig();
    EXPECT_EQ(BadStartFile(), "game.conf");
}

TEST_F(ClientConfigTest, AnInstallationWithoutConfBinReportsItAndABareDirectoryDoesNot)
{
    Game::ReadClientConfig();
    EXPECT_EQ(BadStartFile(), "") << "no pack at all: no installation";
    // One byte is enough: the file's presence makes the directory an installation, and it need not
    // be a valid pack.
    ASSERT_TRUE(authoring::WriteFileBytes(bundle.file("res.bin"), "x"));
    Game::ReadClientConfig();
    EXPECT_EQ(BadStartFile(), "conf.bin");
    EXPECT_EQ(g_version, "0.0.1") << "the defaults stand";
}

// The settings store in a temporary documents directory, with a sound manager over a pulled output.
class LocalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Game::SetDocumentDirectory(docs.path());
        // Drops the settings held in memory once the directory has changed, so they are not
        // carried over into this test's store.
        LGM::ReleaseLocalConfig();
        // The output is installed before the sound manager is created, and TearDown undoes the two
        // in the opposite order.
        testkit::ManualAudioOutput::Install();
        Singleton<VurSoundManager>::newInstance();
        s_needResetViewport = 0;
        g_viewportScaleX = g_viewportScaleY = 1.0f;
        g_viewportXOff = g_viewportYOff = 0.0f;
        g_bLeftHandedness = false;
        s_bEnableAutoSpeed = true;
        _g_auto_move = true;
    }
    void TearDown() override
    {
        if (VurSoundManager* sound = VurSoundManager::s_instance.get()) {
            VurSoundManager::s_instance = nullptr;
            delete sound;
        }
        testkit::ManualAudioOutput::Uninstall();
        LGM::ReleaseLocalConfig();
        g_version = "";
        g_bShowWorldView = true;
        s_needResetViewport = 0;
        g_viewportScaleX = g_viewportScaleY = 1.0f;
        Game::SetDocumentDirectory("");
    }
    // Returns a marker for a key that is not stored, which keeps it apart from a key stored with
    // an empty value.
    static std::string Get(const char* key)
    {
        char value[256] = {};
        return LGM::GetLocalConfig(key, value) ? value : "<missing>";
    }

    testkit::TempDir docs;
};

TEST_F(LocalSettingsTest, StoredValuesAreReadBackAndMissingOnesStored)
{
    // The music volume keeps its fraction, 50.5, while the effects volume of 80.5 comes out as 80.
    LGM::SetLocalConfig("sound_bgm", "50.500000");
    LGM::SetLocalConfig("sound_sfx", "80.500000");
    LGM::SetLocalConfig("vp_scale_y", "0.5");
    // The flags are not read alike: "3" counts as left-handed, but "2" does not switch auto move
    // on.
    LGM::SetLocalConfig("left_handedness", "3");
    LGM::SetLocalConfig("ingame_auto_move", "2");
    LGM::SetLocalConfig("show_once_msg_board", "1");
    LGM::SetLocalConfig("ingame_tip", "1");
    Game::LoadLocalSettings();
    VurSoundManager* sound = VurSoundManager::s_instance.get();
    EXPECT_FLOAT_EQ(sound->GetGroupVolume(1), 50.5f);
    EXPECT_FLOAT_EQ(sound->GetGroupVolume(2), 80.0f);
    // Without "vp_scale_x" no viewport key is read.
    EXPECT_EQ(s_needResetViewport, 0);
    EXPECT_FLOAT_EQ(g_viewportScaleY, 1.0f);
    EXPECT_TRUE(g_bLeftHandedness);
    EXPECT_FALSE(_g_auto_move);
    // This key is set back to "0" by the load even though "1" was stored, whereas the stored tip
    // below survives.
    EXPECT_EQ(Get("show_once_msg_board"), "0");
    EXPECT_EQ(Get("ingame_tip"), "1");
    EXPECT_EQ(Get("ingame_move_auto_speed"), "1");
    EXPECT_EQ(Get("disable_review"), "0");
    EXPECT_EQ(Get("open_friend_onoffline_tip"), "1");
    // Stored as an empty text, not left out; a missing key would give the marker.
    EXPECT_EQ(Get("last_search_room_name"), "");
}

TEST_F(LocalSettingsTest, AFreshStoreGetsTheDefaultsAndASavedViewportIsRestored)
{
    // The first load fills the empty store. No viewport key is among the defaults, so nothing is
    // restored until one has been saved.
    Game::LoadLocalSettings();
    EXPECT_EQ(Get("sound_bgm"), "50.000000");
    EXPECT_EQ(Get("sound_sfx"), "80.000000");
    EXPECT_EQ(Get("ingame_tip"), "2");
    EXPECT_EQ(Get("left_handedness"), "0");
    EXPECT_EQ(Get("vp_scale_x"), "<missing>");
    // The horizontal scale is the key that makes the load look at the others, so it is stored
    // along with the offset under test.
    LGM::SetLocalConfig("vp_scale_x", "0.8");
    LGM::SetLocalConfig("vp_offset_y", "0.25");
    Game::LoadLocalSettings();
    EXPECT_EQ(s_needResetViewport, 4);
    EXPECT_FLOAT_EQ(g_viewportScaleX, 0.8f);
    EXPECT_FLOAT_EQ(g_viewportYOff, 0.25f);
}

TEST_F(LocalSettingsTest, TheWorldViewIsOfferedOncePerVersion)
{
    g_version = "1.0.0";
    g_bShowWorldView = true;
    Game::OfferWorldViewOncePerVersion();
    EXPECT_TRUE(g_bShowWorldView);
    // The key starts with the version, so each version has an entry of its own. The first offer
    // stores "0" and leaves the view on.
    EXPECT_EQ(Get("1.0.0_first_show_world_view"), "0");
    // With "1" stored, the next offer turns the view off; version 1.1.0 below finds no entry and
    // offers it again.
    LGM::SetLocalConfig("1.0.0_first_show_world_view", "1");
    Game::OfferWorldViewOncePerVersion();
    EXPECT_FALSE(g_bShowWorldView);
    g_version = "1.1.0";
    g_bShowWorldView = true;
    Game::OfferWorldViewOncePerVersion();
    EXPECT_TRUE(g_bShowWorldView);
}

TEST_F(LocalSettingsTest, SaversWriteTheStore)
{
    Game::SaveInGameTipToConfig(true);
    SaveCameraTipConfig(3);
    // Radians, stored as whole degrees: 0.5 is 28.65 and is stored as 29, -0.1 is -5.73 and is
    // stored as -5. Both are the next whole number up, so the second is not the nearest.
    CTouchPad::m_deviceAttitudeEularAngle[0] = 0.5f;
    CTouchPad::m_deviceAttitudeEularAngle[1] = -0.1f;
    SetDeviceMotion();
    g_viewportScaleX = 0.75f;
    Game::SaveViewportSettingsToConfig();
    // Forgets the settings in memory and loads them again, so the values below come from what the
    // savers wrote out.
    LGM::ReleaseLocalConfig();
    LGM::_LoadLocalConfig();
    EXPECT_EQ(Get("ingame_tip"), "1");
    EXPECT_EQ(Get("hide_share_weibo_tip"), "3");
    EXPECT_EQ(Get("move_ctrl_devicemotion_ref_roll"), "29");
    EXPECT_EQ(Get("move_ctrl_devicemotion_ref_pitch"), "-5");
    EXPECT_EQ(Get("vp_scale_x"), "0.750000");
    // Besides storing the degrees, SetDeviceMotion takes the current attitude as the reference,
    // still in radians.
    EXPECT_FLOAT_EQ(CTouchPad::m_deviceAttitudeEularAngleRefer[0], 0.5f);
    // TearDown does not touch these static angles, so the test puts them back to zero itself.
    CTouchPad::m_deviceAttitudeEularAngle[0] = CTouchPad::m_deviceAttitudeEularAngle[1] = 0;
    CTouchPad::m_deviceAttitudeEularAngleRefer[0] = CTouchPad::m_deviceAttitudeEularAngleRefer[1] = 0;
}

} // namespace
