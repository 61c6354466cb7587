/*
 * Runs the aquarium world behind the lobby menus: loads it, moves its camera, updates and draws
 * it, and takes it down. InitState loads the world before it touches the camera, viewport and
 * terrain, all of which it reaches through the game's current scene. Two globals join the camera
 * code: s_camAnimKey holds the running trace, and s_camFollowDummy lets UpdateState place the
 * camera on it through AlignCamToDummyNode. DeInitState stops the trace and deletes the aquarium,
 * while the waiting-room model stays until the state itself is destroyed.
 */
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "Game/game/GameStates/GS_Menu.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Hero.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntityTerrain.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuWGM.h"
#include "eng/IDevice.h"
#include "eng/core/quaternion.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/IVideoDriver.h"

#include <cmath>

int s_camAnimKey = -1;
bool s_camFollowDummy = false;

namespace {
const char kMenuWorld[] = "world/aquarium.wld";
const char kMenuCameraTrace[] = "model/scene/cam/Aquarium_cam.bdae";
const char kMenuMusic[] = "sound/musictitle.wav";

// Looked up anew at each call, so nobody here keeps a scene pointer across a world load; null when
// there is no game.
SceneMgr* MenuScene()
{
    Game* game = Game::getInstance();
    return game ? game->GetSceneMgr() : nullptr;
}

EntityCamera* MenuCamera()
{
    SceneMgr* scene = MenuScene();
    return scene ? scene->GetActiveCamera() : nullptr;
}
} // namespace

void SwithMainMenuAndAquarium(bool) {}

void AlignCamToDummyNode()
{
    AnimTraceMgr* traces = AnimTraceMgr::s_instance.get();
    EntityCamera* camera = MenuCamera();
    // Without a trace, a manager or a camera the last pose simply stays, as it does when the trace
    // gives no value below.
    if (s_camAnimKey < 0 || !traces || !camera || !camera->m_camera)
        return;
    eng::core::vector3d<float> p;
    eng::core::quaternion q;
    if (!traces->GetAnimValue(s_camAnimKey, &p, &q, nullptr))
        return;
    const float x = q.X, y = q.Y, z = q.Z, w = q.W;
    // Target and up come from two axes of the trace's rotation, so for a unit quaternion they are
    // at right angles. With no rotation (0, 0, 0, 1) the target is p - (0, 1, 0) and up is (0, 0,
    // -1).
    eng::core::vector3d<float> target =
        p - eng::core::vector3d<float>(2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w);
    const eng::core::vector3d<float> up(-(2 * x * z - 2 * y * w), -(2 * y * z + 2 * x * w),
                                        -(1 - 2 * x * x - 2 * y * y));
    camera->m_camera->SetPosition(&p);
    camera->m_camera->SetTarget(&target);
    // The entity keeps its own copy of the target, which has to match the one given to the engine
    // camera.
    camera->m_target = target;
    if (eng::scene::ICameraSceneNode* node = camera->GetEngSceneNode()) {
        node->setUpVector(up);
        node->onAnimate(0);
    }
}

void TurnLoginModel(Model* model, float d, bool reverse)
{
    if (!model)
        return;
    // Half the turn, in radians, because a quaternion holds the sine and cosine of the half angle:
    // d = 10 gives about 0.143, a turn of 0.286 radians or 16.4 degrees.
    const float a = d * 0.0005f * 57.29578f * (reverse ? -1.0f : 1.0f) * 0.5f;
    eng::core::quaternion q(0, std::sin(a), 0, std::cos(a));
    const float len2 = q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W;
    // Rounding can leave the length slightly off 1. Each turn is multiplied onto the stored
    // rotation, so the error would build up over many moves.
    if (len2 != 1.0f) {
        const float inv = 1.0f / std::sqrt(len2);
        q = q * inv;
    }
    model->SetRotation(q * model->GetRotation());
}

GS_Menu::~GS_Menu()
{
    if (WaitingRoomViewModel* model = WaitingRoomViewModel::s_instance.get()) {
        // Cleared before the delete, so that code reached from the model's destructor can't find
        // the dying object through s_instance.
        WaitingRoomViewModel::s_instance = nullptr;
        delete model;
    }
}

void GS_Menu::SetMenuFog()
{
    Game* game = Game::getInstance();
    eng::IDevice* device = game ? game->GetEngDevice() : nullptr;
    eng::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    eng::video::CGlobalMaterialParameterManager* globals =
        driver ? driver->getGlobalMaterialParameterManager() : nullptr;
    if (!globals)
        return;
    const eng::u16 startEnd = globals->getId("FogStartEnd0");
    // An id of 0xFFFF means the parameter doesn't exist. The fog distances and the colour are
    // checked separately, so one is still set when the other is missing.
    if (startEnd != 0xFFFF)
        globals->setParameter(startEnd, 0, eng::core::vector2d<float>(38.0f, 304.0f));
    const eng::u16 colour = driver->getFogParameter(0);
    if (colour != 0xFFFF)
        globals->setParameter(colour, 0, eng::video::SColor(254, 145, 18, 255));
}

// Gives the camera a fixed starting pose, looking almost straight along negative Z: the target is
// 29 units away on Z but only about 2 on Y and 0.8 on X. The far plane set here also holds while
// the camera follows the trace, since AlignCamToDummyNode leaves it alone.
void GS_Menu::PointMenuCamera()
{
    EntityCamera* camera = MenuCamera();
    if (!camera || !camera->m_camera)
        return;
    eng::core::vector3d<float> eye(94.000534f, -3.05756f, 123.44955f);
    eng::core::vector3d<float> target(94.76371f, -0.971365f, 94.444275f);
    camera->m_camera->SetPosition(&eye);
    camera->m_camera->SetTarget(&target);
    camera->m_target = target;
    camera->m_camera->SetFarPlane(500.0f);
}

