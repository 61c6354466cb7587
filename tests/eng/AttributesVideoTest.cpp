/*
 * Checks how texture and light attributes turn into text and XML and back. Each test runs on a
 * null driver over a stub device, and the textures registered with that driver's manager are what
 * reference text such as "sand;sand" is resolved against. Lists go through WriteXml to bytes and
 * through ReadXml into a second list, while Units decodes the same bytes so the markup can be
 * compared. Reference counts show when an attribute holds or releases its object.
 */
#include "eng/io/CAttributes.h"
#include "eng/io/CAttributesXML.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/CXMLWriter.h"
#include "eng/io/IReadFile.h"
#include "eng/io/TextureReference.h"
#include "eng/video/CLight.h"
#include "eng/video/CNullDriver.h"
#include "eng/video/CTextureManager.h"
#include "support/StubDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace test_AttributesVideoTest {

using namespace eng;
using namespace eng::io;
using namespace eng::video;

static_assert(ENG_ATTRIBUTES_VIDEO, "texture and light attributes are built");

namespace {

SCreationParameters Params()
{
    SCreationParameters p;
    p.windowSize[0] = 64;
    p.windowSize[1] = 64;
    return p;
}

const STextureDesc kDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 4, 4);

struct AttributesVideoTest : ::testing::Test {
    // Passing false makes the pointer take over the reference from creation instead of adding one.
    // The driver is declared after the device it is created from, so it is released first on
    // teardown.
    boost::intrusive_ptr<testkit::StubDevice> device{new testkit::StubDevice(Params()), false};
    boost::intrusive_ptr<CNullDriver> driver{createNullDriver(device.get()), false};

    CTextureManager* manager() { return driver->getTextureManager(); }
    boost::intrusive_ptr<ITexture> add(const char* name) { return manager()->addTexture(name, kDesc, false); }
};

std::string WriteXml(IAttributes* list)
{
    CMemoryWriteFile* file = new CMemoryWriteFile();
    CXMLWriter* writer = new CXMLWriter(file);
    {
        // The attribute writer must go out of scope before the XML writer under it is dropped.
        CXMLAttributesWriter w(writer, true);
        EXPECT_TRUE(w.write(list));
    }
    writer->drop();
    // Copied with an explicit size because UTF-32 bytes contain zeros, and before the file that
    // holds the buffer is dropped.
    std::string bytes((const char*)file->getBuffer(), file->getBufferSize());
    file->drop();
    return bytes;
}

// Each object is dropped as soon as the next one is built on it, so the file lives on through the
// XML reader, and that reader through the attribute reader.
bool ReadXml(const std::string& bytes, IAttributes* out)
{
    IReadFile* in = createMemoryReadFile(bytes.data(), (long)bytes.size(), "attr.xml", false);
    IXMLReader* r = createIXMLReader(in);
    in->drop();
    EXPECT_NE(r, nullptr);
    // EXPECT_NE records the failure but carries on, so a null reader has to be turned away here.
    if (!r)
        return false;
    CXMLAttributesReader reader(r, false);
    r->drop();
    return reader.read(out);
}

// The writer's UTF-32LE output as wide text.
std::wstring Units(const std::string& b)
{
    std::wstring out;
    // Four bytes make one character, lowest first: 3C 00 00 00 becomes '<'. The condition leaves
    // out an incomplete last group, and the u8 cast keeps a byte such as 0xE9 from being
    // sign-extended over the higher bits.
    for (size_t i = 0; i + 3 < b.size(); i += 4)
        out.push_back((wchar_t)((uint32_t)(u8)b[i] | ((uint32_t)(u8)b[i + 1] << 8) | ((uint32_t)(u8)b[i + 2] << 16) |
                                ((uint32_t)(u8)b[i + 3] << 24)));
    return out;
}

} // namespace

