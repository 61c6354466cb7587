// The UI sounds over a sound table of our own: one sound per button and frame, the shared
// key of requests without a target, priorities, the memory's interval, switched off, indexes
// out of range, names missing from the table, and the equip sounds.
#include "Game/data/ItemRows.h"
#include "Game/game/entities/Actors/Item.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "Game/menu/SoundUIDefine.h"
#include "support/UiSoundTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Touch targets are only compared, never used: two distinct addresses stand for two buttons.
alignas(8) char g_sfxButtons[2][8];
fplayer::character* SfxButton(int i)
{
    return reinterpret_cast<fplayer::character*>(g_sfxButtons[i]);
}

// Adds an item prototype row with this item type (column 11 from 0) and these two fields after
// the id, and returns its id; the row stays in the item table until SfxDropItemTable.
int32_t SfxItemRow(uint32_t id, uint32_t type, uint32_t second = 0, uint32_t third = 0)
{
    DatabaseMgr::instance();
    ItemPrototype row;
    row.id = id;
    row.subKind = second;
    row.kind = third;
    row.c4_13[7] = type;
    row.c4_13[8] = 99; // the next column is no item type
    DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&row);
    return int32_t(id);
}

void SfxDropItemTable()
{
    DatabaseMgr::GetTable<ItemPrototype>(false, true);
}

void SfxPlay(int index, int button, unsigned long long interval = 0)
{
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(index), button < 0 ? nullptr : SfxButton(button), interval);
}

TEST(SfxUITest, OneButtonSoundsOncePerFrame)
{
    testkit::UiSoundTable sounds;
    SfxPlay(8, 0);
    SfxPlay(8, 0);
    EXPECT_EQ(1u, SfxUI::s_soundPlayList.size());
    SfxUI::Update(16);
    EXPECT_TRUE(SfxUI::s_soundPlayList.empty());
    // The next frame the same button sounds again.
    SfxPlay(8, 0);
    EXPECT_EQ(std::vector<int>{8}, testkit::UiSoundTable::TakeQueued());
}

TEST(SfxUITest, RequestsWithoutATargetShareOneKey)
{
    testkit::UiSoundTable sounds;
    SfxPlay(1, -1);
    SfxPlay(86, -1);
    EXPECT_EQ(std::vector<int>{1}, testkit::UiSoundTable::TakeQueued());
}

// Each row plays its requests in one frame ({index, button}) and lists what is queued.
TEST(SfxUITest, PrioritiesDecideBetweenRequestsOfOneFrame)
{
    testkit::UiSoundTable sounds;
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> requests;
        std::vector<int> queued;
    } rows[] = {
        {"higher replaces lower on one button", {{6, 0}, {1, 0}}, {1}},
        {"lower is refused on one button", {{1, 0}, {6, 0}}, {1}},
        {"a new lowest is refused beside another button", {{6, 0}, {8, 1}}, {6}},
        {"a queued lowest gives way to another button", {{8, 0}, {6, 1}}, {6}},
        {"equal priorities on two buttons both sound", {{6, 0}, {7, 1}}, {6, 7}},
        {"two buttons sounding their lowest: the first only", {{8, 0}, {60, 1}}, {8}},
    };
    for (const auto& r : rows) {
        for (const auto& [index, button] : r.requests)
            SfxPlay(index, button);
        EXPECT_EQ(r.queued, testkit::UiSoundTable::TakeQueued()) << r.what;
    }
}

TEST(SfxUITest, TheIntervalKeepsRepeatsOutUntilItHasPassed)
{
    testkit::UiSoundTable sounds;
    SfxPlay(5, 0, 100);
    SfxUI::Update(60);
    SfxPlay(5, 0, 100);
    EXPECT_TRUE(SfxUI::s_soundPlayList.empty());
    // 100 ms exactly is not past the interval.
    SfxUI::Update(40);
    SfxPlay(5, 0, 100);
    EXPECT_TRUE(SfxUI::s_soundPlayList.empty());
    SfxUI::Update(1);
    SfxPlay(5, 0, 100);
    EXPECT_EQ(std::vector<int>{5}, testkit::UiSoundTable::TakeQueued());
}

