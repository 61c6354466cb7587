/*
 * Changes a creature's face by swapping the texture on its eye material. Each update scans the
 * nearby units for threats and prey, lets timers decide whether a scared or fierce face is due,
 * then runs blinking and the return to normal. These all go through SetCurrentExpression, which
 * drops repeats and may tell the server. The menu variant has no owner and steps through the faces
 * by button clicks. The GameUnit methods at the end create the manager and pass calls on, doing
 * nothing for units without one.
 */
#include "Game/game/entities/Actors/ExpressionStateManager.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/data/CreatureRows.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "base/network/NetPacket.h"
#include "base/thread/System.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <string>

// Indexed by expression number: the texture list is filled in this order and read by the same
// index, so a new expression needs its suffix at the matching place.
const char* const g_ExpressionFileName[6] = {"_normal.tga", "_closeeye.tga", "_scared.tga",
                                             "_ferocity.tga", "_happy.tga", "_behit.tga"};

namespace {
// A held expression shows this long before the eyes return to normal.
constexpr int kHeldExpressionMs = 1000;
constexpr int kClosedEyesMs = 200;
// Counted from the moment the eyes are open again, since the blink timer is held at 0 while they
// are closed.
constexpr int kBlinkGapMs = 400;

int RandomBlinkPauseMs() { return static_cast<int>(System::Rand(3, 8)) * 1000; }

bool InBigFishMode()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const int mode = game ? game->GetGameModeID() : 0;
    return mode == 32 || mode == 33;
}

// Counts a timer up while a condition holds; true once it passes the time (and restarts it).
bool ExpressionTimerDue(int& timer, bool holds, int dt, int limit)
{
    if (!holds) {
        timer = 0;
        return false;
    }
    timer += dt;
    // The limit itself is not enough: with a limit of 1000 and frames of 100 ms, the eleventh call
    // is the first to return true.
    if (timer <= limit)
        return false;
    timer = 0;
    return true;
}
} // namespace

ExpressionStateManager::ExpressionStateManager(GameUnit* owner) : m_owner(owner) {}

ExpressionStateManager::~ExpressionStateManager() = default;

void ExpressionStateManager::Init()
{
    // Textures and material come before the first expression, which could otherwise change the
    // number but not the eyes. The happy face then returns to normal through its own timer.
    InitTextureListByModel(m_owner ? m_owner->GetModel() : nullptr);
    RefreshMaterial();
    SetCurrentExpression(EXPRESSION_HAPPY, false);
    m_blinkDelay = RandomBlinkPauseMs();
}

void ExpressionStateManager::InitTextureListByModel(Model* model)
{
    if (!model)
        return;
    // The model's own expression prefix wins over its base name. A prefix of "abc" gives
    // "texture/abc_normal.tga" for the first expression.
    const std::string prefix = *model->GetExpressionPrefix() ? model->GetExpressionPrefix() : model->GetBaseName();
    // A model that loaded nothing (a display without a row) has no name and so no eyes to look for.
    if (prefix.empty())
        return;
    eng::video::IVideoDriver* driver = modelsupport::Driver();
    eng::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    if (!textures)
        return;
    for (int i = 0; i < EXPRESSION_COUNT; ++i)
        m_textures[i] = textures->getTexture(("texture/" + prefix + g_ExpressionFileName[i]).c_str());
}

void ExpressionStateManager::RefreshMaterial()
{
    Model* model = m_owner ? m_owner->GetModel() : nullptr;
    // Only the material is looked up here; the eyes change with the next expression that is
    // applied.
    if (model)
        m_eyeMaterial = model->GetMaterial("eye");
}

void ExpressionStateManager::SetUpdateStatus(int expression, bool on)
{
    // The flags gate the scared and fierce checks and the timed end of the hit face. An index out
    // of range is ignored.
    if (expression >= 0 && expression < EXPRESSION_COUNT)
        m_updateStatus[expression] = on;
}

bool ExpressionStateManager::GetUpdateStatus(int expression) const
{
    return expression >= 0 && expression < EXPRESSION_COUNT && m_updateStatus[expression];
}

void ExpressionStateManager::_SendExpressionToServer(uint64_t guid, int expression)
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    // The guid goes first, then the expression as a signed 32-bit value; without a session the
    // message is dropped.
    CNetPacket<256> packet(kExpressionOpcode);
    packet << guid << static_cast<int32_t>(expression);
    session->SendGamePacket(packet);
}

void ExpressionStateManager::SetCurrentExpression(int index, bool send)
{
    // A repeat ends here, so asking for the same face in each frame neither sends nor applies
    // anything again.
    if (index == m_current)
        return;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    // Only the focus hero's own expression is sent. This comes before the NeedSmooth test, so the
    // server is told even when the local face then stays as it was.
    if (send && m_owner && objects && m_owner->GetGUID() == objects->GetFocusHeroGuid())
        _SendExpressionToServer(m_owner->GetGUID(), index);
    if (m_owner && !m_owner->NeedSmooth(m_owner->GetPosition(), m_owner->GetPosition()))
        return;
    // The number changes even if the texture or material is absent, so the timers run the same
    // with or without visible eyes.
    m_current = index;
    ApplyTexture(index);
}

