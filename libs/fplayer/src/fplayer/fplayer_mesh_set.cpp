/*
 * Builds drawable meshes from a tesselated shape, draws them, and saves and restores them as cache
 * records. Constructing a mesh_set runs the tesselator into collect_traps, which holds trapezoids
 * back per fill style and passes line strips on at once; a final flush turns the held trapezoids
 * into meshes. A mesh's slot number in its layer is its fill style index, so empty slots are kept
 * as null in memory and in the file. The reading functions mirror the writing ones field by field,
 * and a change to one side needs the same change on the other. Sets own their layers, and layers
 * own their meshes and line strips.
 */
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/fplayer_tri_stripper.h"

#include <cstring>
#include <map>
#include <memory>

namespace fplayer {

namespace {

// Gathers trapezoids per fill style into strippers, and line strips into one layer.
class collect_traps : public tesselate::trapezoid_accepter {
public:
    explicit collect_traps(mesh_set* m) : m_mesh(m) {}

    // Nothing reaches the mesh set yet. Trapezoids of one style may arrive interleaved with other
    // styles, and each goes to its own stripper, created on first use.
    void accept_trapezoid(int style, const tesselate::trapezoid& tr) override
    {
        std::unique_ptr<tri_stripper>& s = m_strips[style];
        if (!s)
            s.reset(new tri_stripper);
        s->add_trapezoid(point(tr.m_lx0, tr.m_y0), point(tr.m_rx0, tr.m_y0), point(tr.m_lx1, tr.m_y1),
                         point(tr.m_rx1, tr.m_y1));
    }

    void accept_line_strip(int style, const point coords[], int coord_count) override
    {
        // last_layer needs a layer to exist, so this has to come before the push. The layer then
        // owns the new strip.
        start_layer();
        m_mesh->last_layer().m_line_strips.push_back(new line_strip(style, coords, coord_count));
    }

    // Acts once per collector; later calls return at the flag, so everything collected lands in
    // one layer.
    void start_layer()
    {
        if (!m_new_layer)
            return;
        m_mesh->new_layer();
        m_new_layer = false;
    }

