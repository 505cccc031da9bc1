/*
 * Reads the command line into an Options or stops at the first UsageError, and holds the usage and
 * help texts. parseOptions goes through the arguments once, checking each value as it is read, and
 * tests how the options fit together only after the loop, so their order on the command line does
 * not decide whether they conflict. The planner's options are gathered in planChoices by
 * readPlanOption. A request for help or the version waives the ADDRESS and the checks in conflict,
 * but a malformed argument is still refused. Later code relies on these checks when it uses
 * optional values without testing them.
 */
#include "cli/options.h"

#include <limits>

#include "cli/numbers.h"
#include "simbridge/precision.h"

namespace tavrel::cli {

namespace {

// The upper bound for --threads, used both for the check and in its message, so the two agree. The
// lower bound is 1; main passes on 0 when the option was not given.
constexpr unsigned kMaxThreads = 1024;

// A precision in percentage points: a plain decimal fraction from kLeastHalfWidth to
// kMostHalfWidth, digits with at most one "." among them.
std::optional<double> parsePrecision(std::string_view text) {
    // from_chars alone would take a minus sign, ".5", "5.", "inf" and "nan". Asking for a digit at
    // the front and no point at the end rules these out, so "0.5" and "5" pass this step and the
    // others do not.
    if (text.empty() || text.front() < '0' || text.front() > '9' || text.back() == '.')
        return std::nullopt;
    double value = 0;
    // The fixed format knows no exponent: for "1e1" the reading stops at the "e" and the test of
    // end below refuses the text. from_chars also ignores the locale, so the decimal separator is
    // a point everywhere.
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Text left over is an error and not ignored: "0.5%" and "0.5.1" both stop after "0.5" and are
    // refused.
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    // Both bounds are themselves allowed. The message for --until in parseOptions writes them out
    // as text, so it has to follow any change to these constants.
    if (value < kLeastHalfWidth || value > kMostHalfWidth)
        return std::nullopt;
    return value;
}

// The conflicts between the options of a command line that asks for a battle.
std::optional<UsageError> conflict(const Options& options) {
    // runsGiven is tested and not runs, because runs holds a default when the option is absent.
    // Even "--runs 1" typed beside --until is a conflict.
    if (options.until && options.runsGiven)
        return UsageError{"--runs or --until: a count of battles or a precision, not both"};
    // Without --until no precision is set up, so the limit would have no effect; it is refused
    // rather than dropped in silence.
    if (options.maxRuns && !options.until)
        return UsageError{"--max-runs needs --until: it is the most battles for a precision"};
    if (options.sweep && options.grid)
        return UsageError{"--sweep or --grid: one at a time"};
    // The plain output of a request has no place for counts by type; only the JSON and the report
    // carry them. This test comes before the one for --plan, so "--plan --by-type" without --json
    // gets this message.
    if (options.byType && !options.json && !options.report)
        return UsageError{"--by-type needs --json or --report: it adds to what they print"};
    // --battle picks a single battle of a batch, while each of these three decides for itself how
    // many battles or set-ups are fought.
    if (options.battle && (options.until || options.sweep || options.grid))
        return UsageError{"--battle is one battle of one batch: no --until, --sweep or --grid"};
    // The rest of what --plan excludes, namely --runs, --battle and --report, is refused in
    // parseOptions before this function is called.
    if (options.plan && (options.until || options.sweep || options.grid || options.byType))
        return UsageError{
            "--plan fights battles of its own: no --until, --sweep, --grid or --by-type"};
    return std::nullopt;
}

}  // namespace

// The arguments come without the program's name. The first problem found ends the reading, and the
// partly filled Options is dropped with it, so a caller receives either a message or options that
// passed the checks. An option with a single value that is given twice keeps the last one.
std::variant<Options, UsageError> parseOptions(const std::vector<std::string_view>& args) {
    Options options;
    // Kept apart from options.address because an empty argument also counts as an ADDRESS; testing
    // the string for emptiness would miss it and let a second one through.
    bool haveAddress = false;
    // Set by "--". From then on an argument that begins with "-" is taken as the ADDRESS and not
    // as an option, including a second "--".
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];

