// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessControls.h"

#include <algorithm>

using mailbox::Control;
using mailbox::Label;

void HeadlessControls::clearItems()
{
    items.clear();
}

void HeadlessControls::addItem(std::string_view text)
{
    items.push_back(Item{std::string(text), false});
}

std::int64_t HeadlessControls::itemCount() const
{
    return static_cast<std::int64_t>(items.size());
}

bool HeadlessControls::isChecked(std::int64_t index) const
{
    // A negative index converts to a huge size_t, so it throws std::out_of_range just as an index
    // past the end does.
    return items.at(static_cast<std::size_t>(index)).checked;
}

void HeadlessControls::setPosition(int position)
{
    // Out-of-range positions are pinned rather than rejected: 150 stores 100 and -5 stores 0.
    bar = std::clamp(position, 0, 100);
}

int HeadlessControls::position() const
{
    return bar;
}

void HeadlessControls::setCaption(Label label, std::string_view text)
{
    mailbox::byLabel(label, ilosc, procent, z) = text;
}

void HeadlessControls::repaint(Control control)
{
    // Any control other than procent or z records an empty caption, so the ilosc caption never
    // appears in a repaint.
    std::string caption;
    if (control == Control::procent)
        caption = procent;
    else if (control == Control::z)
        caption = z;
    // The bar's position is captured as it stands at this repaint.
    repaints.push_back(Repaint{control, bar, std::move(caption)});
}
