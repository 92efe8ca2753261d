// SPDX-License-Identifier: GPL-3.0-or-later
#include "NarrowToFit.h"

#include <QLabel>

namespace {

// Below half its width a face is no longer read as text.
constexpr int kNarrowestStretch = 50;

} // namespace

void narrowToFit(QLabel& label, int width)
{
    QFont font = label.font();
    for (int stretch = 100; stretch > kNarrowestStretch && label.sizeHint().width() > width; --stretch) {
        font.setStretch(stretch - 1);
        label.setFont(font);
    }
    label.adjustSize();
}
