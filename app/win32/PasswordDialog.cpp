/*
 * Runs a modal dialog that asks for one file's password and turns the way it ends into a
 * PasswordAnswer. AskPasswordBox keeps the PasswordRequest on its own stack and passes its address
 * to PasswordProc, which reads the prompt from it and writes the typed password back. The dialog
 * is gone before AskPasswordBox returns, so the pointer stays valid as long as it is used.
 */
#include "PasswordDialog.h"

#include <vector>

#include "Resources.h"
#include "WideText.h"
#include "WindowLogic.h"

namespace {
// The dialog's results are the answers counted from here, so that a dialog
// that could not be made (0 or -1) reads as no answer: the file is skipped.
constexpr INT_PTR kAnswered = 100;

struct PasswordRequest {
    std::string file;
    int attempt = 0;
    std::string password;
};

INT_PTR CALLBACK PasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // WM_INITDIALOG is the message that carries the request, so its address is kept in the
        // dialog for the later WM_COMMAND.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const auto* request = reinterpret_cast<PasswordRequest*>(lParam);
        SetWindowTextW(
            dialog, Wide(request->attempt > 0 ? kWrongPasswordCaption : kPasswordCaption).c_str());
        SetDlgItemTextW(dialog, IDC_PROMPT,
                        Wide(std::string(kPasswordPrompt) + "\n" + request->file).c_str());
        SetDlgItemTextW(dialog, IDC_SKIPFILE, Wide(kSkipFile).c_str());
        SetDlgItemTextW(dialog, IDC_SKIPALL, Wide(kSkipAll).c_str());
        SetFocus(GetDlgItem(dialog, IDC_PASSWORD));
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            auto* request =
                reinterpret_cast<PasswordRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
            HWND edit = GetDlgItem(dialog, IDC_PASSWORD);
            // The length leaves out the terminating null: three typed characters need a buffer of
            // four.
            std::vector<wchar_t> typed(size_t(GetWindowTextLengthW(edit)) + 1);
            GetWindowTextW(edit, typed.data(), int(typed.size()));
            request->password = Utf8(typed.data());
            // A plain fill of a buffer about to be freed could be optimised away; SecureZeroMemory
            // is not.
            SecureZeroMemory(typed.data(), typed.size() * sizeof(wchar_t));
            EndDialog(dialog, kAnswered + INT_PTR(PasswordAnswer::paPassword));
            return TRUE;
        }
        case IDC_SKIPALL:
            EndDialog(dialog, kAnswered + INT_PTR(PasswordAnswer::paSkipAll));
            return TRUE;
        case IDC_SKIPFILE:
        case IDCANCEL: // Escape and the close box skip this file only
            EndDialog(dialog, kAnswered + INT_PTR(PasswordAnswer::paSkipFile));
            return TRUE;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}
} // namespace

PasswordAnswer AskPasswordBox(HWND owner, const std::string& file, int attempt,
                              std::string& password) {
    PasswordRequest request{file, attempt, {}};
    const INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PASSWORD), owner,
                        PasswordProc, reinterpret_cast<LPARAM>(&request));
    // The caller's password is written on this answer only; both skips leave it as it was.
    if (result == kAnswered + INT_PTR(PasswordAnswer::paPassword)) {
        password = request.password;
        return PasswordAnswer::paPassword;
    }
    return result == kAnswered + INT_PTR(PasswordAnswer::paSkipAll) ? PasswordAnswer::paSkipAll
                                                                    : PasswordAnswer::paSkipFile;
}
