// The kit's models: every row that leads a fish, a creature or an item to a model names a file
// the kit writes, that file loads as a scene database with its materials, and beside it lie the
// animations the game plays on that kind of body.
#include "content_kit/KitFiles.h"
#include "content_kit/KitGallery.h"
#include "content_kit/KitTables.h"

#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/IReadFile.h"
#include "support/ResFileManagerListener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace test_KitModelsTest {

using eng::collada::CColladaDatabase;

std::map<std::string, std::string> KitResources()
{
    std::map<std::string, std::string> files;
    for (const kit::DataFile& f : kit::ResourcePackFiles())
        files[f.path] = f.bytes;
    return files;
}

// The rows of table `name` the kit's tables hold, by id.
std::map<int, std::vector<std::string>> KitRows(const char* name)
{
    std::map<int, std::vector<std::string>> rows;
    for (const auto& tables : {kit::ModelTables(), kit::CreatureTables(), kit::GalleryTables()})
        for (const kit::KitTable& t : tables)
            if (std::string(t.name) == name)
                for (const std::vector<std::string>& row : t.rows)
                    rows[std::atoi(row[0].c_str())] = row;
    return rows;
}

// Loads `bytes` as the database `name`; the caller unloads it.
CColladaDatabase Load(const std::string& bytes, const std::string& name)
{
    eng::io::IReadFile* file = eng::io::createMemoryReadFile(bytes.data(), long(bytes.size()), name.c_str(), false);
    CColladaDatabase database(file, &CColladaDatabase::DefaultFactory);
    file->drop();
    return database;
}

std::string AnimationPath(const std::string& model, const std::string& name)
{
    return model.substr(0, model.rfind('/') + 1) + "anim/" + name + ".bdae";
}

TEST(KitModelsTest, EveryDisplayLeadsToAModelFileThatLoadsWithTheAnimationsItsBodyPlays)
{
    const std::map<std::string, std::string> files = KitResources();
    const auto models = KitRows("creaturemodeldata");
    // What the game plays: on a fish its swim states, eating and being hurt; on a creature its
    // idling, swimming and being hurt; on a thrown item its flight and its rest.
    const std::vector<std::string> fish = {"idle", "swim", "swim_slow", "action_fish_move", "action_fish_turnleft",
                                           "action_fish_turnright", "action_fish_stop", "eat", "hurt", "dance"};
    const struct {
        int display;
        std::vector<std::string> animations;
    } cases[] = {
        {kit::kKitClownfishDisplay, fish},
        {kit::kKitTangDisplay, fish},
        {18, fish},
        {kit::KitGalleryFishDisplay(kit::kKitGalleryFish[0].race), fish},
        {kit::KitGalleryFishDisplay(kit::kKitGalleryFish[3].race), fish},
        {7001, {"idle", "swim", "hurt", "disappear"}},
        {kit::kKitPearlDisplay, {"fly", "idle", "disappear"}},
        // The home tank's podium and ring bottle keep still; a trophy's pose is a moment of its idle.
        {kit::kKitPodiumKind, {}},
        {kit::kKitRingBottleKind, {}},
        {kit::kKitTrophies[0].kind, {"idle"}},
        {kit::kKitTrophies[1].kind, {"idle"}},
        {kit::kKitTrophies[2].kind, {"idle"}},
        // The week boards' trophies stand still in the rank screens.
        {kit::kKitDefaultWeekTrophy.kind, {}},
        {kit::kKitWeekTrophies[0].kind, {}},
        {kit::kKitWeekTrophies[4].kind, {}},
    };
    const auto displays = KitRows("creaturedisplayinfo");
    for (const auto& c : cases) {
        SCOPED_TRACE("display " + std::to_string(c.display));
        ASSERT_EQ(displays.count(c.display), 1u);
        const int modelId = std::atoi(displays.at(c.display)[1].c_str());
        ASSERT_EQ(models.count(modelId), 1u) << "model row " << modelId;
        const std::vector<std::string>& row = models.at(modelId);
        EXPECT_EQ(std::atoi(row[1].c_str()) & 1, 1) << "loaded whole from its file";
        const std::string& path = row[2];
        ASSERT_EQ(files.count(path), 1u) << path;
        {
            CColladaDatabase model = Load(files.at(path), path);
            ASSERT_TRUE(model.getResFile()) << path;
            EXPECT_FALSE(model.getData()->Geometries.empty());
            ASSERT_EQ(model.getData()->Materials.size(), 1u);
            EXPECT_EQ(model.getData()->Materials[0].Id, "item") << "the material the game retextures";
            EXPECT_NE(model.getEffect("unlit_color-fx"), nullptr);
        }
        eng::collada::CResFileManager::Inst->unload(path.c_str(), true);
        for (const std::string& name : c.animations) {
            const std::string anim = AnimationPath(path, name);
            ASSERT_EQ(files.count(anim), 1u) << anim;
            {
                CColladaDatabase animation = Load(files.at(anim), anim);
                ASSERT_TRUE(animation.getResFile()) << anim;
                EXPECT_FALSE(animation.getData()->Animations.empty()) << anim;
                ASSERT_NE(animation.getAnimationClip(0), nullptr) << anim;
                EXPECT_GT(animation.getAnimationClip(0)->End, 0) << anim;
            }
            eng::collada::CResFileManager::Inst->unload(anim.c_str(), true);
        }
    }
}

