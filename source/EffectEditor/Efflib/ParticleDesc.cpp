/*
 * Holds how an emitter's particles look and creates them: a numeric type selects the particle
 * class, a blend type selects the material, and a texture name is loaded through the video driver
 * and bound to that material. The material has to exist before the texture is set, because the
 * binding goes to the material held at that moment. Library and driver may both be absent; the
 * settings are then still stored, without a material or texture behind them.
 */
#include "EffectEditor/Efflib/ParticleDesc.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/QuadParticles.h"
#include "EffectEditor/Efflib/RibbonParticles.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"

namespace {
// The driver option switched off while a particle texture loads.
constexpr eng::u32 TextureLoadOption = 16;

void clampToEdge(eng::video::ITexture& texture)
{
    if (texture.getWrapU() != eng::video::ETWM_CLAMP)
        texture.setWrapU(eng::video::ETWM_CLAMP);
    if (texture.getWrapV() != eng::video::ETWM_CLAMP)
        texture.setWrapV(eng::video::ETWM_CLAMP);
}
} // namespace

ParticleDesc::ParticleDesc(IEmitter* emitter) : m_emitter(emitter)
{
    SetBlendType(1);
}

ParticleDesc::~ParticleDesc()
{
    m_material = nullptr;
    // The material was given this texture as a parameter, so it is let go first.
    releaseTexture();
}

void ParticleDesc::releaseTexture()
{
    EffInstance* lib = EffInstance::Get();
    // It goes from the manager once nobody else draws with it.
    eng::video::releaseTexture(lib ? lib->GetVideoDriver() : nullptr, m_texture);
}

void ParticleDesc::SetBlendType(int blendType)
{
    m_blendType = blendType;
    EffInstance* lib = EffInstance::Get();
    m_material = lib ? lib->GetMaterial(blendType) : nullptr;
}

void ParticleDesc::SetParticleType(int type)
{
    // Setting the same type again keeps the living particles.
    if (type == m_particleType)
        return;
    m_particleType = type;
    // Types 4 and 5 are the two ribbon classes, whose particles are nodes of one shared strip.
    m_isLineStripe = type == 4 || type == 5;
    if (m_emitter)
        m_emitter->releaseAllParticles();
}

void ParticleDesc::SetTextureName(const char* name, bool withFolder)
{
    // A second name is refused and the first stays; operator= clears the name beforehand to get
    // past this check.
    if (!m_textureName.empty()) {
        eng::os::Printer::logf(eng::ELL_ERROR, "particle texture \"%s\" set twice", name ? name : "");
        return;
    }
    EffInstance* lib = EffInstance::Get();
    eng::video::IVideoDriver* driver = lib ? lib->GetVideoDriver() : nullptr;
    // The name is stored before the driver check, so a description without a driver can still hand
    // it on when copied. The folder is prefixed as it is, with no separator added.
    m_textureName = (withFolder && lib ? lib->GetTexturePath() : std::string()) + (name ? name : "");
    if (!driver)
        return;
    const bool option = driver->getOption(TextureLoadOption);
    driver->setOption(TextureLoadOption, false);
    // The texture is fetched only when the material's renderer has a texture parameter to bind it
    // to; 0xFFFF means it has none.
    if (m_material && m_material->getMaterialRenderer()) {
        const eng::u16 parameter = m_material->getMaterialRenderer()->getParameterID(eng::video::ESPT_TEXTURE, 0);
        if (parameter != 0xFFFF && driver->getTextureManager()) {
            m_texture = driver->getTextureManager()->getTexture(m_textureName.c_str());
            if (m_texture) {
                clampToEdge(*m_texture);
                m_material->setParameter(parameter, 0, m_texture);
            } else {
                eng::os::Printer::logf(eng::ELL_WARNING, "particle texture \"%s\" not found", m_textureName.c_str());
            }
        }
    }
    // No path returns between switching the option off and this line, so the driver gets back the
    // value it had before.
    driver->setOption(TextureLoadOption, option);
}

IParticle* ParticleDesc::GetParticle() const
{
    switch (m_particleType) {
    case 0:
        return new ParticleBillboard(m_emitter);
    case 1:
        return new ParticleFree(m_emitter);
    case 2:
        return new ParticleDirectionalFree(m_emitter);
    case 3:
        return new ParticleDirectional(m_emitter);
    case 4:
        return new ParticleLineStripe(m_emitter);
    case 5:
        return new ParticleLineStripeBillboard(m_emitter);
    case 6:
        return new ParticleStripe(m_emitter);
    default:
        return nullptr;
    }
}

// Copies the settings but keeps m_emitter, so the description still belongs to its own emitter.
ParticleDesc& ParticleDesc::operator=(const ParticleDesc& other)
{
    if (this == &other)
        return *this;
    m_particleType = other.m_particleType;
    m_isLineStripe = other.m_isLineStripe;
    m_life = other.m_life;
    m_lifeVariation = other.m_lifeVariation;
    m_anchorX = other.m_anchorX;
    m_anchorY = other.m_anchorY;
    m_uvRotation = other.m_uvRotation;
    m_flipU = other.m_flipU;
    m_flipV = other.m_flipV;
    m_colorR = other.m_colorR;
    m_colorG = other.m_colorG;
    m_colorB = other.m_colorB;
    m_colorA = other.m_colorA;
    m_materialColorR = other.m_materialColorR;
    m_materialColorG = other.m_materialColorG;
    m_materialColorB = other.m_materialColorB;
    m_width = other.m_width;
    m_height = other.m_height;
    m_sizeVariation = other.m_sizeVariation;
    m_sameSizeVariation = other.m_sameSizeVariation;
    m_angleX = other.m_angleX;
    m_angleY = other.m_angleY;
    m_angleZ = other.m_angleZ;
    m_angleXVariation = other.m_angleXVariation;
    m_angleYVariation = other.m_angleYVariation;
    m_angleZVariation = other.m_angleZVariation;
    m_spinX = other.m_spinX;
    m_spinY = other.m_spinY;
    m_spinZ = other.m_spinZ;
    m_spinXVariation = other.m_spinXVariation;
    m_spinYVariation = other.m_spinYVariation;
    m_spinZVariation = other.m_spinZVariation;
    m_scaleX = other.m_scaleX;
    m_scaleY = other.m_scaleY;
    for (int i = 0; i < 4; ++i)
        m_reserved[i] = other.m_reserved[i];
    m_moveWithEmitter = other.m_moveWithEmitter;
    m_rotateWithEmitter = other.m_rotateWithEmitter;
    // This comes before the texture, since it replaces the material that SetTextureName binds to.
    SetBlendType(other.m_blendType);
    if (other.GetTextureName()) {
        releaseTexture();
        m_textureName.clear();
        // The stored name already includes any folder, so adding it again would double the path.
        SetTextureName(other.GetTextureName(), false);
    }
    return *this;
}
