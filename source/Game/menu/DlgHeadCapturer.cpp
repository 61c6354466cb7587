// The photo mode of the home aquarium.
#include "Game/menu/DlgHeadCapturer.h"

#include "Game/menu/ClipBounds.h"
#include "Game/menu/ModelInfo.h"
#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/PreviewModels.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/ClipMember.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/strings/StringManager.h"
#include "base/http/ParamList.h"
#include "base/thread/Logger.h"
#include "eng/core/quaternion.h"
#include "eng/gui/CNoMipMaps.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/geometry.h"

#include <cmath>
#include <iterator>

// Poses a freshly built model of an owner before a chosen background and has the game photograph
// the frame, to save or to share. The Show that takes an owner fills m_preview and hands over to
// the plain Show, which loads the backgrounds, picks slot 0 and starts unpaused. Drags change
// m_preview.rotation, and displayCallback applies it at each draw. A background is reached in two
// steps, from a slot in m_scenes to an index into m_images, so scrolling changes the items while
// the slots stay. Save and share work only while m_bPaused is set.
const char* const SceneAddr[6] = {"texture/2d/bg_photo01.tga", "texture/2d/bg_photo02.tga",
                                  "texture/2d/bg_photo03.tga", "texture/2d/bg_photo04.tga",
                                  "texture/2d/bg_photo01.tga", "texture/2d/bg_photo02.tga"};
// Indexed by the language number; DrawLogo takes entry 0 for a language outside the table.
const char* const logo_addr[12] = {
    "ui/copy_texture/splash_en.png",   "ui/copy_texture/splash_en.png",  "ui/copy_texture/splash_en.png",
    "ui/copy_texture/splash_en.png",   "ui/copy_texture/splash_en.png",  "ui/copy_texture/splash_en.png",
    "ui/copy_texture/splash_en.png",   "ui/copy_texture/splash_en.png",  "ui/copy_texture/splash_zh.png",
    "ui/copy_texture/splash_zh03.png", "ui/copy_texture/splash_vie.png", "ui/copy_texture/splash_en.png"};
// Raised by SharePhoto around its request. Being atomic, it can be read from another thread
// without a lock.
std::atomic<bool> g_bTakeHeadCapture{false};

namespace {

enum {
    kPhotoTextDialog = 872,
    kPhotoTextTitle = 84,
    kPhotoTextPlaying = 952,
    kPhotoTextPaused = 953,
    kPhotoTextSave = 954,
};
// The ids below kSceneSlots belong to the list's slots, and the single clips follow on. If there
// were 5 slots, ids 0 to 4 would be backgrounds and 5 to 8 the top clip, frame, logo and model.
constexpr int kPhotoTopCallback = DlgHeadCapturer::kSceneSlots;
constexpr int kPhotoFrameCallback = DlgHeadCapturer::kSceneSlots + 1;
constexpr int kPhotoLogoCallback = DlgHeadCapturer::kSceneSlots + 2;
constexpr int kPhotoModelCallback = DlgHeadCapturer::kSceneSlots + 3;
constexpr int kPhotoFrameUnavailable = 3;
constexpr float kPhotoModelScale = 1.6f;
// The models' flag word: bit 22 keeps the plain technique.
constexpr uint32_t kPhotoPlainTechFlag = 1u << 22;
// A character's race id among its update values.
constexpr int kPhotoRaceValue = 5;

// Null while there is no device, so each drawing method tests the result before use.
eng::video::IVideoDriver* PhotoDriver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

bool PhotoGameExists()
{
    // IsHaveInstance is asked first, so that getInstance isn't called at all when there is no
    // game.
    return Game::IsHaveInstance() && Game::getInstance();
}

} // namespace

DlgHeadCapturer::fishModelInfo::fishModelInfo() = default;
DlgHeadCapturer::fishModelInfo::~fishModelInfo() = default;

