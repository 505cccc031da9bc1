#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "simbridge/request_setup.h"

#include "app/pageresults.h"

namespace tavrel {

class WebBrowser;
struct BattleSetup;
struct FoughtRequest;
struct ForumSource;

// Reads the set-up of the simulator page's form, its named inputs as the form would send them,
// and hands it to done later; nothing without a document or a form. done is not called when
// context has gone first.
void readPageSetup(WebBrowser* simulator, QObject* context,
                   std::function<void(std::optional<BattleSetup> setup)> done);

// The copy commands: a link to the maker's online simulator for the set-up on the page, the last
// request's figures with its statistics as plain text, and its results as a forum post or as
// text that lines up in a fixed-width font. Each puts its text on the clipboard and says so in
// the status bar.
class SetupSharing : public QObject {
    Q_OBJECT

  public:
    using StatusNote = std::function<void(const QString& text)>;

    static inline const QString kLinkCopied =
        QStringLiteral("Ссылка на бой скопирована в буфер обмена.");
    static inline const QString kNoForm =
        QStringLiteral("На странице симулятора нет боя, чтобы дать на него ссылку.");
    static inline const QString kResultsCopied =
        QStringLiteral("Результаты скопированы в буфер обмена.");
    static inline const QString kForumCopied =
        QStringLiteral("Результаты скопированы для форума в буфер обмена.");
    static inline const QString kFixedWidthCopied =
        QStringLiteral("Результаты скопированы как текст в буфер обмена.");
    static inline const QString kNoResults =
        QStringLiteral("Нет результатов: на этой странице ещё не рассчитан бой.");
    // The first line of results the page shows greyed under «устарело».
    static inline const QString kStaleLine =
        QStringLiteral("Устарело: набор на странице изменён после этого расчёта.");

    // siteHost: the maker's site as battle links write it.
    SetupSharing(WebBrowser* simulator, QString siteHost, QString separator, StatusNote status,
                 QObject* parent = nullptr);

    // «Копировать ссылку на бой». The page's fields are read by a script whose answer comes
    // later; the clipboard is set then, and linkCopied() follows.
    void copyLink();
    // The set-up now in the page's fields, typed changes included, handed to done when the
    // page's script answers; nothing, with kNoForm said, where the page holds no form. done is
    // not called once this object has gone.
    void readPageSetup(std::function<void(const BattleSetup& setup)> done);
    // «Копировать результаты»: the results of the request that the page shows.
    void copyResults();
    // «Копировать для форума» and «Копировать как текст»: the same results in BBCode with the
    // sides in colours, or lined up for a chat; both end with the set-up's link.
    void copyForumPost();
    void copyFixedWidthText();

    // The results that copyResults() copies, as the page shows them now; null forgets them, as
    // when the page goes elsewhere.
    void setResults(std::shared_ptr<const FoughtRequest> request);
    // The page's results as the page shows them: none to copy while it shows none, and marked
    // as out of date while it greys them out.
    void followPage(PageResults results);

  signals:
    void linkCopied(const QString& link);

  private:
    void copyResultsAs(std::string (*text)(const ForumSource&), const QString& note);

    WebBrowser* m_simulator = nullptr;
    QString m_siteHost;
    QString m_separator;
    StatusNote m_status;
    std::shared_ptr<const FoughtRequest> m_results;
    PageResults m_shown = PageResults::None;
};

}  // namespace tavrel
