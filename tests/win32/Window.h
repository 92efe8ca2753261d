// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Unit1.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

/// The real window, created and shown in this process, with its controls found by their
/// identifiers. Destroying it leaves no quit message behind for the next test.
class Window {
public:
    Window();
    ~Window();

    /// Runs the menu command as a click on its item does.
    void command(CommandId id);
    /// Types the path into the path edit.
    void setPath(const std::filesystem::path& path);
    /// Ticks or unticks a row as a click on its check box does.
    void clickCheckBox(int row, WPARAM keys = 0);
    /// Clicks a row's text, with MK_SHIFT or MK_CONTROL for a Shift or Ctrl click.
    void clickText(int row, WPARAM keys = 0);

    /// A control's place and size in the window's client area.
    RECT placeOf(HWND control) const;

    Tmain main;
    HWND window = nullptr;
    HWND plik_t = nullptr;
    HWND plik_tEditLabel = nullptr;
    HWND lista = nullptr;
    HWND ProgressBar1 = nullptr;
    HWND ilosc = nullptr;
    HWND procent = nullptr;
    HWND z = nullptr;

private:
    void click(int row, int x, WPARAM keys);
};

/// Calls `atDestroy` as the window is destroyed, while its controls are still there.
class DestroyWatch {
public:
    DestroyWatch(HWND window, std::function<void()> atDestroy);
    ~DestroyWatch();
    DestroyWatch(const DestroyWatch&) = delete;
    DestroyWatch& operator=(const DestroyWatch&) = delete;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR self);

    HWND window_;
    std::function<void()> atDestroy_;
};

/// A window's text in UTF-8.
std::string textOf(HWND window);
/// The list's item texts in UTF-8, its checked rows and its selected rows.
std::vector<std::string> itemTexts(HWND list);
std::vector<int> checkedRows(HWND list);
std::vector<int> selectedRows(HWND list);
/// Selects or checks the rows as the test's starting point.
void select(HWND list, const std::vector<int>& rows);
void check(HWND list, const std::vector<int>& rows);

/// Wide text as UTF-8, for comparisons in test output.
std::string utf8(const std::wstring& text);
/// The bytes with every LF made CR LF, as a rewrite that keeps every line writes them.
std::string withCrLf(const std::string& text);
