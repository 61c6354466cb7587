/*
 * Lets the user browse directories and pick a file from a list box. The constructor builds the
 * child elements and lists the file system's working directory; after that, list box events drive
 * everything. Selecting a row updates FileName, while selecting a directory again moves Directory
 * and refills the list. Directory, FileList and the rows in FileBox describe the same place and
 * have to change together, which is the task of fillListBox. A row number doubles as an index into
 * FileList.
 */
#include "eng/gui/CGUIFileOpenDialog.h"

#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIListBox.h"
#include "eng/gui/IGUIStaticText.h"
#include "eng/io/CFileList.h"
#include "eng/io/IFileSystem.h"

namespace eng {
namespace gui {

namespace {
const s32 FileDialogWidth = 350;
const s32 FileDialogHeight = 250;
} // namespace

CGUIFileOpenDialog::CGUIFileOpenDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent,
                                       s32 id)
    : CGUIMovable(environment, parent, id, centredRect(parent, FileDialogWidth, FileDialogHeight)),
      FileBox(nullptr), FileNameText(nullptr), FileList(nullptr)
{
    setText(title ? title : L"");
    Buttons.add(Environment, this);
    const s32 w = RelativeRect.getWidth();

    FileBox = Environment->addListBox(core::rect<s32>(10, 55, w - 90, 230), this, -1, true);
    // Marks the box as part of the dialog, so that saving the GUI skips it. The grab below is
    // matched by the drop in the destructor.
    FileBox->setSubElement(true);
    FileBox->setAlignments(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    FileBox->grab();

    FileNameText = Environment->addStaticText(nullptr, core::rect<s32>(10, 30, w - 90, 50), true, false, this, -1);
    FileNameText->setSubElement(true);
    FileNameText->setAlignments(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    FileNameText->grab();

    FileSystem = Environment->getFileSystem();
    // Directory has to be set before fillListBox runs below, since that call lists whatever
    // Directory holds.
    if (FileSystem)
        Directory = FileSystem->getWorkingDirectory();
    setTabGroup(true);
    fillListBox();
}

CGUIFileOpenDialog::~CGUIFileOpenDialog()
{
    Buttons.drop();
    FileBox->drop();
    FileNameText->drop();
    if (FileList)
        FileList->drop();
}

// Works on the text alone and does not check that the result exists. From "/a/b" the entry ".."
// gives "/a", from "/a" it gives "/", and a path without a slash is returned unchanged. Entering
// "c" from "/a" gives "/a/c", with no doubled slash when dir already ends in one.
core::stringc CGUIFileOpenDialog::enteredDirectory(const core::stringc& dir, const char* entry)
{
    const core::stringc name = entry ? entry : "";
    if (name == "..") {
        const size_t slash = dir.find_last_of('/');
        if (slash == core::stringc::npos)
            return dir;
        return slash == 0 ? core::stringc("/") : dir.substr(0, slash);
    }
    if (name.empty() || name == ".")
        return dir;
    return (dir.empty() || dir.back() != '/') ? dir + "/" + name : dir + name;
}

void CGUIFileOpenDialog::fillListBox()
{
    IGUISkin* skin = Environment->getSkin();
    if (!FileSystem || !FileBox || !skin)
        return;
    if (FileList)
        FileList->drop();
    // A null result means the directory could not be listed. The box is then left empty, and onGUI
    // tests FileList to detect this.
    FileList = FileSystem->createFileList(Directory);
    FileBox->clear();
    if (FileList) {
        for (u32 i = 0; i < FileList->getFileCount(); ++i) {
            const EGUI_DEFAULT_ICON icon = FileList->isDirectory(i) ? EGDI_DIRECTORY : EGDI_FILE;
            FileBox->addItem(core::stringc2stringw(FileList->getFileName(i)).c_str(), (s32)skin->getIcon(icon));
        }
    }
    if (FileNameText)
        FileNameText->setText(core::stringc2stringw(Directory.c_str()).c_str());
}

// Callers must have checked that FileList exists and that selected is not negative. A directory
// clears the name, so OK then reports that no file is chosen.
void CGUIFileOpenDialog::takeSelectedFile(s32 selected)
{
    if (FileList->isDirectory((u32)selected))
        FileName.clear();
    else if (const char* path = FileList->getFullFileName((u32)selected))
        FileName = core::stringc2stringw(path);
}

bool CGUIFileOpenDialog::onMouse(const SEvent& event)
{
    if (event.MouseInput.Event == EMIE_MOUSE_WHEEL)
        return FileBox->onEvent(event);
    // The focus moves first: a child giving it up would end the drag.
    if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN)
        Environment->setFocus(this);
    return CGUIMovable::onMouse(event);
}

bool CGUIFileOpenDialog::onGUI(const SEvent& event)
{
    IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType) {
    case EGET_BUTTON_CLICKED:
        if (Buttons.answer(this, caller, !FileName.empty()))
            return true;
        break;
    case EGET_LISTBOX_CHANGED:
        if (FileList && FileBox->getSelected() >= 0)
            takeSelectedFile(FileBox->getSelected());
        break;
    case EGET_LISTBOX_SELECTED_AGAIN: {
        const s32 selected = FileBox->getSelected();
        if (!FileList || selected < 0)
            break;
        if (!FileList->isDirectory((u32)selected)) {
            takeSelectedFile(selected);
            return true;
        }
        // A directory that cannot be listed leaves the dialog where it was.
        const core::stringc previous = Directory;
        // The entry's name is read from the old list, and the new path is complete before
        // fillListBox releases that list.
        Directory = enteredDirectory(Directory, FileList->getFileName((u32)selected));
        fillListBox();
        if (!FileList) {
            Directory = previous;
            fillListBox();
        }
        // The name belonged to the directory just left, so a new file has to be picked before OK
        // counts as having one.
        FileName.clear();
        break;
    }
    default:
        break;
    }
    return passOn(event);
}

} // namespace gui
} // namespace eng
