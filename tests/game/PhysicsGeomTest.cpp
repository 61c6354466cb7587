/*
 * Checks how physics shapes are read from .phy bytes, hit by segments and rays, cloned, cached and
 * registered. File tests build bytes with a writer, turn them into a linked chain through Parse
 * and check the fields of its nodes. Shape tests build shapes through Make or its mesh and wall
 * variants, and Placed moves them to a world offset before they are queried. Chains are raw
 * pointers linked by m_next and m_secondary, so ChainHolder and Placed free them even when an
 * ASSERT leaves a test early. The loading tests depend on the global pool CPhysics::s_physicsPool,
 * which their fixture creates and deletes around each test.
 */
#include "Game/engine/physics/Physics.h"
#include "Game/engine/physics/PhysicsShapes.h"
#include "base/io/ReadResFile.h"
#include "base/io/ResFileStream.h"
#include "support/PhyWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

typedef PhyVec V;
using testkit::PhyWriter;

// Returns the head of a chain the caller must delete, or null when no shape was read; most callers
// pass it straight to ChainHolder.
CPhysicsGeom* Parse(const std::string& bytes)
{
    // The bytes go into a heap copy because the file object is told, by the final true, to own and
    // free its buffer.
    char* copy = new char[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    IReadResFile* file = createMemoryReadFile(copy, (long)bytes.size(), "test.phy", true);
    CResFileStream stream(file);
    // Gives up only the creator's reference; the stream is read after this, so it has to hold one
    // of its own.
    file->drop();
    return CPhysicsGeom::CreateGeomFromFile(&stream);
}

// Follows m_next only, so a secondary chain is not counted, and null gives 0.
int ChainLength(const CPhysicsGeom* g)
{
    int n = 0;
    for (; g; g = g->m_next)
        ++n;
    return n;
}

// Owns a whole chain for one scope. Give each chain a single holder, since the destructor deletes
// everything linked to the head.
struct ChainHolder {
    CPhysicsGeom* first;
    explicit ChainHolder(CPhysicsGeom* g) : first(g) {}
    ~ChainHolder() { CPhysics::DeleteGeom(first); }
};

void ExpectVec(const V& v, float x, float y, float z)
{
    EXPECT_NEAR(v.X, x, 1e-4f);
    EXPECT_NEAR(v.Y, y, 1e-4f);
    EXPECT_NEAR(v.Z, z, 1e-4f);
}

// Both ends must be set before ComputeIntersectLine, which completes the segment from them for the
// intersection tests.
_Intersect_Segment Segment(V from, V to)
{
    _Intersect_Segment s;
    s.start = from;
    s.end = to;
    CPhysicsGeom::ComputeIntersectLine(s);
    return s;
}

// One-triangle mesh body; it has to follow a type 7 record directly, as that record carries only
// the common fields.
const std::string kTriangle = PhyWriter::MeshBody({V(-1, 0, -1), V(1, 0, -1), V(0, 0, 1)}, {0, 1, 2});

TEST(PhyFile, CommonFieldsTurnIntoTheGameFrame)
{
    // The file's axes are turned: position (1, 2, 3) becomes (1, 3, -2), so file z is height and
    // file y is negated depth. Size swaps the same two axes but keeps its sign, giving (1, 3, 2).
    // The angle goes from radians to degrees.
    ChainHolder chain(Parse(PhyWriter().Shape(3, 0x12345, 1.5707964f, V(1, 2, 3), V(1, 2, 3)).Bytes()));
    ASSERT_NE(chain.first, nullptr);
    ExpectVec(chain.first->m_position, 1, 3, -2);
    ExpectVec(chain.first->m_size, 1, 3, 2);
    EXPECT_NEAR(chain.first->m_rotationY, 90.0f, 1e-3f);
    // Only the low 16 bits of the tag survive: 0x12345 becomes 0x2345.
    EXPECT_EQ(chain.first->m_tag, 0x2345);
    EXPECT_EQ(chain.first->m_type, CPhysicsGeom::TYPE_BOX);
}

// The kit writes its boxes in the game's frame: they read back where and as large as they were put.
TEST(PhyFile, BoxesWrittenInTheGameFrameReadBackUnchanged)
{
    authoring::PhyFile file;
    // Arguments run tag, position, size. Unlike records made with Shape, the values are expected
    // back with no axis swap.
    file.Box(1, 3, 2, -5, 2.5f, 3, 6).Box(2, -4, 7, 9, 1, 0.5f, 2);
    ChainHolder chain(Parse(file.Bytes()));
    ASSERT_EQ(ChainLength(chain.first), 2);
    ExpectVec(chain.first->m_position, 3, 2, -5);
    ExpectVec(chain.first->m_size, 2.5f, 3, 6);
    EXPECT_EQ(chain.first->m_tag, 1);
    ExpectVec(chain.first->m_next->m_position, -4, 7, 9);
    ExpectVec(chain.first->m_next->m_size, 1, 0.5f, 2);
    EXPECT_EQ(chain.first->m_next->m_type, CPhysicsGeom::TYPE_BOX);
    EXPECT_EQ(chain.first->m_next->m_rotationY, 0.0f);
}

TEST(PhyFile, KindsKeepOrDropTheirRotation)
{
    // Types 1 and 4 are upright cylinders; a mesh record has no rotation field at all.
    ChainHolder chain(Parse(PhyWriter()
                                .Shape(1, 0, 1.0f, V(0, 0, 0), V(2, 9, 3))
                                .Shape(7, 0, 0, V(5, 0, 0), V(1, 1, 1))
                                .Raw(kTriangle)
                                .Shape(2, 0, 1.0f, V(0, 0, 0), V(1, 1, 1))
                                .Bytes()));
    ASSERT_EQ(ChainLength(chain.first), 3);
    const CPhysicsGeom* cyl = chain.first;
    EXPECT_EQ(cyl->m_type, CPhysicsGeom::TYPE_CYLINDER);
    // The record held 1 radian, which an upright cylinder drops; the plane below keeps the same
    // angle as 57.29578 degrees.
    EXPECT_EQ(cyl->m_rotationY, 0.0f);
    ExpectVec(cyl->m_size, 2, 3, 9);
    const auto* mesh = dynamic_cast<const CPhysicsMesh*>(cyl->m_next);
    ASSERT_NE(mesh, nullptr);
    ExpectVec(mesh->m_position, 5, 0, 0);
    ASSERT_EQ(mesh->GetData()->vertices.size(), 3u);
    ExpectVec(mesh->GetData()->vertices[2], 0, 0, 1);
    const CPhysicsGeom* plane = mesh->m_next;
    EXPECT_EQ(plane->m_type, CPhysicsGeom::TYPE_PLANE);
    EXPECT_NEAR(plane->m_rotationY, 57.29578f, 1e-3f);
    // A plane has no thickness: the record's size was (1, 1, 1), yet Z must read as 0.
    EXPECT_EQ(plane->m_size.Z, 0.0f);
}

// Each case puts valid boxes before the fault, where it has any, so the expected count shows that
// earlier shapes are kept and the faulty one is not added.
TEST(PhyFile, BadRecordsEndTheChainWithWhatWasRead)
{
    const auto box = [](PhyWriter& w) -> PhyWriter& { return w.Shape(3, 0, 0, V(0, 0, 0), V(1, 1, 1)); };
    const auto mesh = [](PhyWriter& w) -> PhyWriter& { return w.Shape(7, 0, 0, V(0, 0, 0), V(1, 1, 1)); };
    // Packs two 16-bit values low byte first, to forge the count pair that opens a mesh body.
    auto i16 = [](int16_t a, int16_t b) {
        std::string s;
        for (int16_t v : {a, b})
            s += std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)};
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        int shapes;
    };
    PhyWriter typeFive, negative, oversized, badIndex, truncated;
    box(box(typeFive)).Shape(5, 0, 0, V(0, 0, 0), V(1, 1, 1));
    // A valid box after the type 5 record proves that parsing stops there rather than skipping it:
    // three boxes are written, two are read.
    box(typeFive);
    mesh(box(negative)).Raw(i16(-1, 0));
    mesh(box(oversized)).Raw(i16(3000, 2));
    // Two vertices allow indices 0 and 1, so index 2 is the first one out of range.
    mesh(box(badIndex)).Raw(PhyWriter::MeshBody({V(0, 0, 0), V(1, 0, 0)}, {0, 1, 2}));
    box(truncated);
    const Case cases[] = {
        {"type 5 stops parsing", typeFive.Bytes(), 2},
        {"negative vertex count", negative.Bytes(), 1},
        {"counts beyond the file", oversized.Bytes(), 1},
        {"triangle index beyond the vertices", badIndex.Bytes(), 1},
        // Missing records read as zeros: type 0 ends the chain.
        {"shape count beyond the records", truncated.Bytes(5), 1},
        {"count 0", PhyWriter().Shape(3, 0, 0, V(0, 0, 0), V(1, 1, 1)).Bytes(0), 0},
        {"negative count", PhyWriter().Bytes(-3), 0},
        {"empty file", std::string(), 0},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        ChainHolder chain(Parse(c.bytes));
        // The capture must end before the next iteration starts another, and before the checks
        // below print anything.
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ChainLength(chain.first), c.shapes) << c.what;
        if (std::string(c.what) == "type 5 stops parsing") {
            EXPECT_NE(log.find("Physics Geom type error 5"), std::string::npos) << log;
        }
    }
}

