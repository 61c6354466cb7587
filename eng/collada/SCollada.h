#pragma once
// The typed records of a loaded scene database. Where the file stores a pointer
// between records the model holds a C++ pointer to the one record decoded for
// it, possibly in the linked database; where it stores an index or a URL ("#"
// and an id) the link is made after loading. All records live as long as the
// database whose file holds them.
#include "eng/collada/RecordTable.h"
#include "eng/collada/SMesh.h"
#include "eng/core/engTypes.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialVertexAttributeMap.h"
#include "eng/video/IBuffer.h"
#include "eng/video/ITexture.h"
#include "eng/video/SRenderState.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {
namespace collada {

class IAnimationTrackEx;

struct SChannel {
    // Targets: 1..13 node transform, 14 weight, 16 light colour, 20 visibility,
    // 104 material parameter, 105..109 texture transform; 256 asks for any of 105..109.
    typedef int Type;
    std::string TargetId;
    Type ChannelType = 0;
    u8 Component = 0;
    std::string SubName;
};

// How key values are stored: 0 bytes, 1 shorts, 2 floats.
struct SQuantization {
    int StorageType = 2;
};

// Material-parameter keys: 1 colour bytes, 6 floats, and the values per key.
struct SValueDesc {
    int ValueType = 6;
    int ValueCount = 1;
};

// Which components of the target parameter the keys drive.
struct SComponentSelection {
    u32 Mask = 15;
    int TargetComponentCount = 4;
};

// Key encodings: the element type of the key times and their unit.
enum E_KEY_ENCODING { EKE_U8_FRAMES = 1, EKE_U16_FRAMES = 3, EKE_INT32_MS = 4 };

// One sampler of an animation. Its keys and values are either held here or,
// when the database cuts its data into segments, in the segment's vectors.
struct SAnimationKeys {
    // Key times as stored: milliseconds or frame numbers (see KeyEncoding).
    std::vector<int> Times;
    // Key values, one key after another, in the storage the track reads.
    std::vector<u8> Values;
    u32 ValueCount = 0;
    int Type = 0;
    bool Interpolate = true;
    int KeyEncoding = EKE_INT32_MS;
    // Indices of the key and value vectors in a segment's data; -1: the vectors above.
    int KeyVector = -1;
    int ValueVector = -1;
};

// One vector of a segment's data: Count elements at Data, with Bytes of the data left from there.
struct SAnimationVector {
    const u8* Data = nullptr;
    u32 Count = 0;
    u32 Bytes = 0;
};

// The prepared data of one animation segment.
struct SAnimationData {
    std::vector<SAnimationVector> Vectors;
};

struct SAnimation {
    std::string Id;
    SValueDesc Value;
    SChannel Channel;
    SComponentSelection Components;
    // Often one record serves every animation of the database.
    std::shared_ptr<SQuantization> Quantization;
    std::vector<SAnimationKeys> Channels;
    std::vector<f32> DefaultValue;
    std::vector<f32> Offsets;
    std::vector<f32> Scales;
    // The shared track serving this animation, chosen after loading.
    IAnimationTrackEx* Track = nullptr;
};

struct SAnimationClip {
    std::string Id;
    int Begin = 0;
    int End = 0;
};

struct SLibraryAnimationClips {
    std::vector<SAnimationClip> Clips;
};

class IOnDemandReader;
class CAnimationSegmentData;

// A time segment of the animation data: in the database image, or streamed from the
// file's on-demand block while some animator plays a time inside it.
struct SAnimationSegment {
    int Begin = 0;
    int End = 0;
    // Holders of the data: 1 in the file for a segment in the image (its own hold), 0 for a
    // streamed segment.
    int UseCount = 0;
    // File position of a streamed segment's data; 0 for a segment in the image.
    u32 Position = 0;
    // A streamed segment's byte size; for a segment in the image the relocated flag.
    u32 Size = 0;
    // A segment in the image: its bytes there, up to the end of the file's view.
    const u8* ImageBytes = nullptr;
    u32 ImageSize = 0;
    // A streamed segment's bytes while loaded.
    std::vector<u8> Buffer;
    // The vectors, once prepared; a segment that failed to read or prepare is Bad for good.
    SAnimationData Data;
    bool Prepared = false;
    bool Bad = false;

