/*
 * Decodes one contest record from a packet body in wire order: six values, the round, more
 * numbers, and two texts that go into one language slot.
 */
#include "Game/data/GameMatch.h"

#include "base/network/Buffer.h"
#include "base/thread/Logger.h"

std::vector<GameMatch> g_vecGameMatch;

namespace {

// With fewer than four bytes left, the field keeps its earlier value and the read position stays
// where it is.
void ReadMatchInt(IStreamBuffer& in, int32_t& v)
{
    if (in.Remaining() >= 4)
        in >> v;
}

} // namespace

void GameMatchRound::Load(IStreamBuffer& in)
{
    for (int32_t& v : values)
        ReadMatchInt(in, v);
}

void GameMatch::Load(IStreamBuffer& in)
{
    for (int32_t& v : values)
        ReadMatchInt(in, v);
    round.Load(in);
    ReadMatchInt(in, value7);
    int32_t slot = 0;
    ReadMatchInt(in, slot);
    // Both texts are read before the slot is checked, so value8 is still read from its own bytes
    // when they are dropped.
    std::string firstText, secondText;
    in >> firstText >> secondText;
    if (slot >= 0 && slot < String_Match::kLanguageSlots) {
        first.texts[slot] = std::move(firstText);
        second.texts[slot] = std::move(secondText);
    } else {
        LOG_W("GameMatch::Load: language slot %d is outside the table, its texts are dropped", slot);
    }
    ReadMatchInt(in, value8);
}