void DlgHeadCapturer::fishModelInfo::clear()
{
    // The expression manager lets go of the model before the model is deleted; the other way round
    // it would hold a dead pointer.
    expression.InitForDLG(nullptr, nullptr, nullptr);
    model.reset();
    name.clear();
    animName.clear();
    grabRotation = rotation = position = eng::core::vector3d<float>(0, 0, 0);
    animTime = 0;
}

DlgHeadCapturer::DlgHeadCapturer(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

DlgHeadCapturer::~DlgHeadCapturer()
{
    // Destroyed by hand while m_preview still exists, since the cycler may be bound to the model
    // held there.
    m_cycler.reset();
}

bool DlgHeadCapturer::Init()
{
    DlgBase::Init();
    m_pBtnCamera = FindUnder("btncamera");
    m_pTitleText = FindUnder("bgback.txtopenroom");
    m_pBtnUp = FindUnder("btnup");
    m_pBtnDown = FindUnder("btnbottom");
    m_pPhotoFrame = FindUnder("displaycallback_photo");
    for (fplayer::character* button : {m_pBtnCamera, m_pBtnUp, m_pBtnDown})
        DlgBase::setAnimFrame(button, 0);
    fplayer::character* group = FindUnder("photogroup");
    m_scenes.clear();
    // Clip names count from 1 and items from 0: n = 1 binds bgphotogroup01 to item 0. An entry is
    // added even if its clip is missing, so m_scenes always has kSceneSlots entries and
    // m_scenes[0] below is valid.
    for (int n = 1; n <= kSceneSlots; ++n) {
        SceneItem item;
        item.itemIndex = n - 1;
        item.slot = group ? FindUnder(NumberedName("bgphotogroup0%d", n).c_str(), group) : nullptr;
        item.highlight = item.slot ? FindUnder("bglight", item.slot) : nullptr;
        item.display = item.slot ? FindUnder("displaycallback", item.slot) : nullptr;
        SetClipVisible(item.highlight, false);
        m_scenes.push_back(item);
    }
    m_selected = 0;
    SetClipVisible(m_scenes[0].highlight, true);
    m_pModelArea = FindUnder("displaycallback_3D");
    if (m_pModelArea) {
        const fplayer::rect r = StagePixelBound(m_pModelArea);
        // Takes the area from stage to screen units once, as the model is drawn into this fixed
        // rectangle. With a scale of 2 and an offset of 10, a left edge at 30 becomes 70.
        m_modelRect = eng::core::rect<int>(int(r.m_x_min * scaling_X_swf + res_2_screen_offset_X_swf),
                                           int(r.m_y_min * scaling_Y_swf + res_2_screen_offset_Y_swf),
                                           int(r.m_x_max * scaling_X_swf + res_2_screen_offset_X_swf),
                                           int(r.m_y_max * scaling_Y_swf + res_2_screen_offset_Y_swf));
    }
    m_pSlideArea = FindUnder("btnSlide");
    m_pMask = FindUnder("mask");
    m_pLogoArea = FindUnder("displaycallback_logo");
    m_pTopDisplay = FindUnder("displaycallback");
    ScaleSwfAndSetPos(FindUnder("btn"), true, true);
    m_pBtnExpression = FindUnder("btnExpression");
    // Starts without a model; the Show that takes an owner binds it to each new one.
    m_cycler = std::make_unique<ExpressionStateManagerForDLG>(nullptr, m_pBtnExpression, m_pMenu);
    m_pBtnStop = FindUnder("btnstop");
    m_pBtnSave = FindUnder("btnsave");
    // Has to come after the stop, save and camera buttons are found, because it sets their frames.
    PauseAnim(false);
    m_pRotateArea = FindUnder("btnrotate");
    Show(false);
    m_book.m_pTouchArea = m_pSlideArea;
    return true;
}

void DlgHeadCapturer::_InitText()
{
    m_title = MenuText(kPhotoTextDialog);
    DlgBase::_InitText();
    SetText(m_pTitleText, MenuText(kPhotoTextTitle));
    // Follows m_bPaused as PauseAnim does, so filling in the texts again doesn't put the wrong
    // label on a paused scene.
    SetText(m_pBtnStop ? FindUnder("txtdilatation", m_pBtnStop) : nullptr,
            MenuText(m_bPaused ? kPhotoTextPaused : kPhotoTextPlaying));
    SetText(m_pBtnSave ? FindUnder("txtdilatation", m_pBtnSave) : nullptr, MenuText(kPhotoTextSave));
}

// ---- opening and closing ----

void DlgHeadCapturer::Show(bool show, ModelOwner& owner, const char* name, eng::core::vector3d<float> rotation,
                           eng::core::vector3d<float> position, int expression, const char* animName, int animTime)
{
    // Stays null if the owner has no object or a kind 0 owner isn't a Player; both end at the test
    // below and leave the dialog closed.
    Model* model = nullptr;
    if (owner.kind == 1 && owner.object) {
        model = CreateCharacterModel(int(owner.object->GetUInt32Value(kPhotoRaceValue)));
    } else if (owner.kind == 0 && owner.object) {
        if (auto* player = dynamic_cast<Player*>(owner.object)) {
            model = new CAvatarModel(AVATAR_MODEL_DEFAULT);
            player->ReloadPlayerModel(model, -1, false);
            // Built at the origin, far from the tank's camera: its nearest level, never hidden
            // for the distance.
            model->SwitchModelLOD(0);
        }
    } else if (owner.kind > 1) {
        LOG_W("photo mode: owner kind %u has no model", owner.kind);
        return;
    }
    if (!model) {
        // Nothing to pose: the photo mode stays closed.
        LOG_W("photo mode: no model for the owner (kind %u)", owner.kind);
        return;
    }
    // Reached only with a new model in hand, so an opening that fails leaves the previous preview
    // untouched.
    m_preview.clear();
    // From here m_preview owns the model; the expression managers below just point to it.
    m_preview.model.reset(model);
    model->SwitchTechnique((model->GetFlags() & kPhotoPlainTechFlag) ? TECH_0 : TECH_MC);
    m_preview.name = name ? name : "";
    // Both start equal, so the first drag turns the model from the pose it was opened with.
    m_preview.grabRotation = m_preview.rotation = rotation;
    m_preview.position = position;
    m_preview.animName = animName ? animName : "";
    m_preview.animTime = animTime;
    m_preview.expression.InitForDLG(model, nullptr, nullptr);
    m_preview.expression.SetCurrentExpression(ExpressionStateManagerForDLG::ConvertExpression(expression), false);
    if (m_cycler)
        m_cycler->InitForDLG(model, m_pBtnExpression, m_pMenu);
    Show(show);
}

void DlgHeadCapturer::Show(bool show)
{
    if (show) {
        // Has to come before InitListBook, which takes the number of items from m_images.
        LoadImages();
        SelectSlot(0);
        PauseAnim(false);
        InitListBook();
        _InitText();
        DlgBase::Show(true);
        return;
    }
    ReleaseImages();
    // Every way out deletes the posed model: it is built anew on each opening.
    if (m_cycler)
        m_cycler->InitForDLG(nullptr, nullptr, nullptr);
    m_preview.clear();
    DlgBase::Show(false);
}

bool DlgHeadCapturer::BackToLastDlg()
{
    // The cycler is unbound before m_preview.clear deletes the model it points to.
    if (m_cycler)
        m_cycler->InitForDLG(nullptr, nullptr, nullptr);
    m_preview.clear();
    return DlgBase::BackToLastDlg();
}

bool DlgHeadCapturer::OnClickCommonClose()
{
    // The dialog that led here is hidden too, and the link to it is cleared before the base class
    // handles the close, so there is none left to go back to.
    if (DlgBase* last = GetLastDlg()) {
        last->Show(false);
        SetLastDlg(nullptr);
    }
    return DlgBase::OnClickCommonClose();
}

void DlgHeadCapturer::LoadImages()
{
    // The list is appended to below, so a second opening without this would hold the backgrounds
    // twice.
    ReleaseImages();
    eng::video::IVideoDriver* driver = PhotoDriver();
    // Reads the first kListedScenes entries of SceneAddr, so that number must not exceed the
    // length of the table.
    for (int i = 0; i < kListedScenes; ++i) {
        ImageInfo image;
        image.path = SceneAddr[i];
        if (driver && driver->getTextureManager()) {
            // Drawn once into the frame: a mip chain would only cost memory.
            eng::gui::CNoMipMaps noMipMaps(driver);
            // The guard object above lives to the end of this block and so covers the load.
            image.texture = driver->getTextureManager()->getTexture(image.path.c_str(), nullptr);
        }
        if (!image.texture)
            LOG_W("photo mode: no background %s", image.path.c_str());
        // Added even without a texture, so that an index into m_images stays the number of its
        // scene. The drawing methods skip an entry whose texture is null.
        m_images.push_back(image);
    }
}

// Drops this dialog's references; a texture that something else still holds lives on.
void DlgHeadCapturer::ReleaseImages()
{
    m_images.clear();
}

// ---- the background list ----

void DlgHeadCapturer::InitListBook()
{
    m_book.ResetBook();
    // Runs at each opening, but the last argument is true only the first time, so the book is
    // registered once.
    m_book.SetCommonInfo(m_pMenu, this, &DlgHeadCapturer::SetSceneListItem, &DlgHeadCapturer::ClearSceneList,
                         !m_bBookRegistered);
    m_bBookRegistered = true;
    m_book.m_pTouchArea = m_pSlideArea;
    // The counts, clips and axis all have to be in place before the calls at the end, which work
    // out the positions and the scroll range from them.
    m_book.SetItemCount(int(m_images.size()));
    fplayer::character* group = FindUnder("photogroup");
    m_book.m_pListClip = group;
    m_book.m_pSlotClip0 = group ? FindUnder("bgphotogroup01", group) : nullptr;
    m_book.m_pSlotClip1 = group ? FindUnder("bgphotogroup02", group) : nullptr;
    m_book.SetAxis(2);
    m_book.m_scrollBar.SetMovemode(2);
    m_book.m_slotCount = kSceneSlots;
    m_book.m_slotRows = kSceneSlots;
    m_book.m_visibleRows = kListedScenes;
    m_book.m_perRow = 1;
    // Without the group there is nothing to measure, so the slots are emptied and the book's
    // positions aren't set up.
    if (!group) {
        ClearSceneList();
        return;
    }
    m_book.UpdateAnimstartAndItemwidth();
    m_book.InitAnimStart();
    m_book.InitFirstItemIdx();
    m_book.UpdateMoveScope();
    m_book.Rebind();
}

// The book's fill callback. With 4 items, item 3 is stored in the slot, while item 4 or a negative
// one stores -1. The next index is returned in either case.
int DlgHeadCapturer::SetSceneListItem(int slot, int item, int)
{
    if (slot >= 0 && slot < int(m_scenes.size()))
        m_scenes[size_t(slot)].itemIndex = m_book.m_itemCount >= 1 && item >= 0 && item < m_book.m_itemCount ? item : -1;
    return item + 1;
}

// -1 marks an empty slot, which the drawing methods and the tap in onClicked pass over.
void DlgHeadCapturer::ClearSceneList()
{
    for (SceneItem& scene : m_scenes)
        scene.itemIndex = -1;
}

// Remembers a slot and not a background. If slot 0 held item 0 and the list scrolls on by one, the
// frame shows item 1, as DrawPhotoFrame looks the item up at each draw.
void DlgHeadCapturer::SelectSlot(int slot)
{
    for (size_t i = 0; i < m_scenes.size(); ++i)
        SetClipVisible(m_scenes[i].highlight, int(i) == slot);
    m_selected = slot;
}

// Only sets up the move; m_book.Update carries it out over the next frames. The up button passes 1
// and the down button -1, and an empty list ignores both.
void DlgHeadCapturer::StartButtonMove(float direction)
{
    if (m_book.m_itemCount <= 0)
        return;
    m_book.m_moveState = BookImpl::MOVE_PAGING;
    m_book.m_speed = direction;
    // A new page starts counting from 0, so a press during an earlier move doesn't inherit the
    // distance already covered.
    m_book.m_pagedDistance = 0;
}

void DlgHeadCapturer::Update(int ms)
{
    if (m_book.m_pListClip)
        m_book.Update(ms);
    // Checked on each update, so an arrow disappears as soon as the list reaches its end, whether
    // by drag or by button.
    SetClipVisible(m_pBtnUp, !m_book.IsOnMostLeft());
    SetClipVisible(m_pBtnDown, !m_book.IsOnMostRight());
}

// ---- freezing, saving and sharing ----

void DlgHeadCapturer::PauseAnim(bool pause)
{
    m_bPaused = pause;
    // Holds the model at the animation time it has reached at this moment. Init pauses nothing and
    // has no model yet, hence the test.
    if (pause && m_preview.model)
        m_preview.model->SetFixAnimationInfo(m_preview.animName.c_str(), m_preview.model->GetAnimCtrlTime());
    DlgBase::setAnimFrame(m_pBtnStop, pause ? 1 : 0);
    // Save and camera show their unavailable frame while the model moves. The touch handlers test
    // m_bPaused as well, so look and behaviour have to change together here.
    DlgBase::setAnimFrame(m_pBtnSave, pause ? 0 : kPhotoFrameUnavailable);
    DlgBase::setAnimFrame(m_pBtnCamera, pause ? 0 : kPhotoFrameUnavailable);
    SetText(m_pBtnStop ? FindUnder("txtdilatation", m_pBtnStop) : nullptr,
            MenuText(pause ? kPhotoTextPaused : kPhotoTextPlaying));
}

eng::core::rect<int> DlgHeadCapturer::CaptureRect()
{
    if (!m_pPhotoFrame)
        return {};
    const fplayer::rect r = StagePixelBound(m_pPhotoFrame);
    // Moves each edge one pixel inwards so that the frame's border stays out of the picture: edges
    // at 100.6 and 300.2 become 101 and 299.
    return eng::core::rect<int>(int(SwfXToScnX(r.m_x_min)) + 1, int(SwfYToScnY(r.m_y_min)) + 1,
                                int(SwfXToScnX(r.m_x_max)) - 1, int(SwfYToScnY(r.m_y_max)) - 1);
}

void DlgHeadCapturer::SavePhoto()
{
    if (PhotoGameExists()) {
        const eng::core::rect<int> rect = CaptureRect();
        Game::getInstance()->PhotoAndSaveToPhotoAlbum(&rect);
    }
    SaveCameraTipConfig(1);
}

void DlgHeadCapturer::SharePhoto()
{
    if (PhotoGameExists()) {
        ParamList params;
        params.set("type", "BigHead", true);
        params.set("fishName", m_preview.name.c_str(), true);
        const eng::core::rect<int> rect = CaptureRect();
        // Raised before the request, so that it is already set if the capture begins inside the
        // call. It is taken back here only on refusal and stays up after a success.
        g_bTakeHeadCapture = true;
        if (!Game::getInstance()->PhotoAndShare(params, &rect))
            g_bTakeHeadCapture = false;
    }
    SaveCameraTipConfig(1);
}

// ---- touches ----

bool DlgHeadCapturer::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return false;
    if (ch == m_pRotateArea && m_preview.model) {
        // The pose and cursor at the press are the fixed base of the whole drag; onDragged reads
        // both and changes neither.
        m_preview.grabRotation = m_preview.rotation;
        m_pressCursor = cursor;
    } else if ((ch == m_pBtnSave || ch == m_pBtnCamera) && m_bPaused) {
        // Reached for save and camera only when paused, since a pressed frame would otherwise
        // replace the unavailable one.
        DlgBase::setAnimFrame(const_cast<fplayer::character*>(ch), 1);
    } else if (ch == m_pBtnUp || ch == m_pBtnDown) {
        DlgBase::setAnimFrame(const_cast<fplayer::character*>(ch), 1);
    }
    return true;
}

