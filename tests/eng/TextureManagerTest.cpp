/*
 * Tests the texture manager against a test driver, with the textures supplied by creator functions
 * that the tests install. A request to the manager, by description, image or file, ends in the
 * installed creator, which returns a TestTexture whose Device bytes show what was uploaded.
 * Swapping the creator imitates a driver that fails uploads or substitutes a format. Messages are
 * checked through an ImageLogRecorder, which has to exist before the call whose log lines matter.
 * Much of the rest is about ownership: a texture stays registered until it is removed or swept,
 * and outside holders decide when that may happen.
 */
#include "eng/io/CMemoryReadFile.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/CZipWriter.h"
#include "eng/video/CTextureManager.h"
#include "support/ImageLogRecorder.h"
#include "support/TempDir.h"
#include "support/TestTexture.h"
#include "authoring/TextureFileWriter.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
namespace test_TextureManagerTest {

using namespace eng;
using namespace eng::video;
using testkit::TestTexture;

namespace {

boost::intrusive_ptr<ITexture> makeTestTexture(IVideoDriver* driver, const char* name, const STextureDesc& desc)
{
    // Passing false makes the pointer adopt the reference the new object starts with. Adding
    // another would leave a count that never falls to zero, and the removal tests depend on exact
    // counts.
    return boost::intrusive_ptr<ITexture>(new TestTexture(name, desc, driver), false);
}

// A driver texture whose uploads fail.
class NoUploadTexture : public TestTexture {
public:
    using TestTexture::TestTexture;
    // Reports failure and also sets the failed flag, so the manager sees an upload that did not
    // happen and the client data has to stay.
    bool bindImpl(bool) override
    {
        setStateFlag(ESF_UPLOAD_FAILED, true);
        return false;
    }
};

boost::intrusive_ptr<ITexture> makeNoUploadTexture(IVideoDriver* driver, const char* name, const STextureDesc& desc)
{
    return boost::intrusive_ptr<ITexture>(new NoUploadTexture(name, desc, driver), false);
}

// The driver is declared before the manager because the manager is built with its address, and
// members are destroyed in reverse order, so the manager goes first.
struct Fixture {
    testkit::VideoTestDriver driver;
    CTextureManager manager{&driver};
    Fixture() { manager.setTextureCreator(&makeTestTexture); }
};

// Each caller keeps the string in a local declared before the file, so the bytes outlive the
// reader whether or not it copies them.
boost::intrusive_ptr<io::IReadFile> memFile(const std::string& bytes, const char* name)
{
    return boost::intrusive_ptr<io::IReadFile>(new io::CMemoryReadFile(bytes.data(), (long)bytes.size(), name, false),
                                               false);
}

// Builds a 2 x 2 image with 16 bytes of data, 4 per pixel, which the loading test sees as
// EPF_R8G8B8A8. The readable characters make the uploaded bytes easy to compare.
std::string pvrBytes()
{
    authoring::PVRFile f;
    f.width = 2;
    f.height = 2;
    f.flags = 18;
    f.data = std::string("0123456789abcdef", 16);
    return authoring::WritePVR(f);
}

} // namespace

// With false as the last argument a taken name gets a suffix; with true the name is used exactly
// as given. The loops use true to occupy names quickly and push the sequence to its next carry.
TEST(TextureManagerTest, UniqueNamesFollowTheLetterSequence)
{
    Fixture fx;
    const STextureDesc d(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 1, 1);
    EXPECT_STREQ("t", fx.manager.addTexture("t", d, false)->getName());
    EXPECT_STREQ("tA", fx.manager.addTexture("t", d, false)->getName());
    EXPECT_STREQ("tB", fx.manager.addTexture("t", d, false)->getName());
    // tA and tB exist already, so filling tC to tZ uses up the single letters and the next free
    // name has two.
    for (char c = 'C'; c <= 'Z'; ++c)
        fx.manager.addTexture((std::string("t") + c).c_str(), d, true);
    EXPECT_STREQ("tAA", fx.manager.addTexture("t", d, false)->getName());
    // tAA was handed out just above, so the loop starts at tAB. Once tAZ is taken the expected
    // name is tBAA, not tBA: the carry changes the first letter and also lengthens the suffix.
    for (char c = 'B'; c <= 'Z'; ++c)
        fx.manager.addTexture((std::string("tA") + c).c_str(), d, true);
    EXPECT_STREQ("tBAA", fx.manager.addTexture("t", d, false)->getName());

    testkit::ImageLogRecorder log;
    // An exact request for a name in use returns the registered texture and logs this as
    // information, not as an error.
    boost::intrusive_ptr<ITexture> same = fx.manager.addTexture("t", d, true);
    EXPECT_EQ(fx.manager.findTexture("t"), same);
    EXPECT_TRUE(log.contains("adding texture t: name exists already", ELL_INFORMATION));
}

TEST(TextureManagerTest, PlaceHoldersAreMadeOnceAndSilently)
{
    Fixture fx;
    testkit::ImageLogRecorder log;
    ITexture* p = fx.manager.getPlaceHolder(EPH_TEXTURE_NOT_FOUND, ETT_CUBE_MAP);
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ("eng::texture-not-found-cube-map", p->getName());
    EXPECT_EQ(ETFT_NEAREST, p->getMinFilter());
    EXPECT_EQ(ETFT_NEAREST, p->getMagFilter());
    // A cube map has six faces, and each must hold its own client data.
    for (u32 f = 0; f < 6; ++f) {
        const u8* t = p->getClientLevelData(f, 0);
        ASSERT_NE(nullptr, t);
        // Compares the first four bytes with memcmp because one of them is zero, which would end a
        // string comparison early.
        EXPECT_EQ(0, std::memcmp(t, "\xFF\x00\x80\xFF", 4)) << f;
    }
    // The second request must give the same pointer, not merely an equal texture.
    EXPECT_EQ(p, fx.manager.getPlaceHolder(EPH_TEXTURE_NOT_FOUND, ETT_CUBE_MAP));
    ITexture* g = fx.manager.getPlaceHolder(EPH_TEXTURE_BIND_FAILED, ETT_2D);
    EXPECT_STREQ("eng::texture-bind-failed-2d", g->getName());
    EXPECT_EQ(0, std::memcmp(g->getClientLevelData(0, 0), "\x37\xD7\x37\xFF", 4));
    EXPECT_TRUE(log.lines.empty());
}

TEST(TextureManagerTest, RemoveOnlyWhatNobodyElseHolds)
{
    Fixture fx;
    boost::intrusive_ptr<ITexture> t =
        fx.manager.addTexture("held", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 2, 2), false);
    // Removal is refused while t holds a reference besides the manager's own.
    EXPECT_FALSE(fx.manager.removeTexture(t.get()));
    EXPECT_EQ(t, fx.manager.findTexture("held"));
    // The raw pointer stays valid after the reset because the manager still holds the texture. It
    // only names the texture and does not count as a holder.
    ITexture* raw = t.get();
    t.reset();
    EXPECT_TRUE(fx.manager.removeTexture(raw));
    EXPECT_FALSE(fx.manager.findTexture("held"));
}

