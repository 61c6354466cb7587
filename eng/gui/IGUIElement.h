/*
 * Lays out, draws and routes input for a tree of GUI nodes. Each node stores its rectangle
 * relative to its parent and also keeps absolute and clipping rectangles, which
 * updateAbsolutePosition is there to bring up to date after a layout change. Many setters only
 * store a flag or a string, so their effect shows when layout, drawing or event code next reads
 * it. Subclasses change behaviour through the virtual methods, while hit testing by point, tab
 * search and the layout setters are fixed here.
 */
#pragma once
#include "eng/IEventReceiver.h"
#include "eng/core/dimension2d.h"
#include "eng/core/engString.h"
#include "eng/core/position2d.h"
#include "eng/core/rect.h"
#include "eng/gui/EGUIElementTypes.h"
#include "eng/io/IAttributeExchangingObject.h"

#include <list>

namespace eng {
namespace gui {

class IGUIEnvironment;

// A node of the retained GUI tree: owns its children (one reference each), lays itself out
// inside its parent, draws its subtree and passes unhandled events up to its parent.
class IGUIElement : public IEventReceiver, public virtual io::IAttributeExchangingObject {
public:
    // The attribute interface is a virtual base, so the most derived class constructs it and this
    // constructor does not. Type is given here and has no setter in this class.
    IGUIElement(EGUI_ELEMENT_TYPE type, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::rect<s32>& rectangle);
    ~IGUIElement() override;

    bool onEvent(const SEvent& event) override;
    virtual void updateAbsolutePosition();
    virtual bool isPointInside(const core::position2d<s32>& point) const;
    virtual void addChild(IGUIElement* child);
    virtual void removeChild(IGUIElement* child);
    virtual void remove();
    virtual void draw();
    virtual void OnPostRender(u32 timeMs);
    virtual void move(const core::position2d<s32>& offset);
    // Reports this element's own flag only. Parent is not consulted, so an element under a hidden
    // ancestor can still answer true.
    virtual bool isVisible() const { return IsVisible; }
    virtual void setVisible(bool visible) { IsVisible = visible; }
    virtual bool isSubElement() const { return IsSubElement; }
    virtual void setSubElement(bool subElement) { IsSubElement = subElement; }
    // Like isVisible, this ignores the ancestors: disabling a window leaves the flags of its
    // children as they were.
    virtual bool isEnabled() const { return IsEnabled; }
    virtual void setEnabled(bool enabled) { IsEnabled = enabled; }
    virtual void setText(const wchar_t* text) { Text = text; }
    // Points into Text's own storage, so copy the characters if they must outlive the next setText
    // or the element.
    virtual const wchar_t* getText() const { return Text.c_str(); }
    virtual void setToolTipText(const wchar_t* text) { ToolTipText = text; }
    virtual const core::stringw& getToolTipText() const { return ToolTipText; }
    virtual s32 getID() const { return ID; }
    virtual void setID(s32 id) { ID = id; }
    virtual const char* getName() const { return Name.c_str(); }
    // Null is stored as an empty name, so setName(nullptr) clears the name.
    virtual void setName(const char* name) { Name = name ? name : ""; }
    virtual bool bringToFront(IGUIElement* child);
    // This is the live list, not a copy. Erasing a child invalidates the iterator that stands on
    // it, so step past a child before removing it in a loop.
    virtual const std::list<IGUIElement*>& getChildren() const { return Children; }
    virtual IGUIElement* getElementFromId(s32 id, bool searchChildren = false) const;
    virtual const char* getTypeName() const;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    IGUIElement* getElementFromPoint(const core::position2d<s32>& point);
    // Both results come back through first and closest, which are references to the caller's
    // pointers; the element itself stays unchanged.
    bool getNextElement(s32 startOrder, bool reverse, bool group, IGUIElement*& first, IGUIElement*& closest,
                        bool includeInvisible = false) const;
    // Makes this element a tab stop placed after every tab stop of its tab group.
    void setAutomaticTabOrder();

    // Refers to the live member, so take a copy when the old rectangle is needed after a move or a
    // new layout.
    const core::rect<s32>& absoluteRect() const { return AbsoluteRect; }
    const core::rect<s32>& getAbsoluteClippingRect() const { return AbsoluteClippingRect; }
    const core::rect<s32>& relativeRect() const { return RelativeRect; }
    const core::rect<s32>& getDesiredRect() const { return DesiredRect; }
    IGUIElement* parentElement() const { return Parent; }
    EGUI_ELEMENT_TYPE elementType() const { return Type; }
    IGUIEnvironment* getEnvironment() const { return Environment; }
    void setRelativeRect(const core::rect<s32>& r);
    void setAlignments(EGUI_ALIGNMENT left, EGUI_ALIGNMENT right, EGUI_ALIGNMENT top, EGUI_ALIGNMENT bottom);
    void setMinimumSize(const core::dimension2d<s32>& size);
    void setMaximumSize(const core::dimension2d<s32>& size);
    const core::dimension2d<s32>& getMinimumSize() const { return MinSize; }
    const core::dimension2d<s32>& getMaximumSize() const { return MaxSize; }
    // Stores the flag and leaves AbsoluteClippingRect as it is; a changed clip needs a new layout
    // pass.
    void setNoClip(bool noClip) { NoClip = noClip; }
    bool isNoClip() const { return NoClip; }
    void setIgnoreAllClipping(bool ignore) { IgnoreAllClipping = ignore; }
    bool isIgnoringAllClipping() const { return IgnoreAllClipping; }
    void setTabStop(bool enable) { IsTabStop = enable; }
    bool isTabStop() const { return IsTabStop; }
    // Takes the index as given, without looking for another element that already uses it. Use
    // setAutomaticTabOrder to be placed last instead.
    void setTabOrder(s32 index) { TabOrder = index; }
    s32 getTabOrder() const { return TabOrder; }
    void setTabGroup(bool isGroup) { IsTabGroup = isGroup; }
    bool isTabGroup() const { return IsTabGroup; }
    // The nearest element, from this one up, that is a tab group; null when none.
    IGUIElement* enclosingTabGroup();

protected:
    // Members are initialised in the order declared from here down, whatever order an initialiser
    // list uses, so none may depend on a later one.
    std::list<IGUIElement*> Children;
    core::stringc Name;
    IGUIElement* Parent;
    core::rect<s32> RelativeRect;
    core::rect<s32> AbsoluteRect;
    core::rect<s32> AbsoluteClippingRect;
    core::rect<s32> DesiredRect;
    core::rect<s32> LastParentRect;
    // Floating point, unlike the pixel rectangles above, because it holds fractions;
    // refreshScaleFractions renews them from a pixel rectangle.
    core::rect<f32> ScaleRect;
    core::dimension2d<s32> MaxSize;
    core::dimension2d<s32> MinSize;
    bool IsVisible;
    bool IsEnabled;
    bool IsSubElement;
    bool NoClip;
    bool IgnoreAllClipping;
    core::stringw Text;
    core::stringw ToolTipText;
    s32 ID;
    bool IsTabStop;
    s32 TabOrder;
    bool IsTabGroup;
    EGUI_ALIGNMENT AlignLeft;
    EGUI_ALIGNMENT AlignRight;
    EGUI_ALIGNMENT AlignTop;
    EGUI_ALIGNMENT AlignBottom;
    IGUIEnvironment* Environment;
    EGUI_ELEMENT_TYPE Type;

private:
    void refreshScaleFractions(const core::rect<s32>& r);
    IGUIElement* getTopmost();
};

} // namespace gui
} // namespace eng