bool DlgHeadCapturer::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch)
        return false;
    // Tests the pause just as the press does: while the model moves, frame 0 would make the
    // buttons look usable.
    if ((ch == m_pBtnSave || ch == m_pBtnCamera) && m_bPaused)
        DlgBase::setAnimFrame(const_cast<fplayer::character*>(ch), 0);
    else if (ch == m_pBtnUp || ch == m_pBtnDown)
        DlgBase::setAnimFrame(const_cast<fplayer::character*>(ch), 0);
    return true;
}

bool DlgHeadCapturer::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    // Computed from the press each time, not from the last move, so steps don't add up: a drag
    // that reaches 10 and then 25 pixels turns the model by 25 and not by 35.
    if (ch && ch == m_pRotateArea && m_preview.model)
        ModelOperation::Rotate(m_pressCursor, cursor, m_preview.grabRotation, m_preview.rotation, true);
    return true;
}

bool DlgHeadCapturer::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return false;
    if (ch == m_pBtnStop) {
        PauseAnim(!m_bPaused);
    } else if (ch == m_pBtnSave) {
        // The button can still be hit while it shows its unavailable frame, so the pause is tested
        // again here.
        if (m_bPaused)
            SavePhoto();
    } else if (ch == m_pBtnExpression) {
        if (m_cycler)
            m_cycler->OnClicked();
    } else if (ch == m_pBtnCamera) {
        if (m_bPaused)
            SharePhoto();
    } else if (ch == m_pBtnUp) {
        StartButtonMove(1.0f);
    } else if (ch == m_pBtnDown) {
        StartButtonMove(-1.0f);
    } else if (ch == m_pSlideArea && m_book.m_moveState == BookImpl::MOVE_CLICKED) {
        // Reached only if the book took the touch for a click, so scrolling the list doesn't
        // change the background.
        for (size_t i = 0; i < m_scenes.size(); ++i) {
            const SceneItem& scene = m_scenes[i];
            if (!scene.slot || !IsCursorOnChr(scene.slot, controller, cursor))
                continue;
            // An empty slot has no background for the frame: the tap is ignored.
            if (scene.itemIndex >= 0)
                SelectSlot(int(i));
            break;
        }
    }
    return true;
}

