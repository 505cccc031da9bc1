#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

namespace tavrel {

// The policy behind every failure box: one box at a time and never one inside another. While a
// box is open, further reports of its text only raise its count; other texts wait in a bounded
// queue, whose oldest entries are dropped when a page fails faster than the player can read.
class ReportQueue {
  public:
    // What the queue drives: the one box and the note about dropped reports.
    struct Box {
        // Opens the box with this text and returns without waiting for the player; the owner
        // calls boxClosed() once the player has closed it, possibly from inside open itself.
        std::function<void(const QString& text)> open;
        // Replaces the text of the open box.
        std::function<void(const QString& text)> setText;
        // Tells the player that reports were dropped unread; the note replaces the previous one.
        std::function<void(const QString& note)> dropped;
    };

    static constexpr std::size_t kMaxWaiting = 20;

    explicit ReportQueue(Box box, std::size_t maxWaiting = kMaxWaiting);

    // Never blocks and never runs an event loop, so it is safe inside any event handler.
    void report(const QString& message);
    void boxClosed();

    bool boxOpen() const { return m_open; }
    // The report shown in the open box, without its count.
    const QString& openMessage() const { return m_current.message; }
    // Reports of the open box's text that came after the first.
    std::int64_t repeats() const { return m_current.repeats; }
    std::size_t waiting() const { return m_waiting.size(); }
    std::int64_t droppedCount() const { return m_dropped; }

    // The text a box shows for a report that came 1 + repeats times.
    static QString boxText(const QString& message, std::int64_t repeats);
    static QString droppedNote(std::int64_t dropped);

    // Replaces the note callback; the window sets it once it has a place for the note.
    void setDroppedNote(std::function<void(const QString& note)> dropped);

  private:
    // One text and how many more times it came while it waited or was shown.
    struct Entry {
        QString message;
        std::int64_t repeats = 0;
    };

    void showNext();

    Box m_box;
    std::size_t m_maxWaiting = kMaxWaiting;
    std::deque<Entry> m_waiting;
    Entry m_current;
    bool m_open = false;
    // True while showNext runs, so that a box that closes inside open() does not start a second
    // showNext beneath the first.
    bool m_opening = false;
    std::int64_t m_dropped = 0;
};

}  // namespace tavrel
