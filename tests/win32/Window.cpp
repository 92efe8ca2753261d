// SPDX-License-Identifier: GPL-3.0-or-later
#include "Window.h"

#include "Remote.h"

Window::Window()
{
    // The common controls are registered once per process, before any window is built, so the
    // progress bar's class exists when the form creates it; the flag is kept only so the lambda
    // runs a single time.
    static const bool controlsReady = [] {
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
        return InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)controlsReady;
    // When creation fails every handle stays null; the fixtures assert on `window` in SetUp and
    // stop the test there.
    if (!main.create(GetModuleHandleW(nullptr)))
        return;
    window = main.handle();
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    // Controls are found by identifier only after the window exists and has painted, so each
    // handle is a child of `window`.
    plik_t = GetDlgItem(window, plik_t_id);
    plik_tEditLabel = GetDlgItem(window, plik_tEditLabel_id);
    lista = GetDlgItem(window, lista_id);
    ProgressBar1 = GetDlgItem(window, ProgressBar1_id);
    ilosc = GetDlgItem(window, ilosc_id);
    procent = GetDlgItem(window, procent_id);
    z = GetDlgItem(window, z_id);
}

Window::~Window()
{
    // After a WM_CLOSE the handle is already null, so destruction happens only for a window still
    // alive.
    if (main.handle())
        DestroyWindow(main.handle());
    // The window's end posts the quit message that ends the program's loop.
    MSG message;
    // Each message still queued is dispatched except WM_QUIT, which is dropped, so no message of
    // this window reaches the next test's window.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT)
            DispatchMessageW(&message);
    }
}

void Window::command(CommandId id)
{
    // Sent, not posted: the command's handler has finished when this returns. The high word 0 and
    // lParam 0 are what a menu item sends.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void Window::setPath(const std::filesystem::path& path)
{
    // On Windows `c_str()` yields wide characters, matching SetWindowTextW.
    SetWindowTextW(plik_t, path.c_str());
}

void Window::click(int row, int x, WPARAM keys)
{
    // The row and x become one point in the list's client coordinates, packed as the mouse
    // messages' lParam.
    const LPARAM at = rowPoint(lista, row, x);
    // The down message carries MK_LBUTTON because the button is held; the up message carries only
    // the Shift or Ctrl keys, since the button is then released.
    SendMessageW(lista, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
    SendMessageW(lista, WM_LBUTTONUP, keys, at);
}

void Window::clickCheckBox(int row, WPARAM keys)
{
    // An x of 6 pixels lands inside the row's check box at its left edge.
    click(row, 6, keys);
}

void Window::clickText(int row, WPARAM keys)
{
    // An x of 100 pixels lands on the row's text, past the check box.
    click(row, 100, keys);
}

RECT Window::placeOf(HWND control) const
{
    RECT box{};
    GetWindowRect(control, &box);
    // A RECT is two POINTs in a row, so both corners map from screen to client coordinates in one
    // call.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
    return box;
}

DestroyWatch::DestroyWatch(HWND window, std::function<void()> atDestroy)
    : window_(window), atDestroy_(std::move(atDestroy))
{
    // Subclass id 7 with `this` as reference data: the watch must not move, which is why copying
    // is deleted.
    SetWindowSubclass(window_, procedure, 7, reinterpret_cast<DWORD_PTR>(this));
}

DestroyWatch::~DestroyWatch()
{
    // When the window died first, the procedure already removed the subclass; IsWindow keeps the
    // removal from running on a dead handle.
    if (IsWindow(window_))
        RemoveWindowSubclass(window_, procedure, 7);
}

LRESULT CALLBACK DestroyWatch::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self)
{
    if (message == WM_DESTROY) {
        // The subclass is removed before the callback runs, so the watch's destructor has nothing
        // left to undo; DefSubclassProc then still passes WM_DESTROY on to the window's own
        // procedure.
        RemoveWindowSubclass(window, procedure, 7);
        reinterpret_cast<DestroyWatch*>(self)->atDestroy_();
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

std::string utf8(const std::wstring& text)
{
    // One UTF-16 unit takes at most 3 UTF-8 bytes (a surrogate pair, two units, takes 4), so `size
    // * 3` is enough; the string is then cut to the byte count written. Empty text gives an empty
    // string.
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                     bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr)));
    return bytes;
}

std::string withCrLf(const std::string& text)
{
    std::string converted;
    // A sixteenth more is reserved for the added CRs; for 160 bytes that is 170.
    converted.reserve(text.size() + text.size() / 16);
    for (char c : text)
        converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return converted;
}

std::string textOf(HWND window)
{
    // One more than the length leaves room for the terminating null GetWindowTextW writes; the
    // resize drops it by keeping only the count copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return utf8(text);
}

std::vector<std::string> itemTexts(HWND list)
{
    std::vector<std::string> texts;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
        // The same pattern per row: length plus one for the null, then cut to the count LB_GETTEXT
        // returns.
        std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0)) + 1,
                          L'\0');
        text.resize(static_cast<std::size_t>(
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()))));
        texts.push_back(utf8(text));
    }
    return texts;
}

std::vector<int> checkedRows(HWND list)
{
    std::vector<int> rows;
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        // Item data 1 marks a checked row, as `check` writes it; any other value counts as
        // unchecked.
        if (SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) == 1)
            rows.push_back(row);
    }
    return rows;
}

std::vector<int> selectedRows(HWND list)
{
    std::vector<int> rows;
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        // LB_GETSEL gives a positive value for a selected row, 0 for one not selected and LB_ERR
        // (-1) on error, so `> 0` counts only real selections.
        if (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(row), 0) > 0)
            rows.push_back(row);
    }
    return rows;
}

void select(HWND list, const std::vector<int>& rows)
{
    // LB_SETSEL with TRUE adds the row to the selection without clearing the others, so several
    // rows end up selected.
    for (int row : rows)
        SendMessageW(list, LB_SETSEL, TRUE, row);
}

void check(HWND list, const std::vector<int>& rows)
{
    for (int row : rows)
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), 1);
}
