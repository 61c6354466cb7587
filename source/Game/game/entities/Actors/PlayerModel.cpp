// A player's body: the avatar built from its update values, put where the fish is, half
// transparent in the ghost modes, with its status rings, the podium's copy and its auras; and
// the rebuild when the display id changes.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "eng/video/IVideoDriver.h"

#include <initializer_list>

const char* const Player::s_playerRing[3] = {"model/npc/creature/torus/torus_green.bdae",
                                             "model/npc/creature/torus/torus_yellow.bdae",
                                             "model/npc/creature/torus/torus_red.bdae"};

namespace {
// Textures are made while a model is built, with this driver option off.
constexpr int kPlayerModelDriverOption = 16;

// Null while no game exists. ReleaseSceneModel and LoadHiddenSceneModel also use this to tell
// whether there is a scene to work with.
SceneMgr* PlayerModelScene()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
}

// Without a game the mode counts as 0, which is not a ghost mode.
bool PlayerModelGhostMode()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const int mode = game ? game->GetGameModeID() : 0;
    for (int ghost : {19, 20, 23, 25})
        if (mode == ghost)
            return true;
    return false;
}

// Sets the factor, the technique and the fade colour together so that they agree. The alpha is
// expected in 0 to 1 and is cut, not rounded: 0.5 becomes 127.
void SetPlayerModelAlpha(Model& model, float alpha, E_TECH_TYPES technique)
{
    model.m_alphaFactor = alpha;
    model.SwitchTechnique(technique);
    eng::video::SColor colour = model.m_fadeColor;
    colour.setAlpha(eng::u32(int(alpha * 255.0f)) & 0xFF);
    model.SetFadeColor(colour);
}

} // namespace

// With a scene the model is queued, so it is not destroyed in the middle of the scene's work;
// without one it is deleted at once. The caller's pointer is not cleared.
void Player::ReleaseSceneModel(Model* model)
{
    if (!model)
        return;
    if (PlayerModelScene())
        model->QueueForDeletion();
    else
        delete model;
}

// Returns a model that the caller must release, or null when the file does not load.
Model* Player::LoadHiddenSceneModel(const char* file)
{
    auto* model = new Model();
    if (!model->LoadModel(file, false)) {
        delete model;
        return nullptr;
    }
    if (SceneMgr* scene = PlayerModelScene())
        model->AddToParentNode(scene->GetRootSceneNode());
    model->SetVisible(false);
    return model;
}

// Builds the body first and then attaches what needs one: the podium copy, the swim effect, the
// pending item effects and the auras.
void Player::LoadModelsAndAnimations()
{
    eng::video::IVideoDriver* driver = modelsupport::Driver();
    // The old setting is remembered and put back rather than simply switched on, so a caller that
    // had it off finds it off.
    const bool option = driver && driver->getOption(kPlayerModelDriverOption);
    if (driver)
        driver->setOption(kPlayerModelDriverOption, false);
    BuildPlayerModel();
    if (driver)
        driver->setOption(kPlayerModelDriverOption, option);
    if (m_pModel)
        AddPodiumCopy();
    LoadSwimEffect();
    // Effects that arrived before the body existed show on it now.
    for (int item : TakePendingItemEffects())
        HandleTriggerGameItemEffect(item, true);
    if (!m_auras.empty())
        LoadPlayerAuraEffect();
}

