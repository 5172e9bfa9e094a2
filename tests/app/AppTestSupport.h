// A main window for the batch core tests that keeps what the core shows, and
// fixtures holding a core over it in a fresh folder: one without KOMPAS, one
// with the fake KOMPAS server.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BatchCore.h"
#include "FakeKompas.h"
#include "FileNames.h"
#include "NoAutomation.h"
#include "PeerTools.h"
#include "PlatformStream.h"
#include "TestSupport.h"

// Keeps the last value of every control, and a log of what the core did to
// the window in order: "status <text>", "cursor wait", "cursor normal",
// "maximum <n>", "position <n>", "taskbar maximum <n>", "taskbar <n>",
// "pump", "close" (list and count changes are not logged).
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
    std::vector<std::string> events;
    // Called on every message pump, to act during a run.
    std::function<void()> onPump;
    // Answers password requests; without it, files are skipped.
    std::function<PasswordAnswer(const std::string& file, int attempt, std::string& password)>
        onPassword;

    std::string ListText() const override { return list; }
    void SetListText(const std::string& text) override { list = text; }
    void SetStatusText(const std::string& text) override {
        status = text;
        events.push_back("status " + text);
    }
    void SetCountText(const std::string& text) override { count = text; }
    void SetProgressMaximum(int maximum) override {
        progressMaximum = maximum;
        events.push_back("maximum " + std::to_string(maximum));
    }
    void SetProgressPosition(int position) override {
        progressPosition = position;
        events.push_back("position " + std::to_string(position));
    }
    void SetTaskbarMaximum(int maximum) override {
        taskbarMaximum = maximum;
        events.push_back("taskbar maximum " + std::to_string(maximum));
    }
    void SetTaskbarPosition(int position) override {
        taskbarPosition = position;
        events.push_back("taskbar " + std::to_string(position));
    }
    void SetWaitCursor(bool wait) override {
        waitCursor = wait;
        events.push_back(wait ? "cursor wait" : "cursor normal");
    }
    void ProcessMessages() override {
        ++messagePumps;
        events.push_back("pump");
        if (onPump) onPump();
    }
    void Close() override {
        closed = true;
        events.push_back("close");
    }
    PasswordAnswer AskPassword(const std::string& file, int attempt,
                               std::string& password) override {
        events.push_back("password " + std::to_string(attempt));
        return onPassword ? onPassword(file, attempt, password) : PasswordAnswer::paSkipFile;
    }

    // The status texts in the order shown.
    std::vector<std::string> Statuses() const {
        std::vector<std::string> texts;
        for (const std::string& event : events)
            if (event.rfind("status ", 0) == 0) texts.push_back(event.substr(7));
        return texts;
    }
};

// A fresh folder and paths inside it.
class FolderTest : public ::testing::Test {
protected:
    // The UTF-8 path of name inside the test's folder.
    std::string At(const std::string& name) const {
        return TextOfPath(dir.Path() / PathOfText(name));
    }
    // Creates the file name (and its folders) inside the test's folder.
    void Touch(const std::string& name, const std::string& bytes = "x") const {
        std::filesystem::create_directories(PathOfText(At(name)).parent_path());
        WriteFileBytes(PathOfText(At(name)), bytes);
    }
    // Writes a PDF of one page per size (width, height in points) as name.
    void Pdf(const std::string& name, const std::vector<std::pair<double, double>>& pages) const;
    // Every file below the test's folder, relative to it, in name order.
    std::vector<std::string> Files() const;

    TempDir dir;
    FakeWindow window;
};

class CoreTest : public FolderTest {
protected:
    NoAutomation automation;
    BatchCore core{window, automation, dir.Path() / "prog"};
};
