// Race families: the first family in id order that lists a race is its family; a family lists
// only the races in its member places.
#include "Game/data/RaceFamilies.h"
#include "Game/data/WorldRows.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace racefamilytest {

RaceFamily Family(uint32_t id, std::initializer_list<uint32_t> races)
{
    RaceFamily family;
    family.id = id;
    size_t place = RaceFamily::kMaxRaces - races.size(); // the last places: the whole row is read
    for (uint32_t race : races)
        family.races[place++] = race;
    return family;
}

} // namespace racefamilytest

TEST(RaceFamiliesTest, ARaceBelongsToTheFirstFamilyThatListsIt)
{
    testkit::TableRows rows;
    rows.Add(racefamilytest::Family(9, {4, 7}));
    rows.Add(racefamilytest::Family(3, {7, 8}));
    rows.Add(racefamilytest::Family(5, {}));
    const struct {
        uint32_t race;
        int family;
    } cases[] = {{7, 3}, {8, 3}, {4, 9}, {6, -1}, {0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.family, RaceFamilyOfRace(c.race)) << c.race;

    EXPECT_TRUE(RaceFamilyHasRace(9, 7));
    EXPECT_FALSE(RaceFamilyHasRace(9, 8));
    EXPECT_FALSE(RaceFamilyHasRace(5, 0)) << "empty places list no race";
    EXPECT_FALSE(RaceFamilyHasRace(4, 7)) << "a missing family lists none";
}

TEST(RaceFamiliesTest, NoFamiliesMeansNoFamily)
{
    testkit::TableRows rows;
    rows.Table<RaceFamily>();
    EXPECT_EQ(-1, RaceFamilyOfRace(7));
    EXPECT_FALSE(RaceFamilyHasRace(1, 7));
}