// The new body is finished before the old one goes, which leaves a moment when both exist and the
// old body's children can move across.
void Player::BuildPlayerModel()
{
    auto* model = new CAvatarModel(AVATAR_MODEL_DEFAULT);
    // Level of detail for the build: 1 on a weak device, 0 for the hero, otherwise chosen from the
    // position. Once built, the body is switched to level 0.
    const int lod = g_isDevice2Gor3G ? 1 : GetUInt32Value(0) == KIND_HERO ? 0 : Model::GetModelLODLevel(GetPosition());
    model->SwitchModelLOD(lod);
    model->SetFlags(model->GetFlags() | Model::MF_APPLY_TECH);
    ReloadPlayerModel(model, -1, false);
    if (m_pModel) {
        // The children must move before UnloadModel, or they would be left on the body being
        // unloaded.
        if (eng::scene::ISceneNode* root = model->GetRootNode())
            m_pModel->SwitchChildrenToNode(root);
        Entity3D::UnloadModel();
    }
    m_pModel = model;
    CGameSession* session = CGameSession::s_instance.get();
    if (session && session->IsCurUserInGame() && m_pPlayGround && PlayerModelGhostMode())
        SetPlayerModelAlpha(*model, 0.5f, TECH_ALPHA);
    model->SwitchModelLOD(0);
    model->SetPosition(GetPosition());
    LoadPlayerRings();
    CreateExpressionMgr();
    SetScale({m_appliedScale, m_appliedScale, m_appliedScale});
    // ReloadPlayerModel skipped its animation refresh because this model was not yet m_pModel, so
    // the state is reset here.
    if (m_pAnimStateMgr)
        m_pAnimStateMgr->ResetState();
}

void Player::LoadPlayerRings()
{
    // Tests that all bits of KIND_PLAYER are set, so kinds that carry further bits pass as well.
    if ((GetUInt32Value(0) & KIND_PLAYER) != KIND_PLAYER)
        return;
    for (int i = 0; i < 3; ++i)
        if (!m_safeRingModels[i])
            m_safeRingModels[i] = LoadHiddenSceneModel(s_playerRing[i]);
}

void Player::ReleasePlayerRings()
{
    for (Model*& ring : m_safeRingModels) {
        ReleaseSceneModel(ring);
        // Cleared so that LoadPlayerRings can make the ring anew and a second release finds null.
        ring = nullptr;
    }
}

// Gives the play ground a separate avatar under the member's user id. Fish that are not in the
// room, or have no play ground, get none.
void Player::AddPodiumCopy()
{
    CGameSession* session = CGameSession::s_instance.get();
    const GameRoomUser* member = session ? session->m_gameRoom.GetGameRoomUser(GetGUID()) : nullptr;
    if (!member || !m_pPlayGround)
        return;
    auto* copy = new CAvatarModel(AVATAR_MODEL_DEFAULT);
    ReloadPlayerModel(copy, -1, false);
    copy->RemoveLogicalBindingExModels();
    m_pPlayGround->AddFishModel(member->m_userId, copy);
}

// Rebuilds the body when value 6 differs from the display id last built. Zero is not a display and
// is ignored.
void Player::UpdateDisplay()
{
    const uint32_t display = GetUInt32Value(6);
    if (!m_pModel || !IsRegistered() || display == 0 || display == m_displayId)
        return;
    // Read before the rebuild, since a new body starts with its own alpha.
    const float alpha = m_pModel->m_alphaFactor;
    m_displayId = display;
    // While a temporary (death) model stands in, the fish's own body is the one rebuilt and it
    // stays aside, as visible as it was.
    Model* temporary = nullptr;
    bool asideVisible = false;
    if (m_savedModel) {
        // BuildPlayerModel unloads whatever m_pModel points to, so the temporary model waits in a
        // local while the fish's own body takes its place.
        temporary = m_pModel;
        asideVisible = m_savedModel->IsVisible();
        m_pModel = m_savedModel;
        m_savedModel = nullptr;
    }
    LoadModelsAndAnimations();
    if (!m_pModel)
        return;
    m_pModel->SwitchModelLOD(0);
    if (SceneMgr* scene = PlayerModelScene())
        RegisterModel(scene->GetRootSceneNode());
    if (temporary) {
        m_savedModel = m_pModel;
        m_pModel = temporary;
        m_savedModel->SetVisible(asideVisible);
    }
    ReloadEffect();
    // Goes to the model now in use, the temporary one if there is one. An alpha of 1 gives 255 and
    // the opaque technique; 0.5 gives 127 and the alpha technique.
    SetPlayerModelAlpha(*m_pModel, alpha, int(alpha * 255.0f) == 255 ? TECH_MC : TECH_ALPHA);
    m_physics.dirty = true;
}
