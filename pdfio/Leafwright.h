// The exception family of the PDF layers: what a file's bytes or the
// library's own bounds make fail. Files the system refuses raise
// EPlatformStream (PlatformStream.h); both derive from EFailure. The message
// texts are part of the program's output.
#pragma once

#include <string>

#include "Failure.h"

class ELeafwright : public EFailure {
public:
    explicit ELeafwright(const std::string& message, FailureKind kind = FailureKind::fkDamaged)
        : EFailure(kind, message) {}
};

// Declares an exception class with a fixed default message.
#define VQ_EXCEPTION(Name, Kind, Text)                                                             \
    class Name : public ELeafwright {                                                              \
    public:                                                                                        \
        explicit Name(const std::string& message = Text)                                           \
            : ELeafwright(message, FailureKind::Kind) {}                                           \
    }

VQ_EXCEPTION(ExInvalidStream, fkDamaged, "Invalid Stream");
VQ_EXCEPTION(ExInvalidObject, fkDamaged, "Invalid Object");
VQ_EXCEPTION(ExOutOfMemory, fkLimit, "Out of memory");
VQ_EXCEPTION(ExInvalidBuffer, fkDamaged, "Invalid Buffer");
VQ_EXCEPTION(ExInvalidPassword, fkPassword, "Invalid password");
VQ_EXCEPTION(ExPasswordRequired, fkPassword, "Encrypted PDF: Password required for loading");
VQ_EXCEPTION(ExUnsupportedEncryption, fkEncryption, "Unsupported encryption");
VQ_EXCEPTION(ExStartXrefNotFound, fkDamaged, "startxref not found");
VQ_EXCEPTION(ExBadRootObj, fkDamaged, "Catalog not found");
VQ_EXCEPTION(ExNoPageTreeObj, fkDamaged, "No Page Entry in Catalog");
VQ_EXCEPTION(ExBadPage, fkDamaged, "Bad Page object");
VQ_EXCEPTION(ExInvalidPDFFile, fkNotPdf, "Invalid PDF Document");
VQ_EXCEPTION(ExImproperCrossRefTableOrStream, fkDamaged,
             "Improper Cross reference Table or Stream");
VQ_EXCEPTION(ExCompression, fkFault, "Compression error");
VQ_EXCEPTION(ExNotSupported, fkFault, "Operation not supported by this stream");
VQ_EXCEPTION(ExInvalidKeyLen, fkDamaged, "RC4: Invalid key length");
VQ_EXCEPTION(ExCopyTooLarge, fkLimit, "Page too complex to copy");
VQ_EXCEPTION(ExStreamTooLarge, fkLimit, "Decoded stream too large");
// The library used against its rules (a document written twice, a write
// step out of turn): a fault of the program, never of the file.
VQ_EXCEPTION(ExMisuse, fkFault, "The library was used out of turn");

#undef VQ_EXCEPTION
