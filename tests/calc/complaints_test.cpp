/*
 * Checks which input faults of a calculator side and of an arrival time are reported, with which
 * field, part and wording, and that flight times are withheld while a fault stands. The
 * parameterised side tests start from one valid side, spoil a single field and compare the full
 * complaint list; the arrival tests pass three texts straight in. Two plain tests cover what a
 * single spoiled field cannot: the times of the untouched side and the order of several faults.
 * The rows share no state, since each builds its own inputs.
 */
#include "calc/complaints.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/naming.h"

namespace tavrel::calc {

// GoogleTest finds this printer by the argument's namespace, so it stands beside Complaint and
// outside the unnamed namespace below. The field is printed as its enum number.
void PrintTo(const Complaint& c, std::ostream* os) {
    *os << "{input " << static_cast<int>(c.input) << ", part " << c.part << ", " << c.text << "}";
}

namespace {

using fixtures::ByName;

// Shuttles only, levels 12/7/8, full speed, the same place: a flight of 00:02:50.
SideInputs validSide() {
    SideInputs in;
    // The braces give distance, percentage, drive levels and ticked types in that order. The types
    // start out all unticked, and the next line ticks index 0, which is type 1.
    in.flight = {{"0", "0", "0"}, "100", {"12", "7", "8"}, {}};
    in.flight.ticked[0] = true;
    // Start and finish agree with the zero distance. A row that changes only one of them, such as
    // HexadecimalStart, leaves the three out of step, and that alone brings no complaint.
    in.start = {"1", "1", "1"};
    in.finish = {"1", "1", "1"};
    return in;
}

// One field of a valid side set to a text, and what the player is told about it.
struct SideCase {
    const char* name;
    Input input;
    // Index 0 to 2 within a three-part field. Speed and unit types have no parts and use 0, which
    // is also the part their complaints carry.
    int part;
    std::string text;  // for unit types: "" unticks every type
    // Empty when the text is acceptable, in which case the test also demands real flight times.
    std::vector<Complaint> expected;
};

// Prints the row's name alone, which is enough to find the row in a failure message.
void PrintTo(const SideCase& c, std::ostream* os) {
    *os << c.name;
}

class SideComplaints : public ::testing::TestWithParam<SideCase> {};

// Puts the row's text into the one field it names, then asks both sideComplaints() and
// sideFlightTime() about the same inputs, so that the two cannot disagree on what is wrong.
TEST_P(SideComplaints, NameTheFieldAndTheFault) {
    const SideCase& row = GetParam();
    SideInputs in = validSide();
    const auto k = static_cast<std::size_t>(row.part);
    switch (row.input) {
        case Input::driveLevel:
            in.flight.drive[k] = row.text;
            break;
        case Input::speed:
            in.flight.percent = row.text;
            break;
        case Input::start:
            in.start[k] = row.text;
            break;
        case Input::distance:
            in.flight.distance[k] = row.text;
            break;
        case Input::finish:
            in.finish[k] = row.text;
            break;
        case Input::unitTypes:
            // The row's text plays no part here; clearing the whole array is the fault itself.
            in.flight.ticked = {};
            break;
        case Input::arrival:
            // An arrival belongs to ArrivalComplaints below. A row that names it stops here rather
            // than passing with an unchanged side.
            FAIL() << "not a side input";
    }
    // Compares the whole list, so an extra complaint or a different order fails as well as a wrong
    // text.
    EXPECT_EQ(sideComplaints(in), row.expected);
    // Times come only from inputs that are all valid.
    const FlightOutcome outcome = sideFlightTime(in);
    EXPECT_EQ(outcome.complaints, row.expected);
    // A bad start or finish must blank the times too, although in.flight holds neither of them.
    // For a valid row the texts must equal what computeFlightTime() gives for the same flight
    // inputs.
    EXPECT_EQ(outcome.texts, row.expected.empty() ? computeFlightTime(in.flight) : kNoTimes);
}

// The rows sit on both sides of each limit. Speed refuses 0 and 101 and takes 1 and "$64", which
// is 100. Distance takes -2147483648 and refuses -2147483649, while a finish of 2147483648 passes.
INSTANTIATE_TEST_SUITE_P(
    Fields, SideComplaints,
    ::testing::Values(
        SideCase{"EmptyDriveLevel",
                 Input::driveLevel,
                 0,
                 "",
                 {{Input::driveLevel, 0, "БД: введите целое число"}}},
        SideCase{"SpacesOnly",
                 Input::driveLevel,
                 2,
                 "  ",
                 {{Input::driveLevel, 2, "ППД: введите целое число"}}},
        SideCase{"LetterInDriveLevel",
                 Input::driveLevel,
                 1,
                 "7x",
                 {{Input::driveLevel, 1, "АД: «7x» — не целое число"}}},
        SideCase{"NegativeDriveLevel",
                 Input::driveLevel,
                 2,
                 "-1",
                 {{Input::driveLevel, 2, "ППД: уровень не может быть меньше 0"}}},
        SideCase{"DriveLevelZero", Input::driveLevel, 0, "0", {}},
        SideCase{"EmptySpeed",
                 Input::speed,
                 0,
                 "",
                 {{Input::speed, 0, "Скорость: введите целое число"}}},
        SideCase{"LoneMinusSpeed",
                 Input::speed,
                 0,
                 "-",
                 {{Input::speed, 0, "Скорость: «-» — не целое число"}}},
        SideCase{"NegativeSpeed",
                 Input::speed,
                 0,
                 "-50",
                 {{Input::speed, 0, "Скорость: введите число от 1 до 100"}}},
        SideCase{"ZeroSpeed",
                 Input::speed,
                 0,
                 "0",
                 {{Input::speed, 0, "Скорость: введите число от 1 до 100"}}},
        SideCase{"SpeedAbove100",
                 Input::speed,
                 0,
                 "101",
                 {{Input::speed, 0, "Скорость: введите число от 1 до 100"}}},
        SideCase{"LowestSpeed", Input::speed, 0, "1", {}},
        SideCase{"HexadecimalSpeed", Input::speed, 0, "$64", {}},
        SideCase{
            "EmptyStart", Input::start, 1, "", {{Input::start, 1, "Старт: введите целое число"}}},
        SideCase{"FractionInFinish",
                 Input::finish,
                 2,
                 "2.5",
                 {{Input::finish, 2, "Финиш: «2.5» — не целое число"}}},
        SideCase{"NegativeDistance", Input::distance, 1, "-3", {}},
        SideCase{"DistanceBeyond32Bits",
                 Input::distance,
                 0,
                 "2147483649",
                 {{Input::distance, 0, "Расстояние: «2147483649» — слишком большое число"}}},
        SideCase{"DistanceBelow32Bits",
                 Input::distance,
                 0,
                 "-2147483649",
                 {{Input::distance, 0, "Расстояние: «-2147483649» — слишком маленькое число"}}},
        SideCase{"LargestMagnitude", Input::distance, 0, "-2147483648", {}},
        // start + distance, as the linkage writes it for the farthest distance there is.
        SideCase{"FinishBeyond32Bits", Input::finish, 0, "2147483648", {}},
        SideCase{"HexadecimalStart", Input::start, 0, "$A", {}},
        SideCase{"LetterInStart",
                 Input::start,
                 0,
                 "1a",
                 {{Input::start, 0, "Старт: «1a» — не целое число"}}},
        SideCase{"NothingTicked",
                 Input::unitTypes,
                 0,
                 "",
                 {{Input::unitTypes, 0, "Отметьте хотя бы один тип кораблей"}}}),
    ByName{});

// Pins the starting point of the rows above: with no fault the time is 350 x sqrt(5000 / 24000) +
// 10 = 169.8, rounded to 170 seconds, or 00:02:50.
TEST(SideComplaints, ValidSideComputes) {
    const FlightOutcome outcome = sideFlightTime(validSide());
    EXPECT_TRUE(outcome.complaints.empty());
    EXPECT_EQ(outcome.texts, (Triple{"00", "02", "50"}));
}

// Every fault is named, in the order of the side's fields, so that each one can be marked.
TEST(SideComplaints, EveryFaultInFieldOrder) {
    // The faults are set in the reverse of the expected order, so the list has to follow the
    // fields and not the order of the edits.
    SideInputs in = validSide();
    in.flight.ticked = {};
    in.finish[0] = "x";
    in.flight.percent = "0";
    in.flight.drive[1] = "";
    const std::vector<Complaint> expected{
        {Input::driveLevel, 1, "АД: введите целое число"},
        {Input::speed, 0, "Скорость: введите число от 1 до 100"},
        {Input::finish, 0, "Финиш: «x» — не целое число"},
        {Input::unitTypes, 0, "Отметьте хотя бы один тип кораблей"}};
    EXPECT_EQ(sideComplaints(in), expected);
}

// An arrival and what is said about it.
struct ArrivalCase {
    const char* name;
    Triple arrival;
    // One complaint for each bad part, in part order; empty for a usable time.
    std::vector<Complaint> expected;
};

void PrintTo(const ArrivalCase& c, std::ostream* os) {
    *os << c.name;
}

class ArrivalComplaints : public ::testing::TestWithParam<ArrivalCase> {};

// The three texts are judged without a side or a flight time, so an arrival can be refused while
// the flight inputs are fine.
TEST_P(ArrivalComplaints, NameThePartAndItsRange) {
    EXPECT_EQ(arrivalComplaints(GetParam().arrival), GetParam().expected);
}

// Each part has its own upper limit: hour 23 and minute 59 pass, 24 and 60 do not. Blanks, leading
// zeros and "$" hexadecimal are read as numbers, and TwoFaults shows that the first bad part does
// not hide a later one.
INSTANTIATE_TEST_SUITE_P(
    Parts, ArrivalComplaints,
    ::testing::Values(ArrivalCase{"LastSecondOfTheDay", {"23", "59", "59"}, {}},
                      ArrivalCase{"LeadingZerosAndBlanks", {" 08", "07", "$10"}, {}},
                      ArrivalCase{"Hour24",
                                  {"24", "0", "0"},
                                  {{Input::arrival, 0, "Время прилёта: часы — от 0 до 23"}}},
                      ArrivalCase{"Minute60",
                                  {"12", "60", "0"},
                                  {{Input::arrival, 1, "Время прилёта: минуты — от 0 до 59"}}},
                      ArrivalCase{"NegativeSecond",
                                  {"12", "0", "-1"},
                                  {{Input::arrival, 2, "Время прилёта: секунды — от 0 до 59"}}},
                      ArrivalCase{"EmptyMinute",
                                  {"12", "", "0"},
                                  {{Input::arrival, 1, "Время прилёта: введите целое число"}}},
                      ArrivalCase{"TwoFaults",
                                  {"x", "0", "75"},
                                  {{Input::arrival, 0, "Время прилёта: «x» — не целое число"},
                                   {Input::arrival, 2, "Время прилёта: секунды — от 0 до 59"}}}),
    ByName{});

}  // namespace
}  // namespace tavrel::calc