    bool isStreamed() const { return Position != 0; }
    // A hold on the data (loading a streamed segment through the reader); empty when bad.
    CAnimationSegmentData getData(IOnDemandReader* reader);
};

struct SCamera {
    std::string Id;
    // 0 perspective, any other value orthographic.
    int Projection = 0;
    // Horizontal field of view in degrees, or horizontal magnification.
    f32 FovOrMag = 0;
    f32 Aspect = 1;
    f32 ZNear = 1;
    f32 ZFar = 1000;
    // "#" and the id of the node the camera looks at; empty for none.
    std::string TargetUrl;
};

struct SImage {
    std::string Id;
    int Kind = 0;
    std::string FileName;
    // Non-zero: no texture is asked for when the database loads.
    u32 Skip = 0;
    // Given by the resource factory after loading.
    boost::intrusive_ptr<video::ITexture> Texture;
};

// Value kinds of effect and material parameters.
enum E_PARAM_TYPE {
    EPARAM_INT = 0,
    EPARAM_INT2,
    EPARAM_INT3,
    EPARAM_INT4,
    EPARAM_FLOAT,
    EPARAM_FLOAT2,
    EPARAM_FLOAT3,
    EPARAM_FLOAT4,
    EPARAM_FLOAT2X2,
    EPARAM_FLOAT3X3,
    EPARAM_FLOAT4X4,
    EPARAM_SAMPLER2D,
    EPARAM_SAMPLER3D,
    EPARAM_SAMPLERCUBE,
    EPARAM_SAMPLERRECT,
    EPARAM_COLOR,
    EPARAM_COLORF,
    EPARAM_LIGHT,
    EPARAM_SURFACE,
    EPARAM_URL,
    EPARAM_TECHNIQUE,
    EPARAM_COUNT
};

// A parameter value of an effect (its default) or of a material.
struct SParam {
    std::string Name;
    s32 Type = EPARAM_FLOAT;
    // The first is the element count; none means one element.
    std::vector<s32> Dimensions;
    // Numeric kinds: the elements one after another.
    std::vector<u8> Data;
    // Samplers: one image per element (null allowed).
    std::vector<SImage*> Images;
    // Lights and URLs: one text per element.
    std::vector<std::string> Texts;
    // EPARAM_TECHNIQUE: the technique's name.
    std::string Technique;

    u32 elementCount() const { return Dimensions.empty() ? 1u : u32(Dimensions.front() > 0 ? Dimensions.front() : 0); }
};

struct SNewParam : SParam {
    // E_SHADER_PARAMETER_TYPE.
    s32 ParameterType = 0;
};

// Ties a shader parameter of a pass to a global or to a new-parameter of the effect.
struct SEffectBind {
    // Programmable passes: the shader's uniform name.
    std::string Symbol;
    // Fixed-function passes: the shader parameter's type and how many more of it to step over.
    u16 ParameterType = 0;
    s32 Skip = 0;
    // 1: a global parameter.
    u8 Kind = 0;
    u8 Stage = 0;
    std::string GlobalName;
    // Other kinds: index into the profile's new-parameters.
    s32 NewParam = -1;
};

struct SEffectPass {
    video::SFixedGLShaderVertexState VertexState;
    video::SFixedGLShaderFragmentState FragmentState;
    std::string VertexProgram;
    std::string VertexOptions;
    std::string FragmentProgram;
    std::string FragmentOptions;
    video::SRenderState RenderState;
    std::vector<SEffectBind> Binds;
};

struct SEffectTechnique {
    std::string Name;
    std::vector<SEffectPass> Passes;
};

struct SEffectProfile {
    std::vector<SEffectTechnique> Techniques;
    std::vector<SNewParam> NewParams;
};

struct SEffect {
    SEffect() = default;
    explicit SEffect(std::string id) : Id(std::move(id)) {}