        // Positional: the address.
        if (optionsEnded || !arg.starts_with("-") || arg == "-") {
            if (haveAddress)
                return UsageError{"more than one ADDRESS given"};
            options.address = std::string(arg);
            haveAddress = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        // Switches without a value.
        const std::size_t eq = arg.find('=');
        // Without an "=" eq is npos and substr returns the whole argument. Otherwise only the
        // first "=" splits: "--use=I=5000" has the name "--use" and leaves "I=5000" as its value.
        const std::string_view name = arg.substr(0, eq);
        if (name == "--json" || name == "--stats" || name == "--help" || name == "-h" ||
            name == "--version" || name == "--report" || name == "--by-type" || name == "--plan") {
            // Even an empty value is refused, as in "--json=", so that a switch cannot seem to be
            // turned off by "--json=0".
            if (eq != std::string_view::npos)
                return UsageError{std::string(name) + " takes no value"};
            if (name == "--json")
                options.json = true;
            if (name == "--report")
                options.report = true;
            if (name == "--by-type")
                options.byType = true;
            if (name == "--stats")
                options.stats = true;
            if (name == "--help" || name == "-h")
                options.help = true;
            if (name == "--version")
                options.version = true;
            if (name == "--plan")
                options.plan = true;
            // A switch does not touch the argument after it, so in "--json sim=1" the address is
            // read in the next turn of the loop. Giving a switch twice only sets the same flag
            // again.
            continue;
        }
        // Names are checked before a value is looked for, so a mistyped option at the end of the
        // line is called unknown and not short of a value. A name added to this list needs a
        // branch of its own below: the last branch takes whatever is left over as --seed.
        if (name != "--runs" && name != "--threads" && name != "--seed" && name != "--battle" &&
            name != "--until" && name != "--max-runs" && name != "--sweep" && name != "--grid" &&
            !isPlanOption(name))
            return UsageError{"unknown option " + std::string(name)};

        // Options with a value, given after "=" or as the next argument.
        std::string_view value;
        if (eq != std::string_view::npos) {
            // May be empty, as in "--runs=". The number and precision readers refuse empty text,
            // so this ends in the option's own message.
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // Advancing i keeps the loop from reading the value again as an ADDRESS or option. The
            // next argument is taken whatever it looks like: "--runs --json" takes "--json" as the
            // count and is refused as a bad number.
            value = args[++i];
        } else {
            return UsageError{std::string(name) + " needs a value"};
        }

        if (isPlanOption(name)) {
            // The same planChoices is passed for each planner option, so what several of them give
            // comes together in one place. A returned text is the complete message; no option name
            // is put before it here.
            if (auto problem = readPlanOption(name, value, options.planChoices))
                return UsageError{*problem};
        } else if (name == "--runs") {
            // The template argument sets the type from_chars reads into, so 2147483648 is reported
            // as out of range instead of wrapping to a negative count. Signs, blanks and trailing
            // characters are refused as well.
            const auto runs =
                parseNumber<std::int32_t>(value, 1, std::numeric_limits<std::int32_t>::max());
            if (!runs)
                return UsageError{"--runs wants a whole number from 1 to 2147483647, not '" +
                                  std::string(value) + "'"};
            options.runs = *runs;
            // Records that the count was typed, which the value cannot show when it equals the
            // default. The checks below need it, and main gives a sweep or grid its own count per
            // point when it is false.
            options.runsGiven = true;
        } else if (name == "--battle") {
            // Battles are counted from 1. main subtracts 1 to get the first battle's index, so
            // battle 412 becomes index 411; the lower bound here keeps that index from going below
            // 0.
            const auto battle =
                parseNumber<std::int32_t>(value, 1, std::numeric_limits<std::int32_t>::max());
            if (!battle)
                return UsageError{"--battle wants a whole number from 1 to 2147483647, not '" +
                                  std::string(value) + "'"};
            options.battle = *battle;
        } else if (name == "--until") {
            // Stored before it is tested: a failed reading leaves until empty, but the function
            // returns at once, so an empty value from a bad text is not mistaken for an absent
            // option.
            options.until = parsePrecision(value);
            if (!options.until)
                return UsageError{
                    "--until wants a precision from 0.1 to 10 percentage points, such as 0.5, "
                    "not '" +
                    std::string(value) + "'"};
        } else if (name == "--max-runs") {
            // The limit has the range of --runs, since both are counts of battles. Whether --until
            // is there is tested after the loop, so --max-runs may come before it.
            options.maxRuns =
                parseNumber<std::int32_t>(value, 1, std::numeric_limits<std::int32_t>::max());
            if (!options.maxRuns)
                return UsageError{"--max-runs wants a whole number from 1 to 2147483647, not '" +
                                  std::string(value) + "'"};
        } else if (name == "--sweep") {
            // The result holds either the range or the reason it was refused. The reason does not
            // name the option, so the name is put before it.
            auto range = readSweepRange(value);
            if (auto* error = std::get_if<std::string>(&range))
                return UsageError{"--sweep: " + *error};
            options.sweep = std::get<KeyRange>(range);
        } else if (name == "--grid") {
            auto ranges = readGridRanges(value);
            if (auto* error = std::get_if<std::string>(&ranges))
                return UsageError{"--grid: " + *error};
            // The order of the two ranges carries meaning: the first key runs down the rows of the
            // grid and the second across its columns.
            options.grid = std::get<std::array<KeyRange, 2>>(ranges);
        } else if (name == "--threads") {
            // Read as unsigned, with 0 refused: 0 is what main uses for "not given", so a typed 0
            // would pass for the default instead of a count.
            const auto threads = parseNumber<unsigned>(value, 1, kMaxThreads);
            if (!threads)
                return UsageError{"--threads wants a whole number from 1 to " +
                                  std::to_string(kMaxThreads) + ", not '" + std::string(value) +
                                  "'"};
            options.threads = *threads;
        } else {
            // Reached for --seed alone, because the list of known names let nothing else through.
            // All 64-bit values are valid, 0 included, so no number is left to mean "no seed" and
            // options.seed has to be an optional.
            const auto seed =
                parseNumber<std::uint64_t>(value, 0, std::numeric_limits<std::uint64_t>::max());
            if (!seed)
                return UsageError{
                    "--seed wants a whole number from 0 to 18446744073709551615, not '" +
                    std::string(value) + "'"};
            options.seed = *seed;
        }
    }

