// Reading "beff" effect files (version 8) into the effect's emitters and collada scenes.
#include "EffectEditor/Efflib/Affectors.h"
#include "EffectEditor/Efflib/BeffRead.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/LoadKeyData.h"
#include "EffectEditor/Efflib/ParticleDesc.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/scene/ITimelineController.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using beff::Fail;

namespace {

// Five four-byte fields: magic, version at 4, least and greatest delay at 8 and 12, node count at
// 16.
constexpr int HeaderBytes = 20;
constexpr int FileVersion = 8;
constexpr int SceneNameLimit = 512;
constexpr int TextureNameLimit = 512;
constexpr int AttachNameLimit = 256;
// The smallest records: a collada root with empty texts and tracks, and an emitter likewise.
constexpr long MinNodeBytes = 20;
constexpr long MinEmitterBytes = 356;
constexpr long MinAffectorBytes = 16;
// Caps on what one file may ask for.
constexpr int MaxNodes = 1024;
constexpr int MaxChildren = 256;
constexpr int MaxAffectors = 64;
constexpr int MaxEmitterDepth = 16;

// Drops the file when the parse ends, if asked to.
struct FileRelease {
    eng::io::IReadFile* file;
    bool drop;
    ~FileRelease()
    {
        // Running in the destructor covers each return of the parse, early failures included.
        if (drop)
            file->drop();
    }
};

// An emitter still being read: taken out of the scene and let go unless kept.
struct NodeRelease {
    void operator()(eng::scene::ISceneNode* node) const
    {
        // Leaves the scene before the drop, which may delete the node.
        node->remove();
        node->drop();
    }
};

// A count read from the file: non-negative, within the cap, and no more records than the
// rest of the file can hold.
bool readCount(eng::io::IReadFile& file, const char* what, int cap, long minRecordBytes, int& count)
{
    if (!beff::ReadInt(file, count))
        return Fail(file, what, -1);
    // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 1000 bytes
    // left and 356 per emitter, a count of 3 is refused before anything is created.
    if (count < 0 || count > cap || (long)count > beff::Remaining(file) / minRecordBytes)
        return Fail(file, what, count);
    return true;
}

int startDelay(int delayMin, int delayMax)
{
    // A negative minimum means no delay, whatever the maximum is. Past this test the minimum is at
    // least 0, so the subtraction below cannot overflow.
    if (delayMin < 0)
        return 0;
    // An empty or reversed range yields the minimum without a draw, which also keeps the modulo
    // below from dividing by zero.
    if (delayMin >= delayMax)
        return delayMin;
    // The maximum itself is excluded: 100 and 250 give 100..249.
    return delayMin + std::rand() % (delayMax - delayMin);
}

int headerField(const unsigned char* b)
{
    // Lowest byte first, whatever the machine's byte order. Each byte is widened to unsigned
    // before the shift, so a high top byte is not shifted into a sign bit.
    return (int)((eng::u32)b[0] | (eng::u32)b[1] << 8 | (eng::u32)b[2] << 16 | (eng::u32)b[3] << 24);
}

// The scene's animations stop at their end instead of starting over.
void PlayOnce(eng::scene::ISceneNode& scene)
{
    for (eng::scene::ISceneNodeAnimator* animator : scene.getAnimators())
        if (eng::scene::ITimelineController* timeline = animator->getTimelineCtrl())
            timeline->setLoop(false);
}

template <class... Tracks>
bool readTracks(eng::io::IReadFile& file, Tracks&... tracks)
{
    // The fold reads the tracks from left to right and stops at the first failure, so the argument
    // order has to be the order in the file.
    return (LoadKeyData(tracks, file) && ...);
}

} // namespace

bool EffectImpl::LoadEffect(eng::io::IReadFile* file, bool dropFile)
{
    if (!file) {
        eng::os::Printer::log("effect file: none given", eng::ELL_ERROR);
        return false;
    }
    // Set up before the first read, so that a bad header releases the file as well.
    FileRelease release{file, dropFile};
    // Bytes the file lacks keep these values: magic, version 8, no delay, no nodes.
    unsigned char header[HeaderBytes] = {'b', 'e', 'f', 'f', FileVersion};
    // A short header is accepted: a 16-byte file supplies version and delays, and its node count
    // stays 0.
    const long have = std::min<long>(HeaderBytes, beff::Remaining(*file));
    if (!beff::ReadBytes(*file, header, have))
        return Fail(*file, "header cut short", have);
    const int version = headerField(header + 4);
    if (version != FileVersion)
        return Fail(*file, "version is not 8", version);
    const int nodeCount = headerField(header + 16);
    if (nodeCount < 0 || nodeCount > MaxNodes || (long)nodeCount > beff::Remaining(*file) / MinNodeBytes)
        return Fail(*file, "node count", nodeCount);
    // One delay is drawn for the whole file, so its top-level emitters share the same start. A
    // failure may come after several good nodes, and Clear() removes what those left behind; the
    // name is set after success alone.
    if (!LoadNodes(*file, nodeCount, startDelay(headerField(header + 8), headerField(header + 12)))) {
        Clear();
        return false;
    }
    SetName(file->getFileName());
    return true;
}

