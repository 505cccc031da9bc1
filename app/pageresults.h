#pragma once

#include <QObject>
#include <QString>

class QWebChannel;
class QWebEnginePage;

namespace tavrel {

// What the simulator page's results are as the page shows them.
enum class PageResults {
    None,   // no figure shows («—» everywhere, or a page without them)
    Fresh,  // figures the program wrote, for the set-up beside them
    Stale,  // figures the page greys out under «устарело»: its set-up has changed since
};

// Watches the figures of the simulator page, whatever changes them (a new document, «Очистить»,
// a changed field, the program's statements), and says when their state changes. A script in a
// world of its own reads the page's figure elements and tells this object through a web channel
// that the page's own scripts cannot reach. A figure is stale while the page gives its cell the
// class "stale".
class PageResultsWatch : public QObject {
    Q_OBJECT

  public:
    explicit PageResultsWatch(QWebEnginePage* page, QObject* parent = nullptr);
    ~PageResultsWatch() override;

    PageResults state() const { return m_state; }

    // For the page's script: the state it has just read ("none", "fresh" or "stale").
    Q_INVOKABLE void report(const QString& state);

  signals:
    void changed(tavrel::PageResults state);

  private:
    QWebChannel* m_channel = nullptr;
    PageResults m_state = PageResults::None;
};

}  // namespace tavrel
