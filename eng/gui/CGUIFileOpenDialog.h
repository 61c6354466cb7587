#pragma once
#include "eng/gui/CGUIMovable.h"
#include "eng/gui/IGUIFileOpenDialog.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace io {
class CFileList;
class IFileSystem;
} // namespace io
namespace gui {

class IGUIButton;
class IGUIListBox;
class IGUIStaticText;

// Walks the directories from the process's working directory without changing it: the dialog
// keeps the directory it shows and lists it by name.
class CGUIFileOpenDialog : public CGUIMovable<IGUIFileOpenDialog> {
public:
    CGUIFileOpenDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent, s32 id);
    ~CGUIFileOpenDialog() override;

    const wchar_t* getFileName() const override { return FileName.c_str(); }
    void draw() override { drawTitled(2, 0); }

    // The directory on display.
    const core::stringc& getDirectory() const { return Directory; }
    IGUIListBox* getFileBox() const { return FileBox; }
    IGUIStaticText* getDirectoryText() const { return FileNameText; }
    IGUIButton* getOKButton() const { return Buttons.OK; }
    IGUIButton* getCancelButton() const { return Buttons.Cancel; }
    IGUIButton* getCloseButton() const { return Buttons.Close; }

    // The directory an entry of dir leads to: ".." goes one level up.
    static core::stringc enteredDirectory(const core::stringc& dir, const char* entry);

private:
    void fillListBox();
    bool onMouse(const SEvent& event) override;
    bool onGUI(const SEvent& event) override;
    void takeSelectedFile(s32 selected);

    core::stringw FileName;
    core::stringc Directory;
    SDialogButtons Buttons;
    IGUIListBox* FileBox;
    IGUIStaticText* FileNameText;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    io::CFileList* FileList;
};

} // namespace gui
} // namespace eng
