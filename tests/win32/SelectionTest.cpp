// SPDX-License-Identifier: GPL-3.0-or-later
// Check marks and selection in the message list: by mouse and keyboard, and by the six commands
// of its popup menu, opened by a right click, Shift+F10 or the menu key.

#include "ModalRecorder.h"
#include "TempDir.h"
#include "Window.h"
#include "common/Mailboxes.h"

#include <gtest/gtest.h>

namespace {

/// A mailbox of `count` messages, one line each.
std::string messages(int count)
{
    std::string mailbox;
    for (int i = 0; i < count; ++i)
        mailbox += "Date: message " + std::to_string(i) + "\n";
    return mailbox;
}

/// Plays the user at the popup menu while it lives: records the menu's items and where it
/// opened, then chooses the item at that position with the arrow keys and Enter, or presses
/// Escape when the position is negative.
class PopupMenuUser {
public:
    PopupMenuUser(HWND window, int item) : window_(window), item_(item)
    {
        // Subclass id 2, with this object as reference data, lets the static procedure find its
        // instance, so the object must outlive the menu it answers.
        SetWindowSubclass(window_, procedure, 2, reinterpret_cast<DWORD_PTR>(this));
    }
    ~PopupMenuUser() { RemoveWindowSubclass(window_, procedure, 2); }
    PopupMenuUser(const PopupMenuUser&) = delete;
    PopupMenuUser& operator=(const PopupMenuUser&) = delete;

    // How many times WM_INITMENUPOPUP reached the window while this lived.
    int opened = 0;
    // The item captions of the menu last opened, in order, as UTF-8.
    std::vector<std::string> captions;
    // Screen position of the menu window's top-left corner.
    POINT place{};

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
    {
        auto* user = reinterpret_cast<PopupMenuUser*>(self);
        // This arrives before the popup shows, so the captions are read before any key is posted.
        if (message == WM_INITMENUPOPUP) {
            ++user->opened;
            const auto menu = reinterpret_cast<HMENU>(wParam);
            user->captions.clear();
            for (int item = 0; item < GetMenuItemCount(menu); ++item) {
                wchar_t caption[64] = {};
                // Captions longer than 63 characters are cut to fit the buffer.
                GetMenuStringW(menu, static_cast<UINT>(item), caption, 64, MF_BYPOSITION);
                user->captions.push_back(utf8(caption));
            }
        }
        // WM_ENTERIDLE with MSGF_MENU comes once the menu loop waits for input, lParam being the
        // menu's window; answered_ makes the keys go only once per PopupMenuUser, however often
        // the loop goes idle.
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU && !user->answered_) {
            user->answered_ = true;
            const auto popup = reinterpret_cast<HWND>(lParam);
            RECT box{};
            GetWindowRect(popup, &box);
            user->place = POINT{box.left, box.top};
            // The first Down highlights the first item.
            for (int i = 0; i <= user->item_; ++i)
                PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
            // For item 2, three Downs land on the third item and Enter chooses it; for -1 no Down
            // is posted and Escape closes the menu with no command.
            PostMessageW(popup, WM_KEYDOWN, user->item_ < 0 ? VK_ESCAPE : VK_RETURN, 0);
        }
        // Every message, the two above included, still reaches the window's own procedure.
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND window_;
    int item_;
    bool answered_ = false;
};

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(window.window, nullptr); }

    // Writes the mailbox as Inbox in the temporary directory, puts its path in the window and runs
    // List1, which fills the list.
    void list(const std::string& mailbox)
    {
        window.setPath(directory.write("Inbox", mailbox));
        window.command(List1);
    }

    /// The screen point at the middle of a row's text.
    POINT onScreen(int row) const
    {
        RECT box{};
        SendMessageW(window.lista, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&box));
        // x is 100 pixels from the row's left edge, y its middle: top 26 and bottom 39 give 32.
        POINT point{box.left + 100, (box.top + box.bottom) / 2};
        ClientToScreen(window.lista, &point);
        return point;
    }

    TempDir directory;
    Window window;
    ModalRecorder user; ///< stands in for an error box, which none of these tests expects
};

// Expected selected and checked rows after the command, starting from selection {1, 2, 4} and
// checks {0, 2, 5}.
struct CommandCase {
    const char* name;
    CommandId command;
    std::vector<int> selectedAfter;
    std::vector<int> checkedAfter;
};

class PopupCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PopupCommands, ChangeEveryItem)
{
    const CommandCase& row = GetParam();
    TempDir directory;
    Window window;
    ASSERT_NE(window.window, nullptr);
    window.setPath(directory.write("Inbox", messages(6)));
    window.command(List1);
    select(window.lista, {1, 2, 4});
    check(window.lista, {0, 2, 5});
    // E.g. Invert checks over six rows turns {0, 2, 5} into {1, 3, 4}; Uncheck selected removes
    // {1, 2, 4} from the checks, leaving {0, 5}.
    window.command(row.command);
    EXPECT_EQ(selectedRows(window.lista), row.selectedAfter);
    EXPECT_EQ(checkedRows(window.lista), row.checkedAfter);
}

