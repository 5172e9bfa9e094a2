/*
 * Compresses and inflates whole buffers in memory through zlib's streaming calls, giving each call
 * its own stream state.
 */
#include "ZlibOracle.h"

std::string ZlibCompress(std::string_view data, int level, int strategy) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // One call is enough: out has the size deflateBound gave for this stream, so Z_FINISH cannot
    // run out of room.
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bool ZlibInflate(std::string_view data, std::string& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    out.clear();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    int rc;
    // Truncated input ends the loop too: once inflate can make no progress it returns Z_BUF_ERROR,
    // and the bytes gained so far stay in out.
    do {
        char chunk[65536];
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

std::string ZlibInflated(std::string_view data) {
    std::string out;
    ZlibInflate(data, out);
    return out;
}
