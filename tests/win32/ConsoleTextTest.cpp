// Texts for a console in code page 866, where UTF-8 bytes show as wrong
// letters: the writer and both programs' help put Cyrillic into a real
// console's screen as it reads, and leave the code page as it was; a pipe
// gets the UTF-8 bytes.
#include <sstream>

#include "CommandLine.h"
#include "ConsoleArguments.h"
#include "ConsoleText.h"
#include "WideText.h"
#include "Win32TestSupport.h"

namespace {
using Strings = std::vector<std::string>;
constexpr UINT kOemCyrillic = 866;
constexpr SHORT kWidth = 512, kHeight = 100;

Strings LinesOf(const std::string& text) {
    Strings lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Joined(const Strings& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A screen of the console that nobody shows, wide enough for the help's
// longest line; its handle goes to the programs run.
HANDLE NewScreen() {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE screen =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen != INVALID_HANDLE_VALUE) SetConsoleScreenBufferSize(screen, {kWidth, kHeight});
    return screen;
}

class ConsoleTextTest : public ::testing::Test {
protected:
    // A console of the process's own, whose screens take the help's long
    // lines. Wine gives a program whose streams are off the terminal a
    // console without a code page, let go here; the console of a terminal
    // shows its width only and cannot be let go without the test's own
    // output, so the tests ask for streams off the terminal (window.sh).
    static void SetUpTestSuite() {
        ownConsole_ = GetConsoleOutputCP() == 0 && FreeConsole() && AllocConsole();
    }
    void SetUp() override {
        ASSERT_TRUE(ownConsole_)
            << "run test_win32.exe with its streams off the terminal, as window.sh does";
        before_ = GetConsoleOutputCP();
        SetConsoleOutputCP(kOemCyrillic);
        screen = NewScreen();
        ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
        SetConsoleOutputCP(before_);
    }

    // The screen's lines as it shows them, down to the last that is not empty.
    Strings Shown() const {
        std::wstring cells(size_t(kWidth) * kHeight, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, cells.data(), DWORD(cells.size()), {0, 0}, &read);
        Strings lines;
        for (size_t row = 0; row < size_t(kHeight); ++row) {
            std::wstring line = cells.substr(row * kWidth, kWidth);
            line.erase(line.find_last_not_of(L' ') + 1);
            lines.push_back(Utf8(line));
        }
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }

    HANDLE screen = INVALID_HANDLE_VALUE;

private:
    static inline bool ownConsole_ = false;
    UINT before_ = 0;
};

TEST_F(ConsoleTextTest, ConsoleShowsTheLettersAndKeepsItsCodePage) {
    ASSERT_TRUE(ConsoleText::Write(screen, "Лист ×, Ø\n"));
    EXPECT_EQ(Shown(), Strings{"Лист ×, Ø"});
    EXPECT_EQ(GetConsoleOutputCP(), kOemCyrillic);
}

TEST_F(ConsoleTextTest, StreamHoldsACharacterBackUntilItsLastByte) {
    // A stream on a standard handle: the screen stands in for it.
    const HANDLE before = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, screen);
    {
        std::ostringstream stream;
        ConsoleText text(stream, STD_OUTPUT_HANDLE);
        const std::string sheet = "Лист";
        for (const char byte : sheet) // each byte flushed alone
            stream << byte << std::flush;
        stream << "\n" << std::flush;
        // The trailing end of a character that never comes, at the end.
        stream << "Ø" << std::string(1, "×"[0]);
        EXPECT_EQ(Shown(), Strings{"Лист"});
    }
    SetStdHandle(STD_OUTPUT_HANDLE, before);
    const Strings shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].rfind("Ø", 0), 0u) << shown[1];
}

TEST_F(ConsoleTextTest, PipeGetsTheUtf8Bytes) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, FALSE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    const std::string text = "Лист ×, Ø\n";
    EXPECT_TRUE(ConsoleText::Write(writeEnd, text));
    CloseHandle(writeEnd);
    std::string got(64, '\0');
    DWORD size = 0;
    ReadFile(readEnd, got.data(), DWORD(got.size()), &size, nullptr);
    CloseHandle(readEnd);
    got.resize(size);
    EXPECT_EQ(got, text);
    EXPECT_FALSE(ConsoleText::Write(INVALID_HANDLE_VALUE, text));
}

// Both programs' help: in the console, line for line as the console shows
// it, the code page as before; through a pipe, the help's UTF-8 bytes.
TEST_F(ConsoleTextTest, ProgramsHelpReadsInTheConsoleAndLeavesItsCodePage) {
    const struct {
        const char* program;
        std::string help;
    } cases[] = {
        {VELLUMO_CLI, Joined(ConsoleHelpLines())},
        {VELLUMO_WINDOW, ShellAnswer({"--help"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string program = ProgramPath(c.program);
        CloseHandle(screen);
        screen = NewScreen();
        EXPECT_EQ(RunProgramWritingTo(program, {"--help"}, screen), 0);
        EXPECT_EQ(Shown(), LinesOf(c.help));
        EXPECT_EQ(GetConsoleOutputCP(), kOemCyrillic);

        int code = -1;
        EXPECT_EQ(RunProgram(program, {"--help"}, code), c.help);
        EXPECT_EQ(code, 0);
    }
}
} // namespace
