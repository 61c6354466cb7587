/*
 * Keeps a text as glyph records, vertices and 16-bit indices, so that drawing can reuse them from
 * frame to frame. Inline images have index lists and primitive streams of their own beside m_main.
 * The records, vertices and local box can be read from outside but not changed there.
 */
#pragma once
// A TrueType text turned towards the camera: names and labels above fish and characters, with a
// drop shadow, inline images and up to 10 lines, laid out once and drawn from the glyph texture.
#include "Game/engine/TTFMgr.h"
#include "eng/core/dimension2d.h"
#include "eng/scene/IBillboardSceneNode.h"
#include "eng/video/CVertexStreams.h"

#include <vector>

class TTFBillboard : public eng::scene::IBillboardSceneNode {
public:
    static constexpr int kMaxLines = 10;

    TTFBillboard(TTFMgr* mgr, const char* text, const eng::video::SColor& top, const eng::video::SColor& bottom,
                 float hAnchor, int fontSize);
    ~TTFBillboard() override;

    // Stores the value and nothing more: vertices already built are left as they are.
    void setSize(const eng::core::dimension2d<float>& size) { m_size = size; }
    const eng::core::dimension2d<float>& getSize() const { return m_size; }
    // One colour goes through the two-colour overload as top and bottom alike.
    void setColor(const eng::video::SColor& colour) { setColor(colour, colour); }
    void setColor(const eng::video::SColor& top, const eng::video::SColor& bottom);
    void getColor(eng::video::SColor& top, eng::video::SColor& bottom) const;

    bool onRegisterSceneNode() override;
    void render(void* renderData) override;
    const eng::core::aabbox3d<float>& getBoundingBox() const override { return m_worldBox; }
    const boost::intrusive_ptr<eng::video::CMaterial>& getMaterial(eng::u32 index) const override;
    eng::u32 getMaterialCount() const override { return 1; }
    eng::u32 getType() const override;

    // A reference to the live vector: pointers and iterators taken from it end with its next
    // reallocation.
    const std::vector<TTFVertex>& Vertices() const { return m_vertices; }
    const std::vector<TTFCharValue>& Records() const { return m_records; }
    const eng::core::aabbox3d<float>& LocalBox() const { return m_localBox; }

private:
    void Layout(const char* text);
    void BuildIndices();
    void WriteTexCoords(size_t record);
    void WriteColours(size_t record);
    float WorldScale() const;
    void DrawImages(eng::video::IVideoDriver* driver);

    std::vector<TTFCharValue> m_records;
    std::vector<int> m_firstVertex; // per record: its shadow quad's first vertex, -1 without quads
    std::vector<TTFVertex> m_vertices;
    // Sixteen bits reach vertices 0 to 65,535, which is 16,384 quads of four, shadow quads
    // counted.
    std::vector<eng::u16> m_indices;
    std::vector<std::vector<eng::u16>> m_imageIndices;
    std::vector<size_t> m_imageRecords;
    boost::intrusive_ptr<eng::video::CVertexStreams> m_streams;
    eng::video::CPrimitiveStream m_main;
    std::vector<eng::video::CPrimitiveStream> m_images;
    eng::video::SColor m_top, m_bottom;
    int m_fontSize;
    eng::core::dimension2d<float> m_size;
    eng::core::aabbox3d<float> m_worldBox;
    eng::core::aabbox3d<float> m_localBox;
    float m_lastLineWidth = 0;
    float m_tallest = 0;
    float m_hAnchor;
    // A plain pointer, unlike the counted m_streams: holding it does not by itself keep the
    // manager alive.
    TTFMgr* m_mgr;
};
