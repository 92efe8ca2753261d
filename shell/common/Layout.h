// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace shell {

/// A place and size in pixels at 96 pixels per inch.
struct Box {
    int left;   ///< from the left edge of the client area (or of the screen, for the window)
    int top;    ///< from the top edge
    int width;  ///< 0 for a label sized to its text
    int height; ///< 0 for a label sized to its text
};

/// The window's outer place and size on the screen.
inline constexpr Box kWindowFrame{192, 107, 733, 348};

/// The controls' places and sizes in the client area below the menu bar; none is anchored,
/// so all keep them when the window is resized.
inline constexpr Box kPlik_t{0, 16, 721, 21};
inline constexpr Box kLista{0, 40, 721, 249};
inline constexpr Box kProgressBar1{448, 0, 273, 9};
inline constexpr Box kIlosc{128, 0, 0, 0};
inline constexpr Box kProcent{208, 0, 0, 0};
inline constexpr Box kZ{336, 0, 0, 0};

/// The gap between the path edit's label and the edit below it.
inline constexpr int kEditLabelSpacing = 3;
/// The path edit's label, sized to its text; 13 high in the window's font.
inline constexpr Box kPlik_tEditLabel{0, kPlik_t.top - kEditLabelSpacing - 13, 0, 0};
/// The height of one row of the message list.
inline constexpr int kItemHeight = 13;
/// The window's font: "MS Sans Serif", 11 pixels high (8 points at 96 pixels per inch).
inline constexpr int kFontPixels = 11;

} // namespace shell
