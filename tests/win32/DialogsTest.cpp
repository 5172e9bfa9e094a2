// The Win32 window's menu commands that ask through the common dialogs
// ("Добавить файлы...", "Добавить папку...", "Папка для результатов...") with
// the dialogs answered by the test and, once each, the real dialogs
// cancelled; and the status line, which keeps the window's size and shows a
// long status whole in its tool tip.
#include <algorithm>

#include "WideText.h"
#include "Win32TestSupport.h"

namespace {
using Strings = std::vector<std::string>;

// What the window asked a dialog, and what the dialog answers.
struct Asked {
    HWND owner = nullptr;
    std::string caption, current;
    // Counts the calls over the whole test, so a cancelled dialog, which may change nothing
    // visible, can still be shown to have been asked.
    int times = 0;
};

// The form asks through its replaceable FilesDialog and FolderDialog functions. A test puts its
// answer there, sends the menu command and then reads what the form asked and did; a test that
// sets neither gets the real dialogs.
class Win32DialogsTest : public FormTest {
protected:
    // Sent, not posted: the command has been handled when this returns, so the checks can follow
    // at once.
    void Choose(const char* item) { SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf(item)), 0); }
    // The answer is captured by value because the function stays in the form after this call; it
    // answers each request until another replaces it.
    void AnswerFiles(Strings files) {
        form.FilesDialog = [this, files](HWND owner, const std::string& caption) {
            // The old count is read before the whole record is overwritten, so times goes on from
            // 1 to 2 while the other fields hold the latest request only.
            asked = {owner, caption, {}, asked.times + 1};
            return files;
        };
    }
    void AnswerFolder(std::string folder) {
        form.FolderDialog = [this, folder](HWND owner, const std::string& caption,
                                           const std::string& current) {
            asked = {owner, caption, current, asked.times + 1};
            return folder;
        };
    }

    Asked asked;
};

TEST_F(Win32DialogsTest, AddFilesTakesTheChosenFilesAsADropDoes) {
    for (const char* name : {"a.pdf", "Лист 1.CDW", "notes.docx"})
        Touch(name);
    // Four paths give two lines: notes.docx is not an accepted kind, and A.PDF repeats a.pdf in
    // another letter case.
    AnswerFiles({At("a.pdf"), At("notes.docx"), At("Лист 1.CDW"), At("A.PDF")});
    Choose("MIAddFiles");
    EXPECT_EQ(asked.times, 1);
    EXPECT_EQ(asked.owner, form.Handle);
    EXPECT_EQ(asked.caption, "Добавить файлы");
    // Only the accepted kinds, each once whatever its letter case.
    const Strings listed = {At("a.pdf"), At("Лист 1.CDW")};
    EXPECT_EQ(ListLines(), listed);
    EXPECT_EQ(WindowTextOf(form.Label2), "2");
    // Cancelled: nothing changes.
    AnswerFiles({});
    Choose("MIAddFiles");
    EXPECT_EQ(asked.times, 2);
    EXPECT_EQ(ListLines(), listed);
}

TEST_F(Win32DialogsTest, AddFolderTakesItsFilesAndSubFoldersAsTheOptionSays) {
    for (const char* name : {"d/b.pdf", "d/notes.txt", "d/sub/c.spw"})
        Touch(name);
    AnswerFolder(At("d"));
    Choose("MIAddFolder");
    EXPECT_EQ(asked.caption, "Добавить папку");
    EXPECT_EQ(asked.owner, form.Handle);
    // With the option at its default, d/sub/c.spw stays out; notes.txt is not an accepted kind.
    EXPECT_EQ(ListLines(), (Strings{At("d/b.pdf")}));
    SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf("MISubFolders")), 0);
    // The same folder again, now with sub-folders: b.pdf is already listed and is not repeated, so
    // only c.spw is added.
    Choose("MIAddFolder");
    EXPECT_EQ(ListLines(), (Strings{At("d/b.pdf"), At("d/sub/c.spw")}));
    AnswerFolder("");
    Choose("MIAddFolder");
    EXPECT_EQ(asked.times, 3);
    EXPECT_EQ(ListLines().size(), 2u);
}

TEST_F(Win32DialogsTest, OutputFolderIsSetStartsTheNextDialogAndIsClearedByACancel) {
    Touch("out/x");
    AnswerFolder(At("out"));
    Choose("MIOutputDir");
    EXPECT_EQ(asked.caption, "Папка для результатов");
    EXPECT_EQ(asked.current, "");
    EXPECT_EQ(form.Core().Options().outputDir, At("out"));
    // An empty answer stands for a cancel. Here it clears the folder set above, unlike in the add
    // commands, where it changes nothing.
    AnswerFolder("");
    Choose("MIOutputDir");
    EXPECT_EQ(asked.current, At("out"));
    EXPECT_EQ(form.Core().Options().outputDir, "");
}

