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

const s32 DialogWidth = 350;
const s32 DialogHeight = 300;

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

core::rect<s32> centredIn(IGUIElement* parent)
{
    const core::rect<s32> p = parent ? parent->absoluteRect() : core::rect<s32>(0, 0, 0, 0);
    const s32 x = (p.getWidth() - DialogWidth) / 2;
    const s32 y = (p.getHeight() - DialogHeight) / 2;
    return core::rect<s32>(x, y, x + DialogWidth, y + DialogHeight);
}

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
    : IGUIColorSelectDialog(environment, parent, id, centredIn(parent)), CloseButton(nullptr), OKButton(nullptr),
      CancelButton(nullptr), ColorRing(nullptr)
{
    // A null title is an empty caption.
    setText(title ? title : L"");
    IGUISkin* skin = Environment->getSkin();
    const s32 w = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    const s32 width = RelativeRect.getWidth();
    CloseButton = addTitleBarButton(Environment, this, width - w - 4, w, EGDT_WINDOW_CLOSE, L"Close",
                                    EGDI_WINDOW_CLOSE);
    OKButton = addRightButton(Environment, this, core::rect<s32>(width - 80, 30, width - 10, 50), EGDT_MSG_BOX_OK,
                              L"OK");
    CancelButton = addRightButton(Environment, this, core::rect<s32>(width - 80, 55, width - 10, 75),
                                  EGDT_MSG_BOX_CANCEL, L"Cancel");

    if (video::IVideoDriver* driver = Environment->getVideoDriver()) {
        ColorRingTexture = driver->getTextureManager()->findTexture(RingTextureName);
        if (!ColorRingTexture)
            buildColorRing(core::dimension2d<u32>(128, 128), 1);
    }
    ColorRing = Environment->addImage(ColorRingTexture, core::position2d<s32>(20, 20), true, this, -1);
    ColorRing->setSubElement(true);
    ColorRing->grab();

    for (u32 row = 0; row < 7; ++row)
        addValueRow(row);
    bringToFront(CancelButton);
    bringToFront(OKButton);
}

CGUIColorSelectDialog::~CGUIColorSelectDialog()
{
    CloseButton->drop();
    OKButton->drop();
    CancelButton->drop();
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
    item.Scrollbar->setMax(t.Highest - t.Lowest);
    item.Scrollbar->setSmallStep(1);
    Battery.push_back(item);
}

boost::intrusive_ptr<video::CImage> CGUIColorSelectDialog::makeColorRingImage(const core::dimension2d<u32>& dim,
                                                                              s32 supersample)
{
    const s32 scale = supersample > 1 ? supersample : 1;
    const core::dimension2d<s32> size((s32)dim.Width * scale, (s32)dim.Height * scale);
    boost::intrusive_ptr<video::CImage> image(new video::CImage(video::EPF_A8R8G8B8, size), false);
    image->fill(video::SColor(128, 128, 128, 0));

    const s32 c = size.Width / 2;
    const s32 radius = c - 4;
    video::SColorHSL hsl;
    video::SColor rgb(0xFF000000u);
    for (s32 y = -radius; y <= radius; ++y) {
        for (s32 x = -radius; x <= radius; ++x) {
            const s32 r2 = x * x + y * y;
            if (r2 >= radius * radius)
                continue;
            const f32 r = std::sqrt((f32)r2);
            f32 hue = (f32)std::acos((f64)(-x * (1.f / r)));
            if (y > 0)
                hue = 6.2831855f - hue;
            hue -= 1.5707964f;
            const f32 t = r / (f32)radius;
            if (t < 0.5f)
                continue;
            hsl.Hue = hue;
            hsl.Luminance = 0.5f;
            hsl.Saturation = 1.f;
            hsl.toRGB(rgb);
            rgb.setAlpha(255);
            if (t <= 0.55f)
                rgb.setAlpha((u32)((t - 0.5f) * 5100.f));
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
    const bool mipMaps = driver->getOption(video::IVideoDriver::EO_MIPMAP_GENERATION);
    driver->setOption(video::IVideoDriver::EO_MIPMAP_GENERATION, false);
    ColorRingTexture = driver->getTextureManager()->addTexture(RingTextureName, image, true);
    driver->setOption(video::IVideoDriver::EO_MIPMAP_GENERATION, mipMaps);
}

bool CGUIColorSelectDialog::onGUI(const SEvent& event)
{
    IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType) {
    case EGET_ELEMENT_FOCUS_LOST:
        Drag.Dragging = false;
        break;
    case EGET_BUTTON_CLICKED:
        if (caller == CloseButton || caller == CancelButton) {
            endDialog(this, EGET_FILE_CHOOSE_DIALOG_CANCELLED);
            return true;
        }
        if (caller == OKButton) {
            endDialog(this, EGET_FILE_SELECTED);
            return true;
        }
        break;
    case EGET_SCROLL_BAR_CHANGED:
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
    return IGUIElement::onEvent(event);
}

bool CGUIColorSelectDialog::onEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::onEvent(event);
    // OK and Cancel drop the parent's reference while this handler still runs.
    const boost::intrusive_ptr<IGUIElement> keep(this);
    if (event.EventType == EET_GUI_EVENT)
        return onGUI(event);
    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event) {
        case EMIE_LMOUSE_PRESSED_DOWN:
            Drag.start(p);
            Environment->setFocus(this);
            return true;
        case EMIE_LMOUSE_LEFT_UP:
            Drag.Dragging = false;
            Environment->removeFocus(this);
            return true;
        case EMIE_MOUSE_MOVED:
            if (!Drag.Dragging)
                break;
            Drag.follow(this, p);
            return true;
        default:
            break;
        }
    }
    return IGUIElement::onEvent(event);
}

void CGUIColorSelectDialog::draw()
{
    if (!IsVisible)
        return;
    drawTitledFrame(this, getText(), 2, 0);
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
