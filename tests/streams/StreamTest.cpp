#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <chrono>
#include <fstream>

#include "Leafwright.h"
#include "Stream.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back(static_cast<char>('0' + i % 10));
    return s;
}

// Both base streams must behave the same way over the same bytes.
struct BaseStreamCase {
    const char* name;
    TvqStreamRef (*make)(PlatformStreamPtr, int64_t start, int64_t length, bool bounded);
};

const BaseStreamCase kBaseStreams[] = {
    {"memory",
     [](PlatformStreamPtr p, int64_t s, int64_t l, bool b) -> TvqStreamRef {
         return MakeStream<TvqMemoryStream>(std::move(p), s, l, b);
     }},
    {"file",
     [](PlatformStreamPtr p, int64_t s, int64_t l, bool b) -> TvqStreamRef {
         return MakeStream<TvqFileStream>(std::move(p), s, l, b);
     }},
};

class BaseStreamTest : public ::testing::TestWithParam<BaseStreamCase> {
protected:
    TvqStreamRef Make(const std::string& bytes, int64_t start = 0, int64_t length = 0,
                      bool bounded = false) {
        return GetParam().make(std::make_shared<PlatformMemoryStream>(bytes), start, length,
                               bounded);
    }
};

} // namespace

TEST_P(BaseStreamTest, BoundedSubStreamYieldsExactlyItsLength) {
    auto s = Make(Digits(300000), 5000, 10, true);
    EXPECT_EQ(s->Position(), 5000);
    std::string got = ReadAll(*s);
    EXPECT_EQ(got, Digits(300000).substr(5000, 10));
    EXPECT_EQ(s->PeekByte(), -1);
    EXPECT_EQ(s->Position(), 5010);
}

TEST_P(BaseStreamTest, PeekDoesNotConsume) {
    auto s = Make("ab");
    EXPECT_EQ(s->PeekByte(), 'a');
    EXPECT_EQ(s->PeekByte(), 'a');
    EXPECT_EQ(s->ReadByte(), 'a');
    EXPECT_EQ(s->ReadByte(), 'b');
    EXPECT_EQ(s->ReadByte(), -1);
}

TEST_P(BaseStreamTest, SeekFromEndAndRewind) {
    const std::string bytes = Digits(200000);
    auto s = Make(bytes);
    s->Seek(-1024, SeekOrigin::soEnd);
    EXPECT_EQ(s->Position(), 200000 - 1024);
    EXPECT_EQ(s->ReadByte(), bytes[200000 - 1024]);
    s->Seek(10, SeekOrigin::soCurrent);
    EXPECT_EQ(s->ReadByte(), bytes[200000 - 1024 + 11]);
    s->Rewind();
    EXPECT_EQ(s->Position(), 0);
    EXPECT_EQ(s->ReadByte(), '0');
}

TEST_P(BaseStreamTest, ReadLineStopsBeforeTheLfOfCrLf) {
    struct Case {
        std::string input, line;
        int next;
    } cases[] = {
        {"ab\r\ncd", "ab", '\n'},
        {"ab\rcd", "ab\rcd", -1},
        {"ab\ncd", "ab", 'c'},
        {"", "", -1},
    };
    for (const auto& c : cases) {
        auto s = Make(c.input);
        EXPECT_EQ(s->ReadLine(100), c.line) << c.input;
        EXPECT_EQ(s->PeekByte(), c.next) << c.input;
    }
    EXPECT_EQ(Make("abcdef")->ReadLine(3), "abc");
}

TEST_P(BaseStreamTest, SubStreamsShareThePlatformStreamSafely) {
    const std::string bytes = Digits(1000);
    auto parent = Make(bytes);
    auto* base = static_cast<TvqBaseStream*>(parent.get());
    {
        auto sub = base->SubStream(100, 5, true);
        EXPECT_EQ(ReadAll(*sub), bytes.substr(100, 5));
    }
    parent->Rewind();
    EXPECT_EQ(ReadAll(*parent), bytes);
}

