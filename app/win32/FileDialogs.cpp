#include "FileDialogs.h"

#include <shobjidl.h>

#include "WideText.h"
#include "WindowLogic.h"

namespace {
// The filter offering every file, after the documents of the program.
constexpr char kAllFilesFilterName[] = "Все файлы (*.*)";

// Holds a COM interface and lets it go.
template <class T> class Held {
public:
    Held() = default;
    ~Held() {
        if (p_) p_->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    T** operator&() { return &p_; }

private:
    T* p_ = nullptr;
};

std::string PathOf(IShellItem& item) {
    PWSTR path = nullptr;
    if (FAILED(item.GetDisplayName(SIGDN_FILESYSPATH, &path))) return {};
    std::string text = Utf8(path);
    CoTaskMemFree(path);
    return text;
}

// The dialog with its caption and options set, or none when the shell
// offers no file dialog.
bool OpenDialog(Held<IFileOpenDialog>& dialog, const std::string& caption,
                FILEOPENDIALOGOPTIONS options) {
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog))))
        return false;
    FILEOPENDIALOGOPTIONS current = 0;
    dialog->GetOptions(&current);
    dialog->SetOptions(current | options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(Wide(caption).c_str());
    return true;
}
} // namespace

std::vector<std::string> ChooseFilesBox(HWND owner, const std::string& caption) {
    Held<IFileOpenDialog> dialog;
    if (!OpenDialog(dialog, caption, FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST)) return {};
    const std::wstring documents =
        Wide(std::string(kAddFilesFilterName) + " (" + kAddFilesFilter + ")");
    const std::wstring patterns = Wide(kAddFilesFilter);
    const std::wstring everything = Wide(kAllFilesFilterName);
    const COMDLG_FILTERSPEC filters[] = {{documents.c_str(), patterns.c_str()},
                                         {everything.c_str(), L"*.*"}};
    dialog->SetFileTypes(UINT(std::size(filters)), filters);
    std::vector<std::string> paths;
    Held<IShellItemArray> items;
    if (dialog->Show(owner) != S_OK || FAILED(dialog->GetResults(&items))) return paths;
    DWORD count = 0;
    items->GetCount(&count);
    for (DWORD i = 0; i < count; ++i) {
        Held<IShellItem> item;
        if (SUCCEEDED(items->GetItemAt(i, &item))) {
            std::string path = PathOf(*item.get());
            if (!path.empty()) paths.push_back(std::move(path));
        }
    }
    return paths;
}

std::string ChooseFolderBox(HWND owner, const std::string& caption, const std::string& current) {
    Held<IFileOpenDialog> dialog;
    if (!OpenDialog(dialog, caption, FOS_PICKFOLDERS)) return {};
    Held<IShellItem> start;
    if (!current.empty() && SUCCEEDED(SHCreateItemFromParsingName(Wide(current).c_str(), nullptr,
                                                                  IID_PPV_ARGS(&start))))
        dialog->SetFolder(start.get());
    Held<IShellItem> chosen;
    if (dialog->Show(owner) != S_OK || FAILED(dialog->GetResult(&chosen))) return {};
    return PathOf(*chosen.get());
}
