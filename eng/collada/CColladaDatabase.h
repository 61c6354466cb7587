/*
 * Declares a small copyable handle made of a file pointer and a factory pointer; copies share the
 * file and each holds a reference to it. Lookups return pointers to records inside the file, while
 * the construct methods pass those records to the factory and return new runtime objects. Meshes,
 * materials and renderers come back in counting pointers. Scene nodes and animators come back as
 * raw pointers carrying a reference that the caller must drop. The static methods do the loading
 * as well.
 */
#pragma once
// The handle through which a loaded scene database is reached: record lookups
// and the construction of runtime objects through a factory.
#include "eng/collada/CResFile.h"
#include "eng/collada/SCollada.h"
#include "eng/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace io {
class IReadFile;
}
namespace video {
class IVideoDriver;
class CMaterialRenderer;
}
namespace scene {
class ISceneNode;
}
namespace collada {

class CColladaFactory;
class CRootSceneNode;
class CSceneNodeAnimator;
class CCoronasSceneNode;
class IParticleSystemSceneNode;
class IAnimationTrackEx;
class IMesh;

class CColladaDatabase {
public:
    // Library bits of find().
    enum E_LIBRARY {
        // The values are separate bits, so several libraries can be asked for at once: 16 + 32 =
        // 48 searches materials and geometries.
        EL_ANIMATIONS = 1,
        EL_ANIMATION_CLIPS = 2,
        EL_IMAGES = 4,
        EL_EFFECTS = 8,
        EL_MATERIALS = 16,
        EL_GEOMETRIES = 32,
        EL_CONTROLLERS = 64,
        EL_VISUAL_SCENES = 128
    };

    // Handles opened with a null factory store the address of this object.
    static CColladaFactory DefaultFactory;

    // Loads through the resource manager; if that yields no file, the handle exists but is empty.
    CColladaDatabase(const char* fileName, CColladaFactory* factory = nullptr);
    CColladaDatabase(io::IReadFile* file, CColladaFactory* factory = nullptr);
    // A handle on a file already loaded; takes a reference.
    CColladaDatabase(CResFile* file, CColladaFactory* factory);
    CColladaDatabase(const CColladaDatabase& other);
    CColladaDatabase& operator=(const CColladaDatabase& other);
    ~CColladaDatabase();

    CResFile* getResFile() const { return ResFile; }
    // Null for an empty handle, so test it before following it. The data belongs to the file, not
    // to the handle.
    SCollada* getData() const { return ResFile ? ResFile->getData() : nullptr; }
    CColladaFactory* getFactory() const { return Factory; }
    // The text belongs to the file and must not be used after the file is unloaded.
    const char* getFileName() const { return ResFile ? ResFile->getName() : nullptr; }

    // Lookups.
    const void* find(const char* id, unsigned& libraries) const;
    SAnimation* getAnimation(const char* id) const;
    // Related channel types count as equal here, and for those the component plays no part.
    SAnimation* getAnimation(const char* target, SChannel::Type type, unsigned char component) const;
    SAnimation* getAnimation(const char* target, SChannel::Type type, const char* subName) const;
    SEffect* getEffect(const char* id) const;
    // Searches the first visual scene only; the overload below searches one subtree, its top node
    // included.
    SNode* getNode(const char* id) const;
    SNode* getNode(const char* id, SNode& from) const;
    SMaterial* getMaterial(const char* id) const;
    // Looks in another file, named relative to a call on this handle's file. The record lives in
    // that other file, which must stay loaded while the record is used.
    SMaterial* getMaterial(const char* fileName, const char* id) const;
    SGeometry* getGeometry(const char* id) const;
    SController* getController(const char* id) const;
    // Records by index; an index outside the library is an error (null).
    SAnimationClip* getAnimationClip(int index) const;
    SGeometry* getGeometry(int index) const;
    SController* getController(int index) const;
    SEmitter* getEmitter(int index) const;
    SGNPSEmitter* getGNPSEmitter(int index) const;
    SEffect* getEffect(int index) const;
    SMaterial* getMaterial(int index) const;
    // Falls back to the last segment when none covers the time; null only without data or
    // segments.
    SAnimationSegment* getAnimationSegment(int time) const;
    const char* getVersion() const;
    // Puts the caller's record itself into the data's chain and overwrites its Next; a record
    // already linked is left as it is.
    void linkInstanceMaterial(SInstanceMaterial* material);
    scene::ISceneNode* getExternalLightSceneNode(const boost::intrusive_ptr<const video::CMaterial>& material,
                                                 unsigned short parameter, unsigned index, const char* name) const;
    scene::ISceneNode* getExternalLightSceneNode(const boost::intrusive_ptr<const video::CMaterialRenderer>& renderer,
                                                 unsigned short parameter, unsigned index, const char* name) const;
    static IAnimationTrackEx* getAnimationTrackEx(const SAnimation* animation);