bool EffectImpl::LoadNodes(eng::io::IReadFile& file, int nodeCount, int delay)
{
    // The scene that following emitters may attach to: the collada root read last, or null before
    // the first one and after a missing one.
    eng::scene::ISceneNode* current = nullptr;
    for (int i = 0; i < nodeCount; ++i) {
        int nodeType = -1;
        if (!beff::ReadInt(file, nodeType))
            return Fail(file, "node cut short", i);
        if (nodeType == 0) {
            IEmitter* emitter = LoadEmitter(file, current);
            if (!emitter)
                return false;
            // Child emitters do not pass through here, so the delay is set on top-level ones
            // alone.
            emitter->SetDelayTime((eng::u32)delay);
        } else if (nodeType == 1) {
            if (!LoadColladaRoot(file, current))
                return false;
        } else {
            // The length of an unknown record cannot be told, so reading on from here is
            // impossible.
            return Fail(file, "invalid node type", nodeType);
        }
    }
    return true;
}

bool EffectImpl::LoadColladaRoot(eng::io::IReadFile& file, eng::scene::ISceneNode*& current)
{
    std::string sceneName;
    int loop = 0;
    if (!beff::ReadText(file, SceneNameLimit, sceneName) || !beff::ReadInt(file, loop))
        return Fail(file, "collada root cut short", 0);
    EffInstance* lib = EffInstance::Get();
    // A missing library and an empty name are handled like a scene that cannot be built.
    eng::collada::CRootSceneNode* scene =
        lib && !sceneName.empty()
            ? eng::collada::CColladaDatabase::constructScene(lib->GetVideoDriver(), sceneName.c_str(),
                                                              lib->m_colladaFactory)
            : nullptr;
    if (!scene) {
        eng::os::Printer::logf(eng::ELL_WARNING, "effect file \"%s\": scene \"%s\" missing, skipped",
                               file.getFileName(), sceneName.c_str());
        // Keeps later emitters from being attached to the scene before this one.
        current = nullptr;
        CKeyData<int> alpha;
        // The alpha track is read into a throwaway object, because the next node's type follows it
        // in the file. A missing scene is therefore no failure, but a broken track is.
        return LoadKeyData(alpha, file);
    }
    addChild(scene);
    scene->setPosition(eng::core::vector3d<float>(0, 0, 0));
    // Zero plays the animations once; a positive value leaves their own looping alone and marks
    // the effect as looping. The flag is only set here, so one looping scene is enough for the
    // whole effect.
    if (loop <= 0)
        PlayOnce(*scene);
    if (loop != 0)
        m_loop = true;
    // The list takes its own reference here, before the one from construction is given up.
    AddNode(scene);
    scene->drop(); // the effect's node list holds it
    IEmitter* controller = AttachAlphaAnimationController(scene);
    current = scene;
    // The controller carries the scene's alpha track in the alpha colour of its particle
    // description.
    return LoadKeyData(controller->m_particleDesc->m_colorA, file);
}

