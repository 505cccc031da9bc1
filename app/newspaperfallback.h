#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWebEngineLoadingInfo;

namespace tavrel {

class WebBrowser;

// The newspaper's page when its site cannot be reached: in place of the engine's error page, a
// page that says so in plain words, with «Повторить», a link that opens the address once more.
// A site that answers, even with an error of its own, shows what it answered.
class NewspaperFallback : public QObject {
    Q_OBJECT

  public:
    static inline const QString kUnreachable =
        QStringLiteral("Газету сейчас не открыть: не удалось связаться с её сайтом.");
    static inline const QString kRetryCaption = QStringLiteral("Повторить");

    explicit NewspaperFallback(WebBrowser* newspaper, QObject* parent = nullptr);

  private:
    void loadingChanged(const QWebEngineLoadingInfo& info);
    // Shows the page for m_address once the current event has returned.
    void showLater();

    WebBrowser* m_newspaper = nullptr;
    // The address that could not be reached, which «Повторить» opens.
    QUrl m_address;
    int m_interruptions = 0;
};

}  // namespace tavrel