// ---- drawing ----

void DlgHeadCapturer::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The slot number itself is the id, which is how displayCallback finds the slot again.
    for (size_t i = 0; i < m_scenes.size(); ++i)
        AddDisplayCallback(callback, m_scenes[i].display, int(i));
    AddDisplayCallback(callback, m_pTopDisplay, kPhotoTopCallback);
    AddDisplayCallback(callback, m_pPhotoFrame, kPhotoFrameCallback);
    AddDisplayCallback(callback, m_pLogoArea, kPhotoLogoCallback);
    AddDisplayCallback(callback, m_pModelArea, kPhotoModelCallback);
}

void DlgHeadCapturer::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id >= 0 && id < kSceneSlots)
        DrawScene(id, x, y, w, h, colour);
    else if (id == kPhotoFrameCallback)
        DrawPhotoFrame(x, y, w, h);
    else if (id == kPhotoLogoCallback)
        DrawLogo(x, y, w, h);
    else if (id == kPhotoModelCallback && m_preview.model) {
        // Draws into the rectangle measured in Init and not into the one passed in. m_bPaused goes
        // along, so the drawing knows whether the model is frozen.
        ModelOperation::Display(m_preview.model.get(), ModelRendering::EulerQuaternion(m_preview.rotation), kPhotoModelScale, m_modelRect,
                                m_bPaused, true, nullptr);
        // Puts the model back to no rotation after the draw; the pose is kept in
        // m_preview.rotation and applied afresh next time.
        m_preview.model->SetRotation(eng::core::quaternion(0, 0, 0, 1));
    }
}

