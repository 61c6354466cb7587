/*
 * Creates, copies, compares and serialises lights whose transformation matrix either belongs to
 * the light or is supplied from outside. allocate and clone both end in attach, which settles that
 * ownership and records it in ExternalTransformation; the destructor reads the flag to decide
 * whether a pool matrix goes back. Lights start with a count of zero and live by intrusive_ptr,
 * whose last release deletes them.
 */
#include "eng/video/CLight.h"

#include "eng/io/IAttributes.h"
#include "eng/os/Printer.h"
#include "eng/video/Matrix4Pool.h"

#include <cfloat>

namespace eng {
namespace video {

CLight::CLight()
    : AmbientColor(0.f, 0.f, 0.f, 1.f), DiffuseColor(1.f, 1.f, 1.f, 1.f), SpecularColor(1.f, 1.f, 1.f, 1.f),
      Attenuation(1.f, 0.f, 0.f), Radius(FLT_MAX), InnerConeAngle(0.f), OuterConeAngle(45.f), Falloff(2.f),
      Type(ELT_POINT), CastShadows(true), ReferenceCount(0), ExternalTransformation(false)
{
}

CLight::~CLight()
{
    // An external matrix belongs to the caller, so only one taken from the pool in attach is given
    // back.
    if (!ExternalTransformation)
        memory::Matrix4Pool::release(const_cast<core::CMatrix4<float>*>(Source.Transformation));
}

// Takes a light fresh from new, with a count of 0; the returned pointer brings it to 1. With a
// source, the transformation stays null until the caller fills it in, and getTransformation
// answers with the identity meanwhile.
boost::intrusive_ptr<CLight> CLight::attach(CLight* light, STransformationSource** source)
{
    if (source) {
        *source = &light->Source;
        light->ExternalTransformation = true;
    } else {
        core::CMatrix4<float>* m = memory::Matrix4Pool::allocate();
        *m = core::IdentityMatrix;
        light->Source.Transformation = m;
        light->ExternalTransformation = false;
    }
    return boost::intrusive_ptr<CLight>(light);
}

boost::intrusive_ptr<CLight> CLight::allocate(STransformationSource** source)
{
    return attach(new CLight(), source);
}

boost::intrusive_ptr<CLight> CLight::clone(STransformationSource** source) const
{
    // The copy goes field by field because the copy constructor is deleted. A parameter added to
    // the class has to be added here, in parametersEqual and in both serialisation methods.
    CLight* light = new CLight();
    light->AmbientColor = AmbientColor;
    light->DiffuseColor = DiffuseColor;
    light->SpecularColor = SpecularColor;
    light->Attenuation = Attenuation;
    light->Radius = Radius;
    light->InnerConeAngle = InnerConeAngle;
    light->OuterConeAngle = OuterConeAngle;
    light->Falloff = Falloff;
    light->Type = Type;
    light->CastShadows = CastShadows;
    return attach(light, source);
}

const core::CMatrix4<float>& CLight::getTransformation() const
{
    return Source.Transformation ? *Source.Transformation : core::IdentityMatrix;
}

bool CLight::parametersEqual(const CLight& o) const
{
    return AmbientColor == o.AmbientColor && DiffuseColor == o.DiffuseColor && SpecularColor == o.SpecularColor &&
           Attenuation == o.Attenuation && Radius == o.Radius && InnerConeAngle == o.InnerConeAngle &&
           OuterConeAngle == o.OuterConeAngle && Falloff == o.Falloff && Type == o.Type &&
           CastShadows == o.CastShadows;
}

void CLight::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addEnum("Type", (s32)Type, getStringsInternal((E_LIGHT_TYPE*)nullptr));
    out->addColorf("AmbientColor", AmbientColor);
    out->addColorf("DiffuseColor", DiffuseColor);
    out->addColorf("SpecularColor", SpecularColor);
    out->addVector3d("Attenuation", Attenuation);
    out->addFloat("Radius", Radius);
    out->addFloat("InnerConeAngle", InnerConeAngle);
    out->addFloat("OuterConeAngle", OuterConeAngle);
    out->addFloat("Falloff", Falloff);
    out->addBool("CastShadows", CastShadows);
}

void CLight::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    // The number is checked before it is stored, so a type outside 0 to ELT_COUNT - 1 leaves Type
    // unchanged, while the fields after it are still read.
    const s32 type = in->getEnum("Type", getStringsInternal((E_LIGHT_TYPE*)nullptr));
    if (type >= 0 && type < ELT_COUNT)
        Type = (u16)type;
    else
        os::Printer::log("light: unknown light type kept as it was", ELL_WARNING);
    AmbientColor = in->getColorf("AmbientColor");
    DiffuseColor = in->getColorf("DiffuseColor");
    SpecularColor = in->getColorf("SpecularColor");
    Attenuation = in->getVector3d("Attenuation");
    Radius = in->getFloat("Radius");
    InnerConeAngle = in->getFloat("InnerConeAngle");
    OuterConeAngle = in->getFloat("OuterConeAngle");
    Falloff = in->getFloat("Falloff");
    CastShadows = in->getBool("CastShadows");
}

void intrusive_ptr_add_ref(const CLight* light) { ++light->ReferenceCount; }

void intrusive_ptr_release(const CLight* light)
{
    if (--light->ReferenceCount == 0)
        delete const_cast<CLight*>(light);
}

} // namespace video
} // namespace eng
