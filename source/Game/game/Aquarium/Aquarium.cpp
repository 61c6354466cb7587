/*
 * Keeps the fish of the tank on screen and of the player's own tank, builds them from a network
 * packet and runs choosing, lining up and paging through them. The lists hold only ids and sorting
 * data; the units belong to the object manager and are looked up by id at each use, so a listed
 * fish may have no unit. Each fish read is added to the lists, which are then sorted and paged
 * again. Choosing, lining up and page changes move m_status, and Update carries the running state
 * forward.
 */
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Aquarium/TankRandom.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/BillboardSupport.h"
#include "Game/engine/3d/BlackScreenSceneNode.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/StateManager.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/LocalConfig.h"
#include "Game/ui/MenuFlags.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

// The box in which swim targets for new fish are drawn.
float aquarium_min_x = 80, aquarium_max_x = 110;
float aquarium_min_y = -8, aquarium_max_y = 10;
float aquarium_min_z = 85, aquarium_max_z = 95;

namespace {
// A fish's object id and the smallest character record behind it.
constexpr size_t kAquaMinFishBytes = 8;
// The leaderboard and class of the owner's rank, asked for when the own tank is built.
constexpr uint32_t kAquaOwnerBoard = 42;
constexpr uint8_t kAquaOwnerBoardClass = 0;
int AquaPageCount(size_t n)
{
    // Rounds up, so a partly filled page counts: if a page held 5, 11 fish would give (11 + 4) / 5
    // = 3 pages. No fish means no pages.
    return static_cast<int>((n + Aquarium::kFishPerPage - 1) / Aquarium::kFishPerPage);
}

CGameSession* AquaSession()
{
    return CGameSession::s_instance.get();
}
} // namespace

// A new tank swims the same way on every run.
Aquarium::Aquarium()
{
    tankrandom::Reseed();
}

Aquarium::~Aquarium()
{
    billboard::Detach(m_dimmer);
}

void Aquarium::Init()
{
    // Made on the first call only; later calls keep the node already attached.
    if (!m_dimmer)
        m_dimmer = static_cast<eng::scene::BlackScreenSceneNode*>(billboard::Attach(new eng::scene::BlackScreenSceneNode()));
}

void Aquarium::ShowDimmer(bool show)
{
    if (m_dimmer)
        m_dimmer->setVisible(show);
}

void Aquarium::Reset()
{
    m_status = ST_FREE;
    m_statusTimer = 0;
}

void Aquarium::Update(int dt)
{
    UpdateStatus(dt);
    UpdateMyTrophyModel();
    UpdateRingBottleModel();
    UpdateRingRotate(dt);
}

void Aquarium::SetStatus(int status)
{
    m_status = status;
    // The timer starts over with the status, so time spent in the last one does not carry over.
    m_statusTimer = 0;
}

bool Aquarium::ShowsOtherTank()
{
    return Game::IsHaveInstance() && Game::getInstance()->m_bVisitingOtherAquarium;
}

// ---- building ----

void Aquarium::ClearUnits()
{
    // The tutorial keeps no pointer to a fish that goes.
    if (TuitionParser* parser = TuitionParser::s_instance.get())
        parser->m_selectedFish = nullptr;
    if (ObjectServer* server = ObjectServer::s_instance.get()) {
        server->ClearAllObjects();
        if (ObjectMgr* objects = ObjectMgr::s_instance.get())
            server->AddClient(objects);
    }
    if (ObjectMgr* objects = ObjectMgr::s_instance.get())
        objects->RemoveAllUnits();
}

