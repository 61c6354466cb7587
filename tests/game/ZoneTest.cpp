// Zones of a map: which top and detail zone hold a point, the colours and fog they blend in, the
// sky and hill boxes, the background sound with its variants and the combat music, and names.
#include "Game/data/SoundRows.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "support/ModelTestFixture.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/IVideoDriver.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Tests zone selection and its effects on throwaway table rows. Helpers add zone, sound and name
// rows to the shared DatabaseMgr tables; a test then loads a ZoneMgr, moves a point across the
// rectangles and reads back the chosen top and detail zone, blended colours and fog, sky and hill
// boxes, and background sound. Rows have to be added before Load, and the current map id has to be
// set before that too. The tables and map id are global, so the fixture puts them back after each
// test. Colour blending and variant file names are tested without the fixture.
template <class T>
void AddZoneTableRow(T row)
{
    DatabaseMgr::GetTable<T>(false)->AddEntry(&row);
}

// Bounds on the ground plane only: zones are chosen by x and z, and height plays no part in these
// tests. The points tested on a rectangle's edge count as inside it.
struct ZoneRect {
    float minX, minZ, maxX, maxZ;
};

// A zone row: top zones have topId 0.
Zone MakeZone(int32_t id, int32_t topId, uint32_t map, ZoneRect r, uint32_t layer = 1)
{
    Zone z;
    z.id = id;
    z.c1_2[0] = topId == 0 ? 0 : 1;
    z.c1_2[1] = topId;
    z.c3 = map;
    // The four bounds go into the even slots 0, 2, 4 and 6 of c4_11; the odd slots keep their
    // defaults. Filling 0 to 3 in a row would put the bounds in the wrong places.
    z.c4_11[0] = r.minX;
    z.c4_11[2] = r.minZ;
    z.c4_11[4] = r.maxX;
    z.c4_11[6] = r.maxZ;
    z.c12_13[0] = layer;
    return z;
}

// Registers a sound that a zone refers to by id through c20_21[0]. With one variant the file plays
// under its own name; with more, a number is put into the name for each draw.
void AddSound(uint32_t id, const std::string& file, uint32_t variants = 1)
{
    SoundEntry row;
    row.id = id;
    row.c1_2[0] = variants;
    row.c3 = file;
    AddZoneTableRow(row);
}

// The name row is matched to a zone by equal id, so AddZoneName(22, "Kelp") names zone 22. A
// loaded zone without such a row is called "unknown zone" and its id.
void AddZoneName(uint32_t id, const std::string& text)
{
    String_Zones row;
    row.id = id;
    row.text = text;
    AddZoneTableRow(row);
}

// The map most tests run on. kZoneTestMap + 1 serves as a different map whose zones must stay out,
// and the value must not be 2, which the held-back sound test expects to behave differently.
constexpr uint32_t kZoneTestMap = 5;

