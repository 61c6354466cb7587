/*
 * Runs the arena of one match: who is in it, its countdown and play clock, its item tables, and
 * the way out when it ends. Update drives it each frame and passes from the countdown to
 * BeginMatch and then to play. SetGameOver starts the slow motion and a timed wait, after which
 * ReturnFromMatch picks the next screen. The end of a match also uses state outside the class: the
 * frame time scale, the game over timer flag and its start time. Units are held by plain pointer,
 * while the fish models belong to the arena.
 */
#include "Game/game/entities/Actors/PlayGround.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/SoundRows.h"
#include "Game/data/StringRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/PreviewModels.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/NPC.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/strings/MenuText.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/MenuFlags.h"
#include "Game/ui/Screens.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"

#include <algorithm>
#include <initializer_list>

// Milliseconds between the end of a match and the automatic return, so 30 seconds.
int _default_result_wait_time = 30000;
// Clock reading at which SetGameOver ended the match; UpdateGameOverWait measures from it.
uint32_t g_iGameOverSysTime = 0;

namespace {
// Up to this level a story level's results lead home, above it to the mode choice.
constexpr int kStoryHomeLevel = 9;

// One test and the modes it holds for. A mode may stand in several rows: 11 is both a team and a
// pair mode.
struct PlayGroundModeRow {
    PlayGround::ModeTest test;
    std::initializer_list<int> modes;
};

// Which modes each test answers true for.
const PlayGroundModeRow kPlayGroundModeTable[] = {
    {PlayGround::MODE_TEAM, {3, 6, 7, 10, 11, 12, 13, 14, 15, 16, 19, 20, 22, 23, 25, 26, 27, 28, 29, 30, 32, 33, 39, 40, 41}},
    {PlayGround::MODE_GOLD, {5, 6}},
    {PlayGround::MODE_PAIR, {11, 12, 13, 20, 25, 28, 33}},
    {PlayGround::MODE_TEACH, {9}},
    {PlayGround::MODE_SOLO, {8, 9, 14, 15, 16, 17, 18, 19, 23, 27, 32}},
    {PlayGround::MODE_BIG_FISH, {31, 32, 33}},
    {PlayGround::MODE_TOWER, {19, 20, 23, 25}},
    {PlayGround::MODE_BOSS, {38, 39, 40, 41}},
};

// Gives 0 when there is no game. No row of the table lists 0, so a caller that ignores haveGame
// still gets false from IsModeOf.
int PlayGroundCurrentMode(bool& haveGame)
{
    haveGame = Game::IsHaveInstance();
    return haveGame ? Game::getInstance()->GetGameModeID() : 0;
}

// Takes the pointer by reference and clears it, so releasing twice does nothing the second time.
void ReleasePlayGroundModel(Model*& model)
{
    delete model;
    model = nullptr;
}
} // namespace

// Null while no object registry exists.
PlayGround* MatchPlayGround()
{
    return ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
}

// The countdown and the game over wait both read this clock, so their times can be compared with
// it.
uint32_t MatchClockNow()
{
    return System::GetAppTime();
}

// ---- modes ----

bool PlayGround::IsModeOf(ModeTest test, int mode)
{
    // A test without a row in the table answers false.
    for (const PlayGroundModeRow& row : kPlayGroundModeTable)
        if (row.test == test)
            return std::find(row.modes.begin(), row.modes.end(), mode) != row.modes.end();
    return false;
}

static bool PlayGroundCurrentModeIs(PlayGround::ModeTest test)
{
    bool haveGame = false;
    const int mode = PlayGroundCurrentMode(haveGame);
    return haveGame && PlayGround::IsModeOf(test, mode);
}

bool PlayGround::IsTeamMode() { return PlayGroundCurrentModeIs(MODE_TEAM); }
bool PlayGround::IsGoldMode() { return PlayGroundCurrentModeIs(MODE_GOLD); }
bool PlayGround::IsPairMode() { return PlayGroundCurrentModeIs(MODE_PAIR); }
bool PlayGround::IsTeachMode() { return PlayGroundCurrentModeIs(MODE_TEACH); }
bool PlayGround::IsSoloMode() { return PlayGroundCurrentModeIs(MODE_SOLO); }

// ---- life ----

PlayGround::PlayGround()
{
    UpdatePlayGroundSize();
}

