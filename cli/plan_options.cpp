/*
 * Turns the values of --win, --minimize and --use into a question for the planner, and words the
 * reasons for refusing one. readPlanOption() takes one option at a time and adds it to a
 * PlanChoices that the caller keeps; planQuestion() then joins the choices with the set-up of an
 * address. All options must be read before that step, because a type without a maximum gets a
 * share that depends on every other type given. Refusals travel as values: a text from the
 * readers, or checkQuestion()'s PlanProblem, which problemText() puts into words.
 */
#include "cli/plan_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "cli/numbers.h"
#include "simbridge/page_query.h"

namespace tavrel::cli {

namespace {

constexpr std::int32_t kMostCount = std::numeric_limits<std::int32_t>::max();

// The type of a unit code the attacker may send, in any letter case; 0 for none.
int sendableType(std::string_view code) {
    for (int t = 1; t <= kTypeCount; ++t) {
        const std::string_view known = unitCode[t];
        if (!attackerMaySend(t) || known.size() != code.size())
            continue;
        // The length test above must come first: this form of std::equal reads as many characters
        // from code as known has. Only the typed letter is raised to upper case, by hand and so
        // whatever the locale.
        if (std::equal(known.begin(), known.end(), code.begin(), [](char a, char b) {
                return a == (b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : b);
            }))
            return t;
    }
    return 0;
}

std::string sendableCodes() {
    std::string codes;
    for (int t = 1; t <= kTypeCount; ++t) {
        if (!attackerMaySend(t))
            continue;
        if (!codes.empty())
            codes += ' ';
        codes += unitCode[t];
    }
    return codes;
}

// One item of --use: CODE, CODE=MAX or CODE=MIN:MAX.
std::optional<std::string> readUnit(std::string_view item, PlanChoices& choices) {
    // Without '=' find() gives npos, and substr() then takes the whole item as the code.
    const std::size_t eq = item.find('=');
    const std::string_view code = item.substr(0, eq);
    PlanUnit unit;
    unit.type = sendableType(code);
    if (unit.type == 0)
        return "--use: '" + std::string(code) +
               "' is not a unit type the attacker may send; those are " + sendableCodes();
    // Stays only for a bare CODE. Given counts start at 0, so none of them can be mistaken for the
    // -1 of kNoMost.
    unit.most = kNoMost;
    if (eq != std::string_view::npos) {
        const std::string_view counts = item.substr(eq + 1);
        const std::size_t colon = counts.find(':');
        // A single number is the most, with a least of 0: CODE=5 allows 0 to 5, CODE=2:5 allows 2
        // to 5.
        const auto most = parseNumber<std::int32_t>(
            colon == std::string_view::npos ? counts : counts.substr(colon + 1), 0, kMostCount);
        const auto least = colon == std::string_view::npos
                               ? std::optional<std::int32_t>(0)
                               : parseNumber<std::int32_t>(counts.substr(0, colon), 0, kMostCount);
        if (!most || !least)
            return "--use: '" + std::string(item) +
                   "' wants CODE, CODE=MAX or CODE=MIN:MAX with whole numbers from 0 to " +
                   std::to_string(kMostCount);
        if (*least > *most)
            return "--use: " + std::string(item) + ": the least (" + std::to_string(*least) +
                   ") is above the most (" + std::to_string(*most) + ")";
        unit.least = *least;
        unit.most = *most;
    }
    // The units of earlier --use options are in the list too, so a type is refused when repeated
    // within one list or across several. Comparing types rather than texts also catches a code
    // repeated in another letter case.
    for (const PlanUnit& given : choices.units)
        if (given.type == unit.type)
            return "--use gives " + std::string(unitCode[unit.type]) + " twice";
    choices.units.push_back(unit);
    return std::nullopt;
}

}  // namespace

bool isPlanOption(std::string_view name) {
    return name == "--win" || name == "--minimize" || name == "--use";
}

// Any name but --minimize and --win is read as --use, so callers ask isPlanOption() first. A
// second --win or --minimize replaces the first, while a second --use adds to the list.
std::optional<std::string> readPlanOption(std::string_view name, std::string_view value,
                                          PlanChoices& choices) {
    if (name == "--minimize") {
        if (value == "cost")
            choices.objective = PlanObjective::Cost;
        else if (value == "loss")
            choices.objective = PlanObjective::Loss;
        else
            return "--minimize wants cost or loss, not '" + std::string(value) + "'";
        return std::nullopt;
    }
    if (name == "--win") {
        double percent = 0;
        // The end must be the end of the value, or "90%" would pass as 90. The range test is
        // written as a negation because from_chars() also reads "nan", for which every comparison
        // is false.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), percent);
        if (value.empty() || ec != std::errc{} || end != value.data() + value.size() ||
            !(percent > 0 && percent < 100))
            return "--win wants a chance in per cent above 0 and below 100, not '" +
                   std::string(value) + "'";
        choices.winPercent = percent;
        return std::nullopt;
    }
    for (std::size_t start = 0;;) {
        const std::size_t comma = value.find(',', start);
        // For the last item comma is npos, and the huge count makes substr() take the rest. A
        // trailing comma leaves start at the value's end, which gives an empty item and is refused
        // like the one in "A,,B".
        const std::string_view item = value.substr(start, comma - start);
        if (item.empty())
            return "--use wants CODE[=MAX|=MIN:MAX] items separated by commas, not '" +
                   std::string(value) + "'";
        // Items before a faulty one have already been added to choices, so choices should not be
        // used after a problem.
        if (auto problem = readUnit(item, choices))
            return problem;
        if (comma == std::string_view::npos)
            return std::nullopt;
        start = comma + 1;
    }
}

PlanReading planQuestion(const PlanChoices& choices, std::string_view address, std::uint64_t seed,
                         unsigned threads) {
    PlanReading reading;
    PlanQuestion& q = reading.question;
    q.setup = setupFromAddress(address);
    // Cleared before unitTotal() below, so that the room is what the defender alone leaves. The
    // attacker's other settings from the address stay.
    q.setup.attackerCounts = {};
    q.units = choices.units;
    q.winPercent = choices.winPercent.value_or(q.winPercent);
    q.objective = choices.objective.value_or(q.objective);
    q.seed = seed;
    q.threads = threads;

    // In 64 bits, since several maxima near kMostCount would overflow 32; the room may also fall
    // below zero.
    std::int64_t room = kMaxRequestUnits - unitTotal(q.setup);
    std::int64_t unbounded = 0;
    for (const PlanUnit& unit : q.units) {
        if (unit.most == kNoMost)
            ++unbounded;
        else
            room -= unit.most;
    }
    // The divisor cannot be 0 here, as each type without a maximum was counted above. The division
    // drops the remainder: a room of 601 for two such types gives 300 each. A negative room
    // becomes a maximum of 0.
    for (PlanUnit& unit : q.units)
        if (unit.most == kNoMost)
            unit.most = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(room / unbounded, 0, kMostCount));
    // Where the defender and the given maxima leave no room, checkQuestion() finds them over the
    // limit.
    reading.problem = checkQuestion(q);
    return reading;
}

