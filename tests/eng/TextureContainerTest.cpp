/*
 * Feeds generated PVR, ATC, KTX and DDS files to their texture loaders and checks the
 * descriptions, pixels and error messages that come out. Tests fill in a writer's fields, with
 * wrong values where a refusal is wanted, and get the file as a string. loadAll then runs the
 * steps in the required order: the header fills a description, a texture is created from it, and
 * the data step fills that texture from the same open file. Pixels are compared over whole mipmap
 * chains, and the refusal tables also tell logged errors from silent refusals.
 */
#include "eng/io/CMemoryReadFile.h"
#include "eng/video/IImageLoader.h"
#include "eng/video/ITexture.h"
#include "support/ImageLogRecorder.h"
#include "support/TestTexture.h"
#include "authoring/TextureFileWriter.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstring>
#include <string>

namespace {
namespace test_TextureContainerTest {

using namespace eng;
using namespace eng::video;
using testkit::TestTexture;

namespace {

typedef boost::intrusive_ptr<IImageLoader> LoaderPtr;

// Each call creates a new loader and takes over its first reference. Two calls in one test
// therefore use two loader objects, which share nothing but the arguments passed to them.
LoaderPtr pvr() { return LoaderPtr(createImageLoaderPVR(), false); }
LoaderPtr atc() { return LoaderPtr(createImageLoaderATC(), false); }
LoaderPtr etc() { return LoaderPtr(createImageLoaderETC(), false); }
LoaderPtr dds() { return LoaderPtr(createImageLoaderDDS(), false); }

boost::intrusive_ptr<io::IReadFile> memFile(const std::string& bytes, const char* name)
{
    return boost::intrusive_ptr<io::IReadFile>(new io::CMemoryReadFile(bytes.data(), (long)bytes.size(), name, false),
                                               false);
}

// Repeatable filler bytes. Within 256 bytes no value repeats, because 13 is odd, and the seed
// shifts the start: seed 1 begins 34, 47, 60 and seed 2 begins at 63. Misplaced levels or faces
// thus show up as differences.
std::string pattern(size_t n, int seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = (char)((i * 13 + seed * 29 + 5) & 0xFF);
    return s;
}

// Bytes of a whole chain of one face for a description.
u32 chainSize(const STextureDesc& d)
{
    TestTexture t("probe", d);
    // The offset one past the last level is the sum of all level sizes.
    return t.getLevelOffset(t.getLevelCount());
}

// data stays false and tex null when the header is refused, so a test must check header before it
// touches tex.
struct Result {
    bool header = false;
    bool data = false;
    STextureDesc desc;
    boost::intrusive_ptr<TestTexture> tex;
};

// Header, then a texture made from it, then the data.
Result loadAll(const LoaderPtr& loader, const std::string& bytes, const char* name)
{
    Result r;
    boost::intrusive_ptr<io::IReadFile> f = memFile(bytes, name);
    r.header = loader->loadTextureHeader(f.get(), r.desc);
    if (!r.header)
        return r;
    r.tex.reset(new TestTexture(name, r.desc), false);
    r.tex->setData(nullptr, true, false);
    r.data = loader->loadTextureData(f.get(), r.tex, r.desc, nullptr, 0xFFFFFFFFu);
    return r;
}

// Reads from level 0 over the length of the whole chain, relying on the texture keeping the levels
// of a face one after the other.
std::string face(const TestTexture& t, u32 f)
{
    return std::string((const char*)t.getClientLevelData(f, 0), t.getLevelOffset(t.getLevelCount()));
}

// The valid file that other tests copy and then damage. At four bytes a pixel its levels are 4x2,
// 2x1 and 1x1: 32 + 8 + 4 = 44 bytes.
authoring::PVRFile rgbaMipPVR()
{
    authoring::PVRFile f;
    f.width = 4;
    f.height = 2;
    // The low byte is the pixel type, 18 for R8G8B8A8. 0x100 says there are mipmaps and 0x8000
    // that there is alpha.
    f.flags = 18 | 0x100 | 0x8000;
    // PVR counts the levels below the top one, so three levels are written as 2.
    f.mipMapCount = 2;
    f.data = pattern(32 + 8 + 4, 1);
    return f;
}

} // namespace

TEST(TextureContainerTest, PVRMipmappedPlainAndWrappedLoadTheSame)
{
    authoring::PVRFile f = rgbaMipPVR();
    Result plain = loadAll(pvr(), authoring::WritePVR(f), "a.pvr");
    // Only the wrapping differs between the two files, so both must give the same description and
    // the same 44 bytes.
    f.wrapped = true;
    Result wrapped = loadAll(pvr(), authoring::WritePVR(f), "a.btex");
    for (Result* r : {&plain, &wrapped}) {
        ASSERT_TRUE(r->header);
        ASSERT_TRUE(r->data);
        EXPECT_EQ(ETT_2D, r->desc.Type);
        EXPECT_EQ(EPF_R8G8B8A8, r->desc.Format);
        EXPECT_EQ(4u, r->desc.Width);
        EXPECT_EQ(2u, r->desc.Height);
        EXPECT_TRUE(r->desc.HasMipmaps);
        EXPECT_EQ(f.data, face(*r->tex, 0));
    }
}

TEST(TextureContainerTest, PVRPixelTypes)
{
    struct Case {
        u32 type;
        bool alpha;
        // The alpha flag decides the format only for some types: 24 and 32 turn from RGB to RGBA
        // with it, while 34 and 35 are RGBA without it.
        E_PIXEL_FORMAT format;
    } cases[] = {{0, false, EPF_A4R4G4B4},
                 {19, false, EPF_R5G6B5},
                 {21, false, EPF_R8G8B8},
                 {26, false, EPF_B8G8R8A8},
                 {22, false, EPF_L8},
                 {23, false, EPF_L8A8},
                 {24, false, EPF_COMPRESSED_RGB_PVRTC_2BPP},
                 {24, true, EPF_COMPRESSED_RGBA_PVRTC_2BPP},
                 {13, true, EPF_COMPRESSED_RGBA_PVRTC_4BPP},
                 {32, false, EPF_COMPRESSED_RGB_S3TC_DXT1},
                 {32, true, EPF_COMPRESSED_RGBA_S3TC_DXT1},
                 {34, false, EPF_COMPRESSED_RGBA_S3TC_DXT3},
                 {35, false, EPF_COMPRESSED_RGBA_S3TC_DXT5},
                 {57, false, EPF_A8},
                 {59, false, EPF_L16},
                 {86, false, EPF_RGBA16F}};
    for (const Case& c : cases) {
        authoring::PVRFile f;
        f.width = f.height = 8;
        f.flags = c.type | (c.alpha ? 0x8000 : 0);
        // The data is sized from the expected format, so a wrong mapping to a format of another
        // size also fails in the data step.
        f.data = pattern(chainSize(STextureDesc(ETT_2D, c.format, ETL_LINEAR, 0, 8, 8)), 2);
        Result r = loadAll(pvr(), authoring::WritePVR(f), "p.pvr");
        ASSERT_TRUE(r.header) << c.type;
        EXPECT_EQ(c.format, r.desc.Format) << c.type;
        ASSERT_TRUE(r.data) << c.type;
        EXPECT_EQ(f.data, face(*r.tex, 0)) << c.type;
    }
}

TEST(TextureContainerTest, PVRCompressedCubeMapFacesLandInOrder)
{
    authoring::PVRFile f;
    f.width = f.height = 8;
    // The twiddled flag is accepted here because the format is PVRTC. The same flag on plain RGBA
    // is refused in the next test.
    f.flags = 13 | 0x1000 | 0x200; // PVRTC 4bpp, cube, twiddled
    f.surfaceCount = 6;
    // An 8x8 face at 4 bits a pixel takes 32 bytes. Each face has its own seed, so swapped faces
    // would be noticed.
    for (int i = 0; i < 6; ++i)
        f.data += pattern(32, 10 + i);
    Result r = loadAll(pvr(), authoring::WritePVR(f), "cube.pvr");
    ASSERT_TRUE(r.header);
    ASSERT_TRUE(r.data);
    EXPECT_EQ(ETT_CUBE_MAP, r.desc.Type);
    EXPECT_EQ(EPF_COMPRESSED_RGB_PVRTC_4BPP, r.desc.Format);
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(pattern(32, 10 + i), face(*r.tex, i)) << i;
}

TEST(TextureContainerTest, PVRHeaderRefusals)
{
    testkit::ImageLogRecorder log;
    // Each case starts as a copy of a valid file and changes what its check is about, so that the
    // refusal can be put down to that change.
    struct Case {
        const char* what;
        authoring::PVRFile file;
        const char* message; // null: refused without a message
    };
    authoring::PVRFile base = rgbaMipPVR();
    std::vector<Case> cases;
    {
        Case c{"short", base, "loading x.pvr: file size mismatches header info"};
        // The length is fixed from the full data before a byte is removed, so the header promises
        // 44 bytes and the file holds 43.
        c.file.dataLength = (int64_t)c.file.data.size();
        c.file.data.pop_back();
        cases.push_back(c);
    }
    {
        Case c{"chain", base, "loading x.pvr: incomplete mipmap chain not supported"};
        // A 256x256 texture has eight levels below the top one, from 128x128 to 1x1. Seven leaves
        // the chain one short.
        c.file.width = c.file.height = 256;
        c.file.mipMapCount = 7;
        cases.push_back(c);
    }
    {
        Case c{"cube5", base, nullptr};
        c.file.flags |= 0x1000;
        c.file.surfaceCount = 5;
        cases.push_back(c);
    }
    {
        Case c{"type", base, "loading x.pvr: pixel format 6302u not supported"};
        // Clears the old pixel type before setting 99, as OR-ing it onto 18 would give another
        // number.
        c.file.flags = (c.file.flags & ~0xFFu) | 99;
        cases.push_back(c);
    }
    {
        Case c{"twiddled", base, "loading x.pvr: twiddled format not supported"};
        c.file.flags |= 0x200;
        cases.push_back(c);
    }
    {
        Case c{"tag", base, nullptr};
        c.file.tag = "PVR?";
        cases.push_back(c);
    }
    {
        Case c{"length", base, nullptr};
        c.file.headerLength = 44;
        cases.push_back(c);
    }
    {
        Case c{"mips0", base, nullptr};
        // The mipmap flag is still set, so a count of zero contradicts it. Unlike a chain that is
        // merely too short, this is refused without a message.
        c.file.mipMapCount = 0;
        cases.push_back(c);
    }
    {
        Case c{"huge", base, "out of range"};
        // Drops the mipmap flag so that the chain checks cannot refuse the file first. The size is
        // then 0x40000 * 0x40000 * 4 = 2^38 bytes, which would wrap to 0 in 32 bits.
        c.file.flags = 18;
        c.file.mipMapCount = 0;
        c.file.width = c.file.height = 0x40000;
        c.file.dataLength = 44;
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        // Without this, an error logged by an earlier case could satisfy or spoil the checks of
        // this one.
        log.clear();
        Result r = loadAll(pvr(), authoring::WritePVR(c.file), "x.pvr");
        EXPECT_FALSE(r.header) << c.what;
        if (c.message)
            EXPECT_TRUE(log.contains(c.message, ELL_ERROR)) << c.what;
        else
            EXPECT_FALSE(log.hasError()) << c.what;
    }
}

TEST(TextureContainerTest, PVRLowResolutionLoadSkipsLeadingLevels)
{
    // 512x256 L8 with a full chain; the small texture takes the last 4 levels (8x4 down).
    authoring::PVRFile f;
    f.width = 512;
    f.height = 256;
    f.flags = 22 | 0x100;
    // 512x256 has ten levels, so nine below the top one.
    f.mipMapCount = 9;
    f.bitsPerPixel = 8;
    STextureDesc full(ETT_2D, EPF_L8, ETL_LINEAR, 0, 512, 256, 1, true);
    f.data = pattern(chainSize(full), 4);
    const std::string bytes = authoring::WritePVR(f);
    boost::intrusive_ptr<io::IReadFile> file = memFile(bytes, "big.pvr");
    STextureDesc desc;
    ASSERT_TRUE(pvr()->loadTextureHeader(file.get(), desc));
    STextureDesc small(ETT_2D, EPF_L8, ETL_LINEAR, 0, 8, 4, 1, true);
    boost::intrusive_ptr<TestTexture> tex(new TestTexture("small", small), false);
    // A new loader object handles the data, so what it knows of the file comes from the file
    // itself and the two descriptions: small for the texture, desc for the file.
    ASSERT_TRUE(pvr()->loadTextureData(file.get(), tex, small, &desc, 3));
    u32 skipped = 0;
    // Ten levels in the file less four in the texture leaves six to skip, from 512x256 down to
    // 16x8. At one byte a pixel that is 174720 bytes.
    for (u32 w = 512, h = 256, i = 0; i < 6; ++i, w /= 2, h /= 2)
        skipped += w * h;
    EXPECT_EQ(f.data.substr(skipped, 32 + 8 + 2 + 1), face(*tex, 0));

    // Without the mipmap flag the count is unchecked: a huge one skips nothing.
    authoring::PVRFile flat = rgbaMipPVR();
    flat.flags = 18;
    flat.mipMapCount = 0xFFFFFFF0u;
    flat.data = pattern(32, 9);
    const std::string flatBytes = authoring::WritePVR(flat);
    boost::intrusive_ptr<io::IReadFile> ff = memFile(flatBytes, "flat.pvr");
    ASSERT_TRUE(pvr()->loadTextureHeader(ff.get(), desc));
    boost::intrusive_ptr<TestTexture> one(new TestTexture("one", desc), false);
    // The texture and the file share one description, so nothing is to be skipped. A skip worked
    // out from the stored count would run far past the 32 bytes.
    ASSERT_TRUE(pvr()->loadTextureData(ff.get(), one, desc, &desc, 0));
    EXPECT_EQ(flat.data, face(*one, 0));
}

TEST(TextureContainerTest, PVRImages)
{
    testkit::ImageLogRecorder log;
    authoring::PVRFile f = rgbaMipPVR();
    boost::intrusive_ptr<CImage> img = pvr()->loadImage(memFile(authoring::WritePVR(f), "i.pvr").get());
    ASSERT_TRUE(img);
    EXPECT_EQ(EPF_R8G8B8A8, img->getColorFormat());
    EXPECT_EQ(4, img->getDimension().Width);
    // Compares all 44 bytes from the start of the image, so the smaller levels must follow the top
    // one directly.
    EXPECT_EQ(0, std::memcmp(img->getData(), f.data.data(), f.data.size()));
    ASSERT_NE(nullptr, img->getMipMapData(2));
    // Level 2 is the 1x1 level, which starts after 32 + 8 = 40 bytes.
    EXPECT_EQ(0, std::memcmp(img->getMipMapData(2), f.data.data() + 40, 4));

    authoring::PVRFile other = f;
    other.flags = 0x100 | 0; // A4R4G4B4 is for textures only
    EXPECT_FALSE(pvr()->loadImage(memFile(authoring::WritePVR(other), "i.pvr").get()));
    EXPECT_TRUE(log.contains("PVR loader|unsupported format", ELL_ERROR));

    authoring::PVRFile cut = f;
    // The header claims 1000 bytes of data where only 44 follow.
    cut.dataLength = 1000;
    EXPECT_FALSE(pvr()->loadImage(memFile(authoring::WritePVR(cut), "cut.pvr").get()));
    EXPECT_TRUE(log.contains("corrupt PVR file|cut.pvr", ELL_ERROR));
}

TEST(TextureContainerTest, RecognitionRestoresPosition)
{
    const std::string p = authoring::WritePVR(rgbaMipPVR());
    authoring::PVRFile w = rgbaMipPVR();
    w.wrapped = true;
    const std::string b = authoring::WritePVR(w);
    authoring::ATCFile af;
    af.data = pattern(16, 1);
    const std::string a = authoring::WriteATC(af);
    const std::string k = authoring::WriteKTX(authoring::KTXFile());
    authoring::DDSFile df;
    const std::string d = authoring::WriteDDS(df);
    // One row for each kind of file, with the answer expected from each loader. PVR and ATC share
    // an extension, so their contents have to tell them apart.
    struct Case {
        const std::string* bytes;
        bool pvr, atc, etc, dds;
    } cases[] = {{&p, true, false, false, false},
                 {&b, true, false, false, false},
                 {&a, false, true, false, false},
                 {&k, false, false, true, false},
                 {&d, false, false, false, true}};
    for (const Case& c : cases) {
        // The name has no extension, so recognition can rest only on the bytes.
        boost::intrusive_ptr<io::IReadFile> f = memFile(*c.bytes, "f");
        f->seek(0);
        EXPECT_EQ(c.pvr, pvr()->isALoadableFileFormat(f.get()));
        EXPECT_EQ(c.atc, atc()->isALoadableFileFormat(f.get()));
        EXPECT_EQ(c.etc, etc()->isALoadableFileFormat(f.get()));
        EXPECT_EQ(c.dds, dds()->isALoadableFileFormat(f.get()));
        // Checked after all four loaders have looked at the file, each starting where the one
        // before left the position.
        EXPECT_EQ(0, f->getPos());
    }
    EXPECT_TRUE(pvr()->isALoadableFileExtension("a/b.pvr"));
    EXPECT_TRUE(pvr()->isALoadableFileExtension("b.btex"));
    EXPECT_TRUE(atc()->isALoadableFileExtension("b.pvr"));
    EXPECT_FALSE(atc()->isALoadableFileExtension("b.dds"));
    EXPECT_TRUE(dds()->isALoadableFileExtension("b.dds"));
    EXPECT_TRUE(etc()->isALoadableFileExtension("b.dat"));
    // This file is recognised as ATC above, but the loader gives textures only, not images.
    EXPECT_FALSE(atc()->loadImage(memFile(a, "a.pvr").get()));
    EXPECT_TRUE(pvr()->hasTextureLoadInterface() && atc()->hasTextureLoadInterface() &&
                etc()->hasTextureLoadInterface() && dds()->hasTextureLoadInterface());
}

TEST(TextureContainerTest, ATCFiles)
{
    testkit::ImageLogRecorder log;
    STextureDesc want(ETT_2D, EPF_COMPRESSED_ATITC_RGBA, ETL_LINEAR, 0, 8, 8, 1, true);
    authoring::ATCFile f;
    f.width = f.height = 8;
    f.flags = 22 | 0x100;
    f.data = pattern(chainSize(want), 6);
    Result r = loadAll(atc(), authoring::WriteATC(f), "t.pvr");
    ASSERT_TRUE(r.header);
    ASSERT_TRUE(r.data);
    EXPECT_EQ(EPF_COMPRESSED_ATITC_RGBA, r.desc.Format);
    EXPECT_TRUE(r.desc.HasMipmaps);
    EXPECT_EQ(f.data, face(*r.tex, 0));

    // Without 0x100 there is a single level. 8x8 pixels are four blocks of 8 bytes, 32 in all.
    f.flags = 23;
    f.data = pattern(32, 7);
    r = loadAll(atc(), authoring::WriteATC(f), "t.pvr");
    ASSERT_TRUE(r.data);
    EXPECT_EQ(EPF_COMPRESSED_ATITC_RGB, r.desc.Format);
    EXPECT_EQ(f.data, face(*r.tex, 0));

    // The PVR loader takes type 21 as R8G8B8, but the ATC loader refuses it, and without logging
    // an error.
    f.flags = 21;
    EXPECT_FALSE(loadAll(atc(), authoring::WriteATC(f), "t.pvr").header);
    EXPECT_FALSE(log.hasError());
}

TEST(TextureContainerTest, KTXWithAndWithoutImageSizeWordsLoadTheSame)
{
    STextureDesc want(ETT_2D, EPF_COMPRESSED_ETC_RGB, ETL_LINEAR, 0, 8, 8, 1, true);
    TestTexture probe("p", want);
    authoring::KTXFile f;
    f.width = f.height = 8;
    f.mipMapLevels = probe.getLevelCount();
    // Four bytes of little-endian length, 12, then nine letters and three zeros. The explicit 16
    // is needed because the string would otherwise end at the first zero byte.
    f.keyValue = std::string("\x0C\0\0\0KTXorient\0\0\0", 16);
    std::string all;
    for (u8 l = 0; l < probe.getLevelCount(); ++l) {
        // The same bytes are kept split by level and joined, so that both layouts carry the same
        // pixels.
        f.levels.push_back(pattern(probe.getLevelSize(l), 20 + l));
        all += f.levels.back();
    }
    f.data = all;
    Result plain = loadAll(etc(), authoring::WriteKTX(f), "e.ktx");
    f.imageSizeWords = true;
    Result sized = loadAll(etc(), authoring::WriteKTX(f), "e.ktx");
    for (Result* r : {&plain, &sized}) {
        ASSERT_TRUE(r->header);
        ASSERT_TRUE(r->data);
        EXPECT_EQ(EPF_COMPRESSED_ETC_RGB, r->desc.Format);
        EXPECT_TRUE(r->desc.HasMipmaps);
        EXPECT_EQ(all, face(*r->tex, 0));
    }
}

TEST(TextureContainerTest, KTXBigEndianDataIsNotSwapped)
{
    authoring::KTXFile f;
    f.bigEndian = true;
    f.data = "\x01\x02\x03\x04\x05\x06\x07\x08";
    Result r = loadAll(etc(), authoring::WriteKTX(f), "be.ktx");
    ASSERT_TRUE(r.header);
    // The header fields do have to be swapped: a width of 4 read in the wrong byte order would be
    // 0x04000000.
    EXPECT_EQ(4u, r.desc.Width);
    EXPECT_FALSE(r.desc.HasMipmaps);
    ASSERT_TRUE(r.data);
    // ETC data is defined as a sequence of bytes, so the block must arrive in file order even from
    // a big-endian file.
    EXPECT_EQ(f.data, face(*r.tex, 0));
}

TEST(TextureContainerTest, EtcConvertedOnlyWhenTheLevelHoldsEveryBlock)
{
    // A 6 x 6 level is sized 18 bytes by its rows, but decoding reads four whole blocks (32 bytes).
    const struct {
        u32 side;
        bool converts;
    } cases[] = {{8, true}, {6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        authoring::KTXFile f;
        f.width = f.height = c.side;
        f.data = pattern(pixel_format::computeMipmapSizeInBytes(EPF_COMPRESSED_ETC_RGB, c.side, c.side, 0, false), 3);
        const std::string bytes = authoring::WriteKTX(f);
        boost::intrusive_ptr<io::IReadFile> file = memFile(bytes, "e.ktx");
        LoaderPtr loader = etc();
        STextureDesc desc;
        ASSERT_TRUE(loader->loadTextureHeader(file.get(), desc));
        STextureDesc plain = desc;
        plain.Format = EPF_R8G8B8; // a device without ETC1
        boost::intrusive_ptr<TestTexture> tex(new TestTexture("e", plain), false);
        tex->setData(nullptr, true, false);
        // Created anew for each case, so an error from one does not carry over to the next.
        testkit::ImageLogRecorder log;
        EXPECT_EQ(c.converts, loader->loadTextureData(file.get(), tex, desc, nullptr, 0xFFFFFFFFu));
        EXPECT_EQ(!c.converts, log.hasError());
    }
}

TEST(TextureContainerTest, KTXRefusals)
{
    authoring::KTXFile f;
    f.data = pattern(8, 1);
    std::string bytes = authoring::WriteKTX(f);
    // Offset 60 holds the low byte of the key/value length, the last word of the 64-byte header.
    // 0xF0 claims 240 bytes where about 8 bytes of data follow.
    bytes[60] = (char)0xF0; // key/value block past the end
    EXPECT_FALSE(loadAll(etc(), bytes, "k.ktx").header);
    bytes = authoring::WriteKTX(f);
    // Damages the identifier at the start of the file while leaving the rest valid.
    bytes[1] = 'Q';
    EXPECT_FALSE(loadAll(etc(), bytes, "k.ktx").header);
    // Any name goes to this loader by extension; a non-KTX file fails its header.
    EXPECT_FALSE(loadAll(etc(), std::string(100, 'z'), "k.dat").header);
}

TEST(TextureContainerTest, DDSCompressedMipmappedAndCube)
{
    authoring::DDSFile f;
    f.width = f.height = 8;
    f.pixelFormatFlags = 0x4;
    f.fourCC = "DXT5";
    f.caps = 0x1000 | 0x400000;
    // DDS counts the top level too, so 8, 4, 2 and 1 make 4, where PVR would store 3.
    f.mipMapCount = 4;
    STextureDesc want(ETT_2D, EPF_COMPRESSED_RGBA_S3TC_DXT5, ETL_LINEAR, 0, 8, 8, 1, true);
    f.data = pattern(chainSize(want), 30);
    f.flags |= 0x80000;
    // The linear size covers the top level only: four DXT5 blocks of 16 bytes.
    f.pitchOrLinearSize = 64;
    Result r = loadAll(dds(), authoring::WriteDDS(f), "m.dds");
    ASSERT_TRUE(r.header);
    ASSERT_TRUE(r.data);
    EXPECT_EQ(EPF_COMPRESSED_RGBA_S3TC_DXT5, r.desc.Format);
    EXPECT_EQ(f.data, face(*r.tex, 0));

    authoring::DDSFile c;
    c.pixelFormatFlags = 0x4;
    c.fourCC = "DXT1";
    // 0x200 marks a cube map and 0xFC00 sets the bits of all six faces.
    c.caps2 = 0x200 | 0xFC00;
    for (int i = 0; i < 6; ++i)
        c.data += pattern(8, 40 + i);
    r = loadAll(dds(), authoring::WriteDDS(c), "c.dds");
    ASSERT_TRUE(r.data);
    EXPECT_EQ(ETT_CUBE_MAP, r.desc.Type);
    EXPECT_EQ(EPF_COMPRESSED_RGBA_S3TC_DXT1, r.desc.Format);
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(pattern(8, 40 + i), face(*r.tex, i));
}

TEST(TextureContainerTest, DDSUncompressedByMasksWithPaddedPitch)
{
    authoring::DDSFile f;
    f.width = 2;
    f.height = 2;
    f.flags |= 0x8;
    // A row of two pixels is 8 bytes but is stored in 12. The four dashes after each row are
    // padding that must not reach the texture.
    f.pitchOrLinearSize = 12;
    f.pixelFormatFlags = 0x40 | 0x1;
    f.masks[0] = 0x00FF0000;
    f.masks[1] = 0x0000FF00;
    f.masks[2] = 0x000000FF;
    f.masks[3] = 0xFF000000;
    f.data = std::string("ABCDEFGH----abcdefgh----", 24);
    Result r = loadAll(dds(), authoring::WriteDDS(f), "u.dds");
    ASSERT_TRUE(r.header);
    EXPECT_EQ(pixel_format::getFormat(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000), r.desc.Format);
    ASSERT_TRUE(r.data);
    EXPECT_EQ("ABCDEFGHabcdefgh", face(*r.tex, 0));

    // Luminance: the red mask stands for all three.
    authoring::DDSFile l;
    l.pixelFormatFlags = 0x20000;
    l.masks[0] = 0xFF;
    l.data = pattern(16, 2);
    r = loadAll(dds(), authoring::WriteDDS(l), "l.dds");
    ASSERT_TRUE(r.data);
    EXPECT_EQ(EPF_L8, r.desc.Format);
    EXPECT_EQ(l.data, face(*r.tex, 0));
}

TEST(TextureContainerTest, DDSRefusals)
{
    testkit::ImageLogRecorder log;
    authoring::DDSFile base;
    base.pixelFormatFlags = 0x4;
    base.fourCC = "DXT1";
    base.data = pattern(8, 1);
    struct Case {
        const char* what;
        authoring::DDSFile file;
        const char* message;
        // Some faults show only when the data is read. For those the header must pass and the data
        // step must fail.
        bool headerPasses;
    };
    std::vector<Case> cases;
    {
        Case c{"fourcc", base, "loading d.dds: unknown FourCC -- ABCD", false};
        c.file.fourCC = "ABCD";
        cases.push_back(c);
    }
    {
        Case c{"faces", base, "loading d.dds: partial cube map not supported", false};
        // 0x7C00 has five of the six face bits set.
        c.file.caps2 = 0x200 | 0x7C00;
        cases.push_back(c);
    }
    {
        Case c{"chain", base, "loading d.dds: only complete mipmap chains are supported; expected 3, got 2", false};
        // The default size needs three levels, 4x4, 2x2 and 1x1, so two are not a full chain.
        c.file.caps |= 0x400000;
        c.file.mipMapCount = 2;
        cases.push_back(c);
    }
    {
        Case c{"masks", base,
               "loading d.dds: unknown pixel format (0x00000007, 0x00000000, 0x00000000, 0x00000000)", false};
        c.file.pixelFormatFlags = 0x40;
        c.file.masks[0] = 7;
        cases.push_back(c);
    }
    {
        Case c{"linear", base, "loading d.dds: level 0 size mismatch", true};
        c.file.flags |= 0x80000;
        // One 4x4 DXT1 block takes 8 bytes, so a stated 16 cannot be right. The size is compared
        // only in the data step.
        c.file.pitchOrLinearSize = 16;
        cases.push_back(c);
    }
    {
        Case c{"size", base, nullptr, false};
        c.file.headerSize = 120;
        cases.push_back(c);
    }
    {
        Case c{"pfsize", base, nullptr, false};
        c.file.pixelFormatSize = 24;
        cases.push_back(c);
    }
    {
        Case c{"pitch", base, "shorter than a row", false};
        c.file.pixelFormatFlags = 0x20000;
        c.file.masks[0] = 0xFF;
        c.file.flags |= 0x8;
        // A row of four one-byte pixels needs at least 4 bytes, so a pitch of 2 would make rows
        // overlap.
        c.file.pitchOrLinearSize = 2;
        cases.push_back(c);
    }
    {
        Case c{"truncated", base, "loading d.dds: read error", true};
        // Five of the block's 8 bytes remain. The header step does not notice, and the read in the
        // data step comes up short.
        c.file.data.resize(5);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        log.clear();
        Result r = loadAll(dds(), authoring::WriteDDS(c.file), "d.dds");
        EXPECT_EQ(c.headerPasses, r.header) << c.what;
        EXPECT_FALSE(r.data) << c.what;
        if (c.message)
            EXPECT_TRUE(log.contains(c.message, ELL_ERROR)) << c.what;
        else
            EXPECT_FALSE(log.hasError()) << c.what;
    }
}

TEST(TextureContainerTest, EveryTruncationFailsCleanly)
{
    testkit::ImageLogRecorder log;
    authoring::PVRFile p = rgbaMipPVR();
    authoring::PVRFile pw = p;
    pw.wrapped = true;
    authoring::ATCFile a;
    a.data = pattern(16, 3);
    authoring::KTXFile k;
    k.keyValue = "abcd";
    k.data = pattern(8, 4);
    authoring::DDSFile d;
    d.pixelFormatFlags = 0x4;
    d.fourCC = "DXT3";
    d.data = pattern(16, 5);
    struct Case {
        // One loader object serves all the cuts of its file, so a failed load must not upset the
        // next one.
        LoaderPtr loader;
        std::string bytes;
    } cases[] = {{pvr(), authoring::WritePVR(p)},
                 {pvr(), authoring::WritePVR(pw)},
                 {atc(), authoring::WriteATC(a)},
                 {etc(), authoring::WriteKTX(k)},
                 {dds(), authoring::WriteDDS(d)}};
    for (const Case& c : cases) {
        Result whole = loadAll(c.loader, c.bytes, "w");
        // The whole file must load first, or the loop below would pass for a file that is wrong
        // anyway.
        ASSERT_TRUE(whole.data);
        // Tries each length from empty to one byte short. Either step may refuse, but both must
        // not succeed, so the sample files must not end in bytes the loaders can do without.
        for (size_t n = 0; n < c.bytes.size(); ++n) {
            Result r = loadAll(c.loader, c.bytes.substr(0, n), "w");
            EXPECT_FALSE(r.header && r.data) << n;
        }
    }
}

}  // namespace test_TextureContainerTest
}  // namespace
