/*
 * Fills a registry with tutorial objects keyed by number and drives at most one of them at a time
 * through its steps. StartTuition makes an entry current, and InitResponseCh hands it the
 * characters and mask settings of a step. Update, fed with elapsed milliseconds, lets the current
 * one work, counts its step time and drops it once its steps run out, after which the next
 * eligible one may follow. Touch queries and drawing look up the records of the current step.
 * m_curTuition only points into m_mapTuition, which owns the objects, so it must be cleared before
 * the map is emptied.
 */
#include "Game/menu/TuitionMgr.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/data/TuitionRows.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/TuitionSoloTeach.h"
#include "Game/menu/Tuitions.h"
#include "Game/menu/TuitionsMatch.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

int auto_trigger_tuition_level_limit = 20;


namespace {

// Compared with m_stepTime, which Update raises only while m_bTiming is set: at 699 ms a click is
// still refused, at 700 it passes.
constexpr int kClickBlockMs = 700;
constexpr uint32_t kHeadTipColour = 0xFF00FAE0;

// 1 / cos of the active camera's vertical angle (1.6 without a camera).
float CameraSecant()
{
    Game* game = Game::s_instance.get();
    SceneMgr* scene = game ? game->GetSceneMgr() : nullptr;
    const EntityCamera* camera = scene ? scene->GetActiveCamera() : nullptr;
    return camera ? camera->GetInvCos() : 1.6f;
}
constexpr const char* kCircleMask = "texture/focus_mask.tga";
constexpr const char* kSquareMask = "texture/focus_mask_square.tga";

// snprintf cuts the result to 63 characters plus the terminator, so a longer name would be
// shortened without notice.
std::string Formatted(const char* format, int value)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, value);
    return name;
}

} // namespace

TuitionMgr::TuitionMgr()
{
    Init();
    m_funcTeachList.clear();
    m_funcTeachLevel.clear();
}

TuitionMgr::~TuitionMgr()
{
    Finalize();
    EndDrawTipOnFishHead();
}

// The object is put in the map before init() runs, so a lookup made from there already finds it.
// The raw pointer is taken first because the move empties the local one. Registering an id twice
// destroys the earlier object.
template <class T>
void TuitionMgr::Register(int id, const char* name)
{
    auto tuition = std::make_unique<T>(id, name);
    BaseTuition* raw = tuition.get();
    m_mapTuition[unsigned(id)] = std::move(tuition);
    raw->init();
}

