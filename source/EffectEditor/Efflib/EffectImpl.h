#pragma once
// One effect in the scene: a scene node whose children are the effect's
// emitters and collada scenes. It is read from a "beff" file and controls its
// parts as one unit: place, scale, visibility, pause, stop and fade; it tells
// whether it loops and whether it has finished.
#include "eng/core/quaternion.h"
#include "eng/scene/ISceneNode.h"

#include <optional>
#include <string>
#include <vector>

namespace eng {
namespace io {
class IReadFile;
}
} // namespace eng

// Emitters, child emitters included, that one effect file may hold: each holds up to a
// thousand particles.
constexpr int k_maxEffectEmitters = 256;

class IAffector;
class IEmitter;
class ParticleDesc;

class EffectImpl : public eng::scene::ISceneNode {
public:
    // An empty effect under the root of the library's scene (unparented without a library).
    EffectImpl();
    ~EffectImpl() override;

    void render(void*) override {}
    const eng::core::aabbox3d<float>& getBoundingBox() const override { return m_bbox; }

    // Through the effect-file cache; false when the file cannot be opened or read.
    bool LoadEffect(const char* path);
    // Parses an open effect file; false for a version other than 8 or a broken file, which
    // leaves the effect empty. Drops the file afterwards when dropFile.
    bool LoadEffect(eng::io::IReadFile* file, bool dropFile);

    // The effect keeps a reference on the node.
    void AddNode(eng::scene::ISceneNode* node);
    void AddEmitter(IEmitter* emitter);
    void SetName(const char* name);
    // Null for an effect that was not read from a file.
    const char* GetName() const { return m_name ? m_name->c_str() : nullptr; }

    void SetPosition(const eng::core::vector3d<float>& position);
    void SetRotate(const eng::core::quaternion& rotation);
    const eng::core::vector3d<float>& GetPosition() const { return getPosition(); }
    const eng::core::quaternion& GetRotate() const { return getRotation(); }
    eng::core::vector3d<float> GetAbsolutePosition() const { return getAbsolutePosition(); }
    // Stores the uniform scale only; nothing is rescaled.
    void SetScale(float scale) { m_scale = scale; }
    // Scales the collada parts and rescales the emitters by the mean of s.
    void SetScale(const eng::core::vector3d<float>& s);
    void ProcessScale(float factor);
    eng::core::vector3d<float> GetScale() const { return eng::core::vector3d<float>(m_scale, m_scale, m_scale); }
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }
    void Pause();
    void Resume();
    void PauseEmitter(bool paused);
    void Stop();
    bool IsLoop() const;
    // A non-looping effect finishes with its emitters; a looping one never does.
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsFinished() const;
    int GetSoundID() const;
    void AttachToNode(eng::scene::ISceneNode* parent);
    void SetEmitterForceUpdate(bool on);
    // level is clamped to 0..1.
    void SetFadeLevel(float level);
    void SwitchNodesTech(bool alpha);
    IEmitter* AttachAlphaAnimationController(eng::scene::ISceneNode* scene);
    eng::core::aabbox3d<float> GetBBox() const { return getTransformedBoundingBox(); }
    bool GetIntersectionWithLine(const eng::core::vector3d<float>& start, const eng::core::vector3d<float>& dir,
                                 eng::core::vector3d<float>& out) const;
    float GetHideDist2() const { return m_scale * m_scale * 400.0f * m_height * m_radius; }

    const std::vector<eng::scene::ISceneNode*>& GetNodes() const { return m_nodes; }
    const std::vector<IEmitter*>& GetEmitters() const { return m_emitters; }
    const std::vector<IEmitter*>& GetAlphaControllers() const { return m_alphaControllers; }

    float m_scale = 1.0f;
    int m_handleSerial = 0;
    bool m_paused = false;
    bool m_destroyWhenFinish = true;
    bool m_visible = true;
    bool m_loop = false;
    float m_fadeLevel = 1.0f;
    float m_height = 5.0f;
    float m_radius = 5.0f;
    bool m_forceUpdate = false;
    eng::core::aabbox3d<float> m_bbox;
    // Child-emitter copies carried by the particles now, and whether a copy was refused.
    int m_copies = 0;
    bool m_copiesCapped = false;

private:
    // The file records; each false (logged) for a broken record, the partial objects then gone.
    bool LoadNodes(eng::io::IReadFile& file, int nodeCount, int startDelay);
    bool LoadColladaRoot(eng::io::IReadFile& file, eng::scene::ISceneNode*& current);
    IEmitter* LoadEmitter(eng::io::IReadFile& file, eng::scene::ISceneNode* parentScene, int depth = 0);
    bool LoadEmitterSettings(eng::io::IReadFile& file, IEmitter& emitter);
    bool LoadEmitterTracks(eng::io::IReadFile& file, IEmitter& emitter);
    bool LoadParticleDef(ParticleDesc& desc, eng::io::IReadFile& file);
    IAffector* LoadAffector(eng::io::IReadFile& file);
    void PauseParts(bool paused);
    // Takes every part out of the scene and deletes it, in destruction order.
    void Clear();

    std::vector<eng::scene::ISceneNode*> m_nodes;
    std::vector<IEmitter*> m_emitters;
    std::optional<std::string> m_name;
    std::vector<IEmitter*> m_alphaControllers;
};
