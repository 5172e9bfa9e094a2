/*
 * Gathers what a taken-over stream is given in pending_ and passes it on at each newline, at a
 * flush and at destruction. Single characters come in through overflow and strings through xsputn;
 * both append and leave the writing to sync, which holds back a half-received UTF-8 character.
 * Write then sends UTF-16 to a console and the bytes as they are to a file or pipe.
 */
#include "ConsoleText.h"

#ifdef _WIN32
#include <algorithm>
#include <climits>

namespace {
// The bytes at the end of text that begin a character still to be completed.
size_t UnfinishedTail(std::string_view text) {
    // Steps back over at most three continuation bytes to the lead byte, whose range gives the
    // character's length. After "A" and a lone 0xD0, back is 0 and length 2, so 1 byte waits; once
    // 0x90 has followed, back is 1 and nothing waits.
    size_t back = 0;
    while (back < text.size() && back < 3 && (text[text.size() - 1 - back] & 0xC0) == 0x80)
        ++back;
    if (back == text.size()) return 0;
    const auto lead = static_cast<unsigned char>(text[text.size() - 1 - back]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > back + 1 ? back + 1 : 0;
}

bool IsConsole(HANDLE out) {
    DWORD mode = 0;
    return GetConsoleMode(out, &mode) != 0;
}
} // namespace

ConsoleText::ConsoleText(std::ostream& stream, DWORD which)
    : stream_(stream), before_(stream.rdbuf(this)), out_(GetStdHandle(which)) {}

ConsoleText::~ConsoleText() {
    Write(out_, pending_); // nothing more comes to finish a character
    stream_.rdbuf(before_);
}

bool ConsoleText::Write(HANDLE out, std::string_view text) {
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
    if (!IsConsole(out)) {
        while (!text.empty()) {
            DWORD written = 0;
            const auto size = DWORD(std::min<size_t>(text.size(), INT_MAX));
            if (!WriteFile(out, text.data(), size, &written, nullptr) || written == 0) return false;
            text.remove_prefix(written);
        }
        return true;
    }
    // MultiByteToWideChar fails on a length of 0, so empty text is settled before it.
    if (text.empty()) return true;
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    std::wstring_view rest(wide);
    while (!rest.empty()) {
        DWORD written = 0;
        if (!WriteConsoleW(out, rest.data(), DWORD(rest.size()), &written, nullptr) || written == 0)
            return false;
        rest.remove_prefix(written);
    }
    return true;
}

ConsoleText::int_type ConsoleText::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (traits_type::to_char_type(c) == '\n') sync();
    return c;
}

std::streamsize ConsoleText::xsputn(const char* text, std::streamsize size) {
    const std::string_view added(text, size_t(size));
    pending_ += added;
    if (added.find('\n') != added.npos) sync();
    return size;
}

int ConsoleText::sync() {
    const size_t ready = pending_.size() - UnfinishedTail(pending_);
    const bool written = Write(out_, std::string_view(pending_).substr(0, ready));
    // Dropped even when writing failed, so that a closed output does not make pending_ grow
    // without end.
    pending_.erase(0, ready);
    return written || ready == 0 ? 0 : -1;
}
#endif
