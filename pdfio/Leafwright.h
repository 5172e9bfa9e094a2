// The exception family of the PDF layers. Every failure the PDF library raises
// derives from ELeafwright; the message texts are part of the program's output.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

class ELeafwright : public std::runtime_error {
public:
    explicit ELeafwright(const std::string& message) : std::runtime_error(message) {}

    // Where the file is broken, when the raiser knows it: the object being read
    // and the byte offset in the file; -1 when unknown. what() stays the
    // exact message text; fronts add the place when they report it.
    int32_t ObjectNumber() const { return objectNumber_; }
    int64_t Offset() const { return offset_; }
    void SetPlace(int32_t objectNumber, int64_t offset) {
        if (objectNumber >= 0) objectNumber_ = objectNumber;
        if (offset >= 0) offset_ = offset;
    }

private:
    int32_t objectNumber_ = -1;
    int64_t offset_ = -1;
};

// Declares an exception class with a fixed default message.
#define VQ_EXCEPTION(Name, Text)                                                                   \
    class Name : public ELeafwright {                                                              \
    public:                                                                                        \
        explicit Name(const std::string& message = Text) : ELeafwright(message) {}                 \
    }

VQ_EXCEPTION(ExInvalidStream, "Invalid Stream");
VQ_EXCEPTION(ExInvalidObject, "Invalid Object");
VQ_EXCEPTION(ExOutOfMemory, "Out of memory");
VQ_EXCEPTION(ExInvalidBuffer, "Invalid Buffer");
VQ_EXCEPTION(ExInvalidPassword, "Invalid password");
VQ_EXCEPTION(ExPasswordRequired, "Encrypted PDF: Password required for loading");
VQ_EXCEPTION(ExUnsupportedEncryption, "Unsupported encryption");
VQ_EXCEPTION(ExStartXrefNotFound, "startxref not found");
VQ_EXCEPTION(ExBadRootObj, "Catalog not found");
VQ_EXCEPTION(ExNoPageTreeObj, "No Page Entry in Catalog");
VQ_EXCEPTION(ExBadPage, "Bad Page object");
VQ_EXCEPTION(ExInvalidPDFFile, "Invalid PDF Document");
VQ_EXCEPTION(ExImproperCrossRefTableOrStream, "Improper Cross reference Table or Stream");
VQ_EXCEPTION(ExCompression, "Compression error");
VQ_EXCEPTION(ExNotSupported, "Operation not supported by this stream");
VQ_EXCEPTION(ExInvalidKeyLen, "RC4: Invalid key length");
VQ_EXCEPTION(ExCopyTooLarge, "Page too complex to copy");
VQ_EXCEPTION(ExStreamTooLarge, "Decoded stream too large");

#undef VQ_EXCEPTION

// The error with its place set, keeping its own type:
// throw Located(ExInvalidObject(), number, offset);
template <class E> E Located(E error, int32_t objectNumber, int64_t offset) {
    error.SetPlace(objectNumber, offset);
    return error;
}
