// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckListStyle.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace {

/// The least contrast of a control's outline against what is around it (WCAG 2's for non-text).
constexpr double kLeastContrast = 3.0;

double luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

/// The outline that the style draws: derived from the window colour, as Qt's own styles do.
QColor styleOutline(const QPalette& palette)
{
    return palette.color(QPalette::Window).darker(140);
}

/// Draws the rectangle's outline in that colour when the style's own would stand out less than
/// the least contrast against the background, under a palette that is not the style's own.
void outlineIfLost(QPainter& painter, const QStyle& style, const QStyleOption& option, QPalette::ColorRole background,
                   QPalette::ColorRole outline, const QRect& box)
{
    const QPalette& palette = option.palette;
    if (palette == style.standardPalette())
        return;
    if (contrastRatio(styleOutline(palette), palette.color(background)) >= kLeastContrast)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette.color(outline), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace

double contrastRatio(const QColor& one, const QColor& other)
{
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

CheckListStyle::CheckListStyle(int rowHeight) : rowHeight_(rowHeight) {}

int CheckListStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int size = QProxyStyle::pixelMetric(metric, option, widget);
    // A box a pixel clear of the row's top and bottom, as the platform's check-list box draws it.
    if ((metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) && qobject_cast<const QAbstractItemView*>(widget))
        return std::min(size, rowHeight_ - 2);
    return size;
}

void CheckListStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (option == nullptr || painter == nullptr)
        return;
    switch (element) {
    case PE_IndicatorItemViewItemCheck:
        outlineIfLost(*painter, *this, *option, QPalette::Base, QPalette::Text, option->rect);
        break;
    case PE_FrameLineEdit:
    case PE_Frame:
        // The frames stand on the window's background, in the button-face colour.
        outlineIfLost(*painter, *this, *option, QPalette::Button, QPalette::ButtonText, option->rect);
        break;
    default:
        break;
    }
}
