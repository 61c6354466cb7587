// The home fish tank's model: filling it from fish lists, line-up order, pages, the recent
// fish kept in the settings file and the session's current fish.
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/Network/CGameSession.h"
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/Standins.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/MenuLGM.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"
#include "support/TempDir.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::BodyWriter;

constexpr uint64_t Fish(uint32_t id)
{
    return Aquarium::kFishKind | id;
}

// A fish of a list: its id and its character entry (whose end is a position in the body, which
// the writer starts).
BodyWriter& AddRecord(BodyWriter& w, uint64_t id, uint32_t race = 1)
{
    testkit::CharacterEntry entry;
    entry.name = "fish";
    entry.bodyKind = int32_t(race);
    entry.value3 = 3;
    w.guid(id);
    return w.raw(testkit::WriteCharacterEntry(entry, uint32_t(w.str().size())));
}

class AquariumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Game::SetDocumentDirectory(dir.path());
        LGM::ReleaseLocalConfig();
        session = CGameSession::newInstance();
        ObjectMgr::newInstance();
        tank = Aquarium::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<Aquarium>();
        testkit::DropSingleton<ObjectMgr>();
        testkit::DropSingleton<CGameSession>();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
    }
    // A fish list holding these fish, in this order.
    bool Fill(const std::vector<uint64_t>& ids, uint32_t count)
    {
        BodyWriter w;
        w.u32(count);
        for (uint64_t id : ids)
            AddRecord(w, id);
        return Rebuild(w.str());
    }
    bool Fill(const std::vector<uint64_t>& ids) { return Fill(ids, static_cast<uint32_t>(ids.size())); }
    bool Rebuild(const std::string& body)
    {
        CNetPacket<4096> p(38);
        p.Append(body.data(), body.size());
        return tank->InitAquariumFromCreatePacket(p);
    }
    std::vector<uint64_t> Shown(bool own = false) const
    {
        std::vector<uint64_t> ids;
        for (int i = 0; i < tank->GetFishNum(own); ++i)
            ids.push_back(tank->GetFishByIndex(i, own));
        return ids;
    }
    static void SetRecent(uint64_t a, uint64_t b, uint64_t c)
    {
        const uint64_t slots[] = {a, b, c};
        for (int i = 0; i < 3; ++i)
            LGM::SetLocalConfig(("RecentFish_0" + std::to_string(i + 1)).c_str(), std::to_string(slots[i]).c_str());
    }
    static std::string Stored(int slot)
    {
        char value[32] = "<missing>";
        LGM::GetLocalConfig(("RecentFish_0" + std::to_string(slot)).c_str(), value);
        return value;
    }

    testkit::TempDir dir;
    CGameSession* session = nullptr;
    Aquarium* tank = nullptr;
};

TEST_F(AquariumTest, FishListsAreBoundedByTheirBytesAndListEachFishOnce)
{
    std::vector<uint64_t> ten;
    for (uint32_t i = 1; i <= 10; ++i)
        ten.push_back(Fish(i));
    const struct {
        const char* name;
        std::vector<uint64_t> ids;
        uint32_t count;
        bool complete;
        size_t fish;
    } cases[] = {
        {"empty", {}, 0, true, 0},
        {"one", {Fish(1)}, 1, true, 1},
        {"ten", ten, 10, true, 10},
        {"repeated id", {Fish(1), Fish(2), Fish(1)}, 3, true, 2},
        {"count past the end", {Fish(1), Fish(2)}, 1000, false, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.complete, Fill(c.ids, c.count)) << c.name;
        EXPECT_EQ(int(c.fish), tank->GetFishNum(false)) << c.name;
        EXPECT_EQ(int(c.fish), tank->GetFishNum(true)) << c.name;
        EXPECT_EQ(c.fish, ObjectMgr::instance()->UnitCount()) << c.name;
    }
    // A list too short for its count creates nothing.
    EXPECT_TRUE(Rebuild(std::string("\x01\x00", 2)));
    EXPECT_EQ(0, tank->GetFishNum(false));
    EXPECT_EQ(0u, tank->GetFirstFish());
    EXPECT_FALSE(tank->IsHaveNextPage());
    EXPECT_FALSE(tank->IsHavePrePage());
}

