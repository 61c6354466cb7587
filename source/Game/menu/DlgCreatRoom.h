#pragma once
// Room creation: the maps of the current mode as a carousel of up to eight slots; a tap on an
// allowed map, or the confirm button, creates a room of the mode on that map.
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgNewGameMode.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

struct _st_map_info;
namespace eng::video {
class ITexture;
}

class DlgCreatRoom : public DlgBase {
public:
    static constexpr int kSlots = 8;
    // A drag step longer than this counts as this long.
    static constexpr float DRAG_THRESHOLD_VALUE = 50.0f;

    DlgCreatRoom(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgCreatRoom() override;

    bool Init() override;
    void Release() override;
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void FreeTexture() override;
    bool BackToLastDlg() override;

    // Whether a map may be chosen in a mode.
    static bool IsMapAllowed(int modeId, int mapId);
    // The map a creation sends: the chosen one when the current mode allows it, else the first
    // allowed map of the list; -1 when the list has none.
    int MapToCreate() const;
    float GetStep() const { return m_step; }
    int GetChosenMap() const { return m_chosenMap; }
    int GetSlotCount() const { return int(m_slots.size()); }
    const _st_new_mode& GetSlot(int i) const { return m_slots[size_t(i)]; }

private:
    bool EffectGate() const { return EffectRunning(); }
    const std::vector<_st_map_info>* Maps() const;
    // The slot whose button is ch and whose map may be chosen, or -1.
    int ChoosableSlot(const fplayer::character* ch) const;
    void Create();

    RoradeVO::Cursor m_dragStart;
    fplayer::character* m_pBackLabel = nullptr;
    fplayer::character* m_pConfirm = nullptr;
    fplayer::character* m_pMapName = nullptr;
    fplayer::character* m_pMask = nullptr;
    std::vector<_st_new_mode> m_slots;
    fplayer::character* m_pCarousel = nullptr;
    fplayer::character* m_pArrowLeft = nullptr;
    fplayer::character* m_pArrowRight = nullptr;
    fplayer::character* m_pCarouselBtn = nullptr;
    float m_step = 0;
    int m_startFrame = 0;
    int m_arrowIndex = 0;
    bool m_dragged = false;
    bool m_moved = false;
    int m_chosenMap = 0;
    int m_direction = 0;
    int m_mapCount = 0;
    // The map pictures, by map index; loaded when first drawn.
    std::vector<boost::intrusive_ptr<eng::video::ITexture>> m_textures;
};