// The trophy screens build a trophy from its creature row: its name text and, through its
// appearance, the display the model comes from.
TEST(KitModelsTest, EveryTrophyHasANameAndLeadsFromItsCreatureRowToADisplay)
{
    const auto protos = KitRows("creature_proto");
    const auto names = KitRows("String_Creature_en");
    const auto appearances = KitRows("creature_appearance");
    const auto displays = KitRows("creaturedisplayinfo");
    std::vector<int> trophies = {kit::kKitDefaultWeekTrophy.kind};
    for (const kit::KitTrophy& t : kit::kKitTrophies)
        trophies.push_back(t.kind);
    for (const kit::KitTrophy& t : kit::kKitWeekTrophies)
        trophies.push_back(t.kind);
    for (int id : trophies) {
        SCOPED_TRACE("trophy " + std::to_string(id));
        ASSERT_EQ(protos.count(id), 1u);
        const std::vector<std::string>& proto = protos.at(id);
        const int nameId = std::atoi(proto[64].c_str());
        ASSERT_EQ(names.count(nameId), 1u) << "name text " << nameId;
        EXPECT_FALSE(names.at(nameId)[1].empty());
        const int appearance = std::atoi(proto[67].c_str());
        ASSERT_EQ(appearances.count(appearance), 1u) << "appearance " << appearance;
        EXPECT_EQ(displays.count(std::atoi(appearances.at(appearance)[3].c_str())), 1u);
    }
}

TEST(KitModelsTest, AFishWithoutADisplayRowFindsItsDisplayThroughTheRaceRow)
{
    // The race row's column 3 plus the fish's body (1 for the local server's fish) is its display.
    const auto races = KitRows("character_race");
    ASSERT_EQ(races.count(1), 1u);
    const int display = std::atoi(races.at(1)[3].c_str()) + 1;
    EXPECT_EQ(KitRows("creaturedisplayinfo").count(display), 1u) << display;
}

TEST(KitModelsTest, TheRacesTheShopAndTheGalleryShowArePreviewedThroughTheirDisplayAndModelRows)
{
    // A fish preview reads the race row's column 3 (the display) and that display's model row;
    // each gallery fish has a model of its own.
    const auto races = KitRows("character_race");
    const auto displays = KitRows("creaturedisplayinfo");
    const auto models = KitRows("creaturemodeldata");
    std::vector<std::pair<int, std::string>> cases = {{kit::kKitPreviewRace, kit::kKitClownfish}};
    for (const kit::KitGalleryFish& fish : kit::kKitGalleryFish)
        cases.push_back({fish.race, fish.file});
    for (const auto& [race, file] : cases) {
        SCOPED_TRACE("race " + std::to_string(race));
        ASSERT_EQ(races.count(race), 1u);
        const int display = std::atoi(races.at(race)[3].c_str());
        ASSERT_EQ(displays.count(display), 1u) << display;
        const int model = std::atoi(displays.at(display)[1].c_str());
        ASSERT_EQ(models.count(model), 1u) << model;
        EXPECT_EQ(models.at(model)[2], file);
    }
}