void DlgHeadCapturer::DrawScene(int slot, int x, int y, int w, int h, eng::video::SColor* colour)
{
    const int item = slot < int(m_scenes.size()) ? m_scenes[size_t(slot)].itemIndex : -1;
    eng::video::IVideoDriver* driver = PhotoDriver();
    if (!m_pMask || item < 0 || item >= int(m_images.size()) || !m_images[size_t(item)].texture || !driver)
        return;
    // Flash measures in twips, 20 to a pixel. A mask offset of 2000 is 100 pixels, and the added
    // 0.5 rounds when the value is cut to an int. The size is scaled too: a width of 4000 is 200
    // pixels, or 300 at a scale of 1.5.
    const fplayer::matrix& world = m_pMask->get_world_matrix();
    const float left = SwfXToScnX(world.m_[0][2] / 20.0f + 0.5f);
    const float top = SwfYToScnY(world.m_[1][2] / 20.0f + 0.5f);
    const eng::core::rect<int> clip(int(left), int(top), int(left + m_pMask->get_width() / 20.0f * scaling_X_swf + 0.5f),
                                    int(top + m_pMask->get_height() / 20.0f * scaling_Y_swf + 0.5f));
    const boost::intrusive_ptr<eng::video::ITexture>& texture = m_images[size_t(item)].texture;
    const eng::core::dimension2d<eng::u32> size = texture->getSize();
    // Without a colour the image is drawn in opaque white, which leaves its own colours unchanged.
    const eng::video::SColor c = colour ? *colour : eng::video::SColor(255, 255, 255, 255);
    const eng::video::SColor colours[4] = {c, c, c, c};
    // The mask clips the draw, so a background that is partly scrolled out is cut off at the edge
    // of the list.
    eng::video::C2DDriver::draw2DImage(driver, texture, eng::core::rect<int>(x, y, x + w, y + h),
                                       eng::core::rect<int>(0, 0, int(size.Width), int(size.Height)), &clip, colours,
                                       true);
}

