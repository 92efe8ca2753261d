// SPDX-License-Identifier: GPL-3.0-or-later
// The message list as a screen reader finds it from its own process: Active Accessibility's
// object for the list, its rows with their names, roles and states after ticks by click, by the
// space bar and by the popup commands, and the events that tell of each change.

#include "ComApartment.h"
#include "Remote.h"
#include "RunningProgram.h"
#include "TempDir.h"
#include "Unit1.h"
#include "Window.h"
#include "common/Mailboxes.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

/// The states that the rows show; the others are fixed for every row.
constexpr LONG kShownStates = STATE_SYSTEM_CHECKED | STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED;

struct Event {
    DWORD event;
    LONG child;
    bool operator==(const Event& other) const { return event == other.event && child == other.child; }
};

std::ostream& operator<<(std::ostream& out, const Event& event)
{
    return out << "{0x" << std::hex << event.event << std::dec << ", " << event.child << "}";
}

/// The events of the list's contents that reach this process, in their order. The system calls
/// back without a context, so the one list watched is kept here.
class EventRecorder {
public:
    EventRecorder(DWORD process, HWND list)
    {
        watched() = list;
        recorded().clear();
        hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_STATECHANGE, nullptr, callback, process, 0,
                                WINEVENT_OUTOFCONTEXT);
    }
    ~EventRecorder()
    {
        if (hook_)
            UnhookWinEvent(hook_);
        watched() = nullptr;
    }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    /// The events since the last call; the ones of the list itself (child 0) only for a selection.
    std::vector<Event> take()
    {
        std::vector<Event> events;
        for (const Event& event : recorded()) {
            if (event.child != CHILDID_SELF || event.event == EVENT_OBJECT_SELECTIONWITHIN)
                events.push_back(event);
        }
        recorded().clear();
        return events;
    }

private:
    static HWND& watched()
    {
        static HWND list = nullptr;
        return list;
    }
    static std::vector<Event>& recorded()
    {
        static std::vector<Event> events;
        return events;
    }
    static void CALLBACK callback(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
    {
        if (window == watched() && object == OBJID_CLIENT)
            recorded().push_back(Event{event, child});
    }

    HWINEVENTHOOK hook_ = nullptr;
};

