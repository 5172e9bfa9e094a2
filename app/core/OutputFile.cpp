/*
 * Writes an output through a temporary file and then gives it its final name. An object is
 * constructed, filled by one of the write methods and then placed with Replace or PlaceNew.
 * Failures are translated on the way, so that they name the output the user knows and not the
 * hidden file.
 */
#include "OutputFile.h"

#include <filesystem>
#include <system_error>

#include "FileNames.h"
#include "PDFExceptions.h"
#include "PlatformStream.h"

namespace fs = std::filesystem;

namespace {
std::error_code CauseOf(const EPlatformStream& refused) {
    // A code of 0 would read as success, so EIO stands in and the failure keeps a cause.
    return std::error_code(refused.Error() != 0 ? refused.Error() : EIO, std::generic_category());
}

TemporaryFile MakeHidden(const std::string& name) {
    try {
        return TemporaryFile(PathOfText(name));
    } catch (const EPlatformStream& refused) {
        throw EFileOpenError(name, CauseOf(refused));
    }
}
} // namespace

OutputFile::OutputFile(const std::string& name) : name_(name), file_(MakeHidden(name)) {}

void OutputFile::WriteWith(const std::function<void(const std::string& path)>& write) {
    // Writers that take a file name write a file of their own, which takes
    // this one's place: its descriptor is not needed.
    file_.Close();
    try {
        write(TextOfPath(file_.Path()));
    } catch (const EFileWriteError& failed) {
        throw EFileWriteError(name_, failed.Cause());
    } catch (const EFileOpenError& refused) {
        throw EFileOpenError(name_, refused.Cause(), refused.what());
    }
}

void OutputFile::Write(const std::string& bytes) {
    WriteTo([&](PlatformStream& stream) {
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    });
}

void OutputFile::WriteTo(const std::function<void(PlatformStream& stream)>& write) {
    // The stream is taken before file_.Close(), because it is still needed for the writing and for
    // WriteError below. When file_ has none, one is created at the same path.
    const std::shared_ptr<PlatformFileStream> stream =
        file_.Stream() ? file_.Stream() : PlatformFileStream::Create(file_.Path());
    file_.Close();
    auto failed = [&] {
        return EFileWriteError(name_,
                               std::error_code(stream->WriteError(), std::generic_category()));
    };
    try {
        write(*stream);
    } catch (const EFailure&) {
        // A writer only knows that the stream took less than it gave.
        if (stream->WriteError() != 0) throw failed();
        throw;
    }
    // Catches a writer that returned normally although the stream did not take everything. A
    // failure raised without a write error is the writer's own and passes unchanged above.
    if (stream->WriteError() != 0) throw failed();
}

void OutputFile::Replace(const std::string& name) {
    file_.Close();
    // Filled but not read: when the link check fails, is_symlink gives false and a file held for
    // reading is refused.
    std::error_code error;
    // A link is replaced itself, not the file it leads to.
    if (PlatformFileStream::IsHeldForReading(PathOfText(name)) &&
        !fs::is_symlink(PathOfText(name), error))
        throw EFileOpenError(name, std::make_error_code(std::errc::device_or_resource_busy));
    try {
        file_.Replace(PathOfText(name));
    } catch (const EPlatformStream& refused) {
        throw EFileWriteError(name, CauseOf(refused));
    }
}

bool OutputFile::PlaceNew(const std::string& name) {
    file_.Close();
    try {
        // A name already taken comes back as false and not as an exception, so the caller can go
        // on to another name.
        return file_.PlaceNew(PathOfText(name));
    } catch (const EPlatformStream& refused) {
        throw EFileWriteError(name, CauseOf(refused));
    }
}
