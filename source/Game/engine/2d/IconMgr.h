#pragma once
// Every small picture the menus and the game draw in 2D, kept in four shared 1024 x 1024 atlases
// of 16 x 16 cells: loaded from the packs or the download caches by name, requested when missing,
// made grey on demand, and replaced least recently requested first.
#include "base/thread/Singleton.h"
#include "eng/core/rect.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <string>
#include <vector>

class IconBillboard;

namespace eng {
namespace video {
class CImage;
class CMaterial;
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace eng

struct RenderIcon {
    std::string name;
    eng::core::rect<int> srcRect;
    int width = 0, height = 0; // as loaded, before any reduction
    boost::intrusive_ptr<eng::video::ITexture> texture;
    uint8_t replaceable = 0;
    int lastUse = 0; // seconds
};

class IconMgr : public Singleton<IconMgr> {
public:
    static constexpr int kTextures = 4;
    static constexpr int kAtlasSize = 1024;
    static constexpr int kCellSize = 64;
    static constexpr int kCells = 16;
    static constexpr int kRequestLimit = 100;
    static constexpr int kRequestRetry = 300;

    struct _requestItem {
        std::string name;
        int time = 0;
    };

    IconMgr();
    virtual ~IconMgr();
    IconMgr(const IconMgr&) = delete;
    IconMgr& operator=(const IconMgr&) = delete;

    void Init();
    void Finalize();
    RenderIcon* AddIcon(const char* name, bool grey);
    RenderIcon* GetRenderIcon(const char* name);
    void RemoveAllIcons();
    void RemovedAllCacheIcons();
    void RemovedCacheIcon(const char* name);
    void updateTexture();
    IconBillboard* Create3dBillBoardIcon(const char* name);
    void Remove3dBillBoardIcon(IconBillboard* billboard);
    static float getTextureU(int px) { return float(px) / float(kAtlasSize); }
    static float getTextureV(int px) { return float(px) / float(kAtlasSize); }
    static void get_http_image_callback(const char* url, const std::string& data, void* context);

    // The key of a grey icon: "-gray" before the last '.' (at the front without one past the first character).
    static std::string GreyName(const char* name);
    const boost::intrusive_ptr<eng::video::CMaterial>& IconMaterial() const { return iconMaterial; }
    const std::vector<_requestItem>& Requests() const { return requests; }
    const RenderIcon* CellIcon(int texture, int row, int column) const
    {
        return iconCells[size_t(texture)][size_t(row * kCells + column)];
    }

    // Seconds of the icon clock, and the portrait request of the platform client; tests set both.
    static int (*s_now)();
    static bool (*s_requestPortrait)(const char* name);

private:
    // Atlas t, made on first use.
    const boost::intrusive_ptr<eng::video::ITexture>& Atlas(int t);
    RenderIcon* FindCached(const std::string& key);
    boost::intrusive_ptr<eng::video::CImage> LoadImage(const char* name);
    void Request(const char* name, int kind);
    void UpdateRequestRecord();
    RenderIcon* addIconOnTexture(const std::string& key, const boost::intrusive_ptr<eng::video::CImage>& image,
                                 int width, int height, bool grey);
    bool FindBlock(int cw, int ch, int& texture, int& row, int& column);
    void Evict(int texture, int row, int column, int cw, int ch);
    void WritePixels(int texture, int x0, int y0, const boost::intrusive_ptr<eng::video::CImage>& image, bool grey);

    std::array<std::array<RenderIcon*, kCells * kCells>, kTextures> iconCells{};
    std::vector<RenderIcon> records;
    std::array<boost::intrusive_ptr<eng::video::ITexture>, kTextures> textures;
    boost::intrusive_ptr<eng::video::CMaterial> iconMaterial;
    std::vector<_requestItem> requests;
    eng::video::IVideoDriver* m_driver = nullptr;
};
