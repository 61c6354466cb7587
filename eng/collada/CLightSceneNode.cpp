/*
 * Fills the engine light of a scene node from a database light record, once, in the constructor;
 * later edits to the record's colour or type do not reach the light.
 */
#include "eng/collada/CLightSceneNode.h"

namespace eng {
namespace collada {

// The record's colour scaled by its intensity is the specular colour of every type, and the
// ambient or diffuse colour by type.
CLightSceneNode::CLightSceneNode(const CColladaDatabase& database, SLight& light) : Database(database), Light(light)
{
    video::CLight& l = *getLight();
    // Colour channels run to 255, so 255 at intensity 2 becomes 2.0; alpha is scaled too.
    const f32 scale = light.Intensity / 255.0f;
    const video::SColorf c(light.Color[0] * scale, light.Color[1] * scale, light.Color[2] * scale,
                           light.Color[3] * scale);
    const video::SColorf black(0, 0, 0, 0);
    l.SpecularColor = c;
    const SLightParams p = light.Params ? *light.Params : SLightParams();
    const core::vector3d<f32> attenuation(p.Values[0], p.Values[1], p.Values[2]);
    switch (light.Type) {
    case 0:
        l.Type = video::ELT_AMBIENT;
        l.AmbientColor = c;
        l.DiffuseColor = black;
        // Ambient light gives no highlights, so the specular colour set above is taken back.
        l.SpecularColor = black;
        break;
    case 1:
        l.Type = video::ELT_POINT;
        l.DiffuseColor = c;
        l.Attenuation = attenuation;
        break;
    case 2:
        l.Type = video::ELT_SPOT;
        l.DiffuseColor = c;
        l.Attenuation = attenuation;
        l.OuterConeAngle = p.Values[3];
        l.Falloff = p.Values[4];
        break;
    case 3:
        l.Type = video::ELT_DIRECTIONAL;
        l.DiffuseColor = c;
        break;
    // An unknown type keeps the base's type and diffuse colour.
    default:
        break;
    }
    // Runs last because it works from the fields set above.
    doLightRecalc();
}

} // namespace collada
} // namespace eng
