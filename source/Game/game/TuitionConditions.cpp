// The conditions a tutorial step waits for, one small function per kind.
#include "Game/game/TuitionParser.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/DeviceInfo.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/TuitionRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/Quest/GameTask.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/game/TuitionTypes.h"
#include "Game/ui/ITutorialScreens.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "fplayer/src/fplayer/character.h"

#include <array>
#include <cstdint>

// Holds one test per condition kind, picked by position from Table(). A test returns 1 when it
// holds. Some tests also use up the event they look at, so running one twice is not the same as
// running it once.
struct ParserConditions {
    struct Args {
        int p1, p2, p3;
        const std::string& name;
        bool completion;
    };
    using Fn = int (*)(TuitionParser&, const Args&);

    static PlayGround* Match()
    {
        ObjectServer* server = ObjectServer::s_instance.get();
        return server ? server->GetPlayGround() : nullptr;
    }
    static const GameRoomUser* User()
    {
        Game* game = Game::s_instance.get();
        return game ? game->GetCurUser() : nullptr;
    }
    // Drops the click as soon as a named condition holds, so one click cannot satisfy two
    // conditions of the same row. The conditions are tested in row order, and the first that holds
    // takes it.
    static int Consume(TuitionParser& p, bool holds)
    {
        if (holds)
            p.ForgetClick();
        return holds ? 1 : 0;
    }

