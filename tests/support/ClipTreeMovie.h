#pragma once
// A menu movie from clip paths below one root clip: a dotted path nests ("a.b" is "b" inside
// "a"); each clip may be drawn as a box on the 960 x 640 stage, have a number of stopped frames,
// or be a text field. Clips named by no entry but by a longer path are plain one-frame holders.
#include "authoring/MenuMovie.h"
#include "authoring/SwfFonts.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

struct ClipEntry {
    std::string path;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // no box when empty
    int frames = 1;
    bool text = false;
    // The text field's glyphs come from an embedded font, so its text has a width.
    bool measured = false;
    // The frames play on from a goto (a timeline) instead of each stopping.
    bool plays = false;
    // Where the clip is placed in its parent, in pixels (a list's rows are copies moved apart).
    int placeX = 0, placeY = 0;
    // A measured field that breaks its lines (multiline, word wrap).
    bool wrapped = false;
};

class ClipTreeMovie {
public:
    explicit ClipTreeMovie(std::string root) : m_root(std::move(root)) {}

    ClipTreeMovie& Box(const std::string& path, int x0, int y0, int x1, int y1, int frames = 1)
    {
        Node& n = At(path);
        n.entry = {path, x0, y0, x1, y1, frames, false, false, n.entry.plays, n.entry.placeX, n.entry.placeY};
        return *this;
    }
    // Places the clip at (x, y) in its parent; its box is drawn relative to that place.
    ClipTreeMovie& Place(const std::string& path, int x, int y)
    {
        Node& n = At(path);
        n.entry.placeX = x;
        n.entry.placeY = y;
        return *this;
    }
    ClipTreeMovie& Frames(const std::string& path, int frames)
    {
        At(path).entry.frames = frames;
        return *this;
    }
    // A timeline of frames that play on once started.
    ClipTreeMovie& Timeline(const std::string& path, int frames)
    {
        Node& n = At(path);
        n.entry.frames = frames;
        n.entry.plays = true;
        return *this;
    }
    // A text field of 200 x 20 pixels at (x, y).
    ClipTreeMovie& Text(const std::string& path, int x = 0, int y = 0)
    {
        Node& n = At(path);
        n.entry.text = true;
        n.entry.x0 = x;
        n.entry.y0 = y;
        return *this;
    }

    // A text field as Text's whose glyphs (each 512 units wide) come from an embedded font.
    ClipTreeMovie& MeasuredText(const std::string& path, int x = 0, int y = 0)
    {
        Text(path, x, y);
        At(path).entry.measured = true;
        return *this;
    }

    // A measured text field that breaks its text into lines.
    ClipTreeMovie& WrappedText(const std::string& path, int x = 0, int y = 0)
    {
        MeasuredText(path, x, y);
        At(path).entry.wrapped = true;
        return *this;
    }

    std::string Bytes()
    {
        using authoring::MenuMovie;
        MenuMovie m;
        uint16_t font = 0;
        if (UsesFont(m_top)) {
            authoring::swffonts::Font2 f = authoring::swffonts::asciiFont(512);
            f.id = font = m.takeId();
            m.add(authoring::swffonts::defineFont2(f));
        }
        std::vector<MenuMovie::Child> children;
        uint16_t depth = 1;
        for (const auto& c : m_top.children)
            children.push_back(Placed({Write(m, *c, font), c->name, depth++}, *c));
        const uint16_t root = m.clip(MenuMovie::menuFrames(), children);
        const MenuMovie::Bytes bytes = m.movie({{root, m_root, 1}}, {MenuMovie::Frame()}, 960, 640);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    struct Node {
        std::string name;
        ClipEntry entry;
        std::vector<std::unique_ptr<Node>> children;
    };

    Node& At(const std::string& path)
    {
        Node* node = &m_top;
        for (size_t start = 0; start <= path.size();) {
            const size_t dot = std::min(path.find('.', start), path.size());
            const std::string name = path.substr(start, dot - start);
            auto it = std::find_if(node->children.begin(), node->children.end(),
                                   [&](const auto& c) { return c->name == name; });
            if (it == node->children.end()) {
                node->children.push_back(std::make_unique<Node>());
                node->children.back()->name = name;
                it = node->children.end() - 1;
            }
            node = it->get();
            start = dot + 1;
        }
        return *node;
    }

    static authoring::MenuMovie::Child Placed(authoring::MenuMovie::Child child, const Node& node)
    {
        child.x = node.entry.placeX * 20;
        child.y = node.entry.placeY * 20;
        return child;
    }

    static bool UsesFont(const Node& node)
    {
        return node.entry.measured ||
               std::any_of(node.children.begin(), node.children.end(), [](const auto& c) { return UsesFont(*c); });
    }

    static uint16_t MeasuredField(authoring::MenuMovie& m, const ClipEntry& e, uint16_t font)
    {
        authoring::swffonts::EditText t;
        t.id = m.takeId();
        t.xmin = e.x0 * 20;
        t.xmax = (e.x0 + 200) * 20;
        t.ymin = e.y0 * 20;
        t.ymax = (e.y0 + 20) * 20;
        t.fontId = font;
        t.readOnly = true;
        t.html = true;
        t.multiline = t.wordWrap = e.wrapped;
        m.add(authoring::swffonts::defineEditText(t));
        return t.id;
    }

    static uint16_t Write(authoring::MenuMovie& m, const Node& node, uint16_t font)
    {
        using authoring::MenuMovie;
        const ClipEntry& e = node.entry;
        if (e.text && e.measured)
            return MeasuredField(m, e, font);
        if (e.text)
            return m.textField(e.x0 * 20, (e.x0 + 200) * 20, e.y0 * 20, (e.y0 + 20) * 20);
        std::vector<MenuMovie::Child> children;
        uint16_t depth = 1;
        if (e.x1 > e.x0 && e.y1 > e.y0)
            children.push_back({m.shape(e.x0 * 20, e.x1 * 20, e.y0 * 20, e.y1 * 20), "", depth++});
        for (const auto& c : node.children)
            children.push_back(Placed({Write(m, *c, font), c->name, depth++}, *c));
        std::vector<MenuMovie::Frame> frames(std::max(e.frames, 1));
        for (auto& f : frames)
            f.stop = !e.plays;
        return m.clip(frames, children);
    }

    std::string m_root;
    Node m_top;
};

} // namespace testkit
