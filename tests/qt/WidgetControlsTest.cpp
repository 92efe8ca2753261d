// SPDX-License-Identifier: GPL-3.0-or-later
// The core's view of the window on real widgets: list items, check marks, the bar, the labels
// and the immediate repaints.

#include "WidgetControls.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>
#include <memory>

using mailbox::Control;
using mailbox::Label;

namespace {

// Counts the paint events each watched widget receives, through an event filter installed in the
// constructor. Only paints after construction are counted, so tests build it once everything they
// do not want counted has been flushed.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::initializer_list<QWidget*> widgets)
    {
        for (QWidget* widget : widgets)
            widget->installEventFilter(this);
    }
    // A widget that was never painted has no entry, and QHash::value then gives 0.
    int paints(QObject* widget) const { return counts.value(widget); }
    int total() const
    {
        int sum = 0;
        for (int count : counts)
            sum += count;
        return sum;
    }

protected:
    // Returning false passes every event on, the paints included, so the widgets still draw while
    // being counted.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts[watched];
        return false;
    }

private:
    QHash<QObject*, int> counts;
};

} // namespace

class WidgetControlsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { window.reset(); }

    void addedItemsAreUncheckedCheckableAndShowLocal8BitText();
    void itemsShowEncodedWordsDecoded();
    void clearRemovesEveryItem();
    void checkMarksAreReadFromTheList();
    void captionsGoToTheirLabelsWhichFitTheirText_data();
    void captionsGoToTheirLabelsWhichFitTheirText();
    void repaintPaintsThatControlAtOnce_data();
    void repaintPaintsThatControlAtOnce();
    void settingValuesPaintsNothingUntilTheEventLoopRuns();
    void heldPaintsWaitForTheCommandsEndButRepaintsPassThrough();

private:
    // The window owns the list, the bar and the labels, so resetting it in cleanup deletes them
    // too; init creates a fresh set for each test and each data row.
    std::unique_ptr<QWidget> window;
    QListWidget* lista = nullptr;
    QProgressBar* bar = nullptr;
    QLabel* ilosc = nullptr;
    QLabel* procent = nullptr;
    QLabel* z = nullptr;
    std::unique_ptr<WidgetControls> controls;
};

void WidgetControlsTest::init()
{
    window = std::make_unique<QWidget>();
    window->resize(400, 300);
    lista = new QListWidget(window.get());
    lista->setGeometry(0, 40, 400, 200);
    bar = new QProgressBar(window.get());
    bar->setGeometry(200, 0, 200, 9);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    ilosc = new QLabel(window.get());
    ilosc->move(0, 0);
    procent = new QLabel(window.get());
    procent->move(60, 0);
    z = new QLabel(window.get());
    z->move(120, 0);
    // The controls object gets the five widgets by reference and is created only after all of them
    // exist.
    controls = std::make_unique<WidgetControls>(*lista, *bar, *ilosc, *procent, *z);
    window->show();
    // Paints are only delivered to an exposed window; the processEvents call after it delivers the
    // first paints, so they do not land in a later count.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
}

void WidgetControlsTest::addedItemsAreUncheckedCheckableAndShowLocal8BitText()
{
    // The string is split after \x9f because a hex escape consumes every hex digit that follows,
    // and "e" is one. The four entries are plain ASCII, multi-byte text, a stray 0xff byte and an
    // empty string.
    const std::string_view bytes[] = {"Date: plain",
                                      "Date: Gr\xc3\xbc\xc3\x9f"
                                      "e",
                                      "Date: broken \xff end", ""};
    for (std::string_view text : bytes)
        controls->addItem(text);
    QCOMPARE(lista->count(), 4);
    QCOMPARE(controls->itemCount(), 4);
    for (int row = 0; row < 4; ++row) {
        const QListWidgetItem* item = lista->item(row);
        const std::string_view text = bytes[row];
        QCOMPARE(item->text(), QString::fromLocal8Bit(text.data(), qsizetype(text.size())));
        QCOMPARE(item->checkState(), Qt::Unchecked);
        QVERIFY(item->flags() & Qt::ItemIsUserCheckable);
        QVERIFY(!item->isSelected());
    }
    // Pins the second entry to its expected text, besides the comparison with fromLocal8Bit in the
    // loop.
    QCOMPARE(lista->item(1)->text(), QStringLiteral("Date: Grüße"));
}

void WidgetControlsTest::itemsShowEncodedWordsDecoded()
{
    controls->addItem("Date: Gr\xc3\xbc\xc3\x9f"
                      "e =?UTF-8?Q?caf=C3=A9?= =?iso-8859-2?Q?=BF?= =?x-unknown?Q?a?= XYZ");
    // Both known charsets are decoded, and the space between the two adjacent encoded words is
    // dropped. The word with an unknown charset and the plain "XYZ" stay as they were.
    QCOMPARE(lista->item(0)->text(), QStringLiteral("Date: Grüße caféż =?x-unknown?Q?a?= XYZ"));
}

void WidgetControlsTest::clearRemovesEveryItem()
{
    controls->addItem("a");
    controls->addItem("b");
    lista->item(0)->setCheckState(Qt::Checked);
    controls->clearItems();
    QCOMPARE(lista->count(), 0);
    QCOMPARE(controls->itemCount(), 0);
    controls->addItem("c");
    // The new row 0 starts unchecked, so the old row 0's check mark does not carry over after
    // clearItems.
    QCOMPARE(controls->isChecked(0), false);
}

