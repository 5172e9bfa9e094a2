// The progress shown on the program's taskbar button. Only the maximum and the
// position are set; on Linux they go out as the desktop's launcher-entry
// signal on the session bus (when the program is built with Qt DBus and a
// session bus is there), on Windows through the shell's taskbar list.
#pragma once

class QWidget;

class TaskbarProgress {
public:
    // window: the main window whose taskbar button shows the progress.
    explicit TaskbarProgress(QWidget& window);
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    void SetMaximum(int maximum);
    void SetPosition(int position);
    int Maximum() const { return maximum_; }
    int Position() const { return position_; }

private:
    void Show();

    QWidget& window_;
    int maximum_ = 100;
    int position_ = 0;
    void* taskbarList_ = nullptr; // the shell's taskbar list on Windows
};