// The lambda names each instance from its row, e.g.
// Table/PopupCommands.ChangeEveryItem/InvertChecks.
INSTANTIATE_TEST_SUITE_P(Table, PopupCommands,
                         ::testing::Values(CommandCase{"SelectAll", Selectall2, {0, 1, 2, 3, 4, 5}, {0, 2, 5}},
                                           CommandCase{"DiselectAll", Diselectall1, {}, {0, 2, 5}},
                                           CommandCase{"CheckSelected", Selectselected1, {1, 2, 4}, {0, 1, 2, 4, 5}},
                                           CommandCase{"UncheckSelected", Diselectchecked1, {1, 2, 4}, {0, 5}},
                                           CommandCase{"InvertSelection", Invertselection1, {0, 3, 5}, {0, 2, 5}},
                                           CommandCase{"InvertChecks", Invertchecks1, {1, 2, 4}, {1, 3, 4}}),
                         [](const ::testing::TestParamInfo<CommandCase>& row) { return std::string(row.param.name); });

TEST_F(SelectionTest, EveryCommandOnAnEmptyListDoesNothing)
{
    list("");
    // Each command must cope with zero rows, leaving the count at zero.
    for (CommandId command :
         {Selectall2, Diselectall1, Selectselected1, Diselectchecked1, Invertselection1, Invertchecks1})
        window.command(command);
    EXPECT_EQ(SendMessageW(window.lista, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(SelectionTest, SelectAllThenCheckSelectedTreatsEveryMessage)
{
    const auto mailbox = directory.write("Inbox", fixtures::kThreeMessages);
    window.setPath(mailbox);
    window.command(List1);
    // Select all, then Check selected, so Execute1 acts on every message.
    window.command(Selectall2);
    window.command(Selectselected1);
    window.command(Execute1);
    // The streamed text is evaluated only when the expectation fails, that is when boxes is not
    // empty, so front() has an element.
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
    EXPECT_EQ(readBytes(mailbox), fixtures::kThreeMessagesWithoutAttachments);
}

TEST_F(SelectionTest, ClickOnTheBoxTicksAndUnticksAndMakesTheRowCurrent)
{
    list(messages(3));
    window.clickCheckBox(1);
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{1});
    EXPECT_EQ(SendMessageW(window.lista, LB_GETCARETINDEX, 0, 0), 1);
    window.clickCheckBox(2);
    EXPECT_EQ(checkedRows(window.lista), (std::vector<int>{1, 2}));
    EXPECT_EQ(SendMessageW(window.lista, LB_GETCARETINDEX, 0, 0), 2);
    window.clickCheckBox(1);
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{2});
    // A double click on the box counts as two clicks.
    const LPARAM at = MAKELPARAM(6, 13 / 2);
    SendMessageW(window.lista, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window.lista, WM_LBUTTONUP, 0, at);
    SendMessageW(window.lista, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(window.lista, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{2});
    // A click on the text selects and leaves the check mark alone.
    window.clickText(0);
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{2});
    EXPECT_EQ(selectedRows(window.lista), std::vector<int>{0});
}

TEST_F(SelectionTest, ClickOnTheBoxKeepsTheSelectionAndMakesTheRowCurrentForTheSpaceBar)
{
    list(messages(5));
    window.clickText(0);
    window.clickText(1, MK_SHIFT);
    // Rows 0 and 1 stay selected while the caret moves to row 3.
    window.clickCheckBox(3);
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{3});
    EXPECT_EQ(SendMessageW(window.lista, LB_GETCARETINDEX, 0, 0), 3);
    EXPECT_EQ(selectedRows(window.lista), (std::vector<int>{0, 1}));
    EXPECT_EQ(GetFocus(), window.lista);
    // Space acts on the caret row 3, not the selection, so its check goes; after Down moves the
    // caret to 4, Space ticks row 4.
    SendMessageW(window.lista, WM_CHAR, L' ', 0);
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{});
    SendMessageW(window.lista, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(window.lista, WM_CHAR, L' ', 0);
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{4});
}