// Gives each test its own ZoneMgr and skybox on the test map. The manager is built on first use,
// so a test can fill the tables before anything loads them.
class ZoneTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        // Saved before it is overwritten, because m_curMapId is static and would otherwise carry
        // the test map into later tests.
        oldMap = Game::m_curMapId;
        Game::m_curMapId = kZoneTestMap;
        WriteFish();
        sky = new EntitySkybox(sceneMgr->m_rootEntity);
        sceneMgr->SetSkybox(sky);
    }
    void TearDown() override
    {
        delete zones;
        testkit::DropActorRegistries();
        // The rows live in shared tables, so they are dropped here; otherwise a zone from one test
        // could win a scan in the next. MapInfo is not in this list, and the test that uses it
        // drops that table itself.
        DatabaseMgr::GetTable<Zone>(false, true);
        DatabaseMgr::GetTable<String_Zones>(false, true);
        DatabaseMgr::GetTable<SoundEntry>(false, true);
        Game::m_curMapId = oldMap;
        ModelTestFixture::TearDown();
    }
    // Builds the manager on the first call and returns the same one afterwards. A test that wants
    // a fresh manager has to delete it and set the pointer to null, or this would hand out the
    // deleted object.
    ZoneMgr& Zones()
    {
        if (!zones)
            zones = new ZoneMgr();
        return *zones;
    }
    // One zone check at (x, z): a second of time, then the check itself.
    void Check(float x, float z)
    {
        const eng::core::vector3d<float> at(x, 0, z);
        Zones().Update(ZoneMgr::kCheckIntervalMs, &at);
        Zones().Update(0, &at);
    }
    // Returns 0 when no top zone holds the point, so zone ids used in these tests must not be 0.
    int TopId() { return Zones().GetCurTopZone() ? Zones().GetCurTopZone()->id : 0; }
    int DetailId() { return Zones().GetCurDetailZone() ? Zones().GetCurDetailZone()->id : 0; }
    eng::video::CGlobalMaterialParameterManager* Globals() const
    {
        return device->getVideoDriver()->getGlobalMaterialParameterManager();
    }
    // Reads the fog range from the driver's global parameter, with the start in x and the end in
    // y. This is what rendering gets, as opposed to the manager's own blended state.
    eng::core::vector2d<float> FogRange() const
    {
        eng::core::vector2d<float> range;
        Globals()->getParameter(Globals()->getId("FogStartEnd0"), 0, range);
        return range;
    }
    // A missing hill model or a model without a root node counts as hidden, so a true result
    // proves that the box was loaded as well as made visible.
    bool HillShown() const
    {
        return sky->m_hillModel && sky->m_hillModel->GetRootNode() && sky->m_hillModel->GetRootNode()->isVisible();
    }

    int oldMap = 0;
    ZoneMgr* zones = nullptr;
    EntitySkybox* sky = nullptr;
};

// Each channel blends on its own: 0x10 towards 0x40 at 0.5 gives 0x28. Fractions are cut off, so 0
// towards 0xFF at 0.25 is 63.75 and becomes 0x3F. A target of 0 means no colour and changes
// nothing, while a current colour of 0 jumps to the target even at t = 0. Values of t outside 0 to
// 1 are clamped, and the call still reports a change at t = -1.
TEST(ZoneColourTest, BlendingClosesInOnTheTarget)
{
    const struct {
        unsigned current, target;
        float t;
        unsigned result;
        bool changed;
    } cases[] = {
        {0x102030, 0x405060, 0.5f, 0x283848, true}, {0x102030, 0, 0.5f, 0x102030, false},
        {0x405060, 0x405060, 0.5f, 0x405060, false}, {0, 0x405060, 0.0f, 0x405060, true},
        {0x102030, 0x405060, 1.0f, 0x405060, true},  {0x102030, 0x405060, 3.0f, 0x405060, true},
        {0x102030, 0x405060, -1.0f, 0x102030, true}, {0xFF00FF, 0x00FF00, 0.25f, 0xBF3FBF, true},
    };
    for (const auto& c : cases) {
        unsigned colour = c.current;
        EXPECT_EQ(InterporlateColor(colour, c.target, c.t), c.changed) << std::hex << c.current << " " << c.target;
        EXPECT_EQ(colour, c.result) << std::hex << c.current << " " << c.target << " " << c.t;
    }
}

