// SPDX-License-Identifier: GPL-3.0-or-later
// List and Execute! from the menu bar on the real window: what they show, what they write, how
// they paint while they run, and how their errors reach the error box.

#include "ModalRecorder.h"
#include "TempDir.h"
#include "Window.h"
#include "common/Mailboxes.h"
#include "common/MenuCommands.h"
#include "mailbox/base/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace {

/// Records what each watched control showed at each of its paints: the bar its position, a
/// label its text. A label asks the window for its colours each time it paints, also when it
/// paints without a WM_PAINT, so its paints are counted there.
class PaintRecorder {
public:
    // Subclasses both the main window and the bar under id 1, passing this as reference data, so
    // the recorder can't be copied and must be destroyed before either control; the destructor
    // removes both subclasses.
    PaintRecorder(HWND window, HWND bar) : window_(window), bar_(bar)
    {
        // The main window is watched because a label's WM_CTLCOLORSTATIC goes to its parent, and
        // the bar because its position is read at its own WM_PAINT.
        SetWindowSubclass(window_, procedure, 1, reinterpret_cast<DWORD_PTR>(this));
        SetWindowSubclass(bar_, procedure, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~PaintRecorder()
    {
        RemoveWindowSubclass(window_, procedure, 1);
        RemoveWindowSubclass(bar_, procedure, 1);
    }
    PaintRecorder(const PaintRecorder&) = delete;
    PaintRecorder& operator=(const PaintRecorder&) = delete;

    // Returns a copy of one control's record; a control that never painted gives an empty list,
    // which the tests compare against directly.
    std::vector<std::string> shown(HWND control) const
    {
        const auto found = record_.find(control);
        return found == record_.end() ? std::vector<std::string>{} : found->second;
    }

private:
    // Shared by both subclasses and told apart by the window handle; it records before passing the
    // message on, so it notes the state the control is about to paint.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
    {
        auto* recorder = reinterpret_cast<PaintRecorder*>(self);
        if (message == WM_PAINT && window == recorder->bar_)
            recorder->record_[window].push_back(std::to_string(SendMessageW(window, PBM_GETPOS, 0, 0)));
        if (message == WM_CTLCOLORSTATIC && window == recorder->window_) {
            // For WM_CTLCOLORSTATIC, lParam is the painting label's handle, so each label's texts
            // are kept under its own key rather than the window's.
            const auto label = reinterpret_cast<HWND>(lParam);
            recorder->record_[label].push_back(textOf(label));
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND window_;
    HWND bar_;
    // Keyed by control handle: the bar, or whichever label asked for its colours.
    std::map<HWND, std::vector<std::string>> record_;
};

// Collapses only runs of equal neighbours, so {"7","7","8","7"} becomes {"7","8","7"}; this lets a
// label repainted with unchanged text count as one value.
std::vector<std::string> withoutRepeats(const std::vector<std::string>& list)
{
    std::vector<std::string> kept;
    for (const std::string& entry : list) {
        if (kept.empty() || kept.back() != entry)
            kept.push_back(entry);
    }
    return kept;
}

/// A message with `lines` lines in all.
std::string messageOfLines(int lines)
{
    // One date line plus lines - 1 body lines, each ending in a newline, so messageOfLines(7)
    // gives 7 lines; with lines at 1 or below only the date line is left.
    std::string mailbox = "Date: Mon, 1 Jan 2007 10:00:00 +0100\n";
    for (int line = 1; line < lines; ++line)
        mailbox += "body line\n";
    return mailbox;
}

/// Lets the window paint what waits to be painted, as the message loop does between commands.
void paintPending()
{
    MSG message;
    // Dispatches everything queued on this thread; a WM_QUIT is taken off the queue but not
    // dispatched.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT)
            DispatchMessageW(&message);
    }
}

LONG widthOf(HWND control)
{
    RECT box{};
    GetWindowRect(control, &box);
    return box.right - box.left;
}

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(window.window, nullptr); }
    void TearDown() override
    {
        // Any box still recorded at the end fails the test, so tests that expect boxes clear them
        // before returning.
        for (const ModalRecorder::MessageBox& box : unexpected.boxes)
            ADD_FAILURE() << "error box: " << box.text;
    }

    TempDir directory;
    Window window;
    /// The error boxes that a test expects, taken out of the record before the test ends.
    ModalRecorder& user() { return unexpected; }

    ModalRecorder unexpected; ///< stands in for every error box; those left at the end fail the test
};

TEST_F(CommandsTest, ListShowsOneItemPerMessageAndTheirCount)
{
    window.setPath(directory.write("Inbox", fixtures::kThreeMessages));
    window.command(List1);
    EXPECT_EQ(itemTexts(window.lista),
              std::vector<std::string>(std::begin(fixtures::kThreeItems), std::end(fixtures::kThreeItems)));
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{});
    EXPECT_EQ(textOf(window.ilosc), "3");
    EXPECT_EQ(textOf(window.procent), "100%");
    EXPECT_EQ(SendMessageW(window.ProgressBar1, PBM_GETPOS, 0, 0), 100);
    // The percent label must be laid out wider than the count label.
    EXPECT_GT(widthOf(window.procent), widthOf(window.ilosc));

