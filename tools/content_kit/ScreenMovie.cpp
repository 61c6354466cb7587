#include "ScreenMovie.h"

#include "authoring/MenuMovie.h"
#include "authoring/SwfFonts.h"
#include "authoring/SwfShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kit {

namespace {

using authoring::MenuMovie;
namespace shapes = authoring::swfshapes;
namespace fonts = authoring::swffonts;

constexpr int32_t kTwips = 20;
constexpr double kPi = 3.14159265358979;
constexpr double kHalfPi = kPi / 2;

// A named clip and the clips nested in it, in first-mention order.
struct ScreenNode {
    std::string name;
    std::vector<std::unique_ptr<ScreenNode>> children;

    ScreenNode& Child(const std::string& childName)
    {
        for (auto& c : children)
            if (c->name == childName)
                return *c;
        children.push_back(std::make_unique<ScreenNode>());
        children.back()->name = childName;
        return *children.back();
    }
};

bool s_clipNames = false;

// A calm colour per name, the same on every machine.
shapes::Colour PanelColour(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    static const shapes::Colour palette[] = {{46, 94, 140, 255},  {38, 120, 110, 255}, {92, 74, 140, 255},
                                             {140, 96, 46, 255},  {60, 110, 60, 255},  {120, 56, 72, 255},
                                             {50, 84, 104, 255}, {100, 100, 50, 255}};
    return palette[h % (sizeof(palette) / sizeof(palette[0]))];
}

class ScreenMovieBuilder {
public:
    explicit ScreenMovieBuilder(const ScreenMovieSpec& spec) : m_spec(spec)
    {
        m_font = m_movie.takeId();
        fonts::Font2 font; // no glyphs: the device glyph provider draws the text
        font.id = m_font;
        font.name = "_sans";
        m_movie.add(fonts::defineFont2(font));
    }