    static int Never(TuitionParser&, const Args&) { return 0; }
    static int Always(TuitionParser&, const Args&) { return 1; }
    // p2 is the task id and p1 the state wanted, nonzero for completed or finished. A task that no
    // group contains gives 0 for either value of p1.
    static int Task(TuitionParser&, const Args& a)
    {
        Game* game = Game::s_instance.get();
        if (!game)
            return 0;
        for (const GameTask& group : game->m_newbieTaskGroup) {
            if (!group.IsContainTask(unsigned(a.p2)))
                continue;
            const bool done = group.TaskCompleted(unsigned(a.p2)) || group.TaskFinished(unsigned(a.p2));
            if (done == (a.p1 != 0))
                return 1;
        }
        return 0;
    }
    // Reads the completed flag kept in the rows, so p2 may name a row outside the current chain.
    static int RowCompleted(TuitionParser& p, const Args& a)
    {
        for (const Tuition* row : p.m_tuitionList)
            if (row && int(row->m_id) == a.p2 && row->Completed())
                return 1;
        return 0;
    }
    // m_unitAddedKind is -1 for nothing, 0 or 1 for a unit, and an item type plus 2 for an item.
    // p1 of 0 or 1 asks for that kind and 2 for either. Other values of p1 are creature ids,
    // looked up in the match and compared with level p2.
    static int UnitAdded(TuitionParser& p, const Args& a)
    {
        if (a.p1 == 2)
            return p.m_unitAddedKind == 0 || p.m_unitAddedKind == 1;
        if (a.p1 == 1 || a.p1 == 0)
            return p.m_unitAddedKind == a.p1;
        bool visible = false;
        GameUnit* fish = p.GetFish(a.p1, visible);
        return fish && fish->GetLevel() == a.p2;
    }
    // p1 of 2 accepts either kind and p2 above 5 accepts any level, so (2, 6) holds for whatever
    // was eaten. The check for a negative kind keeps the reset value -1 from passing.
    static int Eaten(TuitionParser& p, const Args& a)
    {
        return p.m_eatenKind >= 0 && (a.p1 == 2 || a.p1 == p.m_eatenKind) && (a.p2 > 5 || a.p2 == p.m_eatenLevel);
    }
    static int Bumped(TuitionParser& p, const Args& a)
    {
        return p.m_bumpedKind >= 0 && (a.p1 == 2 || a.p1 == p.m_bumpedKind);
    }
    static int ItemAdded(TuitionParser& p, const Args& a)
    {
        // Undoes the shift by 2 that keeps items apart from units: a stored 5 matches p2 = 3. With
        // p1 of -1 any item will do.
        return a.p1 == -1 ? p.m_unitAddedKind > 1 : p.m_unitAddedKind - 2 == a.p2;
    }
    // p1 of -1 accepts any item. With p2 set, the count decides; AddGetItemNum raises it for the
    // item type that a still unmet kind 7 condition names, so the type is not compared again here.
    static int ItemGot(TuitionParser& p, const Args& a)
    {
        if (a.p1 == -1)
            return p.m_gotItemType > -1;
        if (a.p2 != 0)
            return p.m_gotItemNum >= a.p2;
        return p.m_gotItemType == a.p1 || p.m_gotItemNum > 0;
    }
    // Works like ItemGot, but the count comes from UseItemHitTargetSuc. With p2 of 0 the last hit
    // must be of type p1.
    static int ItemHit(TuitionParser& p, const Args& a)
    {
        if (a.p1 == -1)
            return p.m_itemHitType > -1;
        if (a.p2 != 0)
            return p.m_itemHitNum >= a.p2;
        return p.m_itemHitType == a.p1;
    }
    static int LevelChanged(TuitionParser& p, const Args& a)
    {
        Hero* hero = ObjectMgr::FindHero();
        Game* game = Game::s_instance.get();
        // The level must equal p2 exactly, and the change must have come since the step inputs
        // were last reset; a hero already at that level does not pass.
        return hero && game && !IsGameObserver() && p.m_levelChanged && hero->GetLevel() == a.p2;
    }
    static int UserLevel(TuitionParser&, const Args& a)
    {
        const GameRoomUser* user = User();
        if (!user)
            return 0;
        // The comparison is unsigned, so a negative p2 becomes a huge level. p1 of 0 turns the
        // test round and holds while the user is below p2; without a user neither form holds.
        const bool reached = unsigned(user->m_level) >= unsigned(a.p2);
        return a.p1 != 0 ? reached : !reached;
    }
    static int Named(TuitionParser& p, const Args& a) { return p.NamedCondition(12, a.p1, a.p2, a.name, a.p3, a.completion); }
    static int NamedResponse(TuitionParser& p, const Args& a)
    {
        return p.NamedCondition(16, a.p1, a.p2, a.name, a.p3, a.completion);
    }
    // Requires a match that has begun. p2 limits it to one game mode, with 0 for any. p1 of 0
    // ignores the pause, 1 wants the match paused and other values want it running.
    static int InMatch(TuitionParser&, const Args& a)
    {
        CGameSession* session = CGameSession::s_instance.get();
        PlayGround* match = Match();
        Game* game = Game::s_instance.get();
        if (!session || !session->IsCurUserInGame() || !match || !match->m_matchBegun)
            return 0;
        if (a.p2 != 0 && (!game || game->GetGameModeID() != a.p2))
            return 0;
        return a.p1 == 0 || (a.p1 == 1 ? match->m_paused : !match->m_paused);
    }
    static int ItemInMatch(TuitionParser&, const Args& a)
    {
        PlayGround* match = Match();
        if (!match)
            return 0;
        // Units with m_isAI unset are the ones read as items here; the cast also skips null
        // entries.
        for (GameUnit* unit : match->m_unitList)
            if (auto* npc = dynamic_cast<GameNPC*>(unit); npc && !npc->m_isAI && npc->GetItemType() == a.p1)
                return 1;
        return 0;
    }
    // p1 of 2 counts from the score at the last input reset: with 120 then and p2 = 50, it holds
    // from 170. p1 of 0 holds while the score is below p2, and other values compare with p2
    // directly.
    static int Score(TuitionParser& p, const Args& a)
    {
        if (a.p1 == 2)
            return g_hero_newest_score >= a.p2 + p.m_scoreAtStepStart;
        if (a.p1 == 0)
            return g_hero_newest_score < a.p2;
        return g_hero_newest_score >= a.p2;
    }
    static int FishSelected(TuitionParser& p, const Args&)
    {
        if (!p.m_selectedFish)
            return 0;
        // The selection is used up, so the next step needs a new one.
        p.m_selectedFish = nullptr;
        return 1;
    }
    // p2 of -1 stands for the tutorial now running. Both sides go through GetTuitionTypeByTEId, so
    // different ids of one type count as the same. p1 of 0 asks for the type to be absent.
    static int DoneList(TuitionParser& p, const Args& a)
    {
        const int type = a.p2 == -1 ? p.m_tuitionType : a.p2;
        bool found = false;
        for (int32_t id : p.m_doneTuitions)
            found = found || GetTuitionTypeByTEId(id) == GetTuitionTypeByTEId(type);
        return found == (a.p1 != 0);
    }
    static int TutorialFinished(TuitionParser&, const Args& a)
    {
        return a.p1 <= 39 && ui::Tutorial().TutorialDone(a.p1);
    }
    // p2 of -1 accepts any item in the bag. With p1 of 0 the test holds when nothing fits, which
    // includes having no Game at all.
    static int OwnsItemOfTab(TuitionParser&, const Args& a)
    {
        Game* game = Game::s_instance.get();
        bool found = false;
        if (game)
            for (const GameRoomUserItem* entry : game->m_bagItems) {
                if (!entry || !entry->m_item)
                    continue;
                if (a.p2 == -1 || ui::Tutorial().StoreTabOf(entry->m_item->GetProto()) == a.p2) {
                    found = true;
                    break;
                }
            }
        return found == (a.p1 != 0);
    }
    // Without a match begun is 0, so the whole clock reading is compared with p2.
    static int SinceMatchBegun(TuitionParser&, const Args& a)
    {
        PlayGround* match = Match();
        const uint32_t begun = match ? uint32_t(match->m_timeBegun) : 0;
        return MatchClockNow() - begun >= uint32_t(a.p2);
    }
    static int MenuIceBroken(TuitionParser& p, const Args& a)
    {
        if (!ui::World().HomeScreenShown())
            return 0;
        return ui::Tutorial().HomeIceBroken(p.GetSwfByName(a.name));
    }
    static int LotteryPrizeClosed(TuitionParser&, const Args&)
    {
        return ui::Tutorial().LotteryPrizeClosed();
    }
    // p1 of 0 asks for an iPad, and any other value for a different device.
    static int Device(TuitionParser&, const Args& a) { return IsDevice_iPad() == (a.p1 == 0); }
    static int ItemUsed(TuitionParser& p, const Args& a)
    {
        return a.p1 == -1 ? p.m_usedItemType != -1 : p.m_usedItemType == a.p1;
    }
    // p2 of 2 asks for sprinting, 1 for moving, and other values for standing still. Without a
    // hero even standing still does not hold.
    static int HeroMoving(TuitionParser&, const Args& a)
    {
        Hero* hero = ObjectMgr::FindHero();
        if (!hero)
            return 0;
        if (a.p2 == 2)
            return hero->m_sprintOn;
        return hero->IsMoving() == (a.p2 == 1);
    }
    static int ControlScheme(TuitionParser&, const Args& a)
    {
        Hero* hero = ObjectMgr::FindHero();
        return hero && hero->GetMoveCtrlSolution() == a.p1;
    }
    // The test does the counting itself. With p1 = 7 and p2 = 2, the first creature 7 raises the
    // count to 1 and its id is cleared so that it is not counted again on the next update; the
    // second makes it 2 and the test holds.
    static int CreatureEaten(TuitionParser& p, const Args& a)
    {
        if (a.p1 != 0 && p.m_eatenCreatureId != a.p1)
            return 0;
        p.m_eatenCreatureId = 0;
        ++p.m_eatenCreatureNum;
        ui::Tutorial().TutorialTargetChanged();
        return p.m_eatenCreatureNum >= a.p2;
    }
    static int MatchOver(TuitionParser&, const Args&)
    {
        PlayGround* match = Match();
        return match && match->m_gameOver;
    }
    static int HeroDead(TuitionParser&, const Args& a)
    {
        Hero* hero = ObjectMgr::FindHero();
        // p1 of 0 asks for a dead hero, other values for a living one.
        return hero && hero->m_bDead == (a.p1 == 0);
    }
    static int ShopArticle(TuitionParser& p, const Args& a) { return p.m_shopArticleId == a.p2; }
    static int ShopTab(TuitionParser& p, const Args& a) { return (a.p1 == 1 ? p.m_shopTab : p.m_chestTab) == a.p2; }
    static int Podium(TuitionParser&, const Args&)
    {
        Aquarium* tank = Aquarium::s_instance.get();
        GameUnit* podium = tank ? tank->GetTrophyPodiumNpc3D() : nullptr;
        return podium && podium->IsVisible();
    }
    // ResetStepInputs leaves this flag alone. It is lowered when a row that lists kind 32 triggers
    // or completes.
    static int AttrEnhanced(TuitionParser& p, const Args& a) { return p.m_attrEnhanced == (a.p1 != 0); }
    // p1 of 1 asks for the first unfinished task to be done and rewarded, and also holds when no
    // such task is left. With p1 of 0, p2 chooses: 0 for not done, 1 for done with the reward
    // waiting, -1 for either of these.
    static int NewcomerTask(TuitionParser&, const Args& a)
    {
        Game* game = Game::s_instance.get();
        const AchievementRecord* task = game ? game->GetFirstUnFinishedNewcomerTask() : nullptr;
        if (!task)
            return a.p1 == 1;
        const bool done = task->Completed(), taken = task->RewardTaken();
        if (a.p1 == 1)
            return done && taken;
        if (a.p1 != 0)
            return 0;
        if (a.p2 == 0)
            return !done;
        if (a.p2 == 1)
            return done && !taken;
        if (a.p2 == -1)
            return !done || !taken;
        return 0;
    }
    static int EnhancedAttr(TuitionParser& p, const Args& a)
    {
        // -1 means no attribute has been enhanced, so p2 of -1 accepts any real one.
        return p.m_enhancedAttr == a.p1 || (a.p2 == -1 && p.m_enhancedAttr > -1);
    }
    static int SelectedAttr(TuitionParser& p, const Args& a) { return p.m_selectedAttr == a.p2; }

