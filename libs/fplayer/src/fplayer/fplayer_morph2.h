#pragma once
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/fplayer_shape.h"

#include <cstdint>

namespace fplayer {

// DefineMorphShape (46) and DefineMorphShape2 (84): a start and an end shape of the same
// structure; this shape holds their blend at the ratio last drawn.
class morph2_character_def : public shape_character_def {
public:
    explicit morph2_character_def(player* p);
    ~morph2_character_def() override;

    void read(stream* in, int tag_type, bool with_style, movie_definition_sub* m);
    void display(character* instance) override;

    // Rewrites this shape as the blend at t (0 start, 1 end).
    void set_ratio(float t);
    const mesh_set* cached_mesh_set() const { return m_mesh; }
    const shape_character_def& start_shape() const { return *m_shape1; }
    const shape_character_def& end_shape() const { return *m_shape2; }

private:
    void read_fill_pair(stream* in, int tag_type, movie_definition_sub* m, fill_style* f1, fill_style* f2);
    void read_line_pair(stream* in, int tag_type, movie_definition_sub* m);
    void prepare_blend();
    void blend_paths(float t);

    smart_ptr<shape_character_def> m_shape1;
    smart_ptr<shape_character_def> m_shape2;
    uint32_t m_offset = 0; // end-edges offset, as read
    int m_fill_style_count = 0;
    int m_line_style_count = 0;
    float m_last_ratio = -1;
    mesh_set* m_mesh = nullptr;
};

} // namespace fplayer
