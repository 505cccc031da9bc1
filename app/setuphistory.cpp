/*
 * Keeps the on-screen history list in step with the store. load(), add() and clearAsked() each
 * change the store, pass its outcome to report() for the notice bar, and rebuild the list with
 * fill(). reopen() goes the other way, from a list row through the stored query to an address for
 * the simulator's browser.
 */
#include "app/setuphistory.h"

#include <QTreeWidget>

#include <algorithm>

#include "app/dialogs.h"
#include "app/grouping.h"
#include "app/linkredirect.h"
#include "app/noticebar.h"
#include "app/unittexts.h"
#include "browser/webbrowser.h"
#include "simbridge/page_query.h"
#include "simbridge/plain_text.h"
#include "simbridge/request.h"

namespace tavrel {

// dialogs and prefixes are held by reference and must outlive this object. reopen() looks at
// prefixes on each call, so a prefix filled in after construction is seen.
SetupHistory::SetupHistory(Targets targets, Dialogs& dialogs, const LinkPrefixes& prefixes,
                           StatusNote status, const QString& folder, const QString& separator)
    : m_targets(targets),
      m_dialogs(dialogs),
      m_prefixes(prefixes),
      m_status(std::move(status)),
      m_store(folder.isEmpty() ? HistoryStore::defaultFolder() : folder),
      m_separator(separator) {}

void SetupHistory::load() {
    report(m_store.load());
    fill();
}

void SetupHistory::add(const FoughtRequest& request, const QDateTime& time) {
    // Both sides must be empty for a request to be skipped; a single unit on one side is enough to
    // keep it.
    const auto none = [](std::int32_t count) { return count == 0; };
    if (std::all_of(request.setup.attackerCounts.begin(), request.setup.attackerCounts.end(),
                    none) &&
        std::all_of(request.setup.defenderCounts.begin(), request.setup.defenderCounts.end(), none))
        return;
    report(m_store.add(
        HistoryEntry::fromRequest(request.setup, request.tally, request.figures, time)));
    // The list is refilled whatever the outcome, so it shows what the store holds even after a
    // failed save.
    fill();
}

void SetupHistory::reopen(int row) {
    // fill() appends items in the store's order, so a list row is also an index into entries().
    // Sorting the widget by itself would break that and reopen a different battle.
    if (row < 0 || row >= m_store.entries().size())
        return;
    // Before the handshake there is no offline page to open the set-up in.
    if (m_prefixes.to.isEmpty()) {
        m_status(kNotReady);
        return;
    }
    const BattleSetup setup = setupFromAddress(m_store.entries()[row].query.toStdString());
    m_targets.simulator->open(
        QString::fromStdString(reopenAddress(m_prefixes.to.toStdString(), setup)));
}

void SetupHistory::clearAsked() {
    if (m_store.entries().isEmpty())
        return;
    if (!m_dialogs.confirm(kClearCaption, kClearQuestion))
        return;
    report(m_store.clear());
    fill();
}

void SetupHistory::report(const HistoryStore::Outcome& outcome) {
    NoticeBar* notices = m_targets.notices;
    // This notice has no topic, so the withdrawal below leaves it alone. The unsaved notice has
    // one, which lets a later successful save take it away; an outcome that reports neither a
    // failure nor a save leaves it standing.
    if (!outcome.setAside.isEmpty())
        notices->post(outcome.setAside);
    if (!outcome.unsaved.isEmpty())
        notices->post(outcome.unsaved, kUnsavedTopic);
    else if (outcome.saved)
        notices->withdraw(kUnsavedTopic);
}

void SetupHistory::fill() {
    QTreeWidget* list = m_targets.list;
    // clear() deletes the items, so no pointer to one may be kept across a call to fill().
    list->clear();
    for (const HistoryEntry& entry : m_store.entries()) {
        // Passing the list as parent appends the item and makes the list its owner.
        auto* item = new QTreeWidgetItem(list);
        item->setText(kTimeColumn,
                      entry.time.toLocalTime().toString(QStringLiteral("dd.MM.yy HH:mm")));
        // Written anew from the set-up, so that an entry of any age reads as a new one does.
        const QString summary =
            QString::fromStdString(setupSummary(setupFromAddress(entry.query.toStdString())));
        item->setText(kSummaryColumn, summary);
        item->setToolTip(kSummaryColumn,
                         summary + QStringLiteral("\nПотери защитника в среднем: ") +
                             groupDecimal(entry.defenderLoss, 0, m_separator) +
                             QStringLiteral(" (") + defenceCostNote() + QLatin1Char(')'));
        item->setText(kBattlesColumn, groupThousands(entry.battles));
        item->setText(kWinColumn,
                      groupDecimal(entry.winChance, 1, m_separator) + QStringLiteral(" %"));
        item->setText(kLossColumn, groupDecimal(entry.attackerLoss, 0, m_separator));
        for (const int column : {kBattlesColumn, kWinColumn, kLossColumn})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
}

}  // namespace tavrel