    // help and version are answered before an address is used, so they stand without one. The test
    // has to wait until the loop is done, since either may come after the other arguments.
    if (!haveAddress && !options.help && !options.version)
        return UsageError{"no ADDRESS given"};
    if (!options.help && !options.version) {
        const PlanChoices& plan = options.planChoices;
        // main hands planChoices on only with --plan; without it the choices would be ignored and
        // an ordinary battle fought in place of the search that was asked for.
        if (!options.plan && (plan.winPercent || plan.objective || !plan.units.empty()))
            return UsageError{"--win, --minimize and --use are the planner's: give --plan"};
        // --seed, --threads, --json and --stats are not listed here because they go with the
        // planner too.
        if (options.plan && (options.runsGiven || options.battle || options.report))
            return UsageError{
                "--plan fights battles of its own: --runs, --battle and --report "
                "do not go with it"};
        // Comes after the check for stray options, so "--plan --runs 5" hears about --runs first.
        // The wording is the planner's own, taken from problemText.
        if (options.plan && plan.units.empty())
            return UsageError{problemText({PlanFault::NoUnits})};
    }
    // A battle of a clock seed could never be found again, which is the point of --battle.
    if (options.battle && !options.seed && !options.help && !options.version)
        return UsageError{"--battle needs --seed: the battle is one of that seed's batch"};
    // Together with the check before it, this makes sure that a report has both a battle and a
    // seed. reportOneBattle in main dereferences both without testing them, so neither check may
    // be loosened alone.
    if (options.report && !options.battle && !options.help && !options.version)
        return UsageError{"--report needs --battle: a report is of one battle"};
    if (!options.help && !options.version) {
        // Runs last of the paired checks, so a missing address or a missing --seed is reported
        // before a clash between options.
        if (auto error = conflict(options))
            return *error;
    }
    // Only a typed count limits the battle's number. With "--runs 100", battle 412 is refused;
    // without --runs it is accepted, though runs then holds its default, because the batch has no
    // stated size.
    if (options.battle && options.runsGiven && *options.battle > options.runs)
        return UsageError{"--battle " + std::to_string(*options.battle) +
                          " is not one of the --runs " + std::to_string(options.runs) + " battles"};
    return options;
}

