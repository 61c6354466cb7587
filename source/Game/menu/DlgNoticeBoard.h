#pragma once
// The overlay's notice board: the portal's notices as a scrolled list of titles beside the chosen
// notice's text and picture, with a details button that opens the notice's link or the portal's
// notice page. It fetches the list when the home screen asks, downloads the pictures one at a time
// and opens by itself once all of a changed list's pictures are on the device.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/NoticeInfo.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

class DlgNoticeBoard : public DlgBase {
public:
    static constexpr int kRows = 9;
    static constexpr uint32_t kTitleColour = 0xFF013452;
    static constexpr uint32_t kSelectedTitleColour = 0xFFFFFFFF;
    static constexpr int kPictureCallback = 100;

    enum State {
        STATE_IDLE = 0,
        STATE_LIST_ASKED = 1,
        STATE_LIST_RECEIVED = 2,
        STATE_PICTURE_LOADING = 3,
        STATE_PICTURE_ARRIVED = 4,
        STATE_PICTURES_PRESENT = 5
    };

    // One banner of the home screen: its address and the index of its notice.
    struct _stscorll_image {
        std::string banner;
        int index = 0;
    };

    // One title row and the notice it shows.
    struct _st_announcement {
        _st_announcement() { reset(); }
        _st_announcement(const _st_announcement&) = default;
        _st_announcement& operator=(const _st_announcement&) = default;

        void reset();
        void setStringAndId(const std::string& title, const std::string& time, int type, const std::string& id);
        void setTitleColor(BaseMenu* menu, uint32_t colour);
        // Stops the rolling title and puts the title back where titles start.
        void StopRoll();

        fplayer::character* itemClip = nullptr;
        fplayer::character* itemRoot = nullptr;
        fplayer::character* button = nullptr;
        fplayer::character* titleText = nullptr;
        fplayer::character* callbackClip = nullptr;
        std::string id;
        std::string title;
        int rollTextId = -1;
        std::string time;
        int type = -1;
        bool titleChanged = false;
        std::string image;
        std::string banner;
        std::string link;
        std::string content;
        bool imageReady = false;

        // Where a title starts, and the visible width of a title (the first row's, at Init).
        static float fTextOrigPos;
        static float fTextFrameW;
    };

    DlgNoticeBoard(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgNoticeBoard() override;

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
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // Asks the portal for the notices when idle; the state when busy, else whether the request went out.
    int getNoticeAqurium();
    void ShowNoticeByIdx(int index);
    static void CallbackGetNotice(const std::vector<NoticeInfo>& notices, bool changed, void* userData);
    static void CallBackGetNoticeImage(const char* url, const std::string& body, void* userData);
    static void GetNoticeImageExIO_NameFromURL(const std::string& url, std::string& fileName);

    void SetNoticeContent(int slot);
    void InitTittleBook();
    void InitContenBook();
    void GetNoticeImage();
    void UpdateNoticeReceive();

    int FillTittleSlot(int slot, int index, int columns);
    void ClearTittleSlot() {}
    int SetItem(int, int index, int) { return index + 1; }
    void ClearItem() {}

    // Read by the home screen and the tests.
    std::vector<_stscorll_image> m_bannerList;
    int GetState() const { return m_state; }
    int GetCurIndex() const { return m_curIndex; }
    const _st_announcement& GetSlot(int slot) const { return m_slots[slot]; }
    const std::vector<_st_announcement>& GetNotices() const { return m_notices; }

private:
    static DlgNoticeBoard* HeldByOverlay();
    static bool IsStored(const std::string& image);
    // The current row gets frame 1 and the light title, the others frame 0 and the dark one.
    void MarkRow(int slot, bool selected);
    bool AutoOpenAllowed() const;
    void OpenDetails();
    bool OnContentArea(const fplayer::character* ch) const;
    bool OnTitleArea(const fplayer::character* ch) const;

    std::vector<_st_announcement> m_notices;
    _st_announcement m_slots[kRows];
    int m_state = STATE_IDLE;
    Book<DlgNoticeBoard> m_contentBook;
    Book<DlgNoticeBoard> m_titleBook;
    fplayer::character* m_pictureClick = nullptr;
    fplayer::character* m_detailsBtn = nullptr;
    fplayer::character* m_detailsText = nullptr;
    fplayer::character* m_pictureArea = nullptr;
    fplayer::character* m_contentText = nullptr;
    fplayer::character* m_closeBtn = nullptr;
    fplayer::character* m_windowTitle = nullptr;
    int m_curIndex = 0;
    bool m_clickCandidate = true;
    bool m_listChanged = false;
    RoradeVO::Cursor m_pressCursor;
    // The notice whose text is on show, by its place in the notices: the rows move under it as
    // the titles scroll.
    struct ShownNotice {
        int index = -1;
        std::string id;
        std::string image;
        std::string link;
        bool imageReady = false;
    };
    ShownNotice m_shown;
    // Pictures of the current list whose download failed: skipped until another list arrives.
    std::set<std::string> m_failedPictures;
    std::mutex m_lock;
};