bool Aquarium::InitAquariumFromCreatePacket(INetPacket& p)
{
    ClearUnits();
    ForgetDecorations();
    // The shown list is rebuilt in any case, while the own list survives a visit to another tank,
    // so questions about the player's own fish can still be answered there.
    m_fish.clear();
    if (!ShowsOtherTank())
        m_ownFish.clear();
    // The recent ids have to be in place before fish are read, because each new entry takes its
    // rank from them.
    LoadRecentFish();
    _fishScale[0] = 1.0f;
    for (int i = 1; i < 6; ++i)
        _fishScale[i] = 1.8f;
    bool complete = true;
    // A packet too short for a count is taken as an empty tank and still reported as complete.
    if (p.Remaining() >= 4) {
        uint32_t count = 0;
        p >> count;
        // Each fish takes at least 8 bytes, so 80 remaining bytes hold at most 10. A larger claim
        // marks the list incomplete, but the fish that are there are still read.
        const uint32_t room = static_cast<uint32_t>(p.Remaining() / kAquaMinFishBytes);
        if (count > room) {
            LOG_W("Aquarium: fish list claims %u fish, room for %u", count, room);
            complete = false;
        }
        PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
        for (uint32_t i = 0; i < count; ++i)
            if (!CreateFishFromPacket(p, ground)) {
                // Reading stops at the first broken record; the fish made before it stay in the
                // tank.
                complete = false;
                break;
            }
    }
    m_status = ST_FREE;
    m_selectedFish = 0;
    m_selectedIndex = 0;
    return complete;
}

void Aquarium::InitAquarium()
{
    // The owner's place on the board the trophy tip shows; the answer reaches the game's ranks.
    if (CGameSession* session = CGameSession::s_instance.get())
        session->m_client.RequestUserLeaderboardScore(kAquaOwnerBoard, session->m_client.GetCurUser().m_userId,
                                                      kAquaOwnerBoardClass);
    // The decorations wait for the next frame to decide what they show.
    m_curTrophyId = -1;
    m_curRingItem = -1;
    ShowDecoration(m_podiumGuid, false);
    ShowDecoration(m_bottleGuid, false);
}

void Aquarium::PlaceNewFish(GameUnit* fish, PlayGround* playGround)
{
    fish->SetPlayGround(playGround);
    fish->m_isAI = true;
    fish->SetUnitSpeed(tankrandom::Randf(0.75f, 1.25f));
    const Vec3 from = RandomTankPoint();
    fish->SetPosition(from);
    const float toX = tankrandom::Randf(aquarium_min_x, aquarium_max_x);
    const float toZ = tankrandom::Randf(aquarium_min_z, aquarium_max_z);
    // The target lies within 2 of the starting height and 0.1 inside the box: from 9, a step of +2
    // gives 11, which is cut to 9.9.
    const float toY = std::clamp(from.Y + tankrandom::Randf(-2.0f, 2.0f), aquarium_min_y + 0.1f, aquarium_max_y - 0.1f);
    fish->MoveTo(Vec3(toX, toY, toZ), false, true, 0);
    fish->Init();
}

void Aquarium::StartSwimming(GameUnit* fish)
{
    fish->UpdatePosition(16);
    fish->SetUnitSpeed(2.0f);
    if (AnimationStateManager* states = fish->GetAnimationStateManager())
        states->SetUnitState(0);
}

void Aquarium::SetFishFree(GameUnit* fish, bool free)
{
    // The three flags change together: all on for a fish swimming by itself, all off for one held
    // in place as the chosen fish.
    fish->m_isAI = free;
    fish->m_normalMoving = free;
    fish->m_freeMotion = free;
}

bool Aquarium::CreateFishFromPacket(INetPacket& p, PlayGround* playGround)
{
    // Covers the id only; the rest of the record is left to the character loader. False tells the
    // caller to stop reading the list.
    if (p.Remaining() < kAquaMinFishBytes)
        return false;
    uint64_t id = 0;
    p >> id;
    auto* fish = new Player(0x480A);
    fish->SetGUID(id);
    fish->LoadFromCharacterListPacket(p);
    const bool listed = HasFish(id, false);
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (listed || !objects) {
        // The record is consumed either way; a listed fish keeps its unit, and without an
        // object manager there is nothing to draw it with.
        if (listed)
            LOG_W("Aquarium: fish %" PRIu64 " is listed already", id);
        delete fish;
        if (listed)
            return true;
    } else {
        PlaceNewFish(fish, playGround);
        if (!objects->AddUnit(fish))
            delete fish;
        // Looked up again by id, because the unit may just have been deleted when the manager
        // refused it.
        if (GameUnit* unit = FindFishUnit(id))
            StartSwimming(unit);
    }
    // The entry is made even when no unit could be, so the fish still counts in the lists and
    // pages.
    AquariumFish entry;
    entry.objGuid = id;
    entry.recentRank = RecentRankOf(id);
    // A rising number, so a higher one means a fish that came later; sorting relies on this.
    entry.arrival = ++m_arrivals;
    m_fish.push_back(entry);
    if (!ShowsOtherTank() && !HasFish(id, true))
        m_ownFish.push_back(entry);
    SortAndPage();
    return true;
}

