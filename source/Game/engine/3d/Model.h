/*
 * Keeps one model's scene root, animator and packed state word together. Animation requests work
 * in two stages: StartAnim and SetNextUpperAnim record a name and set a pending bit in m_flags,
 * then SwitchToNextAnim passes the model to ModelAnimators::Switch, which builds the animators,
 * attaches them to m_root and clears the bits. End callbacks set the ended bits later, and
 * StartAnim and SetNextUpperAnim read those to decide whether a repeated name must restart.
 * UpdateBlendAnim is the per-frame step that applies whatever is still pending. Without m_root,
 * StartAnim does nothing.
 */
#pragma once
// A 3D object of the game loaded from a scene database: a near and a far scene, placed,
// shown, hidden and faded by distance, with technique and texture swaps on its materials,
// attached effects, and its animations (main, cross-faded, with an upper-body layer).
#include "base/utils/kqvString.h"
#include "eng/core/aabbox3d.h"
#include "eng/core/quaternion.h"
#include "eng/core/vector3d.h"
#include "eng/core/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>

class EffectImpl;
class SceneMgr;
struct CreatureDisplayInfo;
namespace eng {
namespace io {
class IReadFile;
}
namespace video {
class CMaterial;
class IRenderTarget;
class ITexture;
class IVideoDriver;
} // namespace video
namespace scene {
class ISceneNode;
class ISceneNodeAnimator;
class ITimelineController;
} // namespace scene
namespace collada {
class CRootSceneNode;
}
} // namespace eng

// The remembered technique is stored in the three bits of MF_TECH_MASK, which hold exactly 0 to 7.
// A ninth value would spill into the fade bits, so adding one means widening the mask and moving
// the fields above it, as well as extending k_tech_names.
enum E_TECH_TYPES {
    TECH_0 = 0,
    TECH_LIGHTING = 1,
    TECH_ALPHA = 2,
    TECH_OUTLINE = 3,
    TECH_HIGHLIGHT = 4,
    TECH_MC = 5,
    TECH_MC_DARKER = 6,
    TECH_MC_FADE = 7,
};
extern const char* const k_tech_names[8];

// Bit 0: changes cross-fade through a blender; bit 1: an upper-body layer through a combiner.
enum ANIM_BLEND_FLAG {
    // The flags decide the shape of m_animator. NONE plays the main animator directly, CROSS puts
    // it in a blender, UPPER puts it in slot 0 of a combiner with the upper body in slot 1, and
    // BOTH puts such combiners inside a blender. ModelAnimators casts m_animator by these flags,
    // so the two must agree.
    ANIM_BLEND_NONE = 0,
    ANIM_BLEND_CROSS = 1,
    ANIM_BLEND_UPPER = 2,
    ANIM_BLEND_BOTH = 3,
};

// While set (the debug console), animations neither switch nor change speed.
extern bool g_disable_anim_swtich;