// Edges count as inside; a top zone of higher layer takes over, one of equal or lower never.
TEST_F(ZoneTest, TheTopZoneOfAPointFollowsEdgesAndLayers)
{
    AddZoneTableRow(MakeZone(10, 0, kZoneTestMap, {0, 0, 100, 100}, 1));
    AddZoneTableRow(MakeZone(11, 0, kZoneTestMap, {50, 0, 150, 100}, 2));
    AddZoneTableRow(MakeZone(12, 0, kZoneTestMap, {90, 0, 200, 100}, 1));
    // Covers every point used and has the highest layer, but lies on another map. Zone 14 below is
    // just as large but belongs to top zone 10, so neither may appear among the top zones.
    AddZoneTableRow(MakeZone(13, 0, kZoneTestMap + 1, {0, 0, 1000, 1000}, 9));
    AddZoneTableRow(MakeZone(14, 10, kZoneTestMap, {0, 0, 1000, 1000}, 9));
    Zones().Load();
    EXPECT_EQ(Zones().GetTopZones().size(), 3u) << "top zones of this map only";
    const struct {
        float x, z;
        int top;
    } steps[] = {
        {10, 10, 10},   // only the first
        {100, 100, 11}, // on the first's corner; the higher layer takes over
        {120, 50, 11},  // the third is of lower layer
        {160, 50, 12},  // out of the second: the third
        {95, 50, 11},   // the first has the third's layer and stays out; the second's is higher
        {200, 100, 12}, // the third's far corner
        {200.01f, 100, 0},
    };
    // The steps depend on their order, since each check starts from the zone the previous one
    // left. At (95, 50) the current zone is 12; from there zone 10 of equal layer cannot take
    // over, but zone 11 can.
    for (const auto& s : steps) {
        Check(s.x, s.z);
        EXPECT_EQ(TopId(), s.top) << s.x << "," << s.z;
    }
    EXPECT_TRUE(Zones().IsSuppressed()) << "leaving a top zone holds the background sounds back";
}

// Two detail zones of equal layer take turns at every check; each turn applies its boxes again.
TEST_F(ZoneTest, DetailZonesOfEqualLayerAlternateAndApplyTheirBoxes)
{
    Zone top = MakeZone(20, 0, kZoneTestMap, {0, 0, 100, 100});
    // c22_24[0] names the sky box and c22_24[1] the hill box. For a detail zone an empty hill name
    // falls back to the top zone's, while "0" switches the hill off.
    top.c22_24[0] = "model/fish/shark_h.bdae";
    top.c22_24[1] = "model/fish/shark_l.bdae";
    AddZoneTableRow(top);
    Zone hidden = MakeZone(21, 20, kZoneTestMap, {0, 0, 50, 50});
    hidden.c22_24[1] = "0";
    AddZoneTableRow(hidden);
    AddZoneTableRow(MakeZone(22, 20, kZoneTestMap, {0, 0, 50, 50}));
    AddZoneName(22, "Kelp");
    Zones().Load();
    Check(10, 10);
    EXPECT_EQ(TopId(), 20);
    EXPECT_EQ(sky->GetSkyFileName(), "model/fish/shark_h.bdae");
    ASSERT_EQ(Zones().GetDetailZones().size(), 2u);
    EXPECT_EQ(Zones().GetDetailZones().front()->name, "unknown zone 21");
    EXPECT_EQ(Zones().GetDetailZones().back()->name, "Kelp");
    EXPECT_EQ(DetailId(), 22) << "the last of equal layer wins the first scan";
    EXPECT_TRUE(HillShown()) << "an empty name takes the top zone's hill box";
    // Unlike top zones, a detail zone of equal layer does replace the current one, so 22 gives way
    // to 21 and back. The loop ends on 21 with the hill hidden, which lets the next check prove
    // that leaving the detail zone shows it again.
    for (int detail : {21, 22, 21}) {
        Check(10, 10);
        EXPECT_EQ(DetailId(), detail);
        EXPECT_EQ(HillShown(), detail == 22) << "\"0\" hides the hill box";
    }
    Check(80, 80);
    EXPECT_EQ(DetailId(), 0);
    EXPECT_TRUE(HillShown()) << "leaving for the top zone brings its hill box back";
}