void Aquarium::RemoveFish(uint64_t id)
{
    auto it = std::find_if(m_fish.begin(), m_fish.end(), [id](const AquariumFish& f) { return f.objGuid == id; });
    // Only a fish that is listed and has a unit is taken out; otherwise the list stays as it is.
    // The own list is not touched here.
    GameUnit* unit = it == m_fish.end() ? nullptr : FindFishUnit(id);
    if (unit) {
        // The selection and the tutorial's pointer are cleared before the unit is deleted, so
        // neither is left referring to it.
        if (m_selectedFish == id) {
            m_selectedFish = 0;
            m_selectedIndex = 0;
            m_bFocus = false;
        }
        if (TuitionParser* parser = TuitionParser::s_instance.get(); parser && parser->m_selectedFish == unit)
            parser->m_selectedFish = nullptr;
        ObjectMgr::s_instance->RemoveUnit(unit);
        delete unit;
        m_fish.erase(it);
    }
    ResetPages();
}

// ---- lists ----

uint64_t Aquarium::GetFishByIndex(int index, bool own) const
{
    const auto& list = List(own);
    // Id 0 stands for no fish, and FindFishUnit answers null for it, so a bad index can be passed
    // straight on.
    return index < 0 || index >= static_cast<int>(list.size()) ? 0 : list[index].objGuid;
}

int Aquarium::GetFishIndexByObjGuid(uint64_t id, bool own) const
{
    const auto& list = List(own);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].objGuid == id)
            return static_cast<int>(i);
    // An unknown id gives the same answer as the first fish, so callers that must tell them apart
    // ask HasFish first.
    return 0;
}

bool Aquarium::HasFish(uint64_t id, bool own) const
{
    if (!id)
        return false;
    const auto& list = List(own);
    return std::any_of(list.begin(), list.end(), [id](const AquariumFish& f) { return f.objGuid == id; });
}

int Aquarium::GetFishNumByRaceId(int race, bool own) const
{
    int n = 0;
    // Only fish whose unit is a Player are counted, as the race is read from the unit.
    for (const AquariumFish& f : List(own))
        if (auto* player = dynamic_cast<Player*>(FindFishUnit(f.objGuid)))
            n += static_cast<int>(player->m_race) == race;
    return n;
}

int Aquarium::PrevFishIndex(int i, bool own) const
{
    // Steps wrap round: with 3 fish, the one before 0 is 2 and the one after 2 is 0. An empty list
    // gives -1 here, so callers check the count first.
    return i <= 0 ? GetFishNum(own) - 1 : i - 1;
}

int Aquarium::NextFishIndex(int i, bool own) const
{
    return i + 1 >= GetFishNum(own) ? 0 : i + 1;
}

GameUnit* Aquarium::FindFishUnit(uint64_t id) const
{
    return id ? dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(id)) : nullptr;
}

bool Aquarium::GetSelectedFishPosition(Vec3& position) const
{
    // The position is left untouched when the chosen fish has no unit.
    const GameUnit* unit = FindFishUnit(m_selectedFish);
    if (unit)
        position = unit->GetPosition();
    return unit != nullptr;
}

// ---- selection and the recent fish ----

bool Aquarium::IsSelectedFishHero() const
{
    const CGameSession* session = AquaSession();
    return session && m_selectedFish && session->m_characterGuid == m_selectedFish;
}

void Aquarium::AutoSelectFish()
{
    CGameSession* session = AquaSession();
    if (!session || m_ownFish.empty())
        return;
    // A current fish that the player owns is kept. Otherwise the front of the own list is taken,
    // which sorting has made the most recently used one.
    if (session->m_characterGuid && HasFish(session->m_characterGuid, true))
        return;
    session->m_characterGuid = m_ownFish.front().objGuid;
}