TEST(TextureManagerTest, ReleaseRemovesWithTheLastHolder)
{
    Fixture fx;
    boost::intrusive_ptr<ITexture> view =
        fx.manager.addTexture("shared", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 2, 2), false);
    boost::intrusive_ptr<ITexture> other = view;
    // The caller's pointer is cleared in either case; the result only tells whether the texture
    // was removed. Here it is false because other still holds it.
    EXPECT_FALSE(fx.manager.releaseTexture(view));
    EXPECT_FALSE(view);
    EXPECT_EQ(other, fx.manager.findTexture("shared"));
    EXPECT_TRUE(fx.manager.releaseTexture(other));
    EXPECT_FALSE(other);
    EXPECT_FALSE(fx.manager.findTexture("shared"));
    // The pointer was emptied by the release before, so this also covers releasing null, which
    // returns false.
    EXPECT_FALSE(fx.manager.releaseTexture(other));

    // The other holder lets go without asking: the texture goes at the manager's next registration.
    view = fx.manager.addTexture("drawn", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 2, 2), false);
    other = view;
    EXPECT_FALSE(fx.manager.releaseTexture(view));
    other.reset();
    // Dropping the last outside reference does not notify the manager, so the name is still found
    // until the next addTexture sweeps it.
    EXPECT_TRUE(fx.manager.findTexture("drawn"));
    fx.manager.addTexture("next", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 2, 2), false);
    EXPECT_FALSE(fx.manager.findTexture("drawn"));
    // A texture removed by another way is forgotten: a new one of the name is not swept.
    view = fx.manager.addTexture("again", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 2, 2), false);
    other = view;
    EXPECT_FALSE(fx.manager.releaseTexture(view));
    other.reset();
    // At least one, not exactly one, because the texture named next has no outside holder either
    // and may go in the same call.
    EXPECT_GE(fx.manager.removeUnusedTextures(), 1);
    view = fx.manager.addTexture("again", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 2, 2), false);
    fx.manager.removeUnusedTextures();
    // If the earlier refused release were still remembered by name, the new texture could be taken
    // for the old one. The reference in view must keep it registered.
    EXPECT_EQ(view, fx.manager.findTexture("again"));
}