TEST_F(SelectionTest, SpaceBarTicksTheCurrentRow)
{
    list(messages(3));
    SetFocus(window.lista);
    window.clickText(2);
    // Sends the key down, the WM_CHAR that translation would make, and the key up; character 0 is
    // for keys such as VK_UP that make none.
    const auto press = [&](WPARAM key, wchar_t character) {
        SendMessageW(window.lista, WM_KEYDOWN, key, 0);
        if (character)
            SendMessageW(window.lista, WM_CHAR, character, 0);
        SendMessageW(window.lista, WM_KEYUP, key, 0);
    };
    press(VK_SPACE, L' ');
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{2});
    // The caret moves from row 2 to row 1, so the next Space ticks row 1 and the one after unticks
    // it.
    press(VK_UP, 0);
    press(VK_SPACE, L' ');
    EXPECT_EQ(checkedRows(window.lista), (std::vector<int>{1, 2}));
    press(VK_SPACE, L' ');
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{2});
}

TEST_F(SelectionTest, ClicksSelectWithShiftAndCtrl)
{
    list(messages(6));
    window.clickText(1);
    EXPECT_EQ(selectedRows(window.lista), std::vector<int>{1});
    // Shift extends from the anchor row 1 to row 3; Ctrl then adds 5 and removes 2; a plain click
    // leaves only row 4, and no click touches the checks.
    window.clickText(3, MK_SHIFT);
    EXPECT_EQ(selectedRows(window.lista), (std::vector<int>{1, 2, 3}));
    window.clickText(5, MK_CONTROL);
    EXPECT_EQ(selectedRows(window.lista), (std::vector<int>{1, 2, 3, 5}));
    window.clickText(2, MK_CONTROL);
    EXPECT_EQ(selectedRows(window.lista), (std::vector<int>{1, 3, 5}));
    window.clickText(4);
    EXPECT_EQ(selectedRows(window.lista), std::vector<int>{4});
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{});
}

TEST_F(SelectionTest, RightClickOpensThePopupMenuThereAndKeepsTheSelection)
{
    list(messages(6));
    select(window.lista, {1, 2});
    EXPECT_EQ(selectedRows(window.lista), (std::vector<int>{1, 2}));
    const POINT at = onScreen(4);
    // The subclass sits on the main window, where the menu's messages are expected to arrive.
    PopupMenuUser menuUser(window.window, 2); // "Check selected"
    POINT client = at;
    ScreenToClient(window.lista, &client);
    SendMessageW(window.lista, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(client.x, client.y));
    // Pressing the right button on row 4 neither changes the selection nor opens the menu yet.
    EXPECT_EQ(selectedRows(window.lista), (std::vector<int>{1, 2}));
    EXPECT_EQ(menuUser.opened, 0);
    // The system asks the list's window for the menu when the button goes up.
    SendMessageW(window.lista, WM_RBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    ASSERT_EQ(menuUser.opened, 1);
    EXPECT_EQ(menuUser.captions, (std::vector<std::string>{"Select all", "Diselect all", "Check selected",
                                                           "Uncheck selected", "Invert selection", "Invert checks"}));
    EXPECT_EQ(menuUser.place.x, at.x);
    EXPECT_EQ(menuUser.place.y, at.y);
    // Check selected ticked the selected rows 1 and 2, not row 4 under the click.
    EXPECT_EQ(checkedRows(window.lista), (std::vector<int>{1, 2}));
    EXPECT_EQ(selectedRows(window.lista), (std::vector<int>{1, 2}));
}

TEST_F(SelectionTest, ShiftF10AndTheMenuKeyOpenThePopupMenuAtTheCurrentRow)
{
    list(messages(6));
    SetFocus(window.lista);
    window.clickText(3);
    RECT row{};
    SendMessageW(window.lista, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&row));
    // Expected menu position: the current row's bottom-left corner, in screen coordinates.
    POINT below{row.left, row.bottom};
    ClientToScreen(window.lista, &below);
    {
        PopupMenuUser menuUser(window.window, 5); // "Invert checks"
        SendMessageW(window.lista, WM_KEYDOWN, VK_APPS, 0);
        SendMessageW(window.lista, WM_KEYUP, VK_APPS, 0);
        EXPECT_EQ(menuUser.opened, 1);
        EXPECT_EQ(menuUser.place.x, below.x);
        EXPECT_EQ(menuUser.place.y, below.y);
    }
    // With no checks before, Invert checks ticked all six rows.
    EXPECT_EQ(checkedRows(window.lista), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    {
        PopupMenuUser menuUser(window.window, -1);
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        // 0x80 marks Shift down in this thread's key state, so the list sees F10 with Shift held;
        // it is cleared after so later messages do not.
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        // F10 arrives as a system key, hence WM_SYSKEYDOWN and WM_SYSKEYUP.
        SendMessageW(window.lista, WM_SYSKEYDOWN, VK_F10, 0);
        SendMessageW(window.lista, WM_SYSKEYUP, VK_F10, 0);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        EXPECT_EQ(menuUser.opened, 1);
    }
    // Escape chose nothing, so the checks stay as before.
    EXPECT_EQ(checkedRows(window.lista), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

} // namespace