TEST(KitModelsTest, TheFilesTheGameOpensByNameAreWritten)
{
    const std::map<std::string, std::string> files = KitResources();
    for (const char* path : {"model/item/guide/guide.bdae", "model/npc/creature/torus/torus_green.bdae",
                             "model/npc/creature/torus/torus_yellow.bdae", "model/npc/creature/torus/torus_red.bdae",
                             kit::kKitAquariumCamera}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(files.count(path), 1u);
        {
            CColladaDatabase database = Load(files.at(path), path);
            EXPECT_TRUE(database.getResFile());
        }
        eng::collada::CResFileManager::Inst->unload(path, true);
    }
    // The camera path holds the menu camera's place and turn: a position and a rotation track.
    CColladaDatabase camera = Load(files.at(kit::kKitAquariumCamera), kit::kKitAquariumCamera);
    ASSERT_TRUE(camera.getResFile());
    EXPECT_NE(camera.getAnimation("camera", 1, (unsigned char)0), nullptr);
    EXPECT_NE(camera.getAnimation("camera", 5, (unsigned char)0), nullptr);
    eng::collada::CResFileManager::Inst->unload(kit::kKitAquariumCamera, true);
}

// The creature's sounds: its model row names a sound solution, whose sounds are rows of the sound
// table naming files the kit writes into the sound pack.
TEST(KitModelsTest, TheCreaturesSoundsLeadFromItsModelRowToSoundFiles)
{
    std::map<std::string, std::string> sounds;
    for (const kit::DataFile& f : kit::CreatureSounds())
        sounds[f.path] = f.bytes;
    const auto models = KitRows("creaturemodeldata");
    ASSERT_EQ(models.count(7001), 1u);
    const int solutionId = std::atoi(models.at(7001).back().c_str());
    const auto solutions = KitRows("sound_solution");
    ASSERT_EQ(solutions.count(solutionId), 1u) << solutionId;
    const auto soundRows = KitRows("c_sound");
    // Columns 1 to 14 are the sounds by state; 6 (eating), 8 (death) and 10 (hurt) are played.
    for (size_t state : {6u, 8u, 10u}) {
        const int id = std::atoi(solutions.at(solutionId)[1 + state].c_str());
        ASSERT_EQ(soundRows.count(id), 1u) << "state " << state << " sound " << id;
        const std::string& file = soundRows.at(id)[3];
        ASSERT_EQ(sounds.count(file), 1u) << file;
        EXPECT_EQ(sounds.at(file).compare(0, 4, "RIFF"), 0) << file;
    }
}

// The team flags' creature rows lead through their appearance, display and model rows to a model
// the game can paint: drawn through the textured effect, every box with texture coordinates; the
// two pictures the game paints it with are written.
TEST(KitModelsTest, TheTeamFlagsLeadToAModelPaintedByTexture)
{
    const std::map<std::string, std::string> files = KitResources();
    const auto protos = KitRows("creature_proto");
    const auto appearances = KitRows("creature_appearance");
    const auto displays = KitRows("creaturedisplayinfo");
    const auto models = KitRows("creaturemodeldata");
    for (int entry : kit::kKitFlagEntries) {
        SCOPED_TRACE("creature " + std::to_string(entry));
        ASSERT_EQ(protos.count(entry), 1u);
        const int appearance = std::atoi(protos.at(entry)[67].c_str());
        ASSERT_EQ(appearances.count(appearance), 1u) << appearance;
        const int display = std::atoi(appearances.at(appearance)[3].c_str());
        ASSERT_EQ(displays.count(display), 1u) << display;
        const int model = std::atoi(displays.at(display)[1].c_str());
        ASSERT_EQ(models.count(model), 1u) << model;
        EXPECT_EQ(std::atoi(models.at(model)[1].c_str()) & 1, 1) << "loaded whole from its file";
        EXPECT_EQ(models.at(model)[2], kit::kKitFlag);
    }
    ASSERT_EQ(files.count(kit::kKitFlag), 1u);
    {
        CColladaDatabase flag = Load(files.at(kit::kKitFlag), kit::kKitFlag);
        ASSERT_TRUE(flag.getResFile());
        ASSERT_EQ(flag.getData()->Materials.size(), 1u);
        EXPECT_EQ(flag.getData()->Materials[0].Id, "item");
        EXPECT_EQ(flag.getData()->Materials[0].EffectUrl, "#unlit_textured-fx");
        EXPECT_NE(flag.getEffect("unlit_textured-fx"), nullptr);
        ASSERT_FALSE(flag.getData()->Geometries.empty());
        for (const eng::collada::SGeometry& g : flag.getData()->Geometries) {
            SCOPED_TRACE(g.Id);
            ASSERT_TRUE(g.Mesh);
            ASSERT_EQ(g.Mesh->Parts.size(), 1u);
            const int uv = g.Mesh->Parts[0].TexCoord[0];
            ASSERT_GE(uv, 0) << "no texture coordinates";
            ASSERT_LT(size_t(uv), g.Mesh->Sources.size());
            EXPECT_EQ(g.Mesh->Sources[size_t(uv)].Count, 2u);
            EXPECT_EQ(g.Mesh->Sources[size_t(uv)].ValueCount, g.Mesh->Sources[0].ValueCount / 3 * 2)
                << "one pair a vertex";
        }
    }
    eng::collada::CResFileManager::Inst->unload(kit::kKitFlag, true);
    std::map<std::string, std::string> pictures;
    for (const kit::DataFile& f : kit::FlagTextures())
        pictures[f.path] = f.bytes;
    EXPECT_EQ(pictures.count("texture/item_flag_blue.tga"), 1u);
    EXPECT_EQ(pictures.count("texture/item_flag_red.tga"), 1u);
}