    std::string Build()
    {
        ScreenNode root;
        for (const std::string& path : m_spec.screens) {
            ScreenNode* node = &root;
            for (size_t start = 0; start <= path.size();) {
                const size_t dot = path.find('.', start);
                const size_t end = dot == std::string::npos ? path.size() : dot;
                node = &node->Child(path.substr(start, end - start));
                start = end + 1;
            }
        }
        const uint16_t rootClip = m_movie.clip(MenuMovie::menuFrames(), Children(root, 0, ""));
        const MenuMovie::Bytes bytes =
            m_movie.movie({{rootClip, m_spec.root, 1}}, {MenuMovie::Frame()}, m_spec.stageWidth, m_spec.stageHeight);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    std::vector<MenuMovie::Child> Children(const ScreenNode& node, int level, const std::string& prefix)
    {
        std::vector<MenuMovie::Child> out;
        uint16_t depth = 1;
        for (const auto& c : node.children) {
            const std::string path = prefix + c->name;
            // The mask stands just below its list and clips that one depth; a rectangle, so the
            // player clips it by a scissor (its name says so) rather than drawing it as a stencil.
            if (const auto mask = m_spec.masks.find(path); mask != m_spec.masks.end()) {
                const ScreenBox& b = mask->second;
                out.push_back({Rectangle(b.x0 * kTwips, b.x1 * kTwips, b.y0 * kTwips, b.y1 * kTwips, {0, 0, 0, 255}),
                               "listscissor", depth});
                out.back().clipDepth = uint16_t(depth + 1);
                ++depth;
            }
            out.push_back({m_spec.texts.count(path) ? TextField(path) : Screen(*c, level, path), c->name, depth++});
            const auto offset = m_spec.offsets.find(path);
            if (offset != m_spec.offsets.end()) {
                out.back().x = offset->second.first * kTwips;
                out.back().y = offset->second.second * kTwips;
            }
        }
        return out;
    }

    // Appends a clip's children (numbered from 1) from `depth` on; a mask keeps reaching its list.
    static void AppendFrom(std::vector<MenuMovie::Child>& to, const std::vector<MenuMovie::Child>& from,
                           uint16_t& depth)
    {
        const uint16_t shift = uint16_t(depth - 1);
        for (MenuMovie::Child c : from) {
            c.depth = uint16_t(c.depth + shift);
            if (c.clipDepth)
                c.clipDepth = uint16_t(c.clipDepth + shift);
            to.push_back(c);
        }
        depth = uint16_t(depth + from.size());
    }

    uint16_t TextField(const std::string& path)
    {
        const auto placed = m_spec.boxes.find(path);
        const ScreenBox box = placed != m_spec.boxes.end() ? placed->second : ScreenBox{0, 0, 200, 30};
        fonts::EditText field;
        field.id = m_movie.takeId();
        field.xmin = box.x0 * kTwips;
        field.xmax = box.x1 * kTwips;
        field.ymin = box.y0 * kTwips;
        field.ymax = box.y1 * kTwips;
        field.fontId = m_font;
        // A low field gets a smaller font, so that its line fits its height, and a narrow one a
        // font its longest text fits.
        int size = std::clamp((box.y1 - box.y0) * 3 / 4, 10, 18);
        if (const auto longest = m_spec.longestTexts.find(path); longest != m_spec.longestTexts.end())
            size = std::max(kSmallestTextSize, FittingTextSize(longest->second, box.x1 - box.x0, size));
        field.height = uint16_t(size * kTwips);
        field.colour = std::vector<uint8_t>{255, 255, 255, uint8_t(m_spec.clearTexts.count(path) ? 0 : 255)};
        field.readOnly = true;
        field.noSelect = true;
        if (const auto initial = m_spec.initialTexts.find(path); initial != m_spec.initialTexts.end())
            field.text = initial->second;
        if (m_spec.multilineTexts.count(path))
            field.multiline = field.wordWrap = field.html = true;
        if (m_spec.centredTexts.count(path)) {
            field.layout = fonts::EditText::Layout{};
            field.layout->align = 2;
        }
        m_movie.add(fonts::defineEditText(field));
        return field.id;
    }

    // A panel in the middle of the stage (nested screens sit a little lower) with its label,
    // unless the movie description places it.
    uint16_t Screen(const ScreenNode& node, int level, const std::string& path)
    {
        const int32_t w = m_spec.stageWidth * kTwips, h = m_spec.stageHeight * kTwips;
        int32_t x0 = w / 6, x1 = w - w / 6, y0 = h / 6 + level * 40 * kTwips, y1 = h - h / 6;
        const auto placed = m_spec.boxes.find(path);
        if (placed != m_spec.boxes.end()) {
            x0 = placed->second.x0 * kTwips;
            y0 = placed->second.y0 * kTwips;
            x1 = placed->second.x1 * kTwips;
            y1 = placed->second.y1 * kTwips;
        }
        if (m_spec.clears.count(path)) {
            std::vector<MenuMovie::Child> children = {{Rectangle(x0, x1, y0, y1, {0, 0, 0, 0}), "", 1}};
            uint16_t depth = 2;
            AppendFrom(children, Children(node, level + 1, path + "."), depth);
            return m_movie.clip(ScreenFrames(path), children);
        }
        const auto own = m_spec.colours.find(path);
        const shapes::Colour colour =
            own == m_spec.colours.end()
                ? PanelColour(node.name)
                : shapes::Colour{uint8_t(own->second >> 24), uint8_t(own->second >> 16), uint8_t(own->second >> 8), 255};
        const bool star = m_spec.stars.count(path) != 0;
        const uint16_t panel = star ? Star(x0, x1, y0, y1, colour) : Panel(x0, x1, y0, y1, colour);
        std::vector<MenuMovie::Child> children = {{panel, "", 1}};
        uint16_t depth = 2;
        if (const uint16_t gloss = m_spec.buttons.count(path) ? Gloss(x0, x1, y0, y1) : 0)
            children.push_back({gloss, "", depth++});
        const std::string caption = s_clipNames ? node.name : HasText(node, path) ? "" : ScreenCaption(node.name);
        if (const uint16_t label = caption.empty() ? 0 : Caption(caption, x0, x1, y0, y1))
            children.push_back({label, "", depth++});
        AppendFrom(children, Children(node, level + 1, path + "."), depth);
        const auto timeline = m_spec.timelines.find(path);
        if (timeline != m_spec.timelines.end()) {
            std::vector<MenuMovie::Frame> frames = TimelineFrames(path, timeline->second, children);
            if (m_spec.blankFirstFrames.count(path) && frames.size() > 1)
                MoveInOnSecondFrame(children, frames[1]);
            if (star)
                DarkenAfterFirst(frames, Star(x0, x1, y0, y1, {0, 0, 0, 150}), depth);
            if (m_spec.fills.count(path))
                FillOverFrames(frames, x0, x1, y0, y1, depth);
            return m_movie.clip(frames, children);
        }
        if (m_spec.buttons.count(path) == 0)
            return m_movie.clip(ScreenFrames(path), children);
        return m_movie.clip(ButtonFrames(Cover(x0, x1, y0, y1), depth, m_spec.fourthFrameButtons.count(path) != 0),
                            children);
    }

    // Plain frames; a sliding child moves an equal step a frame.
    std::vector<MenuMovie::Frame> TimelineFrames(const std::string& path, int count,
                                                 const std::vector<MenuMovie::Child>& children) const
    {
        std::vector<MenuMovie::Frame> frames(size_t(std::max(1, count)));
        const auto slide = m_spec.slides.find(path);
        if (slide == m_spec.slides.end() || frames.size() < 2)
            return frames;
        for (const MenuMovie::Child& c : children) {
            if (c.name != slide->second.first)
                continue;
            for (size_t f = 1; f < frames.size(); ++f) {
                MenuMovie::Child step = c;
                step.move = true;
                step.x = c.x + int32_t(slide->second.second * kTwips * int(f) / int(frames.size() - 1));
                frames[f].places.push_back(step);
            }
        }
        return frames;
    }

    static void DarkenAfterFirst(std::vector<MenuMovie::Frame>& frames, uint16_t cover, uint16_t depth)
    {
        for (size_t f = 1; f < frames.size(); ++f)
            frames[f].places.push_back({cover, "", depth});
    }

    // Frame f adds a bar f / (n - 1) of the way across, each above the last, so that the bar a
    // frame shows is its own however the timeline got there.
    void FillOverFrames(std::vector<MenuMovie::Frame>& frames, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                        uint16_t depth)
    {
        const int32_t inset = 3 * kTwips;
        if (frames.size() < 2 || x1 - x0 <= 2 * inset || y1 - y0 <= 2 * inset)
            return;
        const int32_t width = x1 - x0 - 2 * inset;
        const int32_t steps = int32_t(frames.size() - 1);
        for (size_t f = 1; f < frames.size(); ++f) {
            const int32_t right = x0 + inset + width * int32_t(f) / steps;
            frames[f].places.push_back(
                {Rectangle(x0 + inset, right, y0 + inset, y1 - inset, {110, 220, 120, 255}), "", uint16_t(depth + f)});
        }
    }

    // The children stand off the stage on the first frame and come to their places on the second
    // (going back to the first frame takes them off again).
    static void MoveInOnSecondFrame(std::vector<MenuMovie::Child>& children, MenuMovie::Frame& second)
    {
        constexpr int32_t kOffStage = 100000 * kTwips;
        for (MenuMovie::Child& c : children) {
            MenuMovie::Child back = c;
            back.move = true;
            second.places.push_back(back);
            c.x += kOffStage;
        }
    }

    // The menu frames; a screen hidden at start makes itself invisible on its first frame.
    std::vector<MenuMovie::Frame> ScreenFrames(const std::string& path) const
    {
        std::vector<MenuMovie::Frame> frames = MenuMovie::menuFrames();
        if (m_spec.hiddenAtStart.count(path)) {
            constexpr int kVisibleProperty = 7;
            authoring::ActionAssembler hide;
            hide.push({authoring::ActionAssembler::str(""), authoring::ActionAssembler::i32(kVisibleProperty),
                       authoring::ActionAssembler::boolean(false)})
                .op(0x23);
            frames[0].actions = hide.bytes();
        }
        return frames;
    }

    // Whether the screen writes a text of its own into this clip.
    bool HasText(const ScreenNode& node, const std::string& path) const
    {
        for (const auto& c : node.children)
            if (m_spec.texts.count(path + "." + c->name))
                return true;
        return false;
    }

    // One line of text across the middle of a panel, small enough to fit its width (the player wraps
    // a line that runs past its field, a letter at a time in a narrow one); none where even the
    // smallest legible size would not fit.
    uint16_t Caption(const std::string& text, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
    {
        const int fieldWidth = std::max<int32_t>(0, x1 - x0 - 8 * kTwips) / kTwips;
        const int fits = FittingTextSize(text, fieldWidth, std::min<int32_t>(18, (y1 - y0) * 7 / 10 / kTwips));
        if (fits == 0)
            return 0;
        const int32_t size = fits * kTwips;
        fonts::EditText label;
        label.id = m_movie.takeId();
        label.xmin = x0 + 4 * kTwips;
        label.xmax = std::max(label.xmin, x1 - 4 * kTwips);
        // Centred on the panel's height (the field's text starts at its top).
        const int32_t line = size + 4 * kTwips;
        label.ymin = std::max(y0, (y0 + y1 - line) / 2);
        label.ymax = std::max(label.ymin, std::min(y1, label.ymin + line + 4 * kTwips));
        label.fontId = m_font;
        label.height = uint16_t(size);
        label.colour = std::vector<uint8_t>{255, 255, 255, 255};
        label.readOnly = true;
        label.noSelect = true;
        label.layout = fonts::EditText::Layout{};
        label.layout->align = 2; // centred
        label.text = text;
        m_movie.add(fonts::defineEditText(label));
        return label.id;
    }

    // A rounded panel lit from above: its colour brighter at the top and deeper at the bottom,
    // edged with a light tint of itself.
    uint16_t Panel(int32_t x0, int32_t x1, int32_t y0, int32_t y1, shapes::Colour colour)
    {
        const uint16_t id = m_movie.takeId();
        shapes::Fill fill = VerticalGradient(y0, y1, Tint(colour, 255, 0.3f), Tint(colour, 0, 0.35f));
        shapes::Line border;
        border.width = 2 * kTwips;
        border.colour = Tint(colour, 255, 0.55f);
        const int32_t radius = CornerRadius(x0, x1, y0, y1);
        m_movie.add(shapes::defineShape(32, id, {x0, x1, y0, y1}, {fill}, {border}, [&](shapes::Outline& o) {
            o.styles(1, 0, 1);
            RoundedRectangle(o, x0, x1, y0, y1, radius);
            o.end();
        }));
        return id;
    }

    // A five-pointed star filling the middle of its box.
    uint16_t Star(int32_t x0, int32_t x1, int32_t y0, int32_t y1, shapes::Colour colour)
    {
        const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0 + (y1 - y0) * 0.04;
        const double outer = std::min(x1 - x0, y1 - y0) / 2.0, inner = outer * 0.45;
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int i = 0; i < 10; ++i) {
            const double angle = -kHalfPi + i * kPi / 5, r = i % 2 ? inner : outer;
            points.emplace_back(int32_t(std::lround(cx + r * std::cos(angle))), int32_t(std::lround(cy + r * std::sin(angle))));
        }
        const uint16_t id = m_movie.takeId();
        shapes::Line border;
        border.width = 2 * kTwips;
        border.colour = colour.a == 255 ? Tint(colour, 255, 0.55f) : colour;
        m_movie.add(shapes::defineShape(32, id, {x0, x1, y0, y1}, {shapes::solid(colour.r, colour.g, colour.b, colour.a)},
                                        {border}, [&](shapes::Outline& o) {
                                            o.styles(1, 0, 1).polygon(points);
                                            o.end();
                                        }));
        return id;
    }

    // The shine across a button's upper half.
    uint16_t Gloss(int32_t x0, int32_t x1, int32_t y0, int32_t y1)
    {
        const int32_t inset = 3 * kTwips, bottom = y0 + (y1 - y0) * 9 / 20;
        if (x1 - x0 <= 2 * inset || bottom - y0 <= inset)
            return 0;
        const uint16_t id = m_movie.takeId();
        shapes::Fill fill = VerticalGradient(y0 + inset, bottom, {255, 255, 255, 70}, {255, 255, 255, 10});
        const int32_t radius = CornerRadius(x0 + inset, x1 - inset, y0 + inset, bottom);
        m_movie.add(shapes::defineShape(32, id, {x0 + inset, x1 - inset, y0 + inset, bottom}, {fill}, {},
                                        [&](shapes::Outline& o) {
                                            o.styles(1, 0, 0);
                                            RoundedRectangle(o, x0 + inset, x1 - inset, y0 + inset, bottom, radius);
                                            o.end();
                                        }));
        return id;
    }

    // `colour` moved `amount` of the way towards the grey level `towards`.
    static shapes::Colour Tint(shapes::Colour colour, int towards, float amount)
    {
        const auto mix = [&](uint8_t c) { return uint8_t(float(c) + (float(towards) - float(c)) * amount); };
        return {mix(colour.r), mix(colour.g), mix(colour.b), colour.a};
    }

    // A fill running from `top` at y0 to `bottom` at y1 (the gradient's square turned on its side).
    static shapes::Fill VerticalGradient(int32_t y0, int32_t y1, shapes::Colour top, shapes::Colour bottom)
    {
        shapes::Fill fill;
        fill.type = 0x10;
        fill.gradient = {{0, top}, {255, bottom}};
        const double scale = double(std::max(1, y1 - y0)) / 32768.0;
        fill.matrix.hasScale = true;
        fill.matrix.scaleX = fill.matrix.scaleY = 0;
        fill.matrix.hasRotate = true;
        fill.matrix.rotate0 = scale;
        fill.matrix.rotate1 = -scale;
        fill.matrix.translateY = (y0 + y1) / 2;
        return fill;
    }

    static int32_t CornerRadius(int32_t x0, int32_t x1, int32_t y0, int32_t y1)
    {
        return std::max<int32_t>(0, std::min({10 * kTwips, (x1 - x0) / 4, (y1 - y0) / 4}));
    }

    static void RoundedRectangle(shapes::Outline& o, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t r)
    {
        const int32_t w = x1 - x0 - 2 * r, h = y1 - y0 - 2 * r;
        o.moveTo(x0 + r, y0);
        if (w > 0)
            o.lineBy(w, 0);
        if (r > 0)
            o.curveBy(r, 0, 0, r);
        if (h > 0)
            o.lineBy(0, h);
        if (r > 0)
            o.curveBy(0, r, -r, 0);
        if (w > 0)
            o.lineBy(-w, 0);
        if (r > 0)
            o.curveBy(-r, 0, 0, -r);
        if (h > 0)
            o.lineBy(0, -h);
        if (r > 0)
            o.curveBy(0, -r, r, 0);
    }

    // A dark, half-transparent cover of a button's rounded shape.
    uint16_t Cover(int32_t x0, int32_t x1, int32_t y0, int32_t y1)
    {
        const uint16_t id = m_movie.takeId();
        m_movie.add(shapes::defineShape(32, id, {x0, x1, y0, y1}, {shapes::solid(0, 0, 0, 150)}, {},
                                        [&](shapes::Outline& o) {
                                            o.styles(1, 0, 0);
                                            RoundedRectangle(o, x0, x1, y0, y1, CornerRadius(x0, x1, y0, y1));
                                            o.end();
                                        }));
        return id;
    }

    // A borderless rectangle of one colour.
    uint16_t Rectangle(int32_t x0, int32_t x1, int32_t y0, int32_t y1, shapes::Colour colour)
    {
        const uint16_t id = m_movie.takeId();
        m_movie.add(shapes::defineShape(32, id, {x0, x1, y0, y1}, {shapes::solid(colour.r, colour.g, colour.b, colour.a)},
                                        {}, [&](shapes::Outline& o) {
                                            o.styles(1, 0, 0).polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
                                            o.end();
                                        }));
        return id;
    }

    static std::vector<MenuMovie::Frame> ButtonFrames(uint16_t cover, uint16_t coverDepth, bool fourth)
    {
        std::vector<MenuMovie::Frame> frames(fourth ? 4 : 3);
        frames[0].stop = true;
        frames[1].label = "pressed";
        frames[1].stop = true;
        frames[2].stop = true;
        frames[2].places = {{cover, "", coverDepth}};
        if (fourth)
            frames[3].stop = true;
        return frames;
    }

    const ScreenMovieSpec& m_spec;
    MenuMovie m_movie;
    uint16_t m_font = 0;
};

} // namespace

void AddClip(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    spec.screens.push_back(path);
    spec.boxes[path] = box;
}

void AddText(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    spec.texts.insert(path);
}

void AddClearText(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddText(spec, path, box);
    spec.clearTexts.insert(path);
}

void AddClearClip(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    spec.clears.insert(path);
}

void AddScrollBar(ScreenMovieSpec& spec, const std::string& group, const ScreenBox& track, int thumbLength,
                  bool across, const std::string& button)
{
    constexpr int kEnd = 6;
    const int w = track.x1 - track.x0, h = track.y1 - track.y0;
    // A clip drawn from its own corner, placed at (x, y) from the corner of what holds it.
    const auto placed = [&spec](const std::string& path, int width, int height, int x, int y) {
        spec.boxes[path] = {0, 0, width, height};
        spec.offsets[path] = {x, y};
    };
    const auto piece = [&](const std::string& path, int along, int length) {
        AddClip(spec, path, {});
        if (across)
            placed(path, length, h, along, 0);
        else
            placed(path, w, length, 0, along);
    };
    AddClip(spec, group, track);
    const std::string thumb = group + ".bgScrollbar";
    const int tw = across ? thumbLength : w, th = across ? h : thumbLength;
    AddClearClip(spec, thumb, {});
    placed(thumb, tw, th, track.x0, track.y0);
    piece(thumb + ".bg02", 0, kEnd);
    piece(thumb + ".bg01", kEnd, thumbLength - 2 * kEnd);
    piece(thumb + ".bg03", thumbLength - kEnd, kEnd);
    AddClearClip(spec, group + "." + button, {});
    placed(group + "." + button, tw, th, track.x0, track.y0);
}

void AddFittedText(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box, const std::string& longest)
{
    AddText(spec, path, box);
    spec.longestTexts[path] = longest;
}

void AddButton(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    spec.buttons.insert(path);
}

void AddTimeline(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box, int frames)
{
    AddClip(spec, path, box);
    spec.timelines[path] = frames;
}

void AddSpot(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    spec.screens.push_back(path);
    spec.boxes[path] = {0, 0, box.x1 - box.x0, box.y1 - box.y0};
    spec.offsets[path] = {box.x0, box.y0};
    spec.clears.insert(path);
}

ScreenBox BoxWithin(const ScreenBox& at, int x0, int y0, int x1, int y1)
{
    return {at.x0 + x0, at.y0 + y0, at.x0 + x1, at.y0 + y1};
}

std::string TwoDigits(int n)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n);
    return digits;
}

