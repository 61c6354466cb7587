#pragma once
// The overlay over a visited player's aquarium: the owner's portrait and name, a button to the
// owner's player card and the entry to the owner's message board. It holds whose aquarium is
// visited while the visit lasts.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"

#include <string>

class DlgOtherAquarium : public DlgBase {
public:
    DlgOtherAquarium(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    void ShowEffectFinish(bool, void*) override {}
    bool Init() override;
    void Release() override {}
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Show(bool show) override;
    void FreeTexture() override {}
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool BackToLastDlg() override;
    void _InitText() override;

    void SetOwnerGuidAndName(const _UserId& id, const std::string& name);
    const _UserId& GetOwnerGuid() const { return m_ownerGuid; }
    const std::string& GetOwnerName() const { return m_ownerName; }
    void SetOwnerHonor(int honour1, int honour2)
    {
        m_honour1 = honour1;
        m_honour2 = honour2;
    }
    int GetOwnerHonor() const { return m_honour2; }

    // Tests set the visited owner directly.
    _UserId m_ownerGuid;

private:
    fplayer::character* NameText();

    std::string m_ownerName;
    fplayer::character* m_icon = nullptr;
    fplayer::character* m_cardBtn = nullptr;
    fplayer::character* m_message = nullptr;
    fplayer::character* m_messageBtn = nullptr;
    fplayer::character* m_newMessageBox = nullptr;
    fplayer::character* m_boardBtn = nullptr;
    int m_honour1 = 0;
    int m_honour2 = 0;
};