TEST(SfxUITest, SwitchedOffNothingIsQueuedAndUpdateOnlyEmptiesTheQueue)
{
    testkit::UiSoundTable sounds;
    SfxPlay(5, 0);
    SfxUI::EnableUISound(false);
    SfxPlay(1, 1);
    Item helmet;
    helmet.m_protoId = SfxItemRow(7, 1);
    SfxUI::PlayEquipSound(&helmet, true);
    SfxDropItemTable();
    EXPECT_EQ(1u, SfxUI::s_soundPlayList.size());
    SfxUI::Update(16);
    EXPECT_TRUE(SfxUI::s_soundPlayList.empty());
}

TEST(SfxUITest, IndexesOutOfRangeAndMissingNamesNeverSoundNorBlock)
{
    testkit::UiSoundTable sounds(/*missing=*/5);
    SfxPlay(88, 0);
    SfxPlay(-1, 0);
    SfxPlay(5, 0);
    EXPECT_TRUE(SfxUI::s_soundPlayList.empty());
    EXPECT_TRUE(SfxUI::s_soundPlayTimeMap.empty());
    SfxPlay(6, 0);
    EXPECT_EQ(std::vector<int>{6}, testkit::UiSoundTable::TakeQueued());
}

TEST(SfxUITest, TheTableKeepsItsNamesAsTheyStand)
{
    testkit::UiSoundTable sounds;
    EXPECT_EQ("sound/sfxmenuconfirm.wav", sounds.Name(8));
    EXPECT_EQ("sound/sfx_ui_drop_money_wav", sounds.Name(42));
    EXPECT_EQ("sound/sfx_ui_drop_potion_wav", sounds.Name(43));
    EXPECT_EQ("sound/sfxachievementunlocked.wav", sounds.Name(70));
    EXPECT_EQ("sound/stx_menu_evolution.wav", sounds.Name(87));
    EXPECT_EQ(3, SfxUI::s_soundItemMap[87].prit);
    EXPECT_EQ(0, SfxUI::s_soundItemMap[8].prit);
}

TEST(SfxUITest, EquipSoundsFollowTheItemType)
{
    const struct {
        uint32_t type, second, third;
        int equip, unequip;
    } rows[] = {
        {1, 0, 0, 13, 24},  {2, 0, 0, 19, 30},  {9, 0, 0, 19, 30},  {10, 0, 0, 19, 30}, {3, 0, 0, 10, 21},
        {5, 0, 0, 10, 21},  {7, 0, 0, 18, 29},  {8, 0, 0, 12, 23},  {11, 4, 5, 20, 31}, {15, 4, 5, 20, 31},
        {18, 0, 5, 14, 25}, {19, 4, 0, 14, 25}, {12, 0, 0, 20, 31}, {13, 0, 0, 17, 28}, {22, 0, 0, 17, 28},
        {0, 0, 0, 11, 22},  {4, 4, 5, 11, 22},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.equip, SfxUI::EquipSoundIndex(r.type, r.second, r.third, true)) << r.type;
        EXPECT_EQ(r.unequip, SfxUI::EquipSoundIndex(r.type, r.second, r.third, false)) << r.type;
    }
    testkit::UiSoundTable sounds;
    Item shield;
    shield.m_protoId = SfxItemRow(7, 11, 4, 5);
    SfxUI::PlayEquipSound(&shield, false);
    EXPECT_EQ(std::vector<int>{31}, testkit::UiSoundTable::TakeQueued());
    Item helmet;
    helmet.m_protoId = SfxItemRow(8, 1);
    SfxUI::PlayEquipSound(&helmet, true);
    EXPECT_EQ(std::vector<int>{13}, testkit::UiSoundTable::TakeQueued());
    // No row for the prototype, or no item: nothing.
    Item bare;
    bare.m_protoId = 9;
    SfxUI::PlayEquipSound(&bare, true);
    SfxUI::PlayEquipSound(nullptr, true);
    SfxDropItemTable();
    EXPECT_TRUE(SfxUI::s_soundPlayList.empty());
}

} // namespace
