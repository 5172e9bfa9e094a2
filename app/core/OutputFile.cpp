#include "OutputFile.h"

#include <filesystem>
#include <system_error>

#include "FileNames.h"
#include "PDFExceptions.h"
#include "PlatformStream.h"

namespace fs = std::filesystem;

namespace {
std::error_code CauseOf(const EPlatformStream& refused) {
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

OutputFile::OutputFile(const std::string& name) : name_(name), file_(MakeHidden(name)) {
    // Writers that take a file name write a file of their own; this one's
    // descriptor is not needed meanwhile.
    file_.Close();
}

void OutputFile::WriteWith(const std::function<void(const std::string& path)>& write) {
    try {
        write(TextOfPath(file_.Path()));
    } catch (const EFileWriteError& failed) {
        throw EFileWriteError(name_, failed.Cause());
    } catch (const EFileOpenError& refused) {
        throw EFileOpenError(name_, refused.Cause(), refused.what());
    }
}

void OutputFile::Write(const std::string& bytes) {
    const std::shared_ptr<PlatformFileStream> stream = PlatformFileStream::Create(file_.Path());
    const auto size = static_cast<int64_t>(bytes.size());
    if (stream->Write(bytes.data(), size) != size)
        throw EFileWriteError(name_,
                              std::error_code(stream->WriteError(), std::generic_category()));
}

void OutputFile::Replace(const std::string& name) {
    std::error_code error;
    if (!fs::is_symlink(PathOfText(name), error) &&
        PlatformFileStream::IsHeldForReading(PathOfText(name)))
        throw EFileOpenError(name, std::make_error_code(std::errc::device_or_resource_busy));
    try {
        file_.Replace(PathOfText(name));
    } catch (const EPlatformStream& refused) {
        throw EFileWriteError(name, CauseOf(refused));
    }
}

bool OutputFile::PlaceNew(const std::string& name) {
    try {
        return file_.PlaceNew(PathOfText(name));
    } catch (const EPlatformStream& refused) {
        throw EFileWriteError(name, CauseOf(refused));
    }
}
