#include "simbridge/request_setup.h"

#include "simbridge/digit_groups.h"

namespace tavrel {

std::int64_t unitTotal(const BattleSetup& setup) {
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
    if (total <= kMaxRequestUnits)
        return {};
    return "Бой слишком велик для расчёта: в нём " + groupedInteger(total) +
           " единиц, а допускается не больше " + groupedInteger(kMaxRequestUnits) +
           ". Уменьшите число кораблей или обороны и запустите расчёт снова.";
}

}  // namespace tavrel
