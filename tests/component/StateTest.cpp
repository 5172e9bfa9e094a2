// The component's states: loading from files and streams, closing, writing
// with and without reload, failed writes, re-serialising, passwords.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdlib>
#include <thread>

#include "ComponentTestSupport.h"
#include "CorpusFilters.h"
#include "Leafwright.h"
#include "PeerTools.h"

namespace {

// Asks the stream class itself, so the tests can see whether a component has let go of its file
// without looking into the component.
bool IsHeld(const std::string& path) {
    return PlatformFileStream::IsHeldForReading(path);
}

} // namespace

TEST(ComponentState, OpenOnALoadedComponentClosesTheOldDocumentFirst) {
    TempDir dir;
    // The widths serve as names for the pages: 101 and 102 can only come from the first file, 201
    // only from the second.
    const std::string a = WriteFixture(dir, "a.pdf", PagesPdf({101, 102}));
    const std::string b = WriteFixture(dir, "b.pdf", PagesPdf({201}));
    TvqCustomPDFDocument document;
    ASSERT_TRUE(document.OpenFile(a, ""));
    EXPECT_TRUE(IsHeld(a));
    EXPECT_EQ(document.FileName(), a);
    EXPECT_EQ(document.WorkFileName(), a);
    EXPECT_EQ(document.FileSize(), static_cast<int64_t>(std::filesystem::file_size(a)));

    // There is no CloseDocument in between, so it is this call that must release the first file
    // before it takes the second.
    ASSERT_TRUE(document.OpenFile(b, ""));
    EXPECT_FALSE(IsHeld(a));
    EXPECT_TRUE(IsHeld(b));
    EXPECT_EQ(document.FileName(), b);
    EXPECT_EQ(PageWidths(document), std::vector<int>({201}));

    // A missing file is refused before anything is closed.
    EXPECT_EQ(ErrorOf([&] { document.OpenFile((dir / "missing.pdf").string(), ""); }),
              "File Not Found");
    EXPECT_TRUE(document.IsLoaded());
    EXPECT_EQ(document.FileName(), b);
#ifndef _WIN32
    // So is a name that leads to no file, saying what it leads to; a FIFO is
    // never opened, which would wait for a writer.
    const std::string fifo = (dir / "fifo.pdf").string(), loop = (dir / "loop.pdf").string(),
                      zero = (dir / "zero.pdf").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The link leads to its own name in the same folder, so following it never arrives; the system
    // reports that as too many levels.
    std::filesystem::create_symlink("loop.pdf", loop);
    // /dev/zero can be opened but has no end, so a reader that took it for a file would not
    // finish.
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const auto& [name, cause] :
         {std::pair{fifo, "not a regular file"}, std::pair{zero, "not a regular file"},
          std::pair{loop, "Too many levels of symbolic links"}})
        EXPECT_EQ(ErrorOf([&] { document.OpenFile(name, ""); }),
                  "Cannot open " + name + ": " + cause);
    // None of the three refusals may have touched the document loaded before them.
    EXPECT_EQ(document.FileName(), b);
#endif

    // Closing must bring back the values of a component that was never loaded, the empty name and
    // the page count of 0 included.
    document.CloseDocument();
    EXPECT_FALSE(IsHeld(b));
    EXPECT_FALSE(document.IsLoaded());
    EXPECT_EQ(document.FileName(), "");
    EXPECT_EQ(document.PageCount(), 0);
}

TEST(ComponentState, FileNameLoadsAndAnEmptyOneOnlyClearsTheName) {
    TempDir dir;
    const std::string a = WriteFixture(dir, "a.pdf", PagesPdf({101, 102}));
    TvqCustomPDFDocument document;
    document.SetFileName(a);
    EXPECT_TRUE(document.IsLoaded());
    // An empty name is not a request to close: the pages stay, and so does the hold on the file,
    // although the name no longer tells which file that is.
    document.SetFileName("");
    EXPECT_TRUE(document.IsLoaded());
    EXPECT_EQ(document.FileName(), "");
    EXPECT_EQ(document.PageCount(), 2);
    EXPECT_TRUE(IsHeld(a));
}