void TuitionMgr::Init()
{
    Register<TuitionManualStart>(0, "_tuition_catch_1");
    Register<TuitionManualStart>(2, "_tuition_catch_2");
    // The names count from 1 while the ids start at 30: id 30 gets level 1 and id 39 gets level
    // 10.
    for (int id = 30; id <= 39; ++id)
        Register<TuitionManualStart>(id, Formatted("_tuition_stay_alive_level%d", id - 29).c_str());
    Register<TuitionDress>(1, "_tuition_dress");
    Register<TuitionPVE>(9, "_tuition_pve");
    Register<TuitionSoloTeach>(5, "_tuition_soloteach");
    Register<TuitionNewPVE>(4, "_tuition_newpve");
    Register<TuitionFFA>(6, "_tuition_ffa");
    Register<TuitionStealEggs>(7, "_tuition_stealeggs");
    Register<TuitionGuide>(15, "_tuition_guide");
    // Here the name carries the id unchanged. The upper bound matches IsTaskTuition in the header,
    // so the two ranges have to change together.
    for (int id = 128; id <= 202; ++id)
        Register<TuitionTask>(id, Formatted("_tuition_task_%d", id).c_str());
    // This name carries the id plus one, so tutorial 384 is named with 385. StartTaskTuition uses
    // the same shift for table rows.
    Register<TuitionManualStart>(384, Formatted("_tuition_%d", 384 + 1).c_str());
    static const char* const kButtons[] = {
        "_tuition_task_btn",         "_tuition_enhance_btn", "_tuition_lotto_fish_btn", "_tuition_friend_btn",
        "_tuition_reward_btn",       "_tuition_assist_btn",  "_tuition_in_task_use_mask", "_tuition_in_enhance",
        "_tuition_in_lotto_fish",    "_tuition_in_task",     "_tuition_more_btn",       "_tuition_in_friend",
        "_tuition_recharge_btn",     "_tuition_hall_btn",    "_tuition_notice_btn",     "_tuition_email_btn"};
    // The ids follow the array order, 385 for the first name up to 400 for the sixteenth.
    // Inserting a name in the middle would shift the ids after it, and 401 is taken by the next
    // registration.
    for (int i = 0; i < 16; ++i)
        Register<TuitionManualStart>(385 + i, kButtons[i]);
    Register<TuitionManualStart>(401, Formatted("_tuition_%d", 401 + 1).c_str());
    static const char* const kLevels[] = {"_tuition_first_level",      "_tuition_item_level_mode",
                                          "_tuition_drop_bomb_teach",  "_tuition_hit_turtle_shell",
                                          "_tuition_use_turtle_shell", "_tuition_hungry_fish",
                                          "_tuition_dodge_ball",       "_tuition_operation"};
    for (int i = 0; i < 8; ++i)
        Register<TuitionManualStart>(701 + i, kLevels[i]);
    static const char* const kFeatures[] = {"_tuition_story_mode", "_tuition_normal_mode", "_tuition_evolution",
                                            "_tuition_lotto",      "_tuition_shop",        "_tuition_sns",
                                            "_tuition_task"};
    for (int i = 0; i < 7; ++i)
        Register<TuitionFuncTeach>(709 + i, kFeatures[i]);
    Register<TuitionManualStart>(716, "_tuition_steal_eggs_stroy_mode");
    Register<TuitionManualStart>(717, "_tuition_mermaid_3rd_level_teach");
    Register<TuitionManualStart>(751, "_tuition_level_task_guide");
    static const char* const kGuides[] = {"_tuition_newbie_force_guide", "_tuition_lotto_force_guide",
                                          "_tuition_mermaid_3rd_guide",  "_tuition_strengthen_guide",
                                          "_tuition_pvp_guide",          "_tuition_cooperation_guide",
                                          "_tuition_avatar_task_guide",  "_tuition_marry_guide",
                                          "_tuition_gal_exhcange_guide"};
    for (int i = 0; i < 9; ++i)
        Register<TuitionFuncTeach>(801 + i, kGuides[i]);
}

// The masks are released while the driver can still be reached, and the current pointer is cleared
// before the map destroys what it points to. removeUnused comes last, when these references are
// gone.
void TuitionMgr::Finalize()
{
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    for (TexturePtr* mask : {&m_focusMaskCircle, &m_focusMaskSquare})
        eng::video::releaseTexture(driver, *mask);
    m_curTuition = nullptr;
    m_mapTuition.clear();
    if (driver)
        driver->removeUnused();
}

BaseTuition* TuitionMgr::GetTuition(int id) const
{
    // GetCurTuitionType gives -1 when nothing runs; cast to unsigned it would become 4294967295,
    // so negative ids are turned away before the lookup.
    if (id < 0)
        return nullptr;
    auto it = m_mapTuition.find(unsigned(id));
    return it == m_mapTuition.end() ? nullptr : it->second.get();
}

void TuitionMgr::StartTuition(int id, bool onlyIfNotDone)
{
    // This test stands before any finish(), so a refused start leaves the running tutorial
    // untouched. Without onlyIfNotDone a tutorial starts even if hasConfig() is true.
    BaseTuition* tuition = GetTuition(id);
    if (onlyIfNotDone && (!tuition || tuition->hasConfig()))
        return;
    // Asking for the id that is already current calls start() again without finish(). Another id
    // finishes the current one first, and if that id is not registered no tutorial is current
    // afterwards.
    if (m_curTuition) {
        if (m_curTuition->getType() == id) {
            m_curTuition->start();
            return;
        }
        m_curTuition->finish();
    }
    m_curTuition = tuition;
    if (tuition)
        tuition->start();
}

// The map is ordered by id, so the lowest eligible id wins: if 2 and 30 both qualify, 2 starts.
// The return keeps it to one start per call.
void TuitionMgr::StartFirstEligible()
{
    for (auto& [id, tuition] : m_mapTuition)
        if (tuition && tuition->isCanTrigger() == 1 && !tuition->hasConfig()) {
            StartTuition(int(id), true);
            return;
        }
}

void TuitionMgr::Start()
{
    // After a forced finish this does nothing until ClearTmpRecord, or a later Finish(false) on a
    // current tutorial, resets the flag.
    if (m_bForceFinished || m_curTuition)
        return;
    StartFirstEligible();
}