PlayGround::~PlayGround()
{
    // Units outlive the arena in the registries; none may keep a pointer to it.
    for (GameUnit* unit : m_members)
        if (unit->m_pPlayGround == this)
            unit->m_pPlayGround = nullptr;
    // The arena owns the fish models, so they are deleted with it.
    RemoveAllFishMode();
}

// A member unit must be detached before it is freed, or the arena's destructor would write through
// a dead pointer. A unit that is not a member is ignored.
void PlayGround::Detach(GameUnit* unit)
{
    const auto it = std::find(m_members.begin(), m_members.end(), unit);
    if (it != m_members.end())
        m_members.erase(it);
}

// Lays the bounds evenly around m_center, with height running along Z: a width of 100 around X 20
// gives -30 to 70.
void PlayGround::SetPlayGroundSize(float width, float height)
{
    m_sizeX = width;
    m_sizeZ = height;
    m_minX = m_center.X - width * 0.5f;
    m_maxX = m_center.X + width * 0.5f;
    m_minZ = m_center.Z - height * 0.5f;
    m_maxZ = m_center.Z + height * 0.5f;
}

void PlayGround::InitPlayGround()
{
    // The mesh is made once, so calling this again is harmless.
    if (!m_indicators.IsCreated())
        CreateIndicatorMeshPart(kIndicators);
}

void PlayGround::CreateIndicatorMeshPart(int count)
{
    m_indicators.Create(count, modelsupport::Driver(), "ui/copy_texture/indicator.tga");
}

// ---- units ----

void PlayGround::AddUnit(GameUnit* unit)
{
    if (!unit)
        return;
    if (!unit->IsKind(KIND_PLAYER)) {
        const NPCPrototype* proto = unit->GetProto();
        // Either bit of 0x4002 is enough to keep a creature out of the list and the count, as is a
        // missing prototype.
        if (!proto || (proto->flags & 0x4002) != 0)
            return;
        m_unitList.push_back(unit);
        ++m_npcCounter;
        if (unit->IsKind(KIND_NPC)) {
            OnItemAdded(unit->GetItemType());
            if (TuitionParser* parser = TuitionParser::s_instance.get()) {
                if (unit->m_isAI)
                    parser->m_unitAddedKind = 1;
                // Comes after the AI test so that a known item type wins over it: types 0 to 93
                // are reported as 2 to 95, leaving 1 for AI and 0 for players.
                if (unit->GetItemType() >= 0 && unit->GetItemType() <= 93)
                    parser->m_unitAddedKind = unit->GetItemType() + 2;
            }
        }
        return;
    }
    // Players stand in both lists but are not counted in m_npcCounter.
    m_unitList.push_back(unit);
    m_playerList.push_back(unit);
    // The hero's best results are copied on entry as the mark that BreakRecord later compares
    // against.
    if (unit->IsKind(KIND_HERO))
        if (CGameSession* session = CGameSession::s_instance.get())
            m_records = session->m_modeBestResults;
    if (TuitionParser* parser = TuitionParser::s_instance.get())
        parser->m_unitAddedKind = 0;
}

GameUnit* PlayGround::SpawnNPC(const eng::core::vector3d<float>& position, unsigned creatureId)
{
    ObjectServer* server = ObjectServer::s_instance.get();
    if (!server)
        return nullptr;
    // The counter names the creature. It falls when a creature goes, so that name may belong to
    // a creature still there (ours or the server's): the next free name is taken instead.
    uint32_t serial = uint32_t(m_npcCounter + 1);
    while (server->GetUnit(MakeGuid(KIND_NPC, serial)))
        ++serial;
    const uint64_t guid = MakeGuid(KIND_NPC, serial);
    // An empty packet just to satisfy the call: a local spawn does not read it.
    CNetPacket<32> nothing(0);
    auto* npc = dynamic_cast<NPC*>(server->SpawnUnit(guid, nothing, true));
    if (!npc)
        return nullptr;
    if (!npc->InitCreature(creatureId, 0)) {
        LOG_W("spawn of creature %u failed", creatureId);
        delete npc;
        return nullptr;
    }
    npc->SetPosition(position);
    npc->SetSpawnPosition(position);
    npc->m_team = -1;
    npc->SetPlayGround(this);
    npc->m_name = "Item";
    // Listed and counted directly, so the prototype flags that AddUnit tests are not looked at
    // here.
    ++m_npcCounter;
    m_unitList.push_back(npc);
    npc->UpdatePosition(16);
    return npc;
}

