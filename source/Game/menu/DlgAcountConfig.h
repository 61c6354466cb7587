#pragma once
// The account setup that leads a guest, as the level rises, through four steps one at a time:
// 1 gender and nickname, 2 portrait, 3 user name and password, 4 e-mail address. Each step ends
// with one account edit on the web portal; the next step to offer is kept per user on the device.
#include "Game/menu/DlgBase.h"
#include "Game/menu/HttpAsyncTask.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "base/utils/kqvString.h"

#include <memory>
#include <string>

class CCustomEditSwfBox;
struct SnsLoginData;

class DlgAcountConfig : public DlgBase {
public:
    enum Box { BOX_NICKNAME, BOX_USERNAME, BOX_PASSWORD, BOX_PASSWORD_AGAIN, BOX_EMAIL, BOX_COUNT };
    static constexpr int kPortraits = 11;
    // Display units a field holds (a CJK character counts 2).
    static constexpr int kMaxInputUnits = 32;
    static constexpr int kPreviewStores[2] = {262, 272};
    static constexpr int kPortraitCallback = 2;
    static constexpr int kFirstSlotCallback = 10;

    DlgAcountConfig(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgAcountConfig() override;

    bool Init() override;
    void Release() override {}
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }

    // Opens at the step that is due, if any.
    void CheckConfigStep();
    static void CallbackSetAcountInfo(ACCOUNT_FLAG kind, KQP_ERROR_CODE code, void* self);
    static std::string ErrorCodeToString(KQP_ERROR_CODE code);
    // Takes a box's typed text into value and its field clip: at once when forced, else when
    // the keyboard's done key ended the editing (which also closes the box).
    void CheckInput(bool force, CCustomEditSwfBox* box, fplayer::character* field, kqv::string_t<256>& value);
    static void SNSLoginCallback(bool ok, int network, SnsLoginData* data, const std::string* error, void* self);
    void SetInputPortrait(int network, SnsLoginData* data);
    // Puts a native box over a clip.
    static void relocateEditBox(CCustomEditSwfBox* box, fplayer::character* clip);
    // A name, an at sign, a domain with a dot followed by more.
    static bool IsAcceptableEmail(const char* address);

    // Read by the tests.
    int GetStep() const { return m_step; }
    int GetGender() const { return m_gender; }
    int GetSelectedPortrait() const { return m_portrait; }
    const char* GetTip() const { return m_tip.c_str(); }
    CCustomEditSwfBox* GetBox(Box box) const { return m_boxes[box].get(); }
    const ModelInfo& GetPreview(int i) const { return m_previews[i]; }
    static std::string NextStepKey();

private:
    struct Field {
        fplayer::character* clip = nullptr;
        kqv::string_t<256>* value = nullptr;
    };
    void BindClips();
    void _InitBtn();
    void ShowPanels();
    void ShowNicknameText();
    void ShowAccountTexts();
    void ShowEmailText();
    void ShowOwnCard();
    void SetGenderLook(int gender);
    void ShowTip(const char* text);
    void ActivateField(Box box);
    void DeactivateBoxes(std::initializer_list<Box> boxes);
    void TakeInputs(std::initializer_list<Box> boxes);
    void FillPreviews();
    void FillArrivedPreviews();
    static void StoreNextStep(int step);
    bool Touched(fplayer::character* clip, int controller, const RoradeVO::Cursor& cursor) const;
    void ClickGender(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    void ClickPortrait(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    void ClickAccount(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    void ClickEmail(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    fplayer::character* Panel() const;

    int m_step = 0;
    int m_gender = 0;
    int m_portrait = -1;
    kqv::string_t<256> m_nickname, m_username, m_password, m_passwordAgain, m_email, m_tip;
    std::unique_ptr<CCustomEditSwfBox> m_boxes[BOX_COUNT];
    Field m_fields[BOX_COUNT];
    CCustomEditSwfBox* m_active = nullptr;
    ModelInfo m_previews[2];
    // The preview's store was asked for and has not arrived yet.
    bool m_previewAsked[2] = {};

    fplayer::character* m_panels[5] = {}; // steps 1-4, then the own card
    fplayer::character* m_btnClose = nullptr;
    fplayer::character* m_btnConfirm = nullptr;
    fplayer::character* m_confirmText = nullptr;
    fplayer::character* m_titleText = nullptr;
    fplayer::character* m_tipText = nullptr;
    fplayer::character* m_tipClip = nullptr;
    fplayer::character* m_btnGender[2] = {};   // genders 1 and 2
    fplayer::character* m_genderText[2] = {};  // "text03", "text01"
    fplayer::character* m_genderLight[2] = {}; // "light02", "light01"
    fplayer::character* m_previewClips[2] = {};
    fplayer::character* m_nicknameLabel = nullptr;
    fplayer::character* m_nicknameShow = nullptr;
    fplayer::character* m_slotCallbacks[kPortraits] = {};
    fplayer::character* m_slotHeads[kPortraits] = {};
    fplayer::character* m_btnSns = nullptr;
    fplayer::character* m_portraitText = nullptr;
    fplayer::character* m_accountTexts[3] = {}; // "text", "text01", "text02"
    fplayer::character* m_accountShows[3] = {};
    fplayer::character* m_emailTexts[2] = {};   // "text", "text02"
    fplayer::character* m_cardPortrait = nullptr;
    fplayer::character* m_cardVip = nullptr;
    fplayer::character* m_cardName = nullptr;
};
