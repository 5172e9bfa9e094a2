// A main window for the batch core tests that keeps what the core shows, and
// a fixture holding a core over it in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BatchCore.h"
#include "FileNames.h"
#include "NoAutomation.h"
#include "TestSupport.h"

class FakeWindow final : public BatchWindow {
public:
    std::string list;
    std::string status;
    std::string count;
    int progressMaximum = 0;
    int progressPosition = 0;
    int taskbarMaximum = 0;
    int taskbarPosition = 0;
    bool waitCursor = false;
    int messagePumps = 0;
    bool closed = false;

    std::string ListText() const override { return list; }
    void SetListText(const std::string& text) override { list = text; }
    void SetStatusText(const std::string& text) override { status = text; }
    void SetCountText(const std::string& text) override { count = text; }
    void SetProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void SetProgressPosition(int position) override { progressPosition = position; }
    void SetTaskbarMaximum(int maximum) override { taskbarMaximum = maximum; }
    void SetTaskbarPosition(int position) override { taskbarPosition = position; }
    void SetWaitCursor(bool wait) override { waitCursor = wait; }
    void ProcessMessages() override { ++messagePumps; }
    void Close() override { closed = true; }
};

class CoreTest : public ::testing::Test {
protected:
    // The UTF-8 path of name inside the test's folder.
    std::string At(const std::string& name) const { return TextOf(dir.Path() / ToPath(name)); }
    // Creates the file name (and its folders) inside the test's folder.
    void Touch(const std::string& name) const {
        std::filesystem::create_directories(ToPath(At(name)).parent_path());
        WriteFileBytes(ToPath(At(name)), "x");
    }

    TempDir dir;
    FakeWindow window;
    NoAutomation automation;
    BatchCore core{window, automation, dir.Path() / "prog"};
};
