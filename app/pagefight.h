#pragma once

#include <QString>

#include "simbridge/request_setup.h"

namespace tavrel {

class WebBrowser;

// Said when the page cannot open a set-up yet.
inline const QString kPageNotReady = QStringLiteral("Симулятор ещё не готов открыть бой.");

// Opens the set-up in the offline simulator page with its fields filled, as a history entry
// does, and once that page has loaded asks it for the battle, as its own button would: the
// request then takes the page's usual road and its figures come into that page. offlinePrefix
// is the handshake's prefix of the offline page; empty, before the handshake, nothing opens and
// the answer is false.
bool fightOnPage(WebBrowser* simulator, const QString& offlinePrefix, const BattleSetup& setup);

}  // namespace tavrel
