/*
 * Assembles small SWF movies in memory. The definition methods append their tags to one shared
 * buffer and return the id they used, so a child is defined before the clip that places it.
 * frameTags turns frame descriptions into tags for sprites and for the root alike, and movie()
 * puts the collected definitions ahead of the root's frames, because a player must know a
 * character before it is placed.
 */
#include "authoring/MenuMovie.h"

#include "authoring/SwfShapes.h"

namespace authoring {

namespace sw = swftags;
typedef ActionAssembler A;

uint16_t MenuMovie::shape(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    add(sw::defineShape(m_nextId, xmin, xmax, ymin, ymax));
    return m_nextId++;
}

uint16_t MenuMovie::colourBox(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    namespace shapes = swfshapes;
    // SWF coordinates are in twips, 20 to a pixel: a width of 50 becomes 1000.
    const int32_t x1 = w * 20, y1 = h * 20;
    add(shapes::defineShape(2, m_nextId, shapes::Bounds{0, x1, 0, y1}, {shapes::solid(r, g, b)}, {},
                            [&](shapes::Outline& o) { o.styles(1, 0, 0).polygon({{0, 0}, {x1, 0}, {x1, y1}, {0, y1}}); }));
    return m_nextId++;
}

uint16_t MenuMovie::textField(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    add(sw::defineEditText(m_nextId, xmin, xmax, ymin, ymax));
    return m_nextId++;
}

MenuMovie::Bytes MenuMovie::frameTags(const std::vector<Frame>& frames, const std::vector<Child>& children)
{
    std::vector<Bytes> tags;
    for (size_t f = 0; f < frames.size(); f++) {
        const Frame& frame = frames[f];
        if (!frame.label.empty())
            tags.push_back(sw::frameLabel(frame.label));
        // The clip's children go ahead of frame 0's own places, so an entry there can already move
        // one of them by its depth.
        std::vector<Child> placed = frame.places;
        if (f == 0)
            placed.insert(placed.begin(), children.begin(), children.end());
        for (const Child& c : placed) {
            sw::Place p;
            p.depth = c.depth;
            p.move = c.move;
            // A move addresses whatever stands at the depth, so it carries neither character nor
            // name; those fields of the child are then ignored.
            p.hasCharacter = !c.move;
            p.character = c.character;
            p.hasMatrix = true;
            p.matrix.translateX = c.x;
            p.matrix.translateY = c.y;
            p.name = c.move ? std::string() : c.name;
            p.hasClipDepth = c.clipDepth != 0;
            p.clipDepth = c.clipDepth;
            tags.push_back(sw::place(p));
        }
        if (!frame.actions.empty() || frame.stop) {
            Bytes actions = frame.actions;
            // 0x07 is the stop action and 0x00 ends the list. An end byte already inside
            // `frame.actions` would cut the script off before the stop.
            if (frame.stop)
                actions.push_back(0x07);
            actions.push_back(0x00);
            tags.push_back(sw::doAction(actions));
        }
        // Even an empty frame gets its ShowFrame, which keeps the number of frames shown equal to
        // the count in the sprite or movie header.
        tags.push_back(sw::showFrame());
    }
    return sw::cat(tags);
}

uint16_t MenuMovie::clip(const std::vector<Frame>& frames, const std::vector<Child>& children)
{
    // A sprite holds a tag stream of its own, which needs its own End tag inside the definition.
    Bytes inner = frameTags(frames, children);
    const Bytes endTag = sw::end();
    inner.insert(inner.end(), endTag.begin(), endTag.end());
    add(sw::defineSprite(m_nextId, (uint16_t)frames.size(), inner));
    return m_nextId++;
}

std::vector<MenuMovie::Frame> MenuMovie::menuFrames()
{
    // Playback runs from a label to the next stopped frame. Frame 3 stays at its defaults so that
    // "hide" passes through it; a run without a final stop would play on into the next label's
    // frames.
    std::vector<Frame> frames(7);
    frames[0].stop = true;
    frames[1].label = "show";
    frames[1].stop = true;
    frames[2].label = "hide";
    frames[4].stop = true; // "hide" runs three frames
    frames[5].label = "focus_in";
    frames[5].stop = true;
    frames[6].label = "focus_out";
    frames[6].stop = true;
    return frames;
}

MenuMovie::Bytes MenuMovie::tracingMethods(const std::vector<std::string>& methods)
{
    A all;
    for (const std::string& m : methods) {
        A body;
        // The stack code evaluates `"<method> " + this._name`: 0x1C looks up `this`, 0x4E reads
        // the member, 0x47 adds and 0x26 traces. onPress on a clip named "ok" gives "onPress ok".
        body.push({A::str(m + " "), A::str("this")}).op(0x1C).push({A::str("_name")}).op(0x4E).op(0x47).op(0x26);
        all.defineFunction(m, {}, body);
    }
    return all.bytes();
}

std::vector<std::string> MenuMovie::allButtonMethods()
{
    return {"onPress",   "onRelease",  "onReleaseOutside", "onRollOver",   "onRollOut",
            "onDragOver", "onDragOut", "on_clicked",       "on_focus_in", "on_focus_out"};
}

std::vector<MenuMovie::Frame> MenuMovie::buttonFrames(const std::vector<std::string>& tracedMethods)
{
    std::vector<Frame> frames(4);
    // The methods come into being when frame 0's script runs, so they do not exist before the clip
    // has entered it.
    frames[0].actions = tracingMethods(tracedMethods);
    frames[0].stop = true;
    frames[1].label = "pressed";
    frames[1].stop = true;
    frames[2].label = "focus_in";
    frames[2].stop = true;
    frames[3].label = "focus_out";
    frames[3].stop = true;
    return frames;
}

MenuMovie::Bytes MenuMovie::movie(const std::vector<Child>& rootChildren, const std::vector<Frame>& rootFrames,
                                  int stageWidth, int stageHeight) const
{
    Bytes tags = m_definitions;
    // The children are placed by frame 0, so an empty `rootFrames` would leave them out
    // altogether.
    const Bytes frames = frameTags(rootFrames, rootChildren);
    tags.insert(tags.end(), frames.begin(), frames.end());
    SwfWriter::MovieHeader h;
    h.frameCount = (uint16_t)rootFrames.size();
    h.width = stageWidth * 20;
    h.height = stageHeight * 20;
    return SwfWriter::movie(h, tags, false);
}

} // namespace authoring
