/*
 * Assembles a small skinned scene, loads it through the collada database and reads back the
 * skinned vertices, with helpers for the mesh, material and textures the loader asks for.
 * SkinScene's constructor hooks these helpers into the factory and the driver. A test calls
 * addSkin(), then build(), then skinned(). The hooks read the scene's members when they are
 * called, so positions, normals and material have to be set before build().
 */
#pragma once
// A scene database with one skin: geometry "g" (positions and normals given by
// the test), bone nodes "bone0".. with scope ids "b0".., and node "body" drawing
// controller "skin" with material "m", which the test makes.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CSkinnedMesh.h"
#include "eng/collada/CSkinnedMeshSceneNode.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CTextureManager.h"
#include "support/MaterialTestSupport.h"
#include "support/OneBufferMesh.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/TestTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace skintest {

typedef eng::core::vector3d<eng::f32> V;
const eng::u32 kSkinStreams = (1u << eng::video::EVA_SKIN_WEIGHTS) | (1u << eng::video::EVA_SKIN_INDICES);
const eng::u32 kPositionNormal = (1u << eng::video::EVA_POSITION) | (1u << eng::video::EVA_NORMAL);

// One buffer of positions and normals; unindexed, or indexed last vertex first.
inline boost::intrusive_ptr<eng::collada::IMesh> vectorMesh(eng::video::IVideoDriver* driver,
                                                            const std::vector<V>& positions,
                                                            const std::vector<V>& normals, bool indexed = false)
{
    using namespace eng;
    // Both arrays must have the same length, because a normal is read for each position.
    const u32 n = u32(positions.size());
    // Created empty, since the stride that sets its size is known only after the streams are laid
    // out.
    boost::intrusive_ptr<video::IBuffer> data = driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0, nullptr, true);
    boost::intrusive_ptr<scene::CMeshBuffer> buffer(new scene::CMeshBuffer(), false);
    buffer->VertexStreams = video::CVertexStreams::allocate(kPositionNormal);
    const u16 stride = buffer->VertexStreams->setupStreams(data, kPositionNormal);
    buffer->VertexStreams->setVertexCount(n);
    u8* memory = new u8[size_t(stride) * n]();
    for (u32 v = 0; v < n; ++v) {
        // Copies X, Y and Z as three floats in a row. The position comes first in each vertex and
        // the normal follows 12 bytes later, matching the order of the streams set up above.
        std::memcpy(memory + v * stride, &positions[v].X, 12);
        std::memcpy(memory + v * stride + 12, &normals[v].X, 12);
    }
    data->reset(stride * n, memory, true);
    buffer->PrimitiveStream.ElementCount = n;
    buffer->PrimitiveStream.VertexEnd = n;
    // Three vertices get the indices 2, 1, 0. Index order then differs from vertex order, so code
    // that confuses the two gives a wrong result. Indices are 16 bits wide, which limits n to
    // 65536.
    if (indexed) {
        u16* indices = new u16[n];
        for (u32 i = 0; i < n; ++i)
            indices[i] = u16(n - 1 - i);
        buffer->PrimitiveStream.IndexBuffer =
            driver->createBuffer(video::EBT_INDEX, video::EBU_MEMORY, 2 * n, indices, true);
        buffer->PrimitiveStream.IndexType = video::EIT_16BIT;
    }
    return boost::intrusive_ptr<collada::IMesh>(new testkit::OneBufferMesh(buffer), false);
}

