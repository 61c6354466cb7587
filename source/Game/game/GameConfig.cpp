// The client configuration read from "conf.bin" and the local settings the start-up guarantees,
// with the savers the option screens call.
#include "Game/game/GameConfig.h"

#include "Game/app/StartupFault.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/GameResMgr.h"
#include "Game/game/Game.h"
#include "Game/ui/LocalConfig.h"
#include "Game/ui/MenuFlags.h"
#include "base/config/Config.h"
#include "base/io/PackPatchReader.h"
#include "base/network/TencentProxy/TcpConnectionTencentProxy.h"
#include "base/thread/Logger.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/vkrn_client.h"

#include <cstdio>
#include <cstdlib>

// The switches' defaults, for a user who never stored them.
constexpr bool kAutoMoveByDefault = true;
constexpr bool kAutoSpeedByDefault = true;
constexpr bool kLeftHandedByDefault = false;

bool _g_auto_move = kAutoMoveByDefault;
bool s_bEnableAutoSpeed = kAutoSpeedByDefault;
bool g_bLeftHandedness = kLeftHandedByDefault;
bool g_bHandednessChanged = false;

namespace {

enum class ConfRead { Missing, Damaged, Read };

// Loads one file of the pack into a configuration. A file that is there but cannot be read
// whole is damaged: it is reported, and nothing of it is taken.
ConfRead OpenConfigFile(CPackPatchReader* pack, const char* name, Config& into)
{
    IReadResFile* file = pack ? pack->openFile(name) : nullptr;
    if (!file)
        return ConfRead::Missing;
    const int result = into.Open(file, nullptr);
    file->drop();
    if (result < 0) {
        ReportBadStartFile(name);
        return ConfRead::Damaged;
    }
    return ConfRead::Read;
}

void ReadVersionConf(CPackPatchReader* pack)
{
    if (!g_ggi.empty() && !g_version.empty())
        return;
    Config version;
    // A file the pack lacks is the pack's fault; one that reads empty is its own.
    const ConfRead read = OpenConfigFile(pack, "version.conf", version);
    if (read == ConfRead::Missing) {
        if (pack)
            ReportBadStartFile("conf.bin");
    } else if (read == ConfRead::Read && version.GetString("Version", "Ver", "").empty()) {
        ReportBadStartFile("version.conf");
    }
    g_ggi = version.GetString("Version", "GGI", "");
    g_version = version.GetString("Version", "Ver", "0.0.1");
}

void ReadChannelConf(CPackPatchReader* pack)
{
    Config channel;
    OpenConfigFile(pack, "channel.conf", channel);
    _app_sale_channel = channel.GetString("", "app_sale_channel", _app_sale_channel.c_str()).c_str();
    _iap_pay_channel = channel.GetString("", "iap_pay_channel", _iap_pay_channel.c_str()).c_str();
    _app_release_region = channel.GetString("", "app_release_region", _app_release_region.c_str()).c_str();
    _app_use_data_split = channel.GetString("", "app_use_data_split", "") == kqv::string_t<32>("true");
    _app_in_china = channel.GetInteger("", "app_in_china", _app_in_china ? 1 : 0) != 0;
    _app_proxy_type = channel.GetString("", "app_proxy_type", "proxy_none") == kqv::string_t<32>("proxy_tencent") ? 1 : 0;
    // The gateway's "host:port"; without it every gateway connection fails at once.
    tencent::SetGatewayEndpoint(
        channel.GetString("", "app_proxy_endpoint", tencent::GetGatewayEndpoint().c_str()).c_str());
}

// A stored text read the way the settings are: a text that is not a number reads as 0.
double SettingNumber(const char* text)
{
    return std::strtod(text, nullptr);
}

bool HasSetting(const char* key, char (&value)[256])
{
    value[0] = '\0';
    return CLocalConfig::GetLocalConfig(key, value);
}

void StoreFormatted(const char* key, const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    CLocalConfig::SetLocalConfig(key, text);
}

void StoreInt(const char* key, int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    CLocalConfig::SetLocalConfig(key, text);
}

void SetVolumeFromSetting(int group, const char* key, bool integerPart, float fallback)
{
    char value[256];
    float volume = fallback;
    if (HasSetting(key, value))
        volume = integerPart ? float(std::atoi(value)) : float(SettingNumber(value));
    else
        StoreFormatted(key, "%f", fallback);
    if (VurSoundManager* sound = VurSoundManager::s_instance.get())
        sound->SetGroupVolume(group, volume, 0);
}

void LoadViewportSettings()
{
    char value[256];
    if (!HasSetting("vp_scale_x", value))
        return;
    s_needResetViewport = 4;
    g_viewportScaleX = float(SettingNumber(value));
    float* const mirrors[] = {&g_viewportScaleY, &g_viewportXOff, &g_viewportYOff};
    const char* const keys[] = {"vp_scale_y", "vp_offset_x", "vp_offset_y"};
    for (int i = 0; i < 3; ++i)
        if (HasSetting(keys[i], value))
            *mirrors[i] = float(SettingNumber(value));
}

// A switch read as "not 0" when stored, else set to its default and stored: a user without the
// setting gets the default, not what the last user left.
void LoadSwitchSetting(const char* key, bool& flag, bool byDefault)
{
    char value[256];
    if (HasSetting(key, value)) {
        flag = std::atoi(value) != 0;
        return;
    }
    flag = byDefault;
    StoreInt(key, flag ? 1 : 0);
}

// Keys the screens read, stored with their default the first time.
struct DefaultSetting {
    const char* key;
    const char* value;
};
const DefaultSetting kDefaultSettings[] = {
    {"disable_review", "0"}, {"delay_review_time", "0"}, {"less_than_15_level", "0"}, {"has_exceed_15_level", "0"},
    {"ingame_tip", "2"},
};
const DefaultSetting kLaterDefaultSettings[] = {
    {"open_friend_onoffline_tip", "1"}, {"open_guildemem_onoffline_tip", "1"}, {"ignore_change_name_time", "0"},
    {"hide_mainmenu_setting_tip", "0"}, {"hide_mainmenu_task_tip", "0"}, {"hide_mainmenu_friend_tip", "0"},
    {"hide_select_fish_tip", "0"}, {"hide_buy_fish_tip", "0"}, {"hide_open_room_tip", "0"},
    {"hide_game_target_tip", "0"}, {"last_search_room_name", ""}, {"has_play_solo_mode", "0"},
    {"show_solo_mode_task_tip", "0"}, {"has_showed_first_gain_gold_tip", "0"},
    {"has_showed_first_gain_reefgem_tip", "0"}, {"has_showed_first_gain_key_tip", "0"},
    {"has_showed_first_gain_fish_tip", "0"}, {"has_showed_first_gain_avatar_tip", "0"},
    {"tip_vip_invalid_after_1_day", "0"}, {"hide_first_play_survival_mode_tip", "0"}, {"hide_share_weibo_tip", "0"},
    {"hide_first_watch_tip", "0"},
};

template <size_t N>
void StoreMissingDefaults(const DefaultSetting (&defaults)[N])
{
    char value[256];
    for (const DefaultSetting& d : defaults)
        if (!HasSetting(d.key, value))
            CLocalConfig::SetLocalConfig(d.key, d.value);
}

// The keys without which no lobby can be found: the file list's and the region service's addresses.
bool HasStartKeys(const Config& game)
{
    return !game.GetString("network", "download_url_1", "").empty() &&
           (!game.GetString("gold", "region_url_1", "").empty() || !game.GetString("gold", "region_url_2", "").empty());
}

} // namespace

