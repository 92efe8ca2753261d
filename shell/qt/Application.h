// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Program start's settings of the application object: its title "Quillmere" (the taskbar's
/// text and the caption of its message boxes), its version, its desktop entry and its icon; and
/// the check-list box's rows as check boxes for assistive technology.
void setUpApplication();
