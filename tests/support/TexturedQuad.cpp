/*
 * Fills a scene database with what a textured quad needs, writing the image and shaders to disk on
 * the way. addTexturedQuad runs the whole chain: it encodes the image, adds the effect, passes the
 * effect's index to the material, and attaches the material's binding to the geometry instance.
 * The links between records are indices and "#" names, so an id changed in one place must change
 * in the other.
 */
#include "support/TexturedQuad.h"

#include "eng/video/SShaderParameterDef.h"
#include "authoring/EffectRecords.h"
#include "support/ImageFixtures.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <utility>

using namespace eng::collada;

namespace testkit {

namespace {
const char* const VertexShader = "attribute vec4 Vertex;\n"
                                 "attribute vec2 TexCoord0;\n"
                                 "uniform mat4 WorldViewProjectionMatrix;\n"
                                 "varying vec2 vUV;\n"
                                 "void main() { vUV = TexCoord0; gl_Position = WorldViewProjectionMatrix * Vertex; }\n";
// GLSL ES has no default float precision in fragment shaders, so the precision line is required
// there. vUV must match the vertex shader's varying in name and type.
const char* const FragmentShader = "precision mediump float;\n"
                                   "uniform sampler2D Texture;\n"
                                   "varying vec2 vUV;\n"
                                   "void main() { gl_FragColor = texture2D(Texture, vUV); }\n";
} // namespace

int addTexturedEffect(SceneDatabaseBuilder& builder, const TempDir& dir, const ImageBytes& png,
                      const std::string& imageFile)
{
    const std::string file = dir.file(imageFile);
    EXPECT_TRUE(WriteFileBytes(file, std::string(png.begin(), png.end())));
    EXPECT_TRUE(WriteFileBytes(dir.file("quad.vsh"), VertexShader));
    EXPECT_TRUE(WriteFileBytes(dir.file("quad.fsh"), FragmentShader));

    // The sampler keeps the image's address: no image may be added after it.
    SImage& image = builder.image().Images.emplace_back();
    image.Id = "img";
    image.FileName = file;
    SEffect& fx = builder.image().Effects.emplace_back("quad-fx");
    SEffectPass fixed;
    fixed.FragmentState.setActiveUnitCount(1);
    fixed.FragmentState.TexEnv[0].EnvMode = eng::video::ETEM_REPLACE;
    fixed.FragmentState.TexEnv[0].updateTextureFlags();
    fixed.Binds = {bindTo(eng::video::ESPT_TEXTURE, 0)};
    SEffectPass programmable;
    programmable.VertexProgram = dir.file("quad.vsh");
    programmable.FragmentProgram = dir.file("quad.fsh");
    SEffectBind texture;
    // The symbol has to equal the sampler uniform's name in FragmentShader.
    texture.Symbol = "Texture";
    texture.Stage = eng::video::ESS_VERTEX;
    // Index 0 is the sampler, the sole entry of the NewParams each profile receives below.
    texture.NewParam = 0;
    programmable.Binds = {texture};
    SNewParam sampler;
    sampler.Name = "diffuseMap";
    sampler.Type = EPARAM_SAMPLER2D;
    sampler.ParameterType = eng::video::ESPT_TEXTURE;
    sampler.Images = {&image};
    // Both profiles get the same sampler and a technique of the same name, "main", differing only
    // in their pass.
    for (auto [profile, pass] : {std::pair{&fx.Fixed, &fixed}, std::pair{&fx.Programmable, &programmable}}) {
        SEffectTechnique& t = profile->Techniques.emplace_back();
        t.Name = "main";
        t.Passes = {*pass};
        profile->NewParams = {sampler};
    }
    // The effect was appended at the end, so its index is the new size less one.
    return int(builder.image().Effects.size() - 1);
}

SInstanceMaterial addTexturedMaterial(SceneDatabaseBuilder& builder, const std::string& id, int effect)
{
    SMaterial& m = builder.addMaterial(id);
    m.Effect = effect;
    // The fixed URL names the effect id set in addTexturedEffect, so the index passed in should be
    // the one that function returned.
    m.EffectUrl = "#quad-fx";
    return SInstanceMaterial{"", "#" + id, int(builder.image().Materials.size() - 1), nullptr};
}

void addTexturedQuad(SceneDatabaseBuilder& builder, const TempDir& dir, SNode& node)
{
    ImageBytes rows;
    // Texels 0 to 3 become 255, 0, 0 and texels 4 to 7 become 0, 255, 0, giving 24 bytes in all.
    for (int texel = 0; texel < 8; ++texel)
        rows.insert(rows.end(), {eng::u8(texel < 4 ? 255 : 0), eng::u8(texel < 4 ? 0 : 255), 0});
    const int effect = addTexturedEffect(builder, dir, encodePng(8, 1, 2, 8, rows));
    const SInstanceMaterial material = addTexturedMaterial(builder, "quad-material", effect);

    // Static storage keeps these arrays valid after the function returns, as the mesh is built
    // from their addresses.
    static const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    static const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    // Two triangles share the diagonal from corner 0 at (-1, -1) to corner 2 at (1, 1).
    static const eng::u16 indices[] = {0, 1, 2, 0, 2, 3};
    SGeometry& g = builder.image().Geometries.emplace_back();
    g.Id = "quad";
    g.Mesh = std::make_shared<SMesh>();
    // Both sources describe the same four corners: 12 floats at 3 each and 8 floats at 2 each.
    g.Mesh->Sources = {SSource{eng::video::EVAVT_FLOAT, 3, 12, positions, nullptr},
                      SSource{eng::video::EVAVT_FLOAT, 2, 8, uvs, nullptr}};
    g.Mesh->Parts.push_back(indexedPart(indices, 3, 1));
    // Only the x and y bounds are set here, -1 to 1 each; the quad is flat at z = 0.
    g.Mesh->BoundingBox[0] = g.Mesh->BoundingBox[1] = -1;
    g.Mesh->BoundingBox[3] = g.Mesh->BoundingBox[4] = 1;
    builder.addInstance(node, EIK_GEOMETRY, "#quad").Materials.push_back(material);
}

} // namespace testkit
