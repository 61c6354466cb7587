// A fish assembled from development-mode CSV tables and writer-built body and item databases,
// drawn on Mesa (headless EGL) by both driver generations: its composed body texture on the
// skinned body and on a modular-skin fin, its head item on the head dummy, and its bent pose.
#include "support/ResFileManagerListener.h"
#include "Game/game/entities/Entity.h"
#include "Game/app/StartupIncludes.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/SceneMgr.h"
#include "eng/IDevice.h"
#include "eng/collada/CModularSkinnedMeshSceneNode.h"
#include "eng/collada/CSkinnedMeshSceneNode.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CSceneManager.h"
#include "support/CsvTables.h"
#include "support/ImageFixtures.h"
#include "support/MesaDisplayFixture.h"
#include "support/SceneDatabaseBuilder.h"
#include "authoring/TableWriter.h"
#include "support/TempDir.h"
#include "support/TexturedQuad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using eng::core::vector3d;
using namespace eng::collada;
typedef vector3d<float> V;
typedef authoring::SceneDatabaseBuilder::SkinVertex SV;

// The bar of the body: x from -1.5 to 1.5, y from -0.3 to 0.3; its left half on bone 0, its
// right part (from x = 0.3) on bone 1, which the file turns by 90 degrees about z.
const float kBarX[4] = {-1.5f, -0.3f, 0.3f, 1.5f};
const eng::u16 kBarIndices[18] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5};
// A fin of the modular skin, on bone 0.
const float kFinPositions[12] = {-1.4f, -1.4f, 0, -0.8f, -1.4f, 0, -0.8f, -0.8f, 0, -1.4f, -0.8f, 0};
const float kQuadUVs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
const eng::u16 kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
// The hat: a quad of 0.6 around its node.
const float kHatPositions[12] = {-0.3f, -0.3f, 0, 0.3f, -0.3f, 0, 0.3f, 0.3f, 0, -0.3f, 0.3f, 0};
const V kHeadDummy(-1.0f, 1.0f, 0);
// A point of the bar's right part, at rest.
const V kOnBone1(1.0f, 0, 0);

std::vector<float> BarPositions()
{
    std::vector<float> p;
    for (float x : kBarX)
        p.insert(p.end(), {x, -0.3f, 0, x, 0.3f, 0});
    return p;
}

std::vector<float> BarUVs()
{
    std::vector<float> uv;
    for (float x : kBarX)
        uv.insert(uv.end(), {(x + 1.5f) / 3, 0, (x + 1.5f) / 3, 1});
    return uv;
}

// A 1 x 1 PNG of one colour: the textures the databases come with.
testkit::ImageBytes SolidPng(eng::u8 r, eng::u8 g, eng::u8 b) { return testkit::encodePng(1, 1, 2, 8, {r, g, b}); }

void AddGeometry(authoring::SceneDatabaseBuilder& b, const std::string& id, const float* positions, eng::u32 vertices,
                 const float* uvs, const eng::u16 (&indices)[6])
{
    SGeometry& g = b.image().Geometries.emplace_back();
    g.Id = id;
    g.Mesh = std::make_shared<SMesh>();
    g.Mesh->Sources = {SSource{eng::video::EVAVT_FLOAT, 3, 3 * vertices, positions, nullptr},
                      SSource{eng::video::EVAVT_FLOAT, 2, 2 * vertices, uvs, nullptr}};
    g.Mesh->Parts.push_back(authoring::indexedPart(indices, vertices - 1, 1));
}

class AvatarMesaTest : public testkit::MesaDisplayTest {
protected:
    void SetUp() override
    {
        MesaDisplayTest::SetUp();
        if (HasFatalFailure())
            return;
        oldCwd = std::filesystem::current_path().string();
        ASSERT_TRUE(display->GetEngDevice()->getFileSystem()->changeWorkingDirectoryTo(dir.path().c_str()));
        game = new Game(nullptr, display);
        sceneMgr = new SceneMgr(display);
        game->SetSceneMgr(sceneMgr);
        AddCamera(*sceneMgr, V(0, 0, -3.5f));
        tables = std::make_unique<testkit::ScopedCsvTables>(dir.path());
    }
    void TearDown() override
    {
        tables.reset();
        delete game;
        if (!oldCwd.empty())
            std::filesystem::current_path(oldCwd);
        MesaDisplayTest::TearDown();
    }

