/*
 * Fills, replaces and clears the attachment slots of a GL render target, with one counted
 * reference held per filled slot. The public addTarget and setTarget overloads check the driver
 * and the object, then pass its format and size to the protected setTarget, which applies the
 * rules on size, colour format and packed depth-stencil and returns an emptied slot, or null. The
 * overload then stores the object there and takes the reference. An object set as
 * EAT_DEPTH_STENCIL goes into the depth slot and is copied to the stencil slot. Accepted changes
 * set Dirty.
 */
#include "eng/video/gl/CGLRenderTargetBase.h"

#include "eng/os/Printer.h"

namespace eng {
namespace video {

using RT = CCommonGLDriverBase::CRenderTargetBase;

// Kind decides which cast is made, so at most one of the two lookups gives an object; an empty
// slot gives EPF_UNKNOWN.
E_PIXEL_FORMAT RT::SAttachment::format() const
{
    if (const ITexture* t = texture())
        return t->getPixelFormat();
    if (const IRenderBuffer* b = renderBuffer())
        return b->getPixelFormat();
    return EPF_UNKNOWN;
}

// Drops the slot's own reference and returns it to the empty state. Calling it on an empty slot is
// harmless, so callers need not check first.
void RT::SAttachment::release()
{
    if (Object)
        Object->drop();
    Object = nullptr;
    Kind = EAK_NONE;
    Face = 0;
    Level = 0;
}

// The width of -1 means "no size yet"; the first setTarget replaces it with the size of its
// object.
RT::CRenderTargetBase(CCommonGLDriverBase* driver)
    : IRenderTarget(driver, core::dimension2d<int>(-1, -1)), Framebuffer(0), ColorFormat((u8)EPF_UNKNOWN),
      ColorCount(0), Dirty(true)
{
}

RT::~CRenderTargetBase()
{
    for (SAttachment& a : Attachments)
        a.release();
}

RT::SAttachment* RT::setTarget(E_ATTACHMENT_TYPE type, E_PIXEL_FORMAT format, const core::dimension2d<int>& size,
                               IReferenceCounted* object, u32 index)
{
    // 1. The first attachment gives the target its size; the others must match it.
    if (Size.Width == -1) {
        // Later attachments are compared with this size, and removing attachments does not reset
        // it.
        setSize(size);
        SizeChanged = 1;
        setViewport(core::rect<int>(0, 0, size.Width, size.Height));
    } else if (size != Size) {
        return nullptr;
    }
    // addTarget passes this index to ask for a new slot; any other value replaces what is already
    // there.
    const bool append = index == 0xFFFFFFFFu;
    SAttachment& depth = Attachments[SlotDepth];
    SAttachment& stencil = Attachments[SlotStencil];
    SAttachment* slot = nullptr;
    switch (type) {
    case EAT_COLOR: {
        const CCommonGLDriverBase* d = glDriver();
        if (append) {
            // The limit of 4 holds whatever the driver allows, because slot 4 is the depth slot.
            if (!d || ColorCount >= d->getMaxColorAttachments() || ColorCount >= 4) {
                os::Printer::log("Color attachment overflow!", ELL_WARNING);
                return nullptr;
            }
            if (ColorCount == 0)
                ColorFormat = (u8)format;
            else if (ColorFormat != (u8)format)
                return nullptr;
            slot = &Attachments[ColorCount++];
        } else {
            if (index >= ColorCount) {
                os::Printer::log("color attachment index out of bounds", ELL_INFORMATION);
                return nullptr;
            }
            // A lone colour attachment may be replaced by one of another format, as no other has
            // to agree with it. With two or more, the new format must equal ColorFormat.
            if (ColorCount == 1)
                ColorFormat = (u8)format;
            else if (ColorFormat != (u8)format)
                return nullptr;
            slot = &Attachments[index];
        }
        break;
    }
    case EAT_DEPTH:
        if (append && depth.Object) {
            os::Printer::log("depth attachement already added", ELL_ERROR);
            return nullptr;
        }
        // A packed object serves both slots, so a stencil already present must be this very
        // object. The branch below covers the reverse case: a plain depth format cannot join a
        // packed stencil.
        if (format == EPF_DEPTH24_STENCIL8) {
            if (stencil.Object && stencil.Object != object) {
                os::Printer::log("invalid packed depth stencil attachment (does not match added stencil attachment)",
                                 ELL_ERROR);
                return nullptr;
            }
        } else if (stencil.Object && stencil.format() == EPF_DEPTH24_STENCIL8) {
            os::Printer::log("invalid depth attachment (does not match added packed depth stencil attachment)",
                             ELL_ERROR);
            return nullptr;
        }
        slot = &depth;
        break;
    case EAT_STENCIL:
        if (append && stencil.Object) {
            os::Printer::log("stencil attachement already added", ELL_ERROR);
            return nullptr;
        }
        if (format == EPF_DEPTH24_STENCIL8) {
            if (depth.Object && depth.Object != object) {
                os::Printer::log("invalid packed depth stencil attachment (does not match added depth attachment)",
                                 ELL_ERROR);
                return nullptr;
            }
        } else if (depth.Object && depth.format() == EPF_DEPTH24_STENCIL8) {
            os::Printer::log("invalid stencil attachment (does not match added packed depth stencil attachment)",
                             ELL_ERROR);
            return nullptr;
        }
        slot = &stencil;
        break;
    case EAT_DEPTH_STENCIL:
        if (format != EPF_DEPTH24_STENCIL8) {
            os::Printer::log("invalid depth stencil pixel format", ELL_ERROR);
            return nullptr;
        }
        if (append && (depth.Object || stencil.Object)) {
            os::Printer::log("depth or stencil attachment already added", ELL_ERROR);
            return nullptr;
        }
        // Both halves are replaced together: stencil is emptied here, depth at the end, and the
        // calling overload fills both again.
        if (!append)
            stencil.release();
        slot = &depth;
        break;
    default:
        return nullptr;
    }
    // Emptied only after all checks have passed, so a refusal leaves the attachments as they were.
    // If the slot already holds the same object, the caller's intrusive_ptr keeps it alive until
    // it is grabbed again.
    slot->release();
    Dirty = true;
    return slot;
}

void RT::copyAttachment(u32 from, u32 to)
{
    // The two slots must differ, since the destination is released before the source is read.
    SAttachment& dst = Attachments[to];
    const SAttachment& src = Attachments[from];
    dst.release();
    dst.Kind = src.Kind;
    dst.Face = src.Face;
    dst.Level = src.Level;
    dst.Object = src.Object;
    // Each slot needs its own count because release() drops once per slot.
    if (dst.Object)
        dst.Object->grab();
}

bool RT::setTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<IRenderBuffer>& buffer, u32 index)
{
    const CCommonGLDriverBase* d = glDriver();
    if (!buffer || !d || !d->hasCapability(EC_FRAMEBUFFER_OBJECT))
        return false;
    SAttachment* slot = setTarget(type, buffer->getPixelFormat(), buffer->getSize(), buffer.get(), index);
    if (!slot)
        return false;
    slot->Kind = EAK_RENDER_BUFFER;
    slot->Face = 0;
    slot->Level = 0;
    slot->Object = buffer.get();
    buffer->grab();
    if (type == EAT_DEPTH_STENCIL)
        copyAttachment(SlotDepth, SlotStencil);
    return true;
}

bool RT::setTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<ITexture>& texture,
                   E_TEXTURE_CUBE_MAP_FACE face, u32 mipLevel, u32 index)
{
    const CCommonGLDriverBase* d = glDriver();
    if (!texture || !d || texture->getType() == ETT_3D)
        return false;
    // Colour textures are accepted without framebuffer objects; depth and stencil textures are
    // not.
    if (type != EAT_COLOR && !d->hasCapability(EC_FRAMEBUFFER_OBJECT))
        return false;
    const core::dimension2d<u32> ts = texture->getSize();
    SAttachment* slot = setTarget(type, texture->getPixelFormat(),
                                  core::dimension2d<int>((int)ts.Width, (int)ts.Height), texture.get(), index);
    if (!slot)
        return false;
    slot->Kind = EAK_TEXTURE;
    slot->Face = (u8)face;
    slot->Level = (u8)mipLevel;
    slot->Object = texture.get();
    texture->grab();
    if (type == EAT_DEPTH_STENCIL)
        copyAttachment(SlotDepth, SlotStencil);
    return true;
}

