/*
 * Runs a tutorial as a chain of table rows, one row per step. InitTuitionList gathers the rows,
 * then FindFirstTuitionAndSumStep, with m_tuitionType already set, follows the links back from the
 * end to find the first step. After that each Update takes the current row through trigger, delay,
 * actions, tip, animation and completion, and FinishStep moves to the next row. Game events wait
 * in member fields that the conditions read and ResetStepInputs clears when a row triggers or
 * completes. Progress flags are stored in the rows themselves, so they are cleared when a row
 * becomes current.
 */
#include "Game/game/TuitionParser.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/TuitionRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/TuitionTypes.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/ITutorialScreens.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

int g_refresh_menu_ice_state_once = 0;

namespace {

CGameSession* Session() { return CGameSession::s_instance.get(); }

_UserId CurrentUserId()
{
    Game* game = Game::s_instance.get();
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    // Without a user this is a default id, which SendLogToServer compares with the owner of the
    // done list.
    return user ? user->m_userId : _UserId();
}

PlayGround* Match()
{
    ObjectServer* server = ObjectServer::s_instance.get();
    return server ? server->GetPlayGround() : nullptr;
}

// The match's computer-controlled unit nearest the hero on the ground plane among those `wanted`
// accepts; `visible` is set when one is found.
GameNPC* NearestNpc(bool& visible, const std::function<bool(const GameNPC&)>& wanted)
{
    GameNPC* nearest = nullptr;
    Hero* hero = ObjectMgr::FindHero();
    PlayGround* match = Match();
    if (!hero || !match)
        return nullptr;
    float best = 0;
    for (GameUnit* unit : match->m_unitList) {
        auto* npc = dynamic_cast<GameNPC*>(unit);
        if (!npc || !wanted(*npc))
            continue;
        const eng::core::vector3d<float> d = npc->GetPosition() - hero->GetPosition();
        // The squared distance is enough for comparing, and height is left out: a difference of
        // (3, 9, 4) gives 9 + 16 = 25.
        const float distance = d.X * d.X + d.Z * d.Z;
        // The first accepted unit is taken whatever its distance, so best needs no large starting
        // value. At equal distance the earlier unit stays.
        if (!nearest || distance < best) {
            nearest = npc;
            best = distance;
            // The flag is only ever raised, so a caller's starting value survives when nothing is
            // found.
            visible = true;
        }
    }
    return nearest;
}

bool InMatch()
{
    CGameSession* session = Session();
    return session && session->IsCurUserInGame();
}

// The pause is a request to the server. Checking m_paused first makes it harmless to call this on
// each update.
void PauseMatch()
{
    PlayGround* match = Match();
    if (match && !match->m_paused)
        if (CGameSession* session = Session())
            session->SendPauseGame(1);
}

std::string TuitionText(uint32_t id)
{
    std::string text;
    CDbStringMgr<String_Tuition>::GetUtf8String(int(id), text, DatabaseMgr::m_curLang.load(), false);
    return text;
}

// Keeps empty pieces and returns at least one, so callers may read element 0 even for an empty
// text.
std::vector<std::string> Split(const std::string& text, char by)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(by, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return parts;
}

// Goes from the world to screen pixels and then to movie coordinates, the space in which tips and
// animations are placed.
eng::core::vector2d<float> ProjectToMovie(const eng::core::vector3d<float>& at)
{
    eng::core::vector2d<float> screen;
    Get2DPointFrom3DPosition(at, screen);
    return {ScnXToSwfX(screen.X), ScnYToSwfY(screen.Y)};
}

} // namespace

// The living fish of the highest level in the match other than the focus hero (players and
// computer-controlled creatures, not item fish), the nearest to the focus hero on the ground
// plane among those of that level; null when there is none.
GameUnit* TuitionParser::GetHighestLevelFish()
{
    PlayGround* match = Match();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    GameUnit* focus = objects ? static_cast<GameUnit*>(objects->GetFocusHero()) : nullptr;
    if (!match)
        return nullptr;
    GameUnit* best = nullptr;
    float bestDistance = 0;
    for (GameUnit* unit : match->m_unitList) {
        if (!unit || unit == focus || unit->m_bDead || unit->IsInFakeDeath())
            continue;
        const uint32_t type = unit->GetUInt32Value(0);
        // An NPC counts only with m_isAI set, which leaves out item units.
        if (!IsKindOf(type, KIND_PLAYER) && !(IsKindOf(type, KIND_NPC) && unit->m_isAI))
            continue;
        // Without a focus hero each distance stays 0, so the first unit of the highest level wins.
        float distance = 0;
        if (focus) {
            const eng::core::vector3d<float> d = unit->GetPosition() - focus->GetPosition();
            distance = d.X * d.X + d.Z * d.Z;
        }
        // Level decides before distance. Of a level 5 at 100, a level 7 at 400 and a level 7 at
        // 225, the last is returned.
        if (!best || unit->GetLevel() > best->GetLevel() ||
            (unit->GetLevel() == best->GetLevel() && distance < bestDistance)) {
            best = unit;
            bestDistance = distance;
        }
    }
    return best;
}