void PlayGround::RemoveUnit(GameUnit* unit)
{
    const auto it = std::find(m_unitList.begin(), m_unitList.end(), unit);
    // The counter falls just for a unit that was listed, so removing one that AddUnit had refused
    // leaves it right.
    const bool found = it != m_unitList.end();
    if (found)
        m_unitList.erase(it);
    if (unit && unit->IsKind(KIND_PLAYER)) {
        const auto p = std::find(m_playerList.begin(), m_playerList.end(), unit);
        if (p != m_playerList.end())
            m_playerList.erase(p);
    } else if (found) {
        --m_npcCounter;
    }
}

// ---- clock ----

bool PlayGround::Playing() const
{
    // True once a countdown has been set and has run out. m_timeLeft is as of the last Update or
    // SetCountDown, not read from the clock here.
    return !m_gameOver && m_countDownEnd != 0 && m_timeLeft <= 0 && !m_waitingCountDown;
}

// With the clock at 50000 and 3000 ms, the end is 53000 and 3000 are left. When not running, the
// end is now, so nothing is left and play can begin on the next Update. A negative time counts as
// 0 for the end.
void PlayGround::SetCountDown(bool running, int ms)
{
    const uint64_t now = MatchClockNow();
    m_countDownEnd = running ? now + uint64_t(std::max(ms, 0)) : now;
    m_countDown = running ? ms : 0;
    m_timeLeft = int64_t(m_countDownEnd) - int64_t(now);
}

void PlayGround::SetOverTimeState(bool flag, int time, int interval, int value)
{
    m_overTimeFlag = flag;
    m_overTimeTime = time;
    m_overTimeInterval = interval;
    m_overTimeValue = value;
    // The values are kept either way, but the HUD is told just when the flag is set: time 0
    // announces overtime, 1000 or more says it began, and anything between is silent.
    if (!flag)
        return;
    if (time == 0)
        ui::Hud().OverTimeComing(interval);
    else if (time >= 1000)
        ui::Hud().OverTimeBegan();
}

// Ends the match, or clears the ended state. A call that changes nothing returns early, so tasks
// and results are handled once. With leave set there is no slow motion or timed wait; otherwise
// the result is stored and the wait's timer starts.
void PlayGround::SetGameOver(bool over, bool result, int value, bool leave)
{
    if (over == m_gameOver)
        return;
    if (!over) {
        m_gameOver = false;
        return;
    }
    if (!IsGameObserver())
        CheckTask();
    if (leave) {
        m_leaving = true;
        if (Game::IsHaveInstance())
            Game::getInstance()->SetReturnToRoom(false);
    } else {
        m_resultFlag = result;
        m_gameOverValue = value;
        if (FontMgr* fonts = FontMgr::s_instance.get())
            fonts->ClearAllAutoText();
        if (Hero* hero = ObjectMgr::FindHero()) {
            ui::Hud().HidePullPad();
            hero->SaveLastExpLevelInfo();
        }
        // Update calls UpdateGameOverWait while this flag is up, so the start time has to be set
        // along with it.
        g_bStartGameOverTimerCount = true;
        g_iGameOverSysTime = MatchClockNow();
    }
    m_gameOver = true;
    // Nothing steers after the end: the device's motion is no longer read.
    CTouchPad::EnableDeviceMotion(false);
}

// Slows the game after the end and then shows the result. The scale rises with the square of the
// time passed: with a total of 2000 it is 0.1 at 0 and 0.225 at 1000, nears 0.6, and then jumps to
// 1.
void PlayGround::UpdateSlowMotion(int dt)
{
    const int total = _i_client_camera_control_time;
    if (m_slowMotionTime < total) {
        const float t = float(m_slowMotionTime) / float(total);
        s_frameTimeScale = t * t * 0.5f + 0.1f;
    } else {
        s_frameTimeScale = 1.0f;
        // This branch is reached on every later frame, so the flag keeps the banner from being
        // raised again.
        if (!m_resultShown) {
            m_resultShown = true;
            if (!ui::Hud().ShowGameOverBanner() && Game::IsHaveInstance())
                Game::getInstance()->SetReturnToRoom(false);
        }
    }
    m_slowMotionTime += dt;
}

