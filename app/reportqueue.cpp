/*
 * Sends each report to one of three places: the count of the open box, the count of an equal
 * waiting entry, or the end of the queue. showNext moves the front entry into m_current and opens
 * it; boxClosed empties m_current and calls showNext for the next one.
 */
#include "app/reportqueue.h"

#include <algorithm>
#include <utility>

namespace tavrel {

// At least one slot: with a limit of 0, report would call pop_front on an empty queue.
ReportQueue::ReportQueue(Box box, std::size_t maxWaiting)
    : m_box(std::move(box)), m_maxWaiting(std::max<std::size_t>(maxWaiting, 1)) {}

QString ReportQueue::boxText(const QString& message, std::int64_t repeats) {
    if (repeats <= 0)
        return message;
    return message + QStringLiteral("\n\n(ещё %1 раз)").arg(repeats);
}

QString ReportQueue::droppedNote(std::int64_t dropped) {
    return QStringLiteral("Пропущено сообщений об ошибках: %1").arg(dropped);
}

void ReportQueue::setDroppedNote(std::function<void(const QString& note)> dropped) {
    m_box.dropped = std::move(dropped);
}

void ReportQueue::report(const QString& message) {
    if (m_open && message == m_current.message) {
        ++m_current.repeats;
        if (m_box.setText)
            m_box.setText(boxText(m_current.message, m_current.repeats));
        return;
    }
    const auto same = std::find_if(m_waiting.begin(), m_waiting.end(),
                                   [&](const Entry& e) { return e.message == message; });
    if (same != m_waiting.end()) {
        ++same->repeats;
        return;
    }
    if (m_waiting.size() == m_maxWaiting) {
        m_waiting.pop_front();
        ++m_dropped;
        if (m_box.dropped)
            m_box.dropped(droppedNote(m_dropped));
    }
    m_waiting.push_back(Entry{message, 0});
    showNext();
}

void ReportQueue::boxClosed() {
    if (!m_open)
        return;
    m_open = false;
    m_current = Entry{};
    showNext();
}

void ReportQueue::showNext() {
    if (m_opening)
        return;
    m_opening = true;
    // A box closed inside open() leaves m_open false, and its nested showNext returns at once, so
    // this loop opens the next entry.
    while (!m_open && !m_waiting.empty()) {
        m_current = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Set before open(), or a boxClosed called from inside it would be ignored.
        m_open = true;
        m_box.open(boxText(m_current.message, m_current.repeats));
    }
    m_opening = false;
}

}  // namespace tavrel
