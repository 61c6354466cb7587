#pragma once
// One particle emitter of an effect: a scene node that places itself along its
// tracks, runs its clock with a start delay, emission time and bursts, emits
// through its shape, lets its particles age, and draws them all as one mesh
// buffer over one vertex array and one 16-bit index array.
#include "EffectEditor/Efflib/CKeyData.h"
#include "EffectEditor/Efflib/EffTypes.h"
#include "eng/core/SColor.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/scene/ISceneNode.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

class EffectImpl;
class IAffector;
class IParticle;
class ParticleDesc;

// Particles one emitter holds at most.
constexpr int k_maxEmitterParticles = 1000;

// Copies of child emitters that the particles of one effect carry at once.
constexpr int k_maxEffectCopies = 128;

// "emit" with 'e' in the lowest byte.
constexpr eng::u32 k_emitterNodeType = 0x74696D65;

class IEmitter : public eng::scene::ISceneNode {
public:
    // Becomes a child of effect (when given) and creates its particle definition.
    explicit IEmitter(EffectImpl* effect);
    ~IEmitter() override;

    bool onRegisterSceneNode() override;
    void onAnimate(eng::u32 timeMs) override;
    void render(void* renderData) override;
    const eng::core::aabbox3d<float>& getBoundingBox() const override { return m_bbox; }
    void setPosition(const eng::core::vector3d<float>& position) override;
    eng::u32 getType() const override { return k_emitterNodeType; }

    // Clock, emission and particle update of one frame.
    void update(eng::u32 dtMs);
    IParticle* emit();
    // A dead particle to reuse, a new one, or null at 1000 live particles.
    IParticle* GetIdleParticle();
    void RecreateMeshBuffer();
    void UpdateMeshBuffer();
    void AddAffector(IAffector* affector);
    void releaseAllParticles();
    bool IsFinished() const;
    void Stop();
    void SetPaused(bool paused);
    void PauseEmitter(bool paused);
    void SetDelayTime(eng::u32 ms) { m_delayTime = (int)ms; }
    // A copy of the settings, tracks, definition and affectors under the same effect; null
    // (logged once per effect) when the effect already carries k_maxEffectCopies copies.
    IEmitter* Clone();
    void Scale(float factor);
    void InitForStripeEffect(eng::scene::ISceneNode* node, const char* texture);
    void updateAlphaAnimation();

    // The ribbon kinds: particles sorted by emission, their edges joined by splines.
    template <class T>
    void OrderedUpdateParticles(eng::u32 dtMs);

    IParticle* emit_point();
    IParticle* emit_disc();
    IParticle* emit_sphere();

    // The effect's fade level, 1 without an effect.
    float GetFadeLevel() const;
    // The camera vectors of this frame for the camera-facing kinds; false when they must be
    // made and there is no active camera. viewOnly makes only the view direction.
    bool PrepareCameraVectors(bool viewOnly);
    int ParticleCount() const { return (int)m_particles.size(); }

    // Settings from the effect file.
    int m_type = 0;
    eng::u16 m_soundId = 0;
    bool m_faceCamera = false;
    bool m_followParent = false;
    bool m_moveNode = false;
    int m_duration = -1;
    int m_startFrame = 0;
    int m_emitInterval = 0;
    bool m_killAtEnd = false;
    bool m_seekTarget = false;
    int m_randomSpeedVariation = 0;
    int m_directedSpeedVariation = 0;
    CKeyData<float> m_radiusX, m_radiusY, m_radiusZ;
    CKeyData<int> m_radiusVariation;
    CKeyData<float> m_rotationX, m_rotationY, m_rotationZ;
    CKeyData<float> m_positionX, m_positionY, m_positionZ;
    CKeyData<float> m_emitCount;
    CKeyData<float> m_randomSpeed, m_directedSpeed, m_spreadAngle;
    CKeyData<eng::core::vector3d<float>> m_direction;

    // Run-time state.
    EffectImpl* m_effect;
    std::unique_ptr<ParticleDesc> m_particleDesc;
    std::vector<IParticle*> m_particles;
    std::vector<IAffector*> m_affectors;
    std::vector<EffVertex> m_vertices;
    std::vector<eng::u16> m_indices;
    boost::intrusive_ptr<eng::scene::CMeshBuffer> m_meshBuffer;
    eng::core::aabbox3d<float> m_bbox;
    int m_time = 0;
    int m_lastEmitTime = -99999999;
    int m_delayElapsed = 0;
    int m_delayTime = 0;
    eng::u32 m_lastAnimateTime = 0;
    bool m_clockStarted = false;
    bool m_emitting = true;
    bool m_paused = false;
    bool m_emissionPaused = false;
    bool m_forceUpdate = false;
    bool m_culled = false;
    int m_particleSerial = 0;
    int m_idleCursor = 0;
    // Inside Emit's burst, and whether a look for an idle particle found every one alive.
    bool m_bursting = false;
    bool m_allAliveInBurst = false;
    IParticle* m_lastEmitted = nullptr;
    eng::scene::ISceneNode* m_target = nullptr;
    eng::scene::ISceneNode* m_alphaNode = nullptr;
    bool m_alphaTechnique = false;
    eng::core::vector3d<float> m_startPosition;
    bool m_startCaptured = false;
    bool m_cameraDirty = true;
    // Made by Clone: counted in the effect's copies while it lives.
    bool m_isCopy = false;
    eng::core::vector3d<float> m_halfRight, m_halfUp, m_viewDir;

private:
    bool IsUpdating() const;
    void PlaceNode();
    eng::core::CMatrix4<float> FaceCamera(float angleZ);
    bool EmissionOver() const;
    void EndEmission();
    void Emit();
    IParticle* emitByType();
    void UpdateParticles(eng::u32 dtMs);
    void RefreshVertexPointers();
    eng::core::CMatrix4<float> ParticleWorld() const;
    int BlockVertices() const;
    int BlockIndices() const;
    void FinishShape(IParticle* particle, eng::core::vector3d<float> start, eng::core::vector3d<float> velocity);
    eng::core::vector3d<float> DirectedPart(const eng::core::vector3d<float>& spreadFrom, bool randomAxis);
};

// The technique "tech_alpha" (alpha) or "lighting" of every material of the node, where it exists.
void SwitchTechnique(eng::scene::ISceneNode* root, bool alpha);
// The fade colour parameter of every material of the node that has one.
void SetFadeColor(eng::video::SColor colour, eng::scene::ISceneNode* root);