TEST(TextureManagerTest, AHolderWithoutADriverOnlyLetsGo)
{
    Fixture fx;
    boost::intrusive_ptr<ITexture> view =
        fx.manager.addTexture("kept", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 2, 2), false);
    // Without a driver there is no manager to ask, so the pointer is cleared, the result is false
    // and the texture stays registered.
    EXPECT_FALSE(eng::video::releaseTexture(nullptr, view));
    EXPECT_FALSE(view);
    EXPECT_TRUE(fx.manager.findTexture("kept"));
    boost::intrusive_ptr<ITexture> none;
    EXPECT_FALSE(eng::video::releaseTexture(nullptr, none));
}

TEST(TextureManagerTest, ColorKey)
{
    Fixture fx;
    testkit::ImageLogRecorder log;
    boost::intrusive_ptr<ITexture> rgb =
        fx.manager.addTexture("rgb", STextureDesc(ETT_2D, EPF_R5G6B5, ETL_LINEAR, 0, 2, 1), false);
    u8* p = (u8*)rgb->map(EBMA_LOCAL_WRITE);
    std::memcpy(p, "\x11\x22\x33\x44", 4);
    rgb->unmap();
    // A 16-bit format is refused with an error, and the four bytes written above must come through
    // unchanged.
    fx.manager.makeColorKeyTexture(rgb, SColor(0));
    EXPECT_TRUE(log.contains("Error: Unsupported texture color format for making color key channel.", ELL_ERROR));
    EXPECT_EQ(0, std::memcmp(rgb->getClientData(), "\x11\x22\x33\x44", 4));

    // A8R8G8B8: alpha first in memory.
    boost::intrusive_ptr<ITexture> argb =
        fx.manager.addTexture("argb", STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 3, 1), false);
    p = (u8*)argb->map(EBMA_LOCAL_WRITE);
    std::memcpy(p, "\x00\x10\x20\x30" "\x80\x01\x02\x03" "\x7F\x10\x20\x30", 12);
    argb->unmap();
    // The texel at (0,0) supplies the key, here colour 10 20 30. The third texel matches although
    // its alpha is 7F instead of 00, so alpha plays no part in the match. Matching texels become
    // all zero; the middle one keeps 01 02 03 and its alpha rises from 80 to FF.
    fx.manager.makeColorKeyTexture(argb, core::position2d<int>(0, 0));
    EXPECT_EQ(0, std::memcmp(argb->getClientData(), "\x00\x00\x00\x00" "\xFF\x01\x02\x03" "\x00\x00\x00\x00", 12));
}

