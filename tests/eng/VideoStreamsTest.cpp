/*
 * Exercises the engine's vertex streams, hardware buffers, primitive counting, attribute maps,
 * driver process buffers and append mesh buffers through gtest, with no real graphics device. Most
 * cases build a zero-filled buffer, bind it to the records of a stream set, act on it, then check
 * offsets, flags, return codes or bytes. VideoTestBuffer and VideoTestDriver count the calls that
 * reach the driver side, so a test can tell work done in memory from work done by the driver. The
 * process buffer tests share a fixture whose stream records know their layout but have no buffer.
 * Tests that install a static hook or start the engine undo it before they end, because that state
 * outlives a single test.
 */
#include "eng/core/InitStep.h"
#include "eng/core/ProcessBuffer.h"
#include "eng/scene/CAppendMeshBuffer.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/CNullDriver.h"
#include "eng/video/CVertexAttributeMap.h"
#include "eng/video/CVertexStreams.h"
#include "eng/video/IVideoDriver.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
namespace test_VideoStreamsTest {

using namespace eng;
using namespace eng::video;
using testkit::VideoTestBuffer;

namespace {

// Passing false to the intrusive_ptr adopts the reference a new buffer is born with; adding
// another would leave the count one too high, and the buffer would leak. With EF_OWNS_DATA set,
// the array belongs to the buffer.
boost::intrusive_ptr<VideoTestBuffer> buffer(u32 size, E_BUFFER_USAGE usage = EBU_MEMORY, bool owned = true)
{
    // The trailing parentheses zero the array, and later tests rely on that when they expect
    // untouched bytes to read 0. Size 0 gives a null pointer, which is how the tests get a buffer
    // without a memory copy.
    u8* data = size ? new u8[size]() : nullptr;
    return boost::intrusive_ptr<VideoTestBuffer>(
        new VideoTestBuffer(EBT_VERTEX, usage, size, data, owned ? IBuffer::EF_OWNS_DATA : 0), false);
}

TEST(VideoStreamsTest, AllocateMakesOneRecordPerAttributeInOrder)
{
    // Two texture coordinate sets take bits 1 and 2, position is bit 0 and is added without being
    // asked for, and colour 0 is bit 18: 1 + 2 + 4 + 0x40000 = 0x40007. Records follow ascending
    // attribute number, whatever order the request had.
    boost::intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(2, 0x40000);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getAttributeMask(), 0x40007u);
    EXPECT_EQ(s->getRecordCount(), 4);
    EXPECT_EQ(s->getTextureCoordinateSets(), 2);
    EXPECT_EQ(s->getState(), 5);
    EXPECT_EQ(s->getVertexCount(), 0u);
    const u16 attributes[4] = {EVA_POSITION, EVA_TEXCOORD0, EVA_TEXCOORD1, EVA_COLOR0};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ((*s)[i].Attribute, attributes[i]);
        EXPECT_EQ((*s)[i].Type, EVAVT_UNUSED);
        EXPECT_FALSE((*s)[i].Buffer);
    }
    EXPECT_EQ(s->getActiveAttributeMask(), 0u);

    // This form takes just a mask. Position is added again, turning 0x2000C into 0x2000D, so the
    // records are position, texture coordinates 1 and 2, then the normal at index 3. An absent
    // attribute gives index -1 from one lookup and end() from the other.
    boost::intrusive_ptr<CVertexStreams> t = CVertexStreams::allocate(0x20000 | 0x8 | 0x4);
    EXPECT_EQ(t->getAttributeMask(), 0x2000Du);
    EXPECT_EQ(t->getTextureCoordinateSets(), 2) << "texture coordinates 1 and 2 are present";
    EXPECT_EQ(t->getStreamIndex(EVA_NORMAL), 3);
    EXPECT_EQ(t->getStreamIndex(EVA_TEXCOORD0), -1);
    EXPECT_EQ(t->getStream(EVA_TEXCOORD0), t->end());

    EXPECT_FALSE(CVertexStreams::allocate(0, 0x7, 0, 2, nullptr, nullptr)) << "record count must match the mask";
    // Bits 1 to 16 lie between position at bit 0 and the normal at bit 17, so a 17th texture
    // coordinate set has no bit to use and the result is null.
    EXPECT_FALSE(CVertexStreams::allocate(17, 0));
}

TEST(VideoStreamsTest, SetupStreamsInterleavesTheDefaultLayout)
{
    boost::intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(2, 0x40000);
    boost::intrusive_ptr<IBuffer> b = buffer(32 * 4);
    // The return value is the vertex size. Each offset is the sum of the sizes before it: 3 floats
    // end at 12, two pairs of floats end at 20 and 28, and 4 colour bytes end at 32.
    EXPECT_EQ(s->setupStreams(b, 0x40007), 32);
    const u32 offsets[4] = {0, 12, 20, 28};
    const u16 types[4] = {EVAVT_FLOAT, EVAVT_FLOAT, EVAVT_FLOAT, EVAVT_UBYTE};
    const u16 counts[4] = {3, 2, 2, 4};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ((*s)[i].Offset, offsets[i]);
        EXPECT_EQ((*s)[i].Stride, 32);
        EXPECT_EQ((*s)[i].Type, types[i]);
        EXPECT_EQ((*s)[i].Count, counts[i]);
        EXPECT_EQ((*s)[i].Buffer, b);
    }
    EXPECT_TRUE(s->isHomogeneous());
    EXPECT_EQ(s->getActiveAttributeMask(), 0x40007u);

    // Leaving texture coordinate 1 out.
    EXPECT_EQ(s->setupStreams(b, 0x40003), 24);
    // The record stays in the set but loses its buffer, and the later ones close the gap: colour
    // moves from 28 to 20 and the vertex shrinks to 12 + 8 + 4 = 24 bytes.
    EXPECT_FALSE((*s)[2].Buffer);
    EXPECT_EQ((*s)[3].Offset, 20u);

    boost::intrusive_ptr<CVertexStreams> c = s->clone();
    EXPECT_EQ(c->getState(), s->getState());
    EXPECT_EQ((*c)[0].Buffer, b) << "a clone shares the buffers";
    // One reference is held by b itself, three by the records in use in s and three by the same
    // records in the clone. The record left without a buffer adds none.
    EXPECT_EQ(b->getReferenceCount(), 1 + 3 + 3);

    // A layout made before its buffer exists still names its vertex size.
    EXPECT_EQ(s->setupStreams(boost::intrusive_ptr<IBuffer>(), 0x40007), 32);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ((*s)[i].Stride, 32) << "record " << i;
}

