/*
 * Declares the one object through which a program builds, drives, styles and stores its user
 * interface. The add methods create elements and hand back plain pointers to them, with the parent
 * and id optional in nearly all of them. A typical frame passes input to postEventFromUser and
 * then calls drawAll. Lookups by id or name, and the save and load calls, take an optional element
 * that marks where in the tree to work. Factories registered here let elements be created from a
 * type name, which is how a kind unknown to this interface can be added.
 */
#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/rect.h"
#include "eng/gui/IGUISkin.h"
#include "eng/io/IXMLReader.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {

// Forward declarations are enough because these types appear below only as pointers or references,
// which keeps the widget headers out of every includer.
class IEventReceiver;
class IOSOperator;
struct SEvent;

namespace io {
class IFileSystem;
class IReadFile;
class IWriteFile;
class IXMLWriter;
} // namespace io
namespace video {
class ITexture;
class IVideoDriver;
} // namespace video

namespace gui {

class CGUITTFont;
class IGUIButton;
class IGUICheckBox;
class IGUIComboBox;
class IGUIContextMenu;
class IGUIListBox;
class IGUIScrollBar;
class IGUISpinBox;
class IGUIImage;
class IGUIInOutFader;
class IGUIEditBox;
class IGUIElement;
class IGUIElementFactory;
class IGUIFont;
class IGUISpriteBank;
class IGUIStaticText;
class IGUIColorSelectDialog;
class IGUIFileOpenDialog;
class IGUIMeshViewer;
class IGUITab;
class IGUITabControl;
class IGUITable;
class IGUIToolBar;
class IGUIWindow;

// The GUI toolkit's centre: the element tree's root, focus and hover, the skin, fonts and sprite
// banks, event routing, and GUI files. The environment and its root element share one counter.
class IGUIEnvironment : public virtual IReferenceCounted {
public:
    virtual void drawAll() = 0;
    // The result tells whether the call succeeded, so check it before relying on getFocus
    // returning the same element.
    virtual bool setFocus(IGUIElement* element) = 0;
    virtual IGUIElement* getFocus() const = 0;
    virtual bool removeFocus(IGUIElement* element) = 0;
    virtual bool hasFocus(IGUIElement* element) const = 0;
    virtual video::IVideoDriver* getVideoDriver() const = 0;
    // Returns the smart pointer by reference, so the call itself does not touch the count; copying
    // the result takes a reference.
    virtual const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const = 0;
    virtual IOSOperator* getOSOperator() const = 0;
    virtual void clear() = 0;
    // Offers an event to the GUI elements; true when absorbed.
    virtual bool postEventFromUser(const SEvent& event) = 0;
    // Where GUI events are reported.
    virtual void setUserEventReceiver(IEventReceiver* receiver) = 0;
    virtual IGUISkin* getSkin() const = 0;
    virtual void setSkin(IGUISkin* skin) = 0;
    // Making a skin and putting it to use are separate steps: pass the result to setSkin to make
    // it the current one.
    virtual IGUISkin* createSkin(EGUI_SKIN_TYPE type) = 0;
    virtual IGUIElement* getElementById(s32 id, IGUIElement* start = nullptr) = 0;
    virtual IGUIElement* getElementByName(const char* name, IGUIElement* start = nullptr) = 0;
    virtual IGUIFont* getFont(const char* fileName) = 0;
    // A font is named by file and size together, so the same file at sizes 12 and 18 means two
    // requests, and removeTTFont needs the matching pair.
    virtual CGUITTFont* getTTFont(const char* fileName, u32 size) = 0;
    // A bare nullptr as the first argument fits this overload and the one by name equally well and
    // does not compile.
    virtual CGUITTFont* getTTFont(io::IReadFile* file, u32 size) = 0;
    virtual bool removeTTFont(const char* fileName, u32 size) = 0;
    virtual bool removeTTFont(io::IReadFile* file, u32 size) = 0;
    // Takes no size, unlike removeTTFont, because it addresses the face behind the sized fonts.
    virtual bool removeTTFontFace(const char* fileName) = 0;
    virtual bool removeTTFontFace(io::IReadFile* file) = 0;
    virtual IGUIFont* getBuiltInFont() const = 0;
    virtual IGUISpriteBank* getSpriteBank(const char* fileName) = 0;
    virtual IGUISpriteBank* addEmptySpriteBank(const char* name) = 0;
    // Because the root shares the environment's counter, a reference held on the root keeps the
    // environment alive too.
    virtual IGUIElement* getRootGUIElement() = 0;
    virtual IGUIButton* addButton(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                  const wchar_t* text = nullptr, const wchar_t* tooltiptext = nullptr) = 0;
    virtual IGUIScrollBar* addScrollBar(bool horizontal, const core::rect<s32>& rectangle,
                                        IGUIElement* parent = nullptr, s32 id = -1) = 0;
    // Takes a position but no size, so the extent has to come from the texture. The other overload
    // takes a full rectangle and no texture; give it one later with IGUIImage::setImage.
    virtual IGUIImage* addImage(const boost::intrusive_ptr<video::ITexture>& image, core::position2d<s32> pos,
                                bool useAlphaChannel = true, IGUIElement* parent = nullptr, s32 id = -1,
                                const wchar_t* text = nullptr) = 0;
    virtual IGUIImage* addImage(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                const wchar_t* text = nullptr) = 0;
    virtual IGUICheckBox* addCheckBox(bool checked, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                      s32 id = -1, const wchar_t* text = nullptr) = 0;
    virtual IGUIListBox* addListBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                    bool drawBackground = false) = 0;
    // The parent follows the border flag. A pointer converts silently to bool, so passing the
    // parent as third argument turns the border on and leaves the parent null.
    virtual IGUIEditBox* addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border = true,
                                    IGUIElement* parent = nullptr, s32 id = -1) = 0;
    // The same trap as in addEditBox, with two flags to fill in before the parent.
    virtual IGUIStaticText* addStaticText(const wchar_t* text, const core::rect<s32>& rectangle, bool border = false,
                                          bool wordWrap = true, IGUIElement* parent = nullptr, s32 id = -1,
                                          bool fillBackground = false) = 0;
    virtual IGUISpinBox* addSpinBox(const wchar_t* text, const core::rect<s32>& rectangle,
                                    IGUIElement* parent = nullptr, s32 id = -1) = 0;
    // The rectangle is a pointer, not a reference as elsewhere, so that it can be left out.
    virtual IGUIInOutFader* addInOutFader(const core::rect<s32>* rectangle = nullptr, IGUIElement* parent = nullptr,
                                          s32 id = -1) = 0;
    virtual IGUIContextMenu* addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                            s32 id = -1) = 0;
    virtual IGUIContextMenu* addMenu(IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIComboBox* addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                      s32 id = -1) = 0;
    // With modal set, the dialogs below go under a new modal screen over the parent.
    virtual IGUIWindow* addWindow(const core::rect<s32>& rectangle, bool modal = false, const wchar_t* text = nullptr,
                                  IGUIElement* parent = nullptr, s32 id = -1) = 0;
    // The parent has no default here, so the caller has to name it, even if only to pass null.
    virtual IGUIElement* addModalScreen(IGUIElement* parent) = 0;
    // Null without a skin. Flags: EMESSAGE_BOX_FLAG bits.
    virtual IGUIWindow* addMessageBox(const wchar_t* caption, const wchar_t* text = nullptr, bool modal = true,
                                      s32 flags = 1, IGUIElement* parent = nullptr, s32 id = -1) = 0;
    // Modal by default, as are message boxes and the colour dialog, whereas addWindow is not.
    virtual IGUIFileOpenDialog* addFileOpenDialog(const wchar_t* title = nullptr, bool modal = true,
                                                  IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIColorSelectDialog* addColorSelectDialog(const wchar_t* title = nullptr, bool modal = true,
                                                        IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIMeshViewer* addMeshViewer(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                          s32 id = -1, const wchar_t* text = nullptr) = 0;
    // The id comes last, after two flags. An id of 5 passed as third argument would convert to
    // true and switch on the background, while the id stayed -1.
    virtual IGUITabControl* addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                          bool fillBackground = false, bool border = true, s32 id = -1) = 0;
    virtual IGUITab* addTab(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIToolBar* addToolBar(IGUIElement* parent = nullptr, s32 id = -1) = 0;
    // Here the id precedes the flag, the reverse of addTabControl.
    virtual IGUITable* addTable(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                bool drawBackground = false) = 0;
    virtual IGUIElementFactory* getDefaultGUIElementFactory() const = 0;
    virtual void registerGUIElementFactory(IGUIElementFactory* factoryToAdd) = 0;
    virtual u32 getRegisteredGUIElementFactoryCount() const = 0;
    // Valid indexes run from 0 to getRegisteredGUIElementFactoryCount() - 1; with two factories
    // these are 0 and 1.
    virtual IGUIElementFactory* getGUIElementFactory(u32 index) const = 0;
    // Works from a type name alone and returns the base type, so the caller must cast to reach the
    // methods of a specific widget.
    virtual IGUIElement* addGUIElement(const char* elementName, IGUIElement* parent = nullptr) = 0;
    virtual bool saveGUI(const char* filename, IGUIElement* start = nullptr) = 0;
    virtual bool saveGUI(io::IWriteFile* file, IGUIElement* start = nullptr) = 0;
    virtual bool loadGUI(const char* filename, IGUIElement* parent = nullptr) = 0;
    virtual bool loadGUI(io::IReadFile* file, IGUIElement* parent = nullptr) = 0;
    // Handles a single node, given an open writer; readGUIElement is its counterpart. saveGUI and
    // loadGUI are the entry points that start from a file.
    virtual void writeGUIElement(io::IXMLWriter* writer, IGUIElement* node) = 0;
    virtual void readGUIElement(io::IXMLReader* reader, IGUIElement* node) = 0;
};

} // namespace gui
} // namespace eng