TEST(TextureManagerTest, LoadsAndRegistersFiles)
{
    Fixture fx;
    testkit::ImageLogRecorder log;
    const std::string bytes = pvrBytes();
    boost::intrusive_ptr<io::IReadFile> f = memFile(bytes, "a.pvr");
    // With a null key the texture is registered under the file's own name, which the later lookups
    // rely on.
    boost::intrusive_ptr<ITexture> t = fx.manager.getTexture(f.get(), nullptr);
    ASSERT_TRUE(t);
    EXPECT_TRUE(log.contains("Loaded texture|a.pvr", ELL_INFORMATION));
    EXPECT_STREQ("a.pvr", t->getName());
    EXPECT_NE(0xFFFF, t->getTextureId());
    EXPECT_TRUE(t->isReady());
    const STextureProperties* props = fx.manager.getProperties(t.get());
    ASSERT_NE(nullptr, props);
    EXPECT_EQ(EPF_R8G8B8A8, props->SourceFormat);
    EXPECT_EQ("a.pvr", props->SourceFileName);
    // Default flags upload at once and drop the client copy.
    TestTexture* tt = static_cast<TestTexture*>(t.get());
    // The cast holds because the fixture's creator makes nothing but TestTexture objects.
    EXPECT_EQ(std::string("0123456789abcdef"), std::string(tt->Device.begin(), tt->Device.end()));
    EXPECT_EQ(nullptr, t->getClientData());
    // The same file object is passed again after it has been read; the match is made by name, so
    // its read position does not matter.
    EXPECT_EQ(t, fx.manager.getTexture(f.get(), nullptr));

    // Losing the driver objects.
    fx.manager.clearDriverSpecificResources();
    EXPECT_EQ(1, tt->Unbinds);

    log.clear();
    std::string bad = bytes;
    bad[44] = 'X'; // tag
    // Keeps the first 52 bytes, including the changed byte 44, and adds 8 zeros, giving 60 bytes
    // with no pixel data from the original.
    bad = bad.substr(0, 52) + std::string(8, '\0');
    boost::intrusive_ptr<io::IReadFile> b = memFile(bad, "b.pvr");
    EXPECT_FALSE(fx.manager.getTexture(b.get(), nullptr));
    EXPECT_TRUE(log.contains("loading b.pvr: corrupt header", ELL_ERROR));
    EXPECT_TRUE(log.contains("Could not load texture|b.pvr", ELL_ERROR));
    // A failed load must not leave a half-made texture under the name, or a later request would
    // find it.
    EXPECT_FALSE(fx.manager.findTexture("b.pvr"));
}

TEST(TextureManagerTest, ZipWrappedTextureLoadsItsEntry)
{
    Fixture fx;
    boost::intrusive_ptr<io::CMemoryWriteFile> out(new io::CMemoryWriteFile(), false);
    {
        // The inner scope destroys the writer before the buffer is read, so anything it writes on
        // closing is included in the bytes.
        io::CZipWriter zip(out.get());
        const std::string pvr = pvrBytes();
        ASSERT_TRUE(zip.addNewFile("z.pvr", pvr.data(), pvr.size()));
    }
    const std::string bytes((const char*)out->getBuffer(), out->getBufferSize());
    // The outer file has the same name as its entry, so only the content shows that it is an
    // archive.
    boost::intrusive_ptr<io::IReadFile> f = memFile(bytes, "z.pvr");
    boost::intrusive_ptr<ITexture> t = fx.manager.getTexture(f.get(), nullptr);
    ASSERT_TRUE(t);
    TestTexture* tt = static_cast<TestTexture*>(t.get());
    EXPECT_EQ(std::string("0123456789abcdef"), std::string(tt->Device.begin(), tt->Device.end()));
}

