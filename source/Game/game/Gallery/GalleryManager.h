#pragma once
// The fish collection as the server sends it in its gallery reply: the galleries, the stand-alone
// items, where each item can be obtained, and per condition kind the galleries that ask for it.
#include "Game/game/Gallery/Gallery.h"
#include "base/thread/Singleton.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class IStreamBuffer;

// Where an item can be obtained: four values under the keys 0 to 3.
using GALLERY_ITEM_SOURCE = int;
using GalleryItemSourceClient = std::map<GALLERY_ITEM_SOURCE, uint32_t>;

class GalleryManager : public Singleton<GalleryManager> {
public:
    static constexpr int kTableCount = 62;
    static constexpr int kSourceCount = 4;

    GalleryManager();
    ~GalleryManager();
    GalleryManager(const GalleryManager&) = delete;
    GalleryManager& operator=(const GalleryManager&) = delete;

    // Drops the galleries, the stand-alone items and the tables; the sources stay.
    void ResetData();
    // Replaces the galleries and stand-alone items with a full list and rebuilds the tables. False
    // when a record is refused: what was read before it stays.
    bool InitGalleryListFromPacket(IStreamBuffer& in);
    // Each listed item's sources replace its earlier ones; false when the list is cut.
    bool InitGallerySourcesFromPacket(IStreamBuffer& in);
    void InitGalleryList();
    void AddGalleryToTable(const Gallery* gallery);
    // The galleries asking for a condition kind 0 to 61, by gallery id; empty for other kinds.
    const std::vector<const Gallery*>& GetGalleryTable(int type) const;
    // Marks the item collected in every gallery and in the stand-alone items; a gallery whose
    // items are all collected is complete at the latest of their times.
    void UpdateGalleryProgression(unsigned itemId, unsigned long long time);

    void SetNeedGetGallery(bool need) { m_needGetGallery = need; }
    bool GetNeedGetGallery() const { return m_needGetGallery; }

    const std::vector<std::unique_ptr<Gallery>>& Galleries() const { return m_galleries; }
    const std::map<uint32_t, std::unique_ptr<GalleryItem>>& Items() const { return m_items; }
    const std::map<uint32_t, GalleryItemSourceClient>& Sources() const { return m_sources; }

private:
    std::vector<std::unique_ptr<Gallery>> m_galleries;
    std::map<uint32_t, std::unique_ptr<GalleryItem>> m_items;
    std::array<std::vector<const Gallery*>, kTableCount> m_tables;
    std::map<uint32_t, GalleryItemSourceClient> m_sources;
    bool m_needGetGallery = true;
};
