// Database files: relocation bookkeeping, record decoding, linked files, bad files, the cache.
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/SColladaReader.h"
#include "eng/io/IReadFile.h"
#include "eng/res/File.h"
#include "authoring/BdaeWriter.h"
#include "support/ImageLogRecorder.h"
#include "authoring/PackWriter.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {
namespace test_SceneDatabaseFileTest {

using namespace eng;
using namespace eng::collada;
using authoring::BdaeWriter;
using authoring::SceneDatabaseBuilder;

namespace {

// Writes scene databases with SceneDatabaseBuilder and BdaeWriter, often changes single words or
// bytes, and loads them back. Lower-level cases relocate a file with res::File::Init and decode it
// with readDatabase; the others go through CResFileManager, which adds caching, dependencies and
// post-load linking. Good files are compared with the values put in, while refused ones must give
// null and log an error. The manager is one shared instance, so tests unload what they loaded, and
// the unload result shows whether something still held the file.
typedef BdaeWriter::Loc Loc;

// A reader over bytes in memory.
class BytesReader : public res::FileReader {
public:
    // Keeps a reference and not a copy, so the string must outlive the reader and must not be a
    // temporary.
    explicit BytesReader(const std::string& bytes) : Bytes(bytes) {}
    long tell() override { return Pos; }
    long read(void* buffer, long size) override
    {
        // Cuts the request to what is left: with 10 bytes, Pos 8 and size 4 it reads min(4, 2) =
        // 2. At or past the end the difference is zero or negative, and the outer max turns it
        // into a read of 0 bytes.
        const long n = std::max(0L, std::min(size, long(Bytes.size()) - Pos));
        std::memcpy(buffer, Bytes.data() + Pos, size_t(n));
        Pos += n;
        return n;
    }
    bool seek(long position, bool relative) override
    {
        Pos = relative ? Pos + position : position;
        // The position just behind the last byte is still valid, and a read there gives 0 bytes.
        // Pos has already moved when the result is false.
        return Pos >= 0 && Pos <= long(Bytes.size());
    }
    long getSize() override { return long(Bytes.size()); }

private:
    const std::string& Bytes;
    long Pos = 0;
};

// A database with a mesh (split and interleaved sources, 16-bit indices), a node tree with
// instances and bindings in the chain, an animation and events.
SceneDatabaseBuilder& fill(SceneDatabaseBuilder& b)
{
    // These are static because the mesh records store bare pointers to them, and the builder
    // writes the file after this function has returned.
    static const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static const float interleaved[] = {0, 0, 0, 0, 1, 1, 1, 1};
    static const u16 indices[] = {0, 1, 2};
    static SInterleavedLayout layout;
    // A scale of one half and offsets 1, 2, 3: the three offsets differ so that a swapped
    // component would show when read back.
    static SDequantization half{{0.5f, 0.5f, 0.5f}, {1, 2, 3}};
    // Four floats of 4 bytes make the stride of 16, so the eight floats of interleaved hold the
    // two vertices that VertexCount states below.
    layout.Stride = 16;
    layout.Sources = {{0, 6, 3, &half}};
    layout.Data = interleaved;
    layout.DataSize = sizeof interleaved;

    SGeometry& split = b.image().Geometries.emplace_back();
    split.Id = "split";
    split.Mesh = std::make_shared<SMesh>();
    split.Mesh->Sources.push_back(SSource{6, 3, 9, positions, nullptr});
    split.Mesh->Parts.push_back(authoring::indexedPart(indices, 2));
    // Sets one slot in the middle and leaves its neighbours at their default of -1; expectFilled
    // looks at slots 1 and 2, so an array read one place off is caught.
    split.Mesh->Parts.back().TexCoord[2] = 5;
    split.Mesh->BoundingBox[4] = 7;
    SGeometry& packed = b.image().Geometries.emplace_back();
    packed.Id = "packed";
    packed.Mesh = std::make_shared<SMesh>();
    packed.Mesh->Interleaved = true;
    packed.Mesh->VertexCount = 2;
    packed.Mesh->Layout = &layout;

    // Index 0 is the effect that addSampleEffect adds further down; nothing else in this function
    // adds an effect.
    b.addMaterial("mat").Effect = 0;
    b.image().Images.push_back(SImage{"img", 1, "tex.png", 1, nullptr});
    SNode& top = b.addNode("top");
    top.ScopeId = "scope";
    top.UserProperty = std::make_unique<std::string>("prop");
    top.Position[1] = 2.5f;
    SInstance& geo = b.addInstance(top, EIK_GEOMETRY, "#split");
    geo.Materials.push_back(SInstanceMaterial{"", "#mat", 0, nullptr});
    geo.Materials.push_back(SInstanceMaterial{"ext.bdae", "#other", 3, nullptr});
    geo.Strings = {"a", "bc"};
    b.addNode("child", &top).Billboard = std::make_unique<SBillboard>();
    // Taken after both materials are in the vector, because another push_back could move them and
    // leave this pointer and the Next link dangling.
    b.image().InstanceMaterials = &geo.Materials[1];
    // The chain starts at element 1 and goes back to element 0, against the array order, so a
    // reader that linked the materials in array order would fail.
    geo.Materials[1].Next = &geo.Materials[0];
    // The six shorts are the 12 bytes of channel values that expectFilled counts, and the short
    // type is what it finds as storage type 1.
    b.addAnimation<short>("anim", 1, {0, 100}, {1, 2, 3, 4, 5, 6}).Offsets = {0.5f};
    b.setEvents(4, {10, 20}, {{"x"}, {"y", "z"}});
    b.image().Cameras.push_back(SCamera{"cam", 0, 60, 1, 1, 100, ""});
    // Left at its default kind of 0 and without a morph, next to a second controller of kind 1, so
    // both kinds pass through one array.
    b.image().Controllers.emplace_back().Id = "skin";
    SController& morph = b.image().Controllers.emplace_back();
    morph.Id = "morph";
    morph.Kind = 1;
    morph.Morph = std::make_shared<SMorph>(SMorph{"#base", 1, {"#t1"}, {0.5f}});
    // Adds an effect and also a material and an image behind those made above, which is why
    // expectFilled takes the sample's records with back().
    testkit::addSampleEffect(b);
    // The reference geo is still good here, since top has received no further instance that could
    // have moved it.
    geo.Materials[0].VertexInputs[EVIF_PROGRAMMABLE].push_back(SVertexInput{"main", {SVertexInputPass{{0, 0, 2, 3}}}});
    return b;
}

// Compares a decoded database with what fill() put in. An ASSERT that fails in here leaves this
// function but not the test that called it, so a loop over layouts still goes on to its next row.
void expectFilled(const SCollada& d)
{
    ASSERT_EQ(d.Geometries.size(), 2u);
    ASSERT_NE(d.Geometries[0].Mesh, nullptr);
    const SMesh& split = *d.Geometries[0].Mesh;
    ASSERT_EQ(split.Sources.size(), 1u);
    ASSERT_NE(split.Sources[0].Data, nullptr);
    // Element 3 is the x of the second vertex, the first value that is not zero; reading zeros
    // from a wrong place would not pass.
    EXPECT_EQ(static_cast<const float*>(split.Sources[0].Data)[3], 1.0f);
    ASSERT_EQ(split.Parts.size(), 1u);
    EXPECT_EQ(split.Parts[0].TexCoord[2], 5);
    EXPECT_EQ(split.Parts[0].TexCoord[1], -1);
    EXPECT_EQ(static_cast<const u16*>(split.Parts[0].Indices)[2], 2);
    EXPECT_EQ(split.BoundingBox[4], 7);
    ASSERT_NE(d.Geometries[1].Mesh, nullptr);
    const SMesh& packed = *d.Geometries[1].Mesh;
    ASSERT_NE(packed.Layout, nullptr);
    EXPECT_EQ(packed.Layout->Stride, 16u);
    ASSERT_NE(packed.Layout->Sources[0].Dequantization, nullptr);
    EXPECT_EQ(packed.Layout->Sources[0].Dequantization->Offset[2], 3);
    // With four floats to a vertex, element 5 is the second float of the second vertex, so it also
    // shows that the data keeps its full length and order.
    EXPECT_EQ(static_cast<const float*>(packed.Layout->Data)[5], 1.0f);
    EXPECT_EQ(d.Images[0].FileName, "tex.png");
    EXPECT_EQ(d.Images[0].Skip, 1u);
    const SNode& top = d.VisualScenes[0].Nodes[0];
    EXPECT_EQ(top.ScopeId, "scope");
    ASSERT_TRUE(top.UserProperty);
    EXPECT_EQ(*top.UserProperty, "prop");
    EXPECT_EQ(top.Position[1], 2.5f);
    EXPECT_TRUE(top.Children[0].Billboard);
    ASSERT_EQ(top.Instances[0].Materials.size(), 2u);
    EXPECT_EQ(top.Instances[0].Strings, (std::vector<std::string>{"a", "bc"}));
    // Compares addresses and not contents: the chain has to run through the materials held in the
    // node tree, not through copies of them.
    EXPECT_EQ(d.InstanceMaterials, &top.Instances[0].Materials[1]);
    EXPECT_EQ(d.InstanceMaterials->Next, &top.Instances[0].Materials[0]);
    EXPECT_EQ(d.InstanceMaterials->Next->Next, nullptr);
    EXPECT_EQ(d.Animations[0].Channels[0].Values.size(), 12u);
    EXPECT_EQ(d.Animations[0].Quantization->StorageType, 1);
    EXPECT_EQ(d.Animations[0].Offsets, std::vector<f32>{0.5f});
    EXPECT_EQ(d.Events->Lists[1], (std::vector<std::string>{"y", "z"}));
    EXPECT_EQ(d.Controllers[0].Kind, 0);
    EXPECT_EQ(d.Controllers[1].Kind, 1);
    ASSERT_NE(d.Controllers[1].Morph, nullptr);
    EXPECT_EQ(d.Controllers[1].Morph->Source, "#base");
    EXPECT_EQ(d.Controllers[1].Morph->Method, 1);
    EXPECT_EQ(d.Controllers[1].Morph->Targets, std::vector<std::string>{"#t1"});
    EXPECT_EQ(d.Controllers[1].Morph->Weights, std::vector<f32>{0.5f});

    ASSERT_EQ(d.Effects.size(), 1u);
    const SEffectProfile& fixed = d.Effects[0].Fixed;
    const SEffectProfile& programmable = d.Effects[0].Programmable;
    ASSERT_EQ(programmable.Techniques.size(), 1u);
    const SEffectPass& pass = programmable.Techniques[0].Passes.at(0);
    EXPECT_EQ(pass.VertexProgram, "v.vsh");
    EXPECT_EQ(pass.FragmentProgram, "f.fsh");
    ASSERT_EQ(pass.Binds.size(), 4u);
    EXPECT_EQ(pass.Binds[0].GlobalName, "Time");
    EXPECT_EQ(pass.Binds[2].NewParam, 1);
    EXPECT_EQ(pass.Binds[2].Symbol, "u_p");
    ASSERT_EQ(fixed.NewParams.size(), 3u);
    EXPECT_EQ(fixed.Techniques[0].Passes.at(0).Binds.size(), 4u);
    // The sampler's image must be the very element of the decoded Images array. The const_cast
    // merely matches the pointer type of the list, and nothing is written through it.
    EXPECT_EQ(fixed.NewParams[0].Images, std::vector<SImage*>{const_cast<SImage*>(&d.Images.back())});
    EXPECT_EQ(fixed.NewParams[1].Texts, (std::vector<std::string>{"#l", "#"}));
    EXPECT_EQ(fixed.NewParams[2].Data.size(), 16u);
    const SMaterial& material = d.Materials.back();
    ASSERT_EQ(material.SetParams.size(), 2u);
    EXPECT_EQ(material.SetParams[0].Technique, "main");
    EXPECT_EQ(material.SetParams[1].Data, (std::vector<u8>{1, 2, 3, 4}));
    const std::vector<SVertexInput>& inputs = top.Instances[0].Materials[0].VertexInputs[EVIF_PROGRAMMABLE];
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].Technique, "main");
    EXPECT_EQ(inputs[0].Passes.at(0).Attributes, (std::vector<u8>{0, 0, 2, 3}));
}