TEST(ComponentState, PageCountAndRotationWithoutADocument) {
    TvqCustomPDFDocument document;
    EXPECT_EQ(document.PageCount(), 0);
    // 0 is the rotation of an upright page, so the missing document is told by -1.
    EXPECT_EQ(document.PageRotation(1), -1);
    EXPECT_EQ(document.PageSizeIn(1, muMM), std::make_pair(0.0, 0.0));
    EXPECT_FALSE(document.IsLoaded());
    EXPECT_FALSE(document.IsOwner());
}

TEST(ComponentState, OpenStreamCopiesTheWholeStreamFromItsStart) {
    const std::string bytes = PagesPdf({101, 102, 103});
    PlatformMemoryStream stream(bytes);
    // Leaves nothing to read from the current position, so the load succeeds only if it goes back
    // to the start by itself.
    stream.Seek(0, SeekOrigin::soEnd);
    TvqCustomPDFDocument document;
    ASSERT_TRUE(document.OpenStream(stream, ""));
    EXPECT_TRUE(document.IsLoaded());
    EXPECT_EQ(PageWidths(document), std::vector<int>({101, 102, 103}));
    EXPECT_EQ(document.FileSize(), static_cast<int64_t>(bytes.size()));
    // A document from a stream has no file behind it, so the name stays empty.
    EXPECT_EQ(document.FileName(), "");
    // The caller's stream is left as it was.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(stream.Bytes(), bytes);
}

TEST(ComponentState, WriteOntoTheLoadedFileFailsAndLeavesItIntact) {
    TempDir dir;
    const std::string bytes = PagesPdf({101, 102});
    const std::string a = WriteFixture(dir, "a.pdf", bytes);
    TvqCustomPDFDocument document;
    document.OpenFile(a, "");
    // The component still holds the file for reading, so the target is refused and the loaded
    // pages keep their source.
    EXPECT_EQ(ErrorOf([&] { document.WriteToFile(a, false, false); }), "Could not create file");
    EXPECT_EQ(ReadFileBytes(a), bytes);
    EXPECT_TRUE(document.IsLoaded());
    // The listing shows that a refused write leaves no half-made or temporary file beside the
    // source.
    EXPECT_EQ(FolderListing(dir.Path()), std::vector<std::string>({"a.pdf"}));

    // Nor can a file be made in a folder that does not exist, or over a folder.
    EXPECT_EQ(ErrorOf([&] { document.WriteToFile((dir / "no" / "b.pdf").string(), false, false); }),
              "Could not create file");
    std::filesystem::create_directory(dir / "folder.pdf");
    EXPECT_EQ(ErrorOf([&] { document.WriteToFile((dir / "folder.pdf").string(), false, false); }),
              "Could not create file");
    EXPECT_TRUE(document.IsLoaded());
}

TEST(ComponentState, AWriteWithoutReloadLeavesTheComponentUnloaded) {
    TempDir dir;
    const std::string a = WriteFixture(dir, "a.pdf", PagesPdf({101, 102, 103}));
    const std::string out = (dir / "out.pdf").string();
    // The target exists beforehand, so the write has to replace old contents and not just create a
    // file.
    WriteFileBytes(out, "old contents");
    TvqCustomPDFDocument document;
    EventLog log;
    log.Attach(document);
    document.OpenFile(a, "");
    document.RemovePages("2");
    // Drops what loading and the page removal reported, so the comparison below sees the messages
    // of the write alone.
    log.status.clear();

    document.WriteToFile(out, false, false);
    EXPECT_EQ(log.status, std::vector<std::string>({"Saving File " + out, "Save Complete"}));
    EXPECT_FALSE(document.IsLoaded());
    EXPECT_EQ(document.PageCount(), 0);
    // The source stays held until the component is closed.
    EXPECT_TRUE(IsHeld(a));
    EXPECT_FALSE(IsHeld(out));

    EXPECT_EQ(CheckWithQpdf(out).exitCode, 0) << CheckWithQpdf(out).output;
    // Page 2, the one 102 wide, was removed before the write and must be missing here.
    EXPECT_EQ(FilePageWidths(out), std::vector<int>({101, 103}));
    EXPECT_EQ(FolderListing(dir.Path()), std::vector<std::string>({"a.pdf", "out.pdf"}));

    // A written model is never written again; the target stays as it was.
    const std::string written = ReadFileBytes(out);
    // Whatever the wording, some error must come: an empty text would mean that the second write
    // went through.
    EXPECT_NE(ErrorOf([&] { document.WriteToFile(out, false, false); }), "");
    EXPECT_EQ(ReadFileBytes(out), written);
    EXPECT_EQ(FolderListing(dir.Path()), std::vector<std::string>({"a.pdf", "out.pdf"}));
}