std::string problemText(const PlanProblem& problem) {
    // Worked out for every fault, even those that concern no type, so a type outside the table is
    // written as a number instead of indexing past it.
    const std::string code = problem.type >= 1 && problem.type <= kTypeCount
                                 ? std::string(unitCode[problem.type])
                                 : std::to_string(problem.type);
    switch (problem.fault) {
        case PlanFault::None:
            return {};
        case PlanFault::NoUnits:
            return "--plan needs --use CODE[=MAX|=MIN:MAX],...: no unit type given";
        case PlanFault::NotSendable:
            return "--use: " + code + " is not a unit type the attacker may send";
        case PlanFault::Repeated:
            return "--use gives " + code + " twice";
        case PlanFault::LeastAboveMost:
            return "--use: the least of " + code + " is above its most";
        case PlanFault::ChanceOutside:
            return "--win wants a chance in per cent above 0 and below 100";
        case PlanFault::OverUnitLimit:
            return "the defender and the most of every type given hold " +
                   std::to_string(problem.units) + " units, more than the " +
                   std::to_string(kMaxRequestUnits) + " a battle may";
        case PlanFault::NoRecheck:
            return "the answer needs a re-check of at least one battle";
    }
    // The switch has no default, so a compiler can warn of a new fault that lacks a case; this
    // line serves values outside the enumeration.
    return {};
}

}  // namespace tavrel::cli