TEST_F(AttributesVideoTest, ReferenceTextNamesTheManagerEntryOfTheIdThenTheTexture)
{
    boost::intrusive_ptr<ITexture> a = add("a");
    ASSERT_TRUE(a);
    // Created by the driver directly rather than through the manager, so its id can be pointed at
    // another texture's entry.
    boost::intrusive_ptr<ITexture> loose = driver->createTextureImpl("tex/a.png", kDesc);
    ASSERT_TRUE(loose);

    EXPECT_EQ(toString(a, driver.get()), "a;a");

    struct Case {
        u16 id;
        const char* text;
    } cases[] = {
        {a->getTextureId(), "a;tex/a.png"},
        {(u16)(a->getTextureId() + 100), "<null>;tex/a.png"},
        {0xFFFF, "<null>;tex/a.png"},
    };
    // The first half of the text follows the id, while the second stays the texture's own name.
    // With a's id the manager supplies "a"; an id 100 higher, or 0xFFFF, has no entry and yields
    // the null marker.
    for (const Case& c : cases) {
        loose->setTextureId(c.id);
        EXPECT_EQ(toString(loose, driver.get()), c.text) << c.id;
    }

    // A freed entry has no name any more.
    ITexture* b = add("b").get(); // held by the manager only, so it can be removed
    ASSERT_NE(b, nullptr);
    // Saved before the removal, which can free b and leave the pointer dangling.
    const u16 bId = b->getTextureId();
    ASSERT_TRUE(manager()->removeTexture(b));
    loose->setTextureId(bId);
    EXPECT_EQ(toString(loose, driver.get()), "<null>;tex/a.png");

    // Without a texture or without a driver the text is empty, not the null marker.
    EXPECT_EQ(toString(nullptr, driver.get()), "");
    EXPECT_EQ(toString(a, nullptr), "");
}

TEST_F(AttributesVideoTest, ReferenceTextResolvesByKeyAndMissingNamesGiveNull)
{
    boost::intrusive_ptr<ITexture> a = add("stone");
    ASSERT_TRUE(a);
    // The pointers are compared, so the lookup has to return the registered object itself and not
    // an equal copy.
    EXPECT_EQ(fromString(toString(a, driver.get()), driver.get()), a);
    // The key (after ';') is what is looked up; the file name is only opened when it is missing.
    EXPECT_EQ(fromString("whatever.png;stone", driver.get()), a);
    // Without ';' the whole text is both file name and key.
    EXPECT_EQ(fromString("stone", driver.get()), a);

    EXPECT_FALSE(fromString("missing.png;missing", driver.get()));
    EXPECT_FALSE(fromString("missing", driver.get()));
    EXPECT_FALSE(fromString("", driver.get()));
    EXPECT_FALSE(fromString("stone", nullptr));
    // A failed lookup registers nothing.
    EXPECT_FALSE(manager()->findTexture("missing"));
}

TEST_F(AttributesVideoTest, TextureAttributeRoundTripsThroughText)
{
    boost::intrusive_ptr<ITexture> a = add("sand");
    CAttributes list(driver.get());
    list.addTexture("t", a, false);
    ASSERT_EQ(list.getAttributeCount(), 1u);
    EXPECT_EQ(list.getTexture("t"), a);
    EXPECT_EQ(list.getString("t"), "sand;sand");
    EXPECT_EQ(list.getStringW("t"), L"sand;sand");
    EXPECT_TRUE(list.getBool("t"));

    list.addStringAsTexture("u", L"sand;sand", false);
    EXPECT_EQ(list.getTexture("u"), a);

    // A missing name and empty text leave the attribute without a texture.
    list.addStringAsTexture("v", L"nowhere;nowhere", false);
    EXPECT_FALSE(list.getTexture("v"));
    EXPECT_EQ(list.getString("v"), "");
    EXPECT_EQ(list.getStringW("v"), L"");
    EXPECT_FALSE(list.getBool("v"));
    // Assigning empty text to an attribute that already holds a texture clears it.
    list.setAttribute("u", "");
    EXPECT_FALSE(list.getTexture("u"));

    // The attribute holds its own reference.
    const u32 before = a->getReferenceCount();
    // Attribute "u" was cleared above, so "t" is the only attribute still holding the texture and
    // emptying it lowers the count by exactly one.
    list.setAttribute("t", boost::intrusive_ptr<ITexture>());
    EXPECT_EQ(a->getReferenceCount(), before - 1);
}

