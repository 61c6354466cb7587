/*
 * Builds a colour dialog from a hue ring, seven value rows and the dialog buttons. The constructor
 * looks up the ring texture by name and has buildColorRing make it if it is not there, then adds
 * one row for each Template entry. Battery and Template share their index, which is how onGUI
 * turns a scroll bar's position into the text of the right edit box. The elements kept in raw
 * pointers are grabbed on creation and dropped in the destructor.
 */
#include "eng/gui/CGUIColorSelectDialog.h"

#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIEditBox.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIImage.h"
#include "eng/gui/IGUIScrollBar.h"
#include "eng/gui/IGUIStaticText.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/ITexture.h"
#include "eng/video/SColorHSL.h"

#include <cmath>
#include <string>

namespace eng {
namespace gui {

namespace {

const s32 ColorDialogWidth = 350;
const s32 ColorDialogHeight = 300;

// Describes one row: its label, first text, optional unit, position in the dialog and range of
// values.
struct SValueRow {
    const wchar_t* Caption;
    const wchar_t* InitialText;
    const wchar_t* Unit;
    s32 X;
    s32 Y;
    s32 Lowest;
    s32 Highest;
};

// Alpha, red, green and blue, then hue, saturation and luminance.
const SValueRow Template[7] = {
    {L"A:", L"0", nullptr, 20, 165, 0, 255},  {L"R:", L"0", nullptr, 20, 205, 0, 255},
    {L"G:", L"0", nullptr, 20, 230, 0, 255},  {L"B:", L"0", nullptr, 20, 255, 0, 255},
    {L"H:", L"0", L"\u00b0", 180, 205, 0, 360}, {L"S:", L"0", L"%", 180, 230, 0, 100},
    {L"L:", L"0", L"%", 180, 255, 0, 100},
};

// Writes four bytes in the order alpha, red, green, blue. The position is not checked here, so the
// caller must keep x and y inside the image.
void writeRingPixel(video::CImage& image, s32 x, s32 y, video::SColor color)
{
    u8* p = (u8*)image.getData() + (size_t)y * image.getPitch() + (size_t)x * 4;
    p[0] = (u8)color.getAlpha();
    p[1] = (u8)color.getRed();
    p[2] = (u8)color.getGreen();
    p[3] = (u8)color.getBlue();
}

} // namespace

const char* const CGUIColorSelectDialog::RingTextureName = "#colorring";

CGUIColorSelectDialog::CGUIColorSelectDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent,
                                             s32 id)
    : CGUIMovable(environment, parent, id, centredRect(parent, ColorDialogWidth, ColorDialogHeight)),
      ColorRing(nullptr)
{
    // A null title is an empty caption.
    setText(title ? title : L"");
    Buttons.add(Environment, this);

    // The texture has to be settled before addImage, which receives it. Without a driver it stays
    // null and the dialog is built all the same.
    if (video::IVideoDriver* driver = Environment->getVideoDriver()) {
        ColorRingTexture = driver->getTextureManager()->findTexture(RingTextureName);
        if (!ColorRingTexture)
            buildColorRing(core::dimension2d<u32>(128, 128), 1);
    }
    ColorRing = Environment->addImage(ColorRingTexture, core::position2d<s32>(20, 20), true, this, -1);
    ColorRing->setSubElement(true);
    // The dialog keeps its own reference, so the pointer stays valid until the destructor drops
    // it.
    ColorRing->grab();

    for (u32 row = 0; row < 7; ++row)
        addValueRow(row);
    bringToFront(Buttons.Cancel);
    bringToFront(Buttons.OK);
}

CGUIColorSelectDialog::~CGUIColorSelectDialog()
{
    Buttons.drop();
    for (SBatteryItem& item : Battery) {
        item.Edit->drop();
        item.Scrollbar->drop();
    }
    ColorRing->drop();
}

void CGUIColorSelectDialog::addValueRow(u32 row)
{
    const SValueRow& t = Template[row];
    const s32 x = t.X;
    const s32 y = t.Y;
    Environment->addStaticText(t.Caption, core::rect<s32>(x, y, x + 15, y + 20), false, false, this, -1)
        ->setSubElement(true);
    if (t.Unit)
        Environment->addStaticText(t.Unit, core::rect<s32>(x + 52, y, x + 67, y + 20), false, false, this, -1)
            ->setSubElement(true);
    SBatteryItem item;
    item.Edit = Environment->addEditBox(t.InitialText, core::rect<s32>(x + 15, y, x + 50, y + 20), true, this, -1);
    item.Edit->setSubElement(true);
    item.Edit->grab();
    item.Scrollbar = Environment->addScrollBar(true, core::rect<s32>(x + 70, y + 4, x + 130, y + 16), this, -1);
    item.Scrollbar->grab();
    item.Scrollbar->setSubElement(true);
    // The bar counts from 0, so its maximum is the width of the range; onGUI adds Lowest back to
    // get the value.
    item.Scrollbar->setMax(t.Highest - t.Lowest);
    item.Scrollbar->setSmallStep(1);
    // Rows are appended in Template order, and onGUI relies on the equal index.
    Battery.push_back(item);
}

boost::intrusive_ptr<video::CImage> CGUIColorSelectDialog::makeColorRingImage(const core::dimension2d<u32>& dim,
                                                                              s32 supersample)
{
    // A factor below 1 counts as 1. With a larger one the ring is drawn that many times bigger and
    // then averaged down, which smooths its edges: 128 with factor 2 is drawn at 256.
    const s32 scale = supersample > 1 ? supersample : 1;
    const core::dimension2d<s32> size((s32)dim.Width * scale, (s32)dim.Height * scale);
    boost::intrusive_ptr<video::CImage> image(new video::CImage(video::EPF_A8R8G8B8, size), false);
    image->fill(video::SColor(128, 128, 128, 0));

    const s32 c = size.Width / 2;
    // The ring stays 4 pixels clear of the edge: a width of 128 gives c 64 and radius 60, and the
    // coloured band runs from about 30 to 60 pixels from the centre.
    const s32 radius = c - 4;
    video::SColorHSL hsl;
    video::SColor rgb(0xFF000000u);
    for (s32 y = -radius; y <= radius; ++y) {
        for (s32 x = -radius; x <= radius; ++x) {
            const s32 r2 = x * x + y * y;
            if (r2 >= radius * radius)
                continue;
            const f32 r = std::sqrt((f32)r2);
            // acos covers only half a turn, so rows below the centre are mirrored to the other
            // half. Taking off a quarter turn puts 0 at the top: there x is 0, acos gives 1.57 and
            // the hue becomes 0. To the right it is 1.57, at the bottom 3.14.
            f32 hue = (f32)std::acos((f64)(-x * (1.f / r)));
            if (y > 0)
                hue = 6.2831855f - hue;
            hue -= 1.5707964f;
            const f32 t = r / (f32)radius;
            // The inner half stays as filled. This also skips the centre, where r is 0 and the
            // division above gives no usable hue.
            if (t < 0.5f)
                continue;
            hsl.Hue = hue;
            hsl.Luminance = 0.5f;
            hsl.Saturation = 1.f;
            hsl.toRGB(rgb);
            rgb.setAlpha(255);
            // The inner edge fades in over a twentieth of the radius: t 0.52 gives an alpha of
            // about 102, and 0.55 reaches 255.
            if (t <= 0.55f)
                rgb.setAlpha((u32)((t - 0.5f) * 5100.f));
            // The outer edge fades out in the same way: t 0.97 gives about 153, falling towards 0
            // at the rim.
            if (t >= 0.95f)
                rgb.setAlpha((u32)(255.f - (t - 0.95f) * 5100.f));
            if (x + c >= 0 && x + c < size.Width && y + c >= 0 && y + c < size.Height)
                writeRingPixel(*image, x + c, y + c, rgb);
        }
    }
    if (scale == 1)
        return image;
    boost::intrusive_ptr<video::CImage> reduced(
        new video::CImage(video::EPF_A8R8G8B8, core::dimension2d<s32>((s32)dim.Width, (s32)dim.Height)), false);
    image->copyToScalingBoxFilter(reduced);
    return reduced;
}

void CGUIColorSelectDialog::buildColorRing(const core::dimension2d<u32>& dim, s32 supersample)
{
    video::IVideoDriver* driver = Environment->getVideoDriver();
    if (!driver)
        return;
    const boost::intrusive_ptr<video::CImage> image = makeColorRingImage(dim, supersample);
    // Mipmaps are switched off just for this texture. The option belongs to the driver and affects
    // other textures, so its former value is put back.
    const bool mipMaps = driver->getOption(video::IVideoDriver::EO_MIPMAP_GENERATION);
    driver->setOption(video::IVideoDriver::EO_MIPMAP_GENERATION, false);
    ColorRingTexture = driver->getTextureManager()->addTexture(RingTextureName, image, true);
    driver->setOption(video::IVideoDriver::EO_MIPMAP_GENERATION, mipMaps);
}

bool CGUIColorSelectDialog::onGUI(const SEvent& event)
{
    IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType) {
    case EGET_BUTTON_CLICKED:
        if (Buttons.answer(this, caller))
            return true;
        break;
    case EGET_SCROLL_BAR_CHANGED:
        // The text follows the scroll bar. A bar that belongs to no row changes nothing, yet its
        // event is still consumed.
        for (u32 i = 0; i < Battery.size(); ++i) {
            if (caller == Battery[i].Scrollbar) {
                const s32 value = Battery[i].Scrollbar->getPos() + Template[i].Lowest;
                Battery[i].Edit->setText(std::to_wstring(value).c_str());
            }
        }
        return true;
    default:
        break;
    }
    return passOn(event);
}

bool CGUIColorSelectDialog::onMouse(const SEvent& event)
{
    // The focus moves first: a child giving it up would end the drag.
    if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN)
        Environment->setFocus(this);
    if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP)
        Environment->removeFocus(this);
    return CGUIMovable::onMouse(event);
}

} // namespace gui
} // namespace eng