void WidgetControlsTest::checkMarksAreReadFromTheList()
{
    for (const char* text : {"a", "b", "c", "d"})
        controls->addItem(text);
    lista->item(1)->setCheckState(Qt::Checked);
    lista->item(2)->setCheckState(Qt::PartiallyChecked);
    lista->item(3)->setSelected(true);
    // Only Qt::Checked counts as checked: the partial mark on row 2 and the selection on row 3
    // both read as false.
    QCOMPARE(controls->isChecked(0), false);
    QCOMPARE(controls->isChecked(1), true);
    QCOMPARE(controls->isChecked(2), false);
    QCOMPARE(controls->isChecked(3), false);
}

// Rows carry a name rather than the widget, because the labels are created anew by init for each
// row and do not exist yet when the data is built.
void WidgetControlsTest::captionsGoToTheirLabelsWhichFitTheirText_data()
{
    QTest::addColumn<Label>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("ilosc") << Label::ilosc << "ilosc";
    QTest::newRow("procent") << Label::procent << "procent";
    QTest::newRow("z") << Label::z << "z";
}

void WidgetControlsTest::captionsGoToTheirLabelsWhichFitTheirText()
{
    QFETCH(Label, label);
    QFETCH(QString, name);
    QLabel* target = name == "ilosc" ? ilosc : name == "procent" ? procent : z;
    const QPoint place = target->pos();
    // The texts are long, short and empty, so the label has to grow and also shrink to its size
    // hint, while its top-left corner stays where init put it.
    for (const char* text : {"1234567 (100%)", "7", ""}) {
        controls->setCaption(label, text);
        QCOMPARE(target->text(), QString::fromLatin1(text));
        QCOMPARE(target->size(), target->sizeHint());
        QCOMPARE(target->pos(), place);
    }
    // Only the addressed label changes; the other two keep the empty text they started with.
    for (QLabel* other : {ilosc, procent, z}) {
        if (other != target)
            QCOMPARE(other->text(), QString());
    }
}

void WidgetControlsTest::repaintPaintsThatControlAtOnce_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("ProgressBar1") << Control::ProgressBar1 << "ProgressBar1";
    QTest::newRow("procent") << Control::procent << "procent";
    QTest::newRow("z") << Control::z << "z";
}

void WidgetControlsTest::repaintPaintsThatControlAtOnce()
{
    QFETCH(Control, control);
    QFETCH(QString, name);
    // The static_cast gives the conditional operator a common type, which QProgressBar* and
    // QLabel* do not otherwise share.
    QWidget* target = name == "ProgressBar1" ? static_cast<QWidget*>(bar) : name == "procent" ? procent : z;
    controls->setCaption(Label::procent, "12%");
    controls->setCaption(Label::z, "345");
    controls->setPosition(12);
    // A repaint also paints what else is waiting to be painted in the window; here nothing is.
    QCoreApplication::processEvents();
    // Created after the flush, the counter sees only what the repaint call itself paints.
    PaintCounter counter{bar, ilosc, procent, z, lista};
    controls->repaint(control);
    // No event loop runs between the call and these checks, so the single paint happened inside
    // repaint, and no other widget was painted with it.
    QCOMPARE(counter.paints(target), 1);
    QCOMPARE(counter.total(), 1);
}

void WidgetControlsTest::settingValuesPaintsNothingUntilTheEventLoopRuns()
{
    PaintCounter counter{bar, ilosc, procent, z, lista};
    for (int position : {10, 50, 100})
        controls->setPosition(position);
    controls->setCaption(Label::procent, "100%");
    controls->addItem("Date: x");
    // The setters only schedule paints: nothing is painted until the event loop runs.
    QCOMPARE(counter.total(), 0);
    QCoreApplication::processEvents();
    QVERIFY(counter.paints(bar) > 0);
    QVERIFY(counter.paints(procent) > 0);
}

void WidgetControlsTest::heldPaintsWaitForTheCommandsEndButRepaintsPassThrough()
{
    PaintCounter counter{bar, ilosc, procent, z, lista};
    controls->holdPaints();
    controls->setCaption(Label::procent, "100%");
    controls->addItem("Date: x");
    window->update(); // as an expose of the whole window would ask
    int delivered = 0;
    // The queued call proves that processEvents really ran the loop, so the zero paints that
    // follow come from holding them, not from an idle loop.
    QMetaObject::invokeMethod(window.get(), [&] { ++delivered; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 1);
    QCOMPARE(counter.total(), 0);
    // The command's repaint paints its control, with what else waits to be painted.
    controls->repaint(Control::ProgressBar1);
    QCOMPARE(counter.paints(bar), 1);
    // Whatever the repaint painted beyond the bar, the next run of the loop adds nothing, because
    // the repaint already painted everything that was waiting.
    const int byTheRepaint = counter.total();
    QCoreApplication::processEvents();
    QCOMPARE(counter.total(), byTheRepaint);

    const int zPainted = counter.paints(z);
    controls->setCaption(Label::z, "12");
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints(z), zPainted);
    // paintHeld paints nothing by itself; the held caption of z is only painted once the event
    // loop runs again.
    controls->paintHeld();
    QCOMPARE(counter.paints(z), zPainted);
    QCoreApplication::processEvents();
    QVERIFY(counter.paints(z) > zPainted);
}

QTEST_MAIN(WidgetControlsTest)
#include "WidgetControlsTest.moc"
