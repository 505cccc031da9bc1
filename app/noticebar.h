#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace tavrel {

// The strip above the pages for what the player must not miss: data set aside or not saved.
// Unlike a status-bar message, a notice stays until the player closes it (or until the state
// it describes is over, for one posted with a topic); its text wraps, so a long path shows
// whole. Notices stack, the oldest on top; past kShown they wait for a place. Hidden when empty.
class NoticeBar : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kShown = 3;
    static inline const QString kCloseTip = QStringLiteral("Закрыть уведомление");

    explicit NoticeBar(QWidget* parent = nullptr);

    // Shows text. With a topic it replaces the topic's notice still shown; a text already shown
    // is not shown twice.
    void post(const QString& text, const QString& topic = QString());
    // Takes the topic's notice away: what it said is no longer so.
    void withdraw(const QString& topic);

    // The texts of the notices, shown or waiting, oldest first.
    QStringList texts() const;
    // The widgets of the notices shown, for tests: the text label and the close button of each.
    QList<QLabel*> shownLabels() const;
    QList<QWidget*> shownCloseButtons() const;

  private:
    struct Notice {
        QString topic;
        QFrame* frame = nullptr;
        QLabel* label = nullptr;
        QWidget* close = nullptr;
    };
    void remove(QFrame* frame);
    void arrange();

    QVBoxLayout* m_layout = nullptr;
    QList<Notice> m_notices;
};

}  // namespace tavrel