    std::string Id;
    // Fixed-function and programmable pipelines.
    SEffectProfile Fixed;
    SEffectProfile Programmable;
};

struct SMaterial {
    std::string Id;
    // Index into the effects; -1: the effect lives in the database named by EffectFile.
    int Effect = -1;
    std::string EffectFile;
    // "#" and the effect's id.
    std::string EffectUrl;
    // Resolved after loading; null when the material has no effect.
    SEffect* EffectRecord = nullptr;
    // Keeps the database of an external effect loaded.
    boost::intrusive_ptr<IReferenceCounted> EffectDatabase;
    std::vector<SParam> SetParams;
};

struct SGeometry {
    std::string Id;
    int Kind = 0;
    // Shared by every geometry that points at the same mesh record; null when there is none.
    std::shared_ptr<SMesh> Mesh;
};

// A morph: the weighted sum of target geometries over a base.
struct SMorph {
    // "#" and the base geometry's (or controller's) id.
    std::string Source;
    // 0 normalized (the base weighs 1 minus the others), anything else relative.
    s32 Method = 0;
    std::vector<std::string> Targets;
    std::vector<f32> Weights;
};

// A 4x4 matrix as the database stores it: elements 12 to 14 hold the translation.
struct SMatrix {
    f32 M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    f32 operator[](u32 i) const { return M[i]; }
};

struct SGeometry;

// A skin: a source mesh whose vertices follow bones found by scope id.
struct SSkin {
    // "#" and the source geometry's (or controller's) id.
    std::string Source;
    // Geometry index, linked to Geometry after loading when it names one.
    s32 GeometryIndex = -1;
    SGeometry* Geometry = nullptr;
    SMatrix BindShapeMatrix;
    // One per bone.
    std::vector<SMatrix> InverseBindMatrices;
    std::vector<std::string> BoneScopeIds;
    // Per source vertex: four bone index bytes, then InfluenceCount float weights.
    std::vector<u8> VertexData;
    u32 HasBoneBoxes = 0;
    // Six floats per bone: minimum, then maximum.
    std::vector<f32> BoneBoxes;
    // At most 4.
    u8 InfluenceCount = 0;
    // Made at run time; serves every instance of the skin.
    boost::intrusive_ptr<video::IBuffer> WeightBuffer;

    u32 getBoneCount() const { return u32(BoneScopeIds.size()); }
    u32 getVertexStride() const { return 4 + 4 * u32(InfluenceCount); }
};

struct SController {
    std::string Id;
    // 0 skin, 1 morph.
    int Kind = 0;
    // Kind 1; null when the controller has no morph record.
    std::shared_ptr<SMorph> Morph;
    // Kind 0.
    std::shared_ptr<SSkin> Skin;
    // Set while its mesh is being built: a source that leads back here is refused.
    bool UnderConstruction = false;
};

// How a classic emitter's particles are drawn when they are shapes.
struct SEmitterShape {
    // 1 cube, 2 crossed planes, 3 and 4 billboards, 7 sphere.
    s32 Shape = 0;
    // 0: no orientation; bit 1 axis A given, bit 2 axis B given (mode 1).
    u32 OrientationFlags = 0;
    s32 OrientationMode = 0;
    f32 AxisA[3] = {0, 0, 0};
    f32 AxisB[3] = {0, 0, 0};
};

struct SInstance;

// The node whose geometry instance an emitter's particles copy.
struct SEmitterTarget {
    // "#" and the node's id.
    std::string TargetNode;
    // Set after loading: that node's instance; null when the node has none.
    const SInstance* Target = nullptr;
};

struct SEmitter {
    std::string Id;
    // The emission domain: 0 box (width, height, depth), 1 sphere (radius), 2 cylinder (radius, height).
    s32 EmitterType = 0;
    f32 DomainSize[3] = {0, 0, 0};
    s32 MaxParticles = 0;
    f32 BirthRate = 0;
    f32 Life = 0;
    f32 LifeVariation = 0;
    f32 TargetSize = 0;
    f32 SizeVariation = 0;
    f32 SizeGrowthTime = 0;
    f32 SizeFadeTime = 0;
    f32 Speed = 0;
    f32 SpeedVariation = 0;
    // 0 undirected; 1 a direction (three values) and its variation (fourth); 2 a variation only (second).
    s32 DirectionType = 0;
    f32 Direction[4] = {0, 0, 0, 0};
    // 0 shapes, 2 instances of a geometry.
    s32 Kind = 0;
    // Kind 0 (and any but 2): null when the emitter has no shape record.
    std::shared_ptr<SEmitterShape> Shape;
    // Kind 2: null when the emitter has no target record.
    std::shared_ptr<SEmitterTarget> Instanced;
    f32 AnimOffset = 0;
    f32 AnimOffsetVariation = 0;
    // 0 by age, 1 over the life.
    s32 AnimKeyMappingType = 0;
    f32 AnimLength = 0;
    f32 AnimLengthVariation = 0;
    f32 AnimScaleMultiplier = 0;
    f32 AnimScaleMultiplierVariation = 0;
    f32 SpinTime = 0;
    f32 SpinVariation = 0;
    f32 SpinPhase = 0;
    f32 SpinPhaseVariation = 0;
    // 0 random, 1 the given axis (three values) and its variation (fourth), 2 along the velocity.
    s32 SpinAxisType = 0;
    f32 SpinAxis[4] = {0, 0, 0, 0};