// Must run before the chain is searched. The list holds pointers to the rows; the const_cast is
// needed because depth, flags and condition results are written into them.
void TuitionParser::InitTuitionList()
{
    m_tuitionList.clear();
    m_curStep = nullptr;
    CTableCache<Tuition>* table = DatabaseMgr::GetTable<Tuition>(true, false, false);
    if (!table)
        return;
    for (auto [id, row] : table->Rows())
        m_tuitionList.push_back(const_cast<Tuition*>(&row));
}

// Null for an unknown id. JumpTo and FinishStep rely on that when a link leads nowhere.
Tuition* TuitionParser::FindRow(int id) const
{
    for (Tuition* row : m_tuitionList)
        if (row && int(row->m_id) == id)
            return row;
    return nullptr;
}

// Returns the number of steps in the longest chain, and clears the delays so that a restarted
// tutorial does not inherit time already waited.
int TuitionParser::FindFirstTuitionAndSumStep()
{
    m_triggerDelay = m_completeDelay = m_completeWait = 0;
    int count = 0;
    SortTuitionTree(count);
    return count;
}

// Walks the links backwards: it finds the rows that lead to nextId, gives them a depth one
// greater, then does the same for each of them. For 10 -> 11 -> 12 -> 0 the call with 0 gives row
// 12 depth 1, row 11 depth 2 and row 10 depth 3.
void TuitionParser::PreSort(int nextId, std::vector<st_tu_id_data>& seen)
{
    // The end marker 0 is not in the list on the first call, so the last steps get depth 1.
    int parentDepth = 0;
    for (const st_tu_id_data& entry : seen)
        if (entry.id == nextId) {
            parentDepth = entry.depth;
            break;
        }
    std::vector<int> found;
    for (Tuition* row : m_tuitionList) {
        if (!row || row->m_nextId != nextId || row->m_tuitionType != m_tuitionType)
            continue;
        const int id = int(row->m_id);
        const bool known = std::any_of(seen.begin(), seen.end(), [id](const st_tu_id_data& e) { return e.id == id; });
        // Skipping rows already seen is what ends the recursion when links form a loop.
        if (known)
            continue;
        // Update later turns this depth into the step number, so it is kept in the row.
        row->m_depth = parentDepth + 1;
        seen.push_back({id, row->m_depth});
        found.push_back(id);
    }
    for (int id : found)
        PreSort(id, seen);
}

// The row farthest from the end is the first step, and its depth is the step count. Where several
// share the greatest depth, the one found last is taken because of the >=.
void TuitionParser::SortTuitionTree(int& stepCount)
{
    std::vector<st_tu_id_data> seen;
    PreSort(0, seen);
    st_tu_id_data first;
    for (const st_tu_id_data& entry : seen)
        if (entry.depth >= first.depth)
            first = entry;
    m_curStepId = m_firstStepId = first.id;
    m_curStepIndex = 0;
    m_curStep = first.id ? FindRow(first.id) : nullptr;
    m_stepCount = first.depth;
    stepCount = m_stepCount;
}

// Forgets the events gathered so far, so that what triggered a step cannot also complete it. The
// empty value for kinds and types is -1 because 0 is a real one. m_attrEnhanced and m_enhancedAttr
// are not touched here; the condition parsers clear them for the rows that use them.
void TuitionParser::ResetStepInputs()
{
    m_unitAddedKind = m_bumpedKind = m_eatenKind = m_eatenLevel = -1;
    m_gotItemType = m_itemHitType = m_usedItemType = -1;
    m_levelChanged = false;
    m_selectedFish = nullptr;
    m_clickedCh = nullptr;
    m_gotItemNum = m_itemHitNum = m_tipPage = m_completeWait = 0;
    m_eatenCreatureId = m_eatenCreatureNum = 0;
    // Clearing the copy makes the next Update see a nonzero HUD target as changed and report it
    // again.
    for (int32_t& v : m_hudTarget)
        v = 0;
    // The starting point for score conditions that count from the beginning of the step.
    m_scoreAtStepStart = g_hero_newest_score;
}

