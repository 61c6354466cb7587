/*
 * Puts scene databases on disk for tests, fills a builder with a sample effect, and logs what is
 * asked of the factory while a database loads. The factory's overrides add their line to Calls
 * before doing anything else, so lines from nested calls would follow their parent's. The node,
 * scene and animator overrides then pass on to CColladaFactory, while materials and meshes come
 * from the test's hooks.
 */
#include "support/SceneDatabaseBuilder.h"

#include "eng/collada/CBillboardSceneNode.h"
#include "eng/collada/CCameraSceneNode.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CCoronasSceneNode.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/collada/IMesh.h"
#include "eng/video/CMaterialRenderer.h"
#include "support/TempDir.h"


namespace testkit {

using namespace eng;
using namespace eng::collada;

std::string sceneDataDir()
{
    // Built at the first call and kept until the process exits, so all callers share one folder.
    static TempDir dir;
    return dir.path();
}

std::string registerAs(const SceneDatabaseBuilder& builder, const std::string& name)
{
    // Two tests that use the same name write to the same path, so names should differ between
    // tests.
    const std::string path = sceneDataDir() + "/" + name;
    WriteFileBytes(path, builder.bytes());
    return path;
}

CSceneNodeAnimator* RecordingColladaFactory::createAnimator(Db* db, SLibraryAnimationClips* clips)
{
    Calls.push_back("createAnimator");
    return CColladaFactory::createAnimator(db, clips);
}

boost::intrusive_ptr<eng::video::CMaterialRenderer>
RecordingColladaFactory::createMaterialRenderer(Db*, eng::video::IVideoDriver*, SEffect* effect,
                                                const char* effectName, const char* resourceFileName, CRootSceneNode*)
{
    // An effect "fx" without a file is logged as createMaterialRenderer effect 'fx' - and a null
    // effect as null. Only effect and resourceFileName may be null here; effectName is appended
    // unchecked.
    Calls.push_back(std::string("createMaterialRenderer ") + (effect ? "effect" : "null") + " '" + effectName +
                    "' " + (resourceFileName ? resourceFileName : "-"));
    // There is no hook for renderers: the result is null for every effect.
    return nullptr;
}

boost::intrusive_ptr<eng::video::CMaterial> RecordingColladaFactory::createMaterial(Db*, eng::video::IVideoDriver*,
                                                                                    SMaterial* material,
                                                                                    CRootSceneNode*)
{
    Calls.push_back("createMaterial " + material->Id);
    // Calling an empty std::function throws, so the hook is tested first.
    return MakeMaterial ? MakeMaterial(material) : nullptr;
}

boost::intrusive_ptr<IMesh> RecordingColladaFactory::createGeometry(Db*, eng::video::IVideoDriver*,
                                                                    SGeometry* geometry)
{
    Calls.push_back("createGeometry " + geometry->Id);
    return MakeMesh ? MakeMesh(geometry) : nullptr;
}

CSceneNode* RecordingColladaFactory::createNode(Db* db, SNode* node)
{
    Calls.push_back("createNode " + node->Id);
    return CColladaFactory::createNode(db, node);
}

CBillboardSceneNode* RecordingColladaFactory::createBillboard(Db* db, SNode* node)
{
    Calls.push_back("createBillboard " + node->Id);
    return CColladaFactory::createBillboard(db, node);
}

CCameraSceneNode* RecordingColladaFactory::createCameraNode(Db* db, SCamera* camera)
{
    Calls.push_back("createCameraNode " + camera->Id);
    return CColladaFactory::createCameraNode(db, camera);
}

eng::scene::ISceneNode* RecordingColladaFactory::createMeshNode(Db* db, const boost::intrusive_ptr<IMesh>& mesh,
                                                                void* userData)
{
    // No id is logged, so several meshes can be told apart only by the order of their lines.
    Calls.push_back("createMeshNode");
    return CColladaFactory::createMeshNode(db, mesh, userData);
}

CRootSceneNode* RecordingColladaFactory::createScene(Db* db)
{
    Calls.push_back("createScene");
    return CColladaFactory::createScene(db);
}

CCoronasSceneNode* RecordingColladaFactory::createCoronas(Db* db, eng::video::IVideoDriver* driver,
                                                          SCoronas* coronas, CRootSceneNode* root)
{
    Calls.push_back("createCoronas " + coronas->Id);
    return CColladaFactory::createCoronas(db, driver, coronas, root);
}

// An effect with both profiles, binds to a global and to each kind of new-parameter,
// and a material "m" that sets a colour and picks a technique.
void addSampleEffect(SceneDatabaseBuilder& b)
{
    // The samplers below keep the address of this element, so it must not move or go away while
    // the effect is in use.
    SImage& image = b.image().Images.emplace_back();
    image.Id = "i";
    image.FileName = "t.png";
    SEffect& fx = b.image().Effects.emplace_back("fx");
    // Both profiles get the same technique and parameters, so "main" and "c" are found in either.
    for (SEffectProfile* profile : {&fx.Fixed, &fx.Programmable}) {
        SEffectTechnique& t = profile->Techniques.emplace_back();
        t.Name = "main";
        SEffectPass& pass = t.Passes.emplace_back();
        pass.VertexProgram = "v.vsh";
        pass.FragmentProgram = "f.fsh";
        SEffectBind global;
        global.Kind = 1;
        global.GlobalName = "Time";
        global.Symbol = "u_time";
        pass.Binds.push_back(global);
        // The indexes follow the order of NewParams below: 0 is "tex", 1 is "lamp", 2 is "c".
        // Reordering that list would make these binds point at other parameters.
        for (eng::s32 i = 0; i < 3; ++i) {
            SEffectBind own;
            own.NewParam = i;
            own.Symbol = "u_p";
            pass.Binds.push_back(own);
        }
        SNewParam sampler;
        sampler.Name = "tex";
        sampler.Type = EPARAM_SAMPLER2D;
        sampler.Images = {&image};
        SNewParam light;
        light.Name = "lamp";
        light.Type = EPARAM_LIGHT;
        // An array of two, with one entry in Texts for each element.
        light.Dimensions = {2};
        light.Texts = {"#l", "#"};
        SNewParam colour;
        colour.Name = "c";
        colour.Type = EPARAM_FLOAT4;
        colour.Data.assign(16, 0);
        profile->NewParams = {sampler, light, colour};
    }
    SMaterial& m = b.addMaterial("m");
    // Index 0 is this effect only if the builder had no effects before the call.
    m.Effect = 0;
    m.EffectUrl = "#fx";
    SParam technique;
    technique.Name = "t";
    technique.Type = EPARAM_TECHNIQUE;
    // Must match the technique's Name above; "t" is only the parameter's own name.
    technique.Technique = "main";
    SParam colour;
    // The same name as the effect's parameter, which is a FLOAT4 of zeroes there and a colour
    // here.
    colour.Name = "c";
    colour.Type = EPARAM_COLOR;
    colour.Data = {1, 2, 3, 4};
    m.SetParams = {technique, colour};
}


} // namespace testkit
