/*
 * Declares the central GUI object, which creates controls, tracks focus and hovering, passes
 * events on and keeps the registries of fonts, TrueType faces and sprite banks. An add operation
 * resolves its parent first, with null meaning the environment itself, then builds the concrete
 * control and returns it through its interface. Resource calls fold the name into a key and search
 * a sorted record vector before they load anything, so repeated requests share one object.
 * TrueType fonts depend on a second registry: the face of a file is loaded once and serves every
 * size made from it. Removal therefore goes from fonts to faces, and a face cannot go while a font
 * record still names it.
 */
#pragma once
#include "eng/core/engString.h"
#include "eng/gui/IGUIElement.h"
#include "eng/gui/IGUIEnvironment.h"

#include <vector>

namespace eng {
namespace gui {

class CGUIFont;
class CGUITTFace;
class IGUIStaticText;

// The environment is also the root of its element tree (a generic element with its own counter).
class CGUIEnvironment : public IGUIEnvironment, public IGUIElement {
public:
    CGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fileSystem, video::IVideoDriver* driver,
                    IOSOperator* op);
    ~CGUIEnvironment() override;

    void drawAll() override;
    bool setFocus(IGUIElement* element) override;
    IGUIElement* getFocus() const override { return Focus; }
    bool removeFocus(IGUIElement* element) override;
    // Compares pointers only: a parent of the focused element does not count as focused, and a
    // null argument gives true while nothing has the focus.
    bool hasFocus(IGUIElement* element) const override { return element == Focus; }
    video::IVideoDriver* getVideoDriver() const override { return Driver; }
    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const override { return FileSystem; }
    IOSOperator* getOSOperator() const override { return Operator; }
    void clear() override;
    bool postEventFromUser(const SEvent& event) override;
    // Keeps the bare pointer and takes no reference, so the receiver has to stay alive until it is
    // replaced here, for example by null.
    void setUserEventReceiver(IEventReceiver* receiver) override { UserReceiver = receiver; }
    IGUISkin* getSkin() const override { return CurrentSkin; }
    void setSkin(IGUISkin* skin) override;
    IGUISkin* createSkin(EGUI_SKIN_TYPE type) override;
    IGUIElement* getElementById(s32 id, IGUIElement* start = nullptr) override;
    IGUIElement* getElementByName(const char* name, IGUIElement* start = nullptr) override;
    // Returns the registered font if the folded name is known, else loads it as an XML font and
    // then as an image. The pointer is the registry's own, handed out without an extra reference.
    IGUIFont* getFont(const char* fileName) override;
    // The pair of folded name and size identifies a font. Asking for one file at sizes 12 and 24
    // gives two fonts on one shared face.
    CGUITTFont* getTTFont(const char* fileName, u32 size) override;
    // The key comes from the file's own name, so a file object whose name is already registered
    // reuses that face and is not read.
    CGUITTFont* getTTFont(io::IReadFile* file, u32 size) override;
    // Also tries to release the face, which succeeds once the last size made from it is gone.
    bool removeTTFont(const char* fileName, u32 size) override;
    bool removeTTFont(io::IReadFile* file, u32 size) override;
    // Returns false both for an unknown name and for a face that still has fonts.
    bool removeTTFontFace(const char* fileName) override;
    bool removeTTFontFace(io::IReadFile* file) override;
    // Gives null when the built-in font is not registered, as after a failed load, so callers have
    // to test the result.
    IGUIFont* getBuiltInFont() const override;
    IGUISpriteBank* getSpriteBank(const char* fileName) override;
    // Returns null when the name is already taken; the existing bank is neither replaced nor
    // handed back.
    IGUISpriteBank* addEmptySpriteBank(const char* name) override;
    IGUIElement* getRootGUIElement() override { return this; }
    IGUIButton* addButton(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                          const wchar_t* text = nullptr, const wchar_t* tooltiptext = nullptr) override;
    IGUIScrollBar* addScrollBar(bool horizontal, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                s32 id = -1) override;
    // The element takes its size from the texture, or is 0 by 0 at the given position when the
    // image is null.
    IGUIImage* addImage(const boost::intrusive_ptr<video::ITexture>& image, core::position2d<s32> pos,
                        bool useAlphaChannel = true, IGUIElement* parent = nullptr, s32 id = -1,
                        const wchar_t* text = nullptr) override;
    IGUIImage* addImage(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                        const wchar_t* text = nullptr) override;
    IGUICheckBox* addCheckBox(bool checked, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                              s32 id = -1, const wchar_t* text = nullptr) override;
    IGUISpinBox* addSpinBox(const wchar_t* text, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                            s32 id = -1) override;
    IGUIContextMenu* addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                    s32 id = -1) override;
    IGUIContextMenu* addMenu(IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIComboBox* addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                              s32 id = -1) override;
    IGUIWindow* addWindow(const core::rect<s32>& rectangle, bool modal = false, const wchar_t* text = nullptr,
                          IGUIElement* parent = nullptr, s32 id = -1) override;
    // Null is accepted as the parent and stands for the root.
    IGUIElement* addModalScreen(IGUIElement* parent) override;
    // Returns null when no skin is set, because the size of the box comes from the skin.
    IGUIWindow* addMessageBox(const wchar_t* caption, const wchar_t* text = nullptr, bool modal = true, s32 flags = 1,
                              IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIFileOpenDialog* addFileOpenDialog(const wchar_t* title = nullptr, bool modal = true,
                                          IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIColorSelectDialog* addColorSelectDialog(const wchar_t* title = nullptr, bool modal = true,
                                                IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIMeshViewer* addMeshViewer(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                  const wchar_t* text = nullptr) override;
    IGUITabControl* addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                  bool fillBackground = false, bool border = true, s32 id = -1) override;
    IGUITab* addTab(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIToolBar* addToolBar(IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUITable* addTable(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                        bool drawBackground = false) override;
    // The rectangle is a pointer so that null can ask for the whole screen of the driver.
    IGUIInOutFader* addInOutFader(const core::rect<s32>* rectangle = nullptr, IGUIElement* parent = nullptr,
                                  s32 id = -1) override;
    IGUIListBox* addListBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                            bool drawBackground = false) override;
    IGUIEditBox* addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border = true,
                            IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIStaticText* addStaticText(const wchar_t* text, const core::rect<s32>& rectangle, bool border = false,
                                  bool wordWrap = true, IGUIElement* parent = nullptr, s32 id = -1,
                                  bool fillBackground = false) override;
    // The default factory is simply the one at index 0, so the order of the factory list matters.
    IGUIElementFactory* getDefaultGUIElementFactory() const override { return getGUIElementFactory(0); }
    void registerGUIElementFactory(IGUIElementFactory* factoryToAdd) override;
    u32 getRegisteredGUIElementFactoryCount() const override { return (u32)Factories.size(); }
    IGUIElementFactory* getGUIElementFactory(u32 index) const override;
    IGUIElement* addGUIElement(const char* elementName, IGUIElement* parent = nullptr) override;
    bool saveGUI(const char* filename, IGUIElement* start = nullptr) override;
    bool saveGUI(io::IWriteFile* file, IGUIElement* start = nullptr) override;
    bool loadGUI(const char* filename, IGUIElement* parent = nullptr) override;
    bool loadGUI(io::IReadFile* file, IGUIElement* parent = nullptr) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    void writeGUIElement(io::IXMLWriter* writer, IGUIElement* node) override;
    void readGUIElement(io::IXMLReader* reader, IGUIElement* node) override;

    bool onEvent(const SEvent& event) override;
    void OnPostRender(u32 time) override;

    // The delay before a tool tip shows, and the time it is counted from.
    u32 getToolTipTime() const { return ToolTipTime; }
    IGUIStaticText* getToolTip() const { return ToolTip; }

    // The name under which the built-in font is kept.
    static const char* const BuiltInFontName;

private:
    // The parent an add operation uses: the given one, else the root.
    IGUIElement* parentOrRoot(IGUIElement* parent) { return parent ? parent : this; }
    // The parent of a dialog: a new modal screen over the given parent when modal.
    IGUIElement* dialogParent(IGUIElement* parent, bool modal);

    // Registry record of a bitmap font. NamedPath holds the folded key, not the name as the caller
    // wrote it.
    struct SFont {
        core::stringc NamedPath;
        IGUIFont* Font;
    };
    // Size is part of the identity here: records are ordered by path and then by size, and several
    // may share one path.
    struct STTFont {
        core::stringc NamedPath;
        u32 Size;
        CGUITTFont* Font;
    };
    // One record per font file. The registry's reference is dropped when the record is removed.
    struct SFace {
        core::stringc NamedPath;
        CGUITTFace* Face;
    };
    // A bank is also registered under the name of the font it belongs to, which is why a failed
    // font load has to clean up here too.
    struct SSpriteBank {
        core::stringc NamedPath;
        IGUISpriteBank* Bank;
    };

    // Registers the font under the folded BuiltInFontName, where getBuiltInFont looks for it.
    void loadBuiltInFont();
    void readGUIElement(io::IXMLReader* reader, IGUIElement* node, u32 depth);
    void updateHoveredElement(core::position2d<s32> mousePos);
    IGUIElement* findTabTarget(bool reverse, bool group);
    // Sends an event to an element that is kept alive while it handles it.
    static bool deliver(IGUIElement* target, const SEvent& event);
    void showToolTip(u32 now);
    // Null means that no font came from XML, whatever the reason; getFont then tries the same file
    // as an image. The caller must have checked FileSystem.
    IGUIFont* loadFontFromXML(const core::stringc& key, const char* fileName);
    // Returns the existing font for this key and size or attaches a new one to the face. The face
    // must be loaded already.
    CGUITTFont* makeTTFont(const core::stringc& key, u32 size, CGUITTFace* face);
    CGUITTFace* findFace(const core::stringc& key) const;
    // Drops the registry's reference and erases the record; false if the key is unknown.
    bool removeSpriteBank(const core::stringc& key);
    // Releases a font that failed to load, and its sprite bank.
    void dropFailedFont(CGUIFont* font, const core::stringc& key);

    u32 ToolTipTime;
    u32 ToolTipDelay;
    IGUIStaticText* ToolTip;
    std::vector<IGUIElementFactory*> Factories;
    // Sorted by NamedPath, since lookups use binary search. Add records through insertRecord; a
    // plain push_back could hide existing fonts from the search.
    std::vector<SFont> Fonts;
    // Sorted by path, then size. Lookups scan it from front to back, so they do not depend on the
    // order.
    std::vector<STTFont> TTFonts;
    // Sorted by NamedPath. A face must outlast its records in TTFonts.
    std::vector<SFace> Faces;
    // Sorted by NamedPath, with one record per key because addEmptySpriteBank refuses duplicates.
    std::vector<SSpriteBank> Banks;
    video::IVideoDriver* Driver;
    IGUIElement* Hovered;
    IGUIElement* Focus;
    core::position2d<s32> LastHoveredMousePos;
    IGUISkin* CurrentSkin;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    // Not reference counted by its setter; see setUserEventReceiver.
    IEventReceiver* UserReceiver;
    IOSOperator* Operator;
};

// Registry keys: A to Z folded to a to z; null gives "".
core::stringc foldedKey(const char* name);

} // namespace gui
} // namespace eng