void DlgHeadCapturer::DrawPhotoFrame(int x, int y, int w, int h)
{
    // The slot may have been emptied since it was chosen; its item is then -1 and the frame draws
    // no background.
    const int item = m_selected >= 0 && m_selected < int(m_scenes.size()) ? m_scenes[size_t(m_selected)].itemIndex : -1;
    eng::video::IVideoDriver* driver = PhotoDriver();
    if (item < 0 || item >= int(m_images.size()) || !m_images[size_t(item)].texture || !driver)
        return;
    const boost::intrusive_ptr<eng::video::ITexture>& texture = m_images[size_t(item)].texture;
    // Clamped so that filtering at the border doesn't blend in the opposite edge of the picture.
    // The mode is read first, so it is set only when it differs.
    if (texture->getWrapU() != eng::video::ETWM_CLAMP_TO_EDGE)
        texture->setWrapU(eng::video::ETWM_CLAMP_TO_EDGE);
    if (texture->getWrapV() != eng::video::ETWM_CLAMP_TO_EDGE)
        texture->setWrapV(eng::video::ETWM_CLAMP_TO_EDGE);
    const eng::core::dimension2d<eng::u32> size = texture->getSize();
    eng::video::C2DDriver::draw2DImage(driver, texture, eng::core::rect<int>(x, y, x + w, y + h),
                                       eng::core::rect<int>(0, 0, int(size.Width), int(size.Height)), nullptr, nullptr,
                                       true);
}

void DlgHeadCapturer::DrawLogo(int x, int y, int w, int h)
{
    const int language = CStringManager::m_nLanguage;
    const char* logo = language >= 0 && language < int(std::size(logo_addr)) ? logo_addr[language] : logo_addr[0];
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons ? icons->AddIcon(logo, false) : nullptr;
    eng::video::IVideoDriver* driver = PhotoDriver();
    if (!icon || !icon->texture || !driver)
        return;
    // The source rectangle comes from the icon and not from the texture's size, so a logo that
    // fills just part of its texture is still drawn right.
    eng::video::C2DDriver::draw2DImage(driver, icon->texture, eng::core::rect<int>(x, y, x + w, y + h), icon->srcRect,
                                       nullptr, nullptr, true);
}
