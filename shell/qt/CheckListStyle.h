// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

/// The platform's style for the path edit and the list, with two changes. The list's check boxes
/// fit its rows, whatever size the style gives them elsewhere. And where the palette is not the
/// style's own (a high-contrast or dark scheme) and the outline that the style derives from the
/// window colour would stand out less than 3:1, the empty check boxes and the controls' frames
/// are outlined in the palette's text colour.
class CheckListStyle : public QProxyStyle {
public:
    /// rowHeight: the list's rows, in pixels at 96 DPI.
    explicit CheckListStyle(int rowHeight);

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

private:
    int rowHeight_;
};

/// The contrast ratio of two colours, 1 to 21, after WCAG 2's relative luminance.
double contrastRatio(const QColor& one, const QColor& other);
