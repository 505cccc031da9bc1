#pragma once

#include <QString>

#include <optional>

// Text with every occurrence of find replaced, left to right, without overlaps; a replacement is
// never searched again, and an empty find leaves the text as it is.
QString replaceAll(const QString& source, const QString& find, const QString& replacement);

// True for a text that starts with "http://" or "https://" (the scheme in any letter case).
bool isWebAddress(const QString& text);

// The two prefixes of battle-link redirection: links to the online simulator hold `from` right
// after their scheme, and `to` (the offline simulator with the start-up handshake's parameters)
// takes its place. Both are empty until the handshake sets them, and then nothing is rewritten.
struct LinkPrefixes {
    QString from;
    QString to;

    // The address to open for a battle link: the text rewritten, when that changed it and the
    // result is a web address. A text that only smuggles the prefix into some other kind of
    // address (a "javascript:" text, say) is left alone, exactly like a text without the prefix.
    std::optional<QString> rewrite(const QString& text) const;
};
