#pragma once

#include <QString>

#include <optional>

namespace tavrel {

// Text with every occurrence of find replaced, left to right, without overlaps; a replacement is
// never searched again, and an empty find leaves the text as it is.
QString replaceAll(const QString& source, const QString& find, const QString& replacement);

// The two prefixes of battle-link redirection: links to the online simulator hold `from` right
// after their scheme, and `to` (the offline simulator with the start-up handshake's parameters)
// takes its place. Both are empty until the handshake sets them, and then nothing is rewritten.
struct LinkPrefixes {
    QString from;
    QString to;

    // The address to open for a battle link: the text rewritten, when that changed it and the
    // result leads to the offline simulator, that is `to` right after an http or https scheme.
    // A text that only carries the prefix somewhere else (in the query of a foreign address, in a
    // "javascript:" text) is left alone, exactly like a text without the prefix: opened, it would
    // hand the handshake's random number and checksum to that host, and the simulator browser
    // would take every navigation of the foreign page for a battle request.
    std::optional<QString> rewrite(const QString& text) const;

    // True when address is "http://" or "https://" followed directly by `to`.
    bool opensOffline(const QString& address) const;
};

}  // namespace tavrel