void ExpressionStateManager::ApplyTexture(int index)
{
    if (!m_eyeMaterial || index < 0 || index >= EXPRESSION_COUNT || !m_textures[index])
        return;
    Model::ChangeMtlTexture(m_eyeMaterial, m_textures[index], modelsupport::Driver());
}

// Needs an owner with a playground, which Update checks first. Both results may come out true,
// from different units.
void ExpressionStateManager::ScanForThreats(bool& threatened, bool& preyNear) const
{
    threatened = preyNear = false;
    const GameUnit& self = *m_owner;
    const bool bigFishHunter = InBigFishMode() && self.IsKind(KIND_NPC) && self.m_isAI;
    // The match's base creature fears every computer-controlled fish near it, whatever its size.
    const NPCPrototype* proto = self.IsKind(KIND_NPC) ? self.GetProto() : nullptr;
    const bool baseCreature = proto && static_cast<int>(proto->id) == _base_proto_id;
    for (const GameUnit* other : self.m_pPlayGround->m_unitList) {
        // Left out are the unit itself, NPCs that are not computer-controlled, team mates and
        // units already gone.
        if (!other || other == &self || (other->IsKind(KIND_NPC) && !other->m_isAI) || other->m_team == self.m_team ||
            other->m_gone || self.m_gone)
            continue;
        const float d = self.GetDistanceFrom(other);
        // At level 5, a near level 3 unit is prey and a level 7 one a threat; equal levels count
        // as neither. For the base creature a near computer-controlled level 3 unit is a threat,
        // and because of the else it is not prey as well.
        if (d < kNearDistance) {
            if (self.m_level < other->m_level || (baseCreature && other->m_isAI))
                threatened = true;
            else if (other->m_level < self.m_level)
                preyNear = true;
        } else if (bigFishHunter && other->m_level < self.m_level) {
            // In the big-fish modes a computer-controlled NPC counts weaker units as prey at any
            // distance.
            preyNear = true;
        }
    }
}

void ExpressionStateManager::Update(int dt)
{
    if (!m_enabled || !m_owner || !m_owner->m_pPlayGround || !m_owner->GetModel() ||
        !m_owner->NeedSmooth(m_owner->GetPosition(), m_owner->GetPosition()))
        return;
    bool threatened = false, preyNear = false;
    ScanForThreats(threatened, preyNear);
    bool scaredDue = false, ferocityDue = false;
    if (m_updateStatus[EXPRESSION_SCARED]) {
        // The threat must last more than a second before the face is due, and one frame without it
        // restarts the count. The scared face itself ends at once when the threat does.
        scaredDue = ExpressionTimerDue(m_scaredTimer, threatened, dt, kHeldExpressionMs);
        if (!threatened && m_current == EXPRESSION_SCARED)
            SetCurrentExpression(EXPRESSION_NORMAL, false);
    }
    if (m_updateStatus[EXPRESSION_FEROCITY]) {
        ferocityDue = ExpressionTimerDue(m_ferocityTimer, preyNear, dt, kHeldExpressionMs);
        if (!preyNear && m_current == EXPRESSION_FEROCITY)
            SetCurrentExpression(EXPRESSION_NORMAL, false);
    }
    // Scared wins when both are due. A happy face is not interrupted, and a timer that came due
    // meanwhile has already restarted, so the other face waits for another full count.
    if (m_current != EXPRESSION_HAPPY && (scaredDue || ferocityDue))
        SetCurrentExpression(scaredDue ? EXPRESSION_SCARED : EXPRESSION_FEROCITY, false);
    // Blinking runs first, so eyes closed in this frame already have this frame's dt counted
    // towards their 200 ms.
    UpdateBlinking(dt);
    UpdateHeldExpressions(dt);
}

void ExpressionStateManager::UpdateBlinking(int dt)
{
    if (m_current != EXPRESSION_NORMAL) {
        m_blinkTimer = 0;
        return;
    }
    m_blinkTimer += dt;
    if (m_blinkTimer <= m_blinkDelay)
        return;
    SetCurrentExpression(EXPRESSION_CLOSEEYE, false);
    // Blinks come in groups. With 3 left, this blink and the next are each followed by the short
    // gap, leaving 2 and then 1; the third draws a new count and a pause of whole seconds.
    if (m_blinksLeft < 2) {
        m_blinksLeft = static_cast<int>(System::Rand(1, 3));
        m_blinkDelay = RandomBlinkPauseMs();
    } else {
        m_blinkDelay = kBlinkGapMs;
        --m_blinksLeft;
    }
    m_blinkTimer = 0;
}

