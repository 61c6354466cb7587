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

const s32 DialogWidth = 350;
const s32 DialogHeight = 250;

core::rect<s32> centredIn(IGUIElement* parent)
{
    const core::rect<s32> p = parent ? parent->absoluteRect() : core::rect<s32>(0, 0, 0, 0);
    const s32 x = (p.getWidth() - DialogWidth) / 2;
    const s32 y = (p.getHeight() - DialogHeight) / 2;
    return core::rect<s32>(x, y, x + DialogWidth, y + DialogHeight);
}

} // namespace

CGUIFileOpenDialog::CGUIFileOpenDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent,
                                       s32 id)
    : IGUIFileOpenDialog(environment, parent, id, centredIn(parent)), CloseButton(nullptr), OKButton(nullptr),
      CancelButton(nullptr), FileBox(nullptr), FileNameText(nullptr), FileList(nullptr)
{
    setText(title ? title : L"");
    IGUISkin* skin = Environment->getSkin();
    const s32 bw = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    const s32 w = RelativeRect.getWidth();
    CloseButton = addTitleBarButton(Environment, this, w - bw - 4, bw, EGDT_WINDOW_CLOSE, L"Close",
                                    EGDI_WINDOW_CLOSE);
    OKButton = addRightButton(Environment, this, core::rect<s32>(w - 80, 30, w - 10, 50), EGDT_MSG_BOX_OK, L"OK");
    CancelButton =
        addRightButton(Environment, this, core::rect<s32>(w - 80, 55, w - 10, 75), EGDT_MSG_BOX_CANCEL, L"Cancel");

    FileBox = Environment->addListBox(core::rect<s32>(10, 55, w - 90, 230), this, -1, true);
    FileBox->setSubElement(true);
    FileBox->setAlignments(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    FileBox->grab();

    FileNameText = Environment->addStaticText(nullptr, core::rect<s32>(10, 30, w - 90, 50), true, false, this, -1);
    FileNameText->setSubElement(true);
    FileNameText->setAlignments(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    FileNameText->grab();

    FileSystem = Environment->getFileSystem();
    if (FileSystem)
        Directory = FileSystem->getWorkingDirectory();
    setTabGroup(true);
    fillListBox();
}

CGUIFileOpenDialog::~CGUIFileOpenDialog()
{
    CloseButton->drop();
    OKButton->drop();
    CancelButton->drop();
    FileBox->drop();
    FileNameText->drop();
    if (FileList)
        FileList->drop();
}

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

void CGUIFileOpenDialog::takeSelectedFile(s32 selected)
{
    if (FileList->isDirectory((u32)selected))
        FileName.clear();
    else if (const char* path = FileList->getFullFileName((u32)selected))
        FileName = core::stringc2stringw(path);
}

bool CGUIFileOpenDialog::onMouse(const SEvent& event)
{
    const core::position2d<s32> point(event.MouseInput.X, event.MouseInput.Y);
    switch (event.MouseInput.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
        Drag.start(point);
        Environment->setFocus(this);
        return true;
    case EMIE_LMOUSE_LEFT_UP:
        Drag.Dragging = false;
        return true;
    case EMIE_MOUSE_MOVED:
        if (!Drag.Dragging)
            break;
        Drag.follow(this, point);
        return true;
    case EMIE_MOUSE_WHEEL:
        return FileBox->onEvent(event);
    default:
        break;
    }
    return passOn(event);
}

bool CGUIFileOpenDialog::onGUI(const SEvent& event)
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
        if (caller == OKButton && !FileName.empty()) {
            endDialog(this, EGET_FILE_SELECTED);
            return true;
        }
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
        Directory = enteredDirectory(Directory, FileList->getFileName((u32)selected));
        fillListBox();
        if (!FileList) {
            Directory = previous;
            fillListBox();
        }
        FileName.clear();
        break;
    }
    default:
        break;
    }
    return passOn(event);
}

bool CGUIFileOpenDialog::onEvent(const SEvent& event)
{
    if (!isEnabled())
        return passOn(event);
    // OK and Cancel drop the parent's reference while this handler still runs.
    const boost::intrusive_ptr<IGUIElement> keep(this);
    switch (event.EventType) {
    case EET_MOUSE_INPUT_EVENT:
        return onMouse(event);
    case EET_GUI_EVENT:
        return onGUI(event);
    default:
        return passOn(event);
    }
}

void CGUIFileOpenDialog::draw()
{
    if (!IsVisible)
        return;
    drawTitledFrame(this, getText(), 2, 0);
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