// A shape placed at (10, 0, 20) and turned by rot degrees; deleted with the fixture.
struct Placed {
    CPhysicsGeom* g;
    Placed(CPhysicsGeom* shape, float rot = 0) : g(shape)
    {
        // The rotation is set before the parent transform, so that placing the shape already takes
        // it into account.
        g->SetRotationY(rot);
        PhyMatrix parent;
        parent.setTranslation(V(10, 0, 20));
        g->SetSerilParentTransform(parent, nullptr);
    }
    ~Placed() { CPhysics::DeleteGeom(g); }
};

// Sizes act as half extents: a cylinder of height 2 at the origin has its top at y = 2. The result
// still needs placing, and types 7 and 8 also need their data set.
CPhysicsGeom* Make(int type, V pos, V size, float rot = 0)
{
    return CPhysicsGeom::NewOnePhysicsGeom(type, pos, rot, size.X, size.Y, size.Z);
}

CPhysicsGeom* MakeMesh()
{
    auto* m = static_cast<CPhysicsMesh*>(Make(7, V(0, 0, 0), V(0, 0, 0)));
    auto data = std::make_shared<SPhysicsMeshData>();
    data->vertices = {V(-2, 1, -2), V(2, 1, -2), V(0, 1, 2), V(-2, 3, -2), V(2, 3, -2), V(0, 3, 2)};
    // Four entries per triangle: three vertex indices and a fourth value, 0 here. The lower
    // triangle (y = 1) is listed first, so a hit on the upper one (y = 3) shows that distance
    // decides, not order.
    data->indices = {0, 1, 2, 0, 3, 4, 5, 0};
    m->SetData(data);
    return m;
}