TEST(VideoStreamsTest, HomogeneityAndMemoryStateFollowTheBuffers)
{
    // With no texture coordinates the set has two records, position and colour, so data[0] and
    // data[1] line up with them by index.
    boost::intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(0, 0x40000);
    boost::intrusive_ptr<IBuffer> a = buffer(48), b = buffer(16);
    SVertexStreamData data[2];
    data[0].Buffer = a.get();
    data[0].Type = EVAVT_FLOAT;
    data[0].Count = 3;
    data[0].Stride = 12;
    data[1].Buffer = b.get();
    data[1].Type = EVAVT_UBYTE;
    data[1].Count = 4;
    data[1].Stride = 4;
    // The result is the mask of attributes that were set up. Position and colour sit in different
    // buffers here, which is what makes the set not homogeneous.
    EXPECT_EQ(s->setupStreams(data, 0xFFFFFFFF, false), 0x40001u);
    EXPECT_FALSE(s->isHomogeneous());
    // Both records now read from one buffer, and their strides of 12 and 4 still differ.
    // Homogeneity therefore doesn't ask for equal strides.
    data[1].Buffer = a.get();
    s->setupStreams(data, 0xFFFFFFFF, false);
    EXPECT_TRUE(s->isHomogeneous());
    // The same data with the last argument true reports the set as not homogeneous, so that flag
    // overrides what the buffers alone would say.
    s->setupStreams(data, 0xFFFFFFFF, true);
    EXPECT_FALSE(s->isHomogeneous());

    boost::intrusive_ptr<IBuffer> empty = buffer(0);
    data[1].Buffer = empty.get();
    s->setupStreams(data, 0xFFFFFFFF, false);
    // The memory copy bit has to hold for the whole set: position still has bytes in memory, but
    // the colour buffer is empty, and that clears it.
    s->updateStates(false);
    EXPECT_EQ(s->getState() & CVertexStreams::ES_MEMORY_COPY, 0) << "one buffer has no memory copy";

    s->addOffset(8);
    EXPECT_EQ((*s)[0].Offset, 8u);
    EXPECT_EQ((*s)[1].Offset, 8u);
}

TEST(VideoStreamsTest, PrimitiveCountsPerType)
{
    // Strips and fans lose their first two elements, so a strip of 6 gives 4 triangles, while a
    // quad strip of 7 gives (7 - 2) / 2 = 2. Leftover elements are dropped: 9 elements make 2
    // quads. Counts too short for one primitive must give 0 and not wrap below zero, and a type
    // value of 9 also gives 0. The largest element count checks that the division by 3 doesn't
    // overflow.
    const struct {
        u16 Type;
        u32 Elements;
        u32 Count;
    } cases[] = {
        {EPT_TRIANGLES, 6, 2},  {EPT_TRIANGLE_STRIP, 6, 4}, {EPT_LINES, 6, 3},      {EPT_LINE_STRIP, 6, 5},
        {EPT_TRIANGLE_STRIP, 1, 0}, {EPT_TRIANGLE_FAN, 5, 3}, {EPT_POINTS, 7, 7},   {EPT_LINE_LOOP, 4, 4},
        {EPT_QUAD_STRIP, 7, 2}, {EPT_QUADS, 9, 2},          {EPT_QUAD_STRIP, 1, 0}, {9, 100, 0},
        {EPT_LINE_STRIP, 0, 0}, {EPT_TRIANGLES, 0xFFFFFFFF, 0x55555555},
    };
    for (const auto& c : cases) {
        CPrimitiveStream p;
        p.PrimitiveType = c.Type;
        p.ElementCount = c.Elements;
        EXPECT_EQ(p.getPrimitiveCount(), c.Count) << c.Type << " with " << c.Elements;
    }
    EXPECT_EQ(CPrimitiveStream::getIndexSize(EIT_8BIT), 1u);
    EXPECT_EQ(CPrimitiveStream::getIndexSize(EIT_16BIT), 2u);
    EXPECT_EQ(CPrimitiveStream::getIndexSize(EIT_32BIT), 4u);
    EXPECT_EQ(CPrimitiveStream::getIndexSize(EIT_NONE), 0u);
}

TEST(VideoStreamsTest, NestedMappingIsCountedAndOnlyDriverMappingsCallTheDriver)
{
    // EBU_STATIC with no device copy yet: mapping hands out the memory pointer and counts levels,
    // and the driver hooks stay untouched.
    boost::intrusive_ptr<VideoTestBuffer> memory = buffer(16, EBU_STATIC);
    void* p = memory->map(EBMA_LOCAL_WRITE);
    EXPECT_EQ(p, memory->getData());
    EXPECT_EQ(memory->map(EBMA_LOCAL_WRITE), p);
    EXPECT_EQ(memory->getMapDepth(), 2u);
    memory->unmap();
    EXPECT_TRUE(memory->isMapped());
    // The access of the open mapping is still reported after an inner unmap; just the last unmap
    // closes it.
    EXPECT_EQ(memory->getMapAccess(), (u32)EBMA_LOCAL_WRITE);
    memory->unmap();
    EXPECT_FALSE(memory->isMapped());
    EXPECT_EQ(memory->UnmapImplCalls, 0);

    boost::intrusive_ptr<VideoTestBuffer> device = buffer(16, EBU_STATIC);
    // From here the buffer has a device copy, so a read-write mapping goes to the driver and
    // returns a pointer into Device, not into the memory copy.
    device->makeDeviceCopy(std::vector<u8>(16, 7));
    void* d = device->map(EBMA_READ_WRITE);
    EXPECT_EQ(d, device->Device.data());
    EXPECT_EQ(device->LastMapAccess, 3u);
    // A nested map returns the pointer already open, even though it asks for a different access,
    // and doesn't call the driver again. MapImplCalls is still 1 at the end, and the driver unmap
    // runs when the depth falls back to zero.
    EXPECT_EQ(device->map(EBMA_WRITE), d) << "nested: the driver's mapped pointer";
    device->unmap();
    EXPECT_EQ(device->UnmapImplCalls, 0);
    device->unmap();
    EXPECT_EQ(device->UnmapImplCalls, 1);
    EXPECT_EQ(device->MapImplCalls, 1);

    // Access 4 writes through the memory copy even when a device copy exists.
    EXPECT_EQ(device->map(EBMA_LOCAL_WRITE), device->getData());
    device->unmap();
    // The count hasn't moved: a mapping served from memory has nothing to close on the driver
    // side.
    EXPECT_EQ(device->UnmapImplCalls, 1);
}

