#pragma once
// The effect library over a test driver and a scene built in code: the
// generated material database, a camera looking along +Z, one effect node.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/IParticle.h"
#include "EffectEditor/Efflib/ParticleDesc.h"
#include "EffectEditor/Efflib/QuadParticles.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CMaterialRendererManager.h"
#include "support/EfflibEffects.h"
#include "support/GLES2Materials.h"
#include "support/MaterialTestSupport.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/StubDevice.h"
#include "support/VideoTestDriver.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdlib>
#include <string>

namespace efftest {

// A device over a driver and a scene manager made elsewhere (it takes a reference on each).
class RigDevice : public testkit::StubDevice {
public:
    RigDevice(eng::video::IVideoDriver* driver, eng::scene::CSceneManager* scene)
    {
        VideoDriver = driver;
        SceneManager = scene;
        if (driver)
            driver->grab();
        if (scene)
            scene->grab();
    }
};

// Fills a track with (frame, value) keys.
template <class T>
void Keys(CKeyData<T>& track, std::initializer_list<std::pair<int, T>> keys, bool loop = false)
{
    track.Allocate((unsigned)keys.size());
    for (const auto& k : keys)
        track.addKeyData(k.first, k.second);
    track.Loop = loop;
}

struct Rig {
    // effects < 0: no database of that name exists.
    explicit Rig(const char* materialFile = "EfflibEffects.bdae", int effects = 4)
    {
        materialPath = effects >= 0 ? testkit::registerEfflibEffects(materialFile, effects) : materialFile;
        EffInstance::Init(&device, materialPath.c_str(), "texture/", &factory);
        camera = new eng::scene::CCameraSceneNode(-1, eng::core::vector3d<float>(0, 0, -10),
                                                  eng::core::vector3d<float>(0, 0, 0));
        scene->getRootSceneNode()->addChild(camera);
        scene->setActiveCamera(camera);
        camera->drop();
        camera->updateAbsolutePosition();
        camera->recalculateMatrices();
        effect = new EffectImpl();
    }
    ~Rig()
    {
        emitters.clear();
        effect->remove();
        effect->drop();
        EffInstance::Destroy();
    }

    // A point emitter at rest with white opaque billboards of 2 x 2 living 30 frames.
    IEmitter* MakeEmitter(int emitCount = 1)
    {
        IEmitter* e = new IEmitter(effect);
        emitters.emplace_back(e, false);
        e->m_emitCount.SetConstant((float)emitCount);
        ParticleDesc& d = *e->m_particleDesc;
        d.m_life = 30;
        d.m_colorR.SetConstant(255);
        d.m_colorG.SetConstant(255);
        d.m_colorB.SetConstant(255);
        d.m_colorA.SetConstant(255);
        d.m_width.SetConstant(2.0f);
        d.m_height.SetConstant(2.0f);
        d.m_scaleX.SetConstant(1.0f);
        d.m_scaleY.SetConstant(1.0f);
        return e;
    }

    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<eng::scene::CSceneManager> scene{
        new eng::scene::CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr), false};
    RigDevice device{&driver, scene.get()};
    testkit::EfflibMaterialFactory factory{false};
    std::string materialPath;
    eng::scene::CCameraSceneNode* camera = nullptr;
    EffectImpl* effect = nullptr;
    std::vector<boost::intrusive_ptr<IEmitter>> emitters;
};

// A scene of one material whose renderer has the techniques "lighting" and "tech_alpha"
// and a fade colour parameter.
class FadingNode : public eng::scene::ISceneNode {
public:
    explicit FadingNode(eng::video::IVideoDriver* driver)
    {
        eng::video::CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
        boost::intrusive_ptr<const eng::video::IShader> shader(
            new testkit::TableShader(70, "fade", driver, {},
                                     {{"TextureEnvColor", eng::video::ESPT_TEXTURE_ENV_COLOR, eng::video::ESPVT_COLOR, 0, 1}}),
            false);
        manager.beginMaterialRenderer("fading", true);
        for (const char* technique : {"lighting", "tech_alpha"}) {
            manager.beginTechnique(technique, true);
            manager.addRenderPass(shader, testkit::passState(false, false));
            manager.endTechnique(true, 0);
        }
        Material = eng::video::CMaterial::allocate(manager.get(manager.endMaterialRenderer()));
    }
    void render(void*) override {}
    const eng::core::aabbox3d<float>& getBoundingBox() const override { return Box; }
    eng::u32 getMaterialCount() const override { return 1; }
    const boost::intrusive_ptr<eng::video::CMaterial>& getMaterial(eng::u32) const override { return Material; }

    boost::intrusive_ptr<eng::video::CMaterial> Material;
    eng::core::aabbox3d<float> Box;
};


// Parses the bytes as an effect file of that name.
inline bool load(EffectImpl& effect, const std::string& bytes, const char* name = "test.beff")
{
    return effect.LoadEffect(eng::io::createMemoryReadFile(bytes.data(), (long)bytes.size(), name, false), true);
}

// A scene database with one node "part" at x = 3, registered under name.
struct SceneFile {
    explicit SceneFile(const char* name)
    {
        authoring::SceneDatabaseBuilder b;
        b.addNode("part").Position[0] = 3;
        path = testkit::registerAs(b, name);
    }
    // A rig's device that ended first took its manager and cache with it.
    ~SceneFile()
    {
        if (eng::collada::CResFileManager* files = eng::collada::CResFileManager::Inst)
            files->unload(path.c_str(), true);
    }
    std::string path;
};

} // namespace efftest
