// The scripted draw source of the tests, and the battle fought on it.

#include "tests/engine/support/draw_script.h"

#include <stdexcept>
#include <string>

#include "engine/plain_round.h"

namespace tavrel {

std::uint32_t DrawScript::below(std::uint32_t n) {
    m_bounds.push_back(n);
    const std::size_t i = m_bounds.size() - 1;
    if (m_raise != nullptr && i == m_raiseAt)
        m_raise->store(true, std::memory_order_relaxed);
    if (i >= m_script.size())
        return m_after < n ? m_after : n - 1;
    if (m_script[i] >= n) {
        throw std::logic_error("scripted draw " + std::to_string(i) + " is " +
                               std::to_string(m_script[i]) + ", not below " + std::to_string(n));
    }
    return m_script[i];
}

// The plain path on scripted draws, which the tests reach through BattleProbe::simulate.
template BattleResult Battle::run<DrawScript>(DrawScript&, const BattleControl&);

}  // namespace tavrel