void TuitionParser::ResetDataValue() { ResetStepInputs(); }

void TuitionParser::ForgetClick()
{
    m_clickedCh = nullptr;
    m_clickCursor.x = 0;
    m_clickCursor.y = 0;
}

// Lets an action kind serve as a switch on the row, whether or not the action table does anything
// for it. The row must not be null.
bool TuitionParser::HasAction(const Tuition* row, int kind) const
{
    for (int i = 0; i < row->ActionCount(); ++i)
        if (row->m_actionType[i] == kind)
            return true;
    return false;
}

// Returns the position of the first condition of this kind, or -1. The position is also the index
// into the row's parameter arrays, for the same side (trigger or completion) that was asked for.
int TuitionParser::FindCondition(const Tuition* row, bool completion, int kind) const
{
    const int count = completion ? row->CompleteCount() : row->TriggerCount();
    const int32_t* kinds = completion ? row->m_completeType : row->m_triggerType;
    for (int i = 0; i < count; ++i)
        if (kinds[i] == kind)
            return i;
    return -1;
}

void TuitionParser::SetResponseValid(bool valid)
{
    ui::Tutorial().StepValid(m_curStepIndex, valid);
}

// Moves to another step without the log entry and screen changes of FinishStep. m_curStepIndex
// keeps its old value until the next Update.
void TuitionParser::JumpTo(int stepId)
{
    Tuition* from = m_curStep;
    m_curStepId = stepId;
    m_curStep = FindRow(stepId);
    if (m_curStep) {
        // The flags live in the row, so those from an earlier visit would let the step pass at
        // once.
        m_curStep->m_triggered = 0;
        m_curStep->m_completed = 0;
    }
    if (from)
        from->m_completed = 1;
    m_triggerDelay = m_completeDelay = m_completeWait = 0;
}

// Advances the current step by one tick of ms milliseconds. The early returns leave the step where
// it is, and the flags and timers in the parser let the next call pick up from there.
void TuitionParser::Update(int ms)
{
    // Only looks the row up; work on it starts with the next call.
    if (!m_curStep) {
        m_curStep = FindRow(m_curStepId);
        return;
    }
    Tuition* row = m_curStep;
    // Depth counts from the end and the index from the start: in a chain of three, depth 3 is
    // index 0 and depth 1 is index 2.
    m_curStepIndex = m_stepCount - row->m_depth;

    bool hudChanged = false;
    // Only type and text id are compared, so a target that differs in its parameters alone is not
    // seen as changed.
    if (row->m_hudTargetType != m_hudTarget[0] || int32_t(row->m_hudTargetTextId) != m_hudTarget[3]) {
        m_hudTarget[0] = row->m_hudTargetType;
        m_hudTarget[1] = row->m_hudTargetParam1;
        m_hudTarget[2] = row->m_hudTargetParam2;
        m_hudTarget[3] = int32_t(row->m_hudTargetTextId);
        hudChanged = true;
    }
    const int hudKind = row->m_hudTargetType;
    // Kinds 7 and 27, and kind 15 with a first parameter above 1, are reported on each update,
    // changed or not.
    if (hudChanged || hudKind == 7 || hudKind == 27 || (hudKind == 15 && row->m_hudTargetParam1 > 1)) {
        ui::Tutorial().TutorialTargetChanged();
    }

    if (!row->Triggered()) {
        ParserTriggerCondition(row, 0);
        // Cleared after the test, even when the trigger has just held, so the block below starts
        // with nothing shown and no action done.
        m_tipShown = m_actionsDone = m_animShown = m_maskShown = false;
    }
    // A second test rather than an else: a row that triggered a moment ago goes on in the same
    // call.
    if (row->Triggered()) {
        const int delay = FindCondition(row, false, 9);
        // With a delay of 500 and updates of 200 ms, the sum goes 200, 400, 600 over three waiting
        // calls, and the fourth goes on.
        if (delay >= 0 && m_triggerDelay < row->m_triggerParam2[delay]) {
            m_triggerDelay += ms;
            return;
        }
        SetResponseValid(true);
        ParserAction(row);
        const bool menuAction = HasAction(row, 29) || HasAction(row, 30);
        // The menu the step opened is still sliding in: its tip and test wait for it.
        if (menuAction && ui::Tutorial().HomeMenuSliding())
            return;
        ParserTip(row);
        if (!m_animShown) {
            // Set before ParseAnim, which lowers it again for targets that move, so these are
            // placed anew on each update. Setting it afterwards would freeze them.
            m_animShown = true;
            if (row->m_animType != 0) {
                eng::core::vector2d<float> pos, offset;
                fplayer::character* ch = nullptr;
                ParseAnim(row, pos, offset, &ch);
                ParseMask(row, pos, ch);
            }
        }
        if (!row->Completed()) {
            // Kind 36 is a least time before completion is tested at all. Its time is counted
            // apart from the kind 9 delay, which runs after completion.
            const int wait = FindCondition(row, true, 36);
            if (wait >= 0) {
                if (m_completeWait < row->m_completeParam2[wait]) {
                    m_completeWait += ms;
                    return;
                }
                ParserCompleteCondition(row, 0);
            } else if (!menuAction || !ui::Game().LobbyMenusUp() ||
                       (ui::World().HomeScreenShown() && !ui::Tutorial().HomeMenuSliding())) {
                ParserCompleteCondition(row, 0);
            } else {
                return;
            }
        }
        // A click is valid for the tests of one pass only. Left in place, it could answer a
        // condition on a later update.
        ForgetClick();
        if (row->Completed()) {
            // A row completed by any one of several conditions moves on without the closing delay.
            if (!(row->CompleteCount() >= 2 && HasAction(row, 24))) {
                const int after = FindCondition(row, true, 9);
                if (after >= 0 && m_completeDelay < row->m_completeParam2[after]) {
                    m_completeDelay += ms;
                    return;
                }
            }
            FinishStep(row);
        }
        return;
    }
    // The trigger does not hold yet. A kind 9 action then leads to another step instead of
    // waiting, and the first one listed is used.
    ForgetClick();
    for (int i = 0; i < row->ActionCount(); ++i)
        if (row->m_actionType[i] == 9) {
            JumpTo(std::atoi(row->m_actionParam[i].c_str()));
            break;
        }
    SetResponseValid(false);
}

