// SPDX-License-Identifier: GPL-3.0-or-later
// quillmere-driver: the windows' List and Execute! commands, run headless, printing what the
// window shows. Each argument is a step, run in order:
//   path=TEXT     set the path edit's text
//   list          the List command
//   execute       the Execute! command
//   check=LIST    check marks: all, none, or item indices separated by commas
//   items         print every item's text and LF
//   status        print the labels, the bar's position and the number of bar repaints
// A failing command prints the error box's text on stderr and the steps go on.
// Exit status: 1 when a command failed, 2 for an unknown step, 0 otherwise.
// Output is bytes as they are: item texts as the mailbox holds them, error texts and paths in
// UTF-8 on Windows (where the arguments arrive as UTF-16), the platform's bytes elsewhere.

#include "HeadlessControls.h"
#include "common/FileSizeSignal.h"
#include "common/MenuCommands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

/// The window without a window: the path edit is what the last path= step named, the controls
/// are headless, and the error box prints its text on stderr. The commands run on the one
/// thread, where a trace of the process sees each of their calls.
class PrintingWindow : public shell::CommandWindow {
public:
    void setPath(std::filesystem::path path) { path_ = std::move(path); }
    void run(shell::MenuCommand command) { commands_.run(command); }
    bool setChecks(std::string_view list);
    void printItems() const;
    void printStatus() const;
    bool failed() const { return failed_; }

private:
    /// No dialog: the path comes from path= steps alone.
    void Open1Click() override {}
    std::filesystem::path mailboxPath() const override { return path_; }
    void showError(std::string_view text) override;
    void post(std::function<void()> onWindowThread) override { onWindowThread(); }
    /// The command ran on this thread: it has ended.
    void waitForCommand(const std::function<bool()>&) override {}

    HeadlessControls controls_;
    std::filesystem::path path_;
    shell::MenuCommands commands_{*this, controls_, mailbox::wiadomosci, shell::CommandThread::Where::callersThread};
    bool failed_ = false;
};

bool PrintingWindow::setChecks(std::string_view list)
{
    const bool all = list == "all";
    for (auto& item : controls_.items)
        item.checked = all;
    if (all || list == "none")
        return true;
    while (!list.empty()) {
        const std::size_t comma = std::min(list.find(','), list.size());
        const std::string_view number = list.substr(0, comma);
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
        if (error != std::errc() || end != number.data() + number.size())
            return false;
        if (index < controls_.items.size())
            controls_.items[index].checked = true;
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
    return true;
}

void PrintingWindow::printItems() const
{
    for (const auto& item : controls_.items)
        std::cout << item.text << '\n';
}

void PrintingWindow::printStatus() const
{
    const auto barRepaints = std::count_if(controls_.repaints.begin(), controls_.repaints.end(),
                                           [](const auto& r) { return r.control == mailbox::Control::ProgressBar1; });
    std::cout << "ilosc=" << controls_.ilosc << " procent=" << controls_.procent << " z=" << controls_.z
              << " bar=" << controls_.bar << " repaints=" << barRepaints << '\n';
}

void PrintingWindow::showError(std::string_view text)
{
    std::cout.flush();
    std::cerr << text << '\n';
    failed_ = true;
}

/// The path a path= step names: UTF-8 on Windows, the platform's bytes elsewhere.
std::filesystem::path pathOf(std::string_view text)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(std::string(text));
#endif
}

int runSteps(const std::vector<std::string>& steps)
{
    PrintingWindow window;
    for (const std::string_view step : steps) {
        if (step.starts_with("path=")) {
            window.setPath(pathOf(step.substr(5)));
        } else if (step == "list") {
            window.run(shell::MenuCommand::List1);
        } else if (step == "execute") {
            window.run(shell::MenuCommand::Execute1);
        } else if (step.starts_with("check=")) {
            if (!window.setChecks(step.substr(6))) {
                std::cerr << "malformed check list: " << step << '\n';
                return 2;
            }
        } else if (step == "items") {
            window.printItems();
        } else if (step == "status") {
            window.printStatus();
        } else {
            std::cerr << "unknown step: " << step << '\n';
            return 2;
        }
    }
    return window.failed() ? 1 : 0;
}

} // namespace

#ifdef _WIN32
// The wide command line, so that a path is not squeezed through the ANSI code page.
int wmain(int argc, wchar_t** argv)
{
    // No CR is added before LF: the output is compared byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> steps;
    for (int i = 1; i < argc; ++i) {
        const std::u8string utf8 = std::filesystem::path(argv[i]).u8string();
        steps.emplace_back(utf8.begin(), utf8.end());
    }
    return runSteps(steps);
}
#else
int main(int argc, char** argv)
{
    shell::ignoreFileSizeSignal();
    return runSteps(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