    // The instance the particles copy; null when there is none.
    const SInstance* target() const { return Instanced ? Instanced->Target : nullptr; }
};

// How an emitter of the second particle library draws billboards.
struct SGNPSBillboardRender {
    u8 OrientationOn = 0;
    u8 Mode = 0;
    u8 Flag = 0;
    u8 AxisAGiven = 0;
    u8 AxisBGiven = 0;
    f32 AxisA[3] = {0, 0, 0};
    f32 AxisB[3] = {0, 0, 0};
};

// How an emitter of the second particle library draws mesh copies.
struct SGNPSMeshRender {
    f32 UpVector[3] = {0, 0, 0};
    u8 AlignUpToVelocity = 0;
    u8 KeepAlignUpToVelocity = 0;
    // "#" and the id of the node whose geometry instance the particles copy.
    std::string TargetNode;
    // Set after loading: that node's instance; null when the node has none.
    const SInstance* Target = nullptr;
};

// The sizes of a second-library emitter's domain, as its emitter type reads them.
struct SGNPSShape {
    f32 Size[3] = {0, 0, 0};
};

struct SGNPSEmitter {
    std::string Id;
    // 0 billboards, 1 a mesh.
    u8 RenderKind = 0;
    // The render record of that kind; null when the emitter has none.
    std::shared_ptr<SGNPSBillboardRender> Billboard;
    std::shared_ptr<SGNPSMeshRender> Mesh;
    // 0 box (radius, width, height), 1 sphere (radius), 2 cylinder (radius, height).
    s32 EmitterType = 0;
    // Null when the emitter has no shape record; shared by the emitters that reach one record.
    std::shared_ptr<SGNPSShape> Shape;
    f32 BirthRate = 0;
    f32 BirthRateVariation = 0;
    s32 MaxParticles = 0;
    s32 MaxParticlesVariation = 0;
    f32 Life = 0;
    f32 LifeVariation = 0;
    f32 TargetSize[3] = {0, 0, 0};
    f32 SizeVariation[3] = {0, 0, 0};
    // The constant scales, and whether their curves run over each particle's life.
    f32 SizeScale[3] = {0, 0, 0};
    u8 SizeScaleOverLife = 0;
    f32 Speed = 0;
    f32 SpeedVariation = 0;
    f32 SpeedScale = 0;
    u8 SpeedScaleOverLife = 0;
    f32 Direction[3] = {0, 0, 0};
    f32 DirectionVariation[3] = {0, 0, 0};
    u8 StartAngleType = 0;
    u8 SpinKeepAlignedToMotion = 0;
    f32 SpinPhase = 0;
    f32 SpinPhaseVariation = 0;
    f32 SpinTime = 0;
    f32 SpinVariation = 0;
    f32 SpinScale = 0;
    u8 SpinScaleOverLife = 0;
    u8 SpinAxisType = 0;
    u8 SpinAxisInLocalSpace = 0;
    f32 SpinAxis[3] = {0, 0, 0};
    f32 SpinAxisVariation[3] = {0, 0, 0};
    f32 SpinPivotPoint[3] = {0, 0, 0};
    f32 MotionRandom = 0;
    f32 MotionRandomVariation = 0;
    f32 MotionRandomScale = 0;
    u8 MotionRandomScaleOverLife = 0;
    // Cells per row and column of the texture atlas.
    u8 AtlasSize = 0;
    u8 AtlasRandomPick = 0;

