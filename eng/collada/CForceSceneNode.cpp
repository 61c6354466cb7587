/*
 * Turns gravity, wind and deflector records into scene nodes that act on particle systems. Each
 * constructor copies the record's numbers into the node's own ps force base and points that
 * force's frame at the node's transformation. A bind call then hands the particle system a proxy
 * made over the node itself, so later changes to the node's fields or position need no new bind.
 * The attribute methods pair a table of names with an array of field pointers by position, so the
 * two must keep the same order and length.
 */
#include "eng/collada/CForceSceneNode.h"

#include "eng/collada/CEngNewParticleSystemSceneNode.h"
#include "eng/collada/CParticleSystemSceneNode.h"
#include "eng/io/IAttributes.h"

namespace eng {
namespace collada {
namespace particle_system {

namespace {

// A force without a parameter record acts with zeros.
SForceParams ParamsOf(const SForce* force)
{
    return force->Params ? *force->Params : SForceParams();
}

// Float fields as attributes under their names.
void WriteFloats(io::IAttributes* out, const char* const* names, const f32* const* fields, u32 count)
{
    // Name i belongs to field i, and count must not exceed the length of either array.
    for (u32 i = 0; i < count; ++i)
        out->addFloat(names[i], *fields[i]);
}

// An attribute that is absent leaves its field as it was, so a partial set changes only what it
// names.
void ReadFloats(io::IAttributes* in, const char* const* names, f32* const* fields, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (in->existsAttribute(names[i]))
            *fields[i] = in->getFloat(names[i]);
}

// These tables set the order for the field arrays in the serialize and deserialize methods; a new
// name needs its field at the same place in both, and a higher count.
const char* const kWind[] = {"strength", "decay", "turbulence", "frequency", "scale"};
const char* const kDeflector[] = {"bounce", "variation", "chaos", "friction", "inheritVelocity", "width", "length"};
const char* const kGravity[] = {"decay", "strength"};

// Hands a GNPS system a proxy over the force; the system owns it.
template <class F, class... Frame>
void BindGNPS(CEngNewParticleSystemSceneNode* node, const F* force, s32 priority, const Frame&... frame)
{
    // Both a null node and a node without a particle system are passed over without adding a
    // force.
    if (auto* system = node ? node->getParticleSystem() : nullptr)
        system->addPForce(new ps::PForceProxy<ps::GNPSParticle, F>(force, priority, frame...));
}

} // namespace

// The box is the cube from -1 to 1 in each axis, whatever the strength or size of the force.
CForceSceneNode::CForceSceneNode(CColladaDatabase* database, const SForce* force)
    : scene::ISceneNode(-1), Database(database), Force(force), Box(-1, -1, -1, 1, 1, 1)
{
}

CGravityForceSceneNode::CGravityForceSceneNode(CColladaDatabase* database, const SForce* force)
    : CForceSceneNode(database, force)
{
    // The address is stored, not the matrix, so the force follows the node when it moves.
    Frame = &AbsoluteTransformation;
    const SForceParams p = ParamsOf(force);
    // The record has strength first and decay second, the reverse of the attribute order in
    // kGravity.
    Strength = p.Values[0];
    Decay = p.Values[1];
    Type = p.GravityType;
}

void CGravityForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    // Unlike the GNPS overload, this one needs a node that is not null.
    if (auto* system = node->getParticleSystem())
        system->addPForce(new ps::PForceProxy<ps::SParticle, ps::PGravity>(this, 0));
}

void CGravityForceSceneNode::bind(CEngNewParticleSystemSceneNode* node)
{
    // The force type is given explicitly so that the proxy is made for the ps::PGravity base, not
    // for the scene node class.
    BindGNPS<ps::PGravity>(node, this, 0);
}

void CGravityForceSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    CForceSceneNode::serializeAttributes(out, options);
    // Decay comes first here to match kGravity; swapped entries would store each value under the
    // other's name.
    const f32* fields[] = {&Decay, &Strength};
    WriteFloats(out, kGravity, fields, 2);
    out->addInt("type", Type);
}

void CGravityForceSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    f32* fields[] = {&Decay, &Strength};
    ReadFloats(in, kGravity, fields, 2);
}

CWindForceSceneNode::CWindForceSceneNode(CColladaDatabase* database, const SForce* force)
    : CForceSceneNode(database, force)
{
    Frame = &AbsoluteTransformation;
    const SForceParams p = ParamsOf(force);
    Strength = p.Values[0];
    Decay = p.Values[1];
    // The record keeps the type as a float; the cast drops the fraction, so 2.9 gives 2.
    Type = (s32)p.Values[2];
    Turbulence = p.Values[3];
    Frequency = p.Values[4];
    Scale = p.Values[5];
}

void CWindForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    if (auto* system = node->getParticleSystem())
        system->addPForce(new ps::PForceProxy<ps::SParticle, ps::PWind>(this, 0));
}

void CWindForceSceneNode::bind(CEngNewParticleSystemSceneNode* node)
{
    BindGNPS<ps::PWind>(node, this, 0);
}

void CWindForceSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    CForceSceneNode::serializeAttributes(out, options);
    // Scale is the wind's own float here, because the class's using declaration picks it over the
    // node's scale.
    const f32* fields[] = {&Strength, &Decay, &Turbulence, &Frequency, &Scale};
    WriteFloats(out, kWind, fields, 5);
}

void CWindForceSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    f32* fields[] = {&Strength, &Decay, &Turbulence, &Frequency, &Scale};
    ReadFloats(in, kWind, fields, 5);
}

CDeflectorForceSceneNode::CDeflectorForceSceneNode(CColladaDatabase* database, const SForce* force)
    : CForceSceneNode(database, force)
{
    Frame = &AbsoluteTransformation;
    const SForceParams p = ParamsOf(force);
    // Values 0 to 6 are in the same order as the names in kDeflector.
    Bounce = p.Values[0];
    Variation = p.Values[1];
    Chaos = p.Values[2];
    Friction = p.Values[3];
    InheritVelocity = p.Values[4];
    Width = p.Values[5];
    Length = p.Values[6];
}

void CDeflectorForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    // Priority 1, where gravity and wind pass 0, and the proxy also takes the node's
    // transformation as an extra argument.
    if (auto* system = node->getParticleSystem())
        system->addPForce(new ps::PForceProxy<ps::SParticle, ps::PDeflector>(this, 1, AbsoluteTransformation));
}

void CDeflectorForceSceneNode::bind(CEngNewParticleSystemSceneNode* node)
{
    BindGNPS<ps::PDeflector>(node, this, 1, AbsoluteTransformation);
}

void CDeflectorForceSceneNode::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions* options) const
{
    CForceSceneNode::serializeAttributes(out, options);
    const f32* fields[] = {&Bounce, &Variation, &Chaos, &Friction, &InheritVelocity, &Width, &Length};
    WriteFloats(out, kDeflector, fields, 7);
}

void CDeflectorForceSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    // Must list the fields in the same order as serializeAttributes, or saved values come back in
    // the wrong fields.
    f32* fields[] = {&Bounce, &Variation, &Chaos, &Friction, &InheritVelocity, &Width, &Length};
    ReadFloats(in, kDeflector, fields, 7);
}

} // namespace particle_system
} // namespace collada
} // namespace eng