TEST_F(AttributesVideoTest, TextureAttributeRoundTripsThroughXml)
{
    boost::intrusive_ptr<ITexture> a = add("coral");
    boost::intrusive_ptr<ITexture> b = add("kelp");
    CAttributes out(driver.get());
    out.addTexture("first", a, false);
    // An empty texture between two real ones shows that it is still written and read as an entry
    // of its own, keeping the count at three.
    out.addTexture("none", boost::intrusive_ptr<ITexture>(), false);
    out.addTexture("second", b, false);
    const std::string bytes = WriteXml(&out);
    const std::wstring text = Units(bytes);
    EXPECT_NE(text.find(L"<texture name=\"first\" value=\"coral;coral\" />"), std::wstring::npos) << text.size();

    CAttributes in(driver.get());
    ASSERT_TRUE(ReadXml(bytes, &in));
    ASSERT_EQ(in.getAttributeCount(), 3u);
    EXPECT_EQ(in.getTexture("first"), a);
    EXPECT_FALSE(in.getTexture("none"));
    EXPECT_EQ(in.getTexture("second"), b);
    EXPECT_EQ(in.getAttributeType("second"), EAT_TEXTURE);

    // Without a driver the reference cannot be resolved.
    CAttributes blind(nullptr);
    // Reading still succeeds and the attribute keeps its texture type; only the value stays empty.
    ASSERT_TRUE(ReadXml(bytes, &blind));
    EXPECT_EQ(blind.getAttributeType("first"), EAT_TEXTURE);
    EXPECT_FALSE(blind.getTexture("first"));
}

TEST_F(AttributesVideoTest, LightAttributeKeepsItsLightAndIgnoresText)
{
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    ASSERT_TRUE(light);
    const u32 before = light->getReferenceCount();
    {
        CAttributes list(driver.get());
        list.addLight("l", light, false);
        list.addLight("empty", boost::intrusive_ptr<CLight>(), false);
        EXPECT_EQ(light->getReferenceCount(), before + 1);
        EXPECT_EQ(list.getLight("l"), light);
        EXPECT_EQ(list.getString("l"), "light");
        EXPECT_EQ(list.getStringW("l"), L"light");
        EXPECT_TRUE(list.getBool("l"));
        EXPECT_EQ(list.getString("empty"), "");
        EXPECT_FALSE(list.getBool("empty"));
        EXPECT_EQ(list.getAttributeType("l"), EAT_LIGHT);

        // A light has no text form to parse, so assigning text leaves the held light in place.
        list.setAttribute("l", "something");
        EXPECT_EQ(list.getLight("l"), light);

        const std::wstring text = Units(WriteXml(&list));
        EXPECT_NE(text.find(L"<light name=\"l\" value=\"light\" />"), std::wstring::npos);

        boost::intrusive_ptr<CLight> other = CLight::allocate();
        // Replacing the light releases the list's reference to the old one, which brings its count
        // back to the starting value.
        list.setAttribute("l", other);
        EXPECT_EQ(list.getLight("l"), other);
        EXPECT_EQ(light->getReferenceCount(), before);
        list.setAttribute("l", light);
        // Setting a name that is not in the list adds it, so "l" and "new" each hold a reference
        // and the count is two above the start.
        list.setAttribute("new", light);
        EXPECT_EQ(list.getLight("new"), light);
        EXPECT_EQ(light->getReferenceCount(), before + 2);
    }
    // The inner block has destroyed the list, and with it both references.
    EXPECT_EQ(light->getReferenceCount(), before);
}

}  // namespace test_AttributesVideoTest
}  // namespace
