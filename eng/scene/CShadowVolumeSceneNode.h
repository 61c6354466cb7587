#pragma once
// Stencil shadow volumes of the parent's mesh: per (light, mesh buffer) the
// mesh is extruded away from the light, counted into the stencil buffer in two
// passes and darkened by the scene manager's shadow zone.
#include "eng/core/SAllocator.h"
#include "eng/core/plane3d.h"
#include "eng/os/EEndian.h"
#include "eng/scene/CMeshConnectivity.h"
#include "eng/scene/IShadowVolumeSceneNode.h"
#include "eng/video/CLight.h"

#include <memory>
#include <vector>

namespace eng {
namespace io {
class IWriteFile;
}
namespace scene {

// Bits: 0x0F static geometry, 0xAA depth-fail, 0xCC silhouette.
enum E_SHADOW_VOLUME_TYPE : u8 {
    ESVT_STATIC_ZPASS = 1,
    ESVT_STATIC_ZFAIL = 2,
    ESVT_STATIC_SILHOUETTE_ZPASS = 4,
    ESVT_STATIC_SILHOUETTE_ZFAIL = 8,
    ESVT_ZPASS = 16,
    ESVT_ZFAIL = 32,
    ESVT_SILHOUETTE_ZPASS = 64,
    ESVT_SILHOUETTE_ZFAIL = 128
};

class CShadowVolumeSceneNode : public IShadowVolumeSceneNode {
public:
    typedef scene::SSilhouette SSilhouette;

    // One (light, mesh buffer) volume. Vertex 2i is mesh vertex i, 2i + 1 its projection.
    struct SShadowVolume {
        std::unique_ptr<SSilhouette> Silhouette;
        core::vector3df LastLight;
        std::unique_ptr<core::vector3df[]> Vertices;
        std::unique_ptr<u16[]> Indices;
        u32 IndexCount = 0;
        u32 VertexCapacity = 0;
        // Index entries allocated (24 per triangle).
        u32 IndexCapacity = 0;
        boost::intrusive_ptr<video::CVertexStreams> VertexStreams;
        boost::intrusive_ptr<video::IBuffer> VertexBuffer;
        boost::intrusive_ptr<video::IBuffer> IndexBuffer;
        video::CPrimitiveStream Primitives;
        u16 MinIndex = 0xFFFF;
        // Wider than the indices: the last slot of a full buffer ends at 65,536.
        u32 IndexEnd = 0;

        void allocate(u32 vertexCapacity, u32 indexCapacity);
        void addIndex(u16 i) { Indices[IndexCount++] = i; }
        void widenRange(u16 i);
    };

    CShadowVolumeSceneNode(video::IVideoDriver* driver, const boost::intrusive_ptr<const IMesh>& shadowMesh, int id,
                           E_SHADOW_VOLUME_TYPE type, float infinity);
    ~CShadowVolumeSceneNode() override;

    bool onRegisterSceneNode() override;
    void render(void* pass) override;
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    u32 getType() const override { return ESNT_SHADOW_VOLUME; }

    void setShadowMesh(const boost::intrusive_ptr<const IMesh>& mesh) override;
    void updateShadowVolumes() override;
    bool load(io::IReadFile*) override { return false; }
    u32 save(const char* fileName, bool update, const core::CMatrix4<f32>& transformation) override;
    // The "STSV" file of the volumes in use; 0 bytes when update is false or the slots do not fit 16 bits.
    virtual u32 save(io::IWriteFile* file, bool update, const core::CMatrix4<f32>& transformation,
                     os::E_ENDIAN endian);

    // Read access for callers that inspect the volumes.
    u32 getShadowVolumesUsed() const { return ShadowVolumesUsed; }
    const SShadowVolume& getShadowVolume(u32 i) const { return *ShadowVolumes[i]; }
    bool isDepthFail() const { return UseZFailMethod; }
    bool isSilhouette() const { return UseSilhouette; }
    bool isStaticGeometry() const { return StaticGeometry; }

private:
    void castFromLight(const video::CLight& light, const core::CMatrix4<f32>& toObject,
                       const core::vector3df& casterPosition);
    void createShadowVolume(const boost::intrusive_ptr<CMeshBuffer>& meshBuffer, const core::vector3df& light,
                            video::E_LIGHT_TYPE type);
    SShadowVolume* takeEntry(u32 vertexCount, u32 triangleCount, bool& isNew);
    void updateDriverObjects(SShadowVolume& volume, bool isNew);
    void createFacingTriangleVolume(const u16* indices, u32 triangles, const core::vector3df& light,
                                    video::E_LIGHT_TYPE type, SShadowVolume& volume);
    void createSilhouetteVolume(const boost::intrusive_ptr<CMeshBuffer>& meshBuffer, const core::vector3df& light,
                                video::E_LIGHT_TYPE type, SShadowVolume& volume);
    void addCaps(const u16* corners, const core::vector3df& light, video::E_LIGHT_TYPE type, SShadowVolume& volume);
    void addSide(u16 e0, u16 e1, const core::vector3df& light, video::E_LIGHT_TYPE type, SShadowVolume& volume);
    core::vector3df getProjectedVertex(const core::vector3df& v, const core::vector3df& light,
                                       video::E_LIGHT_TYPE type, bool normalise) const;

    video::IVideoDriver* Driver;
    std::vector<std::unique_ptr<SShadowVolume>, core::SAllocator<std::unique_ptr<SShadowVolume>>> ShadowVolumes;
    std::vector<boost::intrusive_ptr<video::CLight>> Lights;
    std::vector<core::plane3d<f32>> ClipPlanes;
    boost::intrusive_ptr<const IMesh> ShadowMesh;
    std::unique_ptr<u16[]> Edges;
    u32 EdgeCapacity;
    u32 ShadowVolumesUsed;
    core::aabbox3d<f32> Box;
    f32 Infinity;
    bool StaticGeometry;
    bool Dirty;
    bool UseZFailMethod;
    bool UseSilhouette;
    f32 CapBias;
};

} // namespace scene
} // namespace eng
