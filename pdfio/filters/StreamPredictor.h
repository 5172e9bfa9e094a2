// The PNG and TIFF predictors that the Flate and LZW decoders apply to their
// output (/Predictor, /Columns, /Colors, /BitsPerComponent).
#pragma once

#include <cstdint>
#include <memory>

#include "Limits.h"
#include "Stream.h"

// Undoes a predictor row by row over a decoder's raw output (ReadRawByte).
//
// With a predictor number of 10 or more every row starts with a tag byte that
// chooses the PNG method of that row (tag 0 none, 1 Sub, 2 Up, 3 Average,
// 4 Paeth, anything else none); the predictor number itself only says that
// tags are there. Predictor 2 is TIFF horizontal differencing, any other
// number passes rows through unchanged. A row cut short by the end of the data
// keeps the bytes of the row above in its missing part; a row without a single
// data byte ends the output.
class TvqStreamPredictor {
public:
    // The predictor for these parameters, or nullptr when they are not valid
    // (the decoder then delivers its output unpredicted). Raises ExOutOfMemory
    // when the row buffers cannot be allocated.
    static std::unique_ptr<TvqStreamPredictor>
    Create(TvqDecodeBase& source, int predictor, int columns, int colors, int bitsPerComponent);

    int PeekByte() { return index_ < rowBytes_ || NextRow() ? row_[index_] : -1; }
    int ReadByte() { return index_ < rowBytes_ || NextRow() ? row_[index_++] : -1; }
    int ReadBytes(uint8_t* buffer, int count);
    // Decodes the next row; false at the end of the data.
    bool NextRow();
    // Starts over with an empty row and a zero row above.
    void Restart();

private:
    TvqStreamPredictor(TvqDecodeBase& source, int predictor, int columns, int colors,
                       int bitsPerComponent, int pixelBytes, int rowBytes);

    // Fills the data bytes of the row with the PNG method; false when the
    // source had no byte for the row.
    bool FillRow(int method);
    void UndoTiff();
    void UndoTiffSamples();

    TvqDecodeBase& source_;
    int predictor_;
    int columns_;
    int colors_;
    int bits_;
    int pixelBytes_; // left neighbour distance; the row's first pixelBytes_ bytes stay 0
    int rowBytes_;   // pixelBytes_ + the bytes of one row of samples
    std::unique_ptr<uint8_t[]> row_;   // the row being delivered
    std::unique_ptr<uint8_t[]> above_; // the row before it
    int index_;                        // next byte of row_ to deliver
};