TEST(VideoStreamsTest, MappingDepthIsBounded)
{
    boost::intrusive_ptr<VideoTestBuffer> b = buffer(4);
    for (u32 i = 0; i < IBuffer::MaxMapDepth; ++i)
        ASSERT_NE(b->map(EBMA_LOCAL_WRITE), nullptr) << i;
    // A refused map returns null and leaves the depth as it was. A caller must not unmap after it,
    // so exactly MaxMapDepth unmaps bring the buffer back to unmapped.
    EXPECT_EQ(b->map(EBMA_LOCAL_WRITE), nullptr) << "a 32nd level would wrap the counter";
    EXPECT_EQ(b->getMapDepth(), IBuffer::MaxMapDepth);
    for (u32 i = 0; i < IBuffer::MaxMapDepth; ++i)
        b->unmap();
    EXPECT_FALSE(b->isMapped());
}

TEST(VideoStreamsTest, ReadMappingsRefreshOrBypassTheMemoryCopy)
{
    boost::intrusive_ptr<VideoTestBuffer> b = buffer(4, EBU_STATIC);
    // A static buffer with bytes starts out dirty, meaning its memory copy holds changes. Clearing
    // the flag first makes the device copy the one to trust for the reads below.
    b->setFlags((u8)(b->getFlags() & ~IBuffer::EF_DIRTY));
    b->makeDeviceCopy({1, 2, 3, 4});
    // Memory still holds zeros while the device holds 1, 2, 3, 4. This flag is what makes the next
    // local read copy the device bytes over before it returns the memory pointer, and the refresh
    // clears it again.
    b->setFlags((u8)(b->getFlags() | IBuffer::EF_DEVICE_NEWER));
    const u8* local = static_cast<const u8*>(b->map(EBRMA_LOCAL));
    EXPECT_EQ(local, b->getData());
    EXPECT_EQ(std::vector<u8>(local, local + 4), std::vector<u8>({1, 2, 3, 4}));
    EXPECT_EQ(b->getFlags() & IBuffer::EF_DEVICE_NEWER, 0);
    EXPECT_EQ(b->UnmapImplCalls, 1) << "the device copy was closed after the refresh";
    b->unmap();
    // The refresh opened and closed its own driver mapping, so the mapping the caller held was on
    // memory alone and this unmap adds no driver call.
    EXPECT_EQ(b->UnmapImplCalls, 1);

    const void* direct = b->map(EBRMA_DIRECT);
    EXPECT_EQ(direct, b->Device.data()) << "clean memory copy: read the device directly";
    b->unmap();
    EXPECT_EQ(b->UnmapImplCalls, 2);

    // A device copy that cannot be read back leaves the memory copy marked older.
    boost::intrusive_ptr<VideoTestBuffer> lost = buffer(4, EBU_STATIC);
    // Setting the flags without makeDeviceCopy claims a device copy that has no bytes behind it,
    // so the refresh fails. The caller still gets the memory pointer, the newer flag stays set so
    // a later read can try again, and the failed driver mapping isn't unmapped.
    lost->setFlags((u8)(lost->getFlags() | IBuffer::EF_DEVICE_COPY | IBuffer::EF_DEVICE_NEWER));
    EXPECT_EQ(lost->map(EBRMA_LOCAL), lost->getData());
    EXPECT_NE(lost->getFlags() & IBuffer::EF_DEVICE_NEWER, 0);
    EXPECT_EQ(lost->UnmapImplCalls, 0);
    lost->unmap();

    // With no bytes in either place both kinds of map return null and leave the depth at zero, so
    // no unmap is due.
    boost::intrusive_ptr<VideoTestBuffer> nothing = buffer(0);
    EXPECT_EQ(nothing->map(EBRMA_LOCAL), nullptr);
    EXPECT_EQ(nothing->map(EBMA_LOCAL_WRITE), nullptr);
    EXPECT_FALSE(nothing->isMapped());
}

TEST(VideoStreamsTest, DirtyAndOwnershipFollowTheirRules)
{
    // Being dirty at birth takes both a usage other than EBU_MEMORY and some bytes; the three
    // buffers differ in just those two points.
    EXPECT_FALSE(buffer(8, EBU_MEMORY)->isDirty());
    EXPECT_TRUE(buffer(8, EBU_STATIC)->isDirty());
    EXPECT_FALSE(buffer(0, EBU_STATIC)->isDirty());

    boost::intrusive_ptr<VideoTestBuffer> m = buffer(8, EBU_MEMORY);
    m->map(EBMA_LOCAL_WRITE);
    m->unmap();
    EXPECT_FALSE(m->isDirty()) << "memory-only buffers are never dirty";
    boost::intrusive_ptr<VideoTestBuffer> s = buffer(8, EBU_STATIC);
    // The flag set at construction has to go first, or the check after the unmap would pass
    // without the write mapping having done anything.
    s->setFlags(s->getFlags() & ~IBuffer::EF_DIRTY);
    s->map(EBMA_LOCAL_WRITE);
    s->unmap();
    EXPECT_TRUE(s->isDirty());

    // With no bytes to hold, the buffer still reports ownership although the last argument says
    // false.
    s->reset(0, nullptr, false);
    EXPECT_EQ(s->getData(), nullptr);
    EXPECT_EQ(s->getSize(), 0u);
    EXPECT_TRUE(s->ownsData());

    static u8 borrowed[16];
    // Starting from no flags shows that reset itself marks the buffer dirty. The array is static,
    // so it outlives the buffer, and it must not be freed by it.
    s->setFlags(0);
    s->reset(16, borrowed, false);
    EXPECT_EQ(s->getData(), borrowed);
    EXPECT_FALSE(s->ownsData());
    EXPECT_TRUE(s->isDirty());
    // Copying swaps the borrowed pointer for an allocation the buffer owns. The second call
    // returns false and leaves things alone, as there is nothing left to take over.
    EXPECT_TRUE(s->copy());
    EXPECT_NE(s->getData(), (void*)borrowed);
    EXPECT_TRUE(s->ownsData());
    EXPECT_FALSE(s->copy()) << "already owns its data";
}