// Table row ids are one above the tutorial ids, so a row with id 129 starts tutorial 128. Only the
// first row whose c2 equals the task counts. A row id of 1 counts as having no tutorial of its own
// and leads to the level task guide below, as does a task without a row.
void TuitionMgr::StartTaskTuition(int task)
{
    CTableCache<Tuition_Type>* table = DatabaseMgr::GetTable<Tuition_Type>(true, false, false);
    if (table)
        for (auto [key, row] : table->Rows()) {
            if (int(row.c2) != task)
                continue;
            if (row.id != 1) {
                if (int(row.id) - 1 >= 1)
                    StartTuition(int(row.id) - 1, false);
                return;
            }
            break;
        }
    if (IsLevelTask(task))
        StartTuition(751, false);
}

void TuitionMgr::SetStep(int n)
{
    if (!m_curTuition)
        return;
    m_curTuition->setStep(n);
}

void TuitionMgr::Next()
{
    if (m_curTuition)
        m_curTuition->next();
}

// The forced flag is recorded only if a tutorial is current, while the overlay and the head text
// are removed in either case. m_curTuition is kept: Update drops it when it sees the step at or
// past the step count, and there the flag decides whether another tutorial follows.
void TuitionMgr::Finish(bool forced)
{
    if (m_curTuition) {
        m_bForceFinished = forced;
        m_curTuition->finish();
    }
    CGM* cgm = CGM::s_instance.get();
    if (DlgBase* overlay = cgm ? cgm->GetDlg(CGM::DLG_TUITION) : nullptr)
        if (overlay->IsShow())
            overlay->Show(false);
    EndDrawTipOnFishHead();
}

void TuitionMgr::FinishTuition(int id)
{
    if (m_curTuition && m_curTuition->getType() == id)
        m_curTuition->finish();
}

// Unlike Finish, this drops the tutorial at once and without finish(), so Update has nothing left
// to chain from.
void TuitionMgr::Reset()
{
    if (m_curTuition)
        m_curTuition->reset();
    m_curTuition = nullptr;
}

// Works on the whole registry, not just the current tutorial, and lifts the forced finish so that
// Start can pick one again.
void TuitionMgr::ClearTmpRecord()
{
    m_bForceFinished = false;
    m_curTuition = nullptr;
    for (auto& [id, tuition] : m_mapTuition)
        if (tuition) {
            tuition->reset();
            tuition->m_bDone = false;
        }
}

// With no current tutorial this is true. It is not the opposite of IsShow: at step -1 of a
// tutorial with steps, both are false.
bool TuitionMgr::IsFinish() const { return !m_curTuition || m_curTuition->m_step >= m_curTuition->m_stepCount; }

bool TuitionMgr::IsShow() const
{
    return m_curTuition && m_curTuition->getType() != -1 && m_curTuition->m_step != -1 &&
           m_curTuition->m_step < m_curTuition->m_stepCount;
}

int TuitionMgr::GetCurTuitionType() const { return m_curTuition ? m_curTuition->getType() : -1; }
int TuitionMgr::GetCurTuitionStep() const { return m_curTuition ? m_curTuition->m_step : -1; }
int TuitionMgr::GetCurTEId() const { return m_curTuition ? m_curTuition->getTEId() : 0; }

// Of the registered ids, 4, 5, 6, 7, 9 and 15 fall outside these ranges. The answer decides
// whether Update chains to another tutorial and whether IsClickForbidden asks the parser, so a new
// id must be placed here deliberately.
bool TuitionMgr::IsEditedByTE(int id)
{
    return (id >= 0 && id <= 2) || (id >= 30 && id <= 39) || (id >= 128 && id <= 203) || (id >= 384 && id <= 401) ||
           (id >= 701 && id <= 717) || id == 751 || (id >= 801 && id <= 809);
}

void TuitionMgr::InitResponseCh(int id, int step, DlgBase* dlg, fplayer::character* focusCh,
                                std::vector<fplayer::character*>* responseChs, eng::core::vector2d<float> maskScale,
                                bool drawFocus, bool circle, bool useOffset, eng::core::vector2d<float> offset,
                                bool clickToNext, bool useFixedPos, eng::core::vector2d<float> fixedPos)
{
    if (BaseTuition* tuition = GetTuition(id))
        tuition->initResponseCh(step, dlg, focusCh, responseChs, maskScale, drawFocus, circle, useOffset, offset,
                                clickToNext, useFixedPos, fixedPos);
}