void Game::ReadClientConfig()
{
    CPackPatchReader* pack = GameResMgr::CreateZipPatchReader("conf.bin", false);
    // The defaults stand without the pack; an installation without it cannot start, and a pack
    // that is there must hold what the start needs.
    if (!pack) {
        GameResMgr::ReportMissingPack("conf.bin");
    } else {
        const ConfRead read = OpenConfigFile(pack, "game.conf", *Config::instance());
        if (read == ConfRead::Missing)
            ReportBadStartFile("conf.bin");
        else if (read == ConfRead::Read && !HasStartKeys(*Config::instance()))
            ReportBadStartFile("game.conf");
    }
    ReadVersionConf(pack);
    ReadChannelConf(pack);
    LOG_N("=====_app_sale_channel======%s============", _app_sale_channel.c_str());
    LOG_N("=====_iap_pay_channel======%s============", _iap_pay_channel.c_str());
    LOG_N("=====Ver:%s", g_version.c_str());
    GameResMgr::DropZipPatchReader(pack);
}

void Game::LoadLocalSettings()
{
    SetVolumeFromSetting(1, "sound_bgm", false, 50.0f);
    SetVolumeFromSetting(2, "sound_sfx", true, 80.0f);
    LoadViewportSettings();
    char value[256];
    _g_auto_move = HasSetting("ingame_auto_move", value) ? std::atoi(value) == 1 : kAutoMoveByDefault;
    StoreMissingDefaults(kDefaultSettings);
    LoadSwitchSetting("ingame_move_auto_speed", s_bEnableAutoSpeed, kAutoSpeedByDefault);
    LoadSwitchSetting("left_handedness", g_bLeftHandedness, kLeftHandedByDefault);
    StoreMissingDefaults(kLaterDefaultSettings);
    CLocalConfig::SetLocalConfig("show_once_msg_board", "0");
}

