#pragma once
// The effect library over a test driver and a scene built in code: the
// generated material database, a camera looking along +Z, one effect node.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/IParticle.h"
#include "EffectEditor/Efflib/ParticleDesc.h"
#include "EffectEditor/Efflib/QuadParticles.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/EfflibEffects.h"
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

} // namespace efftest
