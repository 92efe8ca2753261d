#include "Unit1.h"

#include "CheckListDelegate.h"
#include "CommandMenuBar.h"
#include "ErrorBox.h"
#include "InitialDirectory.h"
#include "NarrowToFit.h"
#include "NativePath.h"
#include "OpenDialog.h"
#include "WidgetControls.h"
#include "mailbox/Removal.h"
#include "mailbox/Scan.h"
#include "mailbox/Wiadomosc.h"

#include <QAction>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QWindow>
#include <vector>

namespace {

constexpr QPoint kWindowPlace(192, 107);
constexpr QSize kWindowOuterSize(733, 348);
constexpr int kItemHeight = 13;
constexpr int kEditLabelSpacing = 3;
constexpr QPoint kIloscPlace(128, 0);
// The edit's label ends this far before the count, so that the two never read as one word.
constexpr int kEditLabelGap = 4;

QAction* command(const char* name, const QString& caption, QObject* window)
{
    auto* action = new QAction(caption, window);
    action->setObjectName(QLatin1String(name));
    return action;
}

QLabel* sizedLabel(const char* name, QPoint place, QWidget* client)
{
    auto* label = new QLabel(client);
    label->setObjectName(QLatin1String(name));
    label->move(place);
    label->adjustSize();
    return label;
}

/// Which items are selected, read from the selection's ranges at once: asking item by item walks
/// every range each time, which is slow for a selection made of thousands of separate rows.
std::vector<bool> selectedItems(const QListWidget& list)
{
    std::vector<bool> selected(static_cast<std::size_t>(list.count()));
    for (const QItemSelectionRange& range : list.selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected[static_cast<std::size_t>(row)] = true;
    }
    return selected;
}

/// One pass over the items: item i ends up selected when rule(whether i is selected) holds.
void setSelections(QListWidget& list, bool (*rule)(bool selected))
{
    const std::vector<bool> before = selectedItems(list);
    const int count = list.count();
    QItemSelection after;
    int runStart = -1;
    for (int i = 0; i <= count; ++i) {
        const bool selected = i < count && rule(before[static_cast<std::size_t>(i)]);
        if (selected && runStart < 0)
            runStart = i;
        if (!selected && runStart >= 0) {
            after.select(list.model()->index(runStart, 0), list.model()->index(i - 1, 0));
            runStart = -1;
        }
    }
    // Neighbouring items go in as one range, and the old selection is cleared first: the selection
    // model compares an old and a new selection range by range.
    list.selectionModel()->clearSelection();
    list.selectionModel()->select(after, QItemSelectionModel::Select);
}

/// One pass over the items: item i ends up checked when rule(selected, checked) holds for it.
void setChecks(QListWidget& list, bool (*rule)(bool selected, bool checked))
{
    const std::vector<bool> selected = selectedItems(list);
    const int count = list.count();
    for (int i = 0; i < count; ++i) {
        QListWidgetItem* item = list.item(i);
        const bool checked = rule(selected[static_cast<std::size_t>(i)], item->checkState() == Qt::Checked);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace

Tmain::Tmain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quillmere"));

    // The client area below the menu bar; the controls keep their places and sizes in it.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // Where MS Sans Serif is missing, faces of about its width come next, so that the labels of
    // the top strip keep clear of each other; the platform's own fallback comes after them.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans")});
    font.setPixelSize(11);
    client->setFont(font);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    client->setPalette(palette);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    plik_t = new QLineEdit(client);
    plik_t->setObjectName(QStringLiteral("plik_t"));
    plik_t->setGeometry(0, 16, 721, 21);
    plik_tEditLabel = new QLabel(QStringLiteral("Filename of the mailbox"), client);
    plik_tEditLabel->setObjectName(QStringLiteral("plik_t.EditLabel"));
    // Where MS Sans Serif and the faces of its width are missing, the fallback face may be wider.
    narrowToFit(*plik_tEditLabel, kIloscPlace.x() - kEditLabelGap);
    plik_tEditLabel->move(0, plik_t->y() - kEditLabelSpacing - plik_tEditLabel->height());
    plik_tEditLabel->setBuddy(plik_t);

    otworz_c = new OpenDialog(initialDirectory(), this);
    otworz_c->setObjectName(QStringLiteral("otworz_c"));

    lista = new QListWidget(client);
    lista->setObjectName(QStringLiteral("lista"));
    lista->setGeometry(0, 40, 721, 249);
    lista->setItemDelegate(new CheckListDelegate(kItemHeight, lista));
    lista->setUniformItemSizes(true);
    // Long items are cut at the right edge, as in the platform's check-list box.
    lista->setTextElideMode(Qt::ElideNone);
    lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lista->setContextMenuPolicy(Qt::CustomContextMenu);
    lista->viewport()->installEventFilter(this);
    lista->installEventFilter(this);

    MainMenu1 = new CommandMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The commands stand on the window's own bar, also where a desktop offers a global menu.
    MainMenu1->setNativeMenuBar(false);
    setMenuBar(MainMenu1);
    Open1 = command("Open1", QStringLiteral("Open..."), this);
    Execute1 = command("Execute1", QStringLiteral("Execute!"), this);
    List1 = command("List1", QStringLiteral("List"), this);
    MainMenu1->addActions({Open1, List1, Execute1});

    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(448, 0, 273, 9);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Selectall2 = command("Selectall2", QStringLiteral("Select all"), this);
    Selectselected1 = command("Selectselected1", QStringLiteral("Check selected"), this);
    Diselectall1 = command("Diselectall1", QStringLiteral("Diselect all"), this);
    Diselectchecked1 = command("Diselectchecked1", QStringLiteral("Uncheck selected"), this);
    Invertselection1 = command("Invertselection1", QStringLiteral("Invert selection"), this);
    Invertchecks1 = command("Invertchecks1", QStringLiteral("Invert checks"), this);
    PopupMenu1->addActions(
        {Selectall2, Diselectall1, Selectselected1, Diselectchecked1, Invertselection1, Invertchecks1});

    ilosc = sizedLabel("ilosc", kIloscPlace, client);
    procent = sizedLabel("procent", QPoint(208, 0), client);
    z = sizedLabel("z", QPoint(336, 0), client);

    setTabOrder(plik_t, lista);
    controls_ = std::make_unique<WidgetControls>(*lista, *ProgressBar1, *ilosc, *procent, *z);

    connect(Open1, &QAction::triggered, this, &Tmain::Open1Click);
    connect(List1, &QAction::triggered, this, &Tmain::List1Click);
    connect(Execute1, &QAction::triggered, this, &Tmain::Execute1Click);
    connect(Selectall2, &QAction::triggered, this, &Tmain::Selectall2Click);
    connect(Diselectall1, &QAction::triggered, this, &Tmain::Diselectall1Click);
    connect(Selectselected1, &QAction::triggered, this, &Tmain::Selectselected1Click);
    connect(Diselectchecked1, &QAction::triggered, this, &Tmain::Diselectchecked1Click);
    connect(Invertselection1, &QAction::triggered, this, &Tmain::Invertselection1Click);
    connect(Invertchecks1, &QAction::triggered, this, &Tmain::Invertchecks1Click);
    connect(lista, &QWidget::customContextMenuRequested, this, &Tmain::showPopupMenu);

    move(kWindowPlace);
    resize(kWindowOuterSize);
    FormCreate();
}

Tmain::~Tmain() = default;

void Tmain::FormCreate()
{
    // Click, Shift-click and Ctrl-click select; the popup menu's commands work on the selection.
    lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void Tmain::Open1Click()
{
    // The dialog's outcome is not consulted: a cancelled dialog still holds the earlier choice.
    otworz_c->execute();
    if (!otworz_c->fileName().isEmpty())
        plik_t->setText(otworz_c->fileName());
}

void Tmain::List1Click()
{
    runCommand([this] { mailbox::scan(nativePath(plik_t->text()), *controls_, mailbox::wiadomosci); });
}

void Tmain::Execute1Click()
{
    runCommand([this] { mailbox::removeAttachments(nativePath(plik_t->text()), *controls_, mailbox::wiadomosci); });
}

void Tmain::Selectall2Click()
{
    setSelections(*lista, [](bool) { return true; });
}

void Tmain::Diselectall1Click()
{
    setSelections(*lista, [](bool) { return false; });
}

void Tmain::Selectselected1Click()
{
    setChecks(*lista, [](bool selected, bool checked) { return selected || checked; });
}

void Tmain::Diselectchecked1Click()
{
    setChecks(*lista, [](bool selected, bool checked) { return !selected && checked; });
}

void Tmain::Invertselection1Click()
{
    setSelections(*lista, [](bool selected) { return !selected; });
}

void Tmain::Invertchecks1Click()
{
    setChecks(*lista, [](bool, bool checked) { return !checked; });
}

/// Runs a command to its end. Its error ends it here and goes to the error box, so that none
/// reaches the event loop; the window then goes on as before.
void Tmain::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        showErrorBox(this, error.what());
    } catch (...) {
        showErrorBox(this, "Unknown error");
    }
}

void Tmain::showPopupMenu(const QPoint& at)
{
    PopupMenu1->popup(lista->viewport()->mapToGlobal(at));
}

bool Tmain::eventFilter(QObject* watched, QEvent* event)
{
    // Shift+F10 opens the popup menu at the current item, as the Menu key does.
    if (watched == lista && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            showPopupMenu(lista->visualItemRect(lista->currentItem()).center());
            return true;
        }
    }
    // The right button only opens the popup menu: as in the platform's list box it leaves the
    // selection alone, so that the menu's commands work on the selection made before.
    if (watched == lista->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                return true;
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tmain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    fitOuterSize();
}

void Tmain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    fitOuterSize();
}

/// The outer size includes the frame, which some window systems draw only after the window is
/// shown; the client size follows once the frame is known, and only then.
void Tmain::fitOuterSize()
{
    if (frameFitted_ || !windowHandle())
        return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    frameFitted_ = true;
    resize(kWindowOuterSize.shrunkBy(frame));
}
