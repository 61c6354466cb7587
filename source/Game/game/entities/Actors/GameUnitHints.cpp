// Colour hints of a unit, all on its model's fade colour and technique: the danger pulse of a
// top-level fish, the bitten flash, the immortal blink, the aura pulse and invisibility.
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"

#include <algorithm>

// Pulses, blinks and fades a unit by rewriting its model's fade colour, technique, alpha factor
// and visibility. Start and Set calls arm a hint, and the Update methods advance it by dt and
// restore a plain look at the end. The hints share one fade colour, so the last writer in a step
// wins: SubUpdate runs danger, blink, aura, then bitten. At an m_tint of 0 the danger and bitten
// hints stand still, which keeps an inked body black.
int _danger_hint_fade_time = 250;
int _shake_round_time = 100;
int _fade_round_time = 400;
float _min_alpha = 0.3f;

namespace {
using eng::video::SColor;

int HintModelAlpha(const Model& model)
{
    return int(model.m_alphaFactor * 255.0f);
}

// Colours are given as (alpha, red, green, blue) like the hints speak of them.
SColor HintColour(int a, int r, int g, int b)
{
    return SColor(eng::u32(r), eng::u32(g), eng::u32(b), eng::u32(a));
}

void HintWhite(Model* model)
{
    if (!model)
        return;
    model->SetFadeColor(HintColour(HintModelAlpha(*model), 255, 255, 255));
    model->SwitchTechnique(TECH_0);
}

// The plain look once a hint ends: the tint, and blending only for a see-through model.
void HintTinted(Model& model, int tint)
{
    model.SetFadeColor(HintColour(HintModelAlpha(model), tint, tint, tint));
    // With another tint the technique stays as it is, so an inked body keeps the blending that
    // ApplyInk chose.
    if (tint == 255)
        model.SwitchTechnique(model.m_alphaFactor < 1.0f ? TECH_ALPHA : TECH_0);
}
} // namespace

void GameUnit::SetDangerHint(bool on)
{
    if (on == m_dangerHint)
        return;
    m_dangerHint = on;
    m_dangerElapsed = 0;
    m_dangerPhase = false;
    // The pulse is drawn only while there is no saved model, so if one exists now, it is the body
    // that may still hold the blue.
    if (!on)
        HintWhite(m_savedModel ? m_savedModel : m_pModel);
}

void GameUnit::UpdateDangerHint(int dt)
{
    if (!m_dangerHint || m_savedModel || m_tint == 0 || !m_pModel) {
        m_dangerElapsed = 0;
        return;
    }
    const int phase = std::max(_danger_hint_fade_time, 1);
    m_dangerElapsed += dt;
    if (m_dangerElapsed >= phase) {
        m_dangerElapsed = 0;
        m_dangerPhase = !m_dangerPhase;
    }
    // Red and green swing between 255 and 100 while blue stays full, so the fish goes from white
    // to blue and back. At 125 of 250 ms c is 77, giving 178 on the way down and 177 on the way
    // up.
    const int c = m_dangerElapsed * 155 / phase;
    const int level = m_dangerPhase ? c + 100 : 255 - c;
    m_pModel->SwitchTechnique(TECH_ALPHA);
    m_pModel->SetFadeColor(HintColour(HintModelAlpha(*m_pModel), level, level, 255));
}

void GameUnit::StartBittenHint()
{
    m_bittenHint = true;
    m_bittenElapsed = 0;
    m_bittenPhaseTime = 0;
    m_bittenPhase = false;
}

void GameUnit::UpdateBittenHint(int dt)
{
    // Ink holds the clocks at zero without clearing m_bittenHint, so the flash runs its full
    // length once the tint is back.
    if (!m_bittenHint || m_tint == 0) {
        m_bittenElapsed = m_bittenPhaseTime = 0;
        return;
    }
    m_bittenElapsed += dt;
    m_bittenPhaseTime += dt;
    // Five periods fill the protection time. With 1000 ms the period is 200, and 50 ms into the
    // first one c is 63 and the level 192.
    const int period = _i_protect_time_player_be_hit / 5;
    if (period > 0 && m_bittenPhaseTime >= period) {
        m_bittenPhaseTime = 0;
        m_bittenPhase = !m_bittenPhase;
    }
    // A period under 1 ms has nothing to flash: the hint ends at once.
    if (period > 0 && m_bittenElapsed < _i_protect_time_player_be_hit) {
        const int c = m_bittenPhaseTime * 255 / period;
        const int level = m_bittenPhase ? c : 255 - c;
        for (Model* model : {m_pModel, m_savedModel}) {
            if (!model)
                continue;
            model->SwitchTechnique(TECH_0);
            model->SetFadeColor(HintColour(HintModelAlpha(*model), level, level, 255));
        }
        return;
    }
    m_bittenElapsed = m_bittenPhaseTime = 0;
    m_bittenHint = false;
    HintWhite(m_savedModel ? m_savedModel : m_pModel);
}

void GameUnit::UpdateImmortalAlpha(int dt)
{
    if (!m_immortal || !m_pModel)
        return;
    m_blinkLeft -= dt;
    if (m_blinkLeft > 0)
        return;
    const bool shown = m_pModel->IsVisible();
    m_pModel->StopFade();
    m_pModel->SetVisible(!shown);
    // The value of shown is from before the flip: a model just hidden stays so for 50 ms by
    // default, one just shown for 100 ms.
    m_blinkLeft = shown ? _shake_round_time / 2 : _shake_round_time;
}