TEST_P(BaseStreamTest, BulkReadsMatchByteReads) {
    const std::string bytes = Digits(150000);
    auto s = Make(bytes, 7, 140000, true);
    std::string got(150000, '\0');
    const int n = s->ReadBytes(reinterpret_cast<uint8_t*>(got.data()), 150000);
    ASSERT_EQ(n, 140000);
    EXPECT_EQ(got.substr(0, 140000), bytes.substr(7, 140000));
    EXPECT_EQ(s->ReadByte(), -1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BaseStreamTest, ::testing::ValuesIn(kBaseStreams),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileStream, PositionAfterWritingIsTheByteCount) {
    auto platform = std::make_shared<PlatformMemoryStream>();
    auto s = MakeStream<TvqFileStream>(platform, 0, 0, false);
    s->WriteString("%PDF-1.4\r\n");
    s->WriteByte('x');
    EXPECT_EQ(s->Position(), 11);
    EXPECT_EQ(platform->Bytes(), "%PDF-1.4\r\nx");
}

TEST(FileStream, RealFileRoundTripAndWriteGuard) {
    TempDir dir;
    const fs::path path = dir / "a.pdf";
    {
        auto out = MakeStream<TvqFileStream>(PlatformFileStream::Create(path), 0, 0, false);
        EXPECT_EQ(out->WriteString(Digits(70000)), 70000);
    }
    auto platform = PlatformFileStream::OpenRead(path);
    EXPECT_TRUE(PlatformFileStream::IsHeldForReading(path));
    EXPECT_THROW(PlatformFileStream::Create(path), EPlatformStream);
    EXPECT_THROW(PlatformFileStream::Create(dir.Path() / "." / "a.pdf"), EPlatformStream);
    // Another name of the same file is the same file.
    fs::create_hard_link(path, dir / "b.pdf");
    EXPECT_TRUE(PlatformFileStream::IsHeldForReading(dir / "b.pdf"));
    EXPECT_FALSE(PlatformFileStream::IsHeldForReading(dir / "missing.pdf"));
    {
        auto in = MakeStream<TvqFileStream>(platform, 0, 0, false);
        EXPECT_EQ(ReadAll(*in), Digits(70000));
    }
    platform.reset();
    EXPECT_FALSE(PlatformFileStream::IsHeldForReading(path));
    EXPECT_NO_THROW(PlatformFileStream::Create(path));
    EXPECT_THROW(PlatformFileStream::OpenRead(dir / "missing.pdf"), EPlatformStream);
}

#ifndef _WIN32 // the descriptor limit is a POSIX one
TEST(FileStream, FilesHeldForReadingNeedNoDescriptorsOfTheirOwn) {
    // A join holds every source open; with a low descriptor limit, far more
    // files than descriptors must still open and read, whether they are read
    // whole when opened (the first small ones) or in place (large ones, sparse
    // here so the test writes next to nothing, and the small ones opened once
    // 4 MiB of files are held whole).
    TempDir dir;
    const fs::path small = dir / "small.pdf";
    WriteFileBytes(small, Digits(5000) + std::string(95000, ' '));
    const fs::path large = dir / "large.pdf";
    const int64_t largeSize = int64_t{5} << 20;
    {
        auto out = PlatformFileStream::Create(large);
        out->Seek(largeSize - 5000, SeekOrigin::soBeginning);
        out->Write(Digits(5000).data(), 5000);
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<PlatformStreamPtr> held;
    std::string failure;
    try {
        for (int i = 0; i < 200; ++i)
            held.push_back(PlatformFileStream::OpenRead(i % 2 ? large : small));
        for (int i = 0; i < 200; ++i) {
            const int64_t start = i % 2 ? largeSize - 5000 : 0;
            auto in = MakeStream<TvqFileStream>(held[i], start + 10, 20, true);
            EXPECT_EQ(ReadAll(*in), Digits(5000).substr(10, 20)) << i;
        }
    } catch (const EPlatformStream& e) {
        failure = e.what();
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(PlatformFileStream::IsHeldForReading(small));
    EXPECT_TRUE(PlatformFileStream::IsHeldForReading(large));

    // A large file changed behind our back is not read as if it were the
    // same: the first stream's descriptor has been closed by now, and opening
    // the file again finds another size.
    fs::resize_file(large, largeSize - 1);
    auto in = MakeStream<TvqFileStream>(held[1], 0, 20, true);
    try {
        ReadAll(*in);
        ADD_FAILURE() << "a changed file was read";
    } catch (const EPlatformStream& e) {
        EXPECT_NE(std::string(e.what()).find("the file changed while it was open"),
                  std::string::npos)
            << e.what();
    }
}
#endif

#ifndef _WIN32 // the descriptor limit is a POSIX one
TEST(FileStream, FilesReadInPlaceAreReadOnlyAsTheFileThatWasOpened) {
    // Files read in place (beyond what is read whole when opened), each
    // dated an hour back as files of a join usually are, so that any write
    // gives a new time whatever the clock's steps.
    TempDir dir;
    const int64_t size = int64_t{5} << 20;
    const int kFiles = 80; // more than the pool keeps open
    auto lay = [&](const fs::path& path, char fill) {
        auto out = PlatformFileStream::Create(path);
        out->Seek(size - 4096, SeekOrigin::soBeginning);
        out->Write(std::string(4096, fill).data(), 4096);
        out.reset();
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    std::vector<PlatformStreamPtr> held;
    for (int i = 0; i < kFiles; ++i) {
        lay(dir / ("f" + std::to_string(i) + ".pdf"), 'a');
        held.push_back(PlatformFileStream::OpenRead(dir / ("f" + std::to_string(i) + ".pdf")));
    }
    auto read = [&](int i) {
        auto in = MakeStream<TvqFileStream>(held[size_t(i)], size - 10, 10, true);
        return ReadAll(*in);
    };
    auto changed = [&](int i) {
        try {
            read(i);
        } catch (const EPlatformStream& e) {
            return std::string(e.what());
        }
        return std::string("read");
    };
    auto changedText = [&](int i) {
        return "Cannot read " + (dir / ("f" + std::to_string(i) + ".pdf")).string() +
               ": the file changed while it was open";
    };
    EXPECT_EQ(read(0), std::string(10, 'a'));

    // Replaced by another file of the same size: the descriptor of the first
    // file was closed by now (the pool keeps fewer than kFiles), and the name
    // leads to another file.
    lay(dir / "other.pdf", 'b');
    fs::rename(dir / "other.pdf", dir / "f1.pdf");
    EXPECT_EQ(changed(1), changedText(1));

    // Written in place while held open, and written in place once closed.
    for (const int i : {kFiles - 1, 2}) {
        SCOPED_TRACE(i);
        {
            std::fstream out(dir / ("f" + std::to_string(i) + ".pdf"),
                             std::ios::in | std::ios::out | std::ios::binary);
            out.seekp(size - 5);
            out.write("b", 1);
        }
        EXPECT_EQ(changed(i), changedText(i));
    }
    // Written after a read: what was read stays the first version's, and a
    // read elsewhere in the file is refused.
    EXPECT_EQ(read(4), std::string(10, 'a'));
    {
        std::fstream out(dir / "f4.pdf", std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(0);
        out.write("b", 1);
    }
    try {
        auto in = MakeStream<TvqFileStream>(held[4], 0, 10, true);
        ReadAll(*in);
        ADD_FAILURE() << "a changed file was read";
    } catch (const EPlatformStream& e) {
        EXPECT_EQ(e.what(), changedText(4));
    }
    // The others read on.
    EXPECT_EQ(read(3), std::string(10, 'a'));
    EXPECT_EQ(read(kFiles - 2), std::string(10, 'a'));
}

TEST(FileStream, OpensFindRoomUnderALowDescriptorLimit) {
    // With the limit this low, the pool keeps a single descriptor, and it is
    // the last one the process may open: opening files (to read or to write)
    // takes it back from the pool instead of failing.
    TempDir dir;
    const int64_t size = int64_t{5} << 20;
    std::vector<fs::path> files;
    for (int i = 0; i < 30; ++i) {
        files.push_back(dir / ("f" + std::to_string(i) + ".pdf"));
        auto out = PlatformFileStream::Create(files.back());
        out->Seek(size - 1, SeekOrigin::soBeginning);
        out->Write("x", 1);
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Room for one descriptor beyond what the process holds now (the listing
    // counts its own), the pool's.
    int open = -1;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++open;
    }
    // Under the sanitizers every check of a member call may look at memory
    // through a pipe of the runtime's own, which needs two descriptors; the
    // file created at the end needs one of its own there too.
#if defined(__SANITIZE_ADDRESS__)
    const int room = 4;
#else
    const int room = 1;
#endif
    rlimit low = saved;
    low.rlim_cur = rlim_t(open + room);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::string failure;
    std::vector<PlatformStreamPtr> held;
    try {
        for (const fs::path& file : files)
            held.push_back(PlatformFileStream::OpenRead(file));
        for (int round = 0; round < 2; ++round)
            for (const PlatformStreamPtr& stream : held) {
                auto in = MakeStream<TvqFileStream>(stream, size - 1, 1, true);
                if (ReadAll(*in) != "x") failure = "misread";
            }
        PlatformFileStream::Create(dir / "out.pdf");
    } catch (const EPlatformStream& e) {
        failure = e.what();
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(failure, "");
}
#endif

TEST(EOFStream, PassesSourceBytesOnlyThroughReadByteAndCopy) {
    auto eof = MakeStream<TvqEOFStream>(MemoryStreamOf("xyz"));
    EXPECT_EQ(eof->PeekByte(), -1);
    uint8_t buffer[4];
    EXPECT_EQ(eof->ReadBlock(buffer, 4), 0);
    EXPECT_EQ(eof->StreamKind(), skEOF);
    auto platform = std::make_shared<PlatformMemoryStream>();
    auto target = MakeStream<TvqMemoryStream>(platform, 0, 0, false);
    EXPECT_EQ(target->CopyAllFrom(*eof), 3);
    EXPECT_EQ(platform->Bytes(), "xyz");
}

TEST(EmbededStream, CountsItsWindow) {
    auto source = MemoryStreamOf("abcdef");
    auto window = MakeStream<TvqEmbededStream>(source, true, 3);
    EXPECT_EQ(window->Size(), 3);
    EXPECT_EQ(ReadAll(*window), "abc");
    EXPECT_EQ(window->Size(), 0);
    EXPECT_EQ(source->ReadByte(), 'd');
    auto unbounded = MakeStream<TvqEmbededStream>(MemoryStreamOf("ab"), false, 0);
    EXPECT_EQ(ReadAll(*unbounded), "ab");
}

TEST(StreamShares, TheLastHolderFreesTheStream) {
    auto source = MemoryStreamOf("abc");
    EXPECT_EQ(source->Shares(), 1);
    {
        auto eof = MakeStream<TvqEOFStream>(source);
        EXPECT_EQ(source->Shares(), 2);
        TvqStreamRef copy = eof;
        EXPECT_EQ(eof->Shares(), 2);
    }
    EXPECT_EQ(source->Shares(), 1);
}

TEST(Stream, CopyToWritesOnlyWhatWasRead) {
    auto platform = std::make_shared<PlatformMemoryStream>();
    auto target = MakeStream<TvqMemoryStream>(platform, 0, 0, false);
    auto source = MemoryStreamOf("abcd");
    EXPECT_EQ(source->CopyTo(*target, 10), 4);
    EXPECT_EQ(platform->Bytes(), "abcd");
    std::string s;
    source->Rewind();
    EXPECT_EQ(source->ReadString(s, 2), 2);
    EXPECT_EQ(s, "ab");
}
