/*
 * Opens documents from bytes or a file and saves them back to either, so that save tests need not
 * set up platform streams themselves.
 */
#include "SaveTestSupport.h"

std::unique_ptr<TvqPDDocument> OpenBytes(const std::string& bytes, const std::string& password) {
    auto document = std::make_unique<TvqPDDocument>();
    document->OpenFrom(std::make_shared<PlatformMemoryStream>(bytes), password);
    return document;
}

std::unique_ptr<TvqPDDocument> OpenFile(const std::filesystem::path& path,
                                        const std::string& password) {
    auto document = std::make_unique<TvqPDDocument>();
    document->OpenFrom(PlatformFileStream::OpenRead(path), password);
    return document;
}

std::string SaveToBytes(TvqPDDocument& document, const TvqPDSaveFlags& flags) {
    // Kept in a local because the written bytes are fetched from it after WriteTo returns.
    auto output = std::make_shared<PlatformMemoryStream>();
    document.WriteTo(output, flags);
    return output->Bytes();
}

void SaveToFile(TvqPDDocument& document, const std::filesystem::path& path) {
    // Uses kFullRewrite, whereas SaveToBytes leaves the flags to the caller.
    document.WriteTo(PlatformFileStream::Create(path), kFullRewrite);
}