    template <class T>
    void Table(const char* name, const std::vector<T>& rows)
    {
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file(std::string("tables/") + name + ".csv"), authoring::WriteCsv(rows)));
    }
    void File(const std::string& name, const testkit::ImageBytes& bytes)
    {
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file(name), std::string(bytes.begin(), bytes.end()))) << name;
    }

    // The body: the skinned bar (material "body"), the fin of a modular skin (material "skirt"),
    // both first textured white, two bones and the head dummy.
    std::string BodyBytes()
    {
        authoring::SceneDatabaseBuilder b;
        const int effect = testkit::addTexturedEffect(b, dir, SolidPng(255, 255, 255), "white.png");
        const SInstanceMaterial body = testkit::addTexturedMaterial(b, "body", effect);
        const SInstanceMaterial skirt = testkit::addTexturedMaterial(b, "skirt", effect);
        SGeometry& bar = b.image().Geometries.emplace_back();
        bar.Id = "bar";
        bar.Mesh = std::make_shared<SMesh>();
        bar.Mesh->Sources = {SSource{eng::video::EVAVT_FLOAT, 3, 24, barPositions.data(), nullptr},
                            SSource{eng::video::EVAVT_FLOAT, 2, 16, barUVs.data(), nullptr}};
        bar.Mesh->Parts.push_back(authoring::indexedPart(kBarIndices, 7, 1));
        AddGeometry(b, "fin", kFinPositions, 4, kQuadUVs, kQuadIndices);

        b.addNode("bone0").ScopeId = "b0";
        SNode& bone1 = b.addNode("bone1");
        bone1.ScopeId = "b1";
        bone1.Rotation[2] = std::sin(3.14159265f / 4);
        bone1.Rotation[3] = std::cos(3.14159265f / 4);
        SNode& dummy = b.addNode(CAvatarModel::m_modelExNode[3]);
        dummy.Position[0] = kHeadDummy.X;
        dummy.Position[1] = kHeadDummy.Y;
        b.addInstance(b.addNode("body_mesh"), EIK_CONTROLLER, "#barskin").Materials.push_back(body);
        SInstance& fins = b.addModularSkin(b.addNode("fins"), {"fin"}, {"fin_a"});
        b.addModule(fins, 0, "fin_a", "#finskin").Materials.push_back(skirt);

        std::vector<SV> barWeights;
        for (int v = 0; v < 8; ++v)
            barWeights.push_back(SV{{eng::u8(v < 4 ? 0 : 1)}, {1}});
        b.addSkin("barskin", "#bar", {"b0", "b1"}, 1, barWeights);
        b.addSkin("finskin", "#fin", {"b0"}, 1, std::vector<SV>(4, SV{{0}, {1}}));
        return b.bytes();
    }
    // The head item: a grey quad under material "item".
    std::string HatBytes()
    {
        authoring::SceneDatabaseBuilder b;
        const int effect = testkit::addTexturedEffect(b, dir, SolidPng(128, 128, 128), "grey.png");
        const SInstanceMaterial item = testkit::addTexturedMaterial(b, "item", effect);
        AddGeometry(b, "hat", kHatPositions, 4, kQuadUVs, kQuadIndices);
        b.addInstance(b.addNode("hat"), EIK_GEOMETRY, "#hat").Materials.push_back(item);
        return b.bytes();
    }
    // Creature display 900: an assembled fish of body texture 0 wearing head item 50 (a model)
    // and body item 60 (a body layer).
    void WriteFish()
    {
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file("model/avatar/fish_f01.bdae"), BodyBytes()));
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file("model/item/hat.bdae"), HatBytes()));
        // Red skin; a half-transparent blue vest blended over it (layer 3, mode 1); a green hat.
        File("texture/avatar/fish_f_body_00.tga", testkit::solidTga(128, 128, 255, 0, 0));
        File("texture/avatar/vest.tga", testkit::solidTga(128, 128, 0, 0, 255, 128));
        File("texture/hat.tga", testkit::solidTga(4, 4, 0, 255, 0));

        CreatureDisplayInfo display;
        display.id = 900;
        display.c1_2[0] = 1;
        display.c7 = 901;
        CreatureDisplayInfoExtra extra;
        extra.id = 901;
        extra.c1 = 0;
        extra.c2 = 0;
        extra.c3 = 1;
        extra.c4_21[4 - 4] = 50;
        extra.c4_21[6 - 4] = 60;
        CreatureModelData model;
        model.id = 1;
        model.c1 = 2;
        model.c2_15[0] = "model/avatar/fish_f01.bdae";
        ItemDisplayInfo hat;
        hat.id = 50;
        hat.c1_2[0] = 300;
        hat.c3_4[0] = "hat.tga";
        ItemDisplayInfo vest;
        vest.id = 60;
        vest.c1_2[0] = 1;
        vest.c3_4[0] = "vest.tga";
        ItemModelData hatModel;
        hatModel.id = 300;
        hatModel.c1 = 1;
        hatModel.c2_14[0] = "model/item/hat.bdae";
        Table("creaturedisplayinfo", std::vector<CreatureDisplayInfo>{display});
        Table("creaturedisplayinfoextra", std::vector<CreatureDisplayInfoExtra>{extra});
        Table("creaturemodeldata", std::vector<CreatureModelData>{model});
        Table("itemdisplayinfo", std::vector<ItemDisplayInfo>{hat, vest});
        Table("itemmodeldata", std::vector<ItemModelData>{hatModel});
    }

    std::vector<uint8_t> Draw()
    {
        std::vector<uint8_t> px;
        sceneMgr->Update(33);
        EXPECT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)));
        sceneMgr->Render(nullptr);
        display->EndRender();
        EXPECT_TRUE(view.readPixels(px));
        return px;
    }
    // The colour drawn where the world point lands. The view's frame buffer object is drawn
    // with y flipped: its rows come back top first.
    std::vector<int> At(const std::vector<uint8_t>& px, const V& world)
    {
        eng::core::vector2d<float> p;
        EXPECT_TRUE(Get2DPointFrom3DPosition(*sceneMgr, world, p));
        const int x = int(std::lround(p.X)), y = int(std::lround(p.Y));
        EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << world.X << "," << world.Y << " at " << x << "," << y;
        if (x < 0 || x >= W || y < 0 || y >= H)
            return {-1, -1, -1};
        return Pixel(px, x, H - 1 - y);
    }
    static bool Composed(const std::vector<int>& p) { return Near(p, 127, 0, 128); }
    static std::string Text(const std::vector<int>& p)
    {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
    // The fish built from display row 900, in the scene.
    void Build(CAvatarModel& avatar)
    {
        ASSERT_EQ(avatar.GenerateApperance(900, 0, 0, 0, 7, false, "idle", ANIM_BLEND_NONE), 1);
        ASSERT_NE(avatar.GetRootNode(), nullptr);
        avatar.AddToParentNode(sceneMgr->GetEngSceneMgr()->getRootSceneNode());
        avatar.GetRootNode()->updateAbsolutePosition(true);
    }

    testkit::TempDir dir;
    std::string oldCwd;
    std::unique_ptr<testkit::ScopedCsvTables> tables;
    std::vector<float> barPositions = BarPositions();
    std::vector<float> barUVs = BarUVs();
    Game* game = nullptr;
    SceneMgr* sceneMgr = nullptr;
};

