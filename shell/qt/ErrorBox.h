// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

class QWidget;

/// The application's error box, modal over the window: the stop icon, one OK button, the
/// application's title as caption, and the text as it stands.
void showErrorBox(QWidget* window, std::string_view text);
