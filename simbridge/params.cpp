/*
 * Cuts a query into upper-case entries and looks values up by name; as the cut runs from the right
 * and the look-up stops at the first match, the last of several items with one name wins, so
 * "br=3&br=4" reads 4.
 */
#include "simbridge/params.h"

#include "textnum/textnum.h"

namespace tavrel {

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

}  // namespace

std::vector<std::string> splitParams(std::string_view text, std::string_view delimiters) {
    std::vector<std::string> result;
    std::string_view rest = text;
    while (true) {
        const std::size_t cut = rest.find_last_of(delimiters);
        // Without a delimiter left, the whole rest is the last piece and the loop ends after it.
        const std::size_t start = cut == std::string_view::npos ? 0 : cut + 1;
        const std::string_view piece = rest.substr(start);
        if (!piece.empty()) {
            std::string entry(piece);
            for (char& c : entry)
                c = upper(c);
            result.push_back(std::move(entry));
        }
        if (cut == std::string_view::npos)
            break;
        rest = rest.substr(0, cut);
    }
    return result;
}

std::string ParamList::value(std::string_view name) const {
    for (const std::string& entry : m_entries) {
        const std::size_t eq = entry.find('=');
        // An entry without "=" is passed over, but "br=" does match: its empty value ends the
        // search and integer() gives 0, even if "br=3" stands earlier in the text.
        if (eq == std::string::npos)
            continue;
        if (sameIgnoringCase(std::string_view(entry).substr(0, eq), name))
            return entry.substr(eq + 1);
    }
    return {};
}

std::int32_t ParamList::integer(std::string_view name) const {
    const std::string text = value(name);
    if (text.empty())
        return 0;
    return tryStrToInt(text).value_or(0);
}

}  // namespace tavrel