    window.setPath(directory.write("One", "Date: only\n"));
    window.command(List1);
    // The item joins the date line, the subject and the boundary with single spaces, so a message
    // with neither subject nor boundary ends in two spaces.
    EXPECT_EQ(itemTexts(window.lista), std::vector<std::string>{"Date: only  "});
    EXPECT_EQ(textOf(window.ilosc), "1");
}

TEST_F(CommandsTest, ListShowsTheBytesInTheAnsiCodePage)
{
    const std::string subject = "Za\xbf\xf3\xb3\xe6 \xa9 \x80";
    window.setPath(directory.write("Inbox", "Date: x\nSubject: " + subject + "\n"));
    window.command(List1);
    const std::string bytes = "Date: x " + subject + " ";
    // The ANSI code page yields no more UTF-16 units than bytes, so the buffer is sized to the
    // byte count and then cut to the count converted; the expectation therefore follows whichever
    // code page the machine uses.
    std::wstring expected(bytes.size(), L'\0');
    expected.resize(static_cast<std::size_t>(MultiByteToWideChar(
        CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), expected.data(), static_cast<int>(expected.size()))));
    EXPECT_EQ(itemTexts(window.lista), std::vector<std::string>{utf8(expected)});
}

TEST_F(CommandsTest, ListShowsEncodedWordsDecoded)
{
    window.setPath(directory.write("Inbox",
                                   "Date: x\nSubject: =?UTF-8?Q?caf=C3=A9?= =?iso-8859-2?Q?=BF?= "
                                   "=?x-unknown?Q?a?=\nContent-Type: multipart/mixed; boundary=\"Q\"\n"));
    window.command(List1);
    // The two words in known charsets are decoded to UTF-8 and joined without the space between
    // them, the word with an unknown charset stays as written, and the boundary Q closes the item.
    EXPECT_EQ(itemTexts(window.lista), std::vector<std::string>{"Date: x caf\xc3\xa9\xc5\xbc =?x-unknown?Q?a?= Q"});
}

