// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "Dpi.h"
#include "ErrorBox.h"
#include "Label.h"
#include "WaitWithoutInput.h"
#include "WideText.h"
#include "WindowControls.h"
#include "WindowMessages.h"
#include "common/InitialDirectory.h"
#include "common/Layout.h"
#include "common/Menus.h"
#include "mailbox/commands/Wiadomosc.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <windowsx.h>

namespace {

constexpr wchar_t kClassName[] = L"Tmain";
/// What Windows shows for the window while it refuses to let the session end.
constexpr wchar_t kShutdownBlockReason[] = L"Quillmere is rewriting the mailbox";

// Each menu's identifiers follow its items' order from the menu's first one.
WORD commandId(shell::MenuCommand command)
{
    return static_cast<WORD>(Open1 + static_cast<int>(command));
}

WORD commandId(shell::SelectionCommand command)
{
    return static_cast<WORD>(Selectall2 + static_cast<int>(command));
}

template <class Command, std::size_t size>
OwnedMenu menuOf(const std::array<shell::MenuItem<Command>, size>& items, bool popup)
{
    OwnedMenu menu(popup ? CreatePopupMenu() : CreateMenu());
    for (const shell::MenuItem<Command>& item : items)
        AppendMenuW(menu.get(), MF_STRING, commandId(item.command), wideFromUtf8(item.caption).c_str());
    return menu;
}

bool hasTrueTypeFace(const wchar_t* face)
{
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(
        screen, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM answer) -> int {
            if (type & TRUETYPE_FONTTYPE)
                *reinterpret_cast<bool*>(answer) = true;
            return 1;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

/// "MS Sans Serif" is a bitmap face of three sizes, which grows in steps with the DPI and lacks
/// letters of the 8-bit texts; "Microsoft Sans Serif" is its TrueType twin, of the same metrics.
/// Wine lacks it and has Tahoma, of about the same width.
const wchar_t* windowFace()
{
    static const wchar_t* const face = [] {
        for (const wchar_t* candidate : {L"Microsoft Sans Serif", L"Tahoma"}) {
            if (hasTrueTypeFace(candidate))
                return candidate;
        }
        return L"MS Sans Serif";
    }();
    return face;
}

/// `pixels` is the height at 96 DPI.
OwnedFont windowFont(int pixels, UINT dpi)
{
    return OwnedFont(CreateFontW(-scaled(pixels, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                 windowFace()));
}

// Windows' message text is 9 points (12 pixels at 96 DPI) by default, Wine's 8; "Make text
// bigger" and larger system fonts make it larger.
constexpr int kDefaultMessagePixels = 12;

/// How much larger than the default the user made the system's text; 1 at the default sizes.
double textScale()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0, USER_DEFAULT_SCREEN_DPI))
        return 1;
    return std::max(1.0, std::abs(metrics.lfMessageFont.lfHeight) / static_cast<double>(kDefaultMessagePixels));
}

/// The outer height at that DPI that leaves room for the list below a menu bar grown with the
/// system's text, or the layout's height where that is more.
int outerHeight(UINT dpi)
{
    RECT needed{0, 0, scaled(shell::kLista.left + shell::kLista.width, dpi),
                scaled(shell::kLista.top + shell::kLista.height, dpi)};
    AdjustWindowRectExForDpi(&needed, WS_OVERLAPPEDWINDOW, TRUE, 0, dpi);
    return std::max(scaled(shell::kWindowFrame.height, dpi), static_cast<int>(needed.bottom - needed.top));
}

void place(HWND control, const RECT& box)
{
    SetWindowPos(control, nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void placeAt(HWND control, const RECT& box)
{
    SetWindowPos(control, nullptr, box.left, box.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

Tmain::Tmain() : otworz_c(shell::initialDirectory()) {}

Tmain::~Tmain() = default;

bool Tmain::create(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExW(instance, kClassName, &windowClass)) {
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kClassName;
        windowClass.hIcon =
            static_cast<HICON>(LoadImageW(instance, L"IDI_ICON1", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                          GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
        windowClass.hIconSm =
            static_cast<HICON>(LoadImageW(instance, L"IDI_ICON1", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                          GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        if (!RegisterClassExW(&windowClass))
            return false;
    }
    OwnedMenu bar = menuOf(shell::kMainMenu1, false);
    PopupMenu1 = menuOf(shell::kPopupMenu1, true);
    const UINT dpi = GetDpiForSystem();
    const RECT frame = scaled(shell::kWindowFrame, dpi);
    if (!CreateWindowExW(0, kClassName, L"Quillmere", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frame.left, frame.top,
                         frame.right - frame.left, outerHeight(dpi), nullptr, bar.get(), instance, this))
        return false;
    MainMenu1 = bar.release();
    return true;
}

LRESULT Tmain::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    using Arrival = shell::CommandGate::Arrival;
    switch (message) {
    case WM_CREATE:
        onCreate();
        return 0;
    case WM_COMMAND:
        if (lParam == 0)
            onCommand(LOWORD(wParam));
        return 0;
    case WM_CONTEXTMENU:
        arrive(Arrival::popupCommand,
               [this, wParam, lParam] { onContextMenu(reinterpret_cast<HWND>(wParam), lParam); });
        return 0;
    case WM_SYSCOMMAND:
        // The window menu's commands wait for a command's end as the menu bar's do; its close
        // comes back as WM_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            return DefWindowProcW(window_, message, wParam, lParam);
        arrive(Arrival::menuCommand,
               [this, wParam, lParam] { DefWindowProcW(window_, WM_SYSCOMMAND, wParam, lParam); });
        return 0;
    case WM_CLOSE:
        arrive(Arrival::close, [this] { DestroyWindow(window_); });
        return 0;
    case WM_QUERYENDSESSION:
        // Ending the session now would stop Execute! halfway through rewriting the mailbox.
        return commands_->running() ? FALSE : TRUE;
    case WM_ENDSESSION:
        if (wParam)
            onEndSession();
        return 0;
    case kRunPostedCalls:
        posted_.runNext();
        return 0;
    case kListAction:
        // Only the list sends it, on this thread; from elsewhere its parameter means nothing.
        if (!InSendMessage())
            arrive(Arrival::listAction, std::move(*reinterpret_cast<std::function<void()>*>(lParam)));
        return 0;
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(lista.itemHeight());
        return TRUE;
    case WM_DRAWITEM:
        lista.draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            focused_ = GetFocus();
        return 0;
    case WM_SETFOCUS:
        onSetFocus();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

/// Every action that may come while List or Execute! runs passes the commands' gate: it runs at
/// once between commands, and after the command's end (and its error box) otherwise.
void Tmain::arrive(shell::CommandGate::Arrival arrival, std::function<void()> action)
{
    commands_->gate().arrive(arrival, std::move(action));
}

/// The session ends, the user having overruled the window's no, and the system ends the program
/// once this returns: a command's work is let finish first, as far as the system waits, so that
/// the mailbox is replaced or left as it was rather than cut off mid-way.
void Tmain::onEndSession()
{
    const bool ended =
        commands_->gate().arrive(shell::CommandGate::Arrival::sessionEnd, [this] { DestroyWindow(window_); });
    if (!ended && workEnded_)
        waitWithoutInput(*workEnded_);
}

/// Creates the controls in the order the window declares them, which is also their tab order.
void Tmain::onCreate()
{
    dpi_ = GetDpiForWindow(window_);
    textScale_ = textScale();
    font_ = windowFont(shell::kFontPixels, dpi_);
    listFont_ = windowFont(listPixels(shell::kFontPixels), dpi_);
    plik_t = child(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, plik_t_id);
    plik_tEditLabel = child(WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, 0, plik_tEditLabel_id);
    // Extended selection, which the list box takes only at its creation: click, Shift-click and
    // Ctrl-click select, and the popup menu's commands work on the selection.
    lista.attach(child(WC_LISTBOXW, L"",
                       WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_NOTIFY |
                           LBS_NOINTEGRALHEIGHT,
                       WS_EX_CLIENTEDGE, lista_id));
    ProgressBar1 = child(PROGRESS_CLASSW, L"", 0, 0, ProgressBar1_id);
    SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, 100);
    SendMessageW(ProgressBar1, PBM_SETPOS, 0, 0);
    ilosc = child(WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, 0, ilosc_id);
    procent = child(WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, 0, procent_id);
    z = child(WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, 0, z_id);
    setLabelText(plik_tEditLabel, L"Filename of the mailbox");
    layOut();
    controls_ = std::make_unique<WindowControls>(lista, ProgressBar1, ilosc, procent, z);
    commands_ = std::make_unique<shell::MenuCommands>(static_cast<shell::CommandWindow&>(*this), *controls_,
                                                      mailbox::wiadomosci, shell::CommandThread::Where::ownThread);
    focused_ = plik_t;
}

HWND Tmain::child(const wchar_t* className, const wchar_t* text, DWORD style, DWORD extendedStyle, ControlId id)
{
    HWND control = CreateWindowExW(extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE)), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return control;
}

/// Places and sizes every control at the window's DPI; the labels fit their texts in its font.
void Tmain::layOut()
{
    lista.setItemHeight(scaled(listPixels(shell::kItemHeight), dpi_));
    for (HWND label : {plik_tEditLabel, ilosc, procent, z}) {
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        setLabelText(label, windowText(label));
    }
    for (HWND control : {plik_t, ProgressBar1})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    SendMessageW(lista.handle(), WM_SETFONT, reinterpret_cast<WPARAM>(listFont_.get()), TRUE);
    place(plik_t, scaled(shell::kPlik_t, dpi_));
    place(lista.handle(), scaled(shell::kLista, dpi_));
    place(ProgressBar1, scaled(shell::kProgressBar1, dpi_));
    placeAt(ilosc, scaled(shell::kIlosc, dpi_));
    placeAt(procent, scaled(shell::kProcent, dpi_));
    placeAt(z, scaled(shell::kZ, dpi_));
    // The label's top, not its bottom, is the layout's: a font taller than the layout's own
    // height for it would otherwise push the label above the window's edge.
    placeAt(plik_tEditLabel, scaled(shell::kPlik_tEditLabel, dpi_));
}

void Tmain::onDpiChanged(UINT dpi, const RECT& suggested)
{
    dpi_ = dpi;
    OwnedFont previous = std::move(font_);
    OwnedFont previousListFont = std::move(listFont_);
    font_ = windowFont(shell::kFontPixels, dpi_);
    listFont_ = windowFont(listPixels(shell::kFontPixels), dpi_);
    layOut();
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

/// The list's text grows with the system's text; pixels at 96 DPI.
int Tmain::listPixels(int pixels) const
{
    return static_cast<int>(std::lround(pixels * textScale_));
}

void Tmain::onSetFocus()
{
    SetFocus(focused_ && IsChild(window_, focused_) ? focused_ : plik_t);
}

void Tmain::onCommand(WORD command)
{
    if (command >= Open1 && command <= Execute1) {
        commands_->run(static_cast<shell::MenuCommand>(command - Open1));
    } else if (command >= Selectall2 && command <= Invertchecks1) {
        arrive(shell::CommandGate::Arrival::popupCommand,
               [this, command] { runSelectionCommand(static_cast<shell::SelectionCommand>(command - Selectall2)); });
    }
}

void Tmain::Open1Click()
{
    // The dialog's outcome is not consulted: a cancelled dialog still holds the earlier choice.
    otworz_c.execute(window_);
    if (!otworz_c.fileName().empty())
        SetWindowTextW(plik_t, otworz_c.fileName().c_str());
}

std::filesystem::path Tmain::mailboxPath() const
{
    return windowText(plik_t);
}

void Tmain::showError(std::string_view text)
{
    showErrorBox(window_, text);
}

void Tmain::post(std::function<void()> onWindowThread)
{
    posted_.post(window_, kRunPostedCalls, std::move(onWindowThread));
}

void Tmain::waitForCommand(const std::function<bool()>& ended)
{
    workEnded_ = &ended;
    waitWithoutInput(ended);
    workEnded_ = nullptr;
}

/// Windows is told why the session may not end while List or Execute! runs.
void Tmain::commandStarts()
{
    ShutdownBlockReasonCreate(window_, kShutdownBlockReason);
}

void Tmain::commandEnds()
{
    ShutdownBlockReasonDestroy(window_);
    if (controls_->showNewRows())
        lista.announceFocus();
}

void Tmain::runSelectionCommand(shell::SelectionCommand command)
{
    ListMarks marks(lista);
    shell::run(command, marks);
}

/// A right click on the list opens the popup menu where it was made; Shift+F10 and the menu
/// key open it at the current row.
void Tmain::onContextMenu(HWND from, LPARAM at)
{
    if (from != lista.handle())
        return;
    POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {
        RECT row{};
        const auto current = SendMessageW(from, LB_GETCARETINDEX, 0, 0);
        if (current < 0 ||
            SendMessageW(from, LB_GETITEMRECT, static_cast<WPARAM>(current), reinterpret_cast<LPARAM>(&row)) == LB_ERR)
            row = RECT{};
        point = POINT{row.left, row.bottom};
        ClientToScreen(from, &point);
    }
    const auto command = static_cast<WORD>(
        TrackPopupMenu(PopupMenu1.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, point.x,
                       point.y, 0, window_, nullptr));
    onCommand(command);
}