TEST_P(AvatarMesaTest, TheFishShowsItsBodyTextureItsHatAndItsPose)
{
    WriteFish();
    if (HasFatalFailure())
        return;
    CAvatarModel avatar;
    Build(avatar);
    if (HasFatalFailure())
        return;
    ASSERT_NE(avatar.GetRootNode()->getSceneNodeFromType(CSkinnedMeshSceneNode::Type), nullptr);
    ASSERT_NE(avatar.GetRootNode()->getSceneNodeFromType(CModularSkinnedMeshSceneNode::Type), nullptr);
    ASSERT_NE(avatar.GetExModel(3), nullptr);
    const std::vector<uint8_t> px = Draw();
    ASSERT_EQ(px.size(), size_t(W) * H * 4);

    // Red skin with the half-transparent blue vest over it: the composed colour, which no
    // single file has, on the body and on the modular skin's fin ("skirt").
    EXPECT_TRUE(Composed(At(px, V(-1.0f, 0, 0)))) << "body " << Text(At(px, V(-1.0f, 0, 0)));
    EXPECT_TRUE(Composed(At(px, V(-1.1f, -1.1f, 0)))) << "fin " << Text(At(px, V(-1.1f, -1.1f, 0)));
    // The hat's own texture on the head dummy.
    EXPECT_TRUE(Near(At(px, kHeadDummy), 0, 255, 0)) << Text(At(px, kHeadDummy));
    // Bone 1 carries the right part of the bar where its turn puts it; where it lay at rest
    // nothing is drawn.
    const eng::scene::ISceneNode* bone1 = avatar.GetRootNode()->getSceneNodeFromName("bone1");
    ASSERT_NE(bone1, nullptr);
    V posed = kOnBone1;
    bone1->getAbsoluteTransformation().transformVect(posed);
    ASSERT_GT(posed.getDistanceFrom(kOnBone1), 1.0f);
    EXPECT_TRUE(Composed(At(px, posed))) << "posed at " << posed.X << "," << posed.Y << ": " << Text(At(px, posed));
    EXPECT_TRUE(Near(At(px, kOnBone1), 0, 0, 0)) << "rest place " << Text(At(px, kOnBone1));
}

// The far file is drawn first; the switch to the near one (whose own textures are white)
// carries the composed body texture and the hat over.
TEST_P(AvatarMesaTest, ALevelSwitchKeepsTheLooks)
{
    WriteFish();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("model/avatar/fish_f01_l.bdae"), BodyBytes()));
    CAvatarModel avatar;
    Build(avatar);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(avatar.GetLevel(), 1);
    eng::scene::ISceneNode* far = avatar.GetRootNode();
    ASSERT_TRUE(avatar.SwitchModelLOD(0));
    ASSERT_NE(avatar.GetRootNode(), far);
    avatar.GetRootNode()->updateAbsolutePosition(true);
    const std::vector<uint8_t> px = Draw();
    ASSERT_EQ(px.size(), size_t(W) * H * 4);
    EXPECT_TRUE(Composed(At(px, V(-1.0f, 0, 0)))) << "body " << Text(At(px, V(-1.0f, 0, 0)));
    EXPECT_TRUE(Composed(At(px, V(-1.1f, -1.1f, 0)))) << "fin " << Text(At(px, V(-1.1f, -1.1f, 0)));
    EXPECT_TRUE(Near(At(px, kHeadDummy), 0, 255, 0)) << Text(At(px, kHeadDummy));
    EXPECT_EQ(far->getParent(), nullptr) << "the far scene left";
}

REEF_MESA_GENERATIONS(AvatarMesaTest);

} // namespace