struct FileTest : ::testing::Test {
    // The manager outlives the fixture, so its AutoUnload flag is set back to true for whatever
    // test runs next.
    ~FileTest() override { CResFileManager::Inst->AutoUnload = true; }

    // The file relocates, but reading its records fails with an error that names the fault.
    static void expectRecordsRefused(const std::string& bytes, const char* fault, const char* what = "")
    {
        res::File file;
        BytesReader reader(bytes);
        // Relocation has to succeed first; otherwise a null from readDatabase would say nothing
        // about how the records were checked.
        ASSERT_EQ(file.Init(&reader), 0) << what;
        // Starts recording after Init, so the message looked for below must come from decoding the
        // records.
        testkit::ImageLogRecorder log;
        EXPECT_EQ(readDatabase(file), nullptr) << what;
        EXPECT_TRUE(log.contains(fault, ELL_ERROR)) << what;
    }
    // The same for the builder's file with one word replaced.
    static void expectWordRefused(const SceneDatabaseBuilder& builder, u32 field, u32 value, const char* fault,
                                  const char* what)
    {
        // Writes the model afresh for each call, so one replaced word is the single difference
        // from the good file and no earlier edit carries over.
        BdaeWriter edited;
        builder.write(edited);
        // The key is a byte position in the finished file and the value is stored there as it is.
        // Replacing a word does not change the layout, so positions measured in an unedited copy
        // still hold.
        edited.WordOverrides[field] = value;
        expectRecordsRefused(edited.bytes(), fault, what);
    }
};

TEST_F(FileTest, RecordsSurviveEveryLayout)
{
    struct Row {
        bool inPlace, segments, separate;
    } rows[] = {{false, false, false}, {true, false, false}, {false, true, false},
                {false, true, true},   {true, true, false}};
    // Runs the same content through the streamed and the in-place form of Init, with data in the
    // body, in segments, and in segments kept separate. The order of the flags in a failure
    // message is inPlace, segments, separate.
    for (const Row& row : rows) {
        SceneDatabaseBuilder builder;
        builder.DataInSegments = row.segments;
        fill(builder);
        BdaeWriter writer;
        writer.SeparateSegments = row.separate;
        builder.write(writer);
        // Declared before file and reader, and so destroyed after them: the reader refers to this
        // string, and the in-place form works directly on its bytes.
        const std::string bytes = writer.bytes();
        res::File file;
        BytesReader reader(bytes);
        ASSERT_EQ(row.inPlace ? file.Init(bytes.data(), u32(bytes.size())) : file.Init(&reader), 0);
        std::shared_ptr<SCollada> d = readDatabase(file);
        ASSERT_TRUE(d) << row.inPlace << row.segments << row.separate;
        expectFilled(*d);
    }
}

// One pointer from the root to a body block, read apart and in place.
TEST_F(FileTest, RelocationTable)
{
    // The smallest case with a pointer: an 8-byte root whose first word refers to a 4-byte block.
    // The header's own reference to the root, at offset 32, is looked up as well.
    BdaeWriter writer;
    Loc root = writer.block(8);
    writer.setRoot(root);
    Loc target = writer.block(4);
    writer.pointer(root, target);
    const std::string bytes = writer.bytes();
    const u32 count = u32(writer.entryCount());
    // The pointer word as it stands in the written file, kept to show later that Init has not
    // overwritten it.
    const u32 stored = authoring::read32(bytes, writer.offsetOf(root));

    res::File apart, inPlace;
    BytesReader reader(bytes);
    ASSERT_EQ(apart.Init(&reader), 0);
    ASSERT_EQ(inPlace.Init(bytes.data(), u32(bytes.size())), 0);
    struct Row {
        res::File* file;
        // How far positions move down on loading. The streamed form drops the offset table, 4
        // bytes for each entry, so with three entries what follows it lies 12 bytes lower; in
        // place nothing moves.
        u32 shift;
    } rows[] = {{&apart, 4 * count}, {&inPlace, 0}};
    for (const Row& row : rows) {
        u32 ref = 0;
        // Both the position asked for and the position returned count from the start of the loaded
        // data, so the same shift is taken off each of them.
        ASSERT_TRUE(row.file->fieldRef(writer.offsetOf(root) - row.shift, ref));
        EXPECT_EQ(ref, stored - row.shift);
        // Offset 32 lies in front of the table and is therefore asked for unshifted, but the root
        // it refers to lies behind the table and does move.
        ASSERT_TRUE(row.file->fieldRef(32, ref));
        EXPECT_EQ(ref, writer.offsetOf(root) - row.shift);
        // Entry 0's field stays as stored.
        EXPECT_FALSE(row.file->fieldRef(40, ref));
        // Resolved references are kept apart from the data: the caller's bytes still hold the
        // stored word after an in-place Init.
        EXPECT_EQ(authoring::read32(bytes, writer.offsetOf(root)), stored);
    }
    // Shows that the table is left out of the loaded data, which is what the shift in the rows
    // above relies on.
    EXPECT_EQ(apart.size(), bytes.size() - 4 * count);
    // Relocating again changes nothing: the file stays valid with the same references.
    const std::string other(bytes.size(), '\0');
    EXPECT_EQ(inPlace.Init(other.data(), u32(other.size())), 0);
    BytesReader again(bytes);
    EXPECT_EQ(apart.Init(&again), 0);
    // Uses the header's reference to the root as a sample, to see that the resolved references
    // survived the second Init in both forms.
    for (res::File* file : {&apart, &inPlace}) {
        EXPECT_TRUE(file->isValid());
        u32 ref = 0;
        EXPECT_TRUE(file->fieldRef(32, ref));
    }
    // The second call was given another buffer, yet the data still begins at the first one. That
    // first buffer must therefore stay alive as long as the file.
    EXPECT_EQ(inPlace.data(), reinterpret_cast<const u8*>(bytes.data()));
}

// Fields and the strings they point at need not lie on 4-byte boundaries; read apart and in place.
TEST_F(FileTest, UnalignedFieldsAndStringsAreRead)
{
    BdaeWriter writer;
    Loc root = writer.block(8);
    writer.setRoot(root);
    Loc room = writer.block(16);
    // A string record by hand: a little-endian length of 3, then the characters and a closing
    // zero.
    const char text[] = {3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Starting one byte into the room, the length fills bytes 1 to 4 and the characters begin at
    // byte 5, which is the odd address the pointer below is given.
    writer.putBytes(Loc{Loc::Body, room.Off + 1}, text, sizeof text);
    // Two bytes into the root, so the pointer word itself straddles two aligned words.
    const Loc field{Loc::Body, root.Off + 2};
    const Loc chars{Loc::Body, room.Off + 5};
    writer.pointer(field, chars);
    const std::string bytes = writer.bytes();
    const u32 count = u32(writer.entryCount());
    res::File apart, inPlace;
    BytesReader reader(bytes);
    ASSERT_EQ(apart.Init(&reader), 0);
    ASSERT_EQ(inPlace.Init(bytes.data(), u32(bytes.size())), 0);
    // Shifted as in RelocationTable: the streamed file has lost its offset table of 4 bytes per
    // entry, the in-place one has not.
    for (auto [file, shift] : {std::pair<res::File*, u32>{&apart, 4 * count}, {&inPlace, 0}}) {
        u32 ref = 0;
        ASSERT_TRUE(file->fieldRef(writer.offsetOf(field) - shift, ref));
        EXPECT_EQ(ref, writer.offsetOf(chars) - shift);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->data()) + ref), "abc");
    }
}

