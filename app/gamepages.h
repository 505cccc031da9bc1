#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>

class QTabWidget;
class QWidget;

namespace tavrel {

class Dialogs;
struct Settings;

// The add-game page mechanism: whenever an add-game page is shown it turns itself into a numbered
// game page with a browser on the game, and a fresh add-game page is appended behind it, up to
// game 15.
class GamePages : public QObject {
    Q_OBJECT

  public:
    static constexpr std::int32_t kMaxGames = 15;
    static inline const QString kAddGameCaption = QStringLiteral("Добавить акк");
    static inline const QString kLimitMessage =
        QStringLiteral("Ограничение максимум 15 игр. Надо больше - пишите");

    // window owns every page and browser created here; names are unique within it.
    GamePages(QWidget* window, QTabWidget* pageTabs, Dialogs& dialogs, const Settings& settings,
              QObject* parent = nullptr);

    // Gives page the add-game show handler (addGameTab at start-up; pages made here get it
    // themselves).
    void watch(QWidget* page);
    bool isWatched(QWidget* page) const { return m_addGamePages.contains(page); }

    // 0 at process start; start-up sets it to 1 once it has finished.
    std::int32_t gameCount() const { return m_gameCount; }
    void setGameCount(std::int32_t count) { m_gameCount = count; }

    // The show handler of an add-game page. Failures go to the default error handler.
    void showAddGamePage(QWidget* page);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void turnIntoGamePage(QWidget* page);
    void requireFreeName(const QString& name) const;

    QWidget* m_window = nullptr;
    QTabWidget* m_pageTabs = nullptr;
    Dialogs& m_dialogs;
    const Settings& m_settings;
    QSet<QWidget*> m_addGamePages;
    std::int32_t m_gameCount = 0;
};

}  // namespace tavrel