    // The position in the array is the condition kind stored in the rows, so entries must not be
    // moved. Kinds 9 and 36 are delays that Update times and the parser skips; Never stands in
    // their places.
    static const std::array<Fn, 40>& Table()
    {
        static const std::array<Fn, 40> table = {
            Always,      Task,         RowCompleted, UnitAdded,     Eaten,        Bumped,      ItemAdded,
            ItemGot,     ItemHit,      Never,        LevelChanged,  UserLevel,    Named,       InMatch,
            ItemInMatch, Score,        NamedResponse, FishSelected, DoneList,     TutorialFinished,
            OwnsItemOfTab, Device,     ItemUsed,     HeroMoving,    ControlScheme, CreatureEaten, MatchOver,
            SinceMatchBegun, HeroDead, ShopArticle,  ShopTab,       Podium,       AttrEnhanced, NewcomerTask,
            EnhancedAttr, SelectedAttr, Never,       Never,         MenuIceBroken, LotteryPrizeClosed};
        return table;
    }
};

// Returns 0 for a kind outside the table, so a row that needs all its conditions keeps waiting on
// it. The unnamed fourth argument is not used.
int TuitionParser::ParserCondition(int kind, int p1, int p2, int, const std::string& name, int p3, bool completion)
{
    if (kind < 0 || kind >= 40)
        return 0;
    return ParserConditions::Table()[size_t(kind)](*this, {p1, p2, p3, name, completion});
}