    // The map hands styles over in ascending order. Clearing it afterwards means a second flush
    // would add nothing.
    void flush()
    {
        for (auto& entry : m_strips)
            entry.second->flush(m_mesh, entry.first);
        m_strips.clear();
    }

private:
    mesh_set* m_mesh;
    bool m_new_layer = true;
    std::map<int, std::unique_ptr<tri_stripper>> m_strips;
};

// Cache records: little-endian 32-bit values, read with checks against what the file holds.
void write_i32(ut_file* out, int32_t v)
{
    // Lowest byte first whatever the host's byte order: 0x01020304 is written as 04 03 02 01.
    const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    out->write_bytes(b, 4);
}

void write_float(ut_file* out, float f)
{
    // Copies the bit pattern, so the value read back is bit for bit the one written.
    int32_t v;
    std::memcpy(&v, &f, 4);
    write_i32(out, v);
}

void write_floats(ut_file* out, const array<float>& a)
{
    // The length goes first because read_floats needs it to know where the array ends.
    write_i32(out, a.size());
    for (int i = 0; i < a.size(); ++i)
        write_float(out, a[i]);
}

// On a short read the result is left untouched. The bytes are widened to unsigned before shifting,
// so a high top byte does not shift into a sign bit.
bool read_i32(ut_file* in, int32_t* v)
{
    uint8_t b[4];
    if (in->read_bytes(b, 4) != 4)
        return false;
    *v = (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
    return true;
}

bool read_float(ut_file* in, float* f)
{
    int32_t v;
    if (!read_i32(in, &v))
        return false;
    std::memcpy(f, &v, 4);
    return true;
}

// A count within 0..cap.
bool read_count(ut_file* in, int cap, int* count)
{
    // Read as signed, so a stored value of 0x80000000 or above shows up negative and is refused.
    // The output is set on success alone.
    int32_t v;
    if (!read_i32(in, &v) || v < 0 || v > cap)
        return false;
    *count = v;
    return true;
}

// Ceilings checked before anything is allocated for a count. Slots and line strips are limited per
// layer, coordinates per float array.
const int k_max_layers = 4096;
const int k_max_slots = 65536;
const int k_max_line_strips = 1 << 20;
const int k_max_coords = 1 << 24;

// Grows the array only as far as the file really holds floats, so a lying count costs nothing.
bool read_floats(ut_file* in, array<float>* a)
{
    int count;
    if (!read_count(in, k_max_coords, &count))
        return false;
    const int chunk = 4096;
    a->resize(0);
    uint8_t buf[chunk * 4];
    // Works in blocks of up to 4096 floats: a count of 10000 is read as 4096, 4096 and 1808. A
    // short block fails the call, with the complete blocks before it still in the array.
    for (int done = 0; done < count;) {
        const int n = count - done < chunk ? count - done : chunk;
        if (in->read_bytes(buf, n * 4) != n * 4)
            return false;
        a->resize(done + n);
        for (int i = 0; i < n; ++i) {
            const uint8_t* b = buf + i * 4;
            const uint32_t v = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
            std::memcpy(a->data() + done + i, &v, 4);
        }
        done += n;
    }
    return true;
}

bool read_layer(ut_file* in, mesh_set::layer* l)
{
    int slots;
    if (!read_count(in, k_max_slots, &slots))
        return false;
    for (int i = 0; i < slots; ++i) {
        uint8_t present;
        if (in->read_bytes(&present, 1) != 1)
            return false;
        // A zero byte marks a style without a mesh. The null is pushed all the same, so later
        // meshes keep their style index.
        mesh* m = present ? new mesh : nullptr;
        // Pushed before it is filled, so that a failed read leaves the mesh with the layer, whose
        // destructor frees it. The line strips below follow the same rule.
        l->m_meshes.push_back(m);
        if (m && !m->input_cached_data(in))
            return false;
    }
    int strips;
    if (!read_count(in, k_max_line_strips, &strips))
        return false;
    for (int i = 0; i < strips; ++i) {
        line_strip* s = new line_strip;
        l->m_line_strips.push_back(s);
        if (!s->input_cached_data(in))
            return false;
    }
    return true;
}

} // namespace

bool mesh::input_cached_data(ut_file* in)
{
    // Strip before list, the order in which output_cached_data writes them.
    return read_floats(in, &m_triangle_strip) && read_floats(in, &m_triangle_list);
}

bool line_strip::input_cached_data(ut_file* in)
{
    int32_t style;
    if (!read_i32(in, &style) || !read_floats(in, &m_coords))
        return false;
    m_style = style;
    return true;
}

// Flattens points to x, y pairs, so 3 points become 6 floats; display halves the size to get the
// point count back.
line_strip::line_strip(int style, const point coords[], int coord_count) : m_style(style)
{
    m_coords.resize(coord_count * 2);
    for (int i = 0; i < coord_count; ++i) {
        m_coords[i * 2] = coords[i].m_x;
        m_coords[i * 2 + 1] = coords[i].m_y;
    }
}

mesh_set::layer::~layer()
{
    // Null slots need no test, as deleting null does nothing.
    for (int i = 0; i < m_meshes.size(); ++i)
        delete m_meshes[i];
    for (int i = 0; i < m_line_strips.size(); ++i)
        delete m_line_strips[i];
}

mesh_set::mesh_set(const tesselate::tesselating_shape* sh, float error_tolerance) : m_error_tolerance(error_tolerance)
{
    collect_traps accepter(this);
    sh->tesselate(error_tolerance, &accepter);
    // A shape that sent no line strips has no layer yet, so one is made here, and even an empty
    // shape ends up with one. The flush must follow tesselation, when the strippers have received
    // everything.
    accepter.start_layer();
    accepter.flush();
}

mesh_set::~mesh_set()
{
    for (int i = 0; i < m_layers.size(); ++i)
        delete m_layers[i];
}

void mesh_set::new_layer()
{
    m_layers.push_back(new layer);
}

// Pads with null up to the style asked for: style 3 in an empty layer gives four slots, of which
// just the last holds a mesh. The style must not be negative, since it is used directly as an
// index.
mesh* mesh_set::expand_styles_to_include(int style)
{
    if (m_layers.size() == 0)
        new_layer();
    array<mesh*>& meshes = last_layer().m_meshes;
    while (meshes.size() <= style)
        meshes.push_back(nullptr);
    if (meshes[style] == nullptr)
        meshes[style] = new mesh;
    return meshes[style];
}

void mesh_set::display(const matrix& m, const cxform& cx, const array<fill_style>& fills,
                       const array<line_style>& line_styles) const
{
    // Without a render handler the styles are still applied, but nothing is drawn.
    render_handler* rh = get_render_handler();
    if (rh) {
        rh->set_matrix(m);
        rh->set_cxform(cx);
    }
    // Layers are drawn in stored order, and within a layer the fills come before the lines, so
    // strokes lie over their own layer's fills.
    for (int li = 0; li < m_layers.size(); ++li) {
        const layer& l = *m_layers[li];
        // Styles missing from the arrays (a lying index) draw nothing.
        for (int i = 0; i < l.m_meshes.size() && i < fills.size(); ++i) {
            const mesh* me = l.m_meshes[i];
            if (me == nullptr)
                continue;
            if (me->m_triangle_strip.size() > 0) {
                fills[i].apply(0, 1.0f);
                // The array holds x, y pairs, hence half its size as the vertex count.
                if (rh)
                    rh->draw_mesh_strip(me->m_triangle_strip.data(), me->m_triangle_strip.size() / 2);
            }
            if (me->m_triangle_list.size() > 0) {
                fills[i].apply(0, 1.0f);
                if (rh)
                    rh->draw_triangle_list(me->m_triangle_list.data(), me->m_triangle_list.size() / 2,
                                           me->m_triangle_list_indices.data(), me->m_triangle_list_indices.size());
            }
        }
        for (int i = 0; i < l.m_line_strips.size(); ++i) {
            const line_strip* s = l.m_line_strips[i];
            if (s->m_style < 0 || s->m_style >= line_styles.size())
                continue;
            line_styles[s->m_style].apply(1.0f);
            if (rh)
                rh->draw_line_strip(s->m_coords.data(), s->m_coords.size() / 2);
        }
    }
}

// Layout: tolerance, layer count, then per layer the slot count, a presence byte before each
// slot's mesh, the line strip count and the strips.
void mesh_set::output_cached_data(ut_file* out) const
{
    write_float(out, m_error_tolerance);
    write_i32(out, m_layers.size());
    for (int li = 0; li < m_layers.size(); ++li) {
        const layer& l = *m_layers[li];
        write_i32(out, l.m_meshes.size());
        for (int i = 0; i < l.m_meshes.size(); ++i) {
            const mesh* me = l.m_meshes[i];
            const uint8_t present = me ? 1 : 0;
            out->write_bytes(&present, 1);
            if (me) {
                write_floats(out, me->m_triangle_strip);
                write_floats(out, me->m_triangle_list);
            }
        }
        write_i32(out, l.m_line_strips.size());
        for (int i = 0; i < l.m_line_strips.size(); ++i) {
            write_i32(out, l.m_line_strips[i]->m_style);
            write_floats(out, l.m_line_strips[i]->m_coords);
        }
    }
}

// Appends to the layers already present, so it expects a new set. On failure the set is left
// partly filled, and the caller discards it.
bool mesh_set::input_cached_data(ut_file* in)
{
    int layers;
    if (!read_float(in, &m_error_tolerance) || !read_count(in, k_max_layers, &layers))
        return false;
    for (int i = 0; i < layers; ++i) {
        new_layer();
        if (!read_layer(in, &last_layer()))
            return false;
    }
    return true;
}

void shape_character_def::output_cached_data(ut_file* out)
{
    write_i32(out, m_cached_meshes.size());
    for (int i = 0; i < m_cached_meshes.size(); ++i)
        m_cached_meshes[i]->output_cached_data(out);
}

// All or nothing: on success the record replaces the cached sets, and on failure the shape is left
// without cached meshes. The tolerance test is written as a negated comparison so that a NaN fails
// it too.
bool shape_character_def::input_cached_data(ut_file* in)
{
    const int k_max_mesh_sets = 256;
    clear_cache();
    int count;
    if (!read_count(in, k_max_mesh_sets, &count)) {
        log_error("shape_character_def: bad mesh cache record\n");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        mesh_set* m = new mesh_set;
        // Stored before reading, so the clear_cache call on failure covers this set as well.
        m_cached_meshes.push_back(m);
        // A tolerance that is not a positive number would break the coarsest-first search.
        if (!m->input_cached_data(in) || !(m->get_error_tolerance() > 0)) {
            log_error("shape_character_def: bad mesh cache record; the shape tesselates anew\n");
            clear_cache();
            return false;
        }
    }
    // The file's order is not relied on; sorting restores the order the tolerance search needs.
    sort_cache();
    return true;
}

} // namespace fplayer