// Closes the match menus and chooses where the player goes: the start for story and solo modes, a
// dialog for observers or players who may not play the mode again, and the room otherwise.
void PlayGround::ReturnFromMatch()
{
    ui::Hud().CloseMatchMenus();
    if (!Game::IsHaveInstance())
        return;
    Game* game = Game::getInstance();
    GameLevelMgr* levels = game->GetGameLevelMgr();
    // Asked before the level is reset, which ends its story mode.
    const bool story = IsStoryMode();
    if (levels && levels->GetCurGameLevel()) {
        // A player past the first levels goes on from a story level to the mode choice.
        const GameRoomUser* user = game->GetCurUser();
        if (story && user && user->m_level > kStoryHomeLevel)
            g_bToGameModeDirectly = true;
        game->ResetGameLevelData();
    }
    if (game->IsForMatching())
        game->LeaveTeam();
    const int mode = game->GetGameModeID();
    // Story is tested before solo because a story level may run in a solo mode, and the tutorial
    // step must not be touched then.
    if (story) {
        game->BackToGameStart(false);
    } else if (IsModeOf(MODE_SOLO, mode)) {
        if (int step = 0; ui::Match().TutorialStep(9, step))
            ui::Match().TutorialStepSet(13);
        game->BackToGameStart(false);
    } else if (IsGameObserver() || !game->CheckHasEnoughPower(mode, false, nullptr) ||
               !game->CheckHasChalngTimes(mode, nullptr)) {
        game->ShowBackToMMDlg(nullptr, true);
    } else {
        game->SetReturnToRoom(false);
    }
}

void PlayGround::UpdateGameOverWait()
{
    // Cleared on each frame of the wait, so nothing queued here outlives the match.
    m_pendingSend.clear();
    // The unsigned 32-bit difference stays right when the clock wraps: from 4294967290 to 10 is
    // 16.
    m_sinceGameOver = int32_t(MatchClockNow() - g_iGameOverSysTime);
    if (m_sinceGameOver < _default_result_wait_time || ui::Match().TutorialShown())
        return;
    // Lowered before leaving so that later frames do not return from the match a second time.
    g_bStartGameOverTimerCount = false;
    ReturnFromMatch();
}

// Runs once per match, on the first frame with no countdown left; m_matchBegun guards it. The time
// scale is put back to 1 in case slow motion had changed it.
void PlayGround::BeginMatch()
{
    m_matchBegun = true;
    m_paused = false;
    m_pauseWithSafeRing = false;
    s_frameTimeScale = 1.0f;
    bool haveGame = false;
    if (IsModeOf(MODE_BIG_FISH, PlayGroundCurrentMode(haveGame)))
        if (Player* focus = ObjectMgr::s_instance ? ObjectMgr::s_instance->GetFocusHero() : nullptr)
            focus->CreateEffectOnUnit("Effects/didiver/player/begin.beff", nullptr);
    for (TemperSlot& slot : m_temperSlots)
        slot = TemperSlot{nullptr, 0, 111111};
}

void PlayGround::Update(int dt)
{
    // The coins' shared spin advances once in each frame.
    GameNPC::ResetCoinSpinFrame();
    // Without a hero nothing of the match advances, and the speed is set to normal so that slow
    // motion cannot stick.
    if (!ObjectMgr::FindHero()) {
        s_frameTimeScale = 1.0f;
        return;
    }
    if (m_gameOver && !m_leaving)
        UpdateSlowMotion(dt);
    DrawTargetTip();
    if (m_gameOver && g_bStartGameOverTimerCount)
        UpdateGameOverWait();
    const uint64_t now = MatchClockNow();
    // Nothing below runs during a pause, so m_playTime stands still and a match cannot begin.
    if (m_paused) {
        // The clock stands while the server pauses the match.
        if (m_pauseWithSafeRing) {
            m_timeLeft = int64_t(m_countDownEnd) - int64_t(now);
            if (m_timeLeft < 0)
                DrawUnitSafeRing();
        }
        return;
    }
    // While waiting, only the shown count falls; m_timeLeft keeps its old value and Playing stays
    // false.
    if (m_waitingCountDown) {
        m_countDown -= dt;
        return;
    }
    // Goes negative once play starts: an end of 53000 read at 54000 gives -1000, one second into
    // the match.
    m_timeLeft = int64_t(m_countDownEnd) - int64_t(now);
    if (m_timeLeft <= 0) {
        if (m_beginCounter < m_beginLimit)
            m_beginCounter += dt;
        if (!m_matchBegun)
            BeginMatch();
        m_playTime += dt;
        // Items come before their sounds, which are built from the item list. Both are made on the
        // first playing frame, and a list that stays empty is tried again on the next.
        if (m_itemList.empty())
            InitItemList();
        if (m_itemSoundList.empty())
            InitItemSoundList();
        DrawUnitSafeRing();
        SetAnimTemper(dt);
        return;
    }
    ui::Hud().MatchBegan();
    m_timeBegun = int64_t(now) - m_beginCounter;
}