// Logs the finished row, makes its successor current and then updates the screens. The parser's
// own state moves on even when another tutorial is on screen, but in that case the resume and
// next-step calls are left out.
void TuitionParser::FinishStep(Tuition* row)
{
    SendLogToServer(int(row->m_id));
    m_curStepId = row->m_nextId;
    m_curStep = FindRow(m_curStepId);
    if (m_curStep) {
        m_curStep->m_triggered = 0;
        m_curStep->m_completed = 0;
    }
    for (Tuition* next : m_tuitionList)
        if (next && next->m_tuitionType == m_tuitionType && int(next->m_id) == m_curStepId) {
            m_curStepIndex = m_stepCount - next->m_depth;
            break;
        }
    // A next id of 0 ends the chain; no row matches it, so the index is set past the last step by
    // hand.
    if (m_curStepId == 0)
        m_curStepIndex = m_stepCount;
    ITutorialScreens& screens = ui::Tutorial();
    screens.HideTutorialOverlay();
    if (!screens.IsCurrentTutorial(GetTuitionTypeByTEId(row->m_tuitionType)))
        return;
    // Resumes a match that a tip may have paused, unless action 27 asks to keep the pause for the
    // next step.
    if (!HasAction(row, 27))
        if (CGameSession* session = Session())
            session->SendPauseGame(0);
    // The screens take the step forward first, and the tutorial is closed after that when no step
    // is left.
    screens.NextTutorialStep();
    if (m_curStepId == 0)
        screens.FinishTutorial();
}