void Game::OfferWorldViewOncePerVersion()
{
    char key[256];
    std::snprintf(key, sizeof(key), "%s_first_show_world_view", g_version.c_str());
    char value[256];
    if (!HasSetting(key, value))
        CLocalConfig::SetLocalConfig(key, "0");
    else if (value[0] && g_bShowWorldView)
        g_bShowWorldView = std::atoi(value) == 0;
}

void Game::SaveVolumeToConfig()
{
    if (VurSoundManager* sound = VurSoundManager::s_instance.get()) {
        StoreFormatted("sound_bgm", "%f", sound->GetGroupVolume(1));
        StoreFormatted("sound_sfx", "%f", sound->GetGroupVolume(2));
    }
    CLocalConfig::_SaveLocalConfig();
}

void Game::SaveViewportSettingsToConfig()
{
    StoreFormatted("vp_scale_x", "%f", g_viewportScaleX);
    StoreFormatted("vp_scale_y", "%f", g_viewportScaleY);
    StoreFormatted("vp_offset_x", "%f", g_viewportXOff);
    StoreFormatted("vp_offset_y", "%f", g_viewportYOff);
    CLocalConfig::_SaveLocalConfig();
}

void Game::SaveInGameTipToConfig(bool on)
{
    CLocalConfig::SetLocalConfig("ingame_tip", on ? "1" : "0");
    CLocalConfig::_SaveLocalConfig();
}

void SaveCameraTipConfig(int value)
{
    StoreInt("hide_share_weibo_tip", value);
    CLocalConfig::_SaveLocalConfig();
}

void SetDeviceMotion()
{
    for (int i = 0; i < 3; ++i)
        CTouchPad::m_deviceAttitudeEularAngleRefer[i] = CTouchPad::m_deviceAttitudeEularAngle[i];
    StoreInt("move_ctrl_devicemotion_ref_roll", int(CTouchPad::m_deviceAttitudeEularAngle[0] * 57.29578f + 0.5f));
    StoreInt("move_ctrl_devicemotion_ref_pitch", int(CTouchPad::m_deviceAttitudeEularAngle[1] * 57.29578f + 0.5f));
    CLocalConfig::_SaveLocalConfig();
}
