/*
 * Carries the calculator's inputs across runs by copying texts and check marks between the panel's
 * widgets and QSettings, one settings group per side. Both directions must use the same keys and
 * the same three-part order. The panel restores before it connects its change handlers; with them
 * connected, putting back a start part would already recompute the distance. Saving rewrites both
 * sides on each reported input change.
 */
#include "calc/panel/calcmemory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QStringList>

namespace tavrel::calc::memory {

namespace {

QString groupOf(Side side) {
    return side == Side::enemy ? QStringLiteral("calculator/enemy")
                               : QStringLiteral("calculator/own");
}

QStringList textsOf(const std::array<QLineEdit*, 3>& edits) {
    return {edits[0]->text(), edits[1]->text(), edits[2]->text()};
}

// Takes all three parts or none: a missing key gives an empty list, which fails the size check and
// leaves the fields as they are.
void restoreTexts(const QSettings& s, const QString& key, const std::array<QLineEdit*, 3>& edits) {
    const QStringList texts = s.value(key).toStringList();
    if (texts.size() != static_cast<qsizetype>(edits.size()))
        return;
    for (std::size_t k = 0; k < edits.size(); ++k)
        edits[k]->setText(texts[static_cast<qsizetype>(k)]);
}

void saveSide(QSettings& s, Side side, const SideControls& c) {
    s.beginGroup(groupOf(side));
    s.setValue(QStringLiteral("driveLevels"), textsOf(c.driveLevel));
    s.setValue(QStringLiteral("speed"), c.speed->currentText());
    s.setValue(QStringLiteral("start"), textsOf(c.start));
    s.setValue(QStringLiteral("distance"), textsOf(c.distance));
    s.setValue(QStringLiteral("finish"), textsOf(c.finish));
    // Unit types by their number in the catalogue, 1 for the first item.
    QStringList ticked;
    for (int i = 0; i < c.unitTypes->count(); ++i) {
        if (c.unitTypes->item(i)->checkState() == Qt::Checked)
            ticked << QString::number(i + 1);
    }
    s.setValue(QStringLiteral("unitTypes"), ticked);
    // The own arrival is not an input: calcAllTimes fills it from the enemy's return.
    if (side == Side::enemy)
        s.setValue(QStringLiteral("arrival"), textsOf(c.arrival));
    // Without this the next side's group would nest inside this one.
    s.endGroup();
}

}  // namespace

void save(const SideControls& enemy, const SideControls& own) {
    QSettings s;
    saveSide(s, Side::enemy, enemy);
    saveSide(s, Side::own, own);
}

bool restore(Side side, const SideControls& c) {
    QSettings s;
    s.beginGroup(groupOf(side));
    if (s.childKeys().isEmpty())
        return false;
    restoreTexts(s, QStringLiteral("driveLevels"), c.driveLevel);
    // Set as edit text, so a typed 55 comes back although the list holds only tens.
    if (s.contains(QStringLiteral("speed")))
        c.speed->setEditText(s.value(QStringLiteral("speed")).toString());
    restoreTexts(s, QStringLiteral("start"), c.start);
    restoreTexts(s, QStringLiteral("distance"), c.distance);
    restoreTexts(s, QStringLiteral("finish"), c.finish);
    if (s.contains(QStringLiteral("unitTypes"))) {
        const QStringList ticked = s.value(QStringLiteral("unitTypes")).toStringList();
        // Every item is set, so a saved "1", "3" ticks items 0 and 2 and unticks the rest; numbers
        // past the list's end match nothing.
        for (int i = 0; i < c.unitTypes->count(); ++i) {
            c.unitTypes->item(i)->setCheckState(
                ticked.contains(QString::number(i + 1)) ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (side == Side::enemy)
        restoreTexts(s, QStringLiteral("arrival"), c.arrival);
    return true;
}

}  // namespace tavrel::calc::memory