CPhysicsGeom* MakeWalls(bool closed)
{
    auto* m = static_cast<CPhysicsMultiPlane*>(Make(8, V(0, 0, 0), V(0, 2, 0)));
    auto data = std::make_shared<SPhysicsMultiPlaneData>();
    // A square walked clockwise seen from above, so its walls face outwards.
    data->points = {-1, -1, -1, 1, 1, 1, 1, -1};
    // Closing joins the last point to the first, which makes the fourth wall of the square.
    data->closed = closed;
    m->SetData(data);
    return m;
}

TEST(PhysicsShapes, SegmentHitsAndMissesPerKind)
{
    // The table holds functions rather than shapes, so each shape is created inside the loop and
    // owned by its Placed at once. Misses leave distance and normal at their defaults, which are
    // not checked.
    struct Case {
        const char* what;
        CPhysicsGeom* (*make)();
        V from, to;
        bool hit;
        float distance = 0;
        V normal = V(0, 0, 0);
    };
    const Case cases[] = {
        {"cylinder top from above", [] { return Make(4, V(0, 0, 0), V(1, 2, 1)); }, V(10, 5, 20), V(10, -5, 20),
         true, 3, V(0, 1, 0)},
        {"cylinder from below", [] { return Make(4, V(0, 0, 0), V(1, 2, 1)); }, V(10, -5, 20), V(10, 5, 20), false},
        {"cylinder wholly above", [] { return Make(4, V(0, 0, 0), V(1, 2, 1)); }, V(10, 5, 20), V(10, 3, 20), false},
        {"cylinder side", [] { return Make(4, V(0, 0, 0), V(1, 2, 1)); }, V(5, 0, 20), V(15, 0, 20), true, 4,
         V(-1, 0, 0)},
        {"plane front", [] { return Make(2, V(0, 0, 0), V(2, 2, 0)); }, V(10, 0, 25), V(10, 0, 15), true, 5,
         V(0, 0, 1)},
        {"plane from behind", [] { return Make(2, V(0, 0, 0), V(2, 2, 0)); }, V(10, 0, 15), V(10, 0, 25), false},
        {"box from outside", [] { return Make(3, V(0, 0, 0), V(1, 1, 1)); }, V(10, 0, 10), V(10, 0, 30), true, 9,
         V(0, 0, -1)},
        {"box from inside", [] { return Make(3, V(0, 0, 0), V(1, 1, 1)); }, V(10, 0, 20), V(10, 0, 30), false},
        {"mesh, nearest triangle", MakeMesh, V(10, 5, 20), V(10, -5, 20), true, 2, V(0, 1, 0)},
        {"mesh beside", MakeMesh, V(15, 5, 20), V(15, -5, 20), false},
        {"walls from outside", [] { return MakeWalls(true); }, V(5, 0, 20), V(15, 0, 20), true, 4, V(-1, 0, 0)},
        {"walls from inside", [] { return MakeWalls(true); }, V(10, 0, 20), V(15, 0, 20), false},
        {"walls above", [] { return MakeWalls(true); }, V(5, 3, 20), V(15, 3, 20), false},
    };
    for (const Case& c : cases) {
        Placed p(c.make());
        float d = -1;
        _Intersect_Info info;
        const bool hit = p.g->IsIntersectSegment(Segment(c.from, c.to), d, &info);
        EXPECT_EQ(hit, c.hit) << c.what;
        // Distance and normal mean something only for an expected hit; a wrong result has already
        // been reported above.
        if (!hit || !c.hit)
            continue;
        EXPECT_NEAR(d, c.distance, 1e-3f) << c.what;
        EXPECT_EQ(info.geom, p.g) << c.what;
        // The absolute value accepts a normal pointing either way along the expected axis.
        EXPECT_NEAR(std::fabs(info.normal.dotProduct(c.normal)), 1.0f, 1e-3f) << c.what;
    }
}

