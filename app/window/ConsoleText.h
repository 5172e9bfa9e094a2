// Text for the console a program was started from, or for wherever its output
// was sent. The programs' texts are UTF-8: a console is written UTF-16, which
// it shows whatever its code page, and a file or a pipe gets the UTF-8 bytes
// themselves. The console's code page is never touched, so the console is
// left as the program found it. A stream taken over is written line by line.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

class ConsoleText final : public std::streambuf {
public:
    // Takes stream's output over for as long as it lives and writes it to the
    // standard handle which (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE).
    ConsoleText(std::ostream& stream, DWORD which);
    // Writes what is left and gives stream back its own buffer.
    ~ConsoleText() override;
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;

    // Writes UTF-8 text to out, as UTF-16 when out is a console. False when
    // out is no handle or writing failed.
    static bool Write(HANDLE out, std::string_view text);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    // Writes what came so far, but for a character whose last bytes are
    // still to come: a console would show its halves as two wrong ones.
    int sync() override;

private:
    std::ostream& stream_;
    std::streambuf* const before_;
    HANDLE out_;
    std::string pending_;
};
#endif
