// An output of the batch run on its way to its name: it is written as a
// hidden file of ours in the folder of that name and takes the name only once
// complete, either replacing what has the name or only where nothing has it
// yet, so that two runs writing into one folder never take the same name.
// Neither way writes through a link of that name.
#pragma once

#include <functional>
#include <string>

#include "PlatformStream.h"
#include "TemporaryFile.h"

class OutputFile {
public:
    // The hidden file for an output named name. Raises EFileOpenError naming
    // name, with the cause, when it cannot be made.
    explicit OutputFile(const std::string& name);

    // Runs write with the hidden file's path, for writers that take a file
    // name (what they write there replaces the empty file); a file they
    // cannot create or write is reported as this output.
    void WriteWith(const std::function<void(const std::string& path)>& write);
    // Runs write with the hidden file itself, open for writing, as the whole
    // file; what does not all go is reported as this output (EFileWriteError
    // with the cause).
    void WriteTo(const std::function<void(PlatformStream& stream)>& write);
    // Writes bytes as the whole file (EFileWriteError naming the output, with
    // the cause, when they do not all go).
    void Write(const std::string& bytes);

    // Gives the written file the name, replacing what has it: a link of that
    // name is replaced itself, never the file it leads to. A file held open
    // for reading is not replaced. Raises EFileOpenError or EFileWriteError
    // naming the file, with the cause.
    void Replace(const std::string& name);
    // Gives the written file the name unless anything has it; false then.
    // Raises as Replace for other failures.
    bool PlaceNew(const std::string& name);

private:
    std::string name_;
    TemporaryFile file_;
};