// The first zone's colours and fog apply at once; a later change blends over two seconds.
TEST_F(ZoneTest, ColoursAndFogApplyAtOnceThenBlend)
{
    Zone top = MakeZone(30, 0, kZoneTestMap, {0, 0, 100, 100});
    top.c12_13[1] = 0x102030;
    top.c14_16[0] = 10;
    top.c14_16[1] = 110;
    top.c14_16[2] = 2; // end 60
    top.c17_18[0] = 0x405060;
    AddZoneTableRow(top);
    Zone detail = MakeZone(31, 30, kZoneTestMap, {0, 0, 50, 50});
    detail.c12_13[1] = 0x405060;
    AddZoneTableRow(detail); // fog 0: the top zone's
    // Sets a known old range, as the result depends on it: the new start of 10 lies above the old
    // end of 1 and is skipped, so (0, 1) becomes (0, 60).
    Globals()->setParameter(Globals()->getId("FogStartEnd0"), 0, eng::core::vector2d<float>(0, 1));
    Zones().Load();
    // (80, 80) is inside the top zone but outside the detail zone's 0 to 50, so only the top
    // zone's values can apply.
    Check(80, 80);
    Zones().Update(0, nullptr);
    // A reference, not a copy, so the later expectations read the state after each further Update.
    const Zone& blended = Zones().GetBlendedState();
    EXPECT_EQ(blended.fogColor(), 0x102030u);
    EXPECT_EQ(blended.diffuseColor(), 0x405060u);
    eng::video::SColor fog;
    Globals()->getParameter(device->getVideoDriver()->getFogParameter(0), 0, fog);
    EXPECT_EQ(fog, eng::video::SColor(16, 32, 48, 255));
    // The start stays above the old end (1) and is not written; the end is.
    EXPECT_EQ(FogRange(), eng::core::vector2d<float>(0, 60));
    EXPECT_EQ(blended.fogStart(), 10.0f);
    EXPECT_EQ(blended.fogFar(), 60.0f);

    Check(10, 10);
    EXPECT_EQ(DetailId(), 31);
    // Half of the two seconds has passed, so 0x10 towards 0x40 stands at 0x28, or 40 in the
    // driver's fog colour. The next 1000 ms complete the blend.
    Zones().Update(1000, nullptr); // t = 0.5
    EXPECT_EQ(blended.fogColor(), 0x283848u);
    Globals()->getParameter(device->getVideoDriver()->getFogParameter(0), 0, fog);
    EXPECT_EQ(fog, eng::video::SColor(40, 56, 72, 255));
    EXPECT_EQ(blended.fogStart(), 10.0f) << "the detail zone's 0 start is the top zone's";
    Zones().Update(1000, nullptr); // t = 1
    EXPECT_EQ(blended.fogColor(), 0x405060u);
}

TEST_F(ZoneTest, CombatMusicReplacesTheBackgroundInItsTopZonesOnly)
{
    Hero* hero = testkit::PlaceTestHero({10, 0, 10});
    for (int32_t id : {71, 72}) {
        // Both zones share background sound 500, so any difference in the music comes from the
        // zone itself and not from its sound row.
        Zone z = MakeZone(id, 0, kZoneTestMap, id == 71 ? ZoneRect{0, 0, 100, 100} : ZoneRect{200, 0, 300, 100});
        z.c20_21[0] = 500;
        AddZoneTableRow(z);
    }
    AddSound(500, "sound/sea.wav");
    AddSound(744, "sound/fight.wav");
    Zones().Load();
    // With no position given, the manager takes the hero's, here (10, 10) in zone 71. The first
    // call lets the check interval pass and the second makes the check.
    Zones().Update(1000, nullptr);
    Zones().Update(0, nullptr);
    EXPECT_EQ(TopId(), 71) << "the hero's position";
    EXPECT_EQ(Zones().m_bgSound.m_curSoundId, 500);
    // Setting value 78 to 8 turns the combat music on at the next check, and 0 brings back sound
    // 500. Below, the value is 8 again, yet zone 72 plays no combat music, so the hero's state
    // alone is not enough.
    hero->SetU32Value(78, 8);
    Check(10, 10);
    EXPECT_TRUE(Zones().IsCombatMusic());
    EXPECT_EQ(Zones().m_bgSound.m_curSoundId, 744);
    EXPECT_EQ(Zones().m_bgSound.m_path, "sound/fight.wav");
    hero->SetU32Value(78, 0);
    Check(10, 10);
    EXPECT_FALSE(Zones().IsCombatMusic());
    EXPECT_EQ(Zones().m_bgSound.m_curSoundId, 500);

    hero->SetU32Value(78, 8);
    Check(250, 50);
    EXPECT_EQ(TopId(), 72);
    EXPECT_FALSE(Zones().IsCombatMusic()) << "zone 72 has no combat track";
}