int Aquarium::RecentRankOf(uint64_t id) const
{
    // The first slot gives the highest rank, kRecentSlots, and the last slot gives 1; 0 is left
    // for fish not used recently.
    for (int i = 0; i < kRecentSlots; ++i)
        if (m_recentFish[i] == id)
            return kRecentSlots - i;
    return 0;
}

void Aquarium::LoadRecentFish()
{
    for (int i = 0; i < kRecentSlots; ++i) {
        char key[32];
        // Keys count from 1 while slots count from 0, so slot 0 is stored as RecentFish_01. Saving
        // must build the same keys.
        std::snprintf(key, sizeof key, "RecentFish_%02d", i + 1);
        char value[32] = {};
        m_recentFish[i] = CLocalConfig::GetLocalConfig(key, value) ? std::strtoull(value, nullptr, 10) : 0;
    }
}

void Aquarium::SaveRecentFish()
{
    // An empty slot is written too, so a fish taken out of the list stays out after a restart.
    for (int i = 0; i < kRecentSlots; ++i) {
        char key[32], value[32];
        std::snprintf(key, sizeof key, "RecentFish_%02d", i + 1);
        std::snprintf(value, sizeof value, "%" PRIu64, m_recentFish[i]);
        CLocalConfig::SetLocalConfig(key, value);
    }
    CLocalConfig::_SaveLocalConfig();
}

void Aquarium::MakeCurrentAndMostRecent(uint64_t id)
{
    if (CGameSession* session = AquaSession())
        session->m_characterGuid = id;
    // Overwrites the first slot without moving the others down, unlike SaveSelectedFish.
    m_recentFish[0] = id;
    SaveRecentFish();
}

void Aquarium::SaveSelectedFish(uint64_t id)
{
    // An id of 0 means the fish chosen at the moment; without one there is nothing to save.
    if (!id)
        id = m_selectedFish;
    if (!id)
        return;
    if (CGameSession* session = AquaSession()) {
        // Compared before the id is replaced, so the screens are told only when one fish takes
        // over from a different one.
        if (session->m_characterGuid && session->m_characterGuid != id)
            ui::World().AnotherFishChosen();
        session->m_characterGuid = id;
    }
    if (m_recentFish[0] == id)
        return;
    // Moved from the back to the front so that no id is overwritten before it is copied: A, B, C
    // with a new D becomes D, A, B.
    m_recentFish[2] = m_recentFish[1];
    m_recentFish[1] = m_recentFish[0];
    m_recentFish[0] = id;
    SaveRecentFish();
}

void Aquarium::_RemoveRecentFish(uint64_t id)
{
    for (uint64_t& slot : m_recentFish)
        if (slot == id)
            slot = 0;
    // Only the first filled slot is tried. If its fish is not in the shown tank, the choice falls
    // to the list below.
    for (uint64_t slot : m_recentFish) {
        if (!slot)
            continue;
        if (HasFish(slot, false)) {
            MakeCurrentAndMostRecent(slot);
            return;
        }
        break;
    }
    // The removed fish may still be listed at this point, so it is passed over. If no other is
    // left, 0 is stored and there is no current fish.
    uint64_t other = 0;
    for (const AquariumFish& f : m_fish)
        if (f.objGuid != id) {
            other = f.objGuid;
            break;
        }
    MakeCurrentAndMostRecent(other);
}

void Aquarium::ResetSelectedIdleFish()
{
    if (m_status != ST_FREE)
        return;
    if (GameUnit* unit = FindFishUnit(m_selectedFish)) {
        SetFishFree(unit, true);
        m_bFocus = false;
    }
    // Remembered for SelectOldFish, which brings this fish back.
    m_prevSelectedFish = m_selectedFish;
    m_selectedFish = 0;
    m_selectedIndex = 0;
}

void Aquarium::WillGoToOtherAquarium()
{
    m_visiting = true;
    // Must come before the reset, which clears the selection this call needs. Once a chosen fish
    // is on its way back the status is no longer ST_FREE and the reset does nothing; it acts when
    // there was no unit to send back.
    FishSwimBack();
    ResetSelectedIdleFish();
    g_bChooseAquarium = true;
}