TEST_F(AquariumTest, AddedFishThatIsListedAlreadyIsSkipped)
{
    Fill({Fish(1)});
    BodyWriter w;
    AddRecord(AddRecord(w, Fish(1)), Fish(2), 7);
    CNetPacket<256> p(131);
    p.Append(w.str().data(), w.str().size());
    EXPECT_TRUE(tank->CreateFishFromPacket(p, nullptr));
    EXPECT_TRUE(tank->CreateFishFromPacket(p, nullptr));
    EXPECT_FALSE(tank->CreateFishFromPacket(p, nullptr));
    EXPECT_EQ(2, tank->GetFishNum(false));
    EXPECT_EQ(1, tank->GetFishNumByRaceId(7, true));
}

TEST_F(AquariumTest, LineUpPutsTheRecentFishFirstThenTheNewestArrivals)
{
    SetRecent(Fish(3), Fish(1), 0);
    Fill({Fish(1), Fish(2), Fish(3), Fish(4)});
    EXPECT_EQ((std::vector<uint64_t>{Fish(3), Fish(1), Fish(4), Fish(2)}), Shown());
    EXPECT_EQ(Shown(), Shown(true));
}

TEST_F(AquariumTest, TenFishMakeTwoPagesTheSecondHoldingOne)
{
    std::vector<uint64_t> ten;
    for (uint32_t i = 1; i <= 10; ++i)
        ten.push_back(Fish(i));
    Fill(ten);
    tank->PlayerFishLineUp();
    EXPECT_EQ(2, tank->GetPageCount());
    EXPECT_EQ(9, tank->GetPageSize());
    EXPECT_FALSE(tank->IsHavePrePage());
    tank->NextPage();
    EXPECT_EQ(1, tank->GetCurPage());
    EXPECT_EQ(9, tank->GetPageFirst());
    EXPECT_EQ(1, tank->GetPageSize());
    EXPECT_EQ(Aquarium::ST_PAGE_SLIDE, tank->GetStatus());
    tank->Update(1001);
    EXPECT_EQ(Aquarium::ST_LINED_UP, tank->GetStatus());
    tank->NextPage();
    EXPECT_EQ(1, tank->GetCurPage());
    EXPECT_EQ(Aquarium::ST_LINED_UP, tank->GetStatus());
    tank->PrePage();
    EXPECT_EQ(0, tank->GetCurPage());
    EXPECT_EQ(9, tank->GetPageSize());
    // No slide starts while one runs.
    tank->PrePage();
    EXPECT_EQ(0, tank->GetCurPage());
}

TEST_F(AquariumTest, SavingTheSelectedFishShiftsTheRecentSlots)
{
    const struct {
        uint64_t saved;
        std::array<uint64_t, 3> after;
    } cases[] = {
        {Fish(2), {Fish(2), Fish(1), Fish(2)}},
        {Fish(1), {Fish(1), Fish(2), Fish(3)}},
        {Fish(9), {Fish(9), Fish(1), Fish(2)}},
    };
    for (const auto& c : cases) {
        SetRecent(Fish(1), Fish(2), Fish(3));
        Fill({Fish(1), Fish(2), Fish(3)});
        tank->SaveSelectedFish(c.saved);
        EXPECT_EQ(c.after, tank->GetRecentFish()) << c.saved;
        EXPECT_EQ(c.saved, session->m_characterGuid);
        EXPECT_EQ(std::to_string(c.after[0]), Stored(1));
    }
    // Nothing selected and no id: nothing changes.
    session->m_characterGuid = 5;
    tank->SaveSelectedFish(0);
    EXPECT_EQ(5u, session->m_characterGuid);
}