void GameUnit::UpdateImmortality(int dt)
{
    // With no time left to count, the immortality does not end here and lasts until something else
    // clears it.
    if (!m_immortal || m_immortalLeft <= 0)
        return;
    m_immortalLeft -= dt;
    if (m_immortalLeft >= 1)
        return;
    m_immortal = false;
    m_immortalLeft = 0;
    m_auraAlpha = 1.0f;
    m_auraRising = false;
    if (!m_pModel)
        return;
    m_pModel->StopFade();
    // The blink may have stopped while the model was hidden, so it has to be shown again.
    m_pModel->SetVisible(true);
    HintTinted(*m_pModel, m_tint);
}

void GameUnit::StartAuraHint(int ms)
{
    // A running hint that would last at least as long is kept: with 2000 ms left, a request for
    // 1500 is ignored and one for 2500 restarts the clock.
    if (m_auraHint && ms <= m_auraDuration - m_auraElapsed)
        return;
    m_auraHint = true;
    m_auraElapsed = 0;
    m_auraDuration = ms;
}

void GameUnit::StopAuraHint()
{
    m_auraHint = false;
    m_auraElapsed = 0;
    m_auraDuration = 0;
    m_auraAlpha = 1.0f;
    m_auraRising = false;
}

void GameUnit::UpdateAuraHint(int dt)
{
    if (!m_auraHint || !m_pModel)
        return;
    m_auraElapsed += dt;
    if (m_auraElapsed >= m_auraDuration) {
        m_auraHint = false;
        m_auraDuration = m_auraElapsed = 0;
        HintTinted(*m_pModel, m_tint);
        return;
    }
    if (m_pModel->FadeState() != 0)
        return;
    m_pModel->SwitchTechnique(TECH_ALPHA);
    const float top = m_pModel->m_alphaFactor;
    // Half a round covers the way from top to _min_alpha: 20 ms of a 400 ms round, with top 1.0
    // and minimum 0.3, moves the alpha by 0.07.
    const float step = float(dt) * (top - _min_alpha) / (float(_fade_round_time) * 0.5f);
    if (m_auraAlpha >= top)
        m_auraRising = false;
    else if (m_auraAlpha <= _min_alpha)
        m_auraRising = true;
    m_auraAlpha = std::clamp(m_auraAlpha + (m_auraRising ? step : -step), 0.0f, std::max(top, 0.0f));
    m_pModel->SetFadeColor(HintColour(int(m_auraAlpha * float(HintModelAlpha(*m_pModel))), m_tint, m_tint, m_tint));
}

float GameUnit::InvisibleAlpha() const
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    const Player* focus = mgr ? mgr->GetFocusHero() : nullptr;
    const float nearAlpha = float(_invisible_alpha_value_near) * 0.1f;
    if (focus == this)
        return nearAlpha;
    if (focus && focus->GetTeamId() == GetTeamId())
        return float(_invisible_alpha_value_tm) * 0.1f;
    const float farAlpha = float(_invisible_alpha_value_far) * 0.1f;
    const float farDist = float(_invisible_alpha_changed_dist_far) * 0.01f;
    const float nearDist = _invisible_alpha_changed_dist * 0.01f;
    const float d = focus ? (GetPosition() - focus->GetPosition()).getLength() : farDist;
    if (d >= farDist)
        return farAlpha;
    if (d < nearDist)
        return nearAlpha;
    // Here d is at least nearDist and below farDist, so the divisor is above zero. Alpha rises in
    // a straight line as the viewer comes closer: with 0.5 near, 0.1 far and distances 2 and 10, a
    // d of 6 gives 0.3.
    return std::min(nearAlpha, farAlpha + (nearAlpha - farAlpha) / (farDist - nearDist) * (farDist - d));
}

void GameUnit::UpdateInvisibility()
{
    if (!m_pModel)
        return;
    if (HasOneOfFlag(23, 0x180)) {
        const float a = InvisibleAlpha();
        const int alpha = int(a * 255.0f);
        m_pModel->m_alphaFactor = a;
        m_pModel->SwitchTechnique(alpha == 255 ? TECH_MC : TECH_ALPHA);
        SColor colour = m_pModel->m_fadeColor;
        colour.setAlpha(eng::u32(alpha));
        m_pModel->SetFadeColor(colour);
        m_invisibleShown = true;
        // A sprint trail would give the unseen fish away.
        ShowSprintTrail(false);
        return;
    }
    // Only a unit that was invisible is made whole again, so other looks of the model stay.
    if (!m_invisibleShown || m_pModel->FadeState() != 0)
        return;
    // While a fade runs this point is not reached and m_invisibleShown stays set, so a later
    // update tries again.
    m_invisibleShown = false;
    m_pModel->m_alphaFactor = 1.0f;
    m_pModel->SwitchTechnique(TECH_MC);
    SColor colour = m_pModel->m_fadeColor;
    colour.setAlpha(255);
    m_pModel->SetFadeColor(colour);
    ShowSprintTrail(true);
}

void GameUnit::ShowSprintTrail(bool shown)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (m_sprint <= 1 || !effects || m_speedUpEffect < 0 || !effects->IsAlive(m_speedUpEffect))
        return;
    if (effects->IsVisible(m_speedUpEffect) != shown)
        effects->SetVisible(m_speedUpEffect, shown);
}