    // Construction.
    boost::intrusive_ptr<video::CMaterialRenderer> constructEffect(video::IVideoDriver* driver, int index,
                                                                   CRootSceneNode* root) const;
    boost::intrusive_ptr<video::CMaterialRenderer> constructEffect(video::IVideoDriver* driver, const char* id,
                                                                   CRootSceneNode* root) const;
    boost::intrusive_ptr<video::CMaterial> constructMaterial(video::IVideoDriver* driver, int index,
                                                             CRootSceneNode* root) const;
    // A null material is accepted and gives null.
    boost::intrusive_ptr<video::CMaterial> constructMaterial(video::IVideoDriver* driver, SMaterial* material,
                                                             CRootSceneNode* root) const;
    // Null for a geometry whose Kind is not 0.
    boost::intrusive_ptr<IMesh> constructGeometry(video::IVideoDriver* driver, SGeometry* geometry) const;
    boost::intrusive_ptr<IMesh> constructGeometry(video::IVideoDriver* driver, const char* id) const;
    boost::intrusive_ptr<IMesh> constructGeometry(video::IVideoDriver* driver, const char* fileName,
                                                  const char* id) const;
    // Also fills the mesh's material slots, in the order of the instance's bindings. Without a
    // root the materials are null.
    boost::intrusive_ptr<IMesh> constructGeometry(video::IVideoDriver* driver, SInstanceGeometry* instance,
                                                  CRootSceneNode* root) const;
    // Builds the bare mesh and refuses a controller that is already being built further up the
    // call chain.
    boost::intrusive_ptr<IMesh> constructController(video::IVideoDriver* driver, const char* id,
                                                    CRootSceneNode* root) const;
    // Builds the mesh, sets its materials and initialises it, which the overload by id does not
    // do.
    boost::intrusive_ptr<IMesh> constructController(video::IVideoDriver* driver, SInstanceController* instance,
                                                    CRootSceneNode* root, bool) const;
    boost::intrusive_ptr<IMesh> constructMorph(video::IVideoDriver* driver, SController* controller,
                                               CRootSceneNode* root) const;
    boost::intrusive_ptr<IMesh> constructSkin(video::IVideoDriver* driver, SController* controller,
                                              CRootSceneNode* root) const;
    CCoronasSceneNode* constructCoronas(SInstanceCoronas* instance, video::IVideoDriver* driver,
                                        CRootSceneNode* root) const;
    IParticleSystemSceneNode* constructEmitter(SInstanceEmitter* instance, video::IVideoDriver* driver,
                                               CRootSceneNode* root) const;
    IParticleSystemSceneNode* constructGNPSEmitter(SInstanceGNPSEmitter* instance, video::IVideoDriver* driver,
                                                   CRootSceneNode* root) const;
    // Builds the record with its instances and its whole subtree. The caller owns one reference to
    // the result.
    scene::ISceneNode* constructNode(video::IVideoDriver* driver, SNode* node, CRootSceneNode* root) const;
    // Adds to the given root, or creates one when root is null; returns null if the id is unknown.
    CRootSceneNode* constructVisualScene(video::IVideoDriver* driver, const char* id, CRootSceneNode* root) const;
    CRootSceneNode* constructScene(video::IVideoDriver* driver) const;
    // As above, and attaches an animator if asked to and if the file has something to animate.
    CRootSceneNode* constructScene(video::IVideoDriver* driver, bool withAnimator) const;
    CSceneNodeAnimator* constructAnimator() const;

    static CRootSceneNode* constructScene(video::IVideoDriver* driver, const char* fileName,
                                          CColladaFactory* factory);
    static CRootSceneNode* constructScene(video::IVideoDriver* driver, io::IReadFile* file, bool withAnimator,
                                          bool loadFlag, CColladaFactory* factory);
    static CSceneNodeAnimator* constructAnimator(const char* fileName, CColladaFactory* factory);

private:
    // The factory receives the handle it is called for.
    CColladaDatabase* self() const { return const_cast<CColladaDatabase*>(this); }
    void attach(CResFile* file);
    // Leaves the handle empty and may unload the file, so records obtained through it can become
    // invalid.
    void release();
    void constructInstance(video::IVideoDriver* driver, SNode& record, SInstance& instance, scene::ISceneNode* node,
                           CRootSceneNode* root) const;
    void addMeshNode(scene::ISceneNode* parent, scene::ISceneNode* meshNode, const SInstance& instance,
                     bool frustumCulling) const;
    SMaterial* bindingMaterial(const SInstanceMaterial& binding) const;
    // The body is in the construction source file, so it can be instantiated only there.
    template <class Record, class Create>
    IParticleSystemSceneNode* constructParticles(std::vector<Record>& library, SInstance* instance,
                                                 video::IVideoDriver* driver, Create create) const;

    // Counted by hand in attach() and release(); assigning it directly would upset the count.
    CResFile* ResFile = nullptr;
    // Not owned, so a factory passed in must outlive the handles that use it.
    CColladaFactory* Factory = nullptr;
};

} // namespace collada
} // namespace eng
