/*
 * Records GUI drawing so that tests can inspect it without a video driver. Constructing the object
 * installs it as the toolkit's global painter; each of the four drawing overrides then builds an
 * Op through make, fills in its colours and, for images, its texture details, and appends it to
 * Ops. The driver pointer passed to the overrides is ignored.
 */
#pragma once
// A 2D driver for GUI tests: while it lives, every rectangle, gradient and image the GUI toolkit
// draws is recorded in call order (with its colours, texture, source and clip) instead of drawn.
#include "eng/gui/GUIDraw.h"
#include "eng/video/ITexture.h"

#include <vector>

namespace testkit {

class Recording2DDriver : public eng::gui::IGUIPainter {
public:
    enum Kind { Fill, Gradient, Image };
    struct Op {
        Kind kind;
        eng::core::rect<eng::s32> rect;     // destination (images: position and source size)
        eng::video::SColor colors[4];      // upper-left, upper-right, lower-left, lower-right
        // A bare pointer that does not keep the texture alive: compare it for identity, and
        // dereference it only while something else holds the texture.
        const eng::video::ITexture* texture = nullptr;
        eng::core::rect<eng::s32> source;
        // Tells a call without a clip apart from one with an empty clip rectangle; clip has
        // meaning only when this is true.
        bool clipped = false;
        eng::core::rect<eng::s32> clip;
        bool useAlpha = false;

        // The upper-left colour, which stands for the whole operation except in a gradient, where
        // the corners may differ.
        eng::u32 color() const { return colors[0].color; }
    };

    Recording2DDriver() { eng::gui::IGUIPainter::set(this); }
    // Leaves no painter set, rather than restoring one that was there before, so recorders should
    // not be nested.
    ~Recording2DDriver() override { eng::gui::IGUIPainter::set(nullptr); }

    void fill(eng::video::IVideoDriver*, eng::video::SColor color, const eng::core::rect<eng::s32>& r,
              const eng::core::rect<eng::s32>* clip) override
    {
        Op op = make(Fill, r, clip);
        // A single colour fills all four corners, so fills and gradients can be compared in the
        // same way.
        for (auto& c : op.colors)
            c = color;
        Ops.push_back(op);
    }
    void fillGradient(eng::video::IVideoDriver*, const eng::core::rect<eng::s32>& r, eng::video::SColor ul,
                      eng::video::SColor ur, eng::video::SColor ll, eng::video::SColor lr,
                      const eng::core::rect<eng::s32>* clip) override
    {
        Op op = make(Gradient, r, clip);
        op.colors[0] = ul;
        op.colors[1] = ur;
        op.colors[2] = ll;
        op.colors[3] = lr;
        Ops.push_back(op);
    }
    void image(eng::video::IVideoDriver*, const boost::intrusive_ptr<eng::video::ITexture>& texture,
               const eng::core::position2d<eng::s32>& position, const eng::core::rect<eng::s32>& source,
               const eng::core::rect<eng::s32>* clip, eng::video::SColor color, bool useAlpha) override
    {
        // An unscaled image has no destination of its own, so one is derived: a 32 x 16 source at
        // (10, 20) gives (10, 20) to (42, 36).
        addImage(eng::core::rect<eng::s32>(position, source.getSize()), texture, source, clip, color, useAlpha);
    }
    void scaledImage(eng::video::IVideoDriver*, const boost::intrusive_ptr<eng::video::ITexture>& texture,
                     const eng::core::rect<eng::s32>& destination, const eng::core::rect<eng::s32>& source,
                     const eng::core::rect<eng::s32>* clip, eng::video::SColor color, bool useAlpha) override
    {
        addImage(destination, texture, source, clip, color, useAlpha);
    }

    // Grows until the test clears it; the recorder itself never empties it.
    std::vector<Op> Ops;

private:
    void addImage(const eng::core::rect<eng::s32>& destination,
                  const boost::intrusive_ptr<eng::video::ITexture>& texture, const eng::core::rect<eng::s32>& source,
                  const eng::core::rect<eng::s32>* clip, eng::video::SColor color, bool useAlpha)
    {
        Op op = make(Image, destination, clip);
        for (auto& c : op.colors)
            c = color;
        op.texture = texture.get();
        op.source = source;
        op.useAlpha = useAlpha;
        Ops.push_back(op);
    }
    // Fills the part common to all kinds. The clip is copied by value because the caller's pointer
    // need not outlive the call.
    static Op make(Kind kind, const eng::core::rect<eng::s32>& r, const eng::core::rect<eng::s32>* clip)
    {
        Op op;
        op.kind = kind;
        op.rect = r;
        op.clipped = clip != nullptr;
        if (clip)
            op.clip = *clip;
        return op;
    }
};

} // namespace testkit
