// GLSL ES programs compiled, linked and reflected on Mesa through the shader manager.
#include "Game/platform/linux/GLContext.h"
#include "eng/io/IReadFile.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/ShaderParameterNames.h"
#include "eng/video/gl/CCommonGLDriverBase.h"
#include "eng/video/gl/CGLSLShader.h"
#include "support/GLTestDriver.h"
#include "support/ImageLogRecorder.h"
#include "support/RecordingGL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace eng;
using namespace eng::video;

namespace {

// Both names are known to the parameter table: Vertex reflects as EVA_POSITION and the matrix
// counts as an automatic parameter.
const char* const kFallbackVertex = "attribute vec4 Vertex;\n"
                                    "uniform mat4 WorldViewProjectionMatrix;\n"
                                    "void main() { gl_Position = WorldViewProjectionMatrix * Vertex; }\n";
const char* const kPinkFragment = "precision mediump float;\n"
                                  "void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n";

// The length leaves out the terminating zero. The caller owns the returned reference and has to
// drop it.
io::IReadFile* memFile(const char* text, const char* name)
{
    return io::createMemoryReadFile(text, (long)std::strlen(text), name, false);
}

// Gives each test a real 16 x 16 OpenGL ES 2.0 context with a shader manager and a driver on top.
// Shaders held in a test body are released when the body ends, before TearDown drops the driver;
// the context is a member and outlives both.
struct GLSLShaderTest : ::testing::Test {
    // A failed ASSERT here skips the test body, but TearDown still runs, possibly with Driver
    // still null. That is why TearDown tests the pointer.
    void SetUp() override
    {
        platform::GLContextParams p;
        p.width = 16;
        p.height = 16;
        p.api = platform::GLApi::ES2;
        ASSERT_TRUE(Ctx.Create(p)) << "no headless OpenGL ES 2.0 context";
        ASSERT_NE(Ctx.GLES2(), nullptr);
        Manager = new CGLSLShaderManager();
        Driver = new testkit::GLTestDriver(Manager);
        // Has to come before the first shader is made, since compiling and linking go through this
        // function table.
        Driver->setGLFunctions(Ctx.GLES2());
    }
    void TearDown() override
    {
        // The driver owns the manager.
        if (Driver)
            Driver->drop();
    }

    // Both sources from memory; the read files stay ours.
    boost::intrusive_ptr<CGLSLShader> make(const char* name, const char* vs, const char* fs,
                                           const char* vsDefines = nullptr)
    {
        io::IReadFile* v = memFile(vs, "test.vsh");
        io::IReadFile* f = memFile(fs, "test.fsh");
        // The fragment stage gets no definitions; a test can vary them for the vertex stage only.
        boost::intrusive_ptr<CGLSLShader> s = Manager->createShader(name, "test.vsh", vsDefines, "test.fsh", nullptr,
                                                                    v, f);
        // These drops give up our own references. They are needed on failure too, when s is null.
        v->drop();
        f->drop();
        return s;
    }

