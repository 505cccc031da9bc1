/*
 * Words the planner's answer in two forms, planText() for people and planJson() for programs. Both
 * only read the question and the answer and return a string, leaving the printing to the caller.
 * Two sets of figures run through both and must be kept apart: those of the search, which chose
 * the fleet, and those of the re-check, fought on a seed of its own. The JSON is built by
 * appending fields to a string that starts with an opening brace and gets its closing one last,
 * which lets the re-check's fields be spliced in between.
 */
#include "cli/plan_output.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "cli/output.h"
#include "simbridge/page_query.h"

namespace tavrel::cli {

namespace {

// Declared apart from its definition because GCC takes no attribute after the parameter list of a
// definition. The attribute has the compiler check the arguments from the second on against the
// format.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string printed(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf() returns the length of the whole text, not of what it stored, so the count is
    // capped at the 511 characters the buffer holds beside its terminator. A negative return means
    // a failure and gives an empty string.
    return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(n, sizeof buffer - 1));
}

// The same words that readPlanOption() accepts for --minimize.
std::string objectiveName(PlanObjective objective) {
    return objective == PlanObjective::Cost ? "cost" : "loss";
}

// The label is padded to 16 columns, as in spreadText() and the lines planText() prints itself, so
// that the figures line up; a new label should be no longer.
std::string shareText(const char* what, const Share& share) {
    return printed("    %-16s %6.2f %%  (%.2f - %.2f)\n", what, share.percent, share.low,
                   share.high);
}

std::string spreadText(const char* what, const Spread& spread) {
    return printed("    %-16s mean %.0f, 95th percentile %.0f\n", what, spread.mean, spread.p95);
}

// The casts make the arguments match %lld whatever integer type the cost uses.
std::string costText(const FleetCost& cost) {
    return printed("%lld + %lld = %lld", static_cast<long long>(cost.first),
                   static_cast<long long>(cost.second), static_cast<long long>(cost.total()));
}

// figuresJson()'s object without its braces, with the statistics' battles and seed named for
// the re-check: the plan's own battles and seed are the search's.
std::string recheckFields(const FoughtRequest& recheck) {
    std::string json = figuresJson(recheck.figures, recheck.statistics.get());
    // Without the new names the top level would hold "battles" and "seed" twice, since planJson()
    // adds the search's own. The comma, quotes and colon in each pattern make it match a whole
    // field name, and a name that does not occur is passed over.
    for (const auto& [from, to] :
         {std::pair<std::string_view, std::string_view>{",\"battles\":", ",\"recheck_battles\":"},
          {",\"seed\":", ",\"recheck_seed\":"}}) {
        const std::size_t at = json.find(from);
        if (at != std::string::npos)
            json.replace(at, from.size(), to);
    }
    // Drops the first and the last character, the braces.
    return json.substr(1, json.size() - 2);
}

void addField(std::string& json, std::string_view name, const std::string& value) {
    // A length of 1 means only the opening brace is there, so the first field gets no comma. The
    // value goes in as it is: strings must pass through text() first, while numbers, true, false
    // and arrays need no quotes.
    if (json.size() > 1)
        json += ',';
    json += '"';
    json += name;
    json += "\":";
    json += value;
}

std::string text(const std::string& value) {
    // Queries and names hold no quotes, backslashes or control characters.
    return "\"" + value + "\"";
}

}  // namespace

