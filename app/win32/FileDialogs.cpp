/*
 * Runs the shell's open dialog for files or for a folder and turns what was picked into UTF-8
 * paths. Both entry points prepare the dialog through OpenDialog, show it over the owner and read
 * the result only when Show answers S_OK, so a cancel and a failure both come back empty. COM must
 * be initialised on the calling thread first.
 */
#include "FileDialogs.h"

#include <shobjidl.h>

#include "ComRef.h"
#include "WideText.h"
#include "WindowLogic.h"

namespace {
// The filter offering every file, after the documents of the program.
constexpr char kAllFilesFilterName[] = "Все файлы (*.*)";

// An item without a file system path gives an empty string. The shell allocates the path, so it is
// freed once the UTF-8 copy is made.
std::string PathOf(IShellItem& item) {
    PWSTR path = nullptr;
    if (FAILED(item.GetDisplayName(SIGDN_FILESYSPATH, &path))) return {};
    std::string text = Utf8(path);
    CoTaskMemFree(path);
    return text;
}

// The dialog with its caption and options set, or none when the shell
// offers no file dialog.
bool OpenDialog(ComRef<IFileOpenDialog>& dialog, const std::string& caption,
                FILEOPENDIALOGOPTIONS options) {
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(dialog.Out()))))
        return false;
    FILEOPENDIALOGOPTIONS current = 0;
    dialog->GetOptions(&current);
    // SetOptions replaces the whole set, so the new options are joined to the dialog's defaults.
    dialog->SetOptions(current | options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(Wide(caption).c_str());
    return true;
}
} // namespace

std::vector<std::string> ChooseFilesBox(HWND owner, const std::string& caption) {
    ComRef<IFileOpenDialog> dialog;
    if (!OpenDialog(dialog, caption, FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST)) return {};
    const std::wstring documents =
        Wide(std::string(kAddFilesFilterName) + " (" + kAddFilesFilter + ")");
    // The filter specs hold only pointers, so the converted strings need names that live past
    // SetFileTypes.
    const std::wstring patterns = Wide(kAddFilesFilter);
    const std::wstring everything = Wide(kAllFilesFilterName);
    const COMDLG_FILTERSPEC filters[] = {{documents.c_str(), patterns.c_str()},
                                         {everything.c_str(), L"*.*"}};
    dialog->SetFileTypes(UINT(std::size(filters)), filters);
    std::vector<std::string> paths;
    ComRef<IShellItemArray> items;
    if (dialog->Show(owner) != S_OK || FAILED(dialog->GetResults(items.Out()))) return paths;
    DWORD count = 0;
    items->GetCount(&count);
    for (DWORD i = 0; i < count; ++i) {
        ComRef<IShellItem> item;
        if (SUCCEEDED(items->GetItemAt(i, item.Out()))) {
            std::string path = PathOf(*item.Get());
            if (!path.empty()) paths.push_back(std::move(path));
        }
    }
    return paths;
}

std::string ChooseFolderBox(HWND owner, const std::string& caption, const std::string& current) {
    ComRef<IFileOpenDialog> dialog;
    if (!OpenDialog(dialog, caption, FOS_PICKFOLDERS)) return {};
    ComRef<IShellItem> start;
    // A folder that is gone or cannot be parsed is passed over, and the shell picks the starting
    // place.
    if (!current.empty() && SUCCEEDED(SHCreateItemFromParsingName(Wide(current).c_str(), nullptr,
                                                                  IID_PPV_ARGS(start.Out()))))
        dialog->SetFolder(start.Get());
    ComRef<IShellItem> chosen;
    if (dialog->Show(owner) != S_OK || FAILED(dialog->GetResult(chosen.Out()))) return {};
    return PathOf(*chosen.Get());
}