TEST(TextureManagerTest, TexturesFromImages)
{
    Fixture fx;
    u8 pixels[16];
    for (int i = 0; i < 16; ++i)
        pixels[i] = (u8)(i * 3);
    boost::intrusive_ptr<CImage> img =
        fx.manager.createImageFromData(EPF_R8G8B8A8, core::dimension2d<int>(2, 2), pixels, true, false);
    boost::intrusive_ptr<ITexture> t = fx.manager.addTexture("img", img, false);
    ASSERT_TRUE(t);
    TestTexture* tt = static_cast<TestTexture*>(t.get());
    ASSERT_EQ(16u, tt->Device.size());
    EXPECT_EQ(0, std::memcmp(tt->Device.data(), pixels, 16));

    // Another format converts, with a warning.
    testkit::ImageLogRecorder log;
    // By default the client copy is dropped after the upload, and the getClientData comparison
    // below needs it.
    fx.manager.setFlags(fx.manager.getFlags() | CTextureManager::ETMF_KEEP_CLIENT_COPIES);
    boost::intrusive_ptr<CImage> rgb =
        fx.manager.createImageFromData(EPF_R8G8B8, core::dimension2d<int>(1, 1), pixels, true, false);
    // The warning looked for concerns the layout argument: ETL_SWIZZLED is ignored and the texture
    // keeps the image's own format.
    boost::intrusive_ptr<ITexture> c = fx.manager.addTexture("rgb", rgb, false, ETL_SWIZZLED);
    ASSERT_TRUE(c);
    EXPECT_TRUE(log.contains("ignoring layout override", ELL_WARNING));
    EXPECT_EQ(EPF_R8G8B8, c->getPixelFormat());
    EXPECT_EQ(0, std::memcmp(c->getClientData(), pixels, 3));
}

TEST(TextureManagerTest, BorrowedImageMemoryIsCopiedWhenTheUploadKeepsIt)
{
    Fixture fx;
    fx.manager.setTextureCreator(&makeNoUploadTexture);
    u8* pixels = new u8[16];
    for (int i = 0; i < 16; ++i)
        pixels[i] = (u8)(100 + i);
    // The array comes from new[] and the test never deletes it; the last argument, false for the
    // stack arrays elsewhere, hands it to the image.
    boost::intrusive_ptr<CImage> img =
        fx.manager.createImageFromData(EPF_R8G8B8A8, core::dimension2d<int>(2, 2), pixels, true, true);
    boost::intrusive_ptr<ITexture> t = fx.manager.addTexture("kept", img, false);
    ASSERT_TRUE(t);
    // Dropping the image ends its claim on the pixels. Since the failed upload leaves the texture
    // dependent on client data, the values 100 to 115 must now come from a copy of its own.
    img.reset();
    ASSERT_NE(nullptr, t->getClientData());
    const u8* data = (const u8*)t->getClientData();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(100 + i, data[i]);
}

TEST(TextureManagerTest, FilesAreFoundByNameOnce)
{
    Fixture fx;
    testkit::TempDir dir;
    const std::string path = dir.file("f.pvr");
    ASSERT_TRUE(authoring::WriteFileBytes(path, pvrBytes()));
    fx.manager.setFileSystem(boost::intrusive_ptr<io::IFileSystem>(io::createFileSystem(), false));
    testkit::ImageLogRecorder log;
    boost::intrusive_ptr<ITexture> a = fx.manager.getTexture(path.c_str());
    ASSERT_TRUE(a);
    EXPECT_STREQ(path.c_str(), a->getName());
    // Cleared so that the empty-log check covers the second request alone.
    log.clear();
    EXPECT_EQ(a, fx.manager.getTexture(path.c_str()));
    EXPECT_TRUE(log.lines.empty()); // nothing opened or loaded again
    // Under another key the same file is another texture.
    boost::intrusive_ptr<ITexture> b = fx.manager.getTexture(path.c_str(), "other");
    ASSERT_TRUE(b);
    EXPECT_NE(a, b);
    EXPECT_STREQ("other", b->getName());

    EXPECT_FALSE(fx.manager.getTexture(dir.file("missing.pvr").c_str()));
    EXPECT_TRUE(log.contains("Could not find texture file", ELL_ERROR));
    // A missing image is only a warning, while a missing texture file is an error.
    EXPECT_FALSE(fx.manager.createImageFromFile(dir.file("missing.png").c_str()));
    EXPECT_TRUE(log.contains("Could not open file of image", ELL_WARNING));
    // A file no loader claims by content is handed to the KTX loader by name and refused.
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("x.dat"), std::string(80, 'q')));
    log.clear();
    EXPECT_FALSE(fx.manager.getTexture(dir.file("x.dat").c_str()));
    EXPECT_TRUE(log.contains("corrupt header", ELL_ERROR));
}