bool TuitionMgr::HasResponCh() const
{
    if (!IsShow())
        return false;
    for (const tuition_data& record : m_curTuition->m_tuitionData)
        if (record.step == m_curTuition->m_step && record.valid && !record.focus.responseChs.empty())
            return true;
    return false;
}

bool TuitionMgr::OnClickResponseCh(fplayer::character* ch, const RoradeVO::Cursor& cursor) const
{
    return IsShow() && m_curTuition->onClickResponseCh(ch, cursor);
}

bool TuitionMgr::IsResponseClick(fplayer::character* ch, const RoradeVO::Cursor& cursor) const
{
    return m_curTuition && m_curTuition->isResponseClick(ch, cursor);
}

// Compares character pointers, not names. Unlike HasResponCh it checks neither IsShow nor the
// record's valid flag.
bool TuitionMgr::IsEqualResponseCh(const fplayer::character* ch) const
{
    if (!m_curTuition)
        return false;
    for (const tuition_data& record : m_curTuition->m_tuitionData)
        if (record.step == m_curTuition->m_step &&
            std::find(record.focus.responseChs.begin(), record.focus.responseChs.end(), ch) !=
                record.focus.responseChs.end())
            return true;
    return false;
}

// InitResponseCh can bind characters to a tutorial that is not current, so the request goes to
// every registered one.
void TuitionMgr::ClearResponseCh(DlgBase* dlg)
{
    for (auto& [id, tuition] : m_mapTuition)
        if (tuition)
            tuition->clearResponseCh(dlg);
}

bool TuitionMgr::IsClickForbiddenExceptSelectFish() const
{
    return m_curTuition && m_curTuition->m_bTiming && m_curTuition->m_stepTime < kClickBlockMs;
}

bool TuitionMgr::IsClickForbidden() const
{
    if (IsClickForbiddenExceptSelectFish())
        return true;
    // The interpreter keeps the last row of a script tutorial that ended: it counts only while one runs.
    if (!m_curTuition || !IsEditedByTE(m_curTuition->getType()) || m_curTuition->isFinish())
        return false;
    TuitionParser* parser = TuitionParser::s_instance.get();
    return parser && parser->IsSelectingFishStep();
}

// A record without a focus character passes only with a fixed position, because DrawFocusMask
// reads the centre from one or the other. The result points into the current tutorial's records,
// so use it at once and do not store it.
const tuition_data* TuitionMgr::FocusRecord() const
{
    const tuition_data* record = m_curTuition ? m_curTuition->FindRecord(m_curTuition->m_step) : nullptr;
    if (!record || !record->valid || !record->drawFocus || (!record->focus.focusCh && !record->focus.useFixedPos))
        return nullptr;
    return record;
}

bool TuitionMgr::IsNeedDrawFocus() const { return FocusRecord() != nullptr; }

// A hidden dialog stops the drawing although IsNeedDrawFocus still answers true. A record without
// a dialog is drawn regardless.
bool TuitionMgr::IsDrawFocusMask() const
{
    const tuition_data* record = FocusRecord();
    return record && (!record->focus.dlg || record->focus.dlg->IsShow());
}

// Loads each mask on first use and keeps it in its member, whose address is returned. A failed
// load is tried again on the next call, but the miss flag limits the log to one line per shape.
TuitionMgr::TexturePtr* TuitionMgr::MaskTexture(bool circle)
{
    TexturePtr& mask = circle ? m_focusMaskCircle : m_focusMaskSquare;
    if (mask)
        return &mask;
    bool& logged = circle ? m_circleMissLogged : m_squareMissLogged;
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    if (driver && driver->getTextureManager())
        mask = driver->getTextureManager()->getTexture(circle ? kCircleMask : kSquareMask, nullptr);
    if (!mask) {
        // An empty texture would draw a black screen over the menus: skip the mask instead.
        if (!logged)
            LOG_E("focus mask texture %s cannot be loaded", circle ? kCircleMask : kSquareMask);
        logged = true;
        return nullptr;
    }
    // DrawFocusMask may sample outside the picture. Clamping repeats the border texels there,
    // where wrapping would show further copies of the hole.
    mask->setWrapU(eng::video::ETWM_CLAMP_TO_EDGE);
    mask->setWrapV(eng::video::ETWM_CLAMP_TO_EDGE);
    return &mask;
}

