// What the system says of the files under the platform streams: which file
// and which version of it a name leads to, and the failure raised when it
// refuses one. The descriptor pool and the streams both need these, and
// neither needs the other for them.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "Failure.h"

// Raised when the operating system refuses to open or create a file; Error
// is the system's error number (errno's terms on every system), 0 when the
// refusal is ours.
class EPlatformStream : public EFailure {
public:
    explicit EPlatformStream(const std::string& message, int error = 0)
        : EFailure(FailureKind::fkIO, message, {},
                   error != 0 ? std::error_code(error, std::generic_category())
                              : std::error_code()) {}
    int Error() const { return Cause().value(); }
};

// What tells a file from every other, and one version of it from the next:
// device and file number (volume and file ID on Windows), time of the last
// write and size.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t file = 0;
    int64_t modified = 0;
    int64_t size = 0;
    bool operator==(const FileIdentity&) const = default;
};