// A one-pass material whose shader reads `attributes` and takes `params` (the renderer's
// parameters are the same, bound one to one).
inline boost::intrusive_ptr<eng::video::CMaterial> shaderMaterial(eng::video::IVideoDriver* driver,
                                                                  const std::vector<testkit::ParamSpec>& params,
                                                                  eng::u32 attributes, eng::u16 id = 1)
{
    using namespace eng::video;
    // Kept as a plain pointer until the inputs are set, because the counted pointer below is to a
    // const shader.
    auto* shader = new testkit::TableShader(id, "skin shader", driver, params);
    std::vector<std::pair<const char*, eng::u16>> inputs;
    // Bit a of the mask stands for vertex attribute a: a mask of 5 gives inputs 0 and 2. The
    // inputs share one name, so only the number tells them apart.
    for (eng::u16 a = 0; a < 32; ++a)
        if (attributes >> a & 1u)
            inputs.emplace_back("a", a);
    shader->setAttributes(inputs);
    boost::intrusive_ptr<const IShader> held(shader, false);
    testkit::ParameterTable table(params);
    std::vector<eng::u16> bindings(params.size());
    // Shader parameter i takes its value from renderer parameter i.
    for (size_t i = 0; i < params.size(); ++i)
        bindings[i] = eng::u16(i);
    detail::material_renderer_manager::STechniqueList list(1);
    list[0].Name = "t";
    detail::material_renderer_manager::SPassDesc pass;
    pass.Shader = held;
    list[0].Passes.push_back(pass);
    boost::intrusive_ptr<CMaterialRenderer> renderer =
        CMaterialRenderer::allocate(driver, id, "skin", list, eng::u16(params.size()), table.Ptrs.data(), table.Size,
                                    eng::u16(bindings.size()), bindings.data());
    // When no renderer could be made, the caller gets null and no material is tried.
    return renderer ? CMaterial::allocate(renderer, "m") : nullptr;
}

// Has the signature the texture manager expects of a creator, so its address can be handed over as
// it is.
inline boost::intrusive_ptr<eng::video::ITexture> makeTexture(eng::video::IVideoDriver* driver, const char* name,
                                                             const eng::video::STextureDesc& desc)
{
    return boost::intrusive_ptr<eng::video::ITexture>(new testkit::TestTexture(name, desc, driver), false);
}

// Reference skinning: each matrix applied to the point in turn, weighted and summed.
inline V transform(const eng::f32* m, const V& p, bool translate = true)
{
    // The matrix is stored by columns with the translation in m[12] to m[14]. Directions such as
    // normals pass false to leave it out. An identity matrix with m[12] = 5 takes (1, 2, 3) to (6,
    // 2, 3), or leaves it unchanged without translation.
    const eng::f32 t = translate ? 1.f : 0.f;
    return V(m[0] * p.X + m[4] * p.Y + m[8] * p.Z + t * m[12], m[1] * p.X + m[5] * p.Y + m[9] * p.Z + t * m[13],
             m[2] * p.X + m[6] * p.Y + m[10] * p.Z + t * m[14]);
}

// The tolerance holds for each axis on its own, not for the distance between the points.
inline void expectNear(const V& a, const V& b, eng::f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(a.X, b.X, tolerance);
    EXPECT_NEAR(a.Y, b.Y, tolerance);
    EXPECT_NEAR(a.Z, b.Z, tolerance);
}

struct Bone {
    V Position;
    // Degrees about z.
    eng::f32 Angle = 0;
};

class SkinScene {
public:
    SkinScene()
    {
        // The hooks capture this object's address, so a SkinScene must stay where it was made and
        // not be copied.
        factory.MakeMesh = [this](eng::collada::SGeometry*) { return vectorMesh(&driver, positions, normals); };
        factory.MakeMaterial = [this](eng::collada::SMaterial*) { return material; };
        driver.getTextureManager()->setTextureCreator(&makeTexture);
    }
    ~SkinScene()
    {
        // Released from the top down: the scene first, then the database it was built from, then
        // the file behind the database. The path is empty if build() never ran, and then there is
        // no file to unload.
        if (root)
            root->drop();
        db.reset();
        if (!path.empty())
            eng::collada::CResFileManager::Inst->unload(path.c_str());
    }

