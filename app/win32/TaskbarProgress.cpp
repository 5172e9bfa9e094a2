/*
 * Keeps the latest progress and passes it to the shell's taskbar list, which is created at the
 * first Show and released by the destructor.
 */
#include "TaskbarProgress.h"

#include <shobjidl.h>

TaskbarProgress::~TaskbarProgress() {
    if (list_) list_->Release();
}

void TaskbarProgress::Show(HWND window, int position, int maximum) {
    position_ = position;
    maximum_ = maximum;
    // Set before the attempt, so a failed creation is not tried again at each step.
    if (!asked_) {
        asked_ = true;
        ITaskbarList3* list = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_ITaskbarList3, reinterpret_cast<void**>(&list)))) {
            if (SUCCEEDED(list->HrInit())) {
                list_ = list;
            } else {
                list->Release();
            }
        }
    }
    if (!list_ || !window) return;
    // A negative int would turn into a huge unsigned value, so it counts as 0.
    list_->SetProgressValue(window, ULONGLONG(position < 0 ? 0 : position),
                            ULONGLONG(maximum < 0 ? 0 : maximum));
}