// Files the loader takes as the format has them, where a stricter reading would refuse them.
TEST_F(FileTest, FilesOfOtherWritersLoad)
{
    // A file with a root and a single pointer to an empty block, which gives Init something to
    // resolve and nothing more.
    auto minimal = [](BdaeWriter& w) {
        Loc root = w.block(8);
        w.setRoot(root);
        w.pointer(root, w.block(8));
    };
    // Marked as relocated: taken as it stands, nothing resolved.
    {
        BdaeWriter w;
        minimal(w);
        std::string bytes = w.bytes();
        // Byte 7 is the high byte of the little-endian word at offset 4; 0x80 sets the top bit of
        // that word.
        bytes[7] = char(0x80);
        res::File file;
        BytesReader reader(bytes);
        EXPECT_EQ(file.Init(&reader), 0);
        EXPECT_TRUE(file.isValid());
        u32 ref = 0;
        // A file taken as already relocated has no resolved references, so even the header's
        // reference to the root is not found, although the file is valid.
        EXPECT_FALSE(file.fieldRef(32, ref));
    }
    // A header size other than the file's: trailing bytes are ignored, missing ones read as zero.
    for (int delta : {16, -4}) {
        SCOPED_TRACE(delta);
        BdaeWriter w;
        minimal(w);
        w.block(8); // last bytes that nothing points at
        std::string bytes = w.bytes();
        // Adds sixteen filler bytes or cuts off the last four. The cut falls inside the
        // unreferenced 8-byte block, so no pointer loses its target.
        bytes.resize(size_t(long(bytes.size()) + delta), 'z');
        res::File file;
        BytesReader reader(bytes);
        ASSERT_EQ(file.Init(&reader), 0);
        u32 ref = 0;
        EXPECT_TRUE(file.fieldRef(32, ref));
        // In place every position must lie in the caller's bytes.
        res::File inPlace;
        testkit::ImageLogRecorder log;
        // The streamed form can fill up missing bytes in its own copy; in place there is no copy
        // to fill, so the file cut short gives 1, while the longer one still gives 0.
        EXPECT_EQ(inPlace.Init(bytes.data(), u32(bytes.size())), delta < 0 ? 1 : 0);
    }
    // An entry whose field lies in the other address space is not this file's to change.
    {
        BdaeWriter w;
        minimal(w);
        w.ExtraEntries.push_back(0x7ffffff0);
        const std::string bytes = w.bytes();
        res::File file;
        BytesReader reader(bytes);
        EXPECT_EQ(file.Init(&reader), 0);
    }
}

// A writer may list the words of the external segment table in the offset table: those entries
// are skipped and the database reads as without them.
TEST_F(FileTest, EntriesInTheSegmentTableAreSkipped)
{
    for (bool separate : {false, true}) {
        SCOPED_TRACE(separate);
        SceneDatabaseBuilder builder;
        builder.DataInSegments = true;
        fill(builder);
        BdaeWriter writer;
        writer.SeparateSegments = separate;
        builder.write(writer);
        // The header word at offset 48 is the number of segments, and the table has two words for
        // each of them.
        const u32 segments = authoring::read32(writer.bytes(), 48);
        // With no segments the loops below would add nothing and the test would pass without
        // having tried a single entry.
        ASSERT_GT(segments, 0u);
        const size_t first = writer.ExtraEntries.size();
        // Makes room with placeholder entries before any position is worked out. The entries
        // enlarge the offset table, which pushes everything behind it down, so the final number
        // must be in place before laying out the file.
        writer.ExtraEntries.resize(first + 2 * segments);
        const std::string laidOut = writer.bytes();
        // The segment table is found from the end of the file, by taking off the sizes in header
        // words 44 and 56. This holds for the final file too, as filling in the placeholders does
        // not change its length.
        const u32 table = u32(laidOut.size()) - authoring::read32(laidOut, 44) - authoring::read32(laidOut, 56);
        for (u32 k = 0; k < 2 * segments; ++k)
            writer.ExtraEntries[first + k] = table + 4 * k;
        const std::string bytes = writer.bytes();
        for (bool inPlace : {false, true}) {
            res::File file;
            BytesReader reader(bytes);
            ASSERT_EQ(inPlace ? file.Init(bytes.data(), u32(bytes.size())) : file.Init(&reader), 0) << inPlace;
            std::shared_ptr<SCollada> d = readDatabase(file);
            ASSERT_TRUE(d) << inPlace;
            expectFilled(*d);
        }
    }
}

// A database in the second address space, named as the dependency of one in the first,
// resolves references into it and stays loaded while the first is.
TEST_F(FileTest, LinkedDatabaseAcrossAddressSpaces)
{
    // The base address puts everything this writer lays out into the upper half of the 32-bit
    // range, so its addresses cannot be mistaken for those of the main file.
    BdaeWriter shared(0x80000000u);
    // The root record is 37 words long, and the words that are not set stay empty.
    Loc sharedRoot = shared.block(37 * 4);
    shared.setRoot(sharedRoot);
    Loc text = shared.string("from the other file");
    shared.pointer(sharedRoot, text);
    testkit::TempDir dir;
    const std::string sharedPath = dir.file("shared.bdae");
    ASSERT_TRUE(authoring::WriteFileBytes(sharedPath, shared.bytes()));

    BdaeWriter main;
    // The path stored here is what makes the manager load the other file first, so that addresses
    // in its range can be resolved.
    main.Dependency = sharedPath;
    Loc root = main.block(37 * 4);
    main.setRoot(root);
    // Writes the absolute address in the other file as it is; pointer() would refer to a place in
    // this file.
    main.pointerValue(root, shared.addressOf(text));
    const std::string mainPath = dir.file("main.bdae");
    ASSERT_TRUE(authoring::WriteFileBytes(mainPath, main.bytes()));

    CResFileManager& m = *CResFileManager::Inst;
    CResFile* file = m.get(mainPath.c_str(), true);
    ASSERT_NE(file, nullptr);
    // The first word of the root is the version string, so this text has travelled through the
    // cross-file pointer.
    EXPECT_EQ(file->getData()->Version, "from the other file");
    EXPECT_TRUE(m.isLoaded(sharedPath.c_str()));
    // Forced out of the cache, but still referenced by the main file; the result 1 says that it
    // was not freed, and the next check reads from it again.
    EXPECT_EQ(m.unload(sharedPath.c_str(), true), 1);
    EXPECT_EQ(file->getData()->Version, "from the other file");
    // Nothing else holds the main file, so it is freed, which the result 0 reports.
    EXPECT_EQ(m.unload(mainPath.c_str(), false), 0);
}

