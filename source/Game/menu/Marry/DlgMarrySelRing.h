#pragma once
// The ring shop of a proposal: up to six proposal rings with their goodwill, the count owned and
// the price (or "use" when owned). A choice goes back to the marriage panel's form; nothing is
// bought here.
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "base/proto/UserId.h"

#include <boost/intrusive_ptr.hpp>

struct Store;
namespace eng::video {
class ITexture;
}

class DlgMarrySelRing : public DlgBase {
public:
    static constexpr int kSlots = 6;
    struct ItemRing {
        static const char* const s_textStr[3];
        fplayer::character* clip = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* goodwill = nullptr;
        fplayer::character* owned = nullptr;
        fplayer::character* buy = nullptr;
        fplayer::character* preview = nullptr;
        int ownedCount = 0;
        ModelInfo model;
    };

    DlgMarrySelRing(BaseMenu* menu, const char* clip, DlgBase* parent);
    ~DlgMarrySelRing() override;

    bool Init() override;
    void Release() override {}
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonBack() override { return BackToLastDlg(); }
    bool BackToLastDlg() override;
    void _InitText() override;

    // The ring types shown: the configured count, at most six.
    static int ShownTypes();

    const ItemRing& Slot(int k) const { return m_rings[k]; }
    bool IsRowPending() const { return m_bRowPending; }
    bool HoldsBackground() const { return m_background != nullptr; }

    _UserId m_target;

private:
    Store* RowOf(int k) const;

    ItemRing m_rings[kSlots];
    fplayer::character* m_pBgAnchor = nullptr;
    boost::intrusive_ptr<eng::video::ITexture> m_background;
    bool m_bRowPending = false;
};
