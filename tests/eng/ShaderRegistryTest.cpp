/*
 * Checks how a shader registry names, numbers, shares and drops its shaders, and how it builds the
 * names of shader code. A typical test initialises a manager with a stub driver, creates shaders
 * through it, and compares what the manager and the shaders answer. The registry's own reference
 * does not count as use, so the pointers a test holds decide what removal may take. Where both
 * exist, the driver is declared before the manager and so outlives it. The last two tests turn the
 * usual lifetimes round and let a shader outlive its registry, then its driver.
 */
#include "eng/IDevice.h"
#include "eng/io/CAttributes.h"
#include "eng/io/CFileSystem.h"
#include "eng/video/CNullDriver.h"
#include "eng/video/CNullShader.h"
#include "eng/video/IShaderManager.h"
#include "eng/core/ProcessBuffer.h"
#include "support/MaterialTestSupport.h"
#include "support/StubDevice.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
namespace test_ShaderRegistryTest {

using namespace eng;
using namespace eng::video;
using testkit::ParamSpec;
using testkit::TableShader;
using testkit::TableShaderManager;

namespace {

// Raises the caller's counter once on construction and keeps no pointer to it, so a baker may
// outlive the manager that owns the counter.
class CountingBaker : public IBatchBaker {
public:
    explicit CountingBaker(int* made) { ++*made; }
};

class BakingManager : public TableShaderManager {
public:
    // Makes a new baker on each call, so Made tells how often the cache had to ask for one. The
    // false adopts the reference a new object already has; adding another would leak the baker.
    boost::intrusive_ptr<IBatchBaker> createBatchBaker(const IShader*) const override
    {
        return boost::intrusive_ptr<IBatchBaker>(new CountingBaker(&Made), false);
    }
    // Mutable because the override that raises it is const.
    mutable int Made = 0;
};

// Two parameters share one type with a texture between them, so the second colour is match 1 of
// its type but has parameter id 2. The lookup test relies on that difference.
const std::vector<ParamSpec> TwoColours = {
    {"shaderRegColorA", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 255, 1},
    {"shaderRegTex0", ESPT_TEXTURE, ESPVT_SAMPLER2D, 0, 1},
    {"shaderRegColorB", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 255, 1},
};

} // namespace

TEST(ShaderRegistryTest, CreateByNameSharesAndIdsMatchRegistry)
{
    testkit::VideoTestDriver driver;
    TableShaderManager m;
    m.init(&driver, true);
    boost::intrusive_ptr<IShader> a = m.createShader("A", TwoColours);
    // The name alone decides: the empty parameter list is ignored because "A" exists. Three calls
    // therefore leave Created at 2.
    boost::intrusive_ptr<IShader> again = m.createShader("A", {});
    boost::intrusive_ptr<IShader> b = m.createShader("B", {});
    EXPECT_EQ(a, again);
    EXPECT_EQ(m.Created, 2);
    EXPECT_EQ(a->getID(), m.getId("A"));
    EXPECT_EQ(b->getID(), m.getId("B"));
    EXPECT_NE(a->getID(), b->getID());
    EXPECT_EQ(m.getShader(a->getID()), a);
    EXPECT_EQ(m.getShader("B"), b);
    // 0xFFFF is the answer for a name that is not registered, so it can never serve as a real id.
    EXPECT_EQ(m.getId("C"), 0xFFFF);
    // A second registration under a taken name keeps the first shader.
    boost::intrusive_ptr<IShader> other(new TableShader(9, "A", &driver, {}), false);
    EXPECT_FALSE(m.addShader(other));
    EXPECT_EQ(m.getShader("A"), a);
    // Registered again under a name the registry copies.
    std::string alias = "alias";
    EXPECT_TRUE(m.addShader(alias.c_str(), b));
    // Overwrites the characters whose address was passed in. A registry that had kept the pointer
    // would now find "xxxxx" and lose "alias".
    alias = "xxxxx";
    EXPECT_EQ(m.getShader("alias"), b);
}

TEST(ShaderRegistryTest, ParameterLookupByNameAndType)
{
    testkit::VideoTestDriver driver;
    TableShaderManager m;
    m.init(&driver, false);
    boost::intrusive_ptr<IShader> s = m.createShader("P", TwoColours, {{"shaderRegFrag", ESPT_ALPHA_REF, ESPVT_FLOAT, 255, 1}});
    // Ids are positions within one stage's list, which is why the fragment parameter below also
    // has id 0.
    EXPECT_EQ(s->getParameterID("shaderRegColorA", ESS_VERTEX), 0);
    EXPECT_EQ(s->getParameterID("shaderRegColorB", ESS_VERTEX), 2);
    // By name, a third argument of 1 finds nothing in this table, while by type the same argument
    // selects the second match.
    EXPECT_EQ(s->getParameterID("shaderRegColorA", ESS_VERTEX, 1), 0xFFFF);
    EXPECT_EQ(s->getParameterID("shaderRegFrag", ESS_VERTEX), 0xFFFF);
    EXPECT_EQ(s->getParameterID("shaderRegFrag", ESS_FRAGMENT), 0);
    // A name nobody interned answers at once and stays uninterned.
    const char* fresh = "shaderRegNeverInternedName";
    EXPECT_EQ(s->getParameterID(fresh, ESS_VERTEX), 0xFFFF);
    // The false keeps this check from interning the name itself, which would spoil the result.
    EXPECT_EQ(core::SSharedString::SData::get(fresh, false), nullptr);
    EXPECT_EQ(s->getParameterID(ESPT_DIFFUSE_COLOR, ESS_VERTEX), 0);
    // Counts matches of the type, not parameters: match 0 is id 0, the texture at id 1 is passed
    // over, and match 1 is id 2. Indices 3 and 200 lie past the two matches and give 0xFFFF.
    EXPECT_EQ(s->getParameterID(ESPT_DIFFUSE_COLOR, ESS_VERTEX, 1), 2);
    EXPECT_EQ(s->getParameterID(ESPT_DIFFUSE_COLOR, ESS_VERTEX, 3), 0xFFFF);
    EXPECT_EQ(s->getParameterID(ESPT_DIFFUSE_COLOR, ESS_VERTEX, 200), 0xFFFF);
    EXPECT_EQ(s->getParameterID(ESPT_ALPHA_REF, ESS_FRAGMENT), 0);
    // A stage value out of range must be answered like a missing parameter, not used as an index.
    EXPECT_EQ(s->getParameterID(ESPT_ALPHA_REF, (E_SHADER_STAGE)7), 0xFFFF);
}

TEST(ShaderRegistryTest, RemoveUnusedKeepsHeldShadersAndReusesIds)
{
    testkit::VideoTestDriver driver;
    TableShaderManager m;
    m.init(&driver, false);
    boost::intrusive_ptr<IShader> held = m.createShader("held", {});
    // The returned pointer is a temporary that dies with this statement, so only the registry
    // still refers to "free". The id is copied out first because it is needed after the removal.
    const u16 freeId = m.createShader("free", {})->getID();
    m.createShader("free2", {});
    // "free" and "free2" go; "held" stays because the local pointer still refers to it.
    EXPECT_EQ(m.removeUnusedShaders(), 2);
    EXPECT_EQ(m.getShaderCount(), 1);
    EXPECT_EQ(m.getId("free"), 0xFFFF);
    EXPECT_EQ(m.getShader("held"), held);
    // The freed id goes to the next new shader.
    EXPECT_EQ(m.createShader("next", {})->getID(), freeId);
    // Takes away "next", whose temporary pointer is gone, so that the 1 counted below can only be
    // "held".
    m.removeUnusedShaders();
    held.reset();
    EXPECT_EQ(m.removeUnusedShaders(), 1);
    EXPECT_EQ(m.getShaderCount(), 0);
}

TEST(ShaderRegistryTest, BatchBakerCachedPerShaderUntilRemoved)
{
    testkit::VideoTestDriver driver;
    BakingManager m;
    m.init(&driver, false);
    boost::intrusive_ptr<IShader> s = m.createShader("baked", {});
    boost::intrusive_ptr<IBatchBaker> first = s->getBatchBaker();
    ASSERT_TRUE(first);
    EXPECT_EQ(s->getBatchBaker(), first);
    // The shader and the manager answer from the same cache, so asking by id makes no further
    // baker.
    EXPECT_EQ(m.getBatchBaker(s->getID()), first);
    EXPECT_EQ(m.Made, 1);
    s->removeBatchBaker();
    boost::intrusive_ptr<IBatchBaker> second = s->getBatchBaker();
    // The first pointer is still held here, so the new baker cannot have been given the same
    // address by chance.
    EXPECT_NE(second, first);
    EXPECT_EQ(m.Made, 2);
    // Ids without a shader give a null pointer, and so does the 0xFFFF that a failed lookup
    // returns.
    EXPECT_FALSE(m.getBatchBaker(500));
    EXPECT_FALSE(m.getBatchBaker(0xFFFF));
}

TEST(ShaderRegistryTest, ClearDriverSpecificResourcesReachesEveryShader)
{
    testkit::VideoTestDriver driver;
    TableShaderManager m;
    m.init(&driver, false);
    boost::intrusive_ptr<IShader> a = m.createShader("a", {});
    boost::intrusive_ptr<IShader> b = m.createShader("b", {});
    m.clearDriverSpecificResources();
    // The cast relies on this manager making its shaders as TableShader objects.
    EXPECT_EQ(static_cast<TableShader*>(a.get())->Releases, 1);
    EXPECT_EQ(static_cast<TableShader*>(b.get())->Releases, 1);
    // Only driver resources are released; both shaders stay registered.
    EXPECT_EQ(m.getShaderCount(), 2);
}

TEST(ShaderRegistryTest, SearchPathsKeepOrderWithoutDuplicates)
{
    TableShaderManager m;
    // The base directory is "." as long as init() has not run.
    EXPECT_EQ(m.getBaseDirectory(), ".");
    m.addShaderSearchPath("b", false);
    m.addShaderSearchPath("a", true);
    m.addShaderSearchPath("c", false);
    // The list grows from b to a, b and then a, b, c. Adding b again at the front changes nothing:
    // a known path keeps its place. The null path after it is ignored.
    m.addShaderSearchPath("b", true);
    m.addShaderSearchPath(nullptr, true);
    const std::vector<std::string> expected = {"a", "b", "c"};
    EXPECT_EQ(m.getSearchPaths(), expected);
}

TEST(ShaderRegistryTest, DestroyedShaderTellsItsDriver)
{
    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<IShader> s(new TableShader(0, "x", &driver, {}), false);
    // The driver remembers the shader without keeping it alive. The reset below is the last
    // release, and the dying shader has to clear this entry or the driver would be left with a
    // dangling pointer.
    driver.setCommitted(nullptr, 0, s.get());
    s.reset();
    EXPECT_EQ(driver.getCommittedShader(), nullptr);
}

TEST(ShaderRegistryTest, AttributesRoundTripIntoAShaderOfTheSameShape)
{
    testkit::VideoTestDriver driver;
    const std::vector<ParamSpec> v = {{"shaderRegMvp", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT4X4, 255, 1},
                                      {"shaderRegLight", ESPT_LIGHT_POSITION, ESPVT_FLOAT4, 2, 1}};
    const std::vector<ParamSpec> f = {{"shaderRegTexture", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1, 1}};
    TableShader written(3, "written", &driver, v, f);
    written.setAttributes({{"Position", EVA_POSITION}, {"Normal", EVA_NORMAL}});
    // Held by a raw pointer, so the drop() at the end of the test is needed to free it.
    io::CAttributes* attrs = new io::CAttributes(nullptr);
    written.serializeAttributes(attrs);

    // Same names and sizes; other types, sub ids and attribute numbers.
    const std::vector<ParamSpec> v2 = {{"shaderRegMvp", ESPT_CONSTANT, ESPVT_FLOAT4X4, 9, 1},
                                       {"shaderRegLight", ESPT_CONSTANT, ESPVT_FLOAT4, 9, 1}};
    const std::vector<ParamSpec> f2 = {{"shaderRegTexture", ESPT_CONSTANT, ESPVT_SAMPLER2D, 9, 1}};
    TableShader read(4, "other", &driver, v2, f2);
    // Both inputs start as EVA_COLOR1, so the right mask and attributes can only come from
    // reading.
    read.setAttributes({{"Position", EVA_COLOR1}, {"Normal", EVA_COLOR1}});
    // Emptied and written again, so the values read below come from this second writing alone.
    attrs->clear();
    written.serializeAttributes(attrs);
    read.deserializeAttributes(attrs);
    EXPECT_STREQ(read.getName(), "written");
    EXPECT_EQ(read.getVertexAttributeMask(), written.getVertexAttributeMask());
    EXPECT_EQ(read.getVertexAttributes()[0].Attribute, EVA_POSITION);
    EXPECT_EQ(read.getVertexAttributes()[1].Attribute, EVA_NORMAL);
    for (u32 s = 0; s < 2; ++s)
        for (u16 i = 0; i < written.getParameterCount((E_SHADER_STAGE)s); ++i) {
            EXPECT_EQ(read.getParameterDef(i, (E_SHADER_STAGE)s)->Type,
                      written.getParameterDef(i, (E_SHADER_STAGE)s)->Type);
            EXPECT_EQ(read.getParameterDef(i, (E_SHADER_STAGE)s)->SubId,
                      written.getParameterDef(i, (E_SHADER_STAGE)s)->SubId);
        }
    attrs->drop();
}

namespace {
class CodeManager : public ICodeShaderManager {
public:
    boost::intrusive_ptr<IShader> createEmptyShader(const char*) override { return nullptr; }
    // Stores a copy with its terminator, while the length leaves the terminator out: "\nY" has
    // length 2 in a buffer of 3. The copy must come from new[] because the next call hands it to
    // delete[].
    void setConfig(const char* text)
    {
        delete[] AdditionalConfig;
        AdditionalConfigLength = (s32)std::strlen(text);
        AdditionalConfig = new char[AdditionalConfigLength + 1];
        std::memcpy(AdditionalConfig, text, AdditionalConfigLength + 1);
    }
};
} // namespace

TEST(ShaderRegistryTest, ShaderCodeNamesJoinPartsAndConfiguration)
{
    CodeManager m;
    u32 length = 0;
    // A null part adds nothing, and the parts are joined without a separator.
    char* name = m.makeShaderCodeName("a.glsl", nullptr, "#define X", &length);
    EXPECT_STREQ(name, "a.glsl#define X");
    EXPECT_EQ(length, std::strlen(name));
    // The name lies in a process buffer that the caller must give back, once for each name made.
    core::releaseProcessBuffer(name);
    m.setConfig("\nY");
    // With explicit lengths only the first characters count: "ab" from "abc", "d" from "def",
    // nothing from null, then the configuration "\nY", five characters in all.
    name = m.makeShaderCodeName("abc", 2, "def", 1, nullptr, 0, &length);
    EXPECT_STREQ(name, "abd\nY");
    EXPECT_EQ(length, 5u);
    core::releaseProcessBuffer(name);
    // Without a driver nothing can be opened: the text stays unloaded.
    testkit::ScopedMaterialLog log;
    CodeManager fresh;
    fresh.initAdditionalConfig("glsl.config");
    // A length of -1 marks a configuration that has not been loaded, as distinct from an empty
    // one.
    EXPECT_EQ(fresh.getAdditionalConfigLength(), -1);
}


namespace {

// A device that only carries a file system.
class FileSystemDevice : public testkit::StubDevice {
public:
    FileSystemDevice() { FileSystem = boost::intrusive_ptr<io::IFileSystem>(new io::CFileSystem(), false); }
};

class DeviceDriver : public testkit::VideoTestDriver {
public:
    // Gives the driver a device, through which the manager's init() can reach the file system.
    explicit DeviceDriver(IDevice* device) { Device = device; }
};

} // namespace

TEST(ShaderRegistryTest, InitTakesTheWorkingDirectoryAndConfigurationLoadsOnce)
{
    testkit::TempDir dir;
    boost::intrusive_ptr<IDevice> device(new FileSystemDevice(), false);
    DeviceDriver driver(device.get());
    CodeManager m;
    m.init(&driver, true);
    const std::string wd = device->getFileSystem()->getWorkingDirectory();
    EXPECT_EQ(m.getBaseDirectory(), wd);
    ASSERT_EQ(m.getSearchPaths().size(), 1u);
    // With a device present, the working directory becomes both the base directory and the only
    // search path.
    EXPECT_EQ(m.getSearchPaths()[0], wd);

    testkit::ScopedMaterialLog log;
    const std::string file = dir.path() + "/glsl.config";
    m.initAdditionalConfig(file.c_str());
    // A failed load leaves the length at -1, so a later call tries again.
    EXPECT_EQ(m.getAdditionalConfigLength(), -1);
    m.initAdditionalConfig(file.c_str());
    // Warned once per process at most, never again for the retry.
    int warnings = 0;
    for (const std::string& l : log.Log.Lines)
        warnings += l.find("if you do not need one, create an empty one") != std::string::npos;
    // Zero is right too, since an earlier test in the same process may already have used up the
    // warning.
    EXPECT_LE(warnings, 1);

    ASSERT_TRUE(authoring::WriteFileBytes(file, "#define A 1^#define B 2^"));
    m.initAdditionalConfig(file.c_str());
    // Each '^' in the file becomes a line break, one character for one: "#define A 1^" is 12
    // characters, and two such lines make 24.
    ASSERT_EQ(m.getAdditionalConfigLength(), 24);
    EXPECT_STREQ(m.getAdditionalConfig(), "#define A 1\n#define B 2\n");
    // Loaded once: a changed file is not read again.
    ASSERT_TRUE(authoring::WriteFileBytes(file, "other"));
    m.initAdditionalConfig(file.c_str());
    EXPECT_STREQ(m.getAdditionalConfig(), "#define A 1\n#define B 2\n");
    u32 length = 0;
    char* name = m.makeShaderCodeName("v.glsl", "", nullptr, &length);
    EXPECT_STREQ(name, "v.glsl#define A 1\n#define B 2\n");
    core::releaseProcessBuffer(name);
}

TEST(ShaderRegistryTest, ShadersOutlivingTheirRegistryHaveNoBaker)
{
    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<IShader> kept;
    {
        BakingManager m;
        m.init(&driver, false);
        kept = m.createShader("kept", {});
        // Makes sure a baker existed while the registry lived; without it the null answer below
        // would prove little.
        EXPECT_TRUE(kept->getBatchBaker());
    }
    EXPECT_FALSE(kept->getBatchBaker());
    // Removing a baker must also be accepted once there is no registry to remove it from.
    kept->removeBatchBaker();
}

TEST(ShaderRegistryTest, ShaderHeldPastItsDriverNeverReachesItAgain)
{
    // A material or renderer kept past the driver keeps its shaders: their last release
    // must not tell a driver that is gone.
    boost::intrusive_ptr<IShader> kept;
    {
        boost::intrusive_ptr<CNullDriver> driver(createNullDriver(nullptr), false);
        kept = driver->getNullShaderManager()->createShader("outlives the driver");
        // Shows that the shader did know its driver, so the null found after the block means the
        // link was cut.
        ASSERT_EQ(kept->getDriver(), driver.get());
    }
    EXPECT_EQ(kept->getDriver(), nullptr);
    EXPECT_FALSE(kept->getBatchBaker());
    // The last release comes when the driver no longer exists. The shader's destruction would
    // normally tell its driver, so it must find the null pointer here.
    kept.reset();
}

}  // namespace test_ShaderRegistryTest
}  // namespace