void ExpressionStateManager::UpdateHeldExpressions(int dt)
{
    // A held expression left early for another gets its whole time when it comes back.
    if (m_current != EXPRESSION_HAPPY)
        m_happyTimer = 0;
    if (m_current != EXPRESSION_CLOSEEYE)
        m_closeEyeTimer = 0;
    if (m_current != EXPRESSION_BEHIT)
        m_hitTimer = 0;
    if (m_current == EXPRESSION_HAPPY && ExpressionTimerDue(m_happyTimer, true, dt, kHeldExpressionMs))
        SetCurrentExpression(EXPRESSION_NORMAL, false);
    if (m_current == EXPRESSION_CLOSEEYE && ExpressionTimerDue(m_closeEyeTimer, true, dt, kClosedEyesMs))
        SetCurrentExpression(EXPRESSION_NORMAL, false);
    // The hit face times out only while its update status is on, and the status is switched off
    // with it, so it must be set again for the next timed hit.
    if (m_updateStatus[EXPRESSION_BEHIT] && m_current == EXPRESSION_BEHIT &&
        ExpressionTimerDue(m_hitTimer, true, dt, kHeldExpressionMs)) {
        SetCurrentExpression(EXPRESSION_NORMAL, false);
        m_updateStatus[EXPRESSION_BEHIT] = false;
    }
}

void ExpressionStateManager::UpdateWaitingRoomExpression(int dt)
{
    // Just the happy face times out here: no scan or blinking, so no playground is needed.
    if (m_current == EXPRESSION_HAPPY && ExpressionTimerDue(m_happyTimer, true, dt, kHeldExpressionMs))
        SetCurrentExpression(EXPRESSION_NORMAL, false);
}

// ---- in a menu ----

ExpressionStateManagerForDLG::ExpressionStateManagerForDLG(Model* model, fplayer::character* button, BaseMenu* menu)
    : ExpressionStateManager(nullptr)
{
    InitForDLG(model, button, menu);
}

void ExpressionStateManagerForDLG::InitForDLG(Model* model, fplayer::character* button, BaseMenu* menu)
{
    m_model = model;
    m_button = button;
    m_menu = menu;
    if (model) {
        // Set directly, because RefreshMaterial works through the owner and there is none here.
        m_eyeMaterial = model->GetMaterial("eye");
        InitTextureListByModel(model);
    }
    if (button && menu) {
        m_buttonIndex = 0;
        RoradeVO::GotoFrame(button, 0, false, 0);
        SetCurrentExpression(ConvertExpression(0), false);
    }
    // The next request always applies.
    m_current = -1;
}

int ExpressionStateManagerForDLG::ConvertExpression(int buttonIndex)
{
    // The button's frame order differs from the expression numbers, so the index has to go through
    // this table. Closed eyes are not among the choices.
    static const int kButtonExpressions[5] = {EXPRESSION_NORMAL, EXPRESSION_HAPPY, EXPRESSION_FEROCITY,
                                              EXPRESSION_SCARED, EXPRESSION_BEHIT};
    return buttonIndex >= 0 && buttonIndex < 5 ? kButtonExpressions[buttonIndex] : EXPRESSION_NORMAL;
}

void ExpressionStateManagerForDLG::OnClicked()
{
    // Five clicks come back to the start: from 4 the next index is 0, the normal face.
    m_buttonIndex = (m_buttonIndex + 1) % 5;
    if (m_button)
        RoradeVO::GotoFrame(m_button, m_buttonIndex, false, 0);
    SetCurrentExpression(ConvertExpression(m_buttonIndex), false);
}

// ---- the unit's side ----

void GameUnit::CreateExpressionMgr()
{
    // A second call keeps the existing manager with its timers and current face.
    if (m_expressionMgr)
        return;
    const NPCPrototype* proto = IsKind(KIND_NPC) ? GetProto() : nullptr;
    const bool baseCreature = proto && static_cast<int>(proto->id) == _base_proto_id;
    // Players, computer-controlled NPCs and the match's base creature get a manager; for the rest
    // the calls below do nothing.
    if (!IsKind(KIND_PLAYER) && !(IsKind(KIND_NPC) && m_isAI) && !baseCreature)
        return;
    m_expressionMgr = std::make_unique<ExpressionStateManager>(this);
    m_expressionMgr->Init();
}

void GameUnit::SetCurExpression(int expression, bool send)
{
    if (m_expressionMgr)
        m_expressionMgr->SetCurrentExpression(expression, send);
}

void GameUnit::SetUpdateStatus(int expression, bool on)
{
    if (m_expressionMgr)
        m_expressionMgr->SetUpdateStatus(expression, on);
}

bool GameUnit::GetUpdateStatus(int expression) const
{
    return m_expressionMgr && m_expressionMgr->GetUpdateStatus(expression);
}

void GameUnit::UpdateExpression(int dt)
{
    if (!m_expressionMgr)
        return;
    if (m_expressionLocked) {
        // While locked, the hit face is asked for in each frame and Update is not called, so
        // scanning, blinking and timers stand still.
        SetUpdateStatus(ExpressionStateManager::EXPRESSION_BEHIT, false);
        SetCurExpression(ExpressionStateManager::EXPRESSION_BEHIT, false);
    } else {
        m_expressionMgr->Update(dt);
    }
}
