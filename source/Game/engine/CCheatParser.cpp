/*
 * Parses a typed command line and runs the matching debug command. ParseCheatCommand has Tokenise
 * split the line into the static s_cmdArray, then Run looks up the first token in kCommands and
 * calls its handler with the token count, the command name included. Handlers fetch their
 * arguments from the same array through Arg, so a nested parse would overwrite the tokens of the
 * command still running. A result of 1 means the command was recognised and accepted, not that it
 * had an effect.
 */
#include "Game/engine/CCheatParser.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Hero.h"

#include "Common/profile/Profile.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Common/screen/ScreenMetrics.h"
#include "Common/terrain/BinTree.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntitySkybox.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/game/Game.h"
#include "Game/ui/MenuFlags.h"
#include "Game/ui/LocalConfig.h"
#include "eng/IDevice.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/IVideoDriver.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

char CCheatParser::s_cmdArray[CCheatParser::kTokens][CCheatParser::kTokenSize];
int CCheatParser::s_cmdNb = 0;
bool s_cheatEnable = false;

namespace {

// Returning false rejects the arguments, which the caller sees as the same 0 an unknown command
// gives.
typedef bool (*Handler)(int tokens);

// An argument that was not typed reads as an empty string, not null, so handlers may look at its
// first character without checking the count. i must stay below kTokens.
const char* Arg(int i)
{
    return CCheatParser::s_cmdArray[i];
}

SceneMgr* Scene()
{
    Game* game = Game::getInstance();
    return game ? game->GetSceneMgr() : nullptr;
}

// Null at any step of the chain, no game, no scene or no active camera, comes out as null.
Camera* ActiveCamera()
{
    SceneMgr* scene = Scene();
    EntityCamera* camera = scene ? scene->GetActiveCamera() : nullptr;
    return camera ? camera->m_camera : nullptr;
}

bool Toggle(bool& flag)
{
    flag = !flag;
    return true;
}

bool Layers(int)
{
    TerrainTiled::SwitchHideLayer0();
    TerrainTiled::SwitchHideLayer1();
    TerrainTiled::SwitchHideLayer2();
    TerrainTiled::SwitchHideShadowLayer();
    return true;
}

bool Profile(int)
{
    CProfile* profile = CProfile::instance();
    profile->profileEnable(!profile->m_bEnabled);
    // Small entries are hidden unless the argument starts with 1: "profile" hides them, "profile
    // 1" shows them. This is set whether profiling was just turned on or off.
    profile->m_bHideSmall = Arg(1)[0] != '1';
    return true;
}

bool Server(int)
{
    // The choice is saved at once, so the local configuration always matches the flag after this
    // command.
    g_use_default_server = !g_use_default_server;
    CLocalConfig::SetLocalConfig("serverList", g_use_default_server ? "yes" : "no");
    CLocalConfig::_SaveLocalConfig();
    return true;
}

bool Interface(int)
{
    Game::m_bShowInterface = !Game::m_bShowInterface;
    if (SceneMgr* scene = Scene())
        scene->SetViewPort(eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
    if (CEventManager* events = CEventManager::s_instance.get())
        events->StartVisualKeyMap();
    return true;
}

bool ClearLogin(int tokens)
{
    // Null is passed when no name was typed, as opposed to the empty string Arg would give.
    vkrn::vkrn_client::DelLoginInfo(tokens >= 2 ? Arg(1) : nullptr);
    return true;
}

bool UiEvent(int)
{
    // The value goes from 0 to -1 and from -1 to 8; a positive value is left as it is.
    if (g_disable_ui_event == 0)
        g_disable_ui_event = -1;
    else if (g_disable_ui_event < 0)
        g_disable_ui_event = 8;
    return true;
}

bool Screens(int)
{
    const struct {
        const char* name;
        bool* flag;
    } screens[] = {{"shortcut", &g_showDlgShortCut},
                   {"button", &g_showDlgButtonSwitch},
                   {"hud", &g_showDlgHud},
                   {"mini", &g_showDlgMini}};
    // An unknown screen name changes nothing, yet the command still counts as accepted.
    for (const auto& s : screens)
        if (std::strcmp(Arg(1), s.name) == 0)
            Toggle(*s.flag);
    return true;
}

// Takes either no argument, which toggles the light, or exactly four: "light dif 255 128 0"
// arrives as five tokens. Any other shape is rejected before a colour is read.
bool Light(int tokens)
{
    if (tokens == 1) {
        TerrainTiled::SwitchLightEnable();
        return true;
    }
    const bool diffuse = std::strcmp(Arg(1), "dif") == 0, ambient = std::strcmp(Arg(1), "amb") == 0;
    if (tokens != 5 || (!diffuse && !ambient))
        return false;
    // The mask wraps instead of clamping: 300 becomes 44 and -1 becomes 255. Text that is not a
    // number gives 0.
    const eng::video::SColor colour(std::atoi(Arg(2)) & 0xFF, std::atoi(Arg(3)) & 0xFF, std::atoi(Arg(4)) & 0xFF, 255);
    if (Camera* camera = ActiveCamera()) {
        if (diffuse)
            camera->SetLightDiffuseColor(colour);
        else
            camera->SetLightAmbientColor(colour);
    }
    return true;
}

bool FarPlane(int tokens)
{
    if (tokens < 2)
        return false;
    SceneMgr* scene = Scene();
    if (eng::scene::ICameraSceneNode* node = scene ? scene->GetActiveCameraSceneNode() : nullptr)
        node->setFarValue(float(std::atof(Arg(1))));
    return true;
}

// Judges the argument count and does nothing else.
bool AtLeastTwo(int tokens)
{
    return tokens >= 2;
}

bool DisplayCount(int tokens, int& count)
{
    if (tokens < 2)
        return false;
    // Text that is not a number parses as 0 and so becomes 1; 200 becomes 50.
    count = std::clamp(std::atoi(Arg(1)), 1, 50);
    return true;
}

bool NpcCount(int tokens)
{
    return DisplayCount(tokens, ObjectMgr::s_displayNpcNb);
}

bool PlayerCount(int tokens)
{
    return DisplayCount(tokens, ObjectMgr::s_displayPlayerNb);
}

bool Skybox(int)
{
    SceneMgr* scene = Scene();
    // HideSkybox receives the current visibility, so a visible skybox is hidden and a hidden one
    // shown.
    if (EntitySkybox* skybox = scene ? scene->GetSkybox() : nullptr)
        skybox->HideSkybox(skybox->IsVisible());
    return true;
}

bool BatchSegment(int)
{
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    if (driver)
        driver->setMaxBatchedVertexCount(eng::u32(std::atoi(Arg(1))));
    return true;
}

// The effect w1 on the hero: on its model's node w2, or at the hero when the model has no such node.
bool Effect(int)
{
    // With no hero, no effect manager or no effect name there is nothing to do, and the command is
    // still accepted.
    Hero* hero = ObjectMgr::FindHero();
    EffectManager* effects = EffectManager::s_instance.get();
    if (!hero || !effects || !Arg(1)[0])
        return true;
    // A negative handle means no instance was made, so it must not reach the attach or position
    // calls.
    const int handle = effects->CreateEffectInstance(Arg(1));
    if (handle < 0)
        return true;
    Model* model = hero->GetModel();
    eng::scene::ISceneNode* root = model ? model->GetRootNode() : nullptr;
    // The name lookup is skipped for an empty w2, which leads to the hero's position just as an
    // unknown node does.
    if (eng::scene::ISceneNode* node = root && Arg(2)[0] ? root->getSceneNodeFromName(Arg(2)) : nullptr)
        effects->AttachToNode(handle, node);
    else
        effects->SetPosition(handle, hero->GetPosition());
    return true;
}

// The offset factor for one axis: 0 without room, else the argument clamped to half the room, over it.
float Offset(int screen, int size, int value)
{
    // With a screen of 960, a size of 480 and a value of 100, room is 480, half is 240 and the
    // factor is about 0.417. The result stays within -1 and 1.
    const int room = screen - size, half = room / 2;
    // Less than two pixels of room makes half zero, and the division below would fail.
    if (room < 2)
        return 0;
    return float(std::clamp(value, -half, half)) / float(half);
}

bool Resize(int tokens)
{
    // The upper limit is applied last, so a screen narrower than 240 still wins over the minimum.
    // Missing sizes parse as 0, so a bare "resize" gives 240 by 160, screen permitting.
    const int w = std::min(std::max(std::atoi(Arg(1)), 240), SCREEN_WIDTH);
    const int h = std::min(std::max(std::atoi(Arg(2)), 160), SCREEN_HEIGHT);
    g_viewportScaleX = float(w) / float(SCREEN_WIDTH);
    g_viewportScaleY = float(h) / float(SCREEN_HEIGHT);
    // Offsets from an earlier resize are dropped first, so leaving them out centres on zero again.
    g_viewportXOff = g_viewportYOff = 0;
    if (tokens >= 4)
        g_viewportXOff = Offset(SCREEN_WIDTH, w, std::atoi(Arg(3)));
    if (tokens >= 5)
        g_viewportYOff = Offset(SCREEN_HEIGHT, h, std::atoi(Arg(4)));
    s_needResetViewport = 2;
    return true;
}

bool TerrainSplit(int tokens)
{
    // The merge limit is kept at half the split limit: no argument gives 4 and 2, "terrainsplit 6"
    // gives 6 and 3. The second line reads the value the first has just set.
    CBinTreeNode::s_testMinSplitError = tokens == 1 ? 4.0f : float(std::atof(Arg(1)));
    CBinTreeNode::s_testMaxMergeError = tokens == 1 ? 2.0f : CBinTreeNode::s_testMinSplitError * 0.5f;
    return true;
}

// For names that are recognised but have no action here; without their table entries they would be
// reported as unknown.
bool Accept(int)
{
    return true;
}

// These lambdas capture nothing, which is what lets them convert to the plain Handler pointer; the
// flag or call must therefore be reachable without a local variable.
#define CHEAT_TOGGLE(flag) [](int) { return Toggle(flag); }
#define CHEAT_CALL(call) [](int) { call; return true; }

// Names are compared whole and with case, so "ui" does not catch "uis" or "uievent" and the order
// of the entries does not matter while the names stay unique.
const struct {
    const char* name;
    Handler run;
} kCommands[] = {
    {"wireframe", CHEAT_CALL(TerrainTiled::SwitchWiredframe())},
    {"render3d", CHEAT_TOGGLE(SceneMgr::s_renderEnable)},
    {"layer", &Layers},
    {"layer0", CHEAT_CALL(TerrainTiled::SwitchHideLayer0())},
    {"layer1", CHEAT_CALL(TerrainTiled::SwitchHideLayer1())},
    {"layer2", CHEAT_CALL(TerrainTiled::SwitchHideLayer2())},
    {"layer3", CHEAT_CALL(TerrainTiled::SwitchHideShadowLayer())},
    {"profile", &Profile},
    {"server", &Server},
    {"fps", CHEAT_CALL(Game::EnableFps())},
    {"lag", CHEAT_CALL(Game::EnableLag())},
    {"gps", CHEAT_CALL(Game::EnableGPS())},
    {"ui", &Interface},
    {"clearlogin", &ClearLogin},
    {"uievent", &UiEvent},
    {"uionly", CHEAT_TOGGLE(g_showUIOnly)},
    {"uis", &Screens},
    {"allobj", CHEAT_CALL(TerrainTiled::SwitchHideAllObjects())},
    {"camrot", &Accept},
    {"light", &Light},
    {"farplane", &FarPlane},
    {"skill", &AtLeastTwo},
    {"npcnum", &NpcCount},
    {"pcnum", &PlayerCount},
    {"allnpc", CHEAT_CALL(ObjectMgr::instance()->SwitchHideAll())},
    {"skybox", &Skybox},
    {"objphy", CHEAT_TOGGLE(Game::m_bDisableObjPhy)},
    {"batchseg", &BatchSegment},
    {"pe", &Accept},
    {"duel", &Accept},
    {"autorun", &Accept},
    {"follow", &Accept},
    {"string", &Accept},
    {"render", &Accept},
    {"tileupdate", &Accept},
    {"uid", &Accept},
    {"effect", &Effect},
    {"smallbuf", CHEAT_TOGGLE(s_enableRender2SmallTexture)},
    {"resize", &Resize},
    {"objsrv", CHEAT_TOGGLE(ObjectServer::s_enable)},
    {"objmgr", CHEAT_TOGGLE(ObjectMgr::s_enable)},
    {"lodupdate", CHEAT_TOGGLE(g_updateLOD)},
    {"batchupdate", CHEAT_TOGGLE(g_enable_batch)},
    {"switchanim", CHEAT_TOGGLE(g_disable_anim_swtich)},
    {"ignoredays", CHEAT_TOGGLE(g_disable_judge_guild_member_days)},
    {"terrainsplit", &TerrainSplit},
};

#undef CHEAT_TOGGLE
#undef CHEAT_CALL

} // namespace

// Skips the first character whatever it is, then splits on spaces: "/resize 480 320" gives
// "resize", "480" and "320" with a count of 3. The line must hold at least one character, which
// ParseCheatCommand checks.
void CCheatParser::Tokenise(const char* line)
{
    // Every slot starts empty, so a missing argument never reads an earlier command's token.
    std::memset(s_cmdArray, 0, sizeof(s_cmdArray));
    s_cmdNb = 0;
    const char* p = line + 1;
    while (*p) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        // Reached after trailing spaces: the end of the line leaves an empty token, which is not
        // stored.
        if (end == p)
            break;
        // Tokens past the eighth are dropped; a token is cut at 127 characters.
        if (s_cmdNb < kTokens) {
            const size_t length = std::min(size_t(end - p), size_t(kTokenSize - 1));
            // The terminator comes from the zeroed array, as the copy is at most kTokenSize - 1
            // bytes long.
            std::memcpy(s_cmdArray[s_cmdNb], p, length);
            ++s_cmdNb;
        }
        p = end;
    }
}

int CCheatParser::Run()
{
    for (const auto& command : kCommands)
        if (std::strcmp(s_cmdArray[0], command.name) == 0)
            return command.run(s_cmdNb) ? 1 : 0;
    return 0;
}

// A null or empty line returns 0 before Tokenise steps past its first character; a line with only
// that character, or only spaces after it, has no tokens and returns 0 too.
int CCheatParser::ParseCheatCommand(const char* line)
{
    if (!line || !*line)
        return 0;
    Tokenise(line);
    return s_cmdNb == 0 ? 0 : Run();
}