// Broken files: each is refused, logged and not cached.
TEST_F(FileTest, BadFilesAreRefused)
{
    SceneDatabaseBuilder builder;
    fill(builder);
    // A trial write tells where the body begins. The root is the first block there, so body + 4 *
    // n is word n of the root in the rows below. It holds for edits that add no table entries.
    const u32 body = [&] {
        BdaeWriter w;
        builder.write(w);
        return w.offsetOf(Loc{});
    }();
    struct Row {
        const char* what;
        // Changes the writer before the file is laid out, where positions and entries can still be
        // set; the other callback patches the finished bytes. A row may use either or both.
        std::function<void(BdaeWriter&)> edit;
        std::function<void(std::string&)> bytes;
    } rows[] = {
        {"magic", nullptr, [](std::string& b) { b[0] = 'X'; }},
        {"offset count", nullptr, [](std::string& b) { authoring::patch32(b, 16, 0x10000000); }},
        {"header size far past the file", nullptr,
         [](std::string& b) { authoring::patch32(b, 8, u32(b.size()) + res::File::MaxMissingBytes + 4); }},
        {"entry in the table", [](BdaeWriter& w) { w.ExtraEntries.push_back(64); }, nullptr},
        {"entry twice", [](BdaeWriter& w) { w.ExtraEntries.push_back(32); }, nullptr},
        {"value outside", [&](BdaeWriter& w) { w.WordOverrides[body] = 0x7fff0000; }, nullptr},
        {"other space unloaded", [&](BdaeWriter& w) { w.WordOverrides[body] = 0x80000100; }, nullptr},
        {"unlisted pointer",
         [&](BdaeWriter& w) {
             // Root words 20 and 21 are the count and the pointer of an array that fill() leaves
             // empty. They now claim one record at position 8, but no offset table entry covers
             // the pointer word.
             w.WordOverrides[body + 4 * 20] = 1;
             w.WordOverrides[body + 4 * 21] = 8;
         },
         nullptr},
        {"array too long", [&](BdaeWriter& w) { w.WordOverrides[body + 4 * 16] = 0x01000000; }, nullptr},
        {"number listed as a pointer",
         [](BdaeWriter& w) {
             // The root's animation count (1) resolves, but it is no pointer.
             w.ExtraEntries.push_back(0);
             // Filled in after the push, because the added entry enlarges the table and moves the
             // root; a position taken before would be 4 bytes short.
             w.ExtraEntries.back() = w.offsetOf(Loc{}) + 4 * 2;
         },
         nullptr},
        {"records of another kind",
         [](BdaeWriter& w) {
             // The coronas array points at the camera, whose words would read as a corona.
             w.ExtraEntries.push_back(0);
             // Asked for after the entry was added, for the same reason: the root has moved by
             // then.
             const u32 root = w.offsetOf(Loc{});
             const std::string laidOut = w.bytes();
             w.ExtraEntries.back() = root + 4 * 27;
             w.WordOverrides[root + 4 * 26] = 1;
             // Root word 9 is the pointer to the cameras, so the address is valid and listed. The
             // kind of record is what does not fit, not the place.
             w.WordOverrides[root + 4 * 27] = authoring::read32(laidOut, root + 4 * 9);
         },
         nullptr},
        {"mesh past the end",
         [](BdaeWriter& w) {
             const std::string laidOut = w.bytes();
             // The address lies inside the file, but 8 bytes are left there, less than a mesh
             // record needs.
             w.WordOverrides[SceneDatabaseBuilder::meshField(laidOut)] = u32(laidOut.size()) - 8;
         },
         nullptr},
        {"long dependency", [](BdaeWriter& w) { w.Dependency = std::string(256, 'd'); }, nullptr},
        {"dependency without end",
         [](BdaeWriter& w) { w.Dependency = "dep"; },
         [](std::string& b) {
             // Header word 36 leads to the dependency string, whose characters begin 4 bytes
             // further on. Those four bytes are "dep" and its closing zero, so the overwrite takes
             // the end away.
             const u32 pos = authoring::read32(b, 36);
             std::memset(&b[pos + 4], 'x', 4);
         }},
        {"segment table",
         [](BdaeWriter& w) { w.putBytes(w.block(4, w.segment()), "abcd", 4); },
         [](std::string& b) {
             // The table is counted back from the end of the file. The second word of its first
             // row becomes 4 larger than what the writer stored, so the table no longer agrees
             // with the data.
             const u32 table = u32(b.size()) - authoring::read32(b, 44);
             authoring::patch32(b, table + 4, authoring::read32(b, table + 4) + 4);
         }},
        {"string without end",
         nullptr,
         [&](std::string& b) {
             // The version pointer is the first word of the root. Addresses in this file start at
             // 0, so it serves directly as an index into the bytes, and the eight bytes written
             // there cover the closing zero.
             const u32 version = authoring::read32(b, body);
             std::memset(&b[version], 'v', 8);
         }},
    };
    testkit::TempDir dir;
    for (const Row& row : rows) {
        // A new writer for every row, so that the overrides and entries of one fault do not leak
        // into the next.
        BdaeWriter writer;
        builder.write(writer);
        if (row.edit)
            row.edit(writer);
        std::string bytes = writer.bytes();
        if (row.bytes)
            row.bytes(bytes);
        // The same path serves all rows. This works because a refused file is not cached;
        // otherwise a later row would be handed an earlier result.
        const std::string path = dir.file("bad.bdae");
        ASSERT_TRUE(authoring::WriteFileBytes(path, bytes));
        testkit::ImageLogRecorder log;
        EXPECT_EQ(CResFileManager::Inst->get(path.c_str(), true), nullptr) << row.what;
        EXPECT_FALSE(CResFileManager::Inst->isLoaded(path.c_str())) << row.what;
        EXPECT_TRUE(log.contains("scene database", ELL_ERROR)) << row.what;
    }
}

// Effect and material records whose indices or counts do not fit are refused.
TEST_F(FileTest, BadParameterRecordsAreRefused)
{
    struct Row {
        const char* what;
        // Works on the model, so the writer lays out a file whose pointers are in order and whose
        // fault lies in the record values alone.
        std::function<void(SCollada&)> edit;
    } rows[] = {
        {"bind index past the parameters",
         [](SCollada& d) { d.Effects[0].Fixed.Techniques[0].Passes[0].Binds[1].NewParam = 3; }},
        {"negative bind index",
         [](SCollada& d) { d.Effects[0].Programmable.Techniques[0].Passes[0].Binds[1].NewParam = -2; }},
        {"too many dimensions", [](SCollada& d) { d.Materials.back().SetParams[1].Dimensions.assign(9, 1); }},
        {"negative element count", [](SCollada& d) { d.Effects[0].Fixed.NewParams[2].Dimensions = {-1}; }},
        {"values past the file", [](SCollada& d) { d.Effects[0].Fixed.NewParams[2].Dimensions = {60000}; }},
        {"unknown value type", [](SCollada& d) { d.Materials.back().SetParams[1].Type = 21; }},
        {"unknown parameter meaning", [](SCollada& d) { d.Effects[0].Fixed.NewParams[2].ParameterType = 70000; }},
        {"sampler index past the images", [](SCollada& d) { d.Effects[0].Fixed.NewParams[0].Images = {&d.Images[0] + 1}; }},
        {"emitter cap past 16-bit indices", [](SCollada& d) { d.Emitters.emplace_back().MaxParticles = 65537; }},
        {"negative emitter cap", [](SCollada& d) { d.Emitters.emplace_back().MaxParticles = -1; }},
    };
    for (const Row& row : rows) {
        SceneDatabaseBuilder builder;
        // Gives the rows something to spoil. It has three fixed-profile parameters, so bind index
        // 3 is the first one out of range, and one image, so the pointer one past it is written as
        // an index that names no image.
        testkit::addSampleEffect(builder);
        row.edit(builder.image());
        const std::string bytes = builder.bytes();
        res::File file;
        BytesReader reader(bytes);
        // Must succeed: the faults are in indices, counts and types, which relocation does not
        // look at.
        ASSERT_EQ(file.Init(&reader), 0) << row.what;
        testkit::ImageLogRecorder log;
        EXPECT_FALSE(readDatabase(file)) << row.what;
        EXPECT_TRUE(log.contains("scene database", ELL_ERROR)) << row.what;
    }
}

// Nodes whose children point back at their own array never end: refused.
TEST_F(FileTest, NodesNestedInALoopAreRefused)
{
    SceneDatabaseBuilder builder;
    // The child is needed so that the looping node has a child count of 1; with a count of 0 its
    // children pointer would not be followed.
    builder.addNode("child", &builder.addNode("loop"));
    BdaeWriter writer;
    builder.write(writer);
    // Root -> visual scenes (word 31) -> nodes (word 3); the node's children (word 15) become itself.
    const std::string plain = writer.bytes();
    // Follows the stored addresses by hand. They can be used directly as file positions because
    // this writer has no base address.
    const u32 scenes = authoring::read32(plain, writer.offsetOf(Loc{}) + 4 * 31);
    const u32 nodes = authoring::read32(plain, scenes + 4 * 3);
    // The node's children now begin at the array the node itself lies in, so going down one level
    // leads back to the same node.
    writer.WordOverrides[nodes + 4 * 15] = nodes;
    expectRecordsRefused(writer.bytes(), "bad record");
}

// A geometry over an interleaved layout with a dequantised source.
SGeometry& addPackedGeometry(SceneDatabaseBuilder& b, const std::string& id)
{
    // Static for the same reason as in fill(): the records keep pointers to these values until the
    // builder writes the file.
    static const float data[] = {0, 0, 0, 0, 1, 1, 1, 1};
    static SDequantization half{{0.5f, 0.5f, 0.5f}, {1, 2, 3}};
    // One layout serves every geometry made here. Two calls therefore give two mesh records that
    // share a layout record, which the test of shared records relies on.
    static SInterleavedLayout layout;
    layout.Stride = 16;
    layout.Sources = {{0, 6, 3, &half}};
    layout.Data = data;
    layout.DataSize = sizeof data;
    SGeometry& g = b.image().Geometries.emplace_back();
    g.Id = id;
    g.Mesh = std::make_shared<SMesh>();
    g.Mesh->Interleaved = true;
    g.Mesh->VertexCount = 2;
    g.Mesh->Layout = &layout;
    return g;
}

// A geometry of one triangle over a split position source.
SGeometry& addTriangleGeometry(SceneDatabaseBuilder& b, const std::string& id)
{
    // Static because the source and the part keep pointers to these arrays beyond this call.
    static const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static const u16 indices[] = {0, 1, 2};
    SGeometry& g = b.image().Geometries.emplace_back();
    g.Id = id;
    g.Mesh = std::make_shared<SMesh>();
    // Three floats for each of three vertices make the count of 9.
    g.Mesh->Sources.push_back(SSource{6, 3, 9, positions, nullptr});
    g.Mesh->Parts.push_back(authoring::indexedPart(indices, 2));
    return g;
}

// Makes a skin with a single bone and one vertex entry that gives it the whole weight. The
// returned reference is good until another controller is added.
SSkin& addOneBoneSkin(SceneDatabaseBuilder& b, const std::string& id)
{
    SSkin& skin = b.addSkin(id, "#g", {"bone"}, 1, {{{0, 0, 0, 0}, {1, 0, 0, 0}}});
    // Ties the skin to geometry 0 of whichever database holds the record, not of the database that
    // points at it.
    skin.GeometryIndex = 0;
    return skin;
}