TEST(VideoStreamsTest, ClonesNeverShareBytesThatBothWouldFree)
{
    boost::intrusive_ptr<VideoTestBuffer> owner = buffer(8);
    // Written before cloning, so finding 42 in the clone proves that the bytes were copied and not
    // just allocated.
    static_cast<u8*>(owner->getData())[3] = 42;
    boost::intrusive_ptr<IBuffer> c = owner->clone();
    ASSERT_TRUE(c);
    EXPECT_NE(c->getData(), owner->getData());
    EXPECT_TRUE(c->ownsData());
    EXPECT_EQ(static_cast<u8*>(c->getData())[3], 42);

    static u8 shared[8];
    // Flags of 0 mean the buffer borrows the array. Sharing it with a clone is fine because
    // neither side frees it; two owners of one pointer would free it twice.
    boost::intrusive_ptr<VideoTestBuffer> borrower(new VideoTestBuffer(EBT_VERTEX, EBU_MEMORY, 8, shared, 0), false);
    boost::intrusive_ptr<IBuffer> d = borrower->clone();
    EXPECT_EQ(d->getData(), (void*)shared) << "borrowed bytes stay shared";
    EXPECT_FALSE(d->ownsData());
}

TEST(VideoStreamsTest, ScopedMappingUnmapsOnExit)
{
    boost::intrusive_ptr<IBuffer> b = buffer(4);
    {
        // The mapping is tied to the inner block. The write has to happen inside it, and the
        // destructor does the unmap that the checks after the block look for.
        SMapBufferBase<E_BUFFER_MAP_ACCESS, EBMA_LOCAL_WRITE> mapped(b);
        ASSERT_NE(mapped.get(), nullptr);
        static_cast<u8*>(mapped.get())[0] = 9;
        EXPECT_TRUE(b->isMapped());
    }
    EXPECT_FALSE(b->isMapped());
    EXPECT_EQ(static_cast<u8*>(b->getData())[0], 9);
}

// Builds an interleaved set with 16 bytes per vertex: 12 for a float position and 4 for colour
// bytes. The buffer comes back through b so that callers can fill it; the records hold their own
// references to it.
boost::intrusive_ptr<CVertexStreams> positionsAndColours(u32 vertices, boost::intrusive_ptr<IBuffer>& b)
{
    boost::intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(0, 0x40000);
    b = buffer(16 * vertices);
    s->setupStreams(b, 0xFFFFFFFF);
    s->setVertexCount(vertices);
    return s;
}

TEST(VideoStreamsTest, CopyStreamsCopiesMatchingAttributesBetweenLayouts)
{
    boost::intrusive_ptr<IBuffer> sb;
    boost::intrusive_ptr<CVertexStreams> source = positionsAndColours(4, sb);
    // Seen as floats, a vertex spans 4 slots: three for the position and a fourth whose 4 bytes
    // are the colour, which is why the colour is written with memset.
    f32* sp = static_cast<f32*>(sb->getData());
    for (u32 v = 0; v < 4; ++v) {
        sp[4 * v + 0] = (f32)v;
        sp[4 * v + 1] = (f32)(10 * v);
        sp[4 * v + 2] = (f32)(100 * v);
        std::memset(reinterpret_cast<u8*>(sp + 4 * v + 3), (int)(v + 1), 4);
    }

    // Destination: separate buffers, colour stored as floats (a different type).
    boost::intrusive_ptr<CVertexStreams> dest = CVertexStreams::allocate(0, 0x40000);
    boost::intrusive_ptr<IBuffer> dp = buffer(12 * 6), dc = buffer(16 * 6);
    SVertexStreamData data[2];
    data[0].Buffer = dp.get();
    data[0].Type = EVAVT_FLOAT;
    data[0].Count = 3;
    data[0].Stride = 12;
    data[1].Buffer = dc.get();
    data[1].Type = EVAVT_FLOAT;
    data[1].Count = 4;
    data[1].Stride = 16;
    dest->setupStreams(data, 0xFFFFFFFF, false);

    // The arguments are the first source vertex, the end vertex (not included), the first
    // destination vertex and an attribute mask. Vertices 1 and 2 land on 4 and 5, which are floats
    // 12 to 17 of the tightly packed destination. The result is the mask of attributes copied, so
    // 1 means position alone.
    EXPECT_EQ(dest->copyStreams(source, 1, 3, 4, 0xFFFFFFFF), 1u) << "colours differ in type and are left out";
    const f32* d = static_cast<const f32*>(dp->getData());
    EXPECT_EQ(std::vector<f32>(d + 12, d + 18), std::vector<f32>({1, 10, 100, 2, 20, 200}));
    EXPECT_EQ(d[0], 0.f);
    EXPECT_FALSE(sb->isMapped());
    EXPECT_FALSE(dp->isMapped());

    // A destination range past the buffer is refused, nothing written.
    EXPECT_EQ(dest->copyStreams(source, 0, 4, 3, 1), 0u);
    // Four vertices starting at 3 would end at 7, but the destination holds 6. Float 9 is the x of
    // vertex 3, the first value that a partial copy would have changed.
    EXPECT_EQ(d[9], 0.f);
    EXPECT_EQ(dest->copyStreams(source, 2, 9, 0, 1), 0u) << "a source range past its buffer";
}