/// Lets this thread take the events that wait for it until the condition holds, for up to ten
/// seconds.
bool pumpUntil(const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

/// One row as a screen reader reads it.
struct Row {
    std::string name;
    LONG role;
    LONG states; ///< of kShownStates
    bool operator==(const Row& other) const
    {
        return name == other.name && role == other.role && states == other.states;
    }
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "{" << row.name << ", role " << row.role << ", states 0x" << std::hex << row.states << std::dec
               << "}";
}

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = program.window();
        ASSERT_NE(main, nullptr);
        lista = GetDlgItem(main, lista_id);
        ASSERT_NE(lista, nullptr);
    }

    void TearDown() override
    {
        if (list)
            list->Release();
    }

    /// Lists the mailbox in the program and takes the list's object as a screen reader does.
    void listAndFindTheList(const std::string& mailbox, int rows)
    {
        const std::filesystem::path path = directory.write("Inbox", mailbox);
        SendMessageW(GetDlgItem(main, plik_t_id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(List1, 0), 0);
        ASSERT_TRUE(waitFor([&] { return SendMessageW(lista, LB_GETCOUNT, 0, 0) == rows; }));
        ASSERT_EQ(AccessibleObjectFromWindow(lista, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&list)),
                  S_OK);
        ASSERT_NE(list, nullptr);
    }

    std::vector<Row> rows() const
    {
        std::vector<Row> read;
        long count = 0;
        EXPECT_EQ(list->get_accChildCount(&count), S_OK);
        for (LONG id = 1; id <= count; ++id) {
            Row row{"", 0, 0};
            BSTR name = nullptr;
            EXPECT_EQ(list->get_accName(child(id), &name), S_OK) << "row " << id;
            if (name)
                row.name = utf8(name);
            SysFreeString(name);
            VARIANT role;
            VariantInit(&role);
            EXPECT_EQ(list->get_accRole(child(id), &role), S_OK);
            row.role = role.vt == VT_I4 ? role.lVal : -1;
            VARIANT state;
            VariantInit(&state);
            EXPECT_EQ(list->get_accState(child(id), &state), S_OK);
            EXPECT_EQ(state.vt, VT_I4);
            EXPECT_EQ(state.lVal & (STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE),
                      STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE);
            row.states = state.lVal & kShownStates;
            read.push_back(row);
        }
        return read;
    }

    /// The rows as a screen reader would read them, waited for until they are as expected.
    std::vector<Row> rowsOnceThey(const std::vector<Row>& expected) const
    {
        std::vector<Row> read;
        pumpUntil([&] { return (read = rows()) == expected; });
        return read;
    }

    void post(UINT message, WPARAM wParam, LPARAM lParam) const { PostMessageW(lista, message, wParam, lParam); }
    void clickBox(int row) const
    {
        const LPARAM at = rowPoint(lista, row, 6);
        post(WM_LBUTTONDOWN, MK_LBUTTON, at);
        post(WM_LBUTTONUP, 0, at);
    }
    /// A key as the keyboard gives it; the program's message loop makes the character.
    void press(WORD key) const { pressOn(lista, key); }
    void pressOn(HWND control, WORD key) const
    {
        const auto scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        PostMessageW(control, WM_KEYDOWN, key, 1 | (scan << 16));
        PostMessageW(control, WM_KEYUP, key, 1 | (scan << 16) | (3LL << 30));
    }
    void popupCommand(CommandId command) const { PostMessageW(main, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

    ComApartment apartment;
    TempDir directory;
    RunningProgram program;
    HWND main = nullptr;
    HWND lista = nullptr;
    IAccessible* list = nullptr;
};

/// A mailbox of `count` messages, one line each.
std::string messages(int count)
{
    std::string mailbox;
    for (int i = 0; i < count; ++i)
        mailbox += "Date: message " + std::to_string(i) + "\n";
    return mailbox;
}

constexpr LONG kCheckButton = ROLE_SYSTEM_CHECKBUTTON;

TEST_F(AccessibilityTest, TheListHasOneCheckButtonPerRowNamedByItsText)
{
    listAndFindTheList(fixtures::kThreeMessages, 3);
    VARIANT role;
    VariantInit(&role);
    ASSERT_EQ(list->get_accRole(child(CHILDID_SELF), &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_LIST);
    long count = 0;
    ASSERT_EQ(list->get_accChildCount(&count), S_OK);
    ASSERT_EQ(count, 3);
    // As a screen reader walks them: every row a simple element with its child number.
    VARIANT children[3];
    long obtained = 0;
    ASSERT_EQ(AccessibleChildren(list, 0, 3, children, &obtained), S_OK);
    ASSERT_EQ(obtained, 3);
    for (LONG id = 1; id <= 3; ++id) {
        EXPECT_EQ(children[id - 1].vt, VT_I4);
        EXPECT_EQ(children[id - 1].lVal, id);
    }
    EXPECT_EQ(rows(), (std::vector<Row>{{fixtures::kThreeItems[0], kCheckButton, 0},
                                        {fixtures::kThreeItems[1], kCheckButton, 0},
                                        {fixtures::kThreeItems[2], kCheckButton, 0}}));
    // A row's place is where it is shown, and a point there finds it.
    RECT second{};
    SendMessageW(lista, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    MapWindowPoints(lista, nullptr, reinterpret_cast<POINT*>(&second), 2);
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(list->accLocation(&left, &top, &width, &height, child(2)), S_OK);
    EXPECT_EQ(left, second.left);
    EXPECT_EQ(top, second.top);
    EXPECT_EQ(width, second.right - second.left);
    EXPECT_EQ(height, 13);
    VARIANT hit;
    VariantInit(&hit);
    ASSERT_EQ(list->accHitTest(second.left + 50, second.top + 6, &hit), S_OK);
    EXPECT_EQ(hit.lVal, 2);
    BSTR action = nullptr;
    ASSERT_EQ(list->get_accDefaultAction(child(2), &action), S_OK);
    EXPECT_EQ(utf8(action), "Check");
    SysFreeString(action);
    // From the list to its rows and from row to row.
    VARIANT to;
    VariantInit(&to);
    ASSERT_EQ(list->accNavigate(NAVDIR_LASTCHILD, child(CHILDID_SELF), &to), S_OK);
    EXPECT_EQ(to.lVal, 3);
    ASSERT_EQ(list->accNavigate(NAVDIR_PREVIOUS, child(3), &to), S_OK);
    EXPECT_EQ(to.lVal, 2);
    EXPECT_EQ(list->accNavigate(NAVDIR_NEXT, child(3), &to), S_FALSE);
    EXPECT_EQ(to.vt, VT_EMPTY);
    // A screen reader's selection, as a click on the row's text makes it.
    ASSERT_EQ(list->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, child(2)), S_OK);
    EXPECT_EQ(SendMessageW(lista, LB_GETCARETINDEX, 0, 0), 1);
    EXPECT_EQ(SendMessageW(lista, LB_GETSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageW(lista, LB_GETSELCOUNT, 0, 0), 1);
    VARIANT focus;
    VariantInit(&focus);
    ASSERT_EQ(list->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, 2);
}

TEST_F(AccessibilityTest, TicksByClickSpaceBarAndPopupCommandsShowAsCheckedAndAreAnnounced)
{
    listAndFindTheList(messages(3), 3);
    const std::string a = "Date: message 0  ", b = "Date: message 1  ", c = "Date: message 2  ";
    EventRecorder events(program.id(), lista);
    constexpr LONG checked = STATE_SYSTEM_CHECKED, selected = STATE_SYSTEM_SELECTED, focused = STATE_SYSTEM_FOCUSED;

    // A click on the second row's box ticks it and makes it current.
    clickBox(1);
    const std::vector<Row> ticked{{a, kCheckButton, 0}, {b, kCheckButton, checked | focused}, {c, kCheckButton, 0}};
    EXPECT_EQ(rowsOnceThey(ticked), ticked);
    std::vector<Event> seen;
    pumpUntil([&] { return (seen = events.take()).size() >= 2; });
    EXPECT_EQ(seen, (std::vector<Event>{{EVENT_OBJECT_STATECHANGE, 2}, {EVENT_OBJECT_FOCUS, 2}}));

    // The space bar unticks it again; the list box selects the current row on the key's press.
    press(VK_SPACE);
    const std::vector<Row> second{{a, kCheckButton, 0}, {b, kCheckButton, selected | focused}, {c, kCheckButton, 0}};
    EXPECT_EQ(rowsOnceThey(second), second);
    pumpUntil([&] { return (seen = events.take()).size() >= 2; });
    EXPECT_EQ(seen, (std::vector<Event>{{EVENT_OBJECT_SELECTION, 2}, {EVENT_OBJECT_STATECHANGE, 2}}));

    // Down moves the current row and the selection to the third, and the space bar ticks that.
    press(VK_DOWN);
    press(VK_SPACE);
    const std::vector<Row> third{
        {a, kCheckButton, 0}, {b, kCheckButton, 0}, {c, kCheckButton, checked | selected | focused}};
    EXPECT_EQ(rowsOnceThey(third), third);
    pumpUntil([&] { return (seen = events.take()).size() >= 3; });
    EXPECT_EQ(seen, (std::vector<Event>{
                        {EVENT_OBJECT_FOCUS, 3}, {EVENT_OBJECT_SELECTION, 3}, {EVENT_OBJECT_STATECHANGE, 3}}));

    // The popup commands: every row selected, then every check mark turned over.
    popupCommand(Selectall2);
    popupCommand(Invertchecks1);
    const std::vector<Row> inverted{{a, kCheckButton, checked | selected},
                                    {b, kCheckButton, checked | selected},
                                    {c, kCheckButton, selected | focused}};
    EXPECT_EQ(rowsOnceThey(inverted), inverted);
    pumpUntil([&] { return (seen = events.take()).size() >= 5; });
    EXPECT_EQ(seen, (std::vector<Event>{{EVENT_OBJECT_SELECTIONADD, 1},
                                        {EVENT_OBJECT_SELECTIONADD, 2},
                                        {EVENT_OBJECT_STATECHANGE, 1},
                                        {EVENT_OBJECT_STATECHANGE, 2},
                                        {EVENT_OBJECT_STATECHANGE, 3}}));
    // Several rows selected come as an enumeration of their child numbers.
    VARIANT selection;
    VariantInit(&selection);
    ASSERT_EQ(list->get_accSelection(&selection), S_OK);
    ASSERT_EQ(selection.vt, VT_UNKNOWN);
    IEnumVARIANT* enumeration = nullptr;
    ASSERT_EQ(selection.punkVal->QueryInterface(__uuidof(IEnumVARIANT), reinterpret_cast<void**>(&enumeration)), S_OK);
    VARIANT ids[4];
    ULONG fetched = 0;
    EXPECT_EQ(enumeration->Next(4, ids, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 3u);
    EXPECT_EQ(ids[0].lVal, 1);
    EXPECT_EQ(ids[2].lVal, 3);
    enumeration->Release();
    VariantClear(&selection);

    // A screen reader's own default action ticks the third row back.
    ASSERT_EQ(list->accDoDefaultAction(child(3)), S_OK);
    EXPECT_EQ(SendMessageW(lista, LB_GETITEMDATA, 2, 0), 1);
}

TEST_F(AccessibilityTest, TheListIsNamedAndItsFocusGoesToTheCurrentRow)
{
    listAndFindTheList(messages(3), 3);
    BSTR name = nullptr;
    EXPECT_EQ(list->get_accName(child(CHILDID_SELF), &name), S_OK);
    EXPECT_EQ(name ? utf8(name) : "", "Messages");
    SysFreeString(name);
    long count = 0;
    ASSERT_EQ(list->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 3);

    EventRecorder events(program.id(), lista);
    // The events that come next, once some have come.
    const auto nextEvents = [&] {
        std::vector<Event> seen;
        pumpUntil([&] { return !(seen = events.take()).empty(); });
        return seen;
    };
    // Tab from the path edit: the list gets the focus, a screen reader the current row.
    HWND plik_t = GetDlgItem(main, plik_t_id);
    pressOn(plik_t, VK_TAB);
    EXPECT_EQ(nextEvents(), (std::vector<Event>{{EVENT_OBJECT_FOCUS, 1}}));
    VARIANT state;
    VariantInit(&state);
    ASSERT_EQ(list->get_accState(child(1), &state), S_OK);
    EXPECT_EQ(state.lVal & STATE_SYSTEM_FOCUSED, STATE_SYSTEM_FOCUSED);

    // List again with the focus on the list: its new current row.
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(List1, 0), 0);
    EXPECT_EQ(nextEvents(), (std::vector<Event>{{EVENT_OBJECT_FOCUS, 1}}));
}

TEST_F(AccessibilityTest, ManyRowsSelectedAtOnceComeAsOneEvent)
{
    listAndFindTheList(messages(30), 30);
    EventRecorder events(program.id(), lista);
    popupCommand(Selectall2);
    std::vector<Event> seen;
    pumpUntil([&] { return !(seen = events.take()).empty(); });
    EXPECT_EQ(seen, (std::vector<Event>{{EVENT_OBJECT_SELECTIONWITHIN, CHILDID_SELF}}));
}

TEST(ListAccessibility, AnObjectKeptAfterTheListIsGoneSaysSo)
{
    const ComApartment apartment;
    IAccessible* kept = nullptr;
    {
        TempDir directory;
        Window window;
        ASSERT_NE(window.window, nullptr);
        window.setPath(directory.write("Inbox", messages(2)));
        window.command(List1);
        ASSERT_EQ(AccessibleObjectFromWindow(window.lista, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&kept)),
                  S_OK);
        long count = 0;
        EXPECT_EQ(kept->get_accChildCount(&count), S_OK);
        EXPECT_EQ(count, 2);
    }
    long count = 0;
    EXPECT_EQ(kept->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    BSTR name = nullptr;
    EXPECT_EQ(kept->get_accName(child(1), &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(name, nullptr);
    kept->Release();
}

} // namespace