TEST(PhysicsShapes, TheFirstWallInTheListWinsOverANearerOne)
{
    // Two parallel walls facing -x, the far one (x = 3) listed first.
    auto* m = static_cast<CPhysicsMultiPlane*>(Make(8, V(0, 0, 0), V(0, 2, 0)));
    auto data = std::make_shared<SPhysicsMultiPlaneData>();
    // Points are x, z pairs. With the parent at x = 10 the walls stand at 13 and 11, so a segment
    // from x = 5 meets them after 8 and 6; the expected 8 belongs to the wall listed first.
    data->points = {3, -1, 3, 1, 1, -1, 1, 1};
    m->SetData(data);
    Placed p(m);
    float d = 0;
    _Intersect_Info info;
    ASSERT_TRUE(p.g->IsIntersectSegment(Segment(V(5, 0, 20), V(15, 0, 20)), d, &info));
    EXPECT_NEAR(d, 8.0f, 1e-3f);
    ExpectVec(info.point, 13, 0, 20);
}

TEST(PhysicsShapes, RotatedBoxPlacesItsWorldBoxAndPoints)
{
    // The parent puts the centre at (11, 0, 20). The quarter turn swaps the half extents 2 and
    // 0.5, so x spans 11 ± 0.5 and z spans 20 ± 2.
    Placed p(Make(3, V(1, 0, 0), V(2, 1, 0.5f)), 90);
    // Turned a quarter: local x runs along world -z.
    ExpectVec(p.g->m_worldBox.MinEdge, 10.5f, -1, 18);
    ExpectVec(p.g->m_worldBox.MaxEdge, 11.5f, 1, 22);
    auto* box = static_cast<CPhysicsBox*>(p.g);
    EXPECT_TRUE(box->IsPointInThis(V(11, 0.5f, 21.9f)));
    EXPECT_FALSE(box->IsPointInThis(V(11, 1.5f, 21)));
    EXPECT_TRUE(box->IsPointInThisXZ(V(11, 50, 21)));
    // Only x and z are clamped to the box; the query's height of 7 does not come back.
    ExpectVec(box->CalXZNearestPointFrom(V(20, 7, 20)), 11.5f, 0, 20);
}

