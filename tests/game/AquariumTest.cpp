// The home fish tank's model: filling it from fish lists, line-up order, pages, the recent
// fish kept in the settings file and the session's current fish.
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/Standins.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/MenuLGM.h"
#include "base/network/NetPacket.h"
#include "support/PacketRecordWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using testkit::BodyWriter;

constexpr uint64_t Fish(uint32_t id)
{
    return Aquarium::kFishKind | id;
}

BodyWriter& AddRecord(BodyWriter& w, uint64_t id, uint32_t race = 1)
{
    return w.guid(id).text("fish").u32(race).u32(3).u8(0).u8(0);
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
        Drop<Aquarium>();
        Drop<ObjectMgr>();
        Drop<CGameSession>();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
    }
    template <class T>
    static void Drop()
    {
        if (T* p = T::s_instance.get()) {
            T::s_instance = nullptr;
            delete p;
        }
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
    tank->m_visiting = true;
    Fill({Fish(8)});
    EXPECT_EQ((std::vector<uint64_t>{Fish(8)}), Shown());
    EXPECT_EQ((std::vector<uint64_t>{Fish(2), Fish(1)}), Shown(true));
    EXPECT_FALSE(tank->HasFish(0, true));
    tank->RemoveFish(Fish(8));
    EXPECT_EQ(0, tank->GetFishNum(false));
    EXPECT_EQ(2, tank->GetFishNum(true));
}

} // namespace
