#pragma once

// A draw source for the engine's tests, not for the program: it replays a script of draws.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavrel {

// A draw source that replays scripted values and logs what was asked of it, so that a test can
// force a situation and then check how many draws of which size the battle made.
class DrawScript {
  public:
    // After the script runs out every draw gives min(after, n - 1).
    explicit DrawScript(std::vector<std::uint32_t> script, std::uint32_t after = 0)
        : m_script(std::move(script)), m_after(after) {}

    // Throws std::logic_error when a scripted value does not fit the draw.
    std::uint32_t below(std::uint32_t n);
    std::uint64_t draws() const { return m_bounds.size(); }
    // The n of every draw so far, in order.
    const std::vector<std::uint32_t>& bounds() const { return m_bounds; }

    // One shot as the battle fired it: the firing side, the shooter's and the target's positions.
    struct Shot {
        int side = 0;
        std::size_t shooter = 0, target = 0;
        bool operator==(const Shot&) const = default;
    };
    void shot(int side, std::size_t shooter, std::size_t target) {
        m_shots.push_back({side, shooter, target});
    }
    const std::vector<Shot>& shotLog() const { return m_shots; }

    // Sets the flag as the draw with this index (counted from 0) is made, standing in for a
    // watcher that asks to stop at an exact moment.
    void raiseAt(std::uint64_t draw, std::atomic<bool>& flag) {
        m_raiseAt = draw;
        m_raise = &flag;
    }

  private:
    std::vector<std::uint32_t> m_script;
    std::uint32_t m_after = 0;
    std::vector<std::uint32_t> m_bounds;
    std::vector<Shot> m_shots;
    std::uint64_t m_raiseAt = 0;
    std::atomic<bool>* m_raise = nullptr;
};

}  // namespace tavrel