void TuitionMgr::DrawFocusMask()
{
    if (!IsDrawFocusMask())
        return;
    // FocusRecord cannot be null here, since IsDrawFocusMask has just found the same record.
    const focus_data& focus = FocusRecord()->focus;
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    if (!driver || SCREEN_WIDTH <= 0 || SCREEN_HEIGHT <= 0)
        return;
    float cx = focus.useFixedPos ? focus.fixedPos.X : DlgBase::GetChrCenterSwfX(focus.focusCh);
    float cy = focus.useFixedPos ? focus.fixedPos.Y : DlgBase::GetChrCenterSwfY(focus.focusCh);
    cx = SwfXToScnX(cx);
    cy = SwfYToScnY(cy);
    // The offset is in the movie's units, so it is scaled per axis before it is added to a centre
    // already converted to screen pixels.
    if (focus.useOffset) {
        cx += focus.offset.X * scaling_X_swf;
        cy += focus.offset.Y * scaling_Y_swf;
    }
    TexturePtr* mask = MaskTexture(focus.circle);
    if (!mask)
        return;
    float sx = focus.maskScale.X;
    const float sy = focus.maskScale.Y;
    // Keeps the hole round on screens that are not 3:2. At 960x640 the factor is 1; at 1920x1080
    // it is 1920*640 / (1080*960), about 1.19, which narrows the hole by as much as the wide
    // screen stretches it.
    if (focus.circle)
        sx *= float(SCREEN_WIDTH) * 640.0f / (float(SCREEN_HEIGHT) * 960.0f);
    const float w = float((*mask)->getSize().Width), h = float((*mask)->getSize().Height);
    // Picks the part of the texture to spread over the whole screen so that the texture's middle
    // lands on the focus point. With a 256 wide mask, scale 4 and the focus at 480 of 960, x0 is
    // -127 and x1 is 385, so the screen's middle samples texel 129, next to the texture's middle.
    // A larger scale spans more texture and so makes a smaller hole.
    const int x0 = int(w * (0.5f - 0.5f * sx * cx / float(SCREEN_WIDTH)) + 0.5f);
    const int y0 = int(h * (0.5f - 0.5f * sy * cy / float(SCREEN_HEIGHT)) + 0.5f);
    const int x1 = int(w * sx * 0.5f + float(x0));
    const int y1 = int(h * sy * 0.5f + float(y0));
    const eng::video::SColor black(0, 0, 0, 255);
    const eng::video::SColor corners[4] = {black, black, black, black};
    driver->beginScene2D();
    eng::video::C2DDriver::draw2DImage(driver, *mask, eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
                                       eng::core::rect<int>(x0, y0, x1, y1), nullptr, corners, false);
    driver->endScene2D();
}

void TuitionMgr::DrawTipOnFishHead()
{
    const tuition_drawtipdata* tip = nullptr;
    if (m_curTuition)
        for (const tuition_drawtipdata& entry : m_curTuition->m_drawTipData)
            if (entry.step == m_curTuition->m_step) {
                // The first entry for the step wins; later ones with the same step are ignored.
                tip = &entry;
                break;
            }
    if (!tip || !tip->show) {
        EndDrawTipOnFishHead();
        return;
    }
    Hero* hero = ObjectMgr::FindHero();
    FontMgr* fonts = FontMgr::s_instance.get();
    // Unlike the case above, this leaves an existing text where it is: the handle is kept, so
    // drawing resumes when the hero is back.
    if (m_curTuition->isFinish() || !hero || !fonts)
        return;
    const Model* model = hero->GetModel();
    const float top = model ? model->GetBoundingBox().MaxEdge.Y : 0.0f;
    const eng::core::vector3d<float> at = hero->GetPosition();
    // Half the model's top plus 2.2, stretched by the camera's tilt. With a top of 2 and no camera
    // the text stands (1 + 2.2) * 1.6 = 5.12 above the hero's position; without a model it is
    // 3.52.
    const eng::core::vector3d<float> position(at.X, at.Y + (top * 0.5f + 2.2f) * CameraSecant(), at.Z);
    const eng::video::SColor colour(kHeadTipColour);
    // A live text only gets its colour and position renewed. The string is handed over once, in
    // drawText3dBegin, so other words appear only after EndDrawTipOnFishHead has cleared the
    // handle.
    if (m_headTipText) {
        fonts->updateText3dColor(m_headTipText, colour, colour);
        fonts->updateText3dPositon(m_headTipText, position);
        return;
    }
    m_headTipText = fonts->drawText3dBegin(tip->text.c_str(), position, colour, colour, 0, FontMgr::FONT(0), 20);
}

