// SPDX-License-Identifier: GPL-3.0-or-later
// The window as drawn, in the style's own colours, a high-contrast and a dark scheme: the list's
// empty check boxes and the frames of the edit and the list stand out at least 3:1 against what
// is around them, and each row's box lies within its row. Run at scale factors 1, 1.5 and 2 too
// (QT_SCALE_FACTOR), where the rows and the boxes grow with the scale.

#include "CheckListStyle.h"
#include "Window.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Black backgrounds, white text and a cyan highlight, set before the window is built.
QPalette highContrast()
{
    QPalette palette;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, Qt::black);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x00, 0xff, 0xff));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

// Backgrounds in dark greys with near-white text; the highlighted text keeps its default colour.
QPalette dark()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    return palette;
}

/// The most any pixel of the image's rectangle stands out against the colour.
double mostContrast(const QImage& image, const QRect& box, const QColor& against)
{
    // Starting at 1, the lowest possible ratio, means an empty rectangle reports 1; both bounds
    // are inclusive because QRect's bottom and right are inclusive.
    double most = 1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            most = std::max(most, contrastRatio(image.pixelColor(x, y), against));
    }
    return most;
}

/// The rectangle in device pixels of the image grabbed at that ratio.
QRect inDevicePixels(const QRect& logical, qreal ratio)
{
    // Scales the corner and the size and rounds outward: (3,5,13,13) at 1.5 becomes
    // (4.5,7.5,19.5,19.5) and then (4,7,20,20).
    return QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toAlignedRect();
}

} // namespace

// Every test starts with a freshly shown window, and cleanup puts back the style's standard
// palette.
class AppearanceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyBoxesAndFramesStandOut_data();
    void emptyBoxesAndFramesStandOut();
    void eachBoxLiesWithinItsRow();
    void largerSystemTextGrowsTheListTextAndNothingIsCut_data();
    void largerSystemTextGrowsTheListTextAndNothingIsCut();

private:
    void showWindow();

    std::unique_ptr<Window> window;
    // Holds the mailbox file that showWindow writes before each test.
    QTemporaryDir directory;
};

void AppearanceTest::init()
{
    showWindow();
}

/// The window, made under the application's palette as it is, listing three messages.
void AppearanceTest::showWindow()
{
    window = std::make_unique<Window>();
    // If the window reports complete() as false, the test stops here and the message shows what
    // missing() returns.
    QVERIFY2(window->complete(), qPrintable("missing: " + window->missing()));
    // Three messages, each starting with "Date:", which is why the list is expected to hold three
    // rows.
    window->plik_t->setText(writeFile(directory, "Inbox", "Date: one\n\nDate: two\n\nDate: three\n"));
    window->trigger("List1");
    QCOMPARE(window->lista->count(), 3);
}

void AppearanceTest::cleanup()
{
    // The window is destroyed before the palette is reset, so it never redraws under the standard
    // colours.
    window.reset();
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void AppearanceTest::emptyBoxesAndFramesStandOut_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("high contrast") << highContrast();
    QTest::newRow("dark") << dark();
}

