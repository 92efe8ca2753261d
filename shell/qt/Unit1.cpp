// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "CheckListDelegate.h"
#include "CheckListStyle.h"
#include "CloseRequests.h"
#include "CommandMenuBar.h"
#include "ErrorBox.h"
#include "NarrowToFit.h"
#include "NativePath.h"
#include "OpenDialog.h"
#include "SessionEndHold.h"
#include "WidgetControls.h"
#include "common/AccessibleNames.h"
#include "common/InitialDirectory.h"
#include "common/Layout.h"
#include "common/Menus.h"
#include "common/SelectionCommands.h"
#include "mailbox/commands/Wiadomosc.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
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

constexpr QRect qRect(shell::Box box)
{
    return QRect(box.left, box.top, box.width, box.height);
}

constexpr QSize kWindowOuterSize = qRect(shell::kWindowFrame).size();
// The desktops' default text is 9 to 11 points (Qt's own, KDE's, GNOME's); text set larger than
// that makes the list's text larger in proportion.
constexpr double kDefaultTextPoints = 11;

/// How much larger than the desktops' default the user made the system's text; 1 at most sizes.
double textScale()
{
    return std::max(1.0, QFontInfo(QApplication::font()).pointSizeF() / kDefaultTextPoints);
}
// The edit's label ends this far before the count, so that the two never read as one word.
constexpr int kEditLabelGap = 4;

QString qtText(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

/// Puts an action for each item into the menu, named and captioned as the item, that runs the
/// item's command.
template <class Command, std::size_t size, class Run>
void addItems(QWidget& menu, const std::array<shell::MenuItem<Command>, size>& items, QObject* window, Run run)
{
    for (const shell::MenuItem<Command>& item : items) {
        auto* action = new QAction(qtText(item.caption), window);
        action->setObjectName(qtText(item.name));
        QObject::connect(action, &QAction::triggered, window, [run, command = item.command] { run(command); });
        menu.addAction(action);
    }
}

QLabel* sizedLabel(const char* name, QPoint place, QWidget* client)
{
    auto* label = new QLabel(client);
    label->setObjectName(QLatin1String(name));
    label->move(place);
    label->adjustSize();
    return label;
}

/// The list's marks for the selection commands. The selection is read from its ranges at once
/// and written as runs of neighbouring items after clearing the old one: asking item by item, or
/// comparing an old and a new selection, walks every range each time, which is slow for a
/// selection made of thousands of separate rows.
class ListMarks : public shell::ItemMarks {
public:
    explicit ListMarks(QListWidget& list) : list_(list) {}

    std::vector<bool> selection() const override
    {
        std::vector<bool> selected(static_cast<std::size_t>(list_.count()));
        for (const QItemSelectionRange& range : list_.selectionModel()->selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                selected[static_cast<std::size_t>(row)] = true;
        }
        return selected;
    }

    std::vector<bool> checks() const override
    {
        std::vector<bool> checked(static_cast<std::size_t>(list_.count()));
        for (std::size_t i = 0; i < checked.size(); ++i)
            checked[i] = list_.item(static_cast<int>(i))->checkState() == Qt::Checked;
        return checked;
    }

    void setSelection(const std::vector<bool>& selected) override
    {
        QItemSelection after;
        for (const auto& [first, last] : shell::runsOf(selected))
            after.select(list_.model()->index(static_cast<int>(first), 0),
                         list_.model()->index(static_cast<int>(last), 0));
        list_.selectionModel()->clearSelection();
        list_.selectionModel()->select(after, QItemSelectionModel::Select);
    }

    void setChecks(const std::vector<bool>& checked) override
    {
        for (std::size_t i = 0; i < checked.size(); ++i)
            list_.item(static_cast<int>(i))->setCheckState(checked[i] ? Qt::Checked : Qt::Unchecked);
    }

private:
    QListWidget& list_;
};

void runSelectionCommand(QListWidget& list, shell::SelectionCommand command)
{
    ListMarks marks(list);
    shell::run(command, marks);
}

} // namespace