// Tests the trigger conditions and, when they hold, prepares the completion phase. All conditions
// are tested, even when the outcome is already clear, and each result is kept in the row for
// AddGetItemNum to read.
int TuitionParser::ParserTriggerCondition(Tuition* row, int)
{
    const int count = row->TriggerCount();
    bool triggered = true;
    if (count > 0) {
        bool any = false, all = true, tested = false;
        for (int j = 0; j < count; ++j) {
            row->m_triggerResult[j] = 0;
            const int kind = row->m_triggerType[j];
            // Delays are not conditions. A row with nothing but delays triggers at once, and
            // Update does the waiting.
            if (kind == 9 || kind == 36)
                continue;
            tested = true;
            row->m_triggerResult[j] = ParserCondition(kind, row->m_triggerParam1[j], row->m_triggerParam2[j], 0,
                                                      row->m_triggerName[j], row->m_triggerParam3[j], false) == 1;
            any = any || row->m_triggerResult[j];
            all = all && row->m_triggerResult[j];
        }
        // All conditions must hold unless the row lists at least two and has action 26. Results 1
        // and 0 therefore trigger only with that action. Delays count towards the two.
        triggered = !tested || ((count >= 2 && HasAction(row, 26)) ? any : all);
    }
    if (!triggered)
        return 0;
    row->m_triggered = 1;
    ResetStepInputs();
    m_responseChSet = false;
    m_triggerDelay = 0;
    // These two fields are outside ResetStepInputs and are cleared only for rows that test them,
    // so an enhancement made earlier does not carry over into the completion test.
    for (int j = 0; j < count; ++j) {
        if (row->m_triggerType[j] == 34)
            m_enhancedAttr = -1;
        if (row->m_triggerType[j] == 32)
            m_attrEnhanced = false;
    }
    return 1;
}

// Turns tip pages and tests the completion conditions, in which action 24 plays the part that
// action 26 plays for triggers. While pages are left the conditions are not tested and their
// results stay 0.
int TuitionParser::ParserCompleteCondition(Tuition* row, int)
{
    const int count = row->CompleteCount();
    for (int j = 0; j < 5; ++j)
        row->m_completeResult[j] = 0;
    bool any = false, all = true, tested = false;
    // Taken before the page is turned, so the click that brings up the last page cannot also
    // complete the step. With three pages, two clicks lead to the last one and conditions are
    // tested from the next call.
    const bool pagesLeft = m_tipPage < row->TipPageCount() - 1;
    if (pagesLeft && m_clickedCh) {
        ++m_tipPage;
        // Makes ParserTip show the new page on the next update.
        m_tipShown = false;
    }
    for (int j = 0; j < count; ++j) {
        const int kind = row->m_completeType[j];
        if (kind == 9 || kind == 36)
            continue;
        tested = true;
        if (!pagesLeft)
            row->m_completeResult[j] = ParserCondition(kind, row->m_completeParam1[j], row->m_completeParam2[j], 0,
                                                       row->m_completeName[j], row->m_completeParam3[j], true) == 1;
        any = any || row->m_completeResult[j];
        all = all && row->m_completeResult[j];
    }
    // Pages hold a row back only while it has conditions to test.
    const bool completed = !tested || (!pagesLeft && ((count >= 2 && HasAction(row, 24)) ? any : all));
    if (!completed)
        return 0;
    row->m_completed = 1;
    // Also sets the tip page and the completion wait back to 0 for the next row.
    ResetStepInputs();
    m_completeDelay = 0;
    for (int j = 0; j < count; ++j) {
        if (row->m_completeType[j] == 34)
            m_enhancedAttr = -1;
        if (row->m_completeType[j] == 32)
            m_attrEnhanced = false;
    }
    return 1;
}