std::string planText(const PlanQuestion& question, const PlanAnswer& answer) {
    const std::string objective =
        question.objective == PlanObjective::Cost ? "the least cost" : "the least mean loss";
    std::string out;
    // Confirmed counts only together with reached. That leaves three outcomes, and the fleet
    // printed below means something different in each: confirmed by a re-check, best of the search
    // only, or merely the one with the highest chance.
    if (answer.reached && answer.confirmed)
        out += printed(
            "reached: yes, the best fleet whose chance holds %g %% at %s and whose "
            "re-check confirms it\n",
            question.winPercent, objective.c_str());
    else if (answer.reached)
        out += printed(
            "reached: not confirmed, some fleets hold %g %% in the search but the "
            "re-checks of the %zu best do not confirm it; the best of the search\n",
            question.winPercent, answer.rechecks.size());
    else
        out += printed(
            "reached: no, no fleet within the maxima holds %g %%; the fleet of the "
            "highest chance found\n",
            question.winPercent);
    const PlanCandidate& best = answer.best;
    out += "fleet: " + fleetQuery(best.fleet) + "\n";
    out += "cost: " + costText(best.cost) + "\n";
    out += printed("in the search: %.2f %% wins (%.2f - %.2f) in %lld battles, mean loss %.0f\n",
                   best.chance.percent, best.chance.low, best.chance.high,
                   static_cast<long long>(best.battles), best.lossMean);

    // The run count comes from the tally, which is at hand even when there are no statistics.
    // Count and seed appear twice, once as a description and once in the command. The seed is the
    // re-check's; the search's stands in the last line of the text.
    const FoughtRequest& recheck = answer.recheck;
    out += printed(
        "re-check: %lld battles on seed %llu, as tavrel-battle --runs %lld --seed "
        "%llu \"%s\"\n",
        static_cast<long long>(recheck.tally.runs),
        static_cast<unsigned long long>(answer.recheckSeed),
        static_cast<long long>(recheck.tally.runs),
        static_cast<unsigned long long>(answer.recheckSeed), answerQuery(question, answer).c_str());
    // The statistics may be missing; the text then goes on without these lines. In losses, index 0
    // is the attacker and 1 the defender.
    if (const BattleStatistics* st = recheck.statistics.get()) {
        out += shareText("attacker wins", st->attackerWins);
        out += shareText("defender wins", st->defenderWins);
        out += shareText("draws", st->draws);
        out += printed("    %-16s %.2f\n", "rounds", st->roundsMean);
        out += spreadText("attacker loss", st->losses[0].both);
        out += spreadText("defender loss", st->losses[1].both);
        out += printed("    %-16s mean %.0f + %.0f = %.0f, 95th percentile %.0f\n", "debris",
                       st->debrisFirst.mean, st->debrisSecond.mean, st->debrisBoth.mean,
                       st->debrisBoth.p95);
        out += printed("    %-16s mean %.2f, enough in 95 %% of the battles %lld\n", "collectors",
                       st->collectors.mean, static_cast<long long>(st->collectors95));
    }

    for (const PlanRecheck& tried : answer.rechecks) {
        // Where the chance was not reached there is no claim to confirm, so no re-check is listed.
        // Otherwise only those that failed to confirm are, which shows why better fleets of the
        // search were passed over.
        if (!answer.reached || tried.confirms)
            continue;
        out += printed(
            "not confirmed: %s  %.2f %% wins (%.2f - %.2f) in %lld battles on seed %llu\n",
            fleetQuery(tried.fleet).c_str(), tried.wins.percent, tried.wins.low, tried.wins.high,
            static_cast<long long>(tried.battles), static_cast<unsigned long long>(tried.seed));
    }
    out += "frontier, " + objective + " found for each chance (its chances the search's):\n";
    for (const FrontierPoint& point : answer.frontier) {
        // Chances that were not reached keep a line here, while planJson() leaves them out.
        if (!point.reached) {
            out += printed("    %5g %%  not reached\n", point.winPercent);
            continue;
        }
        // %5g pads to five columns and drops trailing zeros, so 50 and 99.9 end in the same
        // column.
        out += printed("    %5g %%  %s  cost %lld  mean loss %.0f  wins %.2f %% (%.2f - %.2f)\n",
                       point.winPercent, fleetQuery(point.fleet.fleet).c_str(),
                       static_cast<long long>(point.fleet.cost.total()), point.fleet.lossMean,
                       point.fleet.chance.percent, point.fleet.chance.low, point.fleet.chance.high);
    }
    out += printed("search: %zu candidates, %lld battles, seed %llu\n", answer.candidates.size(),
                   static_cast<long long>(answer.battles),
                   static_cast<unsigned long long>(question.seed));
    return out;
}

std::string planJson(const PlanQuestion& question, const PlanAnswer& answer) {
    std::string json = "{";
    addField(json, "reached", answer.reached ? "true" : "false");
    addField(json, "confirmed", answer.confirmed ? "true" : "false");
    addField(json, "target", jsonNumber(question.winPercent));
    addField(json, "minimize", text(objectiveName(question.objective)));
    addField(json, "fleet", text(fleetQuery(answer.best.fleet)));
    addField(json, "query", text(answerQuery(question, answer)));
    addField(json, "cost_t", std::to_string(answer.best.cost.first));
    addField(json, "cost_k", std::to_string(answer.best.cost.second));
    // These fields already carry their names, so they bypass addField() and need their comma
    // written here. They must come after at least one field.
    json += ',' + recheckFields(answer.recheck);
    std::string frontier = "[";
    for (const FrontierPoint& point : answer.frontier) {
        if (!point.reached)
            continue;
        std::string entry = "{";
        // In this array win is the chance asked for and win_low the lower bound the search found
        // for the fleet. In the rechecks below, win is the share of battles the fleet won.
        addField(entry, "win", jsonNumber(point.winPercent));
        addField(entry, "fleet", text(fleetQuery(point.fleet.fleet)));
        addField(entry, "cost_t", std::to_string(point.fleet.cost.first));
        addField(entry, "cost_k", std::to_string(point.fleet.cost.second));
        addField(entry, "loss_mean", jsonNumber(point.fleet.lossMean));
        addField(entry, "win_low", jsonNumber(point.fleet.chance.low));
        // As in addField(), a length of 1 means only the opening bracket is there. Testing the
        // text rather than the loop's position keeps the commas right when the first points are
        // skipped; with none reached the result is [].
        if (frontier.size() > 1)
            frontier += ',';
        frontier += entry + "}";
    }
    addField(json, "frontier", frontier + "]");
    std::string rechecks = "[";
    // Every re-check is listed, confirming or not, unlike in planText(); the confirms field tells
    // them apart.
    for (const PlanRecheck& recheck : answer.rechecks) {
        std::string entry = "{";
        addField(entry, "fleet", text(fleetQuery(recheck.fleet)));
        addField(entry, "seed", std::to_string(recheck.seed));
        addField(entry, "battles", std::to_string(recheck.battles));
        addField(entry, "win", jsonNumber(recheck.wins.percent));
        addField(entry, "win_low", jsonNumber(recheck.wins.low));
        addField(entry, "win_high", jsonNumber(recheck.wins.high));
        addField(entry, "confirms", recheck.confirms ? "true" : "false");
        if (rechecks.size() > 1)
            rechecks += ',';
        rechecks += entry + "}";
    }
    // From here the plain names battles and seed belong to the search; the re-check's go by
    // recheck_battles and recheck_seed.
    addField(json, "candidates", std::to_string(answer.candidates.size()));
    addField(json, "battles", std::to_string(answer.battles));
    addField(json, "seed", std::to_string(question.seed));
    // Last, so that the top level's names come first.
    addField(json, "rechecks", rechecks + "]");
    return json + "}";
}

}  // namespace tavrel::cli