void Aquarium::StartSwimBackAll()
{
    // The chosen fish is left out, so its motion flag stays as it was.
    for (const AquariumFish& f : m_fish)
        if (GameUnit* unit = f.objGuid != m_selectedFish ? FindFishUnit(f.objGuid) : nullptr)
            unit->m_normalMoving = true;
    _CalculateSwimBackParameters();
    SetStatus(ST_SWIM_BACK);
    m_pageFirst = 0;
    m_pageSize = 0;
}

void Aquarium::SwimbackSelectedFish()
{
    GameUnit* unit = m_selectedFish ? FindFishUnit(m_selectedFish) : nullptr;
    if (!unit)
        return;
    m_bFocus = false;
    AquariumFish& path = m_selectedPath;
    // The fish goes back to where it was fetched from, or to a random point if that lies outside
    // the tank. The old start has to be read before the unit's position replaces it two steps on.
    path.endPoint = InsideTankXZ(path.startPoint) ? path.startPoint : RandomTankPoint();
    path.endTangent = path.startTangent;
    path.startPoint = unit->GetPosition();
    Vec3 forward = unit->GetDirection();
    // A zero direction cannot be normalized; it stays zero and so gives a zero starting tangent.
    if (forward.getLength() != 0)
        forward.normalize();
    path.startTangent = forward * 20;
    unit->m_normalMoving = true;
    unit->SetphyInfoDirection(forward);
    unit->m_freeMotion = true;
    SetStatus(ST_SELECTED_RETURN);
}

void Aquarium::SelectOldFish()
{
    // The others are sent back first, then the fish chosen before is picked again. If it has no
    // unit any more, the home screen returns instead.
    StartSwimBackAll();
    if (GameUnit* previous = m_prevSelectedFish ? FindFishUnit(m_prevSelectedFish) : nullptr) {
        SelectFish(previous);
        return;
    }
    g_bChooseAquarium = true;
    ui::World().HomeScreenBack();
}

void Aquarium::SwapSelectedWith(int index)
{
    GameUnit* current = FindFishUnit(m_selectedFish);
    GameUnit* next = FindFishUnit(GetFishByIndex(index, false));
    // With a single fish the neighbour is the fish itself, and nothing changes.
    if (!current || !next || current == next)
        return;
    // The pose is copied before the current fish is moved, because the next one takes over exactly
    // this place and turn.
    const Vec3 at = current->GetPosition();
    const eng::core::quaternion turn = current->GetRotation();
    current->SetPosition(next->GetPosition());
    SetFishFree(current, true);
    if (ObjectMgr* objects = ObjectMgr::s_instance.get())
        objects->UpdateUnits(0);
    next->SetPosition(at);
    next->SetRotation(turn);
    if (Model* model = next->GetModel())
        model->StopFade();
    // The newcomer is held still as the chosen fish, while the one it replaces was set free above.
    SetFishFree(next, false);
    m_selectedFish = next->GetGUID();
    m_selectedIndex = index;
}

// A chosen fish that is not listed counts as the first one.
int Aquarium::SelectedListIndex() const
{
    return HasFish(m_selectedFish, false) ? GetFishIndexByObjGuid(m_selectedFish, false) : 0;
}

void Aquarium::NextSelectFish()
{
    if (GetFishNum(false) > 0)
        SwapSelectedWith(NextFishIndex(SelectedListIndex(), false));
}

void Aquarium::PrevSelectFish()
{
    if (GetFishNum(false) > 0)
        SwapSelectedWith(PrevFishIndex(SelectedListIndex(), false));
}

void Aquarium::ResetSelectFish()
{
    const int n = GetFishNum(false);
    if (m_selectedFish || n == 0)
        return;
    // Fish may have left since the index was stored: index 4 with 3 fish becomes 2.
    m_selectedIndex = std::min(m_selectedIndex, n - 1);
    GameUnit* unit = FindFishUnit(GetFishByIndex(m_selectedIndex, false));
    if (!unit)
        return;
    m_selectedFish = unit->GetGUID();
    // Position and rotation come from the last SetSelectFishRotateAndPos call, which only stores
    // them.
    unit->SetPosition(m_savedPosition);
    if (ObjectMgr* objects = ObjectMgr::s_instance.get())
        objects->UpdateUnits(0);
    if (Model* model = unit->GetModel())
        model->StopFade();
    unit->SetRotation(m_savedRotation);
    SetFishFree(unit, false);
}

