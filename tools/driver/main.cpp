// SPDX-License-Identifier: GPL-3.0-or-later
// quillmere-driver: runs the real List and Execute! commands on a headless stand-in for the
// window. Each argument is a step, run in order:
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
#include "mailbox/Errors.h"
#include "mailbox/Removal.h"
#include "mailbox/Scan.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool setChecks(HeadlessControls& controls, std::string_view list)
{
    const bool all = list == "all";
    for (auto& item : controls.items)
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
        if (index < controls.items.size())
            controls.items[index].checked = true;
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
    return true;
}

void printStatus(const HeadlessControls& controls)
{
    const auto barRepaints = std::count_if(controls.repaints.begin(), controls.repaints.end(),
                                           [](const auto& r) { return r.control == mailbox::Control::ProgressBar1; });
    std::cout << "ilosc=" << controls.ilosc << " procent=" << controls.procent << " z=" << controls.z
              << " bar=" << controls.bar << " repaints=" << barRepaints << '\n';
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
    HeadlessControls controls;
    mailbox::ScannedFile scanned; // what the last list learnt for execute, beside the table
    std::filesystem::path path;
    int status = 0;

    auto command = [&](auto&& run) {
        try {
            run();
        } catch (const std::exception& error) {
            std::cout.flush();
            std::cerr << mailbox::errorBoxText(error.what()) << '\n';
            status = 1;
        }
    };

    for (const std::string_view step : steps) {
        if (step.starts_with("path=")) {
            path = pathOf(step.substr(5));
        } else if (step == "list") {
            command([&] { scanned = mailbox::scan(path, controls, mailbox::wiadomosci); });
        } else if (step == "execute") {
            command([&] { mailbox::removeAttachments(path, controls, mailbox::wiadomosci, scanned); });
        } else if (step.starts_with("check=")) {
            if (!setChecks(controls, step.substr(6))) {
                std::cerr << "malformed check list: " << step << '\n';
                return 2;
            }
        } else if (step == "items") {
            for (const auto& item : controls.items)
                std::cout << item.text << '\n';
        } else if (step == "status") {
            printStatus(controls);
        } else {
            std::cerr << "unknown step: " << step << '\n';
            return 2;
        }
    }
    return status;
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
