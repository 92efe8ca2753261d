// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it starts: its class, caption, place and size, its controls' places, sizes and
// order, its menus and their captions, its look at 96 and 144 pixels per inch, and what closing
// it leaves behind.

#include "Window.h"
#include "TempDir.h"
#include "common/Mailboxes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string className(HWND window)
{
    wchar_t name[64] = {};
    // The buffer holds 64 characters; a longer class name would be cut short.
    GetClassNameW(window, name, 64);
    return utf8(name);
}

// A rectangle as left, top, width and height, so that failures print sizes rather than corners;
// the defaulted == compares all four fields.
struct Place {
    int left, top, width, height;
    bool operator==(const Place&) const = default;
};

// gtest prints a Place this way on failure, for example "192,107 733x348".
std::ostream& operator<<(std::ostream& out, const Place& place)
{
    return out << place.left << "," << place.top << " " << place.width << "x" << place.height;
}

Place placeOf(const RECT& box)
{
    // The right and bottom edges are exclusive, so width and height are plain differences.
    return Place{box.left, box.top, box.right - box.left, box.bottom - box.top};
}

LOGFONTW fontOf(HWND control)
{
    LOGFONTW font{};
    // The control's own font, from WM_GETFONT, is read back as a LOGFONT for its face and height.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

std::vector<std::string> menuCaptions(HMENU menu)
{
    std::vector<std::string> captions;
    // Items are read by position, from 0 up to the menu's count.
    for (int item = 0; item < GetMenuItemCount(menu); ++item) {
        wchar_t caption[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(item), caption, 64, MF_BYPOSITION);
        captions.push_back(utf8(caption));
    }
    return captions;
}

/// The size a label's text takes in the label's font.
SIZE textSize(HWND label)
{
    // The label's font is selected into the DC first, since the DC's default font is not the
    // label's, and the previous object is put back before the DC is released.
    HDC context = GetDC(label);
    const HGDIOBJ previous = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    wchar_t text[256] = {};
    const int length = GetWindowTextW(label, text, 256);
    SIZE size{};
    GetTextExtentPoint32W(context, text, length, &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    SelectObject(context, previous);
    ReleaseDC(label, context);
    // The width is the text's extent, while the height is the font's full tmHeight rather than the
    // extent's height.
    return SIZE{size.cx, metrics.tmHeight};
}

class WindowTest : public ::testing::Test {
protected:
    // Each test gets a fresh Window; a failed creation ends the test here.
    void SetUp() override { ASSERT_NE(window.window, nullptr); }

    Window window;
};

TEST_F(WindowTest, IsTheMainWindowOfClassTmainCaptionedQuillmere)
{
    EXPECT_EQ(className(window.window), "Tmain");
    EXPECT_EQ(textOf(window.window), "Quillmere");
    EXPECT_TRUE(IsWindowVisible(window.window));
    // A class brush given as a system colour is stored as the colour index plus one.
    EXPECT_EQ(GetClassLongPtrW(window.window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
    EXPECT_NE(GetClassLongPtrW(window.window, GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrW(window.window, GCLP_HICONSM), 0);
}

TEST_F(WindowTest, HasItsPlaceAndOuterSize)
{
    RECT frame{};
    GetWindowRect(window.window, &frame);
    // The outer frame at 96 pixels per inch: corner at 192,107 and 733 by 348 pixels.
    EXPECT_EQ(placeOf(frame), (Place{192, 107, 733, 348}));
}

TEST_F(WindowTest, ControlsHaveTheirPlacesAndSizes)
{
    struct Row {
        const char* name;
        HWND control;
        Place place;
    };
    for (const Row& row :
         {Row{"plik_t", window.plik_t, {0, 16, 721, 21}}, Row{"lista", window.lista, {0, 40, 721, 249}},
          Row{"ProgressBar1", window.ProgressBar1, {448, 0, 273, 9}}}) {
        // The trace names the row in any failure inside this loop.
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.control, nullptr);
        EXPECT_EQ(GetParent(row.control), window.window);
        EXPECT_EQ(placeOf(window.placeOf(row.control)), row.place);
    }
}

TEST_F(WindowTest, ControlsKeepTheirPlacesWhenTheWindowIsResized)
{
    // All six found controls, labels included.
    const HWND controls[] = {window.plik_t, window.lista, window.ProgressBar1, window.ilosc, window.procent, window.z};
    std::vector<Place> before, after;
    for (HWND control : controls)
        before.push_back(placeOf(window.placeOf(control)));
    // The window is shrunk and then grown; every control must stay where it was, since none
    // follows the client area's size.
    SetWindowPos(window.window, nullptr, 0, 0, 400, 200, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(window.window, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
    for (HWND control : controls)
        after.push_back(placeOf(window.placeOf(control)));
    EXPECT_EQ(after, before);
}

TEST_F(WindowTest, ControlsAreCreatedInDeclarationOrderWhichIsTheTabOrder)
{
    std::vector<int> order;
    // GW_CHILD gives the first child and GW_HWNDNEXT each next one in z order, the order
    // IsDialogMessage follows for Tab.
    for (HWND child = GetWindow(window.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        order.push_back(GetDlgCtrlID(child));
    EXPECT_EQ(order,
              (std::vector<int>{plik_t_id, plik_tEditLabel_id, lista_id, ProgressBar1_id, ilosc_id, procent_id, z_id}));
    std::vector<std::string> classes;
    for (HWND child = GetWindow(window.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        classes.push_back(className(child));
    EXPECT_EQ(classes, (std::vector<std::string>{"Edit", "Static", "ListBox", "msctls_progress32", "Static", "Static",
                                                 "Static"}));
}

TEST_F(WindowTest, EditLabelStandsAboveTheEditSizedToItsText)
{
    EXPECT_EQ(textOf(window.plik_tEditLabel), "Filename of the mailbox");
    const RECT label = window.placeOf(window.plik_tEditLabel);
    EXPECT_EQ(label.left, 0);
    // A 3 pixel gap separates the label's bottom from the edit's top, and the label is exactly as
    // wide as its text.
    EXPECT_EQ(label.bottom + 3, window.placeOf(window.plik_t).top);
    const SIZE text = textSize(window.plik_tEditLabel);
    EXPECT_EQ(placeOf(label).width, text.cx);
    EXPECT_EQ(placeOf(label).height, 13);
}

TEST_F(WindowTest, StartsEmpty)
{
    EXPECT_EQ(textOf(window.plik_t), "");
    EXPECT_EQ(SendMessageW(window.lista, LB_GETCOUNT, 0, 0), 0);
    struct Row {
        HWND label;
        POINT place;
    };
    // The three status labels sit on the top row at x 128, 208 and 336, and are 0 pixels wide
    // while their text is empty.
    for (const Row& row : {Row{window.ilosc, {128, 0}}, Row{window.procent, {208, 0}}, Row{window.z, {336, 0}}}) {
        EXPECT_EQ(textOf(row.label), "");
        const RECT box = window.placeOf(row.label);
        EXPECT_EQ(box.left, row.place.x);
        EXPECT_EQ(box.top, row.place.y);
        EXPECT_EQ(box.right - box.left, 0);
    }
    // PBM_GETRANGE with TRUE returns the low limit and with FALSE the high one: the bar starts at
    // 0 of 0 to 100.
    EXPECT_EQ(SendMessageW(window.ProgressBar1, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(window.ProgressBar1, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(SendMessageW(window.ProgressBar1, PBM_GETPOS, 0, 0), 0);
}

TEST_F(WindowTest, ListIsAnOwnerDrawnCheckListWithExtendedSelectionAnd13PixelRows)
{
    TempDir directory;
    // The sample mailbox is listed so that the list has three rows whose heights can be read.
    window.setPath(directory.write("Inbox", fixtures::kThreeMessages));
    window.command(List1);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window.lista, GWL_STYLE));
    EXPECT_TRUE(style & LBS_EXTENDEDSEL);
    EXPECT_TRUE(style & LBS_OWNERDRAWFIXED);
    EXPECT_TRUE(style & WS_TABSTOP);
    EXPECT_FALSE(style & LBS_SORT);
    ASSERT_EQ(SendMessageW(window.lista, LB_GETCOUNT, 0, 0), 3);
    for (int row = 0; row < 3; ++row) {
        RECT box{};
        // Every row of a fixed owner-drawn list has the same height, 13 pixels at 96 pixels per
        // inch.
        SendMessageW(window.lista, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&box));
        EXPECT_EQ(box.bottom - box.top, 13);
    }
    // Listing leaves no row checked and none selected.
    EXPECT_EQ(checkedRows(window.lista), std::vector<int>{});
    EXPECT_EQ(selectedRows(window.lista), std::vector<int>{});
}

TEST_F(WindowTest, MainMenuHoldsThreeCommandsOnTheBar)
{
    HMENU bar = GetMenu(window.window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(menuCaptions(bar), (std::vector<std::string>{"Open...", "List", "Execute!"}));
    const UINT commands[] = {Open1, List1, Execute1};
    for (int item = 0; item < 3; ++item) {
        // No item opens a submenu: each bar item is itself a command, with the IDs in bar order,
        // and none is greyed.
        EXPECT_EQ(GetSubMenu(bar, item), nullptr);
        EXPECT_EQ(GetMenuItemID(bar, item), commands[item]);
        EXPECT_EQ(GetMenuState(bar, static_cast<UINT>(item), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED), 0u);
    }
}

/// The width and height of the text in the control's font, whether the font is TrueType, and
/// whether it has a glyph for every letter of the text.
struct Drawn {
    SIZE size;
    bool trueType;
    bool everyLetter;
};

Drawn drawn(HWND control, const std::wstring& text)
{
    HDC context = GetDC(control);
    // Same DC pattern as `textSize`: the control's font is selected for the measurement and
    // restored afterwards.
    const HGDIOBJ previous = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    Drawn result{};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &result.size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    result.trueType = (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
    // One glyph index per UTF-16 unit of the text.
    std::vector<WORD> glyphs(text.size());
    // With GGI_MARK_NONEXISTING_GLYPHS a letter the font lacks gets 0xFFFF, so every letter is
    // present only when all units were converted and none is 0xFFFF.
    result.everyLetter = GetGlyphIndicesW(context, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                          GGI_MARK_NONEXISTING_GLYPHS) == static_cast<DWORD>(text.size()) &&
                         std::find(glyphs.begin(), glyphs.end(), 0xFFFF) == glyphs.end();
    SelectObject(context, previous);
    ReleaseDC(control, context);
    return result;
}

// A subject of the sample mailbox, in Polish letters of ISO 8859-2.
const std::wstring kPolish = L"Protok\u00f3\u0142 ze spotkania \u017c\u00f3\u0142\u0107 \u015a\u0104\u0118";

TEST_F(WindowTest, LooksLikeTheFormDescription)
{
    // A scalable face of the design's height, with the letters of the 8-bit texts: the TrueType
    // twin of "MS Sans Serif", or where it is missing (Wine) Tahoma.
    for (HWND control : {window.plik_t, window.plik_tEditLabel, window.lista, window.ilosc, window.procent, window.z}) {
        const LOGFONTW font = fontOf(control);
        // Either face is accepted; the message prints the face actually found.
        EXPECT_TRUE(utf8(font.lfFaceName) == "Microsoft Sans Serif" || utf8(font.lfFaceName) == "Tahoma")
            << utf8(font.lfFaceName);
        // A negative lfHeight is a character height in pixels, here 11 at 96 pixels per inch.
        EXPECT_EQ(font.lfHeight, -11);
        // The Polish subject checks that the font is scalable and covers the 8-bit letters.
        const Drawn text = drawn(control, kPolish);
        EXPECT_TRUE(text.trueType);
        EXPECT_TRUE(text.everyLetter);
    }
    EXPECT_TRUE(GetWindowLongPtrW(window.plik_t, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

TEST_F(WindowTest, TabRunsFromThePathToTheListAndBack)
{
    SetFocus(window.plik_t);
    // A synthesized Tab key-down: IsDialogMessage returns TRUE when it handles it and moves focus
    // to the next WS_TABSTOP control.
    MSG tab{window.plik_t, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageW(window.window, &tab));
    EXPECT_EQ(GetFocus(), window.lista);
    tab.hwnd = window.lista;
    // With only two tab stops the second Tab wraps back to the edit.
    EXPECT_TRUE(IsDialogMessageW(window.window, &tab));
    EXPECT_EQ(GetFocus(), window.plik_t);
    // None of the other controls has WS_TABSTOP, so Tab skips them.
    for (HWND control : {window.ProgressBar1, window.ilosc, window.procent, window.z, window.plik_tEditLabel})
        EXPECT_FALSE(GetWindowLongPtrW(control, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(WindowTest, ScalesItsLayoutAndFontWithTheMonitorsDpi)
{
    TempDir directory;
    window.setPath(directory.write("Inbox", fixtures::kThreeMessages));
    window.command(List1);
    // The suggested frame is 1000 by 522 at 20,30, and the window must take it exactly.
    RECT suggested{20, 30, 20 + 1000, 30 + 522};
    // 144 is 1.5 times 96; WM_DPICHANGED carries the X and Y values in the low and high words.
    SendMessageW(window.window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT frame{};
    GetWindowRect(window.window, &frame);
    EXPECT_EQ(placeOf(frame), (Place{20, 30, 1000, 522}));
    // Every 96-pixel-per-inch value times 1.5, with halves rounded up: top 16 gives 24, height 21
    // gives 31.5 and so 32, width 721 gives 1081.5 and so 1082.
    EXPECT_EQ(placeOf(window.placeOf(window.plik_t)), (Place{0, 24, 1082, 32}));
    EXPECT_EQ(placeOf(window.placeOf(window.lista)), (Place{0, 60, 1082, 374}));
    // Left 448 gives 672, width 273 gives 410 (409.5) and height 9 gives 14 (13.5); the labels'
    // 128, 208 and 336 become 192, 312 and 504.
    EXPECT_EQ(placeOf(window.placeOf(window.ProgressBar1)), (Place{672, 0, 410, 14}));
    EXPECT_EQ(window.placeOf(window.ilosc).left, 192);
    EXPECT_EQ(window.placeOf(window.procent).left, 312);
    EXPECT_EQ(window.placeOf(window.z).left, 504);
    // The font's -11 becomes -17 (16.5 rounded) and the 13-pixel rows become 20 (19.5 rounded).
    EXPECT_EQ(fontOf(window.lista).lfHeight, -17);
    EXPECT_EQ(SendMessageW(window.lista, LB_GETITEMHEIGHT, 0, 0), 20);
    const RECT label = window.placeOf(window.plik_tEditLabel);
    // The edit's label stays at the top and keeps exactly its text's width at the new size.
    EXPECT_EQ(label.top, 0);
    EXPECT_EQ(placeOf(label).width, textSize(window.plik_tEditLabel).cx);
}

// The text grows with the DPI as the rows do, and the edit's label stays inside the window at its
// top; a bitmap face grows in steps (1.49 wide and 1.30 high at 192 was measured with one).
TEST_F(WindowTest, TextGrowsWithTheDpiAsTheLayoutDoes)
{
    // The baseline measure at 96 pixels per inch, before any DPI change.
    const Drawn at96 = drawn(window.lista, kPolish);
    for (const UINT dpi : {144u, 192u}) {
        // The suggested frame is the 96-pixel-per-inch frame scaled, for example 1466 by 696 at
        // 192.
        RECT suggested{0, 0, MulDiv(733, static_cast<int>(dpi), 96), MulDiv(348, static_cast<int>(dpi), 96)};
        SendMessageW(window.window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        const double scale = dpi / 96.0;
        for (HWND control : {window.lista, window.plik_tEditLabel, window.plik_t}) {
            const Drawn text = drawn(control, kPolish);
            // Each ratio is measured against the 96 baseline, not against the previous step, and
            // may be off by 10%: at 144 between 1.35 and 1.65.
            EXPECT_NEAR(text.size.cx / static_cast<double>(at96.size.cx), scale, 0.1 * scale) << dpi;
            EXPECT_NEAR(text.size.cy / static_cast<double>(at96.size.cy), scale, 0.1 * scale) << dpi;
            EXPECT_TRUE(text.everyLetter) << dpi;
        }
        EXPECT_EQ(window.placeOf(window.plik_tEditLabel).top, 0) << dpi;
        EXPECT_LE(window.placeOf(window.plik_tEditLabel).bottom, window.placeOf(window.plik_t).top) << dpi;
        // Row heights scaled from 13 with MulDiv's rounding: 20 at 144 and 26 at 192.
        EXPECT_EQ(SendMessageW(window.lista, LB_GETITEMHEIGHT, 0, 0), MulDiv(13, static_cast<int>(dpi), 96)) << dpi;
    }
}

/// The system's text made larger, as "Make text bigger" does, for as long as this lives.
class LargerSystemText {
public:
    // The current metrics are saved first; the four fonts get the new pixel height, and the menu
    // bar and caption get 9 pixels more, 36 for 27. With no flags the change is not written to the
    // user profile.
    explicit LargerSystemText(int pixels)
    {
        before_.cbSize = sizeof before_;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, before_.cbSize, &before_, 0);
        NONCLIENTMETRICSW larger = before_;
        for (LOGFONTW* font : {&larger.lfMessageFont, &larger.lfMenuFont, &larger.lfCaptionFont, &larger.lfStatusFont})
            font->lfHeight = -pixels;
        larger.iMenuHeight = pixels + 9;
        larger.iCaptionHeight = pixels + 9;
        // `set_` records success, so the destructor restores the old metrics only if they were
        // actually changed.
        set_ = SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, larger.cbSize, &larger, 0) != FALSE;
    }
    ~LargerSystemText()
    {
        if (set_)
            SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, before_.cbSize, &before_, 0);
    }
    LargerSystemText(const LargerSystemText&) = delete;
    LargerSystemText& operator=(const LargerSystemText&) = delete;

    bool set() const { return set_; }

private:
    NONCLIENTMETRICSW before_{};
    bool set_ = false;
};

// With the system's text at 27 pixels the list's text grows in proportion (27 / 12, from Windows'
// 9 points), the rows with it, and the window grows so that its grown menu bar leaves the list
// whole; the other controls keep their places and sizes.
TEST(Window, LargerSystemTextGrowsTheListTextAndNothingIsCut)
{
    // The larger text must be in place before the Window is created, so the window reads it while
    // it is built.
    const LargerSystemText larger(27);
    ASSERT_TRUE(larger.set());
    Window window;
    ASSERT_NE(window.window, nullptr);
    // The list's font grows from -11 by 27 / 12, 24.75 rounded to 25, and its rows from 13 to
    // 29.25, rounded to 29; the edit keeps -11.
    EXPECT_EQ(fontOf(window.lista).lfHeight, -25);
    EXPECT_EQ(SendMessageW(window.lista, LB_GETITEMHEIGHT, 0, 0), 29);
    EXPECT_EQ(fontOf(window.plik_t).lfHeight, -11);
    EXPECT_EQ(placeOf(window.placeOf(window.lista)), (Place{0, 40, 721, 249}));
    RECT client{};
    GetClientRect(window.window, &client);
    // A client area at least 289 pixels high, the list's top 40 plus its height 249, keeps the
    // whole list below the grown menu bar.
    EXPECT_GE(client.bottom, 289);
    RECT frame{};
    GetWindowRect(window.window, &frame);
    // Only the height grows; the width stays the 733 of the design.
    EXPECT_EQ(frame.right - frame.left, 733);
    EXPECT_GT(frame.bottom - frame.top, 348);
}

TEST(Window, ClosingWritesNothing)
{
    TempDir directory;
    const auto mailbox = directory.write("Inbox", fixtures::kThreeMessages);
    {
        Window window;
        ASSERT_NE(window.window, nullptr);
        window.setPath(mailbox);
        window.command(List1);
        // A row is checked so that there is a change which closing could write.
        window.clickCheckBox(0);
        // Closing destroys the window during this call, and `main` clears its handle.
        SendMessageW(window.window, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(window.window));
        EXPECT_EQ(window.main.handle(), nullptr);
    }
    // The mailbox keeps its exact bytes and no other file, such as a copy or temporary file, is
    // left in the directory.
    EXPECT_EQ(readBytes(mailbox), fixtures::kThreeMessages);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Inbox"});
}

} // namespace
