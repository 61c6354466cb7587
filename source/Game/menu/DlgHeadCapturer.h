#pragma once
// The home aquarium's photo mode: the selected fish's model shown large in a photo frame over a
// background chosen from a short list, with the game's logo in a corner. The player turns it by
// dragging, cycles its expression, freezes its animation, then saves the framed picture to the
// photo album or shares it.
#include "Game/game/entities/Actors/ExpressionStateManager.h"
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "eng/core/rect.h"
#include "eng/core/vector3d.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class GameUnit;
class Model;
namespace eng::video {
class ITexture;
}

// The background pictures: the first four are listed.
extern const char* const SceneAddr[6];
// The logo by UI language (11 languages and a spare entry).
extern const char* const logo_addr[12];
// True while a share begun from the photo mode is outstanding; the share's completion (on the
// platform's thread) reads and clears it.
extern std::atomic<bool> g_bTakeHeadCapture;

// Whose model the photo mode poses: 0 a player's fish (its avatar rebuilt), 1 a character by race.
struct ModelOwner {
    GameUnit* object = nullptr;
    unsigned kind = 0;
};

class DlgHeadCapturer : public DlgBase {
public:
    static constexpr int kSceneSlots = 6;
    static constexpr int kListedScenes = 4;

    struct SceneItem {
        int itemIndex = -1;
        fplayer::character* slot = nullptr;
        fplayer::character* highlight = nullptr;
        fplayer::character* display = nullptr;
    };
    struct ImageInfo {
        std::string path;
        boost::intrusive_ptr<eng::video::ITexture> texture;
    };
    // The posed model and its pose; the dialog owns the model.
    struct fishModelInfo {
        fishModelInfo();
        ~fishModelInfo();
        // Deletes the model and empties the record.
        void clear();

        std::unique_ptr<Model> model;
        std::string name;
        eng::core::vector3d<float> grabRotation{0, 0, 0};
        eng::core::vector3d<float> rotation{0, 0, 0};
        eng::core::vector3d<float> position{0, 0, 0};
        std::string animName;
        int animTime = 0;
        ExpressionStateManagerForDLG expression{nullptr, nullptr, nullptr};
    };

    DlgHeadCapturer(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgHeadCapturer() override;

    void ShowEffectFinish(bool, void*) override {}
    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    using DlgBase::Show;
    void Show(bool show) override;
    // Opens the photo mode on the owner's model; nothing when the owner gives no model.
    void Show(bool show, ModelOwner& owner, const char* name, eng::core::vector3d<float> rotation,
              eng::core::vector3d<float> position, int expression, const char* animName, int animTime);
    void FreeTexture() override {}
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonClose() override;
    bool BackToLastDlg() override;
    void _InitText() override;

    void PauseAnim(bool pause);
    void InitListBook();
    int SetSceneListItem(int slot, int item, int perRow);
    void ClearSceneList();
    // The photo frame's screen rectangle inset by a pixel on every side.
    eng::core::rect<int> CaptureRect();

    bool IsPaused() const { return m_bPaused; }
    int SelectedSlot() const { return m_selected; }
    const std::vector<SceneItem>& Scenes() const { return m_scenes; }
    const std::vector<ImageInfo>& Images() const { return m_images; }
    const fishModelInfo& Preview() const { return m_preview; }
    const eng::core::rect<int>& ModelRect() const { return m_modelRect; }
    const ExpressionStateManagerForDLG* Cycler() const { return m_cycler.get(); }

private:
    void LoadImages();
    void ReleaseImages();
    void SelectSlot(int slot);
    void SavePhoto();
    void SharePhoto();
    void StartButtonMove(float direction);
    void DrawScene(int slot, int x, int y, int w, int h, eng::video::SColor* colour);
    void DrawPhotoFrame(int x, int y, int w, int h);
    void DrawLogo(int x, int y, int w, int h);

    fplayer::character* m_pTitleText = nullptr;
    fplayer::character* m_pBtnCamera = nullptr;
    fplayer::character* m_pBtnUp = nullptr;
    fplayer::character* m_pBtnDown = nullptr;
    fplayer::character* m_pPhotoFrame = nullptr;
    std::vector<SceneItem> m_scenes;
    fplayer::character* m_pModelArea = nullptr;
    eng::core::rect<int> m_modelRect;
    Book<DlgHeadCapturer> m_book;
    fplayer::character* m_pSlideArea = nullptr;
    int m_selected = 0;
    fishModelInfo m_preview;
    fplayer::character* m_pMask = nullptr;
    fplayer::character* m_pLogoArea = nullptr;
    std::vector<ImageInfo> m_images;
    fplayer::character* m_pBtnExpression = nullptr;
    fplayer::character* m_pBtnStop = nullptr;
    fplayer::character* m_pBtnSave = nullptr;
    bool m_bPaused = false;
    std::unique_ptr<ExpressionStateManagerForDLG> m_cycler;
    fplayer::character* m_pRotateArea = nullptr;
    RoradeVO::Cursor m_pressCursor;
    fplayer::character* m_pTopDisplay = nullptr;
    bool m_bBookRegistered = false;
};
