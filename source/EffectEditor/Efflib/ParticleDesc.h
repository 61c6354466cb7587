#pragma once
// What an emitter's particles are: their class, how they draw (blend type,
// texture and its orientation, anchoring) and how colour, size and rotation
// develop over their life.
#include "EffectEditor/Efflib/CKeyData.h"
#include "eng/video/CMaterial.h"
#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

class IEmitter;
class IParticle;

class ParticleDesc {
public:
    explicit ParticleDesc(IEmitter* emitter);
    ~ParticleDesc();
    ParticleDesc(const ParticleDesc&) = delete;
    ParticleDesc& operator=(const ParticleDesc& other);

    // Replaces the material with a new one of that blend type.
    void SetBlendType(int blendType);
    // A new type releases the emitter's particles, which were of the old kind.
    void SetParticleType(int type);
    // Sets the texture once: the folder of the library goes in front when withFolder.
    void SetTextureName(const char* name, bool withFolder);
    // A new particle of the class of m_particleType from its pool; null for an unknown type.
    IParticle* GetParticle() const;

    const char* GetTextureName() const { return m_textureName.empty() ? nullptr : m_textureName.c_str(); }

    IEmitter* m_emitter;
    int m_blendType = 1;
    int m_particleType = 0;
    int m_life = 100;
    int m_lifeVariation = 0;
    int m_anchorX = 0;
    int m_anchorY = 0;
    int m_uvRotation = 0;
    short m_flipU = 0;
    short m_flipV = 0;
    CKeyData<int> m_colorR, m_colorG, m_colorB, m_colorA;
    CKeyData<int> m_materialColorR, m_materialColorG, m_materialColorB;
    CKeyData<float> m_width, m_height;
    int m_sizeVariation = 0;
    bool m_sameSizeVariation = false;
    float m_angleX = 0, m_angleY = 0, m_angleZ = 0;
    int m_angleXVariation = 0, m_angleYVariation = 0, m_angleZVariation = 0;
    CKeyData<float> m_spinX, m_spinY, m_spinZ;
    int m_spinXVariation = 0, m_spinYVariation = 0, m_spinZVariation = 0;
    CKeyData<float> m_scaleX, m_scaleY;
    unsigned char m_reserved[4] = {0, 0, 0, 0};
    bool m_moveWithEmitter = false;
    bool m_rotateWithEmitter = false;
    boost::intrusive_ptr<eng::video::CMaterial> m_material;
    bool m_isLineStripe = false;

private:
    void releaseTexture();

    std::string m_textureName;
    // The particle texture, so that the last user can take it out of the texture manager.
    boost::intrusive_ptr<eng::video::ITexture> m_texture;
};