    // Geometry, material, bones and the node drawing the skin; adjust the returned skin before build().
    eng::collada::SSkin& addSkin(const std::vector<Bone>& bones, eng::u8 influences,
                                 const std::vector<authoring::SceneDatabaseBuilder::SkinVertex>& vertices)
    {
        using namespace eng::collada;
        builder.image().Geometries.emplace_back().Id = "g";
        builder.addMaterial("m");
        std::vector<std::string> scopes;
        // Joint b of the skin is bones[b], because the scope ids are collected in the same order
        // as the nodes are made.
        for (size_t b = 0; b < bones.size(); ++b) {
            SNode& node = builder.addNode("bone" + std::to_string(b));
            node.ScopeId = "b" + std::to_string(b);
            std::memcpy(node.Position, &bones[b].Position.X, 12);
            // A quaternion takes half the angle, so degrees are multiplied by pi / 360. For 90
            // degrees, half is about 0.785 and both the z and w parts are about 0.707.
            const eng::f32 half = bones[b].Angle * 3.14159265f / 360.f;
            node.Rotation[2] = std::sin(half);
            node.Rotation[3] = std::cos(half);
            scopes.push_back(node.ScopeId);
        }
        SNode& body = builder.addNode("body");
        SInstance& instance = builder.addInstance(body, EIK_CONTROLLER, "#skin");
        // Index 0 is the material "m", the only one added here.
        instance.Materials.emplace_back().MaterialIndex = 0;
        return builder.addSkin("skin", "#g", scopes, influences, vertices);
    }

    // The scene; null when no skin node was made.
    eng::collada::CSkinnedMesh* build(const char* file = "skin.bdae")
    {
        // Kept for the destructor, which unloads the file under this same path.
        path = testkit::registerAs(builder, file);
        db = std::make_unique<eng::collada::CColladaDatabase>(path.c_str(), &factory);
        root = db->constructScene(&driver);
        node = root ? dynamic_cast<eng::collada::CSkinnedMeshSceneNode*>(
                          root->getSceneNodeFromType(eng::collada::CSkinnedMeshSceneNode::Type))
                    : nullptr;
        // The mesh is borrowed from the scene. The result is also null when the node draws a mesh
        // of another type.
        return node ? dynamic_cast<eng::collada::CSkinnedMesh*>(node->getMesh().get()) : nullptr;
    }

    // Skinned positions (or normals) of buffer 0 after one draw preparation.
    std::vector<V> skinned(eng::collada::CSkinnedMesh& mesh, eng::video::E_VERTEX_ATTRIBUTE a = eng::video::EVA_POSITION)
    {
        using namespace eng;
        std::vector<V> out;
        const u32 r = mesh.onPrepareBufferForRendering(collada::EPBS_RENDER, &driver, 0);
        EXPECT_TRUE(r & 4);
        const video::SVertexStream* s = mesh.getMeshBuffer(0)->VertexStreams->getStream(a);
        // Without a buffer for the attribute the result stays empty, so callers should check its
        // size before indexing.
        if (s->Buffer)
            for (u32 v = 0; v < positions.size(); ++v) {
                // A stride of 0 means tightly packed vectors of 12 bytes. With offset 12 and
                // stride 24, vertex 2 starts at byte 60.
                const u8* p = static_cast<const u8*>(s->Buffer->getData()) + s->Offset + v * (s->Stride ? s->Stride : 12);
                V value;
                std::memcpy(&value.X, p, 12);
                out.push_back(value);
            }
        // The skinned data may lie in a process buffer, so the values are copied out before it is
        // given back.
        mesh.releaseProcessBuffer(&driver, 0);
        return out;
    }

    // Declared first and so destroyed last, after the material, database and factory that work
    // with it.
    testkit::MaterialTestDriver driver;
    authoring::SceneDatabaseBuilder builder;
    testkit::RecordingColladaFactory factory;
    std::vector<V> positions = {V(1, 2, 3), V(4, 5, 6), V(-1, 0, 2)};
    std::vector<V> normals = {V(0, 0, 1), V(1, 0, 0), V(0, 1, 0)};
    // Null unless the test sets it, and null is then what the factory hook returns.
    boost::intrusive_ptr<eng::video::CMaterial> material;
    std::string path;
    std::unique_ptr<eng::collada::CColladaDatabase> db;
    // The scene owns one reference to the root and drops it in the destructor. The node below is
    // only borrowed from the root's tree.
    eng::collada::CRootSceneNode* root = nullptr;
    eng::collada::CSkinnedMeshSceneNode* node = nullptr;
};

} // namespace skintest