// Every render record of both emitter libraries: a classic emitter with a shape and one with a
// target; a second-library emitter with a shape and billboards, and one with a mesh. Then a force
// and a light with their parameters.
void addEmitterRecords(SceneDatabaseBuilder& b)
{
    std::vector<SEmitter>& classic = b.image().Emitters;
    classic.resize(2);
    classic[0].Shape = std::make_shared<SEmitterShape>();
    // The kind decides which record the emitter's pointer is read as; 2 is the target, while the
    // default of the first emitter goes with a shape.
    classic[1].Kind = 2;
    classic[1].Instanced = std::make_shared<SEmitterTarget>(SEmitterTarget{"#n"});
    std::vector<SGNPSEmitter>& second = b.image().GNPSEmitters;
    second.resize(2);
    second[0].Shape = std::make_shared<SGNPSShape>();
    second[0].Billboard = std::make_shared<SGNPSBillboardRender>();
    // Chooses the mesh render record in place of the billboard one, so the two second-library
    // emitters between them cover both.
    second[1].RenderKind = 1;
    second[1].Mesh = std::make_shared<SGNPSMeshRender>(SGNPSMeshRender{{0, 0, 1}, 0, 0, "#n"});
    b.image().Forces = {SForce{"f", 1, std::make_shared<SForceParams>()}};
    b.image().Lights = {SLight{"l", 1, {}, 1, std::make_shared<SLightParams>()}};
}

// Records several pointers reach are decoded once: every pointer holds the same record.
TEST_F(FileTest, RecordsReferencedTwiceAreDecodedOnce)
{
    SceneDatabaseBuilder builder;
    addPackedGeometry(builder, "g");
    addPackedGeometry(builder, "h");
    // Copies the shared pointer of the first mesh, so the builder writes one mesh record with two
    // pointers to it, unlike "g" and "h", which have equal but separate ones.
    builder.image().Geometries.push_back(SGeometry{"k", 0, builder.image().Geometries[0].Mesh});
    addOneBoneSkin(builder, "s1");
    builder.image().Controllers.push_back(SController{"s2", 0, nullptr, builder.image().Controllers[0].Skin});
    std::vector<SGNPSEmitter>& emitters = builder.image().GNPSEmitters;
    // Sized once before any element is filled, and the sharing below is made by assigning the
    // pointer, not by building an equal record.
    emitters.resize(4);
    emitters[0].Shape = std::make_shared<SGNPSShape>(SGNPSShape{{1, 2, 3}});
    emitters[1].Shape = emitters[0].Shape;
    emitters[0].Billboard = std::make_shared<SGNPSBillboardRender>(SGNPSBillboardRender{1, 2, 0, 1});
    emitters[1].Billboard = emitters[0].Billboard;
    // Elements 2 and 3 need the mesh render kind, or the pointers assigned next would not be read
    // as mesh records.
    emitters[2].RenderKind = emitters[3].RenderKind = 1;
    emitters[2].Mesh = std::make_shared<SGNPSMeshRender>(SGNPSMeshRender{{0, 0, 1}, 1, 0, "#b1"});
    emitters[3].Mesh = emitters[2].Mesh;
    std::vector<SEmitter>& classic = builder.image().Emitters;
    classic.resize(4);
    classic[0].Shape = std::make_shared<SEmitterShape>(SEmitterShape{3, 6, 1, {0, 0, 4}});
    classic[1].Shape = classic[0].Shape;
    classic[2].Kind = classic[3].Kind = 2;
    classic[2].Instanced = std::make_shared<SEmitterTarget>(SEmitterTarget{"#b1"});
    classic[3].Instanced = classic[2].Instanced;
    auto pull = std::make_shared<SForceParams>(SForceParams{{1.5f, 0.25f}, 3});
    builder.image().Forces = {SForce{"g1", 0, pull}, SForce{"g2", 0, pull}};
    auto spot = std::make_shared<SLightParams>(SLightParams{{1, 0.5f, 0, 30, 2}});
    builder.image().Lights = {SLight{"l1", 2, {255, 255, 255, 255}, 1, spot}, SLight{"l2", 2, {}, 1, spot}};
    auto morph = std::make_shared<SMorph>(SMorph{"#g", 1, {"#h"}, {0.5f}});
    builder.image().Controllers.push_back(SController{"m1", 1, morph, nullptr});
    builder.image().Controllers.push_back(SController{"m2", 1, morph, nullptr});
    // This node comes first, so it is Nodes[0] in the checks below, followed by "b1" and "b2".
    SInstance& modular = builder.addModularSkin(builder.addNode("fish"), {"body"}, {"a"});
    builder.addModule(modular, 0, "a", "#s1");
    // The second module has its own name but the controller of the first, which gives a shared
    // record one level deeper, inside a category.
    modular.Categories[0].Modules.push_back(SModularModule{"b", modular.Categories[0].Modules[0].Controller});
    builder.addAnimation<short>("a1", 1, {0, 100}, {1, 2});
    SAnimation& second = builder.addAnimation<short>("a2", 1, {0, 100}, {3, 4});
    // Both animations exist by now, so Animations[0] is read from its final place and the
    // reference second is still good.
    second.Quantization = builder.image().Animations[0].Quantization;
    SNode& board = builder.addNode("b1");
    builder.addInstance(board, EIK_GEOMETRY, "#g");
    board.Billboard = std::make_shared<SBillboard>(SBillboard{2, 1, {0, 0, 1}, {0, 1, 0}});
    board.UserProperty = std::make_shared<std::string>("kind=rock");
    SNode& again = builder.addNode("b2");
    // Goes through the model and not through board, since adding this node may have moved the
    // earlier ones in memory.
    again.Billboard = builder.image().VisualScenes[0].Nodes[1].Billboard;
    again.UserProperty = builder.image().VisualScenes[0].Nodes[1].UserProperty;
    testkit::TempDir dir;
    const std::string path = dir.file("shared.bdae");
    ASSERT_TRUE(authoring::WriteFileBytes(path, builder.bytes()));

    CResFile* file = CResFileManager::Inst->get(path.c_str(), true);
    ASSERT_NE(file, nullptr);
    const SCollada& d = *file->getData();
    ASSERT_EQ(d.Geometries.size(), 3u);
    ASSERT_TRUE(d.Geometries[0].Mesh && d.Geometries[1].Mesh);
    // Two mesh records with the same contents stay two.
    EXPECT_NE(d.Geometries[1].Mesh, d.Geometries[0].Mesh);
    const SInterleavedLayout* layout = d.Geometries[0].Mesh->Layout;
    ASSERT_NE(layout, nullptr);
    // The meshes are two, yet their layout is one: sharing is decided for each record by its
    // address and not inherited from the record above.
    EXPECT_EQ(d.Geometries[1].Mesh->Layout, layout);
    EXPECT_EQ(layout->Sources[0].Dequantization->Offset[1], 2);
    ASSERT_NE(d.Controllers[0].Skin, nullptr);
    EXPECT_EQ(d.Controllers[1].Skin, d.Controllers[0].Skin);
    // Geometry index 0 has become a pointer to the element of this database's own array.
    EXPECT_EQ(d.Controllers[0].Skin->Geometry, &d.Geometries[0]);
    const SModularCategory& category = d.VisualScenes[0].Nodes[0].Instances[0].Categories.at(0);
    ASSERT_EQ(category.Modules.size(), 2u);
    ASSERT_NE(category.Modules[0].Controller, nullptr);
    EXPECT_EQ(category.Modules[1].Controller, category.Modules[0].Controller);
    EXPECT_EQ(category.Modules[0].Controller->Url, "#s1");
    ASSERT_NE(d.Animations[0].Quantization, nullptr);
    EXPECT_EQ(d.Animations[1].Quantization, d.Animations[0].Quantization);
    EXPECT_EQ(d.Animations[1].Quantization->StorageType, 1);
    const std::vector<SNode>& nodes = d.VisualScenes[0].Nodes;
    ASSERT_EQ(nodes.size(), 3u);
    // One line for each kind of record, with the addresses reached through the first and the
    // second pointer. They are untyped so that different kinds fit into one table.
    struct Row {
        const char* kind;
        const void* first;
        const void* second;
    } rows[] = {{"mesh", d.Geometries[0].Mesh.get(), d.Geometries[2].Mesh.get()},
                {"billboard", nodes[1].Billboard.get(), nodes[2].Billboard.get()},
                {"user property", nodes[1].UserProperty.get(), nodes[2].UserProperty.get()},
                {"morph", d.Controllers[2].Morph.get(), d.Controllers[3].Morph.get()},
                {"emitter shape", d.GNPSEmitters.at(0).Shape.get(), d.GNPSEmitters.at(1).Shape.get()},
                {"classic emitter shape", d.Emitters.at(0).Shape.get(), d.Emitters.at(1).Shape.get()},
                {"emitter target", d.Emitters.at(2).Instanced.get(), d.Emitters.at(3).Instanced.get()},
                {"billboard render", d.GNPSEmitters.at(0).Billboard.get(), d.GNPSEmitters.at(1).Billboard.get()},
                {"mesh render", d.GNPSEmitters.at(2).Mesh.get(), d.GNPSEmitters.at(3).Mesh.get()},
                {"force parameters", d.Forces.at(0).Params.get(), d.Forces.at(1).Params.get()},
                {"light parameters", d.Lights.at(0).Params.get(), d.Lights.at(1).Params.get()}};
    for (const Row& row : rows) {
        // Needed because two null pointers would also compare equal, and the sharing check would
        // then pass with nothing decoded.
        EXPECT_NE(row.first, nullptr) << row.kind;
        EXPECT_EQ(row.second, row.first) << row.kind;
    }
    ASSERT_NE(nodes[2].Billboard, nullptr);
    // From here on the contents are read through the second pointer, to show that it leads to a
    // filled record and not just to the same address.
    EXPECT_EQ(nodes[2].Billboard->AxisMode, 2);
    EXPECT_EQ(nodes[2].Billboard->Facing[2], 1);
    ASSERT_NE(nodes[2].UserProperty, nullptr);
    EXPECT_EQ(*nodes[2].UserProperty, "kind=rock");
    ASSERT_NE(d.Controllers[3].Morph, nullptr);
    EXPECT_EQ(d.Controllers[3].Morph->Targets, std::vector<std::string>{"#h"});
    ASSERT_NE(d.GNPSEmitters[1].Shape, nullptr);
    EXPECT_EQ(d.GNPSEmitters[1].Shape->Size[2], 3);
    ASSERT_NE(d.Emitters[1].Shape, nullptr);
    EXPECT_EQ(d.Emitters[1].Shape->OrientationFlags, 6u);
    EXPECT_EQ(d.Emitters[1].Shape->AxisA[2], 4);
    ASSERT_NE(d.Emitters[3].Instanced, nullptr);
    EXPECT_EQ(d.Emitters[3].Instanced->TargetNode, "#b1");
    ASSERT_NE(d.Emitters[3].target(), nullptr);
    // Resolving "#b1" leads to the node of that name and on to its geometry instance, whose URL is
    // "#g".
    EXPECT_EQ(d.Emitters[3].target()->Url, "#g");
    ASSERT_NE(d.GNPSEmitters[1].Billboard, nullptr);
    EXPECT_EQ(d.GNPSEmitters[1].Billboard->Mode, 2);
    EXPECT_EQ(d.GNPSEmitters[1].Billboard->AxisAGiven, 1);
    ASSERT_NE(d.GNPSEmitters[3].Mesh, nullptr);
    EXPECT_EQ(d.GNPSEmitters[3].Mesh->UpVector[2], 1);
    EXPECT_EQ(d.GNPSEmitters[3].Mesh->AlignUpToVelocity, 1);
    ASSERT_NE(d.GNPSEmitters[3].target(), nullptr);
    // The same path as for the classic emitter, taken here from the node name in the mesh render
    // record.
    EXPECT_EQ(d.GNPSEmitters[3].target()->Url, "#g");
    ASSERT_NE(d.Forces[1].Params, nullptr);
    EXPECT_EQ(d.Forces[1].Params->GravityType, 3);
    EXPECT_EQ(d.Forces[1].Params->Values[1], 0.25f);
    ASSERT_NE(d.Lights[1].Params, nullptr);
    EXPECT_EQ(d.Lights[1].Params->Values[3], 30);
    EXPECT_EQ(CResFileManager::Inst->unload(path.c_str(), false), 0);
}