TEST(ComponentState, AWriteWithReloadLoadsTheNewFile) {
    TempDir dir;
    const std::string a = WriteFixture(dir, "a.pdf", PagesPdf({101, 102}));
    const std::string out = (dir / "out.pdf").string();
    TvqCustomPDFDocument document;
    document.OpenFile(a, "");
    // The last argument asks for the reload. The component then moves over to the new file: it
    // takes that one's name, holds it and lets the source go.
    document.WriteToFile(out, false, true);
    EXPECT_TRUE(document.IsLoaded());
    EXPECT_EQ(document.FileName(), out);
    EXPECT_TRUE(IsHeld(out));
    EXPECT_FALSE(IsHeld(a));
    EXPECT_EQ(PageWidths(document), std::vector<int>({101, 102}));
}

TEST(ComponentState, AWriteThroughALinkReplacesTheFileItLeadsTo) {
    TempDir dir;
    const std::string real = WriteFixture(dir, "real.pdf", "old contents");
    std::filesystem::create_symlink(real, dir / "link.pdf");
    TvqCustomPDFDocument document;
    // Loaded from memory, so no file is held that could get in the way of the write.
    PlatformMemoryStream source(PagesPdf({101}));
    document.OpenStream(source, "");
    document.WriteToFile((dir / "link.pdf").string(), false, false);
    // Putting a new file in place under the link's own name would have turned the link into a
    // plain file and left the real one with its old contents.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.pdf"));
    EXPECT_EQ(FilePageWidths(real), std::vector<int>({101}));
    EXPECT_EQ(FolderListing(dir.Path()), std::vector<std::string>({"link.pdf", "real.pdf"}));
}

TEST(ComponentState, AWriteToAStreamLeavesTheStreamToTheCaller) {
    TvqCustomPDFDocument document;
    PlatformMemoryStream source(PagesPdf({101, 102}));
    document.OpenStream(source, "");
    PlatformMemoryStream output;
    document.WriteToStream(output, false);
    EXPECT_FALSE(document.IsLoaded());

    TvqCustomPDFDocument reread;
    // The output stream is passed on without a Seek, since OpenStream reads from the start
    // wherever the position is.
    ASSERT_TRUE(reread.OpenStream(output, ""));
    EXPECT_EQ(PageWidths(reread), std::vector<int>({101, 102}));
}

TEST(ComponentState, ReserializeSettlesEditsInMemoryAndLetsTheFileGo) {
    TempDir dir;
    const std::string bytes = PagesPdf({101, 102, 103});
    const std::string a = WriteFixture(dir, "a.pdf", bytes);
    TvqCustomPDFDocument document;
    document.OpenFile(a, "");
    // The document is its own source here: the widths become 101, 102, 103, 101. Removing page 1
    // then leaves 102, 103, 101, the order expected below.
    document.AppendPagesOf(document, "1");
    document.RemovePages("1");
    document.Reserialize();

    EXPECT_TRUE(document.IsLoaded());
    EXPECT_EQ(document.FileName(), "");
    EXPECT_EQ(PageWidths(document), std::vector<int>({102, 103, 101}));
    // Settling the edits must not write to the file on disk; it keeps its three pages until the
    // explicit write below.
    EXPECT_EQ(ReadFileBytes(a), bytes);
    EXPECT_FALSE(IsHeld(a));

    // The document lives in memory: it may now be written over its old file.
    document.WriteToFile(a, false, false);
    EXPECT_EQ(CheckWithQpdf(a).exitCode, 0) << CheckWithQpdf(a).output;
    EXPECT_EQ(FilePageWidths(a), std::vector<int>({102, 103, 101}));
}

