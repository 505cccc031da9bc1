/*
 * Builds tavrel-battle command lines and shows one in a field as tall as its wrapped text. The two
 * command functions put the numbers first and the quoted address last. In the view, setCommand()
 * and each resize of the field's viewport lead to fitHeight(), which lays the text out again to
 * find the height. copy() changes the button's caption, and a single-shot timer changes it back.
 */
#include "app/repeatcommand.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "simbridge/page_query.h"

namespace tavrel {

namespace {

const QString kProgram = QStringLiteral("tavrel-battle");

// Only ASCII letters and digits and the listed signs pass; a letter of another alphabet makes the
// word quoted.
bool shellLiteral(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           QStringView(u"@%+=:,./_-").contains(c);
}

QString addressWord(const BattleSetup& setup) {
    return shellQuoted(QString::fromStdString(requestAddress(setup)));
}

}  // namespace

// An empty word has to be quoted too, or the shell would see no argument at all. A quote inside
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
QString shellQuoted(const QString& word) {
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), shellLiteral))
        return word;
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// The numbers are filled in before the address is appended, so a percent sign followed by digits
// in the address is not taken for a placeholder.
QString requestCommand(const BattleSetup& setup, std::int64_t runs, std::uint64_t seed) {
    return kProgram + QStringLiteral(" --runs %1 --seed %2 ").arg(runs).arg(seed) +
           addressWord(setup);
}

QString replayCommand(const BattleSetup& setup, std::uint64_t seed, std::int64_t battle) {
    return kProgram + QStringLiteral(" --seed %1 --battle %2 --report ").arg(seed).arg(battle) +
           addressWord(setup);
}

RepeatCommandView::RepeatCommandView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("repeatCommand"));
    // As tall as the command it shows: the height left in a column goes to what is beside it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    commandField = new QPlainTextEdit(this);
    commandField->setObjectName(QStringLiteral("commandField"));
    commandField->setReadOnly(true);
    // The address has no blanks: it wraps anywhere, so that all of it shows.
    commandField->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    commandField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    commandField->setToolTip(QStringLiteral("Команда, которая повторяет этот расчёт в терминале"));
    copyButton = new QPushButton(kCopyCaption, this);
    copyButton->setObjectName(QStringLiteral("copyCommandButton"));
    commandField->viewport()->installEventFilter(this);
    row->addWidget(commandField, 1);
    row->addWidget(copyButton, 0, Qt::AlignTop);
    m_copiedShown = new QTimer(this);
    m_copiedShown->setSingleShot(true);
    m_copiedShown->setInterval(kCopiedMs);
    connect(m_copiedShown, &QTimer::timeout, this, [this] { copyButton->setText(kCopyCaption); });
    connect(copyButton, &QPushButton::clicked, this, &RepeatCommandView::copy);
    setVisible(false);
}

// The timer is stopped and the caption reset because a new command has not been copied yet, even
// if the last one was a moment ago.
void RepeatCommandView::setCommand(const QString& command) {
    commandField->setPlainText(command);
    m_copiedShown->stop();
    copyButton->setText(kCopyCaption);
    setVisible(!command.isEmpty());
    fitHeight();
}

QString RepeatCommandView::command() const {
    return commandField->toPlainText();
}

bool RepeatCommandView::eventFilter(QObject* watched, QEvent* event) {
    // The field's own width decides how the command wraps; it is known once the field is laid out.
    if (watched == commandField->viewport() && event->type() == QEvent::Resize)
        fitHeight();
    // The event is only watched here and still goes on to the viewport.
    return QWidget::eventFilter(watched, event);
}

// Sums the heights of the wrapped lines, then adds the document margin above and below and the
// frame. With a margin of 4 and three lines of 16 that is 48 + 8 = 56, plus the frame. Only the
// height is fixed, so the width stays with the layout.
void RepeatCommandView::fitHeight() {
    constexpr int kMostLines = 30;
    // The command laid out as the field wraps it, at the field's width; a command longer than
    // the field takes scrolls.
    const qreal margin = commandField->document()->documentMargin();
    const int width = commandField->viewport()->width();
    QTextLayout layout(command(), commandField->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int lines = 0;
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines < kMostLines;
         line = layout.createLine()) {
        line.setLineWidth(width - 2 * margin);
        height += line.height();
        ++lines;
    }
    layout.endLayout();
    // With no line laid out the field still gets the height of one.
    if (lines == 0)
        height = commandField->fontMetrics().height();
    // The count stops at kMostLines, so a command of exactly 30 lines also gets the scroll bar
    // policy that allows one.
    commandField->setVerticalScrollBarPolicy(lines < kMostLines ? Qt::ScrollBarAlwaysOff
                                                                : Qt::ScrollBarAsNeeded);
    const QMargins frame = commandField->contentsMargins();
    commandField->setFixedHeight(static_cast<int>(std::ceil(height + 2 * margin)) + frame.top() +
                                 frame.bottom());
}

void RepeatCommandView::copy() {
    QGuiApplication::clipboard()->setText(command());
    copyButton->setText(kCopiedCaption);
    // Starting a running timer begins its interval anew, so a second click keeps the caption for
    // the full time again.
    m_copiedShown->start();
    emit copied(command());
}

}  // namespace tavrel