TEST(VideoStreamsTest, BoundingBoxesReadTheirValueType)
{
    core::aabbox3d<f32> box;
    const f32 floats[] = {1, -2, 3, -4, 5, 0.5f};
    // After the type come the component count, the stride in bytes and the number of vertices.
    // Here that is 2 points of 3 floats, 12 bytes apart.
    core::computeBoundingBox(floats, EVAVT_FLOAT, 3, 12, 2, box);
    EXPECT_EQ(box.MinEdge, core::vector3d<f32>(-4, -2, 0.5f));
    EXPECT_EQ(box.MaxEdge, core::vector3d<f32>(1, 5, 3));

    const u8 bytes[] = {200, 10, 100, 20};
    core::computeBoundingBox(bytes, EVAVT_UBYTE, 2, 2, 2, box);
    EXPECT_EQ(box.MinEdge, core::vector3d<f32>(100, 10, 0));
    EXPECT_EQ(box.MaxEdge, core::vector3d<f32>(200, 20, 0)) << "unsigned bytes, third component reads 0";
    // The same bytes read as signed: 200 becomes 200 - 256 = -56, which moves it from the maximum
    // to the minimum.
    core::computeBoundingBox(bytes, EVAVT_BYTE, 2, 2, 2, box);
    EXPECT_EQ(box.MinEdge, core::vector3d<f32>(-56, 10, 0));
    EXPECT_EQ(box.MaxEdge, core::vector3d<f32>(100, 20, 0));

    // Two inputs that yield no box behave differently: an unknown value type leaves the box as it
    // was, while a vertex count of 0 resets it to all zeros.
    const core::aabbox3d<f32> before = box;
    core::computeBoundingBox(bytes, (E_VERTEX_ATTRIBUTE_VALUE_TYPE)7, 2, 2, 2, box);
    EXPECT_EQ(box, before);
    core::computeBoundingBox(bytes, EVAVT_UBYTE, 2, 2, 0, box);
    EXPECT_EQ(box, core::aabbox3d<f32>(0, 0, 0, 0, 0, 0));

    boost::intrusive_ptr<IBuffer> b;
    boost::intrusive_ptr<CVertexStreams> s = positionsAndColours(3, b);
    f32* p = static_cast<f32*>(b->getData());
    for (u32 v = 0; v < 3; ++v) {
        p[4 * v] = (f32)v;
        p[4 * v + 1] = 2.f * v;
        p[4 * v + 2] = -1.f * v;
    }
    // The end vertex is not included, so this covers (1, 2, -1) and (2, 4, -2). Each axis takes
    // its own extremes, which is why z runs from -2 to -1.
    s->computeBoundingBox(1, 3, box);
    EXPECT_EQ(box, core::aabbox3d<f32>(1, 2, -2, 2, 4, -1));
    const core::aabbox3d<f32> kept = box;
    s->computeBoundingBox(1, 9, box);
    EXPECT_EQ(box, kept) << "a range past the buffer leaves the box alone";

    // Quantized positions are decoded with the first decode record.
    const core::vector3d<f32> decode[2] = {{2, 2, 2}, {10, 0, 0}};
    SVertexStream record = (*s)[0];
    boost::intrusive_ptr<CVertexStreams> q = CVertexStreams::allocate(3, 1, 0, 1, &record, decode);
    // With this state bit set, positions are scaled by decode[0] and then shifted by decode[1].
    // Raw x from 0 to 2 becomes 0 * 2 + 10 = 10 to 2 * 2 + 10 = 14, and raw z from -2 to 0 becomes
    // -4 to 0.
    q->setState(q->getState() | CVertexStreams::ES_QUANTIZED_BASE);
    q->computeBoundingBox(0, 3, box);
    EXPECT_EQ(box, core::aabbox3d<f32>(10, 0, -4, 14, 8, 0));
}

TEST(VideoStreamsTest, SetStreamsPointsAtAnotherSetsBuffers)
{
    boost::intrusive_ptr<IBuffer> b;
    boost::intrusive_ptr<CVertexStreams> other = positionsAndColours(4, b);
    boost::intrusive_ptr<CVertexStreams> mine = CVertexStreams::allocate(1, 0x40000);
    // Records are matched by attribute, not by index: colour is record 1 in the other set and
    // record 2 here. The byte offset of 32 is added to each matched one, giving 32 for position
    // and 44 for colour.
    EXPECT_EQ(mine->setStreams(other, 0xFFFFFFFF, 32, false), 0x40001u);
    EXPECT_EQ((*mine)[0].Buffer, b);
    EXPECT_EQ((*mine)[0].Offset, 32u);
    EXPECT_EQ((*mine)[2].Offset, 32u + 12u);
    EXPECT_FALSE((*mine)[1].Buffer) << "texture coordinates are not in the other set";
    // The mask picks texture coordinate 0 alone, which the other set lacks, so nothing is matched.
    EXPECT_EQ(mine->setStreams(other, 0x2, 0, false), 0u);
}

TEST(VideoStreamsTest, AttributeMapsNameTheFeedingRecord)
{
    boost::intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(1, 0x40000);
    // No false argument here, unlike with the buffers: a new map starts with no references and the
    // pointer adds the first, as the count of 1 confirms.
    boost::intrusive_ptr<CVertexAttributeMap> own(new CVertexAttributeMap(s));
    EXPECT_EQ(own->getReferenceCount(), 1u);
    EXPECT_EQ((*own)[EVA_POSITION], 0);
    EXPECT_EQ((*own)[EVA_TEXCOORD0], 1);
    EXPECT_EQ((*own)[EVA_COLOR0], 2);
    EXPECT_EQ((*own)[EVA_NORMAL], CVertexAttributeMap::None);

    // Pairs of map attribute and stream attribute. The second pair feeds attribute 1 from stream
    // attribute 0, so position and texture coordinate 0 share record 0.
    const u8 pairs[] = {0, 0, 1, 0, 17, 17, 18, 18};
    boost::intrusive_ptr<CVertexAttributeMap> point(new CVertexAttributeMap(s, 4, pairs, false));
    EXPECT_EQ((*point)[EVA_POSITION], 0);
    EXPECT_EQ((*point)[EVA_TEXCOORD0], 0) << "one record feeds two attributes";
    EXPECT_EQ((*point)[EVA_NORMAL], CVertexAttributeMap::None) << "absent stream attribute";
    EXPECT_EQ((*point)[EVA_COLOR0], 2);

    // Attribute 5 reads stream attribute 18 (record 2), and 6 reads stream attribute 0 (record 0).
    // Passing true promises ascending stream attributes: the search for 0 goes on from record 2
    // and misses it. Passing false searches from the start and finds it.
    const u8 unsorted[] = {5, 18, 6, 0};
    boost::intrusive_ptr<CVertexAttributeMap> sorted(new CVertexAttributeMap(s, 2, unsorted, true));
    EXPECT_EQ((*sorted)[5], 2);
    EXPECT_EQ((*sorted)[6], CVertexAttributeMap::None) << "sorted pairs search on from the last record found";
    boost::intrusive_ptr<CVertexAttributeMap> loose(new CVertexAttributeMap(s, 2, unsorted, false));
    EXPECT_EQ((*loose)[6], 0);
}

