#pragma once
// The pop-up of something just obtained: item rewards of achievements and tasks (a turning
// preview of the item on the player's fish), a level-up, or a newly unlocked game mode (a
// picture with a two-part text). Its OK button ends the pop-up and reports to its opener.
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"

#include <list>
#include <string>

class CallbackFuncBase;
struct Achievement;
struct Store;

// The scale callers hand to SetAvatarModel.
extern const float g_default_obtain_avatar_scale;

class DlgObtainAvatar : public DlgBase {
public:
    DlgObtainAvatar(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgObtainAvatar() override;

    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override { DlgBase::Update(ms); }
    void Show(bool show) override;
    void FreeTexture() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // The icon (or picture) path; with an item, a preview of it on the player's fish.
    void SetAvatarModel(const std::string& icon, const Store* item, float scale);
    // Fills and shows the pop-up: text, a currency count and kind, the achievement (null for a
    // tip), whether the camera and the light groups show.
    void ShowAvatar(std::string& text, int count, int currencyKind, const Achievement* achievement, bool camera,
                    bool light);
    // The pop-up owns the callback; it runs once, on OK.
    void SetCallBack(CallbackFuncBase* callback);
    // Deletes the stored callback unrun when it belongs to that object (which is going away).
    void DropCallBackOf(const void* owner);
    const CallbackFuncBase* GetCallBack() const { return m_callback; }

    const std::list<ModelInfo>& Previews() const { return m_previews; }
    const std::string& IconPath() const { return m_iconPath; }
    const std::string& AvatarName() const { return m_avatarName; }
    bool IsLevelUp() const { return m_levelUp; }

private:
    fplayer::character* Clip(const char* name) const;
    void SetTextOf(const char* name, const std::string& text);
    void SetVisibleOf(const char* name, bool visible);
    void ShowTip(const std::string& text);
    void ShowAchievement(const std::string& text, const Achievement& achievement);
    void DrawPreview(int x, int y, int w, int h, int id, eng::video::SColor* colour);

    std::list<ModelInfo> m_previews;
    // How many of the previews the pop-up showed last: a reward shown over it drops them.
    size_t m_shownPreviews = 0;
    std::string m_iconPath;
    bool m_levelUp = false;
    std::string m_avatarName;
    CallbackFuncBase* m_callback = nullptr;
};