// A top zone entered while the sounds are held back starts no background sound on map 2 until
// they are resumed; elsewhere the weather path of a new zone starts it all the same.
TEST_F(ZoneTest, HeldBackSoundsWaitForTheResumeExceptThroughTheEntryPath)
{
    for (uint32_t map : {2u, kZoneTestMap}) {
        Game::m_curMapId = static_cast<int>(map);
        Zone z = MakeZone(static_cast<int32_t>(40 + map), 0, map, {0, 0, 100, 100});
        z.c20_21[0] = 600;
        AddZoneTableRow(z);
        AddSound(600, "sound/reef_1.ogg", 1);
        // Starts each map with a manager that has no current zone or sound; the null lets Zones()
        // build a new one.
        delete zones;
        zones = nullptr;
        // An exit holds the sounds back; the next map loads its zones.
        Zones().StopBgSounds();
        Zones().Load();
        Check(10, 10);
        // Load does not lift the hold: on map 2 the id stays at -1, meaning no sound was started,
        // while on map 5 entering the zone starts 600.
        EXPECT_EQ(Zones().m_bgSound.m_curSoundId, map == 2 ? -1 : 600) << map;
        Zones().StopBgSounds();
        Zones().Load();
        Zones().ResumeBgSounds();
        Check(10, 10);
        EXPECT_EQ(Zones().m_bgSound.m_curSoundId, 600) << map;
        EXPECT_EQ(Zones().m_bgSound.m_path, "sound/reef_1.ogg") << "one variant plays the file itself";
    }
}

// The maps offered for room creation are named by the top zone at their origin.
TEST_F(ZoneTest, TheRoomCreationMapsAreNamedByTheirTopZone)
{
    AddZoneName(53, "Reef");
    AddZoneTableRow(MakeZone(53, 0, kZoneTestMap, {-10, -10, 100, 100}, 2));
    MapInfo map;
    map.id = kZoneTestMap;
    map.c18_19[1] = "reef.png";
    AddZoneTableRow(map);
    // Called only to have a manager in place before GetMapInfo; nothing is loaded here, so the
    // zone name has to be found from the tables.
    Zones();
    std::vector<int> ids = {int(kZoneTestMap), int(kZoneTestMap) + 1};
    game->GetMapInfo(ids);
    // Two ids still give four entries. The first two follow the order of the ids: map 5 with its
    // row, then map 6 without one.
    ASSERT_EQ(4u, game->m_vecMapInfo.size());
    EXPECT_EQ("Reef", game->m_vecMapInfo[0].name);
    EXPECT_EQ("reef.png", game->m_vecMapInfo[0].picture);
    EXPECT_EQ("", game->m_vecMapInfo[1].name) << "a map without a row has no name";
    // TearDown leaves this table alone, so the test drops its own row.
    DatabaseMgr::GetTable<MapInfo>(false, true);
}