// Skinned geometry: its records know their layout but have no buffer yet.
class VideoProcessBufferTest : public ::testing::Test {
protected:
    // Type and count give each record its size, from which the process buffer strides below
    // follow: 12 bytes for position plus 12 for the normal. No buffer is attached yet.
    void SetUp() override
    {
        for (SVertexStream& r : *streams) {
            r.Type = SVertexAttributeTypeInspection::Defaults[r.Attribute].Type;
            r.Count = SVertexAttributeTypeInspection::Defaults[r.Attribute].Count;
        }
    }
    // Declared before streams, so it is destroyed after them and the records drop their buffers
    // while the driver still exists.
    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(1, 0x20000);
};

TEST_F(VideoProcessBufferTest, BindingBufferIsMadeOnceAndKeptForTheSameRequest)
{
    CDriverBinding* binding = nullptr;
    // The null binding is created by the call and handed back through the pointer; the test then
    // owns it. The range 10 to 20 excludes its end, so 10 vertices at 24 bytes make the 240 bytes
    // checked below.
    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 10, 20, 0x20001, streams, &binding, true), EDAR_ALLOCATED);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->getDriver(), &driver);
    EXPECT_EQ(driver.BuffersMade, 1);
    EXPECT_EQ(binding->Stride, 24);
    const void* data = binding->ProcessBuffer->getData();
    EXPECT_EQ(binding->ProcessBuffer->getSize(), 240u);
    // Vertex 10 lands at byte 0; the normal follows the position.
    const SVertexStream& position = (*streams)[0];
    const SVertexStream& normal = (*streams)[2];
    EXPECT_EQ(position.Buffer, binding->ProcessBuffer);
    // The buffer holds just the requested range, yet vertices keep their mesh numbers. The offset
    // is therefore -240, wrapped in an unsigned field, and vertex 10 reads at -240 + 10 * 24 = 0.
    // The cast to s32 brings the sign back.
    EXPECT_EQ((s64)(s32)position.Offset + 10 * 24, 0);
    EXPECT_EQ((s64)(s32)normal.Offset + 10 * 24, 12);
    EXPECT_FALSE((*streams)[1].Buffer) << "texture coordinates were not asked for";

    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 10, 20, 0x20001, streams, &binding, true), EDAR_ALLOCATED);
    EXPECT_EQ(driver.BuffersMade, 1);
    EXPECT_EQ(binding->ProcessBuffer->getData(), data) << "reused, not allocated again";

    // A different range without leave to allocate is reported as a mismatch, and the binding keeps
    // its old range and bytes. With allocation allowed, the next call rebuilds it for 5 vertices
    // of 12 bytes, 60 in all.
    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 0, 5, 0x20001, streams, &binding, false), EDAR_MISMATCH);
    EXPECT_EQ(binding->VertexStart, 10u);
    EXPECT_EQ(binding->ProcessBuffer->getData(), data);

    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 0, 5, 0x1, streams, &binding, true), EDAR_ALLOCATED);
    EXPECT_EQ(binding->Stride, 12);
    EXPECT_EQ(binding->ProcessBuffer->getSize(), 60u);

    // A request that cannot be met fails even though the binding still holds bytes.
    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 7, 7, 0x1, streams, &binding, true), EDAR_FAILED);
    EXPECT_EQ(binding->VertexEnd, 5u) << "the binding keeps describing what it holds";
    delete binding; // empties its buffer through the driver
}

TEST_F(VideoProcessBufferTest, BindingReleasedAfterItsDriverEmptiesItsBufferAlone)
{
    // A mesh buffer may hold its binding past the driver that made it.
    alignas(CNullDriver) unsigned char storage[sizeof(CNullDriver)];
    // Building the driver in local storage lets the test end its life and still own the memory, so
    // it can be overwritten afterwards.
    CNullDriver* made = new (storage) CNullDriver(static_cast<IDevice*>(nullptr));
    CDriverBinding* binding = nullptr;
    ASSERT_EQ(made->getProcessBuffer(EPBT_BINDING, 0, 4, 1, streams, &binding, true), EDAR_ALLOCATED);
    // This extra reference keeps the buffer alive past the binding, so that its size and data can
    // still be read at the end.
    const boost::intrusive_ptr<IBuffer> held = binding->ProcessBuffer;
    made->~CNullDriver();
    std::memset(storage, 0, sizeof(storage)); // what is left of a freed driver
    // The driver's memory is all zeros by now, so the binding has to empty its buffer without
    // going through the driver pointer it was made with.
    delete binding;
    EXPECT_EQ(held->getSize(), 0u);
    EXPECT_EQ(held->getData(), nullptr);
}

