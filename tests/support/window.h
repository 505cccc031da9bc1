#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "app/settings.h"
#include "app/tform1.h"

namespace tavrel::fixtures {

// Settings that send every page of the window to one test site and share its secrets.
Settings siteSettings(const QString& host, const QByteArray& requestSecret,
                      const QByteArray& replySecret);

// Shows the window and waits until start-up is over and the simulator page shows its form.
bool startWindow(TForm1& form);

// Puts html into the simulator under url and waits until its element "marker" is there, so a
// test never reads a page that is still loading.
bool loadMarkedPage(TForm1& form, const QString& html, const QUrl& url);

// Sends the simulator to the offline page with query, as the page's own form does.
void requestBattle(TForm1& form, const QString& query);

}  // namespace tavrel::fixtures
