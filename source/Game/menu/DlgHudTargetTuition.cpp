// The target panel's tutorial text: what the running tutorial step asks for, or the story
// level's success condition.
#include "Game/menu/DlgHudTarget.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/CreatureLook.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgGameLevel.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace hud_target_tuition {

// Byte limit shared by FillText and PanelTuitionCut, so both ways of making a text stay within the
// same size.
constexpr size_t kTuitionTextMax = 255;
constexpr int kTuitionEatText = 1680, kTuitionItemTexts[2] = {1682, 1681}, kTuitionItemKind = 1683;
constexpr int kTuitionScoreText = 1684, kTuitionTimeText = 1685, kTuitionHuntText = 1686, kTuitionGainText = 1687;
constexpr int kTuitionKindFirst = 1694, kTuitionKinds = 94;

// At most the text box's bytes, never cutting a character in two.
std::string PanelTuitionCut(std::string text)
{
    if (text.size() <= kTuitionTextMax)
        return text;
    size_t end = kTuitionTextMax;
    // Steps back while the first dropped byte is a UTF-8 continuation byte. With a three-byte
    // character at bytes 254 to 256, byte 255 is a continuation, so the end moves to 254 and the
    // whole character goes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// A tutorial script runs a step.
const TuitionParser* PanelRunningTuition()
{
    // A negative type means no step runs. The parser itself may also be absent, so callers must
    // test the result for null.
    const TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (!tuition || tuition->GetCurTuitionType() < 0)
        return nullptr;
    return TuitionParser::s_instance.get();
}

int PanelMsSinceMatchBegan()
{
    const PlayGround* ground = MatchPlayGround();
    if (!ground || !ground->m_matchBegun)
        return 0;
    // The subtraction is done in signed 64 bits, so a start time ahead of the clock gives a
    // negative number that is raised to 0.
    return int(std::max<int64_t>(0, int64_t(MatchClockNow()) - ground->m_timeBegun));
}

// Field 0 of m_hudTarget picks the wording, field 1 narrows it and field 2 is the goal; field 3 is
// read only as a string row in case 37. A combination without a wording gives an empty string.
std::string PanelTuitionTargetText(const TuitionParser& step)
{
    const int target = step.m_hudTarget[2];
    switch (step.m_hudTarget[0]) {
    case 10:
        return target == 5 ? MenuText(kTuitionEatText) : "";
    case 15:
        if (step.m_hudTarget[1] == 1)
            return FillText(MenuText(kTuitionScoreText), {target}, kTuitionTextMax);
        // Counts from the score held when the step began and never shows a loss: a start of 300
        // and a newest score of 250 give 0.
        if (step.m_hudTarget[1] == 2)
            return FillText(MenuText(kTuitionGainText),
                            {std::max(0, g_hero_newest_score - step.m_scoreAtStepStart), target}, kTuitionTextMax);
        return "";
    case 22:
        // Keeps the string id inside the block of kind names, 1694 to 1787.
        if (step.m_hudTarget[1] < 0 || step.m_hudTarget[1] >= kTuitionKinds)
            return "";
        return FillText(MenuText(kTuitionItemKind), {MenuText(kTuitionKindFirst + step.m_hudTarget[1])},
                        kTuitionTextMax);
    case 23:
        return target == 0 ? MenuText(kTuitionItemTexts[0]) : target == 2 ? MenuText(kTuitionItemTexts[1]) : "";
    case 25: {
        const std::string name = step.m_hudTarget[1] > 0 ? CreatureName(uint32_t(step.m_hudTarget[1])) : "";
        if (name.empty())
            return "";
        return FillText(MenuText(kTuitionHuntText), {step.m_eatenCreatureNum, target, name}, kTuitionTextMax);
    }
    case 27:
        // Both figures are milliseconds cut to whole seconds, and the elapsed time stops at the
        // goal: 12900 of 30000 shows 12 and 30, 31000 shows 30 and 30.
        return FillText(MenuText(kTuitionTimeText),
                        {std::min(PanelMsSinceMatchBegan(), target) / 1000, target / 1000}, kTuitionTextMax);
    case 37: {
        std::string text;
        CDbStringMgr<String_Tuition>::GetUtf8String(step.m_hudTarget[3], text, DatabaseMgr::m_curLang.load(), false);
        return PanelTuitionCut(text);
    }
    default:
        return "";
    }
}

} // namespace hud_target_tuition

using namespace hud_target_tuition;

// A running step with a target wins over the story condition. Outside tutorial levels and story
// mode the panel is left untouched; inside them, the box is hidden when there is neither a step
// nor a level.
void DlgHudTarget::SetTuitionTarget()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const bool story = IsStoryMode();
    if (!(game && game->m_bTutorialLevel) && !story)
        return;
    fplayer::character* box = m_bLevelMode ? m_levelGroup.bgtutiontarget : m_pve.bgtutiontarget;
    fplayer::character* text = m_bLevelMode ? m_levelGroup.tutionText : m_pve.tutionText;
    if (const TuitionParser* step = PanelRunningTuition(); step && step->m_hudTarget[0] != 0) {
        SetText(text, PanelTuitionTargetText(*step).c_str());
        SetClipVisible(box, true);
        return;
    }
    GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
    GameLevelRecord* level = story && levels ? levels->GetCurGameLevel() : nullptr;
    if (!level) {
        SetClipVisible(box, false);
        return;
    }
    std::string condition;
    GetGameLevelSuccConStr(level, condition);
    SetText(text, condition.c_str());
    SetClipVisible(box, true);
}
