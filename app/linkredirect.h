#pragma once

#include <QString>

#include <optional>

namespace tavrel {

// Text with every occurrence of find replaced, left to right, without overlaps; a replacement is
// never searched again, and an empty find leaves the text as it is.
QString replaceAll(const QString& source, const QString& find, const QString& replacement);

// The longest request target (the path and the query, as sent) that the stand-in site takes: its
// request line holds 8 KiB with "GET " and " HTTP/1.1", and a little is left for a browser that
// encodes a character or two more than Qt does.
inline constexpr qsizetype kLongestStandInTarget = 8 * 1024 - 64;

// Why a text does not open as a battle link.
enum class LinkRefusal {
    NotReady,         // the handshake has not set the prefixes yet
    Empty,            // no text at all
    NotAnAddress,     // no http or https address
    OtherSite,        // an address of a host other than the maker's site
    NotTheSimulator,  // an address of the maker's site, but not of its online simulator
};

// The two prefixes of battle-link redirection: links to the online simulator hold `from` right
// after their scheme, and `to` (the offline simulator with the start-up handshake's parameters)
// takes its place. Both are empty until the handshake sets them, and then nothing is rewritten.
struct LinkPrefixes {
    QString from;
    QString to;
    // The maker's site is the stand-in on this machine's loopback. Its links name the port of the
    // start that copied them, and another player of this program has a port of his own: a link to
    // a stand-in simulator page (the online one or the offline one) on any loopback port is then
    // taken for a link to this site.
    bool standIn = false;

    // The address to open for a battle link: the text rewritten, when that changed it and the
    // result leads to the offline simulator, that is `to` right after an http or https scheme.
    // A text that only carries the prefix somewhere else (in the query of a foreign address, in a
    // "javascript:" text) is left alone, exactly like a text without the prefix: opened, it would
    // hand the handshake's random number and checksum to that host, and the simulator browser
    // would take every navigation of the foreign page for a battle request.
    std::optional<QString> rewrite(const QString& text) const;

    // Why rewrite() left text alone.
    LinkRefusal refusal(const QString& text) const;

    // For a rewritten address longer than the stand-in site takes: the offline simulator's
    // address for the set-up it carries, its other items and the repeated keys left out, as the
    // history reopens a set-up. Nullopt when the address goes as it is: it fits, the site is
    // another, or it asks for a battle, which the simulator page fights without sending it.
    std::optional<QString> shortened(const QString& address) const;

    // True when address is "http://" or "https://" followed directly by `to`.
    bool opensOffline(const QString& address) const;

  private:
    // A link to a stand-in simulator page on a loopback port, as the same link to this site's
    // online simulator; any other text as it is.
    QString onThisSite(const QString& text) const;
};

// The host (with its port) that an http or https address names; empty for any other text.
QString addressHost(const QString& text);

}  // namespace tavrel
