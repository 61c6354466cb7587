/*
 * Sets up how each newborn looks and then samples the animation tracks while it lives.
 * initPColor() stores a track offset per particle and applyPColor() adds it to the particle's age,
 * so particles sharing a track can play it at different phases. NextCell outlives a batch, which
 * lets the sequential pick carry on where the previous births stopped.
 */
#pragma once
// Colour and texture of the second flavour: atlas cells, flips and random colours chosen at
// birth; the colour and texture tracks played over each particle's life.
#include "eng/collada/SAnimationAccessor.h"
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSColorTracks.h"

#include <cmath>
#include <utility>

namespace eng {
namespace ps {

template <class T>
class GNPSColorModel : public virtual IParticleContext<T>, public PSColorTracks<s32> {
public:
    using typename IParticleContext<T>::ParticleItt;

    GNPSColorModel() : PSColorTracks(1, 1.0f)
    {
        // The auto parameter lets one lambda register track fields of different types.
        registerTracks([this](const char* name, auto* field) { this->registerParameter(name, field); });
        this->registerParameter("TintStrength", &TintStrength);
        this->registerParameter("TintColor", &TintColor);
        this->registerParameter("Visibility", &Visibility);
        this->registerParameter("RandomColor", &RandomColor);
        this->registerParameter("TextureSubDiviseH", &TextureSubDiviseH);
        this->registerParameter("TextureSubDiviseV", &TextureSubDiviseV);
        this->registerParameter("TextureSubDiviseRandomPick", &TextureSubDiviseRandomPick);
        this->registerParameter("FlipU", &FlipU);
        this->registerParameter("FlipV", &FlipV);
    }

    bool hasColorAnimationTrack() override { return DiffuseColorTrack != nullptr; }
    void initPColorModel() override {}

    void initPColor(ParticleItt first, ParticleItt last) override
    {
        PSRandom& random = *this->getPRand();
        for (ParticleItt p = first; p != last; ++p) {
            // The cell must be written before the flips, which only swap its edges: with FlipU,
            // (0, 0, 0.5, 0.5) becomes (0.5, 0, 0, 0.5).
            pickCell(*p, random);
            if (FlipU)
                std::swap(p->TexRect[0], p->TexRect[2]);
            if (FlipV)
                std::swap(p->TexRect[1], p->TexRect[3]);
            if (this->hasTracks()) {
                p->TrackOffset = spread(AnimOffset, AnimOffsetVariation, random);
                p->TrackLength = spread(AnimLength, AnimLengthVariation, random);
            }
        }
        if (!RandomColor)
            return;
        // Colours take a second pass, after the cell and track draws of the whole batch. Merging
        // the loops would change which random number each particle gets.
        for (ParticleItt p = first; p != last; ++p) {
            // Named draws fix their order, which C++ does not do for constructor arguments. A draw
            // of 0.5 gives 127, as the cast drops the fraction.
            const f32 r1 = random.rand(), r2 = random.rand(), r3 = random.rand();
            p->Color = video::SColor(u32(r3 * 255), u32(r2 * 255), u32(r1 * 255), 255);
        }
    }

    void applyPColor(ParticleItt first, ParticleItt last) override
    {
        if (!this->hasTracks())
            return;
        const collada::SAnimationAccessor texture(TextureTransformTrack, this->AnimationDatabase);
        const collada::SAnimationAccessor colour(DiffuseColorTrack, this->AnimationDatabase);
        const f32 textureLength = TextureTransformTrack ? f32(texture.getLength(0)) : 0;
        const f32 colourLength = DiffuseColorTrack ? f32(colour.getLength(0)) : 0;
        int textureHint = 0;
        for (; first != last; ++first) {
            // Type 1 measures age as a share of the lifetime, the others use the age itself. Age 1
            // of lifetime 4 with offset 0.5 gives 0.75 for type 1 and 1.5 otherwise.
            const f32 t = AnimKeyMappingType == 1 ? first->TrackOffset + first->Age / first->Lifetime
                                                  : first->Age + first->TrackOffset;
            if (TextureTransformTrack)
                readTexMatrix(texture, static_cast<int>(t * textureLength), textureHint, *first);
            if (DiffuseColorTrack) {
                int colourHint = static_cast<int>((t * 1000) / collada::SAnimationAccessor::MsPerFrame);
                colour.getValue(static_cast<int>(t * colourLength), &first->Color, colourHint, true);
            }
        }
    }

    u32 TintStrength = 0;
    u32 TintColor = 0;
    u32 Visibility = 0;
    s32 RandomColor = 0;
    s32 TextureSubDiviseH = 1;
    s32 TextureSubDiviseV = 1;
    s32 TextureSubDiviseRandomPick = 0;
    s32 NextCell = 0;
    s32 FlipU = 0;
    s32 FlipV = 0;

private:
    // base + (s r - s / 2) with s = base x fraction; no draw when s is 0.
    static f32 spread(f32 base, f32 fraction, PSRandom& random)
    {
        // A base of 10 with fraction 0.4 gives s = 4, so draws from 0 to 1 spread the result from
        // 8 to 12.
        const f32 s = base * fraction;
        return s == 0 ? base : base + (s * random.rand() + s * -0.5f);
    }

    // The atlas cell, in sequence or at random; a dimension below 1 counts as 1.
    void pickCell(T& p, PSRandom& random)
    {
        const s32 h = TextureSubDiviseH < 1 ? 1 : TextureSubDiviseH;
        const s32 v = TextureSubDiviseV < 1 ? 1 : TextureSubDiviseV;
        // A single cell leaves TexRect as it is, takes no draw and does not advance NextCell.
        if (h < 2 && v < 2)
            return;
        // Two large s32 counts could overflow a 32-bit product.
        const s64 cells = s64(h) * v;
        s64 cell;
        if (TextureSubDiviseRandomPick >= 1) {
            cell = static_cast<s64>(random.rand() * static_cast<f32>(cells));
            // The float product can reach the count itself, which would be one cell past the end.
            if (cell >= cells)
                cell = cells - 1;
        } else {
            cell = NextCell % cells;
            // The remainder of a negative NextCell is negative too: -1 with 4 cells gives -1,
            // lifted to 3.
            if (cell < 0)
                cell += cells;
            // Restarts at 0 from the largest s32, where adding 1 would overflow.
            NextCell = NextCell == 0x7FFFFFFF ? 0 : NextCell + 1;
        }
        const f32 du = 1.0f / static_cast<f32>(h), dv = 1.0f / static_cast<f32>(v);
        // Cells are numbered along the rows. With h = 4 and v = 2, cell 5 is column 1, row 1, and
        // its rectangle is (0.25, 0.5, 0.5, 1).
        const s64 col = cell % h, row = cell / h;
        p.TexRect[0] = static_cast<f32>(col) * du;
        p.TexRect[1] = static_cast<f32>(row) * dv;
        p.TexRect[2] = static_cast<f32>(col + 1) * du;
        p.TexRect[3] = static_cast<f32>(row + 1) * dv;
    }
};

} // namespace ps
} // namespace eng
