#pragma once

#include <QByteArray>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QUrl>

#include <memory>

#include "app/dialogs.h"
#include "app/mainwindow.h"
#include "app/settings.h"
#include "site/standinsite.h"
#include "tests/support/scripted_dialogs.h"

namespace tavrel::fixtures {

// Settings that send every page of the window to one test site and share its secrets.
Settings siteSettings(const QString& host, const QByteArray& requestSecret,
                      const QByteArray& replySecret);

// The base of the window's test classes: a stand-in site with its two secrets, the window built
// against it, and the steps every such test takes: start the window, put a page into the
// simulator, request a battle. The derived class starts the site in its initTestCase.
class WindowHarness : public QObject {
  protected:
    WindowHarness(QByteArray requestSecret, QByteArray replySecret);
    ~WindowHarness() override;

    // False when the site cannot listen.
    bool startSite() { return m_site.start(); }
    QString siteUrl(const QString& path) const {
        return QStringLiteral("http://") + m_site.host() + path;
    }
    // The settings of a window on this site.
    Settings windowSettings() const;

    // Replaces the window by one built with settings. Without boxes it gets ScriptedDialogs,
    // reachable as m_dialogs; with them m_dialogs is null.
    void buildWindow(const Settings& settings, std::unique_ptr<Dialogs> boxes = nullptr);
    void closeWindow();

    // Shows the window and waits until start-up is over and the simulator page shows its form.
    bool start();
    // Puts html into the simulator as the site's page /contract and waits until its element
    // "marker" is there, so a test never reads a page that is still loading.
    bool loadPage(const QString& html);
    // Sends the simulator to the offline page with query, as the page's own form does.
    void request(const QString& query);
    void request(const char* query) { request(QString::fromLatin1(query)); }
    // A button of the statistics panel by its object name, as the player finds it on the panel.
    QPushButton* panelButton(const char* name) const;

    const QByteArray m_requestSecret;
    const QByteArray m_replySecret;
    StandInSite m_site;
    std::unique_ptr<MainWindow> m_form;
    ScriptedDialogs* m_dialogs = nullptr;
};

}  // namespace tavrel::fixtures