    // The instance the mesh copies; null when there is none.
    const SInstance* target() const { return Mesh ? Mesh->Target : nullptr; }
};

// Gravity: strength, decay, type; wind: strength, decay, third value, turbulence, frequency, scale;
// deflector: bounce, variation, chaos, friction, inheritVelocity, width, length.
struct SForceParams {
    f32 Values[7] = {0, 0, 0, 0, 0, 0, 0};
    // The third word read as an integer: gravity's type.
    s32 GravityType = 0;
};

struct SForce {
    std::string Id;
    // 0 gravity, 1 wind, 2 deflector.
    int Kind = 0;
    // Null when the force has no parameter record.
    std::shared_ptr<SForceParams> Params;
};

struct SCoronas {
    std::string Id;
    std::string Name;
    f32 Width = 1.0f;
    f32 Height = 1.0f;
    // The spin angle: distance to the camera / 50 x pi x SpinRate + SpinOffset.
    f32 SpinRate = 0.0f;
    f32 SpinOffset = 0.0f;
};

// Attenuation (3), outer cone, falloff.
struct SLightParams {
    f32 Values[5] = {1, 0, 0, 0, 0};
};

struct SLight {
    std::string Id;
    // 0 ambient, 1 point, 2 spot, 3 directional.
    int Type = 1;
    u8 Color[4] = {255, 255, 255, 255};
    f32 Intensity = 1;
    // Null when the light has no parameter record.
    std::shared_ptr<SLightParams> Params;
};

// Which vertex attribute feeds each shader input of one pass.
struct SVertexInputPass {
    std::vector<u8> Attributes;
};

struct SVertexInput {
    std::string Technique;
    std::vector<SVertexInputPass> Passes;
};

// Vertex-input families by driver-type bits.
enum E_VERTEX_INPUT_FAMILY { EVIF_0x60 = 0, EVIF_FIXED, EVIF_PROGRAMMABLE, EVIF_0x700, EVIF_COUNT };

struct SInstanceMaterial {
    SInstanceMaterial() = default;
    SInstanceMaterial(std::string externalFile, std::string url, int materialIndex, SInstanceMaterial* next)
        : ExternalFile(std::move(externalFile)), Url(std::move(url)), MaterialIndex(materialIndex), Next(next)
    {
    }

