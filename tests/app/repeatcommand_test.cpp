#include "app/repeatcommand.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

#include "simbridge/page_query.h"
#include "simbridge/request.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// What a POSIX shell makes of a command line: its words, one a line.
QStringList shellWords(const QString& commandLine) {
    QProcess shell;
    shell.start(u"/bin/sh"_s, {u"-c"_s, u"printf '%s\\n' "_s + commandLine});
    if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
        return {u"<the shell failed>"_s};
    QString out = QString::fromUtf8(shell.readAllStandardOutput());
    out.chop(1);
    return out.split(u'\n');
}

BattleSetup mixedSetup() {
    BattleSetup setup;
    setup.tech.attacker.attack = 10;
    setup.tech.defender.shield = 7;
    setup.attackerCounts[3] = 100;
    setup.attackerCounts[13] = 2;
    setup.defenderCounts[16] = 40;
    setup.defenderCounts[22] = 1;
    return setup;
}

}  // namespace

// The commands that repeat a request in a terminal, and the view that shows and copies them.
class RepeatCommandTest : public QObject {
    Q_OBJECT

  private slots:
    void shellReadsTheWordBack_data();
    void shellReadsTheWordBack();
    void commandsNameEverything();
    void viewShowsAndCopiesTheWholeCommand_data();
    void viewShowsAndCopiesTheWholeCommand();
};

void RepeatCommandTest::shellReadsTheWordBack_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << u"--seed"_s << u"--seed"_s;
    QTest::newRow("address") << u"sim=1&I=5&SH2=3"_s << u"'sim=1&I=5&SH2=3'"_s;
    QTest::newRow("empty") << QString() << u"''"_s;
    QTest::newRow("quote") << u"it's"_s << u"'it'\\''s'"_s;
    QTest::newRow("blank and dollar") << u"a b$HOME"_s << u"'a b$HOME'"_s;
    QTest::newRow("glob and semicolon") << u"*;ls"_s << u"'*;ls'"_s;
    QTest::newRow("non-ASCII") << u"бой"_s << u"'бой'"_s;
}

void RepeatCommandTest::shellReadsTheWordBack() {
    QFETCH(QString, word);
    QFETCH(QString, quoted);
    QCOMPARE(shellQuoted(word), quoted);
    QCOMPARE(shellWords(u"x "_s + shellQuoted(word) + u" y"_s),
             (QStringList{u"x"_s, word, u"y"_s}));
}

// The whole command: the program, the options and the request's address, which reads back as the
// set-up fought.
void RepeatCommandTest::commandsNameEverything() {
    const BattleSetup setup = mixedSetup();
    const QString address = QString::fromStdString(requestAddress(setup));
    QCOMPARE(address, u"sim=1&attack=10&I=100&KLS=2&shield2=7&RB2=40&MK2=1"_s);
    const RequestReading read = readRequest(address.toStdString());
    QCOMPARE(read.kind, RequestKind::Accepted);
    QCOMPARE(setupQuery(read.setup), setupQuery(setup));
    QCOMPARE(requestAddress(BattleSetup{}), std::string("sim=1"));

    QCOMPARE(shellWords(requestCommand(setup, 1000, 18446744073709551615ULL)),
             (QStringList{u"tavrel-battle"_s, u"--runs"_s, u"1000"_s, u"--seed"_s,
                          u"18446744073709551615"_s, address}));
    QCOMPARE(shellWords(replayCommand(setup, 77, 412)),
             (QStringList{u"tavrel-battle"_s, u"--seed"_s, u"77"_s, u"--battle"_s, u"412"_s,
                          u"--report"_s, address}));
}

void RepeatCommandTest::viewShowsAndCopiesTheWholeCommand_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<BattleSetup>("setup");
    BattleSetup every;
    for (const SetupKey& key : setupKeys())
        setKeyValue(every, key, 2147483647);
    QTest::newRow("a few keys, panel width") << 430 << mixedSetup();
    QTest::newRow("every key, report window width") << 880 << every;
    QTest::newRow("every key, panel width") << 430 << every;
}

// As the report window builds it: the command set before the window shows, in a column above a
// table that takes the height left.
void RepeatCommandTest::viewShowsAndCopiesTheWholeCommand() {
    QFETCH(int, width);
    QFETCH(BattleSetup, setup);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* view = new RepeatCommandView(&window);
    column->addWidget(view);
    column->addWidget(new QTableWidget(3, 3, &window));
    QVERIFY(view->isHidden());
    const QString command = requestCommand(setup, 1000, 5);
    view->setCommand(command);
    window.resize(width, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(view->isVisible());
    QCOMPARE(view->command(), command);

    // All of it in sight: the field is as tall as the command's lines as it wraps them, and no
    // taller by a line.
    const QPlainTextEdit* field = view->commandField;
    const qreal lines = field->document()->documentLayout()->documentSize().height();
    const int lineHeight = field->fontMetrics().lineSpacing();
    const qreal margins = 2 * field->document()->documentMargin();
    QVERIFY(lines > 1);
    const QString shown = QString::number(lines) + u" lines in "_s +
                          QString::number(field->viewport()->height()) + u" pixels"_s;
    QVERIFY2(lines * lineHeight + margins <= field->viewport()->height(), qPrintable(shown));
    QVERIFY2(field->viewport()->height() < (lines + 1) * lineHeight + margins, qPrintable(shown));
    // The view no taller than what it shows: no blank band above or below the field.
    QCOMPARE(view->height(), std::max(field->height(), view->copyButton->height()));

    QApplication::clipboard()->setText(u"before"_s);
    QTest::mouseClick(view->copyButton, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), command);
    QCOMPARE(view->copyButton->text(), RepeatCommandView::kCopiedCaption);
    QTRY_COMPARE_WITH_TIMEOUT(view->copyButton->text(), RepeatCommandView::kCopyCaption,
                              RepeatCommandView::kCopiedMs * 3);

    view->setCommand(QString());
    QVERIFY(view->isHidden());
}

QTEST_MAIN(RepeatCommandTest)
#include "repeatcommand_test.moc"
