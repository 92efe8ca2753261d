// SPDX-License-Identifier: GPL-3.0-or-later
// The gate that every late action passes: at once between commands; held while one runs, then
// run in order; nothing after a close or the session's end.

#include "common/CommandGate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Arrival = shell::CommandGate::Arrival;

struct GateCase {
    const char* name;
    std::vector<Arrival> arrivals; ///< while a command runs, action i logging i
    std::string ranAfter;          ///< the actions that ran after the command, in order
};

std::ostream& operator<<(std::ostream& out, const GateCase& row)
{
    return out << row.name;
}

const GateCase kGateCases[] = {
    {"EachKindIsHeldAndRunsInOrder",
     {Arrival::menuCommand, Arrival::popupCommand, Arrival::listAction, Arrival::close},
     "0123"},
    {"NothingRunsAfterAClose",
     {Arrival::popupCommand, Arrival::close, Arrival::menuCommand, Arrival::listAction},
     "01"},
    {"NothingRunsAfterTheSessionsEnd", {Arrival::sessionEnd, Arrival::close, Arrival::popupCommand}, "0"},
    {"NothingArrived", {}, ""},
};

class GateArrivals : public ::testing::TestWithParam<GateCase> {};

TEST_P(GateArrivals, DuringACommand)
{
    shell::CommandGate gate;
    std::string ran;
    {
        const shell::CommandGate::Shut command(gate);
        EXPECT_TRUE(gate.shut());
        for (std::size_t i = 0; i < GetParam().arrivals.size(); ++i)
            EXPECT_FALSE(gate.arrive(GetParam().arrivals[i], [&ran, i] { ran += std::to_string(i); }));
        EXPECT_EQ(ran, "");
    }
    EXPECT_FALSE(gate.shut());
    EXPECT_EQ(ran, GetParam().ranAfter);
}

INSTANTIATE_TEST_SUITE_P(CommandGate, GateArrivals, ::testing::ValuesIn(kGateCases),
                         [](const testing::TestParamInfo<GateCase>& row) { return std::string(row.param.name); });

TEST(CommandGate, BetweenCommandsEveryActionRunsAtOnce)
{
    shell::CommandGate gate;
    for (const Arrival arrival :
         {Arrival::menuCommand, Arrival::popupCommand, Arrival::listAction, Arrival::close, Arrival::sessionEnd}) {
        bool ran = false;
        EXPECT_TRUE(gate.arrive(arrival, [&ran] { ran = true; }));
        EXPECT_TRUE(ran);
    }
}

// A held menu command that starts a command of its own: what was held behind it waits for that
// command's end too, and runs before what arrived during it.
TEST(CommandGate, AHeldCommandKeepsTheRestHeldAheadOfLaterArrivals)
{
    shell::CommandGate gate;
    std::string ran;
    std::optional<shell::CommandGate::Shut> command(std::in_place, gate);
    gate.arrive(Arrival::menuCommand, [&] {
        const shell::CommandGate::Shut second(gate);
        ran += "second command;";
        gate.arrive(Arrival::popupCommand, [&] { ran += "during the second;"; });
        EXPECT_EQ(ran, "second command;");
    });
    gate.arrive(Arrival::listAction, [&] { ran += "held before the second;"; });
    command.reset();
    EXPECT_EQ(ran, "second command;held before the second;during the second;");
    EXPECT_FALSE(gate.shut());
}

// A close held during a command that a held command ran after still drops what comes after it.
TEST(CommandGate, ACloseHeldBehindACommandStillDropsWhatFollows)
{
    shell::CommandGate gate;
    std::string ran;
    std::optional<shell::CommandGate::Shut> command(std::in_place, gate);
    gate.arrive(Arrival::menuCommand, [&] {
        const shell::CommandGate::Shut second(gate);
        gate.arrive(Arrival::popupCommand, [&] { ran += "dropped;"; });
    });
    gate.arrive(Arrival::close, [&] { ran += "close;"; });
    command.reset();
    EXPECT_EQ(ran, "close;");
}

} // namespace