    std::string ExternalFile;
    std::string Url;
    int MaterialIndex = -1;
    SInstanceMaterial* Next = nullptr;
    // Per family (driver-type bits 0x60, 0x7, 0x18, 0x700).
    std::vector<SVertexInput> VertexInputs[EVIF_COUNT];
    // Made on first use; released with the database.
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> AttributeMap;
};

// Instance kinds of a node.
enum E_INSTANCE_KIND {
    EIK_CAMERA = 1,
    EIK_CONTROLLER = 2,
    EIK_GEOMETRY = 3,
    EIK_VISUAL_SCENE = 6,
    EIK_EMITTER = 9,
    EIK_GNPS_EMITTER = 10,
    EIK_CORONAS = 11,
    EIK_FORCE = 12,
    EIK_MODULAR_SKIN = 13
};

struct SInstance;

// One module of a modular skin category: its name and its controller instance.
struct SModularModule {
    std::string Name;
    std::shared_ptr<SInstance> Controller;
};

struct SModularCategory {
    std::string Name;
    std::string DefaultModule;
    std::vector<SModularModule> Modules;
};

struct SInstance {
    int Kind = 0;
    std::string ExternalFile;
    std::string Url;
    std::vector<SInstanceMaterial> Materials;
    s32 RenderingLayer = 0;
    std::vector<std::string> Strings;
    // Modular skins: the categories and the module slots beyond them.
    std::vector<SModularCategory> Categories;
    s32 ExtraSlots = 0;
};
// One record serves every instance kind; the names say what the caller reads.
typedef SInstance SInstanceGeometry;
typedef SInstance SInstanceController;
typedef SInstance SInstanceEmitter;
typedef SInstance SInstanceGNPSEmitter;
typedef SInstance SInstanceCoronas;
typedef SInstance SInstanceModularSkin;

struct SBillboard {
    // 2: turns about Axis only; else freely.
    int AxisMode = 0;
    // 2: faces against the camera's viewing direction; else the camera's position.
    int DirectionMode = 0;
    f32 Facing[3] = {0, 0, 1};
    f32 Axis[3] = {0, 1, 0};
};

struct SNode {
    std::string Id;
    std::string Name;
    std::string ScopeId;
    f32 Position[3] = {0, 0, 0};
    f32 Rotation[4] = {0, 0, 0, 1};
    f32 Scale[3] = {1, 1, 1};
    u8 Visible = 1;
    std::vector<SNode> Children;
    std::vector<SInstance> Instances;
    void* UserData = nullptr;
    // Shared with every node whose pointer reaches the same record.
    std::shared_ptr<SBillboard> Billboard;
    // The node's user property text, when it has one.
    std::shared_ptr<std::string> UserProperty;
};

struct SVisualScene {
    std::string Id;
    std::string Name;
    std::vector<SNode> Nodes;
};

struct SSceneInstance {
    int Kind = 0;
    std::string Url;
};

// Event names on an animation timeline, one list per key.
struct SEvents {
    // 1 8-bit frames, 3 16-bit frames, 4 milliseconds.
    int KeyFormat = 4;
    std::vector<int> Keys;
    std::vector<std::vector<std::string>> Lists;
};

// A whole database image.
struct SCollada {
    std::string Version;
    // Set at load: the database's file when it streams data from its end.
    std::string SourcePath;
    bool PostLoaded = false;
    int UpAxis = 1;
    std::vector<SAnimation> Animations;
    SLibraryAnimationClips AnimationClips;
    // The clip of the whole animation, never null: the record the root reaches (the linked
    // database's when it lies there), or without one a clip from 0 to the last key.
    std::shared_ptr<SAnimationClip> DefaultClip = std::make_shared<SAnimationClip>();
    // All tracks share their key times (one key search serves every track).
    bool SharedKeys = false;
    std::vector<SAnimationSegment> AnimationSegments;
    std::vector<SCamera> Cameras;
    std::vector<SImage> Images;
    std::vector<SEffect> Effects;
    std::vector<SMaterial> Materials;
    std::vector<SGeometry> Geometries;
    std::vector<SController> Controllers;
    std::vector<SEmitter> Emitters;
    std::vector<SGNPSEmitter> GNPSEmitters;
    std::vector<SForce> Forces;
    std::vector<SCoronas> Coronas;
    std::vector<SLight> Lights;
    std::vector<SVisualScene> VisualScenes;
    std::vector<SSceneInstance> Scene;
    std::shared_ptr<SEvents> Events;
    SInstanceMaterial* InstanceMaterials = nullptr;
    // The records pointer fields reach (quantisations, layouts, dequantisations, skins, module
    // controllers, morphs, billboards, user properties, emitter shapes, targets and render records,
    // force and light parameters, events, the default clip), and the bindings the chain links.
    RecordTable Records;
};

} // namespace collada
} // namespace eng