void Aquarium::SetSelectFishRotateAndPos(const eng::core::quaternion& rotation, const Vec3& position)
{
    m_savedRotation = rotation;
    m_savedPosition = position;
}

void Aquarium::FishSwimBack()
{
    ui::World().FishSwimBack();
    // A line-up, finished or not, and a page slide send all fish back; in the free state only the
    // chosen one returns. In other statuses the fish are left as they are.
    switch (m_status) {
    case ST_LINING_UP:
    case ST_LINED_UP:
    case ST_PAGE_SLIDE:
        StartSwimBackAll();
        break;
    case ST_FREE:
        SwimbackSelectedFish();
        break;
    default:
        break;
    }
}

// ---- line-up order and pages ----

void Aquarium::SortAndPage()
{
    // Most recent first, then the others newest first. Sorting on arrival as well keeps the
    // order the same however often a list is sorted again.
    for (auto* list : {&m_fish, &m_ownFish})
        std::sort(list->begin(), list->end(), [](const AquariumFish& a, const AquariumFish& b) {
            // A rank decides first, then the later arrival: ranks 3, 0, 0 with arrivals 1, 5, 9
            // come out as arrivals 1, 9, 5. Arrival numbers differ within a list, so there are no
            // ties.
            return a.recentRank != b.recentRank ? a.recentRank > b.recentRank : a.arrival > b.arrival;
        });
    ResetPages();
    CalculateAllPagesScreenPositions();
    _CalculateLineUpParameters();
}

void Aquarium::ResetPages()
{
    m_pageCount = AquaPageCount(m_fish.size());
    // The window goes back to the first page, but m_curPage is kept; SetPageWindow moves the
    // window to that page again.
    m_pageFirst = 0;
    m_pageSize = std::min<int>(static_cast<int>(m_fish.size()), kFishPerPage);
}

void Aquarium::SetPageWindow()
{
    m_pageFirst = m_curPage * kFishPerPage;
    // The last page may be partly filled: if a page held 5, page 2 of 12 fish would start at 10
    // and show 2. A page past the end shows none.
    m_pageSize = std::clamp<int>(static_cast<int>(m_fish.size()) - m_pageFirst, 0, kFishPerPage);
}

void Aquarium::PlayerFishLineUp()
{
    CopyCameraRotation();
    ResetPages();
    // A lined-up fish is held in its slot facing the line-up's way: one let go of after it was
    // chosen would otherwise keep turning to where it last swam.
    for (const AquariumFish& f : m_fish)
        if (GameUnit* unit = FindFishUnit(f.objGuid)) {
            unit->m_isAI = false;
            unit->m_freeMotion = false;
        }
    CalculateAllPagesScreenPositions();
    // ResetPages put the window on the first page; this moves it to m_curPage, so the line-up
    // opens on the page set beforehand.
    SetPageWindow();
    _CalculateLineUpParameters();
    m_selectedFish = 0;
    m_selectedIndex = 0;
    SetStatus(ST_LINING_UP);
    s_is_selecting_fish = true;
}

void Aquarium::NextPage()
{
    // A running slide has to end before the next one starts. With no pages the limit is -1, so
    // this returns as well.
    if (m_curPage >= m_pageCount - 1 || m_status == ST_PAGE_SLIDE)
        return;
    ++m_curPage;
    // The window has to move before the slide is worked out for the new page.
    SetPageWindow();
    _CalculatePageChangeParameters();
    SetStatus(ST_PAGE_SLIDE);
}

void Aquarium::PrePage()
{
    if (m_curPage <= 0 || m_status == ST_PAGE_SLIDE)
        return;
    --m_curPage;
    SetPageWindow();
    _CalculatePageChangeParameters();
    SetStatus(ST_PAGE_SLIDE);
}

void Aquarium::RecalculateCurPage()
{
    ResetPages();
    // Whole division turns the list index into a page: with 5 to a page, index 7 would be on page
    // 1. Only m_curPage is set; the window stays on the first page until SetPageWindow runs.
    m_curPage = m_selectedFish && HasFish(m_selectedFish, false)
                    ? GetFishIndexByObjGuid(m_selectedFish, false) / kFishPerPage
                    : 0;
}