TEST_F(VideoProcessBufferTest, RequestThatCannotBeMetLeavesTheStreamsAsTheyWere)
{
    const boost::intrusive_ptr<VideoTestBuffer> mesh = buffer(64);
    for (SVertexStream& r : *streams) {
        r.Buffer = mesh;
        // Adding the attribute number gives each record a different offset, so a record restored
        // from the wrong place would show up in the comparison.
        r.Offset = 4 + r.Attribute;
        r.Stride = 32;
    }
    const std::vector<SVertexStream> before(streams->begin(), streams->end());
    CDriverBinding* binding = nullptr;
    // Far more vertices than a process buffer may hold.
    EXPECT_EQ(driver.getProcessBuffer(EPBT_TEMPORARY, 0, 0x7FFFFFFF, 0x20001, streams, nullptr, false), EDAR_FAILED);
    // At 24 bytes a vertex this asks for about 51 billion bytes, more than a 32-bit size can hold.
    // The failure has to come before any record is rewritten, or the mesh would be left pointing
    // at a buffer that doesn't exist.
    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 0, 0x7FFFFFFF, 0x20001, streams, &binding, true), EDAR_FAILED);
    for (u32 i = 0; i < streams->getRecordCount(); ++i) {
        EXPECT_EQ((*streams)[i].Buffer, before[i].Buffer) << "record " << i;
        EXPECT_EQ((*streams)[i].Offset, before[i].Offset) << "record " << i;
        EXPECT_EQ((*streams)[i].Stride, before[i].Stride) << "record " << i;
    }
    delete binding;
}

TEST_F(VideoProcessBufferTest, EmptyBindingWithoutAllocationHasNothing)
{
    CDriverBinding* binding = nullptr;
    // The binding object is created even though nothing may be allocated for it; it just has no
    // bytes to offer yet. A null binding pointer, by contrast, is a failure.
    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 0, 4, 1, streams, &binding, false), EDAR_NOTHING);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 0, 4, 1, streams, nullptr, true), EDAR_FAILED);
    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 4, 4, 1, streams, &binding, true), EDAR_FAILED)
        << "an empty range gives no buffer";
    // A type value of 7 gets the same treatment as EPBT_BINDING here and succeeds.
    EXPECT_EQ(driver.getProcessBuffer((E_PROCESS_BUFFER_TYPE)7, 0, 4, 1, streams, &binding, true), EDAR_ALLOCATED);
    delete binding;
}

TEST_F(VideoProcessBufferTest, TemporaryBuffersComeFromTheHeapAndGoBackToThePool)
{
    // The heap exists while the engine is initialised.
    struct SEngine {
        // Tying init and exit to a local object makes exit run even when an ASSERT returns early.
        // It is declared first, so it is destroyed last, after the test's own reference to the
        // buffer is gone.
        SEngine() { eng::init(); }
        ~SEngine() { eng::exit(); }
    } engine;
    const std::ptrdiff_t usedBefore = core::detail::processBufferHeapUsedWords();
    EXPECT_EQ(driver.getProcessBuffer(EPBT_TEMPORARY, 0, 8, 0x1, streams, nullptr, false), EDAR_ALLOCATED);
    // Kept so that the buffer can be inspected after the streams let go of it, and compared with
    // the one handed out next.
    boost::intrusive_ptr<IBuffer> b = (*streams)[0].Buffer;
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getSize(), 96u);
    EXPECT_TRUE(core::detail::processBufferHeapContains(b->getData()));
    EXPECT_EQ(driver.getReusableProcessBufferCount(), 0u);

    // Release detaches the buffer from the streams, gives its bytes back to the heap and puts the
    // empty object in the pool. The heap's used words return to the earlier figure, while the
    // object itself lives on for reuse.
    driver.releaseProcessBuffer(EPBT_TEMPORARY, streams, 0, 0x1, nullptr);
    EXPECT_FALSE((*streams)[0].Buffer);
    EXPECT_EQ(driver.getReusableProcessBufferCount(), 1u);
    EXPECT_EQ(b->getData(), nullptr);
    EXPECT_FALSE(b->isMapped()) << "the pooled buffer is not left mapped";
    EXPECT_EQ(core::detail::processBufferHeapUsedWords(), usedBefore);

    // The next request reuses the pooled object.
    EXPECT_EQ(driver.getProcessBuffer(EPBT_TEMPORARY, 0, 8, 0x1, streams, nullptr, false), EDAR_ALLOCATED);
    EXPECT_EQ((*streams)[0].Buffer, b);
    EXPECT_EQ(driver.BuffersMade, 1);
    // Releases again so that the second request's heap bytes are returned before the engine exits.
    driver.releaseProcessBuffer(EPBT_TEMPORARY, streams, 0, 0x1, nullptr);

    // A binding that holds its own filled buffer needs no temporary one.
    CDriverBinding* binding = nullptr;
    driver.getProcessBuffer(EPBT_BINDING, 0, 2, 1, streams, &binding, true);
    EXPECT_EQ(driver.getProcessBuffer(EPBT_TEMPORARY, 0, 2, 1, streams, &binding, false), EDAR_NOTHING);
    EXPECT_EQ(driver.getProcessBuffer(EPBT_TEMPORARY, 0, 2, 0, streams, nullptr, false), EDAR_FAILED);
    delete binding;
}

// ResolveBatchSegment takes a plain function, which can't capture anything, so the resolver's
// inputs are kept in globals.
bool g_resolverOk = true;
boost::intrusive_ptr<CVertexStreams> g_batchStreams;

// Succeeds for segment 3 alone, reporting that its vertices start at 100 in the batch streams. On
// failure the output arguments are left untouched.
bool Resolve(const scene::CBatchMesh*, u32 segment, boost::intrusive_ptr<CVertexStreams>& streams, u32& first)
{
    if (!g_resolverOk || segment != 3)
        return false;
    streams = g_batchStreams;
    first = 100;
    return true;
}