TEST_F(AquariumTest, RemovedRecentFishStaysOutAfterAReload)
{
    SetRecent(Fish(1), Fish(2), 0);
    Fill({Fish(1), Fish(3)});
    // Slot 2's fish is gone, so the first other fish becomes the current one.
    tank->_RemoveRecentFish(Fish(1));
    EXPECT_EQ(Fish(3), session->m_characterGuid);
    EXPECT_EQ((std::array<uint64_t, 3>{Fish(3), Fish(2), 0}), tank->GetRecentFish());
    tank->_RemoveRecentFish(Fish(2));
    EXPECT_EQ("0", Stored(2));
    LGM::_LoadLocalConfig();
    Fill({Fish(1), Fish(2), Fish(3)});
    EXPECT_EQ((std::array<uint64_t, 3>{Fish(3), 0, 0}), tank->GetRecentFish());
    EXPECT_EQ((std::vector<uint64_t>{Fish(3), Fish(2), Fish(1)}), Shown());
    // A remaining slot that is still shown takes the place of the removed one.
    SetRecent(Fish(1), Fish(2), 0);
    Fill({Fish(1), Fish(2), Fish(3)});
    tank->_RemoveRecentFish(Fish(1));
    EXPECT_EQ(Fish(2), session->m_characterGuid);
}

TEST_F(AquariumTest, AutoSelectKeepsAnOwnedCurrentFish)
{
    session->m_characterGuid = 77;
    Fill({});
    tank->AutoSelectFish();
    EXPECT_EQ(77u, session->m_characterGuid);
    Fill({Fish(1), Fish(2)});
    tank->AutoSelectFish();
    EXPECT_EQ(Fish(2), session->m_characterGuid);
    session->m_characterGuid = Fish(1);
    tank->AutoSelectFish();
    EXPECT_EQ(Fish(1), session->m_characterGuid);
}

TEST_F(AquariumTest, AVisitedTankLeavesTheOwnListAlone)
{
    Fill({Fish(1), Fish(2)});
    auto game = std::make_unique<Game>(nullptr, nullptr);
    game->m_bVisitingOtherAquarium = true;
    Fill({Fish(8)});
    EXPECT_EQ((std::vector<uint64_t>{Fish(8)}), Shown());
    EXPECT_EQ((std::vector<uint64_t>{Fish(2), Fish(1)}), Shown(true));
    EXPECT_FALSE(tank->HasFish(0, true));
    tank->RemoveFish(Fish(8));
    EXPECT_EQ(0, tank->GetFishNum(false));
    EXPECT_EQ(2, tank->GetFishNum(true));
}

TEST_F(AquariumTest, HermitePathsRunFromStartToEndAlongTheirTangents)
{
    using V = Aquarium::Vec3;
    Aquarium::AquariumFish f;
    f.startPoint = V(0, 0, 0);
    f.endPoint = V(8, 0, 4);
    f.startTangent = V(0, 8, 0);
    f.endTangent = V(0, 0, -8);
    const struct {
        float t;
        V position, tangent;
    } cases[] = {
        {0, f.startPoint, f.startTangent},
        {0.5f, V(4, 1, 3), V(12, -2, 8)},
        {1, f.endPoint, f.endTangent},
    };
    for (const auto& c : cases) {
        V position, tangent;
        Aquarium::_GetPointOnHermiteCurve(f, c.t, position, tangent);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR((&c.position.X)[axis], (&position.X)[axis], 1e-5f) << c.t << " axis " << axis;
            EXPECT_NEAR((&c.tangent.X)[axis], (&tangent.X)[axis], 1e-5f) << c.t << " axis " << axis;
        }
    }
}