// Printed after the message of a usage error, so it ends in a line break of its own. The view
// refers to a string literal and stays valid for the whole run. The same forms stand under
// SYNOPSIS in helpText, and a new option has to be entered in both.
std::string_view usageLine() {
    return "usage: tavrel-battle [--runs N | --until X [--max-runs N]] [--threads N]\n"
           "                     [--seed S [--battle K [--report]]]\n"
           "                     [--sweep CODE=FROM:TO:STEP | --grid KEY1=FROM:TO,KEY2=FROM:TO]\n"
           "                     [--json] [--by-type] [--stats] ADDRESS\n"
           "       tavrel-battle --plan [--win P] [--minimize cost|loss]\n"
           "                     --use CODE[=MAX|=MIN:MAX],... [--seed S] [--threads N]\n"
           "                     [--json] [--stats] ADDRESS\n"
           "       tavrel-battle --help\n"
           "       tavrel-battle --version\n";
}

std::string_view helpText() {
    // A raw string: line breaks, quotes and the backslash in the last examples are printed exactly
    // as they stand here, and indenting the lines would change the output. A closing parenthesis
    // directly followed by a double quote would end the literal early. Defaults and limits are
    // typed out as plain text, so changing a constant elsewhere means changing its number here
    // too.
    return R"(NAME
    tavrel-battle - fight a battle of the simulator page and print its results

SYNOPSIS
    tavrel-battle [--runs N | --until X [--max-runs N]] [--threads N]
                  [--seed S [--battle K [--report]]]
                  [--sweep CODE=FROM:TO:STEP | --grid KEY1=FROM:TO,KEY2=FROM:TO]
                  [--json] [--by-type] [--stats] ADDRESS
    tavrel-battle --plan [--win P] [--minimize cost|loss]
                  --use CODE[=MAX|=MIN:MAX],... [--seed S] [--threads N]
                  [--json] [--stats] ADDRESS
    tavrel-battle --help
    tavrel-battle --version

DESCRIPTION
    Reads a battle set-up from ADDRESS, the address to which the simulator page
    navigates or just its query ("sim=1&SH=5&I2=3"), fights the battle and prints
    what the page would receive: the 13 element statements, then the 46 showRez
    calls (SH, SH2, TR, TR2 ... BK, BK2), one per line, with "." as the decimal
    separator.

    ADDRESS must carry sim=1. Keys are read without regard to letter case; a key
    given twice takes its last value; a missing or malformed value counts as 0.
    The item right after "?" is never read as a key, so put every key after an
    "&".

    Technology levels: attack br shield B A P (attacker),
    attack2 br2 shield2 B2 A2 P2 (defender).
    Unit counts, attacker: SH TR I SHT KORV FR PP KOL RZ BB RR KLS GAL ARM.
    Defender: the same codes followed by 2, and ED2 RB2 IKL2 UFL2 GRO2 FP2 LP2
    MK2 BK2. The attacker has no drones, defences or domes: ED RB IKL UFL GRO FP
    LP MK BK without the 2 have no effect.

    A request may hold at most 50000000 units, both sides together, and no
    negative unit count.

OPTIONS
    --runs N     Fight N battles (default 1) and print their averages: per cent
                 of wins, losses and draws, rounds and survivors to one decimal,
                 losses, debris and collectors per battle.
    --until X    Fight to a precision instead of a count: battles in blocks
                 until the 95 % Wilson interval of every outcome share (win,
                 loos, draw) reaches at most X percentage points either way
                 (X from 0.1 to 10, such as 0.5), or until --max-runs
                 battles are fought. Blocks of 100 battles, from 1000
                 battles on a tenth of those fought in whole hundreds; the
                 rule decides after whole blocks only, so for a --seed the
                 count and every figure are the same whatever --threads,
                 and equal those of --runs with that count. Prints the
                 battles fought and the precision reached to standard
                 error; with --json under "precision" (below).
    --max-runs N The most battles for --until (1 to 2147483647, default
                 1000000).
    --threads N  Spread the runs over N threads (default: one per processor the
                 program may run on, as its affinity mask and its cgroup's CPU
                 quota allow). For a given --seed the output is the same
                 whatever N is.
    --seed S     Seed the generator with S (0 to 18446744073709551615) so that
                 the battles can be repeated; each run draws from its own stream
                 derived from S. Without it the clock seeds the generator.
    --battle K   Fight only battle K (1 to 2147483647) of the batch that
                 --seed S starts, and print its results as for one battle.
                 Battle K of a batch draws from its own stream, so it ends
                 exactly as it did among the others, whatever --runs and
                 --threads were: the window's statistics name battles by
                 these numbers with the seed. Needs --seed; with --runs N,
                 K must not exceed N. --json then has no statistics.
    --report     With --battle: print battle K's round-by-round report
                 instead of its figures, the table the window's «Показать бой»
                 shows and copies: tab-separated, a header line, then a line
                 per round. Its columns: "Раунд"; then for the attacker
                 ("Атк") and the defender ("Обр") in turn, "CODE было" and
                 "CODE уничтожено" for every unit type the side had (the units
                 at the round's start and those destroyed in it), "выстрелы"
                 (shots fired, rapid-fire repeats included), "на купол" (of
                 those, drawn onto a dome by its test), "без урона" (of those,
                 leaving the hull they hit as it was), "потери Т" and "потери
                 К" (the cost of the units the side lost in the round). With
                 --json: one object with seed, battle, rounds_fought, outcome
                 and rounds, each round {"round", "attacker", "defender"},
                 each side {"present", "destroyed", "shots", "dome_drawn",
                 "no_hull_damage", "lost_t", "lost_k", "by_type"}, "by_type"
                 holding for each type present what --by-type lists,
                 unrounded, "destroyed" by code.
    --sweep CODE=FROM:TO:STEP
                 Fight the set-up once for each value FROM, FROM+STEP, ...
                 up to TO of one key, in place of its value in ADDRESS: a
                 unit count of either side (CODE or CODE2, as in ADDRESS) or
                 a technology level (attack br shield B A P, with 2 for the
                 defender); values from 0, at most 200 of them. Each value
                 is fought as a request of its own, --runs N battles (1000
                 without --runs) or --until X, from a seed of its own
                 derived from --seed and the value's set-up and printed
                 beside it: the same command without --sweep, with that
                 value in ADDRESS and --seed the printed seed, prints the
                 same figures. Prints a table, one line per value: the
                 value, its seed, the battles, the outcome shares in per
                 cent with their 95 % intervals and both sides' mean losses
                 in both resources. With --json an array of objects, one per
                 value: "value", then everything --json prints for it.
    --grid KEY1=FROM:TO,KEY2=FROM:TO
                 Fight the set-up for every pair of values of two
                 technology levels (each from FROM to TO in steps of 1, at
                 most 21 values), each pair seeded as for --sweep. Prints
                 the attacker's win share in per cent with its 95 % interval
                 for each pair, KEY1 down and KEY2 across, the pairs with
                 the least and the most share (worst and best for the
                 attacker), and each pair's seed. With --json one object:
                 "rows" and "columns" (KEY1 and KEY2), "cells" (row by row,
                 each with both keys' values, then everything --json prints
                 for it), and "worst" and "best" (both keys' values, "seed",
                 "win", "win_low", "win_high").
    --by-type    Also count what each unit type of each side did (the battles
                 then take the engine's plain path: slower, the same battles).
                 With --json: "by_type" (below). With --report: print the
                 report per type instead, a line per round, side ("Атк",
                 "Обр") and type present: "Раунд", "Сторона", "Тип",
                 "выстрелы" (shots, rapid-fire repeats included), "повторы"
                 (of those, the repeats), "на купол", "без урона", "урон
                 щитам" and "урон корпусу" (shield and hull points the shots
                 took, in whole points; a hull counts down to 0, and wholly
                 where its unit exploded), "потеряно" (its own units
                 destroyed in the round) and "уничтожил" (the units it
                 destroyed, "3 RB2 + 1 LP2").
    --json       Print one JSON object instead: the 13 figures under their
                 element ids and the 46 survivor figures under their codes
                 ("SH", "SH2", ...), as numbers, followed by the statistics of
                 the battles (below). With more than 1000000 runs (or
                 --max-runs) the statistics are left out.
    --stats      Also print to standard error the runs, threads and seed used,
                 the shots fired, the random draws made, the wall time and the
                 nanoseconds per shot.
    --help       Print this text and exit.
    --version    Print the program's version and exit.

STATISTICS (--json)
    Every figure comes from the battles themselves, not from the averages.
    battles, seed        runs fought and the seed that repeats them
    win_low win_high     95 % Wilson score interval of "win", in per cent;
    loos_low loos_high   likewise for "loos" and "draw"
    draw_low draw_high
    steps_mean           rounds fought, mean, unrounded
    steps_hist           array of 10: battles that ended after round 1 .. 10
    ID_mean ID_sd ID_p5 ID_p50 ID_p95 ID_min ID_max
                         for ID = att_lose_t att_lose_k att_lose_all
                         def_lose_t def_lose_k def_lose_all: the losses of one
                         battle, their mean, sample standard deviation, 5th,
                         50th and 95th percentile (linear between the nearest
                         ranks), least and most
    scrap_t_mean scrap_t_p95 scrap_k_mean scrap_k_p95 scrap_all_mean
    scrap_all_p95        debris of one battle in the first resource, the
                         second and both: mean and 95th percentile
    scrap_koll_mean      collectors one battle's debris needs (its debris in
                         both resources over 20000, rounded up), mean
    scrap_koll_p95       collectors that suffice in at least 95 % of the
                         battles
    survivors            object: for each unit code present at the start
                         ("KLS", "RB2", ...), {"mean", "sd", "min", "max"} of
                         its survivors
    att_lose_hist        {"from", "width", "step", "counts"}: the attacker's
                         losses in both resources, in at most 20 bins of equal
                         width; bin i holds from + i*width .. from +
                         (i+1)*width - 1. Every loss is a multiple of step
                         (one unit's cost, or the greatest common divisor of
                         its types' costs), and so are from and width. With
                         20 different losses or fewer, "values" lists them in
                         order and bin i holds values[i] alone
    best_battle          the battle (from 1) with the attacker's least loss in
                         both resources; ties: the defender's most loss, then
                         the lowest number
    worst_battle         the battle with the attacker's most loss; ties: the
                         lowest number
    median_battle        the battle whose attacker loss is nearest to its
                         median; ties: the lowest number. Repeat any of them
                         with --seed and --battle.
    by_type              with --by-type: {"attacker": {CODE: ...}, "defender":
                         {CODE: ...}} for each type present at the start,
                         means per battle: {"shots", "repeats", "dome_drawn",
                         "no_hull_damage", "shield_damage", "hull_damage",
                         "lost", "destroyed": {CODE: ...}}, as --by-type
                         describes them; "destroyed" by the other side's codes
    precision            with --until: {"goal", "most", "battles",
                         "win_half", "loos_half", "draw_half", "reached",
                         "most_reached"}: the precision and the most battles
                         asked for, the battles fought, half the width of
                         each share's 95 % interval in percentage points,
                         whether all three are within the goal, and whether
                         the most battles ended the fighting first

PLANNER
    --plan finds the fleet to send: of the unit types given with --use, the
    counts whose chance of a win holds at P per cent (--win P, default 95) at
    the least cost, the first resource and the second of every unit sent
    (--minimize cost, the default), or with the least mean loss of the
    attacker in both resources (--minimize loss). ADDRESS gives the defender
    and both sides' levels; it needs no sim=1, and its attacker counts are
    not read.

    --use CODE=MAX      from 0 to MAX units of CODE
    --use CODE=MIN:MAX  from MIN to MAX units
    --use CODE          as many as the unit limit leaves beside the defender
                        and the other types' maxima, shared by such types
                        Items are separated by commas and --use may be given
                        more than once. CODE is one of SH TR I SHT KORV FR PP
                        KOL RZ BB RR KLS GAL ARM, in any letter case.

    The chance holds when the 95 % Wilson lower bound of the attacker's wins
    reaches P over the battles fought for the fleet. Every fleet tried is
    fought on the same battles of the seed (--seed S, else the clock's), in
    blocks: after 32 battles and each time their number has doubled, until
    the interval lies wholly at or above P or wholly below it; a fleet still
    undecided after 1024 battles (more where P is above 99) falls short. With
    --minimize loss a fleet that holds is fought for 1024 battles, and its
    loss is their mean. For the same ADDRESS, choices and S the answer is the
    same whatever --threads is.

    The answer is the best fleet whose chance holds P in the search and
    whose re-check of 10000 fresh battles confirms it by the same rule (the
    interval's lower bound reaches P). The search's best is re-checked on
    seed S + 1; should it not confirm, the next best fleets that held are
    re-checked in turn, on seeds S + 2, S + 3, ..., up to 8 fleets. It prints
    whether some fleet holds P and is confirmed; that fleet (else the
    search's best, or the fleet of the highest chance found where none
    holds) as the page's query items, its cost, and its re-check's figures,
    as tavrel-battle --runs 10000 --seed SEED prints them for the whole
    set-up shown; each re-check that did not confirm, with its seed; the
    frontier, the best fleet found for 50, 80, 90, 95 and 99 % and for P,
    with its cost, mean loss and chance from the search; and the candidates
    tried and the battles fought.

    With --json it prints one object: reached (true or false), confirmed (true
    or false), target (P), minimize, fleet (the attacker's query items), query
    (the whole set-up, for tavrel-battle and the page), cost_t, cost_k, then
    the re-check's figures and statistics under the names of --runs --json,
    but for their battles and seed, which are recheck_battles and
    recheck_seed; frontier, an array of {"win", "fleet", "cost_t", "cost_k",
    "loss_mean", "win_low"} for each chance some fleet reached; candidates,
    battles (fought by the search), seed (S), and rechecks, an array of
    {"fleet", "seed", "battles", "win", "win_low", "win_high", "confirms"} in
    the order fought. --stats adds the search's time, its candidates and
    battles per second, and the threads to standard error.

EXIT STATUS
    0  The battle was fought and its results printed; with --plan, the
       question was answered, whether or not some fleet reached P.
    1  ADDRESS is not a simulation request (no sim=1), it holds too many units
       or a negative unit count, or the battle could not be fought.
    2  Usage error: unknown option, bad number, missing or extra ADDRESS, a
       precision out of its range, or a sweep or grid that cannot be fought as
       typed (unknown code or level key, FROM above TO, a STEP of 0, too many
       values); for --plan also no --use, a type the attacker may not send, MIN
       above MAX, P not above 0 and below 100, or more units at the maxima, the
       defender's included, than a battle may hold.
    3  The output could not be written in full: standard output is closed, its
       device is full, or the pipe's reader has gone (with SIGPIPE ignored). The
       reason is printed to standard error.

EXAMPLES
    tavrel-battle "sim=1&I=100&SH=50&RB2=40&LP2=2&MK2=1"
    tavrel-battle --seed 7 --battle 412 "sim=1&KORV=700&FR=100&LP2=20&RB2=100"
    tavrel-battle --seed 7 --battle 412 --report "sim=1&KORV=700&FR=100&LP2=20&RB2=100"
    tavrel-battle --runs 1000 --seed 7 --json "sim=1&KORV=700&FR=100&LP2=20&RB2=100"
    tavrel-battle --until 0.5 --seed 7 "sim=1&KORV=700&FR=100&LP2=20&RB2=100"
    tavrel-battle --sweep KORV=0:1000:50 --seed 7 "sim=1&FR=100&LP2=20&RB2=100"
    tavrel-battle --grid attack2=7:13,shield2=7:13 --seed 7 \
        "sim=1&KORV=700&FR=100&attack2=10&shield2=10&LP2=20&RB2=100"
    tavrel-battle --plan --use I=5000,KORV=2000,FR=1000 --seed 7 "LP2=20&RB2=1000"
)";
}

}  // namespace tavrel::cli