// ---- items ----

// An item's record read from its row: the effect kind (2 puts on the costume of column 4), the
// flight speed, whether it flies as a bullet (along a direction) and its scale in percent.
static GameItemRecord ItemRecordOf(const NPCPrototype& row)
{
    GameItemRecord record;
    record.kind = int(row.c6_9[0]);
    record.equipItemId = int(row.c1_4[3]);
    record.flightSpeed = int(row.c41);
    record.directional = int(row.c37_40[3]);
    // A float column: a value no scale can be (negative, huge, not a number) stays unscaled.
    const float size = row.c34_35[1];
    // A value that is not a number fails both comparisons and lands in the else branch. The check
    // comes before the cast because converting a float that does not fit an int is undefined.
    if (size >= 0.0f && size <= 100000.0f)
        record.sizePercent = int(size);
    else
        LOG_W("item %u: size %f ignored", row.id, double(size));
    return record;
}

void PlayGround::InitItemList()
{
    m_itemList.clear();
    m_itemRecords.clear();
    auto* table = DatabaseMgr::GetTable<NPCPrototype>();
    if (!table)
        return;
    for (const auto& [id, row] : table->Rows()) {
        if ((row.flags & 2) != 0)
            continue;
        // The key is the row's place in m_itemList, not its id, so the record must be stored
        // before the push changes the size. Skipped rows take no place.
        m_itemRecords[int(m_itemList.size())] = ItemRecordOf(row);
        // Points into the database table, so the table's rows must outlive this list.
        m_itemList.push_back(&row);
    }
}

void PlayGround::InitItemSoundList()
{
    m_itemSoundList.clear();
    auto* sounds = DatabaseMgr::GetTable<SoundSolution>();
    // A missing sound is stored as null and not skipped, which keeps both lists in step by index.
    for (const NPCPrototype* item : m_itemList)
        m_itemSoundList.push_back(sounds ? sounds->GetEntry(int(item->c62_63[1])) : nullptr);
}

// Shows a message centred across the screen at 0.3 of its height: 640 and 216 on a 1280 by 720
// screen. Empty text shows nothing.
static void PlayGroundFloatingText(const std::string& text)
{
    FontMgr* fonts = FontMgr::s_instance.get();
    if (!fonts || text.empty())
        return;
    const eng::core::vector3d<float> at(SCREEN_WIDTH * 0.5f, SCREEN_HEIGHT * 0.3f, 0);
    fonts->autoDraw2dText(text.c_str(), at, eng::video::SColor(0xFF00FFFF), 18, 0.6f, 0, FontMgr::FONT_TTF,
                          FONT_STYLE_PLAIN, eng::video::SColor(0xFF000000), true, 0);
}

// Announces just two item types, 49 and 19; the others arrive silently.
void PlayGround::OnItemAdded(int itemType)
{
    if (itemType == 49)
        PlayGroundFloatingText(MenuText(1184));
    else if (itemType == 19)
        PlayGroundFloatingText(MenuText(311));
}

void PlayGround::OnItemRemoved(GameUnit* unit, int itemType)
{
    if (itemType == 19 && unit)
        PlayGroundFloatingText(FillText(MenuText(312), {unit->m_name}));
}

void PlayGround::OnGiftReceived(GameUnit* unit, unsigned goodsId)
{
    if (!unit)
        return;
    // Stays empty when there is no session or the goods are unknown; the message then still
    // appears, without the goods' name.
    std::string goods;
    if (CGameSession* session = CGameSession::s_instance.get())
        if (const Store* store = session->GetStoreInMap(int(goodsId)))
            CDbStringMgr<String_Store>::GetUtf8String(StoreNameId(*store), goods,
                                                      MULTILANG(CStringManager::m_nLanguage), false);
    PlayGroundFloatingText(FillText(MenuText(1185), {unit->m_name, goods}));
}

// ---- fish models ----