void TuitionParser::ParserTip(const Tuition* row)
{
    if (m_tipShown)
        return;
    // Raised first; the branches for tips that follow a unit or item lower it again, so those are
    // placed anew on each update.
    m_tipShown = true;
    ITutorialScreens& screens = ui::Tutorial();
    // Type 2 is a box of three texts and pauses a running match in any case. Type 0 is the paged
    // bubble handled below, which pauses only when the row says so.
    if (row->m_tipType == 2) {
        if (screens.HasTutorialOverlay())
            screens.ShowTipBox(TuitionText(row->m_tipBoxTextId[0]), TuitionText(row->m_tipBoxTextId[1]),
                               TuitionText(row->m_tipBoxTextId[2]));
        if (InMatch())
            PauseMatch();
        return;
    }
    if (row->m_tipType != 0)
        return;
    const int page = m_tipPage;
    if (page >= row->TipPageCount())
        return;
    const std::string text = TuitionText(row->m_tipTextId[page]);
    const uint32_t mode = row->m_tipPosType[page];
    eng::core::vector2d<float> anchor;
    // The position type chooses the anchor: 0 the focus hero, 1 the highest-level fish, 2 a named
    // character, 3 an item. Other types keep the default anchor.
    if (mode == 3) {
        bool visible = false;
        GameNPC* item = GetItem(row->m_tipParam[page], visible);
        // With no such item in the match, the screen origin serves as the anchor until one turns
        // up.
        anchor = item ? ProjectToMovie(item->GetPosition()) : eng::core::vector2d<float>(ScnXToSwfX(0), ScnYToSwfY(0));
        m_tipShown = false;
    } else if (mode == 2) {
        fplayer::character* ch = GetSwfByName(row->m_tipTarget[page]);
        anchor = ch ? screens.CentreOf(ch) : eng::core::vector2d<float>();
    } else if (mode == 0 || mode == 1) {
        ObjectMgr* objects = ObjectMgr::s_instance.get();
        GameUnit* unit = nullptr;
        if (mode == 0 && objects)
            unit = objects->GetFocusHero();
        else if (mode == 1)
            unit = GetHighestLevelFish();
        if (unit)
            anchor = ProjectToMovie(unit->GetPosition());
        m_tipShown = false;
    }
    if (screens.HasTutorialOverlay()) {
        const bool catchButton = row->m_tipCatchBtn != 0;
        const char* sound = row->m_tipSound.empty() ? nullptr : row->m_tipSound.c_str();
        // Types 4 to 6 become variants 0 to 2 of the fish bubble. Its delay is -1 when the row has
        // a kind 16 completion condition or an animation, otherwise the kind 36 wait, or 0 without
        // one.
        if (mode >= 4 && mode <= 6) {
            int delay = 0;
            const int wait = FindCondition(row, true, 36);
            if (FindCondition(row, true, 16) >= 0 || row->m_animType != 0)
                delay = -1;
            else if (wait >= 0)
                delay = row->m_completeParam2[wait];
            screens.ShowFishBubble(text, catchButton, sound, row->m_tipParam[page], int(mode) - 4, delay);
        } else {
            screens.ShowTipBubble(text, catchButton, sound, row->m_tipDir[page],
                                  {float(row->m_tipX[page]) + anchor.X, float(row->m_tipY[page]) + anchor.Y});
        }
    }
    if (InMatch() && row->m_pauseOnTip == 1)
        PauseMatch();
}