// Pointers into the linked database hold that database's own records, and keep it loaded.
TEST_F(FileTest, ReferencesIntoTheLinkedDatabaseHoldItsRecords)
{
    const u32 otherSpace = 0x80000000u;
    SceneDatabaseBuilder shared;
    addPackedGeometry(shared, "g");
    addTriangleGeometry(shared, "tri");
    addOneBoneSkin(shared, "s");
    shared.setEvents(4, {100}, {{"theirs"}});
    *shared.image().DefaultClip = {"theirs", 0, 500};
    // Written for the upper address range, so every pointer stored in these bytes is already the
    // address the main file has to use.
    const std::string sharedBytes = shared.bytes(otherSpace);
    testkit::TempDir dir;
    const std::string sharedPath = dir.file("shared.bdae");
    ASSERT_TRUE(authoring::WriteFileBytes(sharedPath, sharedBytes));

    // Gives the main file records of its own for the things to be linked, so that the pointer
    // fields exist and are listed in its offset table. Their values are then replaced.
    SceneDatabaseBuilder main;
    addPackedGeometry(main, "mine");
    addPackedGeometry(main, "yours");
    addOneBoneSkin(main, "mine");
    main.setEvents(4, {100}, {{"mine"}});
    *main.image().DefaultClip = {"mine", 0, 100};
    BdaeWriter writer;
    writer.Dependency = sharedPath;
    main.write(writer);
    // Laid out once without overrides to learn where the pointer fields lie; overrides replace
    // words in place, so the positions stay right.
    const std::string plain = writer.bytes();
    // The second geometry's mesh is their triangle.
    writer.WordOverrides[SceneDatabaseBuilder::meshField(plain, 0, 1)] =
        authoring::read32(sharedBytes, SceneDatabaseBuilder::meshField(sharedBytes, otherSpace, 1));
    // Each of these functions finds one kind of pointer field. The position is taken in the main
    // file, while the value is the address that the same kind of field holds in the other one.
    for (auto field :
         {&SceneDatabaseBuilder::layoutField, &SceneDatabaseBuilder::skinField, &SceneDatabaseBuilder::eventsField})
        writer.WordOverrides[field(plain, 0)] = authoring::read32(sharedBytes, field(sharedBytes, otherSpace));
    writer.WordOverrides[SceneDatabaseBuilder::rootField(plain, 36)] =
        authoring::read32(sharedBytes, SceneDatabaseBuilder::rootField(sharedBytes, 36, otherSpace));
    const std::string mainPath = dir.file("main.bdae");
    ASSERT_TRUE(authoring::WriteFileBytes(mainPath, writer.bytes()));

    CResFileManager& m = *CResFileManager::Inst;
    CResFile* file = m.get(mainPath.c_str(), true);
    ASSERT_NE(file, nullptr);
    // The dependency is in the cache already, so this hands out the file that main.bdae has
    // brought in.
    CResFile* linked = m.get(sharedPath.c_str(), false);
    ASSERT_NE(linked, nullptr);
    const SCollada& mine = *file->getData();
    const SCollada& theirs = *linked->getData();
    ASSERT_NE(theirs.Geometries[0].Mesh->Layout, nullptr);
    // Equal addresses mean that the main database uses the other's record and did not decode a
    // copy for itself.
    EXPECT_EQ(mine.Geometries[0].Mesh->Layout, theirs.Geometries[0].Mesh->Layout);
    ASSERT_NE(theirs.Controllers[0].Skin, nullptr);
    EXPECT_EQ(mine.Controllers[0].Skin, theirs.Controllers[0].Skin);
    // The skin's geometry index names a geometry of the database that holds it.
    EXPECT_EQ(mine.Controllers[0].Skin->Geometry, &theirs.Geometries[0]);
    ASSERT_NE(theirs.Events, nullptr);
    EXPECT_EQ(mine.Events, theirs.Events);
    EXPECT_EQ(mine.DefaultClip, theirs.DefaultClip);
    ASSERT_NE(theirs.Geometries.at(1).Mesh, nullptr);
    EXPECT_EQ(mine.Geometries.at(1).Mesh, theirs.Geometries[1].Mesh);

    // A mesh built here caches its buffer in their record, which only their database releases.
    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<scene::CMeshBuffer> buffer;
    // Held so that the handle going away does not unload the file.
    boost::intrusive_ptr<CResFile> hold(file);
    {
        // Kept in a block so that the database handle and the mesh are gone before the unloading
        // below, leaving buffer as the test's own reference.
        CColladaDatabase db(file, &CColladaDatabase::DefaultFactory);
        // "yours" is the second geometry of the main file, the one whose mesh pointer now leads to
        // the other file's triangle.
        boost::intrusive_ptr<IMesh> mesh = db.constructGeometry(&driver, "yours");
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
        buffer = mesh->getMeshBuffer(0);
    }
    hold.reset();
    // A reference into the other file's record. It is read again after both files have left the
    // cache, which the pointer in the next line makes possible.
    const SMeshBuffer& part = theirs.Geometries[1].Mesh->Parts.at(0);
    EXPECT_EQ(part.SharedBuffer.get(), buffer.get());
    boost::intrusive_ptr<CResFile> keep(linked);

    // Forced out while the main file and keep still hold it, hence the result 1; the reads that
    // follow go through the main file's pointers.
    EXPECT_EQ(m.unload(sharedPath.c_str(), true), 1);
    EXPECT_EQ(mine.Geometries[0].Mesh->Layout->Stride, 16u);
    EXPECT_EQ(mine.Controllers[0].Skin->getBoneCount(), 1u);
    EXPECT_EQ(mine.Events->Lists.at(0).at(0), "theirs");
    EXPECT_EQ(mine.DefaultClip->End, 500);
    EXPECT_EQ(m.unload(mainPath.c_str(), false), 0);
    // Freeing the main file has not touched the cached buffer, although it was built through that
    // file: the record belongs to the other database.
    EXPECT_EQ(part.SharedBuffer.get(), buffer.get());
    EXPECT_NE(part.IndexBuffer, nullptr);
    keep.reset();
    // With keep gone the other database is freed and lets go of its cached buffer, so the one
    // reference left is the test's own.
    EXPECT_EQ(buffer->getReferenceCount(), 1);
}

