// The progress shown on the program's taskbar button. Only the maximum and the
// position are set; they go out as the desktop's launcher-entry signal on the
// session bus (when the program is built with Qt DBus and a session bus is
// there).
#pragma once

class TaskbarProgress {
public:
    void SetMaximum(int maximum);
    void SetPosition(int position);
    int Maximum() const { return maximum_; }
    int Position() const { return position_; }

private:
    void Show();

    int maximum_ = 100;
    int position_ = 0;
};
