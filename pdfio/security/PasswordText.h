// Passwords as typed (UTF-8) turned into the bytes a security handler hashes.
//
// AES-256 handlers take the UTF-8 bytes after a reduced preparation of the
// text: characters that map to nothing are dropped, other space characters
// become U+0020, and a letter followed by combining accents is composed into
// its precomposed form (canonical composition for Latin, Greek and Cyrillic
// letters). Compatibility mappings, the prohibited-character and the
// bidirectional checks of the full preparation are not done: such passwords
// pass through unchanged.
//
// The older handlers take single bytes: a UTF-8 password is also tried
// converted to the single-byte text encoding of PDF (Latin-1 with its own
// characters in 0x18 to 0x1F and 0x80 to 0xA0).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace TvqPasswordText {

// The longest password that revisions 5 and 6 use, in bytes.
inline constexpr size_t kMaxPreparedBytes = 127;

// The prepared UTF-8 password, cut to kMaxPreparedBytes. Text that is not
// valid UTF-8 is taken as bytes, only cut.
std::string Prepare(std::string_view utf8);

// The password in the single-byte encoding, when it is valid UTF-8 with
// characters beyond ASCII that all have a single-byte form; otherwise nothing.
std::optional<std::string> SingleByte(std::string_view utf8);

} // namespace TvqPasswordText