// A file that is refused takes back the records it put into the linked database's model; a
// record there serves every file that reaches it.
TEST_F(FileTest, RefusedFileTakesBackWhatItLentToTheLinkedModel)
{
    const u32 otherSpace = 0x80000000u;
    SceneDatabaseBuilder shared;
    addPackedGeometry(shared, "g");
    BdaeWriter sharedWriter(otherSpace);
    shared.write(sharedWriter);
    // Written once to find the root: header word 32 holds its address, and taking off the base
    // gives its position in the file. Zeroing root word 16 then leaves the layout in the file with
    // no path to it from that root.
    const std::string plainShared = sharedWriter.bytes();
    // Its own root does not reach the layout.
    sharedWriter.WordOverrides[authoring::read32(plainShared, 32) - otherSpace + 4 * 16] = 0;
    const std::string sharedBytes = sharedWriter.bytes();
    res::File linkedFile;
    ASSERT_EQ(linkedFile.Init(sharedBytes.data(), u32(sharedBytes.size())), 0);
    std::shared_ptr<SCollada> linked = readDatabase(linkedFile);
    ASSERT_TRUE(linked);
    // Counts the layout records the linked model holds at the moment of the call, so the same
    // question can be asked before and after each read.
    auto layouts = [&] {
        size_t n = 0;
        linked->Records.each<SInterleavedLayout>([&](const SInterleavedLayout&) { ++n; });
        return n;
    };
    EXPECT_EQ(layouts(), 0u);

    // Makes a file whose layout pointer leads into the shared bytes. With bad set it also carries
    // an emitter with a negative cap, which the decoder refuses. No dependency is named, as the
    // tests pass the linked model in directly.
    auto linking = [&](bool bad) {
        SceneDatabaseBuilder main;
        addPackedGeometry(main, "mine");
        if (bad)
            main.image().Emitters.emplace_back().MaxParticles = -1;
        BdaeWriter writer;
        main.write(writer);
        const std::string plain = writer.bytes();
        writer.WordOverrides[SceneDatabaseBuilder::layoutField(plain)] =
            authoring::read32(sharedBytes, SceneDatabaseBuilder::layoutField(sharedBytes, otherSpace));
        return writer.bytes();
    };
    // Kept in named strings because the readers below hold references to them.
    const std::string badBytes = linking(true), goodBytes = linking(false);
    res::File bad, good, again;
    // Two files are read from the same good bytes, to stand for two users of one linked record.
    BytesReader badReader(badBytes), goodReader(goodBytes), againReader(goodBytes);
    ASSERT_EQ(bad.Init(&badReader), 0);
    testkit::ImageLogRecorder log;
    EXPECT_EQ(readDatabase(bad, linked.get()), nullptr);
    // The count is back to 0, so the refused file has left nothing in the linked model for a later
    // file to find.
    EXPECT_EQ(layouts(), 0u);

    ASSERT_EQ(good.Init(&goodReader), 0);
    ASSERT_EQ(again.Init(&againReader), 0);
    std::shared_ptr<SCollada> first = readDatabase(good, linked.get());
    std::shared_ptr<SCollada> second = readDatabase(again, linked.get());
    ASSERT_TRUE(first && second);
    // The second file found the record that the first had put there; decoding it again would have
    // made this 2.
    EXPECT_EQ(layouts(), 1u);
    ASSERT_NE(first->Geometries[0].Mesh->Layout, nullptr);
    EXPECT_EQ(second->Geometries[0].Mesh->Layout, first->Geometries[0].Mesh->Layout);
    EXPECT_EQ(first->Geometries[0].Mesh->Layout->Sources.at(0).Dequantization->Scale[0], 0.5f);
}

// A record reached through a pointer of its own decoding is a cycle; the file is refused.
TEST_F(FileTest, ReferenceCycleIsRefused)
{
    SceneDatabaseBuilder builder;
    SInstance& modular = builder.addModularSkin(builder.addNode("fish"), {"body"}, {"a"});
    SInstance& inner = builder.addModule(modular, 0, "a", "");
    // Turns the module's controller into a modular skin, so that it can have categories of its
    // own.
    inner.Kind = EIK_MODULAR_SKIN;
    // The copied module shares its controller pointer with the original, and that controller is
    // inner itself. Decoding inner thus leads through its category back to inner.
    inner.Categories.push_back(SModularCategory{"again", "a", {modular.Categories[0].Modules[0]}});
    // Written before the loop is taken apart below, so the file still contains it.
    const std::string bytes = builder.bytes();
    // The model now owns itself in a ring as well; without this cut the reference counts would not
    // reach zero and the records would stay in memory.
    inner.Categories.clear();
    expectRecordsRefused(bytes, "cycle");
}

// A pointer at a record that is read as another kind refuses the file.
TEST_F(FileTest, ReferenceAtAnotherKindIsRefused)
{
    SceneDatabaseBuilder builder;
    addPackedGeometry(builder, "g");
    addOneBoneSkin(builder, "s");
    SNode& node = builder.addNode("n");
    node.Billboard = std::make_shared<SBillboard>();
    node.UserProperty = std::make_shared<std::string>("p");
    builder.setEvents(4, {100}, {{"e"}});
    builder.image().Controllers.push_back(SController{"m", 1, std::make_shared<SMorph>(), nullptr});
    *builder.image().DefaultClip = {"all", 0, 100};
    addEmitterRecords(builder);
    BdaeWriter writer;
    builder.write(writer);
    // Good bytes, used for two things: to find where the pointer fields lie and to read the
    // addresses they hold.
    const std::string plain = writer.bytes();
    const u32 billboard = builder.firstNodeField(plain, 19), property = builder.firstNodeField(plain, 18);
    const u32 clip = builder.rootField(plain, 36);
    // Word 21 of the first and second classic emitters (38 words each); words 3 and 11 of the
    // first second-library emitter, word 11 of the second (55 words each).
    const u32 shape = builder.firstRecordField(plain, 20, 21), target = shape + 4 * 38;
    const u32 gnpsShape = builder.firstRecordField(plain, 22, 3), billboards = builder.firstRecordField(plain, 22, 11);
    const u32 mesh = billboards + 4 * 55;
    const u32 force = builder.firstRecordField(plain, 24, 3), light = builder.firstRecordField(plain, 28, 5);
    struct Row {
        const char* what;
        // Both are positions of pointer fields. The first is the field to change, and the second
        // is the one whose stored address it receives.
        u32 field, target;
    } rows[] = {{"skin field at the layout", builder.skinField(plain), builder.layoutField(plain)},
                {"layout field at the skin", builder.layoutField(plain), builder.skinField(plain)},
                {"billboard field at the skin", billboard, builder.skinField(plain)},
                {"user property field at the billboard", property, billboard},
                {"events field at the billboard", builder.eventsField(plain), billboard},
                {"default clip field at the events", clip, builder.eventsField(plain)},
                {"events field at the default clip", builder.eventsField(plain), clip},
                {"emitter shape field at the billboard", shape, billboard},
                {"emitter target field at the emitter shape", target, shape},
                {"emitter shape field at the emitter target", shape, target},
                {"billboard render field at the mesh render", billboards, mesh},
                {"mesh render field at the billboard render", mesh, billboards},
                {"billboard render field at the emitter shape", billboards, gnpsShape},
                {"mesh render field at the classic emitter shape", mesh, shape},
                {"force parameters field at the light parameters", force, light},
                {"light parameters field at the force parameters", light, force},
                {"light parameters field at the billboard", light, billboard},
                // The second controller's record field.
                {"morph field at the skin", builder.skinField(plain) + 4 * 3, builder.skinField(plain)},
                {"mesh field at the skin", builder.meshField(plain), builder.skinField(plain)},
                {"skin field at the mesh", builder.skinField(plain), builder.meshField(plain)},
                {"layout field at its own mesh", builder.layoutField(plain), builder.meshField(plain)}};
    // Every replacement is an address that a real record has, in a field that is already listed,
    // so relocation accepts it and the mismatch of kinds has to be noticed by the decoder. In the
    // last row the layout field leads to the mesh being decoded, which must be reported as a bad
    // record and not as a cycle.
    for (const Row& row : rows)
        expectWordRefused(builder, row.field, authoring::read32(plain, row.target), "bad record", row.what);
}

// A record a pointer reaches that runs past the end of the file refuses the file.
TEST_F(FileTest, RecordPastTheEndIsRefused)
{
    SceneDatabaseBuilder builder;
    *builder.image().DefaultClip = {"all", 0, 100};
    addEmitterRecords(builder);
    // Positions and size are both taken from this copy; they hold for the edited files because one
    // replaced word moves nothing.
    const std::string plain = builder.bytes();
    const u32 shape = builder.firstRecordField(plain, 20, 21), billboards = builder.firstRecordField(plain, 22, 11);
    struct Row {
        const char* what;
        u32 field;
        // The pointer is set to the file size less this number. For the default clip that is 8
        // bytes before the end, so the record begins inside the file and its rest lies outside.
        u32 before; // bytes of the record that still lie in the file
    } rows[] = {{"default clip", builder.rootField(plain, 36), 8},
                {"emitter shape", shape, 32},
                {"emitter target", shape + 4 * 38, 4},
                {"billboard render", billboards, 28},
                {"mesh render", billboards + 4 * 55, 56},
                {"force parameters", builder.firstRecordField(plain, 24, 3), 24},
                {"light parameters", builder.firstRecordField(plain, 28, 5), 16}};
    for (const Row& row : rows)
        expectWordRefused(builder, row.field, u32(plain.size()) - row.before, "outside the file", row.what);
}

struct ManagerTest : ::testing::Test {
    testkit::TempDir dir;
    CResFileManager& m = *CResFileManager::Inst;
    // The manager is shared with other tests, so the flag is put back even when a test stops
    // early.
    ~ManagerTest() override { m.AutoUnload = true; }
    // Puts a file into the test's temporary directory. A failed write is reported, but the path is
    // returned all the same, and the test then fails again where it loads the file.
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(authoring::WriteFileBytes(path, bytes));
        return path;
    }
};