void GS_Menu::InitState()
{
    // Both are cleared before the load, so interrupts noted earlier don't carry over into the
    // lobby.
    g_bLoadingInterrupt = false;
    g_vecInterruptState.clear();
    Game* game = Game::getInstance();
    if (game) {
        game->LoadGameWorld(kMenuWorld);
        game->m_curMapId = 3;
    }
    SetMenuFog();
    s_camFollowDummy = true;
    if (AnimTraceMgr* traces = AnimTraceMgr::instance()) {
        // A trace still running from an earlier InitState is stopped first; once its handle is
        // overwritten, nothing here could stop it.
        if (s_camAnimKey >= 1)
            traces->StopAnimTrace(s_camAnimKey);
        s_camAnimKey = traces->StartAnimTrace(kMenuCameraTrace, -1, false, nullptr, nullptr);
    }
    // The fixed pose comes first and the trace then replaces it. If no trace started, the camera
    // keeps the fixed pose.
    PointMenuCamera();
    if (s_camAnimKey >= 1)
        AlignCamToDummyNode();
    if (EntityCamera* camera = MenuCamera())
        camera->Update(0);
    if (SceneMgr* scene = MenuScene()) {
        scene->SetViewPort(eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
        if (EntityTerrain* terrain = scene->GetTerrain())
            terrain->Update(0);
    }
    if (game && game->m_pLGM)
        game->m_pLGM->Init(0);
    if (CGM* cgm = CGM::s_instance.get())
        cgm->Init(0);
    if (VurSoundManager* sound = VurSoundManager::s_instance.get()) {
        const int music = sound->Play2D(kMenuMusic, 0, true, 1, 1000, false);
        sound->SetHandlerPitch(music, 1.0f);
    }
    if (ZoneMgr* zones = ZoneMgr::s_instance.get())
        zones->Load();
    ObjectServer::instance()->AddClient(ObjectMgr::instance());
    // DeInitState deletes the aquarium, so normally a new one is made here. Reset serves one that
    // is still there from before.
    if (Aquarium* aquarium = Aquarium::s_instance.get())
        aquarium->Reset();
    else
        Aquarium::newInstance()->Init();
    // Called only so that the model exists from now on; the destructor deletes it.
    WaitingRoomViewModel::instance();
    // Last, so that the memory freed by all the loading above is handed back too.
    ReturnFreedHeap();
}

void GS_Menu::UpdateLoginModelTurn()
{
    Game* game = Game::getInstance();
    Model* model = game && game->m_pLGM ? game->m_pLGM->GetCurrentLoginModel() : nullptr;
    CEventManager* events = CEventManager::s_instance.get();
    if (!model || !model->IsVisible() || !model->GetRootNode() || !events)
        return;
    // Only a finger that no menu has captured may turn the model, so dragging a control doesn't
    // spin it as well.
    const int cursor = BaseMenu::GetFirstNotCapturedCursorID();
    if (cursor < 0)
        return;
    float d = 0;
    bool reverse = false;
    // Fills d and reverse, which count only when it returns true.
    if (events->CheckMoveFinger(eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), 0.0f, d, reverse, true,
                                cursor))
        TurnLoginModel(model, d, reverse);
}

void GS_Menu::UpdateState(int dt)
{
    // Any other sub-state halts the whole lobby update until ResumeState sets 0 again; RenderState
    // doesn't check it and goes on drawing.
    if (substate != 0)
        return;
    ObjectServer::instance()->Update(dt);
    ObjectMgr::instance()->Update(dt);
    if (SceneMgr* scene = MenuScene())
        scene->Update(dt);
    if (ZoneMgr* zones = ZoneMgr::s_instance.get())
        zones->Update(dt, nullptr);
    if (Game* game = Game::getInstance())
        game->UpdateUI(dt);
    // Must stay between the menus' update and the model turn, which asks for a cursor that isn't
    // captured.
    BaseMenu::ResetReleaseCaptured();
    UpdateLoginModelTurn();
    if (Aquarium* aquarium = Aquarium::s_instance.get())
        aquarium->Update(dt);
    // Aligned last, so the trace's pose overrides whatever the updates above did to the camera
    // this frame.
    if (s_camAnimKey >= 1 && s_camFollowDummy)
        AlignCamToDummyNode();
}

void GS_Menu::RenderState()
{
    ObjectMgr::instance()->Render();
    // The menus are drawn second, so they lie over the world's objects.
    if (Game* game = Game::getInstance())
        game->RenderUI();
}

void GS_Menu::ResumeState()
{
    SetSubstate(0);
    Game* game = Game::getInstance();
    if (game && game->m_pLGM)
        LGM::ResetLGMParams(false);
}

void GS_Menu::DeInitState()
{
    if (s_camAnimKey >= 1) {
        if (AnimTraceMgr* traces = AnimTraceMgr::s_instance.get())
            traces->StopAnimTrace(s_camAnimKey);
        // Reset even when the manager is already gone, so the next InitState doesn't try to stop a
        // stale handle.
        s_camAnimKey = -1;
    }
    if (Aquarium* aquarium = Aquarium::s_instance.get()) {
        // With s_instance null, the next InitState makes a new aquarium instead of resetting a
        // deleted one.
        Aquarium::s_instance = nullptr;
        delete aquarium;
    }
    // A state's end clears the managers there are; it makes none (a game's end would leave them behind).
    if (ObjectServer* objects = ObjectServer::s_instance.get())
        objects->ClearAllObjects();
    if (ObjectMgr* units = ObjectMgr::s_instance.get())
        units->RemoveAllUnits();
}