// Reads one emitter and, by calling itself, its children. The child count stands near the front of
// the record, but the children follow last, after settings, tracks, particle definition and
// affectors. Null means the failure has been handled down to this emitter; children already
// finished remain in m_emitters for Clear().
IEmitter* EffectImpl::LoadEmitter(eng::io::IReadFile& file, eng::scene::ISceneNode* parentScene, int depth)
{
    // Top-level emitters have depth 0, so 17 levels are possible. The limit also bounds the
    // recursion a file can cause.
    if (depth > MaxEmitterDepth) {
        Fail(file, "child emitters nested too deep", depth);
        return nullptr;
    }
    // The emitters read so far and the parents still being read.
    const long held = (long)m_emitters.size() + depth;
    if (held >= k_maxEffectEmitters) {
        Fail(file, "more emitters than an effect holds", held + 1);
        return nullptr;
    }
    std::string attachName;
    int childCount = 0;
    if (!beff::ReadText(file, AttachNameLimit, attachName) ||
        !readCount(file, "child emitter count", MaxChildren, MinEmitterBytes, childCount))
        return nullptr;
    // From here each early return takes the half-read emitter out of the scene and drops it.
    std::unique_ptr<IEmitter, NodeRelease> emitter(new IEmitter(this));
    // A name that is not found is no error; the emitter stays where its construction put it.
    // Children are read with a null scene, so their attach name is consumed but has no effect.
    if (parentScene && !attachName.empty())
        if (eng::scene::ISceneNode* node = parentScene->getSceneNodeFromUID(attachName.c_str()))
            node->addChild(emitter.get());
    int affectorCount = 0;
    // The conditions run in file order and stop at the first failure, so none may be moved.
    if (!LoadEmitterSettings(file, *emitter) || !LoadEmitterTracks(file, *emitter) ||
        !LoadParticleDef(*emitter->m_particleDesc, file) ||
        !readCount(file, "affector count", MaxAffectors, MinAffectorBytes, affectorCount))
        return nullptr;
    for (int i = 0; i < affectorCount; ++i) {
        IAffector* affector = LoadAffector(file);
        if (!affector)
            return nullptr;
        emitter->AddAffector(affector);
    }
    for (int i = 0; i < childCount; ++i) {
        IEmitter* child = LoadEmitter(file, nullptr, depth + 1);
        if (!child)
            return nullptr;
        // The child has already entered m_emitters in its own call. The list is thus flat, and
        // stopping or pausing the effect reaches children directly.
        emitter->addChild(child);
    }
    // Listed at the very end: until then the local pointer is responsible for the emitter,
    // afterwards Clear() is. Listing it sooner would release it twice on a later failure.
    AddEmitter(emitter.get());
    return emitter.release();
}

bool EffectImpl::LoadEmitterSettings(eng::io::IReadFile& file, IEmitter& e)
{
    int flags = 0, reserved = 0, killAtEnd = 0, seekTarget = 0;
    eng::u16 faceCamera = 0;
    // The reads follow the file's layout. Two integers go into the same unused variable just to
    // step over them.
    if (!beff::ReadInt(file, e.m_type) || !beff::ReadU16(file, e.m_soundId) || !beff::ReadU16(file, faceCamera) ||
        !beff::ReadInt(file, flags) || !beff::ReadInt(file, reserved) || !beff::ReadInt(file, e.m_duration) ||
        !beff::ReadInt(file, e.m_startFrame) || !beff::ReadInt(file, e.m_emitInterval) ||
        !beff::ReadInt(file, reserved) || !beff::ReadInt(file, killAtEnd) || !beff::ReadInt(file, seekTarget) ||
        !beff::ReadInt(file, e.m_randomSpeedVariation) || !beff::ReadInt(file, e.m_directedSpeedVariation))
        return Fail(file, "emitter settings cut short", 0);
    // The file may name types 0 to 3; the alpha controllers' type 5 is set in code and refused
    // here.
    if (e.m_type < 0 || e.m_type > 3)
        return Fail(file, "invalid emitter type", e.m_type);
    e.m_faceCamera = faceCamera != 0;
    // The flags are independent bits, so 3 switches both on.
    e.m_followParent = (flags & 1) != 0;
    e.m_moveNode = (flags & 2) != 0;
    e.m_killAtEnd = killAtEnd > 0;
    e.m_seekTarget = seekTarget > 0;
    return true;
}

bool EffectImpl::LoadEmitterTracks(eng::io::IReadFile& file, IEmitter& e)
{
    // Fifteen tracks in file order; swapping two would load without complaint and exchange their
    // values.
    return readTracks(file, e.m_radiusX, e.m_radiusY, e.m_radiusZ, e.m_radiusVariation, e.m_rotationX,
                      e.m_rotationY, e.m_rotationZ, e.m_positionX, e.m_positionY, e.m_positionZ, e.m_emitCount,
                      e.m_randomSpeed, e.m_directedSpeed, e.m_spreadAngle, e.m_direction);
}