// A driver that has no A8R8G8B8 makes such textures as R8G8B8A8.
boost::intrusive_ptr<ITexture> makeRgbaTexture(IVideoDriver* driver, const char* name, const STextureDesc& desc)
{
    STextureDesc rgba = desc;
    // Both formats take four bytes per pixel and differ in channel order, so the image data cannot
    // be uploaded unchanged.
    if (rgba.Format == EPF_A8R8G8B8)
        rgba.Format = EPF_R8G8B8A8;
    return boost::intrusive_ptr<ITexture>(new TestTexture(name, rgba, driver), false);
}

// Every movie bitmap is converted the same way: the slow path is told once per pair of formats.
TEST(TextureManagerTest, ASlowConversionIsToldOncePerPairOfFormats)
{
    Fixture fx;
    fx.manager.setTextureCreator(&makeRgbaTexture);
    testkit::ImageLogRecorder log;
    // Three different names make three separate textures, so each pass really converts instead of
    // finding an earlier result.
    for (const char* name : {"a", "b", "c"}) {
        boost::intrusive_ptr<CImage> image = fx.manager.createImage(EPF_A8R8G8B8, core::dimension2d<int>(2, 2));
        ASSERT_TRUE(image);
        ASSERT_TRUE(fx.manager.addTexture(name, image, false));
    }
    size_t told = 0;
    // Each comparison adds 0 or 1, so told counts the matching lines: one for three conversions,
    // and the check below ties it to texture a, the first.
    for (const std::string& line : log.lines)
        told += line.find("slow path pixel format conversion from A8R8G8B8 to R8G8B8A8") != std::string::npos;
    EXPECT_EQ(1u, told);
    EXPECT_TRUE(log.contains("adding texture a: slow path", ELL_WARNING));
}

// Lives outside the test so that the reporter lambda can reach it without a capture.
std::vector<std::string> s_missingImages;

// A picture shown every frame is asked for every frame: a missing one is one warning and one
// report per file, however often it is asked for.
TEST(TextureManagerTest, AMissingImageIsLoggedAndReportedOncePerFile)
{
    Fixture fx;
    testkit::TempDir dir;
    fx.manager.setFileSystem(boost::intrusive_ptr<io::IFileSystem>(io::createFileSystem(), false));
    // The list outlasts a single run of the test, so entries from a repeated run have to go first.
    s_missingImages.clear();
    CTextureManager::setMissingImageReporter([](const char* name) { s_missingImages.push_back(name); });
    testkit::ImageLogRecorder log;
    const std::string a = dir.file("a.png"), b = dir.file("b.png");
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(fx.manager.createImageFromFile(a.c_str()));
        EXPECT_FALSE(fx.manager.createImageFromFile(b.c_str()));
    }
    // The reporter is set on the class, not on one manager, so it is taken away before the second
    // manager runs and before other tests.
    CTextureManager::setMissingImageReporter(nullptr);
    // Six requests, three for each file, must leave exactly two lines in order of first request.
    // Comparing whole lists also rules out any other message.
    EXPECT_EQ((std::vector<std::string>{"Could not open file of image|" + a, "Could not open file of image|" + b}),
              log.lines);
    EXPECT_EQ((std::vector<std::string>{a, b}), s_missingImages);
    // Another manager (the next run's driver) tells of it again.
    Fixture next;
    next.manager.setFileSystem(boost::intrusive_ptr<io::IFileSystem>(io::createFileSystem(), false));
    log.clear();
    EXPECT_FALSE(next.manager.createImageFromFile(a.c_str()));
    // The memory of what was reported belongs to each manager, so a fresh one logs the same file
    // again, once.
    EXPECT_EQ(1u, log.lines.size());
}

}  // namespace test_TextureManagerTest
}  // namespace