void TuitionMgr::EndDrawTipOnFishHead()
{
    if (!m_headTipText)
        return;
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->drawText3dEnd(m_headTipText);
    // Cleared even when the font manager is already gone, so a stale handle is not used again.
    m_headTipText = 0;
}

// Both containers hold the same pairs of tutorial id and level: the list keeps the order below,
// the map serves lookups by id. They are emptied first, so a repeated call does not double the
// list.
void TuitionMgr::SetFuncTeachTuition()
{
    static const std::pair<int, int> kLevels[] = {{801, 1}, {802, 2}, {803, 3}, {804, 4}, {805, 5},
                                                  {806, 6}, {807, 8}, {808, 10}, {809, 13}};
    m_funcTeachLevel.clear();
    m_funcTeachList.clear();
    for (const auto& entry : kLevels) {
        m_funcTeachLevel[entry.first] = entry.second;
        m_funcTeachList.push_back(entry);
    }
}

void TuitionMgr::Update(int ms)
{
    BaseTuition* tuition = m_curTuition;
    if (!tuition)
        return;
    tuition->update(ms);
    // update() may have started, reset or replaced a tutorial. In that case the old one gets no
    // time added and must not clear the new pointer below.
    if (tuition != m_curTuition || !m_curTuition)
        return;
    if (tuition->m_bTiming)
        tuition->m_stepTime += ms;
    if (tuition->m_step < tuition->m_stepCount)
        return;
    // Cleared before the next start; otherwise StartTuition would call finish() on the ended
    // tutorial again. Only ids accepted by IsEditedByTE lead on to another one, and a forced
    // finish stops the chain.
    m_curTuition = nullptr;
    if (IsEditedByTE(tuition->getType()) && !m_bForceFinished)
        StartFirstEligible();
}

// True while one of these four tutorials is current with steps left. Otherwise the game's own
// tutorial level flag decides, so a finished tutorial does not by itself make the answer false.
bool IsTuitionMode()
{
    if (TuitionMgr* manager = TuitionMgr::s_instance.get())
        for (int id : {5, 4, 6, 7})
            if (manager->IsCurTuitionType(id)) {
                BaseTuition* tuition = manager->GetTuition(id);
                if (tuition && tuition->m_step < tuition->m_stepCount)
                    return true;
            }
    Game* game = Game::s_instance.get();
    return game && game->m_bTutorialLevel;
}

bool IsModeHasTuition()
{
    Game* game = Game::s_instance.get();
    if (!game)
        return false;
    const int mode = game->GetGameModeID();
    return mode == 2 || mode == 7;
}

bool IsManualHitItem(int itemType)
{
    switch (itemType) {
    case 3: case 5: case 13: case 17: case 22: case 23: case 37: case 45: case 46:
        return true;
    default:
        return false;
    }
}

// Clears the screen for a tutorial in a match: dialogs of three menus are hidden and only the HUD
// is shown. A menu or dialog that does not exist is skipped, so this can run before all of them
// are built.
void InitIngameTuitionShow()
{
    if (BaseMenu* cgm = CGM::s_instance.get())
        for (unsigned slot : {unsigned(CGM::DLG_MSGBOX), unsigned(CGM::DLG_TEACH), unsigned(CGM::DLG_CHAT_CONTROL)})
            if (DlgBase* dlg = cgm->GetDlg(slot))
                dlg->ShowNotEffect(false);
    Game* game = Game::s_instance.get();
    if (BaseMenu* lgm = game ? static_cast<BaseMenu*>(game->GetLGM()) : nullptr)
        if (DlgBase* about = lgm->GetDlg(20))
            about->ShowNotEffect(false);
    if (BaseMenu* igm = game ? static_cast<BaseMenu*>(game->GetIGM()) : nullptr) {
        if (DlgBase* menu = igm->GetDlg(IGM::DLG_IN_GAME_MENU))
            menu->ShowNotEffect(false);
        if (DlgBase* hud = igm->GetDlg(IGM::DLG_HUD))
            hud->Show(true);
    }
}