bool EffectImpl::LoadParticleDef(ParticleDesc& d, eng::io::IReadFile& file)
{
    int type = 0, flags = 0, sameSize = 0, blendType = 0;
    eng::u16 flipU = 0, flipV = 0;
    if (!beff::ReadInt(file, type) || !beff::ReadInt(file, flags) || !beff::ReadInt(file, d.m_life) ||
        !beff::ReadInt(file, d.m_lifeVariation) || !beff::ReadInt(file, d.m_sizeVariation) ||
        !beff::ReadInt(file, sameSize) || !beff::ReadFloat(file, d.m_angleX) ||
        !beff::ReadInt(file, d.m_angleXVariation) || !beff::ReadFloat(file, d.m_angleY) ||
        !beff::ReadInt(file, d.m_angleYVariation) || !beff::ReadFloat(file, d.m_angleZ) ||
        !beff::ReadInt(file, d.m_angleZVariation) || !beff::ReadInt(file, d.m_spinXVariation) ||
        !beff::ReadInt(file, d.m_spinYVariation) || !beff::ReadInt(file, d.m_spinZVariation) ||
        !beff::ReadBytes(file, d.m_reserved, 4) || !beff::ReadInt(file, blendType) ||
        !beff::ReadInt(file, d.m_anchorX) || !beff::ReadInt(file, d.m_anchorY) ||
        !beff::ReadInt(file, d.m_uvRotation) || !beff::ReadU16(file, flipU) || !beff::ReadU16(file, flipV))
        return Fail(file, "particle definition cut short", 0);
    // Checked before the description takes the value; -1 passes along with 0 to 2.
    if (blendType < -1 || blendType > 2)
        return Fail(file, "invalid blend type", blendType);
    d.SetParticleType(type);
    d.m_moveWithEmitter = (flags & 1) != 0;
    d.m_rotateWithEmitter = (flags & 2) != 0;
    d.m_sameSizeVariation = sameSize > 0;
    // Read as unsigned 16-bit values and turned back to signed: 0xFFFF becomes -1.
    d.m_flipU = (short)flipU;
    d.m_flipV = (short)flipV;
    d.SetBlendType(blendType);
    std::string texture;
    if (!beff::ReadText(file, TextureNameLimit, texture))
        return false;
    // With an empty name the description keeps the texture state it was created with.
    if (!texture.empty())
        d.SetTextureName(texture.c_str(), true);
    return readTracks(file, d.m_colorR, d.m_colorG, d.m_colorB, d.m_colorA, d.m_width, d.m_height, d.m_spinX,
                      d.m_spinY, d.m_spinZ, d.m_scaleX, d.m_scaleY);
}

IAffector* EffectImpl::LoadAffector(eng::io::IReadFile& file)
{
    int id = 0, type = -1;
    if (!beff::ReadInt(file, id) || !beff::ReadInt(file, type)) {
        Fail(file, "affector cut short", 0);
        return nullptr;
    }
    bool ok = false;
    // Each case hands its new object to this pointer at once and keeps a typed one for the fields
    // of its own kind, so a failed read deletes the object.
    std::unique_ptr<IAffector> affector;
    switch (type) {
    case IAffector::k_gravity: {
        auto* gravity = new AffectorGravity(id);
        affector.reset(gravity);
        ok = readTracks(file, gravity->m_strength, gravity->m_pullDirection);
        break;
    }
    case IAffector::k_acceleration:
        affector.reset(new AffectorAcc(id));
        ok = readTracks(file, affector->m_strength);
        break;
    case IAffector::k_random: {
        auto* random = new AffectorRandom(id);
        affector.reset(random);
        ok = beff::ReadFloat(file, random->m_impulseX) && beff::ReadFloat(file, random->m_impulseY) &&
             beff::ReadFloat(file, random->m_impulseZ) && beff::ReadInt(file, random->m_interval);
        break;
    }
    case IAffector::k_vortex: {
        auto* vortex = new AffectorVortex(id);
        affector.reset(vortex);
        // The mode is a plain integer that follows both tracks in the record.
        ok = readTracks(file, vortex->m_strength, vortex->m_axisTrack) && beff::ReadInt(file, vortex->m_mode);
        break;
    }
    default:
        Fail(file, "invalid affector type", type);
        return nullptr;
    }
    if (!ok) {
        Fail(file, "affector cut short", type);
        return nullptr;
    }
    return affector.release();
}

bool EffectImpl::LoadEffect(const char* path)
{
    EffInstance* lib = EffInstance::Get();
    if (!lib || !lib->m_device || !lib->m_device->getFileSystem()) {
        eng::os::Printer::log("effect file: no effect library", path ? path : "", eng::ELL_ERROR);
        return false;
    }
    // Held until the parse returns, because the memory file reads straight from the cache entry.
    // Another load could otherwise replace that entry and free its bytes in the middle.
    ScopedLock<Mutex> guard(lib->GetCacheLock());
    int index = lib->GetCacheIndex(path);
    if (index < 0) {
        eng::io::IReadFile* opened = lib->m_device->getFileSystem()->createAndOpenFile(path ? path : "");
        if (!opened) {
            eng::os::Printer::log("effect file: cannot open", path ? path : "", eng::ELL_ERROR);
            return false;
        }
        index = lib->AddToCache(opened);
        // The cache has its own copy by now, so the opened file goes whether or not the entry was
        // made.
        opened->drop();
        if (index < 0)
            return false;
    }
    const SEffFileCacheEntry& entry = lib->GetCacheInfo(index);
    eng::io::IReadFile* file =
        eng::io::createMemoryReadFile(entry.data.get(), entry.size, entry.name.c_str(), false);
    // The entry keeps owning the bytes; passing true lets the parse drop just the memory file
    // around them.
    return LoadEffect(file, true);
}