TEST_F(ManagerTest, SamePathGivesTheSameFileAndUnloadTellsWhatHappened)
{
    SceneDatabaseBuilder builder;
    builder.image().Version = "0,0,0,2";
    const std::string path = write("a.bdae", builder.bytes());
    // The result 3 stands for a path that is not loaded.
    EXPECT_EQ(m.unload(path.c_str(), false), 3);
    CResFile* first = nullptr;
    {
        // A recorder for the first load alone; the one below must stay free of the version
        // warning, which shows that the second get() did not load again.
        testkit::ImageLogRecorder log;
        first = m.get(path.c_str(), true);
        ASSERT_NE(first, nullptr);
        // A version that fails the check is a warning and not a refusal: the file is loaded and
        // returned nonetheless.
        EXPECT_TRUE(log.contains("- Error - Collada binary version check failed -----", ELL_WARNING));
        EXPECT_TRUE(log.contains("0,0,0,2", ELL_WARNING));
        EXPECT_TRUE(log.contains("------------------------------------------------------", ELL_WARNING));
    }
    testkit::ImageLogRecorder again;
    // Spelled with an extra "/./", so the cache has to bring paths to one form before comparing
    // them.
    EXPECT_EQ(m.get((dir.path() + "/./a.bdae").c_str(), false), first);
    EXPECT_FALSE(again.contains("version check"));
    EXPECT_TRUE(first->getData()->PostLoaded);

    first->grab();
    // The grab above counts as a user. Without force the unload is turned down with 2 and the file
    // stays in the cache.
    EXPECT_EQ(m.unload(path.c_str(), false), 2);
    EXPECT_TRUE(m.isLoaded(path.c_str()));
    // With force the file leaves the cache although it is still held, which gives 1. The object
    // lives on until the drop below.
    EXPECT_EQ(m.unload(path.c_str(), true), 1);
    EXPECT_FALSE(m.isLoaded(path.c_str()));
    first->drop();
    // Loads the file anew from disk, since the cache no longer knows it; with no extra reference
    // the next unload frees it and gives 0.
    EXPECT_NE(m.get(path.c_str(), true), nullptr);
    EXPECT_EQ(m.unload(path.c_str(), false), 0);
    EXPECT_EQ(m.load(path.c_str(), true), nullptr);
    EXPECT_EQ(m.get("no/such/file.bdae", true), nullptr);
}

// A zip wrapper yields the unquantized database when the driver is not OpenGL ES 1.1.
TEST_F(ManagerTest, ZipWrappedDatabase)
{
    SceneDatabaseBuilder quantized, plain;
    // The two databases differ in the name of their node, which later tells which of them was
    // taken from the archive.
    quantized.addNode("quantized");
    plain.addNode("plain");
    authoring::PackWriter zip;
    zip.add(CResFileManager::QuantizedName, quantized.bytes());
    zip.add(CResFileManager::NotQuantizedName, plain.bytes());
    const std::string path = write("wrapped.bdae", zip.build());
    static bool checked = false;
    // Lets an outside tool confirm that the archive is well formed, so that writer and loader
    // cannot merely agree with each other. It is skipped where unzip is not installed, and done
    // once per process.
    if (!checked && std::system("command -v unzip >/dev/null 2>&1") == 0) {
        checked = true;
        EXPECT_EQ(std::system(("unzip -tq '" + path + "' >/dev/null").c_str()), 0);
    }
    // The path ends in .bdae like any other, so the wrapper has to be recognised by its content.
    CResFile* file = m.get(path.c_str(), true);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getData()->VisualScenes[0].Nodes[0].Id, "plain");
    EXPECT_EQ(m.unload(path.c_str(), false), 0);

    authoring::PackWriter empty;
    // The entry is a good database but has neither of the two names looked for, so it is not used.
    empty.add("other.bdae", plain.bytes());
    const std::string emptyPath = write("empty.bdae", empty.build());
    testkit::ImageLogRecorder log;
    EXPECT_EQ(m.get(emptyPath.c_str(), true), nullptr);
    EXPECT_TRUE(log.contains("holds no database"));
}

// A database that names itself, or one that names it, as its dependency loads once; the
// dependency still loading is not loaded again (which would never end).
TEST_F(ManagerTest, DependencyCyclesEnd)
{
    const std::string a = dir.file("a.bdae"), b = dir.file("b.bdae");
    // The node name identifies the file a database came from, as the contents are otherwise the
    // same.
    auto database = [](const std::string& dependency, const char* node) {
        SceneDatabaseBuilder builder;
        builder.addNode(node);
        BdaeWriter writer;
        writer.Dependency = dependency;
        builder.write(writer);
        return writer.bytes();
    };
    ASSERT_TRUE(authoring::WriteFileBytes(a, database(a, "self")));
    {
        testkit::ImageLogRecorder log;
        CResFile* self = m.get(a.c_str(), true);
        ASSERT_NE(self, nullptr);
        EXPECT_EQ(self->getData()->VisualScenes[0].Nodes[0].Id, "self");
        // The inner request for the same file is refused with this error, while the outer load
        // goes on and succeeds without its dependency.
        EXPECT_TRUE(log.contains("is still loading", ELL_ERROR));
        // The file has not come to hold itself: a reference to itself would have given 2 here.
        EXPECT_EQ(m.unload(a.c_str(), false), 0);
    }
    // The path is used again with other content. The unload above was needed for that, or the
    // cache would return the earlier file.
    ASSERT_TRUE(authoring::WriteFileBytes(a, database(b, "a")));
    ASSERT_TRUE(authoring::WriteFileBytes(b, database(a, "b")));
    CResFile* first = m.get(a.c_str(), true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getData()->VisualScenes[0].Nodes[0].Id, "a");
    ASSERT_TRUE(m.isLoaded(b.c_str()));
    // The second file was loaded on behalf of the first and is complete, even though its own
    // dependency was still loading at the time.
    EXPECT_EQ(m.get(b.c_str(), false)->getData()->VisualScenes[0].Nodes[0].Id, "b");
    // The first file goes before the second because it holds its dependency; in the other order
    // the second would still be in use.
    EXPECT_EQ(m.unload(a.c_str(), false), 0);
    EXPECT_EQ(m.unload(b.c_str(), false), 0);
}

} // namespace

namespace {

// Records which images the manager asks textures for.
struct RecordingResFactory : CResFactory {
    // Image ids in the order of the requests, including repeated ones, so a test can compare the
    // whole sequence.
    std::vector<std::string> Asked;
    boost::intrusive_ptr<video::ITexture> getTexture(CResFile*, const std::string&, io::IReadFile*,
                                                     video::CTextureManager*, SImage* image) override
    {
        Asked.push_back(image->Id);
        // No texture is needed, as the test looks at the requests alone.
        return nullptr;
    }
};

TEST_F(ManagerTest, SkippedImagesGetTexturesOnlyWhenRefreshed)
{
    // Lives on the stack while the manager keeps its address, so it has to be taken out again
    // before the test ends.
    RecordingResFactory factory;
    m.setResFactory(&factory);
    SceneDatabaseBuilder builder;
    builder.image().Images.push_back(SImage{"shown", 0, "a.png", 0, nullptr});
    builder.image().Images.push_back(SImage{"skipped", 0, "b.png", 1, nullptr});
    const std::string path = write("images.bdae", builder.bytes());
    CResFile* file = m.get(path.c_str(), true);
    ASSERT_NE(file, nullptr);
    // Loading has run the post-load step once, and the image whose skip value is 1 was left out.
    EXPECT_EQ(factory.Asked, std::vector<std::string>{"shown"});
    // Starts a new list, so that the next check sees the requests of the second pass alone.
    factory.Asked.clear();
    m.postLoadProcess(file, nullptr);
    // Run on a file that is already loaded, the step asks for the skipped image too, and for the
    // other one a second time.
    EXPECT_EQ(factory.Asked, (std::vector<std::string>{"shown", "skipped"}));
    m.setResFactory(nullptr);
    EXPECT_EQ(m.unload(path.c_str(), false), 0);
}

} // namespace

namespace {

// Materials find their effect by index, or by URL in another database that then stays loaded.
TEST_F(ManagerTest, MaterialEffectsAreLinkedAfterLoading)
{
    SceneDatabaseBuilder effects;
    effects.image().Effects.push_back(SEffect{"fx"});
    const std::string effectsPath = write("effects.bdae", effects.bytes());

    SceneDatabaseBuilder builder;
    // The single local effect makes 0 the one valid index; 1 and 5 lie past the end.
    builder.image().Effects.push_back(SEffect{"local"});
    struct Row {
        // A valid index picks an effect of the same database. The rows with -1 give a file and a
        // URL instead, and a row that leads nowhere expects no effect while the database still
        // loads.
        int index;
        std::string file, url;
        const char* effect;
    } rows[] = {{0, "", "", "local"},         {1, "", "", nullptr},      {5, "", "", nullptr},
                {-3, "", "", nullptr},        {-1, "", "#fx", nullptr},  {-1, dir.file("none.bdae"), "#fx", nullptr},
                {-1, effectsPath, "#fx", "fx"}, {-1, effectsPath, "#gone", nullptr}};
    for (const Row& row : rows) {
        // Inside this loop m is the material and hides the manager of the same name in the
        // fixture.
        SMaterial& m = builder.addMaterial("m");
        m.Effect = row.index;
        m.EffectFile = row.file;
        m.EffectUrl = row.url;
    }
    const std::string path = write("materials.bdae", builder.bytes());
    testkit::ImageLogRecorder log;
    CResFile* file = m.get(path.c_str(), true);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(log.contains("File : [" + dir.file("none.bdae") + "] not found", ELL_ERROR));
    // Materials were added in the order of the rows, so one index serves both.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const SEffect* effect = file->getData()->Materials[i].EffectRecord;
        // A missing effect is compared as "-", which keeps null pointers out of the string
        // comparison and gives a readable message.
        EXPECT_EQ(effect ? effect->Id : std::string("-"), rows[i].effect ? rows[i].effect : "-") << i;
    }
    // The test did not load this file itself: the link from the seventh material brought it in and
    // still holds it, hence the 2.
    EXPECT_EQ(m.unload(effectsPath.c_str(), false), 2);
    EXPECT_EQ(m.unload(path.c_str(), false), 0);
    // With the materials gone the effects file has no user left and can be freed.
    EXPECT_EQ(m.unload(effectsPath.c_str(), false), 0);
}

} // namespace

}  // namespace test_SceneDatabaseFileTest
}  // namespace
