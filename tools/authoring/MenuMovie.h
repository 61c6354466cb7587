#pragma once
#include "authoring/ActionAssembler.h"
#include "authoring/SwfTags.h"

#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

struct MenuChild {
    uint16_t character = 0;
    std::string name;
    uint16_t depth = 1;
    int32_t x = 0, y = 0; // translation in twips
    bool move = false;    // moves what stands at `depth` to (x, y) instead of placing `character`
    uint16_t clipDepth = 0; // a mask over the depths above it up to this one (0: not a mask)
};

struct MenuFrame {
    std::string label;           // empty: none
    std::vector<uint8_t> actions; // action records without End, run when the frame is entered
    bool stop = false;           // a stop() after the actions
    // Placed when the frame is entered (frame 0 places the clip's children); a frame entered
    // backwards from a later one has the display list of frame 0 again.
    std::vector<MenuChild> places;
};

// Builds menu movies for the menu layer's tests: clips with labelled frames ("show", "hide",
// "focus_in", "focus_out", "pressed"), named children, buttons and scripts.
class MenuMovie {
public:
    typedef SwfWriter::Bytes Bytes;

    typedef MenuFrame Frame;
    typedef MenuChild Child;

    // A rectangle in twips that hit-tests by its bounds.
    uint16_t shape(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
    // A filled box of one colour from (0, 0), w x h stage units, that draws.
    uint16_t colourBox(int w, int h, uint8_t r, uint8_t g, uint8_t b);
    uint16_t textField(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
    // A sprite whose frame 0 places the children.
    uint16_t clip(const std::vector<Frame>& frames, const std::vector<Child>& children);
    // An id for a definition the caller writes and adds.
    uint16_t takeId() { return m_nextId++; }
    void add(const Bytes& tag) { m_definitions.insert(m_definitions.end(), tag.begin(), tag.end()); }

    // A menu screen: a stopped first frame, then one-frame "show", "focus_in" and "focus_out"
    // runs and a three-frame "hide" run, each ending stopped.
    static std::vector<Frame> menuFrames();
    // A "btn" clip's frames: stopped idle, "pressed", "focus_in" and "focus_out"; frame 0
    // defines methods that trace "<method> <instance name>".
    static std::vector<Frame> buttonFrames(const std::vector<std::string>& tracedMethods);
    static std::vector<std::string> allButtonMethods();
    // Action records that define methods tracing "<method> <instance name>".
    static Bytes tracingMethods(const std::vector<std::string>& methods);

    // The movie: definitions, then the root's frames (frame 0 places the children), on a stage
    // of the given size in pixels.
    Bytes movie(const std::vector<Child>& rootChildren, const std::vector<Frame>& rootFrames = {Frame()},
                int stageWidth = 480, int stageHeight = 320) const;

private:
    static Bytes frameTags(const std::vector<Frame>& frames, const std::vector<Child>& children);
    uint16_t m_nextId = 1;
    Bytes m_definitions;
};

} // namespace authoring