void AppearanceTest::emptyBoxesAndFramesStandOut()
{
    QFETCH(QPalette, palette);
    // A scheme is there before the program starts.
    window.reset();
    QApplication::setPalette(palette);
    showWindow();
    // A failed QVERIFY inside showWindow returns only from showWindow, so the test checks for the
    // failure itself and stops.
    if (QTest::currentTestFailed())
        return;
    QListWidget& list = *window->lista;
    const QPixmap grabbed = window->client->grab();
    const QImage image = grabbed.toImage();
    // The grab is in device pixels, so every logical rectangle is scaled by this ratio before
    // pixels are read.
    const qreal ratio = grabbed.devicePixelRatio();

    // The first row's box, unticked, against the list's base.
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualItemRect(list.item(0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.widget = &list;
    // Asks the style where row 0's check indicator goes, using an option built the way the view
    // builds one for a checkable row.
    const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    // The rectangle is in the viewport's coordinates and is moved into the client's coordinates to
    // match the grabbed image.
    const QRect inClient(list.viewport()->mapTo(window->client, box.topLeft()), box.size());
    const double boxContrast = mostContrast(image, inDevicePixels(inClient, ratio), palette.color(QPalette::Base));
    QVERIFY2(boxContrast >= 3, qPrintable(QStringLiteral("the empty box stands out %1:1").arg(boxContrast)));

    // Each frame's outermost ring against the window's background.
    for (QWidget* control : {static_cast<QWidget*>(window->plik_t), static_cast<QWidget*>(&list)}) {
        // geometry() is in the parent's coordinates and is used here as a position in the client's
        // image.
        const QRect frame = inDevicePixels(control->geometry(), ratio);
        // Button is used as the surrounding colour; in both palettes above it equals Window.
        const QColor background = palette.color(QPalette::Button);
        // Only the outermost top row and left column are measured, each one pixel thick.
        const double top = mostContrast(image, QRect(frame.left(), frame.top(), frame.width(), 1), background);
        const double left = mostContrast(image, QRect(frame.left(), frame.top(), 1, frame.height()), background);
        QVERIFY2(top >= 3 && left >= 3, qPrintable(QStringLiteral("the frame of %1 stands out %2:1 on top, %3:1 left")
                                                      .arg(control->objectName())
                                                      .arg(top)
                                                      .arg(left)));
    }
}

void AppearanceTest::eachBoxLiesWithinItsRow()
{
    QListWidget& list = *window->lista;
    for (int row = 0; row < list.count(); ++row) {
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.rect = list.visualItemRect(list.item(row));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.widget = &list;
        // With the default font, each row is expected to be 13 pixels high.
        QCOMPARE(option.rect.height(), 13);
        const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
        QVERIFY2(option.rect.contains(box), qPrintable(QStringLiteral("row %1 at %2..%3, its box at %4..%5")
                                                           .arg(row)
                                                           .arg(option.rect.top())
                                                           .arg(option.rect.bottom())
                                                           .arg(box.top())
                                                           .arg(box.bottom())));
    }
    // Drawn: a line of the list's base between one row's box and the next.
    const QPixmap grabbed = list.viewport()->grab();
    const QImage image = grabbed.toImage();
    const qreal ratio = grabbed.devicePixelRatio();
    const QRect first = list.visualItemRect(list.item(0));
    // A 13-by-2 strip starting on row 0's last line; at ratio 2 it becomes 26 by 4 device pixels.
    const QRect between = inDevicePixels(QRect(first.left(), first.bottom(), 13, 2), ratio);
    bool clearLine = false;
    for (int y = between.top(); y <= between.bottom(); ++y)
        clearLine = clearLine || mostContrast(image, QRect(between.left(), y, between.width(), 1),
                                              list.palette().color(QPalette::Base)) < 1.1;
    QVERIFY2(clearLine, "the first two rows' boxes touch");
}

void AppearanceTest::largerSystemTextGrowsTheListTextAndNothingIsCut_data()
{
    QTest::addColumn<qreal>("points");
    QTest::addColumn<int>("listPixels");
    QTest::addColumn<int>("rowHeight");
    // Both default sizes are expected to give an 11-pixel list font and 13-pixel rows; only the
    // larger sizes grow them.
    QTest::newRow("9 points, a default") << 9.0 << 11 << 13;
    QTest::newRow("11 points, a default") << 11.0 << 11 << 13;
    QTest::newRow("24 points") << 24.0 << 24 << 28;
    QTest::newRow("40 points") << 40.0 << 40 << 47;
}

void AppearanceTest::largerSystemTextGrowsTheListTextAndNothingIsCut()
{
    QFETCH(qreal, points);
    QFETCH(int, listPixels);
    QFETCH(int, rowHeight);
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSizeF(points);
    window.reset();
    QApplication::setFont(larger);
    showWindow();
    // The font is restored right after the window is built, so later tests start with it; the
    // window keeps what it took at creation.
    QApplication::setFont(before);
    if (QTest::currentTestFailed())
        return;
    QListWidget& list = *window->lista;
    QCOMPARE(list.font().pixelSize(), listPixels);
    QCOMPARE(list.visualItemRect(list.item(0)).height(), rowHeight);
    // The edit's font is expected to stay at 11 pixels whatever the system size.
    QCOMPARE(window->plik_t->font().pixelSize(), 11);
    // The list keeps its place and size below the menu bar, whatever its height.
    QCOMPARE(list.geometry(), QRect(0, 40, 721, 249));
    QVERIFY2(window->client->height() >= list.geometry().bottom() + 1,
             qPrintable(QStringLiteral("the client area is %1 high").arg(window->client->height())));
    // The outer window size is checked only at the default sizes.
    if (listPixels == 11)
        QCOMPARE(window->main.frameGeometry().size(), QSize(733, 348));
}

// Creates the QApplication and runs every private slot, with the _data functions supplying rows to
// their tests.
QTEST_MAIN(AppearanceTest)
#include "AppearanceTest.moc"