TEST_F(VideoProcessBufferTest, BatchedGeometryPointsTheStreamsAtItsSegment)
{
    boost::intrusive_ptr<IBuffer> b;
    g_batchStreams = CVertexStreams::allocate(0, 0x20000);
    b = buffer(24 * 200);
    g_batchStreams->setupStreams(b, 0xFFFFFFFF);

    CDriverBinding* binding = driver.createBinding();
    auto alive = std::make_shared<int>(0);
    // Resolve leaves its batch parameter unnamed and doesn't read it, so any non-null address will
    // do here.
    binding->setBatch(reinterpret_cast<scene::CBatchMesh*>(&g_resolverOk), alive, 3);
    CDriverBinding::ResolveBatchSegment = nullptr;
    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 10, 20, 0x20001, streams, &binding, true), EDAR_FAILED);
    CDriverBinding::ResolveBatchSegment = Resolve;
    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 10, 20, 0x20001, streams, &binding, true), EDAR_BATCH);
    EXPECT_EQ((*streams)[0].Buffer, b);
    // Mesh vertex 10 is stored at batch vertex 100, so the records shift by 100 - 10 = 90
    // vertices, or 2160 bytes. Vertex 10 then reads at 2160 + 240 = 2400, which is 100 * 24.
    EXPECT_EQ((*streams)[0].Offset, 24u * 90u);
    EXPECT_EQ((*streams)[2].Offset, 12u + 24u * 90u);
    EXPECT_FALSE(streams->isHomogeneous());
    EXPECT_EQ(driver.getProcessBuffer(EPBT_TEMPORARY, 10, 20, 1, streams, &binding, false), EDAR_NOTHING);
    // The resolver refuses segment 4, which gives the same failure as having no resolver set.
    binding->SegmentIndex = 4;
    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 10, 20, 0x20001, streams, &binding, true), EDAR_FAILED);
    // The resolver pointer is static and the streams are global, so both are cleared to keep them
    // from reaching other tests.
    CDriverBinding::ResolveBatchSegment = nullptr;
    g_batchStreams.reset();
    delete binding;
}

TEST_F(VideoProcessBufferTest, MeshBufferIsDrawnWithItsBinding)
{
    boost::intrusive_ptr<scene::CMeshBuffer> mesh(new scene::CMeshBuffer(), false);
    mesh->VertexStreams = streams;
    mesh->PrimitiveStream.ElementCount = 6;
    mesh->PrimitiveStream.PrimitiveType = EPT_TRIANGLES;
    driver.beginScene();
    driver.drawMeshBuffer(mesh);
    // A null mesh buffer is skipped and not counted: the scene ends with one draw call, whose 6
    // elements make 2 triangles.
    driver.drawMeshBuffer(nullptr);
    driver.endScene();
    EXPECT_EQ(driver.getDrawCallCount(), 1u);
    EXPECT_EQ(driver.getPrimitiveCountDrawn(0), 2u);
    // Passing the address of the mesh buffer's own member stores the new binding there, so unlike
    // the tests above this one has no delete.
    EXPECT_EQ(driver.getProcessBuffer(EPBT_BINDING, 0, 2, 1, mesh->VertexStreams, &mesh->DriverBinding, true),
              EDAR_ALLOCATED);
    EXPECT_NE(mesh->DriverBinding, nullptr) << "the mesh buffer owns the binding made for it";
}

} // namespace

namespace {

TEST(VideoAppendMeshBufferTest, StreamsAreConfiguredIntoTheVertexBufferAndResetAway)
{
    testkit::VideoTestDriver driver;
    // Capacities are in bytes, not vertices or indices: 1024 is also the size of the vertex
    // buffer.
    boost::intrusive_ptr<scene::CAppendMeshBuffer> append(
        new scene::CAppendMeshBuffer(1024, 256, &driver, EBU_MEMORY, 0x40001), false);
    EXPECT_EQ(append->VertexCapacity, 1024u);
    EXPECT_EQ(append->IndexCapacity, 256u);
    ASSERT_TRUE(append->VertexBuffer);
    EXPECT_EQ(append->VertexBuffer->getSize(), 1024u);
    EXPECT_EQ(append->IndexBuffer->getType(), EBT_INDEX);
    EXPECT_EQ(append->PrimitiveStream.IndexBuffer, append->IndexBuffer);
    EXPECT_EQ(append->PrimitiveStream.IndexType, EIT_16BIT);
    EXPECT_EQ(append->IndexSize, 2);

    // Streams may be placed in any order: 4 colour bytes come first and the position starts at 4.
    // Together they end at 4 + 12 = 16, the stride set afterwards.
    EXPECT_TRUE(append->configureStream(EVA_COLOR0, 0, EVAVT_UBYTE, 4));
    EXPECT_TRUE(append->configureStream(EVA_POSITION, 4, EVAVT_FLOAT, 3));
    EXPECT_FALSE(append->configureStream(EVA_NORMAL, 16, EVAVT_FLOAT, 3)) << "no normal stream";
    append->adjustStride(16);
    // These references are read again after reset, so they also show that reset clears the records
    // in place and keeps the stream set.
    const SVertexStream& position = (*append->VertexStreams)[0];
    const SVertexStream& colour = (*append->VertexStreams)[1];
    EXPECT_EQ(position.Buffer, append->VertexBuffer);
    EXPECT_EQ(position.Offset, 4u);
    EXPECT_EQ(position.Stride, 16);
    EXPECT_EQ(colour.Stride, 16);
    EXPECT_EQ(append->VertexStride, 16);

    append->MappedVertices = append->VertexBuffer->map(EBMA_LOCAL_WRITE);
    append->MappedIndices = append->IndexBuffer->map(EBMA_LOCAL_WRITE);
    // Figures for 4 vertices of 16 bytes and 6 indices of 2 bytes. Clearing sets the vertex count
    // back to 0 so the same mapping can be filled again, whereas reset also unmaps both buffers
    // and detaches the streams.
    append->VertexBytesUsed = 64;
    append->IndexBytesUsed = 12;
    append->clear();
    EXPECT_EQ(append->VertexBytesUsed, 0u);
    EXPECT_TRUE(append->isMapped()) << "clear leaves the mapping alone";
    EXPECT_TRUE(append->VertexBuffer->isMapped());

    append->reset();
    EXPECT_FALSE(append->isMapped());
    EXPECT_FALSE(append->VertexBuffer->isMapped());
    EXPECT_FALSE(append->IndexBuffer->isMapped());
    EXPECT_FALSE(position.Buffer);
    EXPECT_EQ(append->getConfiguredAttributes(), 0u);
}

} // namespace

}  // namespace test_VideoStreamsTest
}  // namespace
