#pragma once
#include "eng/core/SColor.h"
#include "eng/core/matrix4.h"
#include "eng/core/vector3d.h"
#include "eng/video/EVideoTypes.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace io {
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace io

namespace video {

// The parameter block of a light. Counted through its first word; no virtual table.
class CLight {
public:
    // Where the light's transformation comes from: a matrix owned by the light
    // (from the matrix pool) or one the caller keeps alive.
    struct STransformationSource {
        const core::CMatrix4<float>* Transformation = nullptr;
    };

    // A light with the default parameters. With a source, the caller receives the
    // light's transformation source and must point it at a matrix that outlives
    // the light; without one, the light owns an identity matrix from the pool.
    static boost::intrusive_ptr<CLight> allocate(STransformationSource** source = nullptr);
    // A copy of every parameter; the transformation is fresh, as for allocate.
    boost::intrusive_ptr<CLight> clone(STransformationSource** source = nullptr) const;

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr);

    // The identity while an external source points nowhere.
    const core::CMatrix4<float>& getTransformation() const;
    bool hasExternalTransformation() const { return ExternalTransformation; }
    // The matrix the light owns (null with an external source); writable in place.
    core::CMatrix4<float>* getOwnTransformation() const
    {
        return ExternalTransformation ? nullptr : const_cast<core::CMatrix4<float>*>(Source.Transformation);
    }
    u32 getReferenceCount() const { return ReferenceCount; }

    // Same parameters (not the transformation).
    bool parametersEqual(const CLight& other) const;

    SColorf AmbientColor;
    SColorf DiffuseColor;
    SColorf SpecularColor;
    core::vector3d<f32> Attenuation;
    f32 Radius;
    f32 InnerConeAngle;
    f32 OuterConeAngle;
    f32 Falloff;
    u16 Type;
    bool CastShadows;

private:
    friend void intrusive_ptr_add_ref(const CLight* light);
    friend void intrusive_ptr_release(const CLight* light);

    CLight();
    ~CLight();
    CLight(const CLight&) = delete;
    CLight& operator=(const CLight&) = delete;
    static boost::intrusive_ptr<CLight> attach(CLight* light, STransformationSource** source);

    mutable u32 ReferenceCount;
    STransformationSource Source;
    bool ExternalTransformation;
};

void intrusive_ptr_add_ref(const CLight* light);
void intrusive_ptr_release(const CLight* light);

} // namespace video
} // namespace eng