// Finds the point for the row's target and draws an arrow or animation there. The position and,
// for targets on screen, the character go back to Update, which passes them to ParseMask.
void TuitionParser::ParseAnim(const Tuition* row, eng::core::vector2d<float>& pos,
                              eng::core::vector2d<float>& offset, fplayer::character** ch)
{
    // The part before the bar describes the pointer and the part after it the mask.
    // "IGM.a,10,5|1,8,8" points at IGM.a with offset (10,5) and leaves "1,8,8" to ParseMask.
    const std::vector<std::string> halves = Split(row->m_animTarget, '|');
    const std::vector<std::string> parts = Split(halves[0], ',');
    const int kind = int(row->m_animType);
    const uint32_t target = row->m_animTargetType;
    ITutorialScreens& screens = ui::Tutorial();
    GameUnit* unit = nullptr;
    bool visible = true;
    float angle = 0;
    if (target == 3) {
        fplayer::character* named = GetSwfByName(parts[0]);
        if (parts.size() >= 3)
            offset = {float(std::atoi(parts[1].c_str())), float(std::atoi(parts[2].c_str()))};
        pos = named ? screens.CentreOf(named) : eng::core::vector2d<float>();
        if (ch)
            *ch = named;
    } else if (target == 4) {
        // Asks the screens for a position first; numbers in the text then replace it.
        screens.AnimPosition(kind - 2, pos);
        if (parts.size() >= 2)
            pos = {float(std::atof(parts[0].c_str())), float(std::atof(parts[1].c_str()))};
        if (parts.size() >= 4)
            offset = {float(std::atof(parts[2].c_str())), float(std::atof(parts[3].c_str()))};
    } else if (IsListCellTarget(target)) {
        fplayer::character* cell = GetListCell(target, std::atoi(parts[0].c_str()));
        if (parts.size() >= 3)
            offset = {float(std::atoi(parts[1].c_str())), float(std::atoi(parts[2].c_str()))};
        // Offsets for list cells are doubled: "3,10,5" means key 3 and offset (20,10).
        offset = offset * 2.0f;
        // A cell that is not found puts the pointer at (-500, -500), and the search is repeated on
        // the next update because m_animShown is lowered below.
        pos = cell ? screens.CentreOf(cell) : eng::core::vector2d<float>(-500, -500);
        if (ch)
            *ch = cell;
        m_animShown = false;
    } else if (target <= 2 || target == 9 || target == 11 || target == 12) {
        const int v = std::atoi(parts[0].c_str());
        if (parts.size() >= 3 && target != 9 && target != 12)
            offset = {float(std::atoi(parts[1].c_str())), float(std::atoi(parts[2].c_str()))};
        // Targets 9 and 12 need no id, so their offset starts at the first number rather than the
        // second.
        if ((target == 9 || target == 12) && parts.size() >= 2)
            offset = {float(std::atoi(parts[0].c_str())), float(std::atoi(parts[1].c_str()))};
        PlayGround* match = Match();
        // Once the match is over, units are no longer looked up, except for target 0 and rows of
        // type 189.
        const bool over = row->m_tuitionType != 189 && target != 0 && match && match->m_gameOver;
        Hero* hero = ObjectMgr::FindHero();
        if (!over) {
            if (target == 0)
                unit = hero;
            else if (target == 1 && hero)
                unit = hero->FindNpcByLevel(v, visible);
            else if (target == 2)
                unit = GetItem(v, visible);
            else if (target == 11)
                unit = GetFish(v, visible);
            else if (Aquarium* tank = Aquarium::s_instance.get())
                unit = target == 9 ? tank->GetTrophyPodiumNpc3D() : tank->GetRingBottleNpc3D();
        }
        // Units move, so the pointer is worked out again on each update.
        m_animShown = false;
        if (unit)
            pos = unit->GetScreenPos(4.0f, angle);
        else
            screens.HideArrows();
        // In a match with nothing to point at, the arrows have just been hidden and nothing is
        // drawn.
        if (!unit && InMatch())
            return;
        pos = {ScnXToSwfX(pos.X), ScnYToSwfY(pos.Y)};
    }
    // Outside a match, targets 0 to 2 are drawn by the aquarium at the end of the method; the rest
    // use the tutorial overlay and the HUD.
    if (InMatch() || target > 2) {
        if (!screens.HasTutorialOverlay())
            return;
        if (kind == 1) {
            int dir = 3;
            eng::core::vector2d<float> at = pos;
            // An arrow to a visible target gets its direction and place from the screens, and the
            // row's offset is dropped. Otherwise the edge angle gives the direction and may mirror
            // the offset.
            if (visible) {
                screens.ArrowTowards(dir, at, pos);
                offset = {};
            } else {
                dir = ArrowDirectionForEdge(angle, offset);
            }
            ui::Hud().ShowLessonArrow(dir, at, offset);
        } else if (kind >= 2) {
            ui::Hud().ShowLessonAnim(kind - 2, pos + offset);
        }
        return;
    }
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->DrawAnimOnFish(kind - 2, offset, pos, row->m_tuitionType == 189 || target == 0, 0);
}

// Type 1 shows a tip box and pauses the match; type 2 leaves an opening around the target, passed
// on both as a character, which may be null, and as a fixed position.
void TuitionParser::ParseMask(const Tuition* row, eng::core::vector2d<float> pos, fplayer::character* ch)
{
    if (m_maskShown)
        return;
    m_maskShown = true;
    if (row->m_maskType == 1) {
        if (ui::Tutorial().HasTutorialOverlay())
            ui::Tutorial().ShowAnimTipBox(TuitionText(row->m_animTipTextId));
        PauseMatch();
        return;
    }
    if (row->m_maskType != 2)
        return;
    const uint32_t target = row->m_animTargetType;
    // For targets that are units the mask has to follow, so it is drawn again on each update.
    if (target <= 2 || target == 9 || target == 11 || target == 12)
        m_maskShown = false;
    const std::vector<std::string> halves = Split(row->m_animTarget, '|');
    ui::TutorialArea area;
    area.scale = {5, 5};
    area.fixedPos = pos;
    // The mask half reads as shape, scale x, scale y, offset x, offset y. "1,8,6,0,-10" is a
    // circle of scale (8,6) moved by (0,-10). Without scale numbers the scale stays (5,5).
    if (halves.size() >= 2) {
        const std::vector<std::string> nums = Split(halves[1], ',');
        area.circle = std::atoi(nums[0].c_str()) == 1;
        if (nums.size() >= 3)
            area.scale = {float(std::atoi(nums[1].c_str())), float(std::atoi(nums[2].c_str()))};
        if (nums.size() >= 5)
            area.offset = {float(std::atoi(nums[3].c_str())), float(std::atoi(nums[4].c_str()))};
    }
    ui::Tutorial().MaskOn(GetTuitionTypeByTEId(m_tuitionType), ch, area);
}