TEST_F(AquariumTest, ScreenSlotsFollowThePageSize)
{
    const int savedW = SCREEN_WIDTH, savedH = SCREEN_HEIGHT;
    SCREEN_WIDTH = 1200;
    SCREEN_HEIGHT = 600;
    std::vector<uint64_t> ids;
    for (uint32_t i = 1; i <= 11; ++i)
        ids.push_back(Fish(i));
    Fill(ids);
    const struct {
        int count, pageOffset;
        std::vector<std::pair<float, float>> slots;
    } cases[] = {
        {1, 0, {{600, 300}}},
        {4, 0, {{400, 200}, {800, 200}, {400, 400}, {800, 400}}},
        {7, 0, {{240, 200}, {480, 200}, {720, 200}, {960, 200}, {300, 400}, {600, 400}, {900, 400}}},
        {10, 0, {{300, 150}, {600, 150}, {900, 150}, {240, 300}, {480, 300}, {720, 300}, {960, 300},
                 {300, 450}, {600, 450}, {900, 450}}},
        {2, 1, {{1600, 300}, {2000, 300}}},
        {2, -1, {{-800, 300}, {-400, 300}}},
    };
    for (const auto& c : cases) {
        tank->_CalculateScreenPosition(0, c.count, c.pageOffset);
        for (size_t k = 0; k < c.slots.size(); ++k) {
            EXPECT_NEAR(c.slots[k].first, tank->GetEntry(int(k)).screenX, 0.01f) << c.count << " slot " << k;
            EXPECT_NEAR(c.slots[k].second, tank->GetEntry(int(k)).screenY, 0.01f) << c.count << " slot " << k;
        }
    }
    // Eleven is no page size: no slot moves.
    tank->_CalculateScreenPosition(0, 1, 0);
    tank->_CalculateScreenPosition(0, 11, 0);
    EXPECT_NEAR(600, tank->GetEntry(0).screenX, 0.01f);
    // A first fish past the list sets nothing either.
    tank->_CalculateScreenPosition(20, 1, 0);
    SCREEN_WIDTH = savedW;
    SCREEN_HEIGHT = savedH;
}

TEST_F(AquariumTest, TheTenthFishWaitsOneScreenToTheRightAndSlidesIn)
{
    const int savedW = SCREEN_WIDTH, savedH = SCREEN_HEIGHT;
    SCREEN_WIDTH = 1200;
    SCREEN_HEIGHT = 600;
    std::vector<uint64_t> ten;
    for (uint32_t i = 1; i <= 10; ++i)
        ten.push_back(Fish(i));
    Fill(ten);
    tank->PlayerFishLineUp();
    EXPECT_NEAR(1200 + 600, tank->GetEntry(9).screenX, 0.01f);
    EXPECT_NEAR(300, tank->GetEntry(0).screenX, 0.01f);
    tank->Update(1199);
    EXPECT_EQ(Aquarium::ST_LINING_UP, tank->GetStatus());
    tank->Update(1);
    EXPECT_EQ(Aquarium::ST_LINED_UP, tank->GetStatus());
    tank->NextPage();
    tank->Update(1000);
    EXPECT_EQ(Aquarium::ST_PAGE_SLIDE, tank->GetStatus());
    tank->Update(1);
    EXPECT_EQ(Aquarium::ST_LINED_UP, tank->GetStatus());
    EXPECT_NEAR(600, tank->GetEntry(9).screenX, 0.01f);
    EXPECT_NEAR(300 - 1200, tank->GetEntry(0).screenX, 0.01f);
    SCREEN_WIDTH = savedW;
    SCREEN_HEIGHT = savedH;
}

TEST_F(AquariumTest, LiningUpMovesEachFishAlongItsPath)
{
    Fill({Fish(1), Fish(2)});
    tank->PlayerFishLineUp();
    const Aquarium::AquariumFish path = tank->GetEntry(0);
    tank->Update(600);
    Aquarium::Vec3 expected, tangent;
    Aquarium::_GetPointOnHermiteCurve(path, 0.5f, expected, tangent);
    Unit* fish = ObjectMgr::FindUnit(path.objGuid);
    ASSERT_NE(nullptr, fish);
    EXPECT_NEAR(expected.X, fish->GetPosition().X, 1e-4f);
    EXPECT_NEAR(expected.Z, fish->GetPosition().Z, 1e-4f);
    // Swimming back from the line-up ends in free swim after the same time.
    tank->Update(600);
    tank->FishSwimBack();
    EXPECT_EQ(Aquarium::ST_SWIM_BACK, tank->GetStatus());
    EXPECT_EQ(0, tank->GetPageSize());
    tank->Update(1200);
    EXPECT_EQ(Aquarium::ST_FREE, tank->GetStatus());
}