#ifndef _WIN32 // the desktop's opener of Linux
TEST(ComponentState, OpenAfterSaveHandsThePathToTheDesktopAsOneArgument) {
    TempDir dir;
    const std::filesystem::path record = dir / "record.txt";
    // A stand-in for the desktop's opener, found first on PATH.
    const std::filesystem::path opener = dir / "xdg-open";
    // The script notes the number of its arguments and the first of them. It writes to a .part
    // file and renames that at the end, so the loop that waits for the record cannot find it half
    // written.
    WriteFileBytes(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " +
                               ShellQuote(record.string() + ".part") + "\nmv " +
                               ShellQuote(record.string() + ".part") + " " +
                               ShellQuote(record.string()) + "\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // The value is copied before setenv changes it, since the pointer from getenv may not outlive
    // that. An unset PATH is taken as empty.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.Path().string() + ":" + oldPath).c_str(), 1);

    // Given to a shell without quoting, this name would fall apart at its spaces and the part in
    // brackets would run as a command.
    const std::string out = (dir / "a b $(touch x) 'q'.pdf").string();
    TvqCustomPDFDocument document;
    PlatformMemoryStream source(PagesPdf({101}));
    document.OpenStream(source, "");
    document.OpenAfterSave = true;
    document.WriteToFile(out, false, false);
    // The opener runs on its own; wait for what it wrote.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::setenv("PATH", oldPath.c_str(), 1);

    // One argument, equal to the path byte for byte. The loop above waits up to 500 times 10 ms,
    // about 5 seconds, for the record to appear.
    EXPECT_EQ(ReadFileBytes(record), "1\n" + out + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}
#endif

TEST(ComponentPassword, WithoutAHandlerTheComponentIsNotLoaded) {
    const CorpusFile file = PasswordProtectedCorpusFile();
    TvqCustomPDFDocument document;
    // With no OnPassword set there is nobody to ask, so the load ends in the exception instead of
    // returning false.
    EXPECT_EQ(ErrorOf([&] { document.OpenFile(file.path.string(), ""); }),
              ExPasswordRequired().what());
    EXPECT_FALSE(document.IsLoaded());
    EXPECT_EQ(document.FileName(), "");
    EXPECT_EQ(document.PageCount(), 0);
    // The file had to be opened to learn that it needs a password, so the failure must also
    // release it.
    EXPECT_FALSE(IsHeld(file.path.string()));

    // With the password given the file opens.
    ASSERT_TRUE(document.OpenFile(file.path.string(), file.userPassword));
    EXPECT_TRUE(document.IsEncrypted());
    EXPECT_TRUE(document.Encryption.Enabled);
    EXPECT_GT(document.PageCount(), 0);
}

TEST(ComponentPassword, TheHandlerIsAskedUntilThePasswordIsAccepted) {
    const CorpusFile file = PasswordProtectedCorpusFile();
    TvqCustomPDFDocument document;
    std::vector<std::string> asked;
    int beginReads = 0;
    int endReads = 0;
    document.OnBeginRead = [&](TvqCustomPDFDocument&) { ++beginReads; };
    document.OnEndRead = [&](TvqCustomPDFDocument&) { ++endReads; };
    document.OnPassword = [&](TvqCustomPDFDocument&, std::string& password, bool& next,
                              int32_t tries) {
        // Notes what the handler is handed: the password that just failed, the number of earlier
        // questions and the state of the flag before it is changed.
        asked.push_back(password + "/" + std::to_string(tries) + "/" + (next ? "go" : "stop"));
        // "first" fails and brings try 0, which answers "wrong"; that fails and brings try 1,
        // which answers with the right password. There is no third question.
        password = tries == 0 ? "wrong" : file.userPassword;
    };
    ASSERT_TRUE(document.OpenFile(file.path.string(), "first"));
    EXPECT_EQ(asked, std::vector<std::string>({"first/0/go", "wrong/1/go"}));
    // Reading begins anew for each of the three passwords, but it ends just once, for the one that
    // is accepted.
    EXPECT_EQ(beginReads, 3);
    EXPECT_EQ(endReads, 1);
    EXPECT_TRUE(document.IsLoaded());
    EXPECT_TRUE(document.IsEncrypted());
    EXPECT_EQ(document.FileName(), file.path.string());
}

TEST(ComponentPassword, ContinueFalseLeavesTheComponentUnloaded) {
    const CorpusFile file = PasswordProtectedCorpusFile();
    TvqCustomPDFDocument document;
    std::vector<int32_t> tries;
    document.OnPassword = [&](TvqCustomPDFDocument&, std::string& password, bool& next,
                              int32_t count) {
        tries.push_back(count);
        password = "wrong";
        // Tries 0 and 1 ask to go on and try 2 gives up, so the handler is called three times.
        // Giving up makes OpenFile return false and not throw.
        next = count < 2;
    };
    EXPECT_FALSE(document.OpenFile(file.path.string(), ""));
    EXPECT_EQ(tries, std::vector<int32_t>({0, 1, 2}));
    EXPECT_FALSE(document.IsLoaded());
    EXPECT_EQ(document.FileName(), "");
    EXPECT_FALSE(IsHeld(file.path.string()));

    // The next load asks afresh.
    tries.clear();
    EXPECT_FALSE(document.OpenFile(file.path.string(), ""));
    // The count starts at 0 again, so a load does not inherit the tries of the one before.
    EXPECT_EQ(tries, std::vector<int32_t>({0, 1, 2}));
}

TEST(ComponentPassword, ReserializeKeepsAnEncryptedDocumentLoaded) {
    const CorpusFile file = PasswordProtectedCorpusFile();
    TvqCustomPDFDocument document;
    ASSERT_TRUE(document.OpenFile(file.path.string(), file.userPassword));
    const std::vector<int> widths = PageWidths(document);
    // Nobody passes a password or sets a handler here, so the component must reopen its own output
    // by itself.
    document.Reserialize();
    EXPECT_TRUE(document.IsLoaded());
    EXPECT_EQ(PageWidths(document), widths);

    // Written with passwords of its own, it opens with those.
    TvqCustomPDFDocument other;
    ASSERT_TRUE(other.OpenFile(file.path.string(), file.userPassword));
    // Enabled is not set here, as loading an encrypted file has already turned it on; just the
    // passwords and the level change.
    other.Encryption.UserPassword = "new";
    other.Encryption.OwnerPassword = "owner";
    other.Encryption.Level = vqCrypt::el128bit;
    // The rewritten document must be read back with "new", as the password given to OpenFile no
    // longer fits it.
    other.Reserialize();
    EXPECT_TRUE(other.IsLoaded());
    EXPECT_TRUE(other.IsEncrypted());
    EXPECT_EQ(PageWidths(other), widths);
}

// Nothing in Encryption is changed between opening and writing, so the level found in the source
// must carry over to the output, where qpdf confirms it independently.
TEST(ComponentPassword, AnEncryptedDocumentIsWrittenAtItsOwnStrength) {
    // Files that open without a password, as the batch run opens them.
    const struct {
        // Picks the corpus files; the level is what the component must report after opening them,
        // and the last text is what qpdf must print about the output.
        const char* feature;
        vqCrypt::TvqPDFEncryptionLevel level;
        const char* qpdfSays;
    } cases[] = {{"enc-rc4-128", vqCrypt::el128bit, "R = 3"},
                 {"enc-aes-128", vqCrypt::elAES128bit, "AESv2"}};
    for (const auto& c : cases) {
        int checked = 0;
        for (const CorpusFile& file : CorpusFilesWhere([&](const CorpusFile& file) {
                 return file.Has(c.feature) && file.Has("empty-user-password");
             })) {
            SCOPED_TRACE(file.file);
            ++checked;
            TempDir dir;
            TvqCustomPDFDocument document;
            ASSERT_TRUE(document.OpenFile(file.path.string(), ""));
            EXPECT_TRUE(document.Encryption.Enabled);
            // Checked before the write, so a failure tells whether the level was misread on
            // loading or lost on writing.
            EXPECT_EQ(document.Encryption.Level, c.level);
            const std::string out = (dir / "out.pdf").string();
            document.WriteToFile(out, false, false);
            const std::string shown = QpdfEncryptionText(out);
            EXPECT_NE(shown.find(c.qpdfSays), std::string::npos) << shown;
        }
        // Counted for each feature on its own, so a corpus that lacks one of the two kinds fails
        // here instead of passing unchecked.
        EXPECT_GT(checked, 0) << c.feature;
    }
}