void PlayGround::AddFishModel(const _UserId& user, Model* model)
{
    // The user's earlier model is deleted first, so the model passed in must not be the one
    // already held. The arena owns the new one from here on.
    RemoveFishMode(user);
    m_fishModels[user] = model;
}

void PlayGround::RemoveFishMode(const _UserId& user)
{
    const auto it = m_fishModels.find(user);
    if (it == m_fishModels.end())
        return;
    ReleasePlayGroundModel(it->second);
    m_fishModels.erase(it);
}

// The arena keeps ownership: the caller must not delete the model, and the pointer dies when the
// user's model is replaced or removed.
Model* PlayGround::GetFishModel(const _UserId& user) const
{
    const auto it = m_fishModels.find(user);
    return it != m_fishModels.end() ? it->second : nullptr;
}

void PlayGround::RemoveAllFishMode()
{
    for (auto& [user, model] : m_fishModels)
        ReleasePlayGroundModel(model);
    m_fishModels.clear();
}

// Refills the tip and marks it as not yet shown. The old model is freed each time, and a prototype
// id below 1 leaves the tip without one.
void PlayGround::_st_enemyTip::setEnemyTipInfo(bool visible_, int slot_, int value_, int prototypeId_)
{
    visible = visible_;
    slot = slot_;
    value = value_;
    prototypeId = prototypeId_;
    shown = false;
    ReleasePlayGroundModel(model);
    if (prototypeId >= 1)
        model = CreateModelBuyDisplayInfoId(int(GetDisplayInfoIdByProtoId(prototypeId)), true);
}

PlayGround::_st_enemyTip::~_st_enemyTip()
{
    ReleasePlayGroundModel(model);
}

// ---- results ----

void PlayGround::SendFinishGameCmdToServer()
{
    // The flag lets the finish command go out once. SetGameOver also raises it when leaving, so no
    // command follows that, and Update skips the slow motion while it is up.
    if (m_leaving)
        return;
    m_leaving = true;
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendFinishGame(1);
}

// In team modes compares the first two entries, otherwise looks for a tie among the top three of
// eight seats: two seats ranked 2 count, two ranked 5 or 0 do not.
bool PlayGround::IsHaveSameRank() const
{
    if (IsTeamMode())
        return m_seatRanks[0] == m_seatRanks[1];
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            if (m_seatRanks[i] == m_seatRanks[j] && m_seatRanks[i] >= 1 && m_seatRanks[i] <= 3)
                return true;
    return false;
}

bool PlayGround::BreakRecord()
{
    bool haveGame = false;
    const int mode = PlayGroundCurrentMode(haveGame);
    CGameSession* session = CGameSession::s_instance.get();
    // The bounds keep the mode a valid index into the result tables; mode 9, the teaching mode,
    // has no record to break.
    if (!haveGame || !session || mode < 1 || mode > 41 || mode == 9)
        return false;
    const int32_t best = session->m_modeBestResults[size_t(mode)];
    if (best <= m_records[size_t(mode)])
        return false;
    // The new best becomes the mark, so each record is reported once: a mark of 120 and a best of
    // 150 give true, and the next call false.
    m_records[size_t(mode)] = best;
    return true;
}

void PlayGround::CheckTask()
{
    // Cleared even when there is no game to check tasks for.
    g_bTuitionBeginGame = false;
    if (!Game::IsHaveInstance())
        return;
    CheckStoryLevelTask();
    ui::World().MatchTasksReached();
}

// Completes task 971 when the story level just finished has index 11 in the current mode.
// CheckTask has already made sure that a game exists.
void PlayGround::CheckStoryLevelTask()
{
    // A task already done is not sent to the server again.
    if (IsTaskDone(971))
        return;
    GameLevelMgr* levels = Game::getInstance()->GetGameLevelMgr();
    GameLevelRecord* level = levels ? levels->GetCurGameLevel() : nullptr;
    if (!level || !levels->IsCurGameLevelStoryMode() || !level->IsCompleted())
        return;
    if (levels->GetGameLevelIndex(level, Game::getInstance()->GetGameModeID()) != 11)
        return;
    if (CGameSession* session = CGameSession::s_instance.get()) {
        const GameRoomUser* user = Game::getInstance()->GetCurUser();
        // Without a current user the quest is sent with a default user id.
        session->SendCompleteNewbieQuest(user ? user->m_userId : _UserId(), 971);
    }
}