TEST_F(AquariumTest, ASelectedFishSwimsBackToWhereItWasChosen)
{
    Fill({Fish(1)});
    auto* fish = dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(Fish(1)));
    ASSERT_NE(nullptr, fish);
    const Aquarium::Vec3 home = fish->GetPosition();
    tank->SelectFish(fish);
    EXPECT_EQ(Fish(1), tank->GetSelectedIdleFish());
    fish->SetPosition(Aquarium::Vec3(95, 0, 60));
    tank->FishSwimBack();
    EXPECT_EQ(Aquarium::ST_SELECTED_RETURN, tank->GetStatus());
    tank->Update(1199);
    EXPECT_EQ(Fish(1), tank->GetSelectedIdleFish());
    tank->Update(1);
    EXPECT_EQ(Aquarium::ST_FREE, tank->GetStatus());
    EXPECT_EQ(0u, tank->GetSelectedIdleFish());
    EXPECT_NEAR(home.X, fish->GetPosition().X, 1e-4f);
    EXPECT_NEAR(home.Z, fish->GetPosition().Z, 1e-4f);
}

TEST_F(AquariumTest, ThePanelArrowsWrapAndTheNextFishTakesTheChosenOnesPlace)
{
    Fill({Fish(1), Fish(2), Fish(3)});
    const std::vector<uint64_t> order = Shown();
    const auto unit = [](uint64_t id) { return dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(id)); };
    for (uint64_t id : order)
        ASSERT_NE(nullptr, unit(id));
    tank->SelectFish(unit(order[2]));
    const Aquarium::Vec3 chosenAt = unit(order[2])->GetPosition(), firstAt = unit(order[0])->GetPosition();
    tank->NextSelectFish();
    EXPECT_EQ(order[0], tank->GetSelectedIdleFish()) << "after the last comes the first";
    EXPECT_EQ(chosenAt, unit(order[0])->GetPosition());
    EXPECT_EQ(firstAt, unit(order[2])->GetPosition());
    tank->PrevSelectFish();
    EXPECT_EQ(order[2], tank->GetSelectedIdleFish()) << "before the first comes the last";
    tank->PrevSelectFish();
    EXPECT_EQ(order[1], tank->GetSelectedIdleFish());
}

TEST_F(AquariumTest, TheReopenedPanelBringsBackTheFishAtTheChosenIndexWhereItWasLeft)
{
    Fill({Fish(1), Fish(2)});
    const std::vector<uint64_t> order = Shown();
    auto* second = dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(order[1]));
    ASSERT_NE(nullptr, second);
    tank->SelectFish(second);
    const Aquarium::Vec3 left(96, 1, 70);
    tank->SetSelectFishRotateAndPos(eng::core::quaternion(), left);
    tank->ResetSelectedIdleFish();
    ASSERT_EQ(0u, tank->GetSelectedIdleFish());
    // The chosen index went back to 0 with the selection.
    tank->ResetSelectFish();
    EXPECT_EQ(order[0], tank->GetSelectedIdleFish());
    EXPECT_EQ(left, ObjectMgr::FindUnit(order[0])->GetPosition());
    // A fish already chosen stays.
    tank->ResetSelectFish();
    EXPECT_EQ(order[0], tank->GetSelectedIdleFish());
}

TEST_F(AquariumTest, OnlyShortStillPressesAreTaps)
{
    const struct {
        int ms;
        float dx, dy;
        bool tap;
    } cases[] = {
        {599, 0, 0, true}, {600, 0, 0, false}, {0, 0, 0, false},
        {100, 6, 8, true}, {100, 10, 0, true}, {100, 11, 0, false}, {100, 0, -11, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tap, Aquarium::IsTap(c.ms, c.dx, c.dy)) << c.ms << " ms, " << c.dx << "," << c.dy;
}

} // namespace
