#pragma once
// The result of a boss match: the players' ranking in a scrolled list (rank badge, head and
// trophy, name and score, the item won with its amount and the gold won) and a button with the
// seconds left. It closes by the button or 10 s before the match is left, and hands back to the
// game-over screen, which opens the next result.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"

class DlgGameBossResult : public DlgBase {
public:
    static constexpr int kSlots = 8;
    static constexpr int kVisibleRows = 7;
    // The screen closes this long before the match's result wait is over.
    static constexpr int kCloseBeforeMs = 10000;

    // One row slot of the list.
    struct st_item {
        void Init(BaseMenu* menu, fplayer::character* clip);
        // Empties the values and writes the two labels.
        void InitTxt();

        fplayer::character* slot = nullptr;
        BaseMenu* menu = nullptr;
        fplayer::character* head = nullptr;
        fplayer::character* item = nullptr;
        fplayer::character* gold = nullptr;
        fplayer::character* score = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* amount = nullptr;
        fplayer::character* goldText = nullptr;
        fplayer::character* badge = nullptr;
        fplayer::character* label02 = nullptr;
        fplayer::character* label01 = nullptr;
    };

    DlgGameBossResult(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgGameBossResult() override = default;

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
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override {}

    void InitListBook();
    // Fills the slot with the result of that row (or hides it past the end); the next row.
    int FillListSlot(int slot, int row, int perRow);
    void ClearListSlot();

    const Book<DlgGameBossResult>& GetBook() const { return m_book; }
    const st_item& GetSlot(int i) const { return m_items[i]; }

private:
    // Hides this screen and lets the game-over screen open the next one.
    void Close();
    // The rank of the first row the list shows.
    int FirstShownRow() const;

    Book<DlgGameBossResult> m_book;
    st_item m_items[kSlots];
    fplayer::character* m_pButton = nullptr;
    fplayer::character* m_pButtonText = nullptr;
    fplayer::character* m_pGroup = nullptr;
    fplayer::character* m_pScrollBar = nullptr;
    // The item previews of the slots and the rows they were made for.
    ModelInfo m_models[kSlots];
    int m_modelRows[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