class Model {
public:
    // One 32-bit word holds single-bit states and three small packed numbers: technique in bits 13
    // to 15, fade in 16 and 17, pulse in 18 and 19. A new flag must stay clear of those ranges.
    enum EFlag : uint32_t {
        MF_MAIN_LOOP = 1u << 0,
        MF_UPPER_LOOP = 1u << 1,
        // Pending means a name has been recorded but its animator not yet built.
        // ModelAnimators::Switch clears both pending bits together, even when nothing could be
        // built.
        MF_MAIN_PENDING = 1u << 2,
        MF_UPPER_PENDING = 1u << 3,
        // Set when a clip reports its end, looping clips included, and when a switch finds nothing
        // to play. A successful build of the new main animation clears it.
        MF_MAIN_ENDED = 1u << 4,
        MF_UPPER_ENDED = 1u << 5,
        MF_PLACEHOLDER = 1u << 6,
        MF_VISIBLE = 1u << 7,
        MF_LOD_ALLOWED = 1u << 8,
        MF_LOADED = 1u << 9,
        MF_FAR = 1u << 10,
        MF_HIDDEN_BY_DISTANCE = 1u << 12,
        // The SHIFT entries are bit positions, not flags. Testing m_flags against MF_TECH_SHIFT,
        // which is 13 or binary 1101, would test the main loop bit and both pending bits instead.
        MF_TECH_SHIFT = 13,
        MF_TECH_MASK = 7u << 13,
        MF_FADE_SHIFT = 16,
        MF_FADE_MASK = 3u << 16,
        MF_PULSE_SHIFT = 18,
        MF_PULSE_MASK = 3u << 18,
        MF_APPLY_TECH = 1u << 20,
        MF_DELETE_AT_END = 1u << 21,
        MF_KEEP_TECH = 1u << 22,
        // Set once the model is queued for deletion: it must not be queued again.
        MF_DYING = 1u << 31,
    };
    // 0x5B0 is bits 4, 5, 7, 8 and 10: both animations ended, visible, level of detail allowed,
    // and far. Starting as ended lets the first StartAnim go ahead whatever its name.
    static constexpr uint32_t k_initialFlags = 0x5B0;
    static constexpr int k_attachedEffects = 64;
    static constexpr int k_effectHandles = 8;

    // The level-of-detail distance; hiding by distance allowed.
    static float m_lodThread;
    static bool s_EnableLodHide;
    // The rim light map the models share is kept for the run; the game gives it back at its end.
    static void ReleaseSharedLightMap();

    Model();
    virtual ~Model();
    // Controllers keep the model's address as the data of their end callbacks, and the node
    // pointers are raw, so a copy would share nodes and get no callbacks.
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Loading and life.
    bool LoadModel(const char* name, bool hide = false, eng::io::IReadFile* file = nullptr);
    void DestoryModel();
    bool IsSameFileName(const char* path) const;

    // Level of detail.
    static int GetModelLODLevel(const eng::core::vector3d<float>& pos);
    bool SwitchModelLOD(int level);

    // Placement.
    void SetPosition(const eng::core::vector3d<float>& position);
    eng::core::vector3d<float> GetPosition() const;
    eng::core::vector3d<float> GetAbsolutePosition() const;
    void SetRotation(const eng::core::quaternion& rotation);
    eng::core::quaternion GetRotation() const;
    void SetScale(float scale);
    void SetScale(const eng::core::vector3d<float>& scale);
    const eng::core::vector3d<float>& GetScale() const { return m_scale; }
    eng::core::aabbox3d<float> GetBoundingBox() const;
    void RecalcBoundingBox() {}
    void ForceUpdateBoundingBox();
    void AddToParentNode(eng::scene::ISceneNode* parent);
    eng::scene::ISceneNode* GetParentNode() const;
    void RemoveModelNode();
    static void _setRenderingLayer(eng::scene::ISceneNode* node, int layer);
    eng::core::vector3d<float> GetChildSceneNodeOffset(const char* name) const;
    // A node by its name, or by the name with the "-node" the loaders append.
    eng::scene::ISceneNode* FindNamedNode(const std::string& name) const;
    eng::core::vector3d<float> GetChildSceneNodeUIDOffset(const char* uid) const;
    bool SetNodeVisible(const char* name, bool visible);
    bool GetIntersectionWithLine(const eng::core::vector3d<float>& start, const eng::core::vector3d<float>& direction,
                                 eng::core::vector3d<float>& out) const;

    // Visibility and fades.
    void SetVisible(bool visible);
    // Reports the visibility bit, not the state of the root node. A model hidden by distance is
    // marked separately by MF_HIDDEN_BY_DISTANCE, which is why CreateModelIcon tests both.
    virtual bool IsVisible() const { return (m_flags & MF_VISIBLE) != 0; }
    void StartFadeIn(bool lock);
    void StartFadeOut(bool lock);
    // 1 when a fade ended.
    virtual int UpdateFade(int dt);
    void StopFade();
    void SetFadeColor(eng::video::SColor colour);