bool RT::addTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<IRenderBuffer>& buffer)
{
    return setTarget(type, buffer, 0xFFFFFFFFu);
}

bool RT::addTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<ITexture>& texture,
                   E_TEXTURE_CUBE_MAP_FACE face, u32 mipLevel)
{
    return setTarget(type, texture, face, mipLevel, 0xFFFFFFFFu);
}

u32 RT::getTargetCount(E_ATTACHMENT_TYPE type) const
{
    const SAttachment& depth = Attachments[SlotDepth];
    const SAttachment& stencil = Attachments[SlotStencil];
    switch (type) {
    case EAT_COLOR: return ColorCount;
    case EAT_DEPTH: return depth.Object ? 1 : 0;
    case EAT_STENCIL: return stencil.Object ? 1 : 0;
    // Counts only when one object fills both slots; separate depth and stencil objects give 0.
    case EAT_DEPTH_STENCIL: return depth.Object && depth.Object == stencil.Object ? 1 : 0;
    default: return 0;
    }
}

bool RT::removeTarget(E_ATTACHMENT_TYPE type, u32 index)
{
    switch (type) {
    case EAT_COLOR:
        if (index < ColorCount) {
            Attachments[index].release();
            // Closes the gap so that colour slots stay contiguous. Plain assignment moves the
            // reference without counting, and blanking the source keeps it from being dropped
            // twice. With 3 colours and index 0, slot 1 moves to 0, slot 2 to 1, slot 2 becomes
            // empty and ColorCount is 2.
            for (u32 i = index; i + 1 < ColorCount; ++i) {
                Attachments[i] = Attachments[i + 1];
                Attachments[i + 1] = SAttachment();
            }
            --ColorCount;
            if (ColorCount == 0)
                ColorFormat = (u8)EPF_UNKNOWN;
        }
        break;
    case EAT_DEPTH: Attachments[SlotDepth].release(); break;
    case EAT_STENCIL: Attachments[SlotStencil].release(); break;
    case EAT_DEPTH_STENCIL:
        // Separate depth and stencil objects are refused here and must be removed one by one. Two
        // empty slots compare equal and pass.
        if (Attachments[SlotDepth].Object != Attachments[SlotStencil].Object)
            return false;
        Attachments[SlotDepth].release();
        Attachments[SlotStencil].release();
        break;
    default: return false;
    }
    Dirty = true;
    return true;
}

} // namespace video
} // namespace eng
