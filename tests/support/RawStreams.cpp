/*
 * Steps through the occurrences of "stream" in the bytes, takes the text back to the nearest "obj"
 * as the dictionary, and copies the data up to the next "endstream". A candidate that fails a test
 * is passed over and the scan goes on.
 */
#include "RawStreams.h"

std::vector<RawStream> FlateStreams(const std::string& file) {
    static const char* const kOtherFilters[] = {"/ASCII85Decode",
                                                "/ASCIIHexDecode",
                                                "/LZWDecode",
                                                "/RunLengthDecode",
                                                "/DCTDecode",
                                                "/CCITTFaxDecode",
                                                "/JBIG2Decode",
                                                "/JPXDecode",
                                                "/Crypt",
                                                "/A85",
                                                "/AHx",
                                                "/LZW",
                                                "/RL"};
    std::vector<RawStream> streams;
    for (size_t at = file.find("stream"); at != std::string::npos;
         at = file.find("stream", at + 6)) {
        // The keyword is also the tail of "endstream", which opens no data.
        if (at >= 3 && file.compare(at - 3, 3, "end") == 0) continue;
        size_t start = at + 6;
        // Data begins after CRLF or a lone LF; the word followed by anything else is taken for
        // ordinary text.
        if (file.compare(start, 2, "\r\n") == 0)
            start += 2;
        else if (start < file.size() && file[start] == '\n')
            start += 1;
        else
            continue;
        const size_t objectStart = file.rfind("obj", at);
        // The limit keeps a stray keyword from being paired with an object far before it.
        if (objectStart == std::string::npos || at - objectStart > 8192) continue;
        const std::string dictionary = file.substr(objectStart, at - objectStart);
        if (dictionary.find("/FlateDecode") == std::string::npos) continue;
        bool other = false;
        for (const char* f : kOtherFilters)
            other = other || dictionary.find(f) != std::string::npos;
        const size_t end = file.find("endstream", start);
        if (other || end == std::string::npos) continue;
        // Any line end standing before "endstream" stays in the data.
        streams.push_back({at, file.substr(start, end - start)});
    }
    return streams;
}