TEST_F(CommandsTest, ListOfAnEmptyFileShowsNoItemAndZero)
{
    window.setPath(directory.write("Inbox", fixtures::kThreeMessages));
    window.command(List1);
    // The second List follows a successful one, so the checks below show what an empty file leaves
    // behind.
    window.setPath(directory.write("Empty", ""));
    window.command(List1);
    EXPECT_EQ(SendMessageW(window.lista, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(textOf(window.ilosc), "0");
    // No line, no progress: the bar and its label keep the first List's.
    EXPECT_EQ(textOf(window.procent), "100%");
    EXPECT_EQ(SendMessageW(window.ProgressBar1, PBM_GETPOS, 0, 0), 100);
}

TEST_F(CommandsTest, ExecuteDropsTheAttachmentsOfCheckedMessages)
{
    const auto mailbox = directory.write("Inbox", fixtures::kThreeMessages);
    window.setPath(mailbox);
    window.command(List1);
    // Marks the second message only; the first and third keep their attachments.
    window.clickCheckBox(1);
    window.command(Execute1);
    EXPECT_EQ(readBytes(mailbox), fixtures::kThreeMessagesWithoutSecondAttachment);
    // The check marks stay, and a second run drops nothing more.
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{1});
    window.command(Execute1);
    EXPECT_EQ(readBytes(mailbox), fixtures::kThreeMessagesWithoutSecondAttachment);
}

TEST_F(CommandsTest, ExecuteWithNothingCheckedOnlyMakesLineBreaksCrLf)
{
    const auto mailbox = directory.write("Inbox", fixtures::kThreeMessages);
    window.setPath(mailbox);
    window.command(List1);
    window.command(Execute1);
    // With no row checked Execute! still rewrites the whole file, changing only its line breaks.
    EXPECT_EQ(readBytes(mailbox), withCrLf(fixtures::kThreeMessages));
}

TEST_F(CommandsTest, ExecuteShowsTheLineCountAndProgress)
{
    window.setPath(directory.write("Inbox", fixtures::kThreeMessages));
    window.command(List1);
    window.command(Execute1);
    // The expected count is the number of newlines in the fixture; Execute! shows it in z and in
    // the percent label as "N (100%)", unlike List's plain "100%".
    const auto lines =
        std::to_string(std::count(fixtures::kThreeMessages.begin(), fixtures::kThreeMessages.end(), '\n'));
    EXPECT_EQ(textOf(window.z), lines);
    EXPECT_EQ(textOf(window.procent), lines + " (100%)");
    EXPECT_EQ(SendMessageW(window.ProgressBar1, PBM_GETPOS, 0, 0), 100);
}

TEST_F(CommandsTest, PathsWithPolishLettersReachTheFileSystemAsTyped)
{
    const std::filesystem::path folder =
        directory.path() / std::filesystem::path(u8"Poczta odebrana \u017c\u00f3\u0142\u0107");
    std::filesystem::create_directory(folder);
    const std::filesystem::path mailbox = folder / u8"Za\u017c\u00f3\u0142\u0107";
    {
        // Written in binary so the fixture's bytes reach the file unchanged.
        std::ofstream out(mailbox, std::ios::binary);
        out << fixtures::kThreeMessages;
    }
    window.setPath(mailbox);
    window.command(List1);
    EXPECT_EQ(SendMessageW(window.lista, LB_GETCOUNT, 0, 0), 3);
    window.clickCheckBox(0);
    window.clickCheckBox(1);
    window.command(Execute1);
    EXPECT_EQ(readBytes(mailbox), fixtures::kThreeMessagesWithoutAttachments);
}

struct PaintCase {
    const char* name;
    CommandId command;
    int lines;
};

// Each case builds its own window and recorder instead of using CommandsTest, so its error boxes
// are checked at the end of the case.
class CommandsPaint : public ::testing::TestWithParam<PaintCase> {};

TEST_P(CommandsPaint, OnlyThroughTheirRepaints)
{
    const PaintCase& row = GetParam();
    const bool execute = row.command == Execute1;
    TempDir directory;
    Window window;
    ModalRecorder user;
    ASSERT_NE(window.window, nullptr);
    window.setPath(directory.write("Inbox", messageOfLines(row.lines)));
    window.command(List1);
    // Drains the paints left by the List before the recorder is attached, so only the command's
    // own paints are recorded.
    paintPending();

    // The controls are painted at line K + 1 and every K lines after it, K = (C - 1) div 100,
    // showing that line's progress; with up to 101 lines, K is 0 and every line is painted.
    const int every = std::max((row.lines - 1) / 100, 1);
    std::vector<std::string> positions, progressTexts;
    for (int line = (row.lines - 1) / 100 + 1; line <= row.lines; line += every) {
        const std::string position = std::to_string(line * 100 / row.lines);
        positions.push_back(position);
        // Execute! shows the line and its percentage, as "11 (1%)", while List shows the
        // percentage alone.
        progressTexts.push_back(execute ? std::to_string(line) + " (" + position + "%)" : position + "%");
    }

    PaintRecorder recorder(window.window, window.ProgressBar1);
    window.command(row.command);
    EXPECT_EQ(recorder.shown(window.ProgressBar1), positions);
    EXPECT_EQ(recorder.shown(window.procent), progressTexts);
    // Execute! repaints z once per progress step, always with the total line count; List never
    // paints it.
    const std::vector<std::string> z = recorder.shown(window.z);
    EXPECT_EQ(withoutRepeats(z),
              execute ? std::vector<std::string>{std::to_string(row.lines)} : std::vector<std::string>{});
    EXPECT_EQ(z.size(), execute ? positions.size() : 0u);
    // The message count label is not repainted by either command.
    EXPECT_EQ(recorder.shown(window.ilosc), std::vector<std::string>{});
    // gtest evaluates the streamed text only when the check fails, so front() is read only when a
    // box exists.
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandsPaint,
                         ::testing::Values(PaintCase{"List1001Lines", List1, 1001},
                                           PaintCase{"List1050Lines", List1, 1050}, PaintCase{"List7Lines", List1, 7},
                                           PaintCase{"Execute1001Lines", Execute1, 1001},
                                           PaintCase{"Execute1050Lines", Execute1, 1050},
                                           PaintCase{"Execute50Lines", Execute1, 50}),
                         [](const ::testing::TestParamInfo<PaintCase>& row) { return std::string(row.param.name); });

// One window serves all rows; each row clears the record first so its count holds only its own
// box.
TEST_F(CommandsTest, ErrorsReachTheErrorBox)
{
    struct Row {
        const char* name;
        std::filesystem::path path;
        CommandId command;
        DWORD error;
    };
    const std::filesystem::path missing = directory.path() / "Missing";
    for (const Row& row : {Row{"List of a missing file", missing, List1, ERROR_FILE_NOT_FOUND},
                           Row{"Execute! of a missing file", missing, Execute1, ERROR_FILE_NOT_FOUND},
                           Row{"List of a folder", directory.path(), List1, ERROR_ACCESS_DENIED}}) {
        SCOPED_TRACE(row.name);
        ModalRecorder::MessageBox box{};
        user().boxes.clear();
        window.setPath(row.path);
        window.command(row.command);
        ASSERT_EQ(user().boxes.size(), 1u);
        box = user().boxes.front();
        // The expected text is built with the same error helpers from the row's path and system
        // error, so only the way it reaches the box is tested.
        EXPECT_EQ(box.text,
                  shell::errorBoxText(
                      mailbox::cannotOpen(row.path, mailbox::systemReason(static_cast<int>(row.error))).what()));
        EXPECT_EQ(box.text.back(), '.');
        EXPECT_EQ(box.caption, "Quillmere");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(box.owner, window.window);
    }
    user().boxes.clear();
    window.setPath("");
    window.command(List1);
    ASSERT_EQ(user().boxes.size(), 1u);
    // rfind at position 0 returns 0 only when the text starts with the given prefix; the reason
    // after it is not pinned.
    EXPECT_EQ(user().boxes.front().text.rfind("Cannot open file \"\". ", 0), 0u) << user().boxes.front().text;
    // Cleared so TearDown does not report these boxes as unexpected.
    user().boxes.clear();
}

TEST_F(CommandsTest, WindowGoesOnAfterAnError)
{
    const auto mailbox = directory.write("Inbox", fixtures::kThreeMessages);
    ModalRecorder& user = this->user();
    window.setPath(mailbox);
    window.command(List1);
    window.clickCheckBox(0);

    // A failed List has emptied the list but kept the table, so Execute! stops at the first
    // message's date line, asking for an item that is not there, and writes nothing.
    window.setPath(directory.path() / "Missing");
    // The failing List empties the list, but the count label keeps the earlier 3.
    window.command(List1);
    EXPECT_EQ(SendMessageW(window.lista, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(textOf(window.ilosc), "3");
    window.setPath(mailbox);
    window.command(Execute1);
    // One box comes from the failed List and one from Execute!.
    ASSERT_EQ(user.boxes.size(), 2u);
    EXPECT_EQ(user.boxes.back().text, "List index out of bounds (0)");
    EXPECT_EQ(readBytes(mailbox), fixtures::kThreeMessages);
    EXPECT_TRUE(IsWindowVisible(window.window));

    // A successful List rebuilds the rows without their checks, so both rows are ticked again
    // before Execute!.
    window.command(List1);
    EXPECT_EQ(SendMessageW(window.lista, LB_GETCOUNT, 0, 0), 3);
    window.clickCheckBox(0);
    window.clickCheckBox(1);
    window.command(Execute1);
    // No box is added by the second round.
    EXPECT_EQ(user.boxes.size(), 2u);
    EXPECT_EQ(readBytes(mailbox), fixtures::kThreeMessagesWithoutAttachments);
    user.boxes.clear();
}

} // namespace