TEST(PhysicsShapes, RayAgainstBoxReportsTheEnteredFace)
{
    // Faces are numbered 1 and 2 for -z and +z, 3 and 4 for -x and +x, 5 and 6 for +y and -y. Zero
    // means no entry, either because the ray misses or because it starts inside. From z = -5 to
    // the face at -1 gives t = 4.
    const PhyBox box(V(-1, -1, -1), V(1, 1, 1));
    struct Case {
        V origin, dir;
        int face;
        float t;
    };
    const Case cases[] = {
        {V(0, 0, -5), V(0, 0, 1), 1, 4}, {V(0, 0, 5), V(0, 0, -1), 2, 4}, {V(-3, 0, 0), V(1, 0, 0), 3, 2},
        {V(3, 0, 0), V(-1, 0, 0), 4, 2}, {V(0, 4, 0), V(0, -1, 0), 5, 3}, {V(0, -4, 0), V(0, 1, 0), 6, 3},
        {V(0, 0, 0), V(0, 0, 1), 0, 0},  {V(5, 5, -5), V(0, 0, 1), 0, 0},
    };
    for (const Case& c : cases) {
        const RAY3 ray{c.origin, c.dir};
        float t = -1;
        EXPECT_EQ(CPhysicsGeom::IntersectionRay3AABB(&ray, &box, &t, nullptr, nullptr), c.face);
        if (c.face) {
            EXPECT_NEAR(t, c.t, 1e-5f);
        }
    }
}

TEST(PhysicsShapes, ClonesShareDataAndNeedPlacing)
{
    ChainHolder chain(Parse(PhyWriter()
                                .Shape(7, 3, 0, V(0, 0, 0), V(1, 1, 1))
                                .Raw(kTriangle)
                                .Shape(3, 1, 0.5f, V(1, 2, 3), V(1, 1, 1))
                                .Bytes()));
    ASSERT_EQ(ChainLength(chain.first), 2);
    // Added by hand to check that Clone follows the secondary link as well as m_next; the chain's
    // holder now owns it.
    chain.first->m_secondary = Make(4, V(0, 0, 0), V(1, 1, 1));
    ChainHolder clone(chain.first->Clone());
    ASSERT_EQ(ChainLength(clone.first), 2);
    ASSERT_NE(clone.first->m_secondary, nullptr);
    const auto* a = static_cast<const CPhysicsMesh*>(chain.first);
    const auto* b = static_cast<const CPhysicsMesh*>(clone.first);
    // Compares the pointers, not the contents: both meshes must refer to the same data object.
    EXPECT_EQ(a->GetData(), b->GetData());
    EXPECT_EQ(b->m_tag, 3);
    EXPECT_EQ(clone.first->m_next->m_position, chain.first->m_next->m_position);
    EXPECT_EQ(clone.first->m_next->m_rotationY, chain.first->m_next->m_rotationY);
    EXPECT_EQ(clone.first->m_next->m_size, chain.first->m_next->m_size);
    // The world box is still the default one, so a clone must be given a parent transform before
    // it is queried.
    EXPECT_EQ(clone.first->m_worldBox, PhyBox());
}

class PhysicsLoading : public testing::Test {
protected:
    void SetUp() override
    {
        // LoadPhysics works through this pool. A fresh one per test keeps cached shapes from
        // reaching the next test.
        CPhysics::s_physicsPool = new PhysicsGeomPool();
        m_path = m_dir.path() + "/Rock.phy";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it.
        std::ofstream(m_path, std::ios::binary) << PhyWriter()
                                                         .Shape(7, 0, 0, V(0, 0, 0), V(1, 1, 1))
                                                         .Raw(kTriangle)
                                                         .Bytes();
    }
    void TearDown() override
    {
        delete CPhysics::s_physicsPool;
        CPhysics::s_physicsPool = nullptr;
    }
    testkit::TempDir m_dir;
    std::string m_path;
};