// A click counts when it was recorded on this very character or when its cursor position lies on
// it. In both cases a click must have been recorded first.
bool TuitionParser::ClickOn(fplayer::character* ch) const
{
    return m_clickedCh && ch && (m_clickedCh == ch || ui::Tutorial().CursorOn(ch, m_clickCursor));
}

// p3 chooses the test on the named character: 1 for clicked, 2 for visible, 3 for hidden. For kind
// 16, p1 and p2 are the scale of the response area.
int TuitionParser::NamedCondition(int kind, int p1, int p2, const std::string& name, int p3, bool completion)
{
    // Must come before the lookup: this word has no menu prefix, so GetSwfByName would return null
    // for it.
    if (name == "anybtn")
        return ParserConditions::Consume(*this, m_clickedCh != nullptr);
    BaseMenu* menu = nullptr;
    fplayer::character* ch = GetSwfByName(name, &menu);
    // Conditions are tested on each update, so the flag keeps the area from being registered over
    // and over. ParserTriggerCondition lowers it when a new row triggers.
    if (kind == 16 && p3 == 1 && completion && !m_responseChSet) {
        m_responseChSet = true;
        ui::TutorialArea area;
        area.scale = {float(p1), float(p2)};
        RegisterResponse(menu, ch, area);
    }
    switch (p3) {
    case 1:
        return ParserConditions::Consume(*this, ClickOn(ch));
    case 2:
        return ParserConditions::Consume(*this, ch && ch->m_visible);
    case 3:
        // A character that cannot be found does not count as hidden.
        return ParserConditions::Consume(*this, ch && !ch->m_visible);
    default:
        return 0;
    }
}

// Both pointers must be set, so callers may pass a failed lookup straight on.
void TuitionParser::RegisterResponse(BaseMenu* menu, fplayer::character* ch, const ui::TutorialArea& area)
{
    if (!menu || !ch)
        return;
    ui::Tutorial().RespondOn(GetTuitionTypeByTEId(m_tuitionType), menu, ch, area);
}
