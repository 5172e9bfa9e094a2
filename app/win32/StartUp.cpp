/*
 * Holds a named mutex for the life of the process, sets up COM and the common controls, and pumps
 * messages until the window's quit message gives the exit code.
 */
#include "StartUp.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "Automation.h"
#include "ProgramFolder.h"
#include "Unit1.h"
#include "WideText.h"

int RunVellumo(const std::vector<std::string>& arguments) {
    // Creating the mutex and asking whether it existed is one step, so two
    // copies started at once cannot both go on.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, Wide(kApplicationTitle).c_str());
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mutex) CloseHandle(mutex);
        MessageBoxW(nullptr, Wide(kRunningText).c_str(), Wide(kRunningCaption).c_str(),
                    MB_OK | MB_ICONWARNING);
        return 1;
    }
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    INITCOMMONCONTROLSEX controls = {sizeof controls,
                                     ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    int code = 1;
    {
        // The block ends before CoUninitialize, so the form releases its COM objects while COM is
        // still up; automation, declared first, is destroyed after the form.
        const std::unique_ptr<Automation> automation = SystemAutomation();
        TForm1 form(*automation, ProgramFolder(), arguments);
        if (form.Show()) {
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0)
                form.Dispatch(message);
            // GetMessageW gives 0 for WM_QUIT and -1 for an error, which ends with code 1.
            code = message.message == WM_QUIT ? int(message.wParam) : 1;
        }
    }
    if (com) CoUninitialize();
    CloseHandle(mutex);
    return code;
}
