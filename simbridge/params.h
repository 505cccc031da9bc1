#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// Cuts text at any of the delimiter characters, working from the right-hand end: the last piece
// comes first, empty pieces are dropped, and a-z become A-Z (nothing is decoded).
std::vector<std::string> splitParams(std::string_view text, std::string_view delimiters);

// The parameter list of the most recent navigation of the simulator browser, with its look-ups.
class ParamList {
  public:
    // Takes the entries of a list cut by splitParams, dropping every earlier entry.
    void replace(std::vector<std::string> entries) { m_entries = std::move(entries); }

    const std::vector<std::string>& entries() const { return m_entries; }

    // The value of the first entry whose name (the text before its first "=") equals name without
    // regard to letter case; empty when none matches. Only ASCII letters fold: every name the
    // system looks up is ASCII, and other bytes compare exactly.
    std::string value(std::string_view name) const;

    // The value read as a signed 32-bit integer; 0 when absent, empty, malformed or out of range.
    std::int32_t integer(std::string_view name) const;

  private:
    std::vector<std::string> m_entries;
};

}  // namespace tavrel