// The shell's own dialogs, opened by the menu and cancelled.
TEST_F(Win32DialogsTest, RealDialogsShowTheirCaptionsAndFiltersAndCancelGivesNone) {
    Touch("a.pdf");
    Touch("out/x");
    form.SetListText(At("a.pdf"));
    form.Core().Options().outputDir = At("out");
    struct Case {
        const char* item;
        const char* caption;
    };
    for (const Case c :
         {Case{"MIAddFiles", "Добавить файлы"}, Case{"MIAddFolder", "Добавить папку"},
          Case{"MIOutputDir", "Папка для результатов"}}) {
        SCOPED_TRACE(c.item);
        Strings texts;
        // Choose does not return while the modal dialog is open, so the second function has to
        // read the dialog and also close it.
        const Seen seen = AnswerModal(
            L"#32770", [this, &c] { Choose(c.item); },
            [&texts](HWND dialog) {
                // Every text of the dialog's controls and their lists.
                EnumChildWindows(
                    dialog,
                    [](HWND child, LPARAM found) {
                        // A Windows callback cannot carry captures, so the list to fill comes in
                        // through the LPARAM.
                        auto& all = *reinterpret_cast<Strings*>(found);
                        all.push_back(WindowTextOf(child));
                        // Asked of every child whatever its class; only a combo box has items to
                        // give, and for the others the loop does not run.
                        const LRESULT count = SendMessageW(child, CB_GETCOUNT, 0, 0);
                        for (LRESULT i = 0; i < count && count != CB_ERR; ++i) {
                            // One more than the text length, for the null that CB_GETLBTEXT
                            // writes.
                            std::wstring item(
                                size_t(SendMessageW(child, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1,
                                L'\0');
                            SendMessageW(child, CB_GETLBTEXT, WPARAM(i),
                                         reinterpret_cast<LPARAM>(item.data()));
                            // Taken up to the null, or the spare character would make the
                            // comparison with the filter names fail.
                            all.push_back(Utf8(item.c_str()));
                        }
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&texts));
                // Posted, so that this function returns before the dialog starts to close.
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            });
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.caption, c.caption);
        if (std::string(c.item) == "MIAddFiles") {
            const auto has = [&texts](const std::string& text) {
                return std::find(texts.begin(), texts.end(), text) != texts.end();
            };
            EXPECT_TRUE(has("Чертежи КОМПАС и PDF (*.pdf;*.cdw;*.spw;*.frw;*.kdw)"));
            EXPECT_TRUE(has("Все файлы (*.*)"));
        }
    }
    EXPECT_EQ(ListLines(), (Strings{At("a.pdf")}));
    // Cancelling the last of the three dialogs cleared the folder set at the start.
    EXPECT_EQ(form.Core().Options().outputDir, "");
}

TEST_F(Win32DialogsTest, LongStatusEndsInAnEllipsisAndItsTipHoldsItWhole) {
    RECT before;
    GetWindowRect(form.Handle, &before);
    // A folder deep enough that the status naming it cannot fit.
    const std::string deep = At("Чертежи проекта/Раздел конструкторской документации/Выпуск 2");
    AnswerFolder(deep);
    SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf("MIOutputDir")), 0);
    const std::string status = "Папка для результатов: " + deep;
    EXPECT_EQ(WindowTextOf(form.Label1), status);

    RECT after, label, client;
    GetWindowRect(form.Handle, &after);
    // The long status must not stretch the window.
    EXPECT_TRUE(EqualRect(&before, &after));
    GetWindowRect(form.Label1, &label);
    // The rectangle is mapped as two points from screen to client coordinates, to be comparable
    // with the client area below.
    MapWindowPoints(nullptr, form.Handle, reinterpret_cast<POINT*>(&label), 2);
    GetClientRect(form.Handle, &client);
    EXPECT_LE(label.right, client.right);
    // The text is wider than the label: it is drawn cut, with an ellipsis.
    HDC dc = GetDC(form.Label1);
    // A fresh device context has the system's default font; the width counts only in the font the
    // label draws with.
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(form.Label1, WM_GETFONT, 0, 0)));
    SIZE extent;
    const std::wstring wide = Wide(status);
    GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(form.Label1, dc);
    EXPECT_GT(extent.cx, label.right - label.left);
    const LONG style = GetWindowLongW(form.Label1, GWL_STYLE);
    // Without SS_NOTIFY a static control lets the mouse through to its parent, and a tip bound to
    // it would not see the pointer.
    EXPECT_TRUE((style & SS_ENDELLIPSIS) && (style & SS_NOTIFY));

    ASSERT_NE(form.StatusTip, nullptr);
    const auto tipText = [this] {
        std::wstring text(1024, L'\0');
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        // The tool is identified by the label's handle, so hwnd and uId together must match those
        // it was added with.
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = form.Handle;
        tool.uId = reinterpret_cast<UINT_PTR>(form.Label1);
        tool.lpszText = text.data();
        SendMessageW(form.StatusTip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
        return Utf8(text.c_str());
    };
    EXPECT_EQ(tipText(), status);
    // Every later status replaces it.
    AnswerFolder("");
    Choose("MIOutputDir");
    EXPECT_NE(WindowTextOf(form.Label1), status);
    EXPECT_EQ(tipText(), WindowTextOf(form.Label1));
}
} // namespace