TEST_F(ZoneTest, NamesComeFromTheStringsAndStayWithinTheirBuffer)
{
    std::string longName;
    for (int i = 0; i < 100; ++i)
        longName += "\xC3\xA9"; // 2 bytes each
    AddZoneName(50, longName);
    AddZoneName(53, "Reef");
    AddZoneTableRow(MakeZone(50, 0, kZoneTestMap, {0, 0, 100, 100}, 0));
    AddZoneTableRow(MakeZone(51, 0, kZoneTestMap, {0, 0, 100, 100}, 3));
    AddZoneTableRow(MakeZone(52, 0, kZoneTestMap + 1, {0, 0, 100, 100}, 2));
    AddZoneTableRow(MakeZone(53, 0, kZoneTestMap, {0, 0, 100, 100}, 2));
    Zones().Load();
    // 126 bytes are 63 whole characters of two bytes; a cut at 127 would leave half a character at
    // the end.
    EXPECT_EQ(Zones().GetTopZones().front()->name, longName.substr(0, 126)) << "cut at a character boundary";
    // Zones 50, 51 and 53 all hold the corner (100, 100), but only 53 has a layer that this lookup
    // accepts. One unit further, at x = 101, no zone is left and the name is empty.
    EXPECT_EQ(Zones().GetCurTopZoneNameFromMap(kZoneTestMap, 100, 100), "Reef") << "layers 0 and 3 are skipped";
    EXPECT_EQ(Zones().GetCurTopZoneNameFromMap(kZoneTestMap, 101, 100), "");
    EXPECT_EQ(Zones().GetCurTopZoneNameFromMap(kZoneTestMap + 1, 5, 5), "") << "no name for it";
    Zone out;
    EXPECT_TRUE(Zones().GetZoneByID(53, out));
    EXPECT_EQ(out.name, "Reef");
    EXPECT_EQ(out.layer(), 2u);
    EXPECT_FALSE(Zones().GetZoneByID(99, out));
}

// Without an underscore the number goes at the end of the name, and without an extension ".wav" is
// added, so "sound/sea" with 2 gives "sound/sea2.wav". A long extension keeps six letters after
// the dot.
TEST(BgSoundVariantTest, VariantFilesReplaceTheNumberAfterTheLastUnderscore)
{
    const struct {
        const char* file;
        int variant;
        std::string path;
    } cases[] = {
        {"sea_1.ogg", 3, "sea_3.ogg"},
        {"sound/a_b_c.mp3", 4, "sound/a_b_4.mp3"},
        {"sound/sea", 2, "sound/sea2.wav"},
        {"x_1.abcdefghij", 2, "x_2.abcdef"},
        {"", 1, "1.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BgSoundManager::VariantPath(c.file, c.variant), c.path) << c.file;
    const std::string longFile = std::string(300, 'a') + "_1.ogg";
    // The full result would have 306 characters, 300 letters and "_2.ogg", so its size shows the
    // cut at kMaxPath.
    EXPECT_EQ(BgSoundManager::VariantPath(longFile, 2).size(), BgSoundManager::kMaxPath);
}

TEST(BgSoundVariantTest, ADrawNeverRepeatsTheLastVariant)
{
    BgSoundManager player;
    player.m_entry.c3 = "sea_1.ogg";
    // With two variants the rule forces a strict alternation; three leave a real choice between
    // the other two.
    for (int variants : {2, 3}) {
        player.m_entry.c1_2[0] = static_cast<uint32_t>(variants);
        // -1 stands for no earlier draw, and since variants count from 1 it excludes none of them
        // from the first draw.
        player.m_lastVariant = -1;
        std::srand(3);
        int last = -1;
        for (int i = 0; i < 60; ++i) {
            player.PlayRandom();
            EXPECT_NE(player.m_lastVariant, last);
            EXPECT_GE(player.m_lastVariant, 1);
            EXPECT_LE(player.m_lastVariant, variants);
            EXPECT_EQ(player.m_path, "sea_" + std::to_string(player.m_lastVariant) + ".ogg");
            last = player.m_lastVariant;
        }
    }
    EXPECT_EQ(player.GetBGPlayPitch(0), 1.0f) << "no sound: natural pitch";
}

} // namespace