// A name needs one of three menu prefixes before its first dot, and the full name, prefix
// included, is passed on. Names without a dot give null quietly, while an unknown prefix is
// logged. In both cases out is not written, so callers set it to null first.
fplayer::character* TuitionParser::GetSwfByName(const std::string& name, BaseMenu** out)
{
    const size_t dot = name.find('.');
    if (dot == std::string::npos)
        return nullptr;
    const std::string prefix = name.substr(0, dot);
    if (prefix != "IGM" && prefix != "LGM" && prefix != "CGM") {
        LOG_E("GetSwfByName: swf name error!");
        return nullptr;
    }
    return ui::Tutorial().FindInMenu(prefix, name.c_str(), out);
}

GameNPC* TuitionParser::GetItem(int itemType, bool& visible)
{
    return NearestNpc(visible, [itemType](const GameNPC& npc) { return !npc.m_isAI && npc.GetItemType() == itemType; });
}

GameUnit* TuitionParser::GetFish(int creatureId, bool& visible)
{
    return NearestNpc(visible, [creatureId](const GameNPC& npc) {
        // The prototype is tested before its id is read, and dead creatures are passed over.
        return !npc.m_bDead && npc.m_isAI && npc.GetProto() && int(npc.GetProto()->id) == creatureId;
    });
}

// Counts items for the phase the step is in: completion conditions once it has triggered, trigger
// conditions before that. The amount goes to the first unmet kind 7 condition for this type and is
// added once, even if several fit.
void TuitionParser::AddGetItemNum(int itemType, int n)
{
    const Tuition* row = m_curStep;
    if (!row)
        return;
    const bool completion = row->Triggered();
    const int count = completion ? row->CompleteCount() : row->TriggerCount();
    for (int j = 0; j < count; ++j) {
        const int kind = completion ? row->m_completeType[j] : row->m_triggerType[j];
        const int p1 = completion ? row->m_completeParam1[j] : row->m_triggerParam1[j];
        const int result = completion ? row->m_completeResult[j] : row->m_triggerResult[j];
        if (kind == 7 && p1 == itemType && result != 1) {
            m_gotItemNum += n;
            return;
        }
    }
}

void TuitionParser::UseItemHitTargetSuc(int itemType)
{
    const Tuition* row = m_curStep;
    if (!row)
        return;
    // Only completion conditions that ask for a number of hits count here; with a second parameter
    // of 0, ItemHit compares the type instead.
    for (int j = 0; j < row->CompleteCount(); ++j)
        if (row->m_completeType[j] == 8 && row->m_completeParam1[j] == itemType && row->m_completeParam2[j] >= 1 &&
            row->m_completeResult[j] != 1) {
            ++m_itemHitNum;
            return;
        }
}

int TuitionParser::IsSelectingFishStep() const { return m_curStep && FindCondition(m_curStep, true, 17) >= 0; }
int TuitionParser::IsActionHideAquaAllBtn() const { return m_curStep && HasAction(m_curStep, 29); }

// Static, so it can be asked before a parser exists; the answer is then 0. Entries are compared by
// mapped type, not by raw id.
int TuitionParser::HasTuitionLoad(int type)
{
    TuitionParser* parser = s_instance.get();
    if (!parser)
        return 0;
    for (int32_t id : parser->m_doneTuitions)
        if (GetTuitionTypeByTEId(id) == type)
            return 1;
    return 0;
}

void TuitionParser::SendLogToServer(int stepId)
{
    CGameSession* session = Session();
    // Without a done list loaded for the current user there is no telling whether this tutorial is
    // a repeat, so nothing is logged.
    if (!session || !m_doneListLoaded || !(m_doneListUser == CurrentUserId()))
        return;
    if (HasTuitionLoad(GetTuitionTypeByTEId(m_tuitionType)))
        return;
    // Step ids are shifted by 2000 in the log, so step 35 is sent as 2035.
    session->SendActionLog(uint32_t(stepId + 2000));
}

// Replaces the whole list and notes whose it is, so that after a change of user SendLogToServer
// does not go by the old one.
void TuitionParser::SetDoneTuitions(const std::vector<int32_t>& done, const _UserId& user)
{
    m_doneTuitions = done;
    m_doneListLoaded = true;
    m_doneListUser = user;
}
