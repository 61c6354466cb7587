/*
 * Scrolls texts through slots that callers reach by handle. StartRollText claims a free slot and
 * packs its index with a serial, Update moves the running slots, and GetXPosValue gives the
 * position or sets a dead handle to -1. The serial keeps an old handle from reading the text that
 * has since taken its slot.
 */
#include "Game/engine/2d/RollTextMgr.h"

int RollTextMgr::StartRollText(float x, float boxWidth, float textWidth, bool pauseMode, bool centre)
{
    int index = 0;
    while (index < kSlots && (slots[size_t(index)].flags & kInUse))
        ++index;
    if (index == kSlots)
        return -1;
    RollSlot& slot = slots[size_t(index)];
    slot.elapsed = 0;
    const float offset = textWidth > boxWidth && centre ? (textWidth - boxWidth) * 0.5f : 0.0f;
    slot.originX = slot.x = x + offset;
    slot.boxRight = slot.originX + boxWidth;
    slot.textWidth = textWidth;
    // Serials run from 1 to 16383 and start again at 1, so they fit in the 14 bits below kRunning.
    rollSerial = rollSerial > kLastSerial - 1 ? 1 : rollSerial + 1;
    slot.flags = kRunning | kInUse | (pauseMode ? kPauseMode : 0) | rollSerial;
    return rollSerial | index << 16;
}

RollTextMgr::RollSlot* RollTextMgr::Live(int handle)
{
    const int index = handle >> 16;
    if (handle < 0 || index >= kSlots)
        return nullptr;
    RollSlot& slot = slots[size_t(index)];
    return (slot.flags & kInUse) && (slot.flags & kLastSerial) == (handle & 0xFFFF) ? &slot : nullptr;
}

bool RollTextMgr::GetXPosValue(int& handle, float& x)
{
    const RollSlot* slot = Live(handle);
    if (!slot) {
        handle = -1;
        return false;
    }
    x = slot->x;
    return true;
}

void RollTextMgr::StopRollText(int& handle)
{
    if (RollSlot* slot = Live(handle))
        slot->flags = 0;
    handle = -1;
}

void RollTextMgr::Step(RollSlot& slot, int dt, float step)
{
    if (slot.boxRight - slot.originX >= slot.textWidth) {
        slot.x = slot.originX;
        return;
    }
    slot.elapsed += dt;
    if (!(slot.flags & kPauseMode)) {
        // Out of the box on the left, the text comes back at once.
        if (slot.x >= slot.originX - slot.textWidth) {
            slot.x -= step;
        } else {
            slot.x = slot.originX;
            slot.elapsed = 0;
        }
        return;
    }
    if (slot.elapsed <= kPause)
        return;
    // Here the text's right edge meets the box's: a box from 0 to 100 and a text of 160 give -60.
    const float end = slot.boxRight - slot.textWidth;
    if (slot.x >= end) {
        slot.x -= step;
        if (slot.x < end)
            slot.elapsed = 0; // rests at the end
    } else {
        slot.x = slot.originX;
        slot.elapsed = 0; // back to the beginning, and another rest
    }
}

void RollTextMgr::Update(int dtMs)
{
    // Integer division yields whole pixels: 50 ms gives 3, 33 ms gives 1.
    const float step = float(dtMs * 60 / 1000);
    for (RollSlot& slot : slots)
        if ((slot.flags & kRunning) && (slot.flags & kInUse))
            Step(slot, dtMs, step);
}
