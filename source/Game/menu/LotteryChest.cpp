/*
 * Plays a chest through a table of states, each naming an animation, an optional effect and sound,
 * and the state that follows. InitChestModel loads the box and enters a state; from then on Update
 * must run regularly, since it notices that an animation has ended and moves on through
 * SetChestStatus. Once the chest stands open with a prize model, Update also drives the timer from
 * which PrizeRise computes the prize's height.
 */
#include "Game/menu/LotteryChest.h"

#include "EffectEditor/Efflib/EffectImpl.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/strings/MenuText.h"
#include "base/thread/System.h"
#include "eng/core/quaternion.h"
#include "eng/scene/ISceneNode.h"

#include <algorithm>

namespace lotterychest {

struct StateRow {
    const char* anim;
    bool loop;
    const char* effect;
    const char* node;
    bool effectLoop;
    const char* sound;
    bool soundLoop;
    int next;
};

// The row number is the state number, so the order must match the enum. A next of -1 means the
// state stays until a caller changes it.
const StateRow kRows[LotteryChest::kStates] = {
    {"down", false, "", "", false, "", false, LotteryChest::IDLE},
    {"down", false, "", "", false, "", false, LotteryChest::IDLE_TOP},
    {"idle01", true, "Effects/didiver/item/box_top.beff", "star-node", true, "", false, -1},
    {"idle01", true, "Effects/didiver/item/box_star.beff", "star-node", true, "", false, -1},
    {"stop", true, "", "", false, "", false, -1},
    {"wait", true, "", "", false, "sound/sfx_menu_lotto_shake.wav", true, -1},
    {"open_normal", false, "", "", false, "", false, LotteryChest::OPENED},
    {"open_select", false, "Effects/didiver/item/box_up.beff", "bingo-node", false, "sound/sfx_menu_lotto_open.wav",
     false, LotteryChest::OPENED},
    {"opened", true, "", "", false, "", false, -1},
};

constexpr int kBlendMs = 150;
// A turn of -30 degrees about the vertical axis.
const eng::core::quaternion kBoxTurn(0, -0.258819f, 0, 0.965926f);

EffectImpl* LoadEffectAt(Model& box, const StateRow& row)
{
    auto* effect = new EffectImpl();
    if (!effect->LoadEffect(row.effect)) {
        effect->remove();
        effect->drop();
        return nullptr;
    }
    // A model without the named node gets the effect at its root.
    eng::scene::ISceneNode* node = *row.node ? box.FindNamedNode(row.node) : nullptr;
    effect->AttachToNode(node ? node : box.GetRootNode());
    if (!row.effectLoop)
        effect->SetLoop(false);
    return effect;
}

} // namespace lotterychest

LotteryChest::LotteryChest()
{
    // Update takes the following state from these copies, while SetChestStatus reads the animation
    // from the table itself.
    for (int k = 0; k < kStates; ++k)
        m_entries[k] = {lotterychest::kRows[k].anim, lotterychest::kRows[k].loop, lotterychest::kRows[k].next};
}

LotteryChest::~LotteryChest()
{
    if (m_sound > 0)
        if (VurSoundManager* sounds = VurSoundManager::s_instance.get())
            sounds->Stop(m_sound, 0);
}

void LotteryChest::Reset()
{
    // A shaking chest's loop would go on sounding after its box is gone.
    if (m_sound > 0)
        if (VurSoundManager* sounds = VurSoundManager::s_instance.get())
            sounds->Stop(m_sound, 0);
    m_sound = -1;
    m_skip = false;
    m_prize.reset();
    m_box.reset();
    m_floatTimer = 0;
    m_floatDuration = kFloatDurationMs;
    m_floatHeight = 1.0f;
    m_intervalTimer = 0;
    m_state = IDLE;
}

void LotteryChest::InitChestModel(int entry, int state, bool randomPhase)
{
    m_box.reset();
    auto box = std::make_unique<Model>();
    // A failed load leaves no box and keeps the earlier state.
    if (!box->LoadModel(kBoxModel))
        return;
    box->ChangeTexture("item", NumberedName("texture/box%02d.tga", entry + 1).c_str());
    box->SetRotation(lotterychest::kBoxTurn);
    // The box must be in place before SetChestStatus, which otherwise records the state and plays
    // nothing.
    m_box = std::move(box);
    m_skip = false;
    SetChestStatus(state);
    // A negative length would become a huge unsigned bound, hence the max with 0.
    if (randomPhase)
        m_box->SetLoopAnimCtrlTime(int(System::Rand(0u, unsigned(std::max(0, m_box->GetCurLoopAnimLength())) + 1u)));
}

void LotteryChest::SetChestStatus(int state)
{
    m_state = state;
    if (!m_box || state < 0 || state >= kStates)
        return;
    const lotterychest::StateRow& row = lotterychest::kRows[state];
    m_box->StartAnim(row.anim, row.loop, lotterychest::kBlendMs, false);
    // A skip lasts over state changes until Reset or a new box, so each further animation starts
    // at its end.
    if (m_skip) {
        const int end = m_box->GetCurLoopAnimLength();
        m_box->SetLoopAnimCtrlTime(end);
        m_box->UpdateBlendAnim(end, false);
    }
    VurSoundManager* sounds = VurSoundManager::s_instance.get();
    // The shaking sound loops and would otherwise go on into the opening.
    if (sounds && m_sound > 0)
        sounds->Stop(m_sound, 0);
    m_sound = -1;
    if (sounds && *row.sound)
        m_sound = sounds->Play2D(row.sound, 0, row.soundLoop, 2, 0, false);
    if (*row.effect && m_box->GetRootNode())
        m_box->SetEffectAttached(state, lotterychest::LoadEffectAt(*m_box, row));
}

void LotteryChest::Update(int ms)
{
    if (m_box && (m_box->GetFlags() & Model::MF_MAIN_ENDED) && m_state >= 0 && m_state < kStates) {
        const int next = m_entries[m_state].next;
        // Only this change waits: after the animation's end, time adds up until it exceeds
        // kIntervalMs, even after a skip.
        if (next == IDLE_TOP) {
            m_intervalTimer += ms;
            if (m_intervalTimer > kIntervalMs) {
                m_intervalTimer = 0;
                SetChestStatus(next);
            }
        } else if (next >= 0) {
            SetChestStatus(next);
        }
    }
    if (m_state == OPENED && m_prize.model)
        m_floatTimer = m_skip ? m_floatDuration : std::min(m_floatDuration, m_floatTimer + ms);
}

float LotteryChest::PrizeRise() const
{
    // Rises evenly, then stays: with a height of 1, half of kFloatUpMs gives 0.5, and kFloatUpMs
    // or more gives 1.
    return std::min(m_floatHeight, float(m_floatTimer) * m_floatHeight / float(kFloatUpMs));
}

void LotteryChest::Skip()
{
    if (!m_box || m_skip)
        return;
    // Ends the running animation at once; m_skip then makes SetChestStatus and the prize timer do
    // the same.
    m_box->SetLoopAnimCtrlTime(m_box->GetCurLoopAnimLength());
    m_skip = true;
}