std::string Numbered(const std::string& base, int n)
{
    return base + TwoDigits(n);
}

std::string NumberedChild(const std::string& parent, const char* stem, int n)
{
    return Numbered(parent + "." + stem, n);
}

namespace {

// On a small screen the menus draw the kit's texts in its English face at half their size in
// pixels, then doubled (so in whole pairs of pixels): every glyph advances three fifths of that,
// rounded to a pixel; the space has no outline and comes from the device font (six pixels at 18).
int HalfScaleAdvance(unsigned char c, int size)
{
    const int half = size / 2;
    if (c == ' ')
        return 2 * ((6 * size + 35) / 36);
    if (c > 32 && c < 127)
        return 2 * ((3 * half + 2) / 5);
    // A character beyond ASCII counts as a full square.
    return c >= 0xC0 ? 2 * ((size + 1) / 2) : 0;
}

// The same advance in device pixels where the menus draw glyphs at `pixels` (retina screens draw
// them at their size or twice it), where each glyph rounds on its own.
int DeviceAdvance(unsigned char c, int pixels)
{
    if (c == ' ')
        return (pixels + 2) / 3;
    if (c > 32 && c < 127)
        return (3 * pixels + 2) / 5;
    return c >= 0xC0 ? pixels : 0;
}

// The width of one line of `text` at `size` pixels: the widest the line comes out at any of the
// menus' glyph scales, so that no screen size breaks a word the kit laid out on one line.
int TextWidth(const std::string& text, int size)
{
    int half = 0, whole = 0, twice = 0;
    for (unsigned char c : text) {
        half += HalfScaleAdvance(c, size);
        whole += DeviceAdvance(c, size);
        twice += DeviceAdvance(c, 2 * size);
    }
    return std::max({half, whole, (twice + 1) / 2});
}

} // namespace

int FittingTextSize(const std::string& text, int fieldWidth, int largest)
{
    // The player keeps two pixels clear at each side and wraps as a line reaches the rest.
    const int room = fieldWidth - 4;
    for (int size = largest; size >= kSmallestTextSize; --size)
        if (TextWidth(text, size) < room)
            return size;
    return 0;
}

void DrawClipNames(bool on)
{
    s_clipNames = on;
}

std::string ScreenMovie(const ScreenMovieSpec& spec)
{
    return ScreenMovieBuilder(spec).Build();
}

} // namespace kit