    // Textures, materials and techniques.
    void ChangeTexture(const char* material, boost::intrusive_ptr<eng::video::ITexture> texture);
    void ChangeTexture(const char* material, const char* file);
    static void ChangeMtlTexture(boost::intrusive_ptr<eng::video::CMaterial> material,
                                 boost::intrusive_ptr<eng::video::ITexture> texture, eng::video::IVideoDriver* driver);
    boost::intrusive_ptr<eng::video::ITexture> GetTexture(const char* material) const;
    boost::intrusive_ptr<eng::video::CMaterial> GetMaterial(const char* name) const;
    static boost::intrusive_ptr<eng::video::CMaterial> GetMaterialFromNode(eng::scene::ISceneNode* scene,
                                                                           const char* name);
    void ChangeSkinAndExpressionTexture(const CreatureDisplayInfo& row);
    void SetExpressionPrefix(const char* prefix);
    void SwitchTechnique(E_TECH_TYPES type);
    bool CreateModelIcon(boost::intrusive_ptr<eng::video::IRenderTarget> target);

    // Effects.
    void SetEffectAttached(int index, EffectImpl* effect);
    void StopEffectAttached();
    void AttachEffect(int handle);

    // Animation control.
    void LoadModelAnimator(const char* name, bool, ANIM_BLEND_FLAG flags);
    void StartAnim(const char* name, bool loop, int blendTime, bool deleteWhenDone);
    void SetNextUpperAnim(const char* name, bool loop, float timeScale, int startOffset);
    // The argument is ignored. Once marked as ended, the same upper animation asked for again is
    // restarted rather than left running.
    void MarkAnimUpperEnd(bool) { m_flags |= MF_UPPER_ENDED; }
    bool IsCurAnimLoop() const { return (m_flags & MF_MAIN_LOOP) != 0; }
    bool IsCurUpperAnimLoop() const { return (m_flags & MF_UPPER_LOOP) != 0; }
    const char* GetCurAnimName() const { return m_animName.c_str(); }
    int GetAnimCtrlTime() const;
    void SetCurAnimEnd();
    int GetAnimLength(const char* name) const;
    void SetAnimLoop(bool loop);
    int GetCurLoopAnimLength() const;
    void SetLoopAnimCtrlTime(int t);
    void SetLoopAnimCtrlTimeScale(float scale);
    void SetAnimCtrlTimeScale(float scale, bool onlyLooping);
    void UpdateBlendAnim(int dt, bool check);
    void SwitchToNextAnim(int blendTime);
    static void AnimEndCallback(eng::scene::ITimelineController* controller, void* model);
    static void AnimUpperEndCallback(eng::scene::ITimelineController* controller, void* model);

    // Overridden by models that carry extra models (avatars).
    virtual void DropTextures();
    virtual void SwitchChildrenToNode(eng::scene::ISceneNode* scene);
    virtual void SwitchTextureToNode(eng::scene::ISceneNode* scene);
    virtual void SetAnimCtrlTimeScaleModelEx(float, bool) {}
    virtual void SetFixAnimationInfo(const char* name, int time);
    virtual void FixAnimation();
    virtual void UnFixAnimation();
    virtual void setOnAnimateEnabledForModelEx(bool) {}
    virtual void SwitchChildrenTechnique(E_TECH_TYPES) {}
    virtual void SetChildrenFadeColor(const eng::video::SColor&) {}
    virtual void UpdateExModel() {}
    virtual void SetChildEffectScale(eng::core::vector3d<float> scale);

    // Queues the model on the game's scene manager for deletion, once.
    void QueueForDeletion();

