// The engine's effect databases and shader programs in the client's data directory are what
// tools/effect_databases makes today, and they hold what the engine looks up in them.
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/IReadFile.h"
#include "eng/video/CMaterialRendererManager.h"
#include "authoring/EngineEffects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {
namespace test_EngineEffectFilesTest {

namespace {

using namespace eng;

// Opened in binary mode so that no line ending is translated before the byte comparison. A file
// that can't be opened reads as an empty string, which then fails the comparison instead of
// stopping the test.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Loads database bytes through the resource file manager.
collada::CColladaDatabase load(const std::string& bytes, const char* name)
{
    // The name given here is the one the tests later pass to unload, so both have to match.
    io::IReadFile* file = io::createMemoryReadFile(bytes.data(), long(bytes.size()), name, false);
    collada::CColladaDatabase database(file, &collada::CColladaDatabase::DefaultFactory);
    // Gives back the reference from createMemoryReadFile, and only after the database has been
    // built from the file.
    file->drop();
    return database;
}

// Ties the files in the data directory to the generator's output. The tests below that load
// databases use the generated bytes, so their results hold for the files on disk only while this
// one passes.
TEST(EngineEffectFiles, CheckedInFilesAreWhatTheGeneratorMakes)
{
    const char* source = std::getenv("REEF_SOURCE_DIR"); // set by ctest
    ASSERT_TRUE(source && *source) << "REEF_SOURCE_DIR is not set";
    for (const authoring::GeneratedFile& file : authoring::engineEffectFiles()) {
        SCOPED_TRACE(file.Name);
        // Compared inside EXPECT_TRUE so that a mismatch prints the hint below rather than two
        // whole files. The trace names the file.
        EXPECT_TRUE(readFile(std::string(source) + "/data/" + file.Name) == file.Bytes)
            << "out of date: run gen_effect_databases data";
    }
}

TEST(EngineEffectFiles, DefaultEffectsHoldEveryBuiltInTypeWithBothProfiles)
{
    collada::CColladaDatabase database = load(authoring::defaultEffectsDatabase(), "DefaultEffects.bdae");
    ASSERT_TRUE(database.getResFile());
    // The null pointer only selects the overload for material types; the result is a name table
    // indexed by the enum's values.
    const char* const* names = video::getStringsInternal((video::E_MATERIAL_TYPE*)nullptr);
    for (u32 type = 0; type < video::EMT_COUNT; ++type) {
        SCOPED_TRACE(names[type]);
        const collada::SEffect* effect = database.getEffect(names[type]);
        // This type has no effect in the database, and the lookup has to return null for it. Every
        // other type below EMT_COUNT must have one, so a new type needs an effect as well.
        if (type == video::EMT_TODO) {
            EXPECT_EQ(effect, nullptr);
            continue;
        }
        ASSERT_NE(effect, nullptr);
        // Exactly one technique in each profile, checked with ASSERT because the next lines index
        // into the list.
        ASSERT_EQ(effect->Fixed.Techniques.size(), 1u);
        ASSERT_EQ(effect->Programmable.Techniques.size(), 1u);
        const collada::SEffectPass& pass = effect->Programmable.Techniques[0].Passes.at(0);
        EXPECT_FALSE(pass.VertexProgram.empty());
        EXPECT_FALSE(pass.FragmentProgram.empty());
    }
    collada::CResFileManager::Inst->unload("DefaultEffects.bdae", true);
}

TEST(EngineEffectFiles, ProgramsThePassesNameAreShipped)
{
    const std::vector<authoring::GeneratedFile> files = authoring::engineEffectFiles();
    // Exact comparison with the generated file names, so a program name that differs in case or
    // path counts as not shipped.
    auto shipped = [&](const std::string& name) {
        for (const authoring::GeneratedFile& f : files)
            if (f.Name == name)
                return true;
        return false;
    };
    for (const authoring::GeneratedFile& file : files) {
        // The generated list mixes databases with shader programs; the programs are searched for
        // by name, not loaded.
        if (file.Name.find(".bdae") == std::string::npos)
            continue;
        const char* db = file.Name.c_str();
        const std::string& bytes = file.Bytes;
        collada::CColladaDatabase database = load(bytes, db);
        ASSERT_TRUE(database.getResFile()) << db;
        for (const collada::SEffect& effect : database.getData()->Effects)
            for (const collada::SEffectTechnique& t : effect.Programmable.Techniques)
                for (const collada::SEffectPass& p : t.Passes) {
                    // EXPECT rather than ASSERT, so one run reports every missing program, with
                    // the effect and technique that name it.
                    EXPECT_TRUE(shipped(p.VertexProgram)) << effect.Id << "/" << t.Name << ": " << p.VertexProgram;
                    EXPECT_TRUE(shipped(p.FragmentProgram)) << effect.Id << "/" << t.Name << ": " << p.FragmentProgram;
                }
        // Unloads under the name used for loading, before the next database is loaded.
        collada::CResFileManager::Inst->unload(db, true);
    }
}

// The generator stores the passes' states as full records; they must pack back unchanged.
TEST(EngineEffectFiles, RenderStateRecordPacksBackToTheState)
{
    using video::detail::renderpass::SRenderState;
    // Two states share the work: this one sets blending, depth function, culling, line width and
    // point size, the other stencil, depth switches, winding, blend equation, coverage and polygon
    // offset. A field set in neither is compared only at its default.
    SRenderState a;
    a.setBlendSrc(video::EBF_SRC_ALPHA);
    a.setBlendDst(video::EBF_ONE_MINUS_SRC_ALPHA);
    a.setBlendEnable(true);
    a.setDepthFunc(video::ECF_LEQUAL);
    a.setCullFaceEnable(true);
    a.setCullFace(video::EFS_FRONT);
    a.LineWidth = 1.f;
    a.PointSize = 2.f;
    SRenderState b;
    b.setStencilTestEnable(true);
    b.setStencilFunc(video::ECF_NOTEQUAL);
    b.setStencilRef(3);
    b.setStencilMask(0x7F);
    b.setStencilZFail(video::ESO_INCR_WRAP);
    b.setStencilZPass(video::ESO_DECR_WRAP);
    b.setStencilFail(video::ESO_INVERT);
    b.setDepthMask(true);
    b.setDepthTestEnable(true);
    b.setFrontFace(video::EFW_CW);
    b.setBlendEquation(video::EBE_REVERSE_SUBTRACT);
    b.SampleCoverageValue = 0.5f;
    b.PolygonOffsetUnits = -1.f;
    for (const SRenderState& s : {a, b})
        EXPECT_TRUE(SRenderState(authoring::renderStateRecord(s)) == s);
}

} // namespace

}  // namespace test_EngineEffectFilesTest
}  // namespace