    platform::GLContext Ctx;
    CGLSLShaderManager* Manager = nullptr;
    CCommonGLDriverBase* Driver = nullptr;
    testkit::ImageLogRecorder Log;
};

TEST_F(GLSLShaderTest, FallbackShaderReflectsPositionAndMatrix)
{
    boost::intrusive_ptr<CGLSLShader> s = make("pink", kFallbackVertex, kPinkFragment);
    // Fatal, because everything below dereferences s. The last log line is added as the likeliest
    // explanation of a failed compile or link.
    ASSERT_TRUE(s) << (Log.lines.empty() ? "" : Log.lines.back());
    EXPECT_TRUE(s->isLinked());
    EXPECT_NE(s->getGLProgram(), 0u);
    ASSERT_EQ(s->getVertexAttributeCount(), 1);
    EXPECT_EQ(s->getVertexAttributes()[0].Attribute, EVA_POSITION);
    EXPECT_STREQ(s->getVertexAttributes()[0].Name.c_str(), "Vertex");
    // One bit per attribute: with the position alone, only bit 0 is set.
    EXPECT_EQ(s->getVertexAttributeMask(), 1u);
    ASSERT_EQ(s->getParameterCount(ESS_VERTEX), 1);
    EXPECT_EQ(s->getParameterCount(ESS_FRAGMENT), 0);
    const SShaderParameterDef* def = s->getParameterDef(0, ESS_VERTEX);
    EXPECT_EQ(def->Type, 43);
    // 11 is the value type that getGLSLValueType gives for GL_FLOAT_MAT4.
    EXPECT_EQ(def->ValueType, 11);
    EXPECT_EQ(def->ArraySize, 1u);
    // Index holds the uniform's GL location, so it is compared with what GL itself answers for
    // that name.
    EXPECT_EQ((GLint)def->Index, Ctx.GLES2()->GetUniformLocation(s->getGLProgram(), "WorldViewProjectionMatrix"));
    EXPECT_EQ(s->getAutomaticParameterCount(ESS_VERTEX), 1);

    // Registered under its name: asking again compiles nothing and gives the same shader.
    EXPECT_EQ(Manager->getId("pink"), s->getID());
    // Neither text is valid GLSL, so a compile would log an error and fail the check below. The
    // same pointer coming back shows that the name is looked up before the sources are used.
    EXPECT_EQ(make("pink", "not even GLSL", "nor this").get(), s.get());
    EXPECT_FALSE(Log.hasError());
}

TEST_F(GLSLShaderTest, UnknownNamesFallBackByValueTypeAndUnknownAttributesAreLeftOut)
{
    // Every declared name feeds the output. A linker may drop unused attributes and uniforms, and
    // then a missing name would prove nothing about the reflection.
    const char* vs = "attribute vec4 Vertex;\n"
                     "attribute vec4 zzMystery;\n"
                     "uniform vec3 zzOffset;\n"
                     "void main() { gl_Position = Vertex + zzMystery + vec4(zzOffset, 0.0); }\n";
    const char* fs = "precision mediump float;\n"
                     "uniform sampler2D zzPicture;\n"
                     "void main() { gl_FragColor = texture2D(zzPicture, vec2(0.5)); }\n";
    // 255 is the answer for a name outside the table. If someone adds this name to the table, the
    // test stops here instead of failing further down for an unclear reason.
    ASSERT_EQ(guessShaderParameterType("zzOffset"), 255) << "fixture needs names the table does not know";
    boost::intrusive_ptr<CGLSLShader> s = make("unknown", vs, fs);
    ASSERT_TRUE(s);
    // GL has two active attributes, but zzMystery has no engine meaning and is left out, so 1
    // remains and the mask below still shows the position alone.
    ASSERT_EQ(s->getVertexAttributeCount(), 1);
    EXPECT_EQ(s->getVertexAttributeMask(), 1u);
    // The sampler belongs to the fragment source and is still listed under ESS_VERTEX: zzOffset
    // and zzPicture make 2.
    ASSERT_EQ(s->getParameterCount(ESS_VERTEX), 2);
    // GL is free to number active uniforms in its own order, so each one is recognised by name and
    // not by index.
    for (u16 i = 0; i < 2; ++i) {
        const SShaderParameterDef* def = s->getParameterDef(i, ESS_VERTEX);
        if (std::string(def->Name.c_str()) == "zzPicture") {
            // With no type from the name, the value type decides: a 2D sampler (12) becomes type
            // 2, while the vec3 below (7) becomes type 0.
            EXPECT_EQ(def->Type, 2);
            EXPECT_EQ(def->ValueType, 12);
        } else {
            EXPECT_STREQ(def->Name.c_str(), "zzOffset");
            EXPECT_EQ(def->Type, 0);
            EXPECT_EQ(def->ValueType, 7);
        }
    }
    // Parameters typed by fallback are not automatic, unlike the known matrix name in the test
    // above.
    EXPECT_EQ(s->getAutomaticParameterCount(ESS_VERTEX), 0);
}

// Each case breaks one stage and keeps the other valid, so the message can only come from the
// stage it names.
TEST_F(GLSLShaderTest, CompileErrorsAreLoggedFailuresNamingTheStage)
{
    struct Case {
        const char* vs;
        const char* fs;
        const char* message;
    };
    const Case cases[] = {
        {"void main() { gl_Position = undefinedThing; }\n", kPinkFragment, "GLSL vertex shader failed to compile"},
        {kFallbackVertex, "void main() { gl_FragColor = nope; }\n", "GLSL fargment shader failed to compile"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Without this, an error left from the case before could satisfy the check.
        Log.clear();
        // A fresh name per case, broken0 and then broken1, keeps the manager from answering with a
        // shader registered earlier.
        const std::string name = "broken" + std::to_string(n++);
        EXPECT_FALSE(make(name.c_str(), c.vs, c.fs));
        EXPECT_TRUE(Log.contains(c.message, ELL_ERROR)) << c.message;
        // 0xFFFF is the id given for a name that is not registered, so a failed shader leaves no
        // entry behind.
        EXPECT_EQ(Manager->getId(name.c_str()), 0xFFFF);
    }
}

// Both stages compile on their own; the mismatch shows up only when they are joined. This
// separates the link failure, whose message starts with the shader's name, from the compile
// failures above.
TEST_F(GLSLShaderTest, LinkErrorIsALoggedFailureAndNotRegistered)
{
    // The fragment stage reads a varying the vertex stage never writes.
    const char* fs = "precision mediump float;\n"
                     "varying vec4 vNeverWritten;\n"
                     "void main() { gl_FragColor = vNeverWritten; }\n";
    EXPECT_FALSE(make("unlinked", kFallbackVertex, fs));
    EXPECT_TRUE(Log.contains("unlinked : GLSL shader program failed to link", ELL_ERROR));
    EXPECT_EQ(Manager->getId("unlinked"), 0xFFFF);
}

TEST_F(GLSLShaderTest, DefinitionsAndOptionsArePrefixed)
{
    // The source tests its own prefix: each #error stops the compile unless the definition was put
    // in front of it. MY_FEATURE comes from the caller, LUMENFIN_USE_HIGHP from the driver option,
    // and LUMENFIN_OPENGLES_2 without being asked for. Shader a lacks the option, b lacks the
    // caller's definition, and c has both and compiles.
    const char* needsDefines = "#ifndef MY_FEATURE\n#error MY_FEATURE missing\n#endif\n"
                               "#ifndef LUMENFIN_OPENGLES_2\n#error no api define\n#endif\n"
                               "#ifndef LUMENFIN_USE_HIGHP\n#error no highp\n#endif\n"
                               "attribute vec4 Vertex;\nuniform mat4 WorldViewProjectionMatrix;\n"
                               "void main() { gl_Position = WorldViewProjectionMatrix * Vertex; }\n";
    EXPECT_FALSE(make("a", needsDefines, kPinkFragment, "#define MY_FEATURE 1"));
    // Read when a shader is made, so it takes effect for b and c without a new manager.
    Driver->setOption(IVideoDriver::EO_GLSL_HIGH_PRECISION, true);
    EXPECT_FALSE(make("b", needsDefines, kPinkFragment));
    EXPECT_TRUE(make("c", needsDefines, kPinkFragment, "#define MY_FEATURE 1"))
        << (Log.lines.empty() ? std::string() : Log.lines.back());
}

TEST_F(GLSLShaderTest, CodeCompilesOnceAndContextLossDropsTheProgram)
{
    io::IReadFile* f = memFile(kFallbackVertex, "v.vsh");
    boost::intrusive_ptr<CGLSLShaderCode> code = Manager->createShaderCode("v.vsh", EST_VERTEX_SHADER, nullptr, f);
    // The source has been read and compiled by now, so the code object no longer needs the file.
    f->drop();
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->isCompiled());
    // False means that there was nothing left to compile, not that the code is broken; isCompiled
    // was true just before.
    EXPECT_FALSE(code->compileShader());

    boost::intrusive_ptr<CGLSLShader> s = make("kept", kFallbackVertex, kPinkFragment);
    ASSERT_TRUE(s);
    // Clearing forgets the GL program, whose number then reads 0, but leaves the shader object and
    // its registration alone. Holders of the pointer or the id can go on using them.
    Manager->clearDriverSpecificResources();
    EXPECT_EQ(s->getGLProgram(), 0u);
    EXPECT_EQ(Manager->getId("kept"), s->getID());
}

// With neither read files nor a file system there is no source to compile. The result is a plain
// null and, unlike a compile or link failure, no error is logged.
TEST_F(GLSLShaderTest, MissingFileWithoutFileSystemIsNull)
{
    EXPECT_FALSE(Manager->createShader("nofile", "missing.vsh", nullptr, "missing.fsh", nullptr));
    EXPECT_FALSE(Log.hasError());
}

// The OpenGL ES 2.0 driver's own type: a broken material falls back to the pink wire frame,
// whose GLSL shader is compiled from memory.
struct ES2TestDriver : testkit::GLTestDriver {
    using GLTestDriver::GLTestDriver;
    E_DRIVER_TYPE getDriverType() const override { return EDT_OGLES2; }
};

TEST(GLSLPinkWireFrame, ABrokenMaterialDrawsThePinkPassOnES2)
{
    platform::GLContextParams p;
    p.width = 16;
    p.height = 16;
    p.api = platform::GLApi::ES2;
    platform::GLContext ctx;
    ASSERT_TRUE(ctx.Create(p)) << "no headless OpenGL ES 2.0 context";
    testkit::ImageLogRecorder log;
    // Not dropped on its own: the driver takes over the manager, as in the fixture above.
    auto* shaders = new CGLSLShaderManager();
    auto* driver = new ES2TestDriver(shaders);
    driver->setGLFunctions(ctx.GLES2());
    {
        // The inner block ends before driver->drop(), so the renderer manager and the pink pointer
        // are gone while the driver they were built on still exists.
        CMaterialRendererManager manager(driver);
        manager.setShaderManager(shaders);
        boost::intrusive_ptr<CMaterialRenderer> pink = manager.createPinkWireFrameMaterialRenderer("Broken");
        ASSERT_TRUE(pink);
        const SRenderPass* pass = pink->getPass(0, 0);
        // Checked before the dereferences below; a null pass or a null shader would crash the test
        // instead of failing it.
        ASSERT_TRUE(pass) << "no pass: a broken material would draw nothing";
        ASSERT_TRUE(pass->Shader);
        // The pass uses the very shader registered under this name, so a lookup by name finds it
        // again.
        EXPECT_EQ(shaders->getShader("Pink Bad Shader").get(), pass->Shader);
        EXPECT_EQ(pass->RenderState.getPolygonModeFront(), EPM_LINE);
        EXPECT_FALSE(log.hasError()) << (log.lines.empty() ? "" : log.lines.back());
        manager.removeAll(true);
    }
    driver->drop();
}

TEST_F(GLSLShaderTest, VersionCheckOnMesa)
{
    // A refused check leaves the stored version at 0. A passed one stores the number parsed from
    // the driver's text, where 1.00 becomes 100; later versions are larger, hence the lower bound.
    CGLSLShaderHandler handler;
    EXPECT_FALSE(handler.doVersionCheck(110, Ctx.GLES2()));
    EXPECT_EQ(handler.getGLSLVersion(), 0u);
    EXPECT_TRUE(handler.doVersionCheck(200, Ctx.GLES2()));
    EXPECT_GE(handler.getGLSLVersion(), 100u);
    EXPECT_TRUE(Log.contains("GLSL|ES version", ELL_INFORMATION));
}

// The digits around the first dot make the version: 1.00 gives 100 and 3.00 gives 300, with any
// words before and after cut away. Text without a dot gives 0 and is kept whole.
TEST(GLSLVersionText, ParsesTheNumberAroundTheFirstDot)
{
    struct Case {
        const char* text;
        u32 version;
        const char* kept;
    };
    const Case cases[] = {
        {"1.00", 100, "1.00"},
        {"OpenGL ES GLSL ES 1.00 build", 100, "1.00"},
        {"OpenGL ES GLSL ES 3.00", 300, "3.00"},
        {"", 0, ""},
        {".5", 5, ".5"}, // a leading dot keeps the whole text: 0.5 gives 5, below 1.00
        {"none", 0, "none"},
    };
    for (const Case& c : cases) {
        std::string kept;
        EXPECT_EQ(CGLSLShaderHandler::parseVersion(c.text, &kept), c.version) << c.text;
        EXPECT_EQ(kept, c.kept) << c.text;
    }
    // Both pointers may be null: missing text counts as version 0, and the kept text is optional.
    EXPECT_EQ(CGLSLShaderHandler::parseVersion(nullptr, nullptr), 0u);
}

// The mapping cannot be turned round, since GL_INT and GL_BOOL both give 1. 255 marks a type with
// no value type of its own.
TEST(GLSLValueTypes, MapGLTypes)
{
    const std::pair<u32, u8> cases[] = {{GL_INT, 1},         {GL_BOOL, 1},       {GL_FLOAT, 5},
                                        {GL_FLOAT_VEC2, 6},  {GL_FLOAT_VEC4, 8}, {GL_BOOL_VEC3, 3},
                                        {GL_INT_VEC4, 4},    {GL_FLOAT_MAT2, 9}, {GL_FLOAT_MAT4, 11},
                                        {GL_SAMPLER_2D, 12}, {0x8B5F, 13},       {GL_SAMPLER_CUBE, 14},
                                        {0x8B63, 15},        {0x8B5D, 255},      {0x8B62, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(getGLSLValueType(c.first), c.second) << std::hex << c.first;
}

// A file that claims more bytes than it gives, or an absurd size.
class LyingFile : public io::IReadFile {
public:
    // The claimed size comes back from getSize unchanged, whatever read delivers.
    explicit LyingFile(long claimed) : Claimed(claimed) {}
    s32 read(void* buffer, u32 n) override
    {
        // At most 3 bytes per call: a request for 100 gets 3, so a reader that compares the count
        // with getSize sees a short read.
        const u32 give = n < 3 ? n : 3;
        std::memset(buffer, 'x', give);
        return (s32)give;
    }
    bool readAsync(void*, u32, AsyncReadCallback, void*) override { return false; }
    bool readAsync(void*, u32, long, AsyncReadCallback, void*) override { return false; }
    bool seek(long, bool) override { return false; }
    io::IReadFile* clone(bool) const override { return nullptr; }
    long getSize() const override { return Claimed; }
    long getPos() const override { return 0; }
    const char* getFileName() const override { return "lying.vsh"; }
    const char* getFullPath() const override { return "lying.vsh"; }
    long Claimed;
};

// Against the recording fake: a shader manager on a driver whose GL calls are recorded.
class GLSLShaderFake : public ::testing::Test {
protected:
    // manager is declared before driver and so is initialised first, which matters because the
    // driver's constructor takes it.
    GLSLShaderFake() : manager(new CGLSLShaderManager()), driver(new testkit::GLTestDriver(manager))
    {
        driver->setGLFunctions(&fake.Functions);
        // Compiles succeed by default here; a test that links sets GL_LINK_STATUS itself.
        fake.ShaderIntegers[GL_COMPILE_STATUS] = 1;
    }
    // Runs before the members are destroyed, so the function table in fake is still there for GL
    // calls made while the driver goes.
    ~GLSLShaderFake() override { driver->drop(); }

    testkit::RecordingGL fake;
    testkit::ImageLogRecorder log;
    CGLSLShaderManager* manager;
    CCommonGLDriverBase* driver;
};

TEST_F(GLSLShaderFake, ShortOrHugeSourcesAreLoggedReadErrors)
{
    // The first claim is plausible but 97 bytes too large. The other two, 1 TiB and a negative
    // size, have to be refused before anything is allocated or read by that size.
    for (long claimed : {100L, 1L << 40, -1L}) {
        log.clear();
        // The false makes the pointer take over the reference that new came with, without adding
        // one. The count is therefore 1 here, and the check below notices a reference kept or
        // dropped too many.
        boost::intrusive_ptr<LyingFile> file(new LyingFile(claimed), false);
        EXPECT_FALSE(manager->createShaderCode("lying.vsh", EST_VERTEX_SHADER, nullptr, file.get())) << claimed;
        EXPECT_TRUE(log.contains("error reading lying.vsh", ELL_ERROR)) << claimed;
        EXPECT_EQ(file->getReferenceCount(), 1) << "a file passed in stays the caller's";
    }
    // A source that cannot be read is given up before a GL shader object is made, so there is
    // nothing to clean up.
    EXPECT_EQ(fake.count("glCreateShader"), 0u);
}

// A linked program lets go of its shaders: detached and deleted, the driver frees their source and
// compiled form, which nothing reads again.
TEST_F(GLSLShaderFake, ALinkedProgramReleasesItsShaders)
{
    fake.ProgramIntegers[GL_LINK_STATUS] = 1;
    {
        // The fake compiles nothing, so any text will do; success comes from the status values set
        // above.
        io::IReadFile* v = memFile("v", "v");
        io::IReadFile* f = memFile("f", "f");
        boost::intrusive_ptr<CGLSLShader> s = manager->createShader("s", "v", nullptr, "f", nullptr, v, f);
        v->drop();
        f->drop();
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->isLinked());
        // One call for each of the two stages.
        EXPECT_EQ(fake.count("glDetachShader"), 2u);
        EXPECT_EQ(fake.count("glDeleteShader"), 2u);
        EXPECT_EQ(fake.count("glDeleteProgram"), 0u) << "the program stays";
    }
}

// A program object the driver cannot make is a failed shader, not a registered one without program.
TEST_F(GLSLShaderFake, AProgramTheDriverCannotMakeIsNoShader)
{
    // Linking would succeed, so the refused program object is the only possible cause of the
    // failure.
    fake.ProgramIntegers[GL_LINK_STATUS] = 1;
    // glCreateProgram returns 0 when it fails. A lambda without captures converts to the plain
    // function pointer that the table holds.
    fake.Functions.CreateProgram = []() -> GLuint { return 0; };
    io::IReadFile* v = memFile("v", "v");
    io::IReadFile* f = memFile("f", "f");
    EXPECT_FALSE(manager->createShader("s", "v", nullptr, "f", nullptr, v, f));
    v->drop();
    f->drop();
    EXPECT_EQ(manager->getId("s"), 0xFFFF);
    // Creation stops at the 0 and does not go on to attach shaders to it.
    EXPECT_EQ(fake.count("glAttachShader"), 0u);
    EXPECT_TRUE(log.contains("s : GLSL shader program could not be created", ELL_ERROR));
}

// What a broken driver reports is a logged failure.
TEST_F(GLSLShaderFake, UniformsWithoutAttributeInformationFailTheLink)
{
    // The link itself succeeds and three uniforms are reported, but the longest attribute name is
    // 0. Reading back the program's information has to fail, and the shader with it.
    fake.ProgramIntegers[GL_LINK_STATUS] = 1;
    fake.ProgramIntegers[GL_ACTIVE_UNIFORMS] = 3;
    fake.ProgramIntegers[GL_ACTIVE_ATTRIBUTE_MAX_LENGTH] = 0;
    {
        io::IReadFile* first = memFile("v", "v");
        boost::intrusive_ptr<CGLSLShaderCode> code = manager->createShaderCode("v", EST_VERTEX_SHADER, nullptr, first);
        first->drop();
        io::IReadFile* v = memFile("v", "v");
        io::IReadFile* f = memFile("f", "f");
        ASSERT_TRUE(code);
        // The code is already compiled, so the second compileShader has to return without a single
        // GL call.
        const size_t before = fake.Calls.size();
        EXPECT_FALSE(code->compileShader());
        EXPECT_EQ(fake.Calls.size(), before);
        EXPECT_FALSE(manager->createShader("s", "v", nullptr, "f", nullptr, v, f));
        EXPECT_TRUE(log.contains("failed to find attribute information", ELL_ERROR));
        // The program was made and linked before the information proved unusable, so the failure
        // path has to delete it.
        EXPECT_EQ(fake.count("glDeleteProgram"), 1u);
        // An absurd count from the driver is refused, not allocated.
        fake.ProgramIntegers[GL_ACTIVE_ATTRIBUTE_MAX_LENGTH] = 8;
        // Both name lengths are plausible now, which leaves the count of 1 << 30 uniforms as the
        // only reason to refuse.
        fake.ProgramIntegers[GL_ACTIVE_UNIFORM_MAX_LENGTH] = 8;
        fake.ProgramIntegers[GL_ACTIVE_UNIFORMS] = 1 << 30;
        v->drop();
        f->drop();
        // Fresh files, because the failed attempt has already read from the first pair.
        v = memFile("v", "v");
        f = memFile("f", "f");
        log.clear();
        EXPECT_FALSE(manager->createShader("t", "v", nullptr, "f", nullptr, v, f));
        EXPECT_TRUE(log.contains("t : implausible program information", ELL_ERROR));
        v->drop();
        f->drop();
    }
}

} // namespace