TEST_F(PhysicsLoading, ASecondLoadIsAnIndependentCloneSharingTheMesh)
{
    ChainHolder first(CPhysics::LoadPhysics(m_path.c_str()));
    ASSERT_NE(first.first, nullptr);
    // With the file gone, the second load can succeed only from the pool.
    std::remove(m_path.c_str());
    ChainHolder second(CPhysics::LoadPhysics(m_path.c_str()));
    ASSERT_NE(second.first, nullptr);
    EXPECT_NE(first.first, second.first);
    EXPECT_EQ(second.first->m_size, first.first->m_size);
    EXPECT_EQ(static_cast<CPhysicsMesh*>(first.first)->GetData(), static_cast<CPhysicsMesh*>(second.first)->GetData());
}

TEST_F(PhysicsLoading, CaseOnlyMattersThroughTheHash)
{
    ChainHolder loaded(CPhysics::LoadPhysics(m_path.c_str()));
    ASSERT_NE(loaded.first, nullptr);
    std::string upper = m_path;
    // The path ends in the eight characters "Rock.phy", so this replaces just the "Rock" part.
    upper.replace(upper.size() - 8, 4, "ROCK");
    EXPECT_EQ(CPhysics::s_physicsPool->ClonePhysicsGeom(upper.c_str()), nullptr);
    // "Aa" and "BT" hash alike (65 * 13 + 97 = 66 * 13 + 84): the walk compares names.
    ASSERT_EQ(PhysicsGeomPool::Hash("Aa"), PhysicsGeomPool::Hash("BT"));
    PhysicsGeomPool pool;
    ChainHolder box(Make(3, V(0, 0, 0), V(1, 1, 1)));
    // The holders still own both shapes, and box is destroyed before pool, so the test relies on
    // the pool not deleting the pointers it is given.
    pool.CachePhysicsGeom(loaded.first, "Aa");
    pool.CachePhysicsGeom(box.first, "BT");
    // By the sum above, "bt" gives 98 * 13 + 116 = 1390 rather than 942, so the lookup finds
    // nothing.
    ChainHolder bt(pool.ClonePhysicsGeom("bt"));
    EXPECT_EQ(bt.first, nullptr);
    ChainHolder found(pool.ClonePhysicsGeom("BT"));
    ASSERT_NE(found.first, nullptr);
    // "Aa" was cached with a mesh, so the box type proves the right one of the two colliding
    // entries was cloned.
    EXPECT_EQ(found.first->m_type, CPhysicsGeom::TYPE_BOX);
}

TEST_F(PhysicsLoading, MissingAndEmptyFilesLoadNothing)
{
    EXPECT_EQ(CPhysics::LoadPhysics((m_dir.path() + "/none.phy").c_str()), nullptr);
    const std::string empty = m_dir.path() + "/empty.phy";
    // This file exists but declares no shapes; it also yields null, and the error text is checked
    // for this case only.
    std::ofstream(empty, std::ios::binary) << PhyWriter().Bytes(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CPhysics::LoadPhysics(empty.c_str()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("has error!"), std::string::npos);
}

TEST(PhysicsLists, RegisterAndUnregisterChains)
{
    CPhysics physics;
    std::vector<CPhysicsGeom*> list;
    CPhysicsGeom* a = Make(3, V(0, 0, 0), V(1, 1, 1));
    a->m_next = Make(4, V(0, 0, 0), V(1, 1, 1));
    a->m_secondary = Make(2, V(0, 0, 0), V(1, 1, 1));
    // The chain goes in as one entry, its head, which is why the list holds 1 although two shapes
    // are linked.
    physics.RegisterGeom(a, &list);
    physics.RegisterGeom(nullptr, &list);
    // Without a list argument the shape goes into the object's own m_geoms, so it is now
    // registered in two places.
    physics.RegisterGeom(a);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(physics.m_geoms.size(), 1u);
    // Removes without deleting. This has to come before the deleting call below, or m_geoms would
    // keep a pointer to a freed shape.
    physics.UnRegisterGeom(a);
    EXPECT_TRUE(physics.m_geoms.empty());
    // Deleting takes the next shapes and the secondary chain (the sanitizer build sees leaks).
    physics.UnRegisterGeom(a, &list, true);
    EXPECT_TRUE(list.empty());
}

} // namespace