// A pickup built of several blocks keeps them all on the one node its animations turn, so the
// whole coin rocks and none of its blocks stays behind.
TEST(KitModelsTest, APickupsBlocksShareTheNodeItsAnimationsTurn)
{
    const std::map<std::string, std::string> files = KitResources();
    for (const char* path : {kit::kKitCoin, kit::kKitBean, kit::kKitPearl}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(files.count(path), 1u);
        {
            CColladaDatabase model = Load(files.at(path), path);
            ASSERT_TRUE(model.getResFile());
            const std::vector<eng::collada::SNode>& nodes = model.getData()->VisualScenes.front().Nodes;
            ASSERT_EQ(nodes.size(), 1u) << "one node";
            EXPECT_EQ(nodes[0].Name, "tail");
            EXPECT_GT(nodes[0].Instances.size(), 1u);
            EXPECT_EQ(nodes[0].Instances.size(), model.getData()->Geometries.size()) << "every block on it";
        }
        eng::collada::CResFileManager::Inst->unload(path, true);
    }
}

// The sea floor beyond the tiles is a frame round them (centred on the map): it reaches under their
// edges, so that no view past them ends in black, and leaves their inside to the sand alone.
TEST(KitModelsTest, TheSeaFloorFramesTheTilesAndLeavesTheirInsideToTheSand)
{
    const char* path = "model/scene/reef/seabed.bdae";
    const std::map<std::string, std::string> files = KitResources();
    ASSERT_EQ(files.count(path), 1u);
    {
        CColladaDatabase model = Load(files.at(path), path);
        ASSERT_TRUE(model.getResFile());
        const auto covered = [&](float x, float z) {
            for (const eng::collada::SGeometry& g : model.getData()->Geometries) {
                const float* box = g.Mesh ? g.Mesh->BoundingBox : nullptr;
                if (box && x >= box[0] && x <= box[3] && z >= box[2] && z <= box[5])
                    return true;
            }
            return false;
        };
        constexpr float half = kit::kSeaTiles * 64 / 2.0f;
        const struct {
            float x, z;
            bool floor;
        } places[] = {
            {0, 0, false},           {half - 4, 0, false},    {0, -(half - 4), false}, {-(half - 4), half - 4, false},
            {half, 0, true},         {-half, 0, true},        {0, half, true},         {0, -half, true},
            {half, half, true},      {half + 40, 0, true},    {0, -(half + 40), true}, {-600, 600, true},
        };
        for (const auto& p : places)
            EXPECT_EQ(covered(p.x, p.z), p.floor) << "at " << p.x << ", " << p.z;
    }
    eng::collada::CResFileManager::Inst->unload(path, true);
}

} // namespace test_KitModelsTest
} // namespace
