/*
 * Decides whether a set-up may be fought and words the refusal in Russian. Each check returns an
 * empty string when it has no objection, and setupRefusal() runs them in turn and reports the
 * first that objects.
 */
#include "simbridge/request_setup.h"

#include "simbridge/digit_groups.h"

namespace tavrel {

std::int64_t unitTotal(const BattleSetup& setup) {
    // 64 bits are needed: 46 counts near the 32-bit maximum add up to about 98.8 billion. Negative
    // counts are skipped so that they cannot offset large positive ones.
    std::int64_t total = 0;
    for (int t = 1; t <= kTypeCount; ++t) {
        if (setup.attackerCounts[t] > 0)
            total += setup.attackerCounts[t];
        if (setup.defenderCounts[t] > 0)
            total += setup.defenderCounts[t];
    }
    return total;
}

std::string sizeRefusal(const BattleSetup& setup) {
    const std::int64_t total = unitTotal(setup);
    // The limit itself is accepted: 50,000,000 units pass, one more is refused.
    if (total <= kMaxRequestUnits)
        return {};
    return "Бой слишком велик для расчёта: в нём " + groupedInteger(total) +
           " единиц, а допускается не больше " + groupedInteger(kMaxRequestUnits) +
           ". Уменьшите число кораблей или обороны и запустите расчёт снова.";
}

std::string negativeCountRefusal(const BattleSetup& setup) {
    // A battle link may bring every field negative; the first few tell the player enough.
    constexpr int kNamed = 5;
    std::string fields;
    int negative = 0;
    for (int side = 1; side <= 2; ++side) {
        const ShipCounts& counts = side == 1 ? setup.attackerCounts : setup.defenderCounts;
        for (int t = 1; t <= kTypeCount; ++t) {
            if (counts[t] >= 0)
                continue;
            // Counting goes on past the fifth field so that the rest can be given as a number: 8
            // negative fields yield five names and "и ещё 3".
            if (++negative > kNamed)
                continue;
            if (!fields.empty())
                fields += ", ";
            // The page's field: the unit's name, where it has one, with the key beside it.
            const std::string key = std::string(unitCode[t]) + (side == 1 ? "" : "2");
            const std::string_view name = unitName[t];
            fields += name.empty() ? key : std::string(name) + " (" + key + ")";
            fields +=
                " = " + groupedInteger(counts[t]) + (side == 1 ? " у атакующего" : " у защитника");
        }
    }
    if (negative == 0)
        return {};
    if (negative > kNamed)
        fields += " и ещё " + std::to_string(negative - kNamed);
    return "Число юнитов не может быть отрицательным: " + fields +
           (negative == 1 ? ". Исправьте это поле" : ". Исправьте эти поля") +
           " и запустите расчёт снова.";
}

std::string setupRefusal(const BattleSetup& setup) {
    // A set-up with both faults gets the negative-count message alone.
    std::string refusal = negativeCountRefusal(setup);
    return refusal.empty() ? sizeRefusal(setup) : refusal;
}

}  // namespace tavrel
