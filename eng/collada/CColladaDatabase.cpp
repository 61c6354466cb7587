/*
 * Keeps one counted reference to a loaded file per handle, searches the file's record libraries,
 * and runs the static sequences that load a file and build from it. Constructors take their file
 * through attach(); the destructor and assignment give it up through release(), which also decides
 * whether the file is unloaded. A handle may be empty, and lookups in its own data then return
 * null. The records returned are pointers into the file's data, so they are good only while that
 * file stays loaded.
 */
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CAnimationStreamingManager.h"
#include "eng/collada/CColladaFactory.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/RecordLookup.h"

#include <strings.h>

#include <cstring>

// Handle life, lookups and the static load-build-release sequences.
namespace eng {
namespace collada {

CColladaFactory CColladaDatabase::DefaultFactory;

namespace {

// Treats some channel types as families: wanted 2 accepts a channel of type 4, wanted 9 accepts 5,
// and wanted 256 accepts 105 to 109. Within a family the component is ignored; outside them both
// type and component must be equal.
bool typeMatches(int wanted, const SChannel& channel, unsigned char component)
{
    const int type = channel.ChannelType;
    if (wanted >= 1 && wanted <= 4)
        return type >= 1 && type <= 4;
    if (wanted == 5 || wanted == 9)
        return type == 5 || type == 9;
    if ((wanted >= 105 && wanted <= 109) || wanted == 256)
        return type >= 105 && type <= 109;
    return type == wanted && channel.Component == component;
}

// A database opened without a factory builds through the default one.
CColladaFactory* factoryOrDefault(CColladaFactory* factory)
{
    return factory ? factory : &CColladaDatabase::DefaultFactory;
}

} // namespace

CColladaDatabase::CColladaDatabase(const char* fileName, CColladaFactory* factory) : Factory(factoryOrDefault(factory))
{
    // Without a resource manager the handle stays empty, and getData() returns null.
    if (CResFileManager::Inst)
        attach(CResFileManager::Inst->load(fileName, false, nullptr));
}

CColladaDatabase::CColladaDatabase(io::IReadFile* file, CColladaFactory* factory) : Factory(factoryOrDefault(factory))
{
    if (CResFileManager::Inst)
        attach(CResFileManager::Inst->load(file, false, nullptr, false));
}

CColladaDatabase::CColladaDatabase(CResFile* file, CColladaFactory* factory) : Factory(factoryOrDefault(factory))
{
    attach(file);
}

CColladaDatabase::CColladaDatabase(const CColladaDatabase& other) : Factory(other.Factory)
{
    attach(other.ResFile);
}

CColladaDatabase& CColladaDatabase::operator=(const CColladaDatabase& other)
{
    if (this != &other) {
        // The new file gets its reference before the old one is released. If both handles share a
        // file, the count rises to at least 3 and falls back to at least 2, so release() does not
        // unload the file being assigned.
        CResFile* keep = other.ResFile;
        if (keep)
            keep->grab();
        release();
        ResFile = keep;
        Factory = other.Factory;
    }
    return *this;
}

CColladaDatabase::~CColladaDatabase()
{
    release();
}

void CColladaDatabase::attach(CResFile* file)
{
    ResFile = file;
    if (ResFile)
        ResFile->grab();
}

void CColladaDatabase::release()
{
    // The member is cleared first, so the handle is already empty while the file is dropped or
    // unloaded.
    CResFile* file = ResFile;
    ResFile = nullptr;
    if (!file || file->getReferenceCount() == 0)
        return;
    // A true result ends the work here, because the steps below still use the file.
    if (file->drop())
        return;
    CResFileManager* files = CResFileManager::Inst;
    // Unloading needs the automatic mode and exactly one reference left after the drop: a count of
    // 3 falls to 2 and the file stays, a count of 2 falls to 1 and unload is called.
    if (files && files->AutoUnload && file->getReferenceCount() == 1) {
        // Streaming for this file is released before unload, while the file pointer is still good.
        CAnimationStreamingManager::releaseAll(file);
        // The name lives in the file, which unload may destroy.
        std::string name = file->getName();
        files->unload(name.c_str(), false);
    }
}

// Takes in libraries the bits to search and replaces them with the single bit of the library that
// held the id. With 48 passed in and a match among the materials, it comes back as 16; without a
// match it keeps 48. The caller needs that bit to know which record type the untyped result points
// to.
const void* CColladaDatabase::find(const char* id, unsigned& libraries) const
{
    SCollada* data = getData();
    if (!data || !id)
        return nullptr;
    const void* found = nullptr;
    unsigned where = 0;
    // Once something is found the later libraries are skipped, so for an id present in two of them
    // the order of the calls below decides.
    auto tryLibrary = [&](unsigned bit, auto& library) {
        if (!found && (libraries & bit) && (found = findRecord(library, id)))
            where = bit;
    };
    tryLibrary(EL_ANIMATIONS, data->Animations);
    tryLibrary(EL_ANIMATION_CLIPS, data->AnimationClips.Clips);
    tryLibrary(EL_IMAGES, data->Images);
    tryLibrary(EL_EFFECTS, data->Effects);
    tryLibrary(EL_MATERIALS, data->Materials);
    tryLibrary(EL_GEOMETRIES, data->Geometries);
    tryLibrary(EL_CONTROLLERS, data->Controllers);
    tryLibrary(EL_VISUAL_SCENES, data->VisualScenes);
    if (found)
        libraries = where;
    return found;
}

SAnimation* CColladaDatabase::getAnimation(const char* id) const
{
    return getData() ? findRecord(getData()->Animations, id) : nullptr;
}

SAnimation* CColladaDatabase::getAnimation(const char* target, SChannel::Type type, unsigned char component) const
{
    if (!getData() || !target)
        return nullptr;
    // The first match in library order wins, which matters when a type family fits several
    // channels of one target.
    for (SAnimation& animation : getData()->Animations)
        if (typeMatches(type, animation.Channel, component) && animation.Channel.TargetId == target)
            return &animation;
    return nullptr;
}

SAnimation* CColladaDatabase::getAnimation(const char* target, SChannel::Type type, const char* subName) const
{
    if (!getData() || !target || !subName)
        return nullptr;
    // The type must be equal here, without the families of typeMatches(). The sub-name ignores
    // case, the target id does not.
    for (SAnimation& animation : getData()->Animations)
        if (animation.Channel.ChannelType == type && strcasecmp(animation.Channel.SubName.c_str(), subName) == 0 &&
            animation.Channel.TargetId == target)
            return &animation;
    return nullptr;
}

SEffect* CColladaDatabase::getEffect(const char* id) const
{
    return getData() ? findRecord(getData()->Effects, id) : nullptr;
}

SMaterial* CColladaDatabase::getMaterial(const char* id) const
{
    return getData() ? findRecord(getData()->Materials, id) : nullptr;
}

SGeometry* CColladaDatabase::getGeometry(const char* id) const
{
    return getData() ? findRecord(getData()->Geometries, id) : nullptr;
}

SController* CColladaDatabase::getController(const char* id) const
{
    return getData() ? findRecord(getData()->Controllers, id) : nullptr;
}

SNode* CColladaDatabase::getNode(const char* id, SNode& from) const
{
    // Depth first, the starting node before its children. The id is compared directly, so it must
    // not be null.
    if (from.Id == id)
        return &from;
    for (SNode& child : from.Children)
        if (SNode* found = getNode(id, child))
            return found;
    return nullptr;
}

SNode* CColladaDatabase::getNode(const char* id) const
{
    if (!getData() || getData()->VisualScenes.empty() || !id)
        return nullptr;
    for (SNode& node : getData()->VisualScenes.front().Nodes)
        if (SNode* found = getNode(id, node))
            return found;
    return nullptr;
}

SMaterial* CColladaDatabase::getMaterial(const char* fileName, const char* id) const
{
    CResFile* other = CResFileManager::Inst ? CResFileManager::Inst->get(ResFile, fileName, true) : nullptr;
    if (!other)
        return nullptr;
    // This temporary handle lets go of the other file on return, and that may unload it. A caller
    // that goes on using the record must hold automatic unloading off, as the mesh builders do.
    CColladaDatabase lookup(other, Factory);
    return lookup.getMaterial(id);
}

SAnimationClip* CColladaDatabase::getAnimationClip(int index) const
{
    return getData() ? recordAt(getData()->AnimationClips.Clips, index, "animation clip") : nullptr;
}

SGeometry* CColladaDatabase::getGeometry(int index) const
{
    return getData() ? recordAt(getData()->Geometries, index, "geometry") : nullptr;
}

SController* CColladaDatabase::getController(int index) const
{
    return getData() ? recordAt(getData()->Controllers, index, "controller") : nullptr;
}

SEmitter* CColladaDatabase::getEmitter(int index) const
{
    return getData() ? recordAt(getData()->Emitters, index, "emitter") : nullptr;
}

SGNPSEmitter* CColladaDatabase::getGNPSEmitter(int index) const
{
    return getData() ? recordAt(getData()->GNPSEmitters, index, "emitter") : nullptr;
}

SEffect* CColladaDatabase::getEffect(int index) const
{
    return getData() ? recordAt(getData()->Effects, index, "effect") : nullptr;
}

SMaterial* CColladaDatabase::getMaterial(int index) const
{
    return getData() ? recordAt(getData()->Materials, index, "material") : nullptr;
}

SAnimationSegment* CColladaDatabase::getAnimationSegment(int time) const
{
    if (!getData() || getData()->AnimationSegments.empty())
        return nullptr;
    // A segment covers its end time too: the next one starts one millisecond later.
    for (SAnimationSegment& segment : getData()->AnimationSegments)
        if (segment.Begin <= time && time <= segment.End)
            return &segment;
    // A time outside the segments, even one before the first, gets the last segment. With segments
    // 0 to 999 and 1000 to 1999, time 1000 gives the second and so does 2500.
    return &getData()->AnimationSegments.back();
}

const char* CColladaDatabase::getVersion() const
{
    return getData() ? getData()->Version.c_str() : nullptr;
}

void CColladaDatabase::linkInstanceMaterial(SInstanceMaterial* material)
{
    if (!getData() || !material)
        return;
    // Linked once: a binding already in the chain would close it into a loop.
    for (const SInstanceMaterial* m = getData()->InstanceMaterials; m; m = m->Next)
        if (m == material)
            return;
    // The binding itself becomes the new head of the chain, so it must outlive its place there.
    material->Next = getData()->InstanceMaterials;
    getData()->InstanceMaterials = material;
}

scene::ISceneNode* CColladaDatabase::getExternalLightSceneNode(
    const boost::intrusive_ptr<const video::CMaterial>& material, unsigned short parameter, unsigned index,
    const char* name) const
{
    return Factory->getExternalLightSceneNode(self(), material, parameter, index, name);
}

scene::ISceneNode* CColladaDatabase::getExternalLightSceneNode(
    const boost::intrusive_ptr<const video::CMaterialRenderer>& renderer, unsigned short parameter, unsigned index,
    const char* name) const
{
    return Factory->getExternalLightSceneNode(self(), renderer, parameter, index, name);
}

CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver, const char* fileName,
                                                 CColladaFactory* factory)
{
    CResFile* file = CResFileManager::Inst ? CResFileManager::Inst->load(fileName, false, nullptr) : nullptr;
    if (!file)
        return nullptr;
    // Declared before the handle and so destroyed after it: when the handle releases the file,
    // automatic unloading is still off and the file stays loaded for the scene built from it.
    CResFileManager::CAutoUnloadOff off;
    CColladaDatabase database(file, factory ? factory : &DefaultFactory);
    return database.constructScene(driver, true);
}

CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver, io::IReadFile* readFile,
                                                 bool withAnimator, bool loadFlag, CColladaFactory* factory)
{
    CResFile* file = CResFileManager::Inst ? CResFileManager::Inst->load(readFile, false, nullptr, loadFlag) : nullptr;
    if (!file)
        return nullptr;
    CResFileManager::CAutoUnloadOff off;
    CColladaDatabase database(file, factory ? factory : &DefaultFactory);
    return database.constructScene(driver, withAnimator);
}

CSceneNodeAnimator* CColladaDatabase::constructAnimator(const char* fileName, CColladaFactory* factory)
{
    CResFile* file = CResFileManager::Inst ? CResFileManager::Inst->load(fileName, false, nullptr) : nullptr;
    if (!file)
        return nullptr;
    // The same order as in constructScene(): the guard must outlive the handle.
    CResFileManager::CAutoUnloadOff off;
    CColladaDatabase database(file, factory ? factory : &DefaultFactory);
    return database.constructAnimator();
}

} // namespace collada
} // namespace eng
