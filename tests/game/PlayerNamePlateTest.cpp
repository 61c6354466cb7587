// What a player's name plate shows each viewer: colour by side, the team tag in team matches,
// nothing for the local hero's own name or a sneaking player of the other side, the guild line
// with its icon, and names that cannot open an inline image.
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Player.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Composes name plates for one player, the fish, as seen by another, and compares the colour, name
// and guild line that come back. Both players start on side 1 with different guids, and Seen
// describes who is looking. The guild name and the icon path go in as separate arguments, so no
// guild has to be set up. Tests change the fish in place between calls, so a later check inherits
// what earlier lines set.
class PlayerNamePlateTest : public ::testing::Test {
protected:
    PlayerNamePlateTest()
    {
        fish.SetGUID(MakeGuid(KIND_PLAYER, 7));
        fish.m_name = "Nemo";
        fish.m_team = 1;
        viewer.SetGUID(MakeGuid(KIND_PLAYER, 8));
        viewer.m_team = 1;
    }
    // The viewer's side is an argument of its own, so a test can vary it without touching
    // viewer.m_team. The result points at the fixture's viewer. Focus 0 means nobody is followed.
    Player::NamePlateViewer Seen(int team, bool teamMatch = false, uint64_t focus = 0) const
    {
        Player::NamePlateViewer v;
        v.unit = &viewer;
        v.team = team;
        v.teamMatch = teamMatch;
        v.focusGuid = focus;
        return v;
    }

    testkit::UiStrings strings{300};
    Player fish{KIND_PLAYER};
    Player viewer{KIND_PLAYER};
};

TEST_F(PlayerNamePlateTest, ColourAndTagBySide)
{
    const struct {
        const char* what;
        int fishTeam;
        int viewerTeam;
        bool teamMatch;
        eng::video::SColor colour;
        std::string name;
    } rows[] = {
        {"same side", 1, 1, false, g_playerNameColor[1], "Nemo"},
        {"other side", 2, 1, false, g_playerNameColor[2], "Nemo"},
        {"no side", -1, 1, false, eng::video::SColor(255, 255, 0, 255), "Nemo"}, // opaque yellow
        {"same side, team match", 1, 1, true, g_playerNameColor[1], "[ui286]Nemo"},
        {"other side, team match", 2, 1, true, g_playerNameColor[2], "[ui287]Nemo"},
    };
    for (const auto& row : rows) {
        fish.m_team = row.fishTeam;
        const Player::NamePlateLines lines = fish.ComposeNamePlate(Seen(row.viewerTeam, row.teamMatch), "", "");
        EXPECT_EQ(row.colour, lines.colour) << row.what;
        EXPECT_EQ(row.name, lines.name) << row.what;
        EXPECT_TRUE(lines.guild.empty()) << row.what;
    }
    // The loop leaves the fish on side 2, yet colour 0 is expected: with no viewer the side is not
    // used.
    Player::NamePlateViewer nobody;
    EXPECT_EQ(g_playerNameColor[0], fish.ComposeNamePlate(nobody, "", "").colour) << "without a viewer";
    // Seen names this same object as the looking unit, which gives colour 0 although both sides
    // are 1.
    EXPECT_EQ(g_playerNameColor[0], viewer.ComposeNamePlate(Seen(1), "", "").colour) << "the viewer's own plate";
}

// The plate colours by channel: a swapped argument order shows up as a wrong hue or an
// invisible (alpha 0) plate.
TEST(PlayerNameColours, OpaqueAndByChannel)
{
    const struct {
        const char* what;
        eng::u32 r, g, b;
    } rows[] = {
        {"own fish: yellow-green", 224, 250, 0},
        {"teammate: sky blue", 100, 230, 255},
        {"other team: orange-red", 255, 104, 37},
    };
    // The rows follow the table's index: 0 for one's own plate, 1 and 2 for the sides.
    for (int i = 0; i < 3; ++i) {
        const eng::video::SColor c = g_playerNameColor[i];
        EXPECT_EQ(rows[i].r, c.getRed()) << rows[i].what;
        EXPECT_EQ(rows[i].g, c.getGreen()) << rows[i].what;
        EXPECT_EQ(rows[i].b, c.getBlue()) << rows[i].what;
        EXPECT_EQ(255u, c.getAlpha()) << rows[i].what;
    }
}

TEST_F(PlayerNamePlateTest, SneakingEnemiesAndTheLocalHeroShowNoName)
{
    // This bit makes the fish count as sneaking. It stays set for every check on the fish below,
    // so the teammate case differs from the enemy case only by side.
    fish.SetU32Value(23, 0x100);
    fish.m_team = 2;
    EXPECT_EQ("", fish.ComposeNamePlate(Seen(1, true), "Reef", "").name) << "a sneaking enemy";
    EXPECT_EQ("", fish.ComposeNamePlate(Seen(1, true), "Reef", "").guild);
    EXPECT_EQ("Nemo", fish.ComposeNamePlate(Seen(1, true, fish.GetGUID()), "", "").name)
        << "the followed fish keeps its name, without a tag";
    fish.m_team = 1;
    EXPECT_EQ("[ui286]Nemo", fish.ComposeNamePlate(Seen(1, true), "", "").name) << "a sneaking teammate";

    Hero hero(KIND_HERO);
    hero.SetGUID(MakeGuid(KIND_HERO, 1));
    hero.m_name = "Me";
    hero.m_team = 1;
    // The looking unit is still the fixture's viewer, so the name is hidden because this is the
    // local hero, not because a unit looks at itself.
    const Player::NamePlateLines own = hero.ComposeNamePlate(Seen(1), "Reef", "");
    EXPECT_EQ("", own.name);
    EXPECT_EQ("", own.guild);
    EXPECT_EQ("", hero.ComposeNamePlate(Seen(1, true, hero.GetGUID()), "Reef", "").name)
        << "the followed hero in a team match";
    EXPECT_EQ("[ui286]", hero.ComposeNamePlate(Seen(1, true, fish.GetGUID()), "Reef", "").name)
        << "another fish followed: the hero's side tag alone";
}

TEST_F(PlayerNamePlateTest, TheGuildLineCarriesItsIconAndNamesCannotOpenImages)
{
    // Bytes 0x12 and 0x13 open and close an inline image. An empty icon path falls back to the
    // default guild picture.
    EXPECT_EQ("[\x12img src='ui/icons/portrait/guild.png'/\x13Reef]",
              fish.ComposeNamePlate(Seen(1), "Reef", "").guild);
    EXPECT_EQ("[\x12img src='logo/7.png'/\x13Reef]", fish.ComposeNamePlate(Seen(1), "Reef", "logo/7.png").guild);
    fish.m_name = "Ne\x12img src='x'/\x13mo";
    EXPECT_EQ("Neimg src='x'/mo", fish.ComposeNamePlate(Seen(1), "", "").name);
    // The literal is split because the e and f of "ef" are hex digits and would otherwise be read
    // as part of the \x13 escape.
    EXPECT_EQ("[\x12img src='ui/icons/portrait/guild.png'/\x13Reef]",
              fish.ComposeNamePlate(Seen(1), "Re\x13" "ef", "").guild);
    // The tag counts towards the limit: 7 characters of "[ui286]" and 400 letters make 407, cut to
    // 255.
    fish.m_name = std::string(400, 'a');
    EXPECT_EQ(255u, fish.ComposeNamePlate(Seen(1, true), "", "").name.size()) << "tag and name cut to 255";
}

} // namespace