Tmain::Tmain(QWidget* parent) : QMainWindow(parent), sessionEndHold_(std::make_unique<SessionEndHold>())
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
    font.setPixelSize(shell::kFontPixels);
    client->setFont(font);
    // The button-face colour of whatever scheme is in use, also one chosen after the start.
    client->setBackgroundRole(QPalette::Button);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    plik_t = new QLineEdit(client);
    plik_t->setObjectName(QStringLiteral("plik_t"));
    plik_t->setGeometry(qRect(shell::kPlik_t));
    const double scale = textScale();
    const int rowHeight = qRound(shell::kItemHeight * scale);
    auto* style = new CheckListStyle(rowHeight);
    style->setParent(this);
    plik_t->setStyle(style);
    plik_tEditLabel = new QLabel(QStringLiteral("Filename of the mailbox"), client);
    plik_tEditLabel->setObjectName(QStringLiteral("plik_t.EditLabel"));
    // Where MS Sans Serif and the faces of its width are missing, the fallback face may be wider.
    narrowToFit(*plik_tEditLabel, shell::kIlosc.left - kEditLabelGap);
    plik_tEditLabel->move(0, plik_t->y() - shell::kEditLabelSpacing - plik_tEditLabel->height());
    plik_tEditLabel->setBuddy(plik_t);

    otworz_c = new OpenDialog(qtPath(shell::initialDirectory()), this);
    otworz_c->setObjectName(QStringLiteral("otworz_c"));

    lista = new QListWidget(client);
    lista->setObjectName(QStringLiteral("lista"));
    lista->setAccessibleName(qtText(shell::kListaAccessibleName));
    lista->setGeometry(qRect(shell::kLista));
    lista->setStyle(style);
    QFont listFont = font;
    listFont.setPixelSize(qRound(shell::kFontPixels * scale));
    lista->setFont(listFont);
    lista->setItemDelegate(new CheckListDelegate(rowHeight, lista));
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
    addItems(*MainMenu1, shell::kMainMenu1, this, [this](shell::MenuCommand command) { runMenuCommand(command); });

    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(qRect(shell::kProgressBar1));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    addItems(*PopupMenu1, shell::kPopupMenu1, this, [this](shell::SelectionCommand command) {
        gate().arrive(shell::CommandGate::Arrival::popupCommand,
                      [this, command] { runSelectionCommand(*lista, command); });
    });

    ilosc = sizedLabel("ilosc", qRect(shell::kIlosc).topLeft(), client);
    procent = sizedLabel("procent", qRect(shell::kProcent).topLeft(), client);
    z = sizedLabel("z", qRect(shell::kZ).topLeft(), client);

    setTabOrder(plik_t, lista);
    controls_ = std::make_unique<WidgetControls>(*lista, *ProgressBar1, *ilosc, *procent, *z);
    commands_ = std::make_unique<shell::MenuCommands>(static_cast<shell::CommandWindow&>(*this), *controls_,
                                                      mailbox::wiadomosci, shell::CommandThread::Where::ownThread);
    closeRequests_ = std::make_unique<CloseRequests>(
        *this, [this] { return gate().shut(); },
        [this] { gate().arrive(shell::CommandGate::Arrival::close, [this] { close(); }); });

    connect(lista, &QWidget::customContextMenuRequested, this, &Tmain::showPopupMenu);

    move(qRect(shell::kWindowFrame).topLeft());
    resize(grownToFit(kWindowOuterSize));
    FormCreate();
}

Tmain::~Tmain() = default;

void Tmain::FormCreate()
{
    // Click, Shift-click and Ctrl-click select; the popup menu's commands work on the selection.
    lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

shell::CommandGate& Tmain::gate()
{
    return commands_->gate();
}

void Tmain::runMenuCommand(shell::MenuCommand command)
{
    gate().arrive(shell::CommandGate::Arrival::menuCommand, [this, command] {
        commands_->run(command);
        if (command == shell::MenuCommand::List1)
            makeFirstRowCurrent();
    });
}

/// The new rows have no current one; the focus, given back by the menu bar after a List from the
/// keyboard, makes the first current, but after a click on the menu bar the focus never left the
/// list, and a screen reader would hear no row. Made current here, it is told of as focused; as
/// a new row it stays unselected.
void Tmain::makeFirstRowCurrent()
{
    if (lista->hasFocus() && lista->count() > 0 && !lista->currentIndex().isValid())
        lista->selectionModel()->setCurrentIndex(lista->model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void Tmain::post(std::function<void()> onWindowThread)
{
    QMetaObject::invokeMethod(this, std::move(onWindowThread), Qt::QueuedConnection);
}

/// The toolkit runs without user input: the window manager's _NET_WM_PING is answered and
/// accessibility clients are served, while keys, clicks and the window manager's close request
/// wait in its queue. Paints are held, so that the window paints only at the command's repaints.
void Tmain::waitForCommand(const std::function<bool()>& ended)
{
    controls_->holdPaints();
    while (!ended())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    controls_->paintHeld();
}

void Tmain::Open1Click()
{
    // The dialog's outcome is not consulted: a cancelled dialog still holds the earlier choice.
    otworz_c->execute();
    if (!otworz_c->fileName().isEmpty())
        plik_t->setText(otworz_c->fileName());
}

std::filesystem::path Tmain::mailboxPath() const
{
    return nativePath(plik_t->text());
}

void Tmain::showError(std::string_view text)
{
    // The box's own loop takes input as between commands; what passes the gate waits for its end.
    showErrorBox(this, text);
}

void Tmain::commandStarts()
{
    sessionEndHold_->hold();
}

void Tmain::commandEnds()
{
    sessionEndHold_->release();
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

/// A close during a command (the session's end comes as one too: the application closes its
/// windows) waits for its end and its error box.
void Tmain::closeEvent(QCloseEvent* event)
{
    if (!gate().shut()) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    gate().arrive(shell::CommandGate::Arrival::close, [this] { close(); });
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
    resize(grownToFit(kWindowOuterSize.shrunkBy(frame)));
}

/// The size, made taller where a menu bar grown with the system's text would leave too little
/// room below it for the list.
QSize Tmain::grownToFit(QSize size) const
{
    const int needed = MainMenu1->heightForWidth(size.width()) + shell::kLista.top + shell::kLista.height;
    return QSize(size.width(), std::max(size.height(), needed));
}
