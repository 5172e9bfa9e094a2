// The progress shown on the program's taskbar button, through the shell's
// taskbar list. Only the maximum and the position are set; where the shell
// offers no taskbar list, they are only kept.
#pragma once

#include <windows.h>

struct ITaskbarList3;

class TaskbarProgress {
public:
    TaskbarProgress() = default;
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // Shows position of maximum on the taskbar button of window.
    void Show(HWND window, int position, int maximum);
    int Maximum() const { return maximum_; }
    int Position() const { return position_; }

private:
    ITaskbarList3* list_ = nullptr;
    bool asked_ = false;
    int maximum_ = 0;
    int position_ = 0;
};