    eng::scene::ISceneNode* GetRootNode() const { return m_root; }
    eng::scene::ISceneNode* GetDisplayNode() const { return m_displayNode; }
    eng::scene::ISceneNodeAnimator* GetAnimator() const { return m_animator; }
    uint32_t GetFlags() const { return m_flags; }
    // Replaces the whole word, including the packed technique, fade and pulse numbers, so callers
    // should start from GetFlags and change only their own bits.
    void SetFlags(uint32_t flags) { m_flags = flags; }
    bool IsPlaceholder() const { return (m_flags & MF_PLACEHOLDER) != 0; }
    // 0 is the near scene and 1 the far one. The initial flags include MF_FAR, so a newly
    // constructed model reports 1.
    int GetLevel() const { return (m_flags & MF_FAR) ? 1 : 0; }
    int FadeState() const { return int((m_flags & MF_FADE_MASK) >> MF_FADE_SHIFT); }
    int PulseState() const { return int((m_flags & MF_PULSE_MASK) >> MF_PULSE_SHIFT); }
    void SetPulseState(int state);
    const std::string& GetDirectory() const { return m_dir; }
    const std::string& GetBaseName() const { return m_baseName; }
    const char* GetExpressionPrefix() const { return m_expressionPrefix.c_str(); }

    bool m_fadeLock = false;
    EffectImpl* m_attachedEffects[k_attachedEffects] = {};
    std::string m_fixAnimName;
    int m_fixAnimTime = 0;
    int m_fadeDuration = 500;
    int m_fadeClock = 500;
    int m_pulseClock = 0;
    float m_alphaFactor = 1.0f;
    eng::scene::ISceneNode* m_root = nullptr;
    eng::scene::ISceneNode* m_displayNode = nullptr;
    eng::scene::ISceneNode* m_levelRoots[2] = {};
    eng::scene::ISceneNode* m_levelSkinned[2] = {};
    int m_blendFlags = 0;
    // Counts the ends reported while looping. StartAnim sets it to 0 for a loop and to -1 for a
    // single play, where it then stays.
    int m_mainLoopCount = 0;
    // Each -1 is written out because an initializer shorter than the array fills the rest with 0.
    // If k_effectHandles grows, this list must grow too.
    int m_effectHandles[k_effectHandles] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Not an owning pointer once a switch is over: Switch drops the model's own reference after
    // attaching, and the one held by m_root keeps the animator alive.
    eng::scene::ISceneNodeAnimator* m_animator = nullptr;
    // Put straight in front of "anim/" when animation paths are built, so a directory that is not
    // empty must end with its separator.
    std::string m_dir;
    std::string m_baseName;
    // The main animation in use, which may differ from the one asked for: it becomes "idle" when
    // the requested file does not build.
    std::string m_animName;
    std::string m_upperAnimName;
    kqv::string_t<64> m_expressionPrefix;
    // Used once. The switch that starts the upper animation adds an offset of 1 or more to the
    // clip start and then sets it back to 0.
    int m_upperStartOffset = 0;
    float m_upperTimeScale = 1.0f;
    uint32_t m_flags = k_initialFlags;
    float m_radius = 2.0f;
    float m_height = 2.0f;
    eng::core::vector3d<float> m_scale{1, 1, 1};
    E_TECH_TYPES m_technique = TECH_0;
    eng::video::SColor m_fadeColor{0xFFFFFFFFu};

protected:
    void SetFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    void SetFadeState(int state);
    // Masks first, then shifts down: a stored 5 sits in the word as 0xA000 and comes back as 5.
    int RememberedTechnique() const { return int((m_flags & MF_TECH_MASK) >> MF_TECH_SHIFT); }
    void SetRememberedTechnique(int t);

private:
    void MakePlaceholder();
    void SetupLoadedRoot(bool hide);
    void StartRootAnimators();
    eng::scene::ISceneNode* LoadLevelScene(int level);
    void ReplaceRoot(eng::scene::ISceneNode* scene, int level);
    void ApplyDistanceRules();
    void AddToFadingList();
    void RemoveFromFadingList();
    void SetRootAndEffectsVisible(bool visible);
    eng::collada::CRootSceneNode* SceneRoot() const;
};

// The scene manager of the running game, or null before it exists.
SceneMgr* GameSceneMgr();
