/*
 * Feeds argument lists to parseCommandLine and numbers to groupThousands and groupDecimal, and
 * compares what comes back with tables of expected results. Qt Test pairs a test slot with the
 * slot of the same name plus _data: the data slot builds the rows, the test slot runs once per row
 * and fetches its columns by name, so names and types must agree in both. The tests share no
 * state, so a row can be run alone. The argument rows leave out the program name, which the test
 * slots put in front.
 */
#include <QTest>

#include "app/commandline.h"
#include "app/grouping.h"
#include "tests/support/grouped.h"

using namespace Qt::StringLiterals;
using namespace tavrel;
using fixtures::grouped;

// The window's command line, and the grouped numbers of the status bar and the panel.
class CommandLineTest : public QObject {
    Q_OBJECT

  private slots:
    void accepted_data();
    void accepted();
    void switches_data();
    void switches();
    void refused_data();
    void refused();
    void helpNamesTheOptions();
    void thousands_data();
    void thousands();
    void decimals_data();
    void decimals();
};

// Missing values are written as plain ones. 0 is free to mean "no runs" because refused_data
// expects --runs 0 to be refused. A seed of 0 is valid, so the seed is compared as text, where "0"
// and "" differ.
void CommandLineTest::accepted_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("runs");      // 0: not given
    QTest::addColumn<QString>("seed");  // empty: not given
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");

    QTest::newRow("nothing") << QStringList{} << 0 << "" << false << false;
    QTest::newRow("runs") << QStringList{u"--runs"_s, u"1000"_s} << 1000 << u""_s << false << false;
    QTest::newRow("runs with =") << QStringList{u"--runs=7"_s} << 7 << u""_s << false << false;
    QTest::newRow("lowest runs") << QStringList{u"--runs"_s, u"1"_s} << 1 << u""_s << false
                                 << false;
    // 1 and 100000 are the ends of the accepted range; their neighbours 0 and 100001 are rows of
    // refused_data. A change of the range has to move the rows of both tables.
    QTest::newRow("highest runs") << QStringList{u"--runs"_s, u"100000"_s} << 100000 << u""_s
                                  << false << false;
    QTest::newRow("seed") << QStringList{u"--seed"_s, u"42"_s} << 0 << u"42"_s << false << false;
    QTest::newRow("seed 0") << QStringList{u"--seed=0"_s} << 0 << u"0"_s << false << false;
    // This is 2^64 - 1, the largest unsigned 64-bit value; the next number up is a row of
    // refused_data.
    QTest::newRow("largest seed") << QStringList{u"--seed"_s, u"18446744073709551615"_s} << 0
                                  << "18446744073709551615" << false << false;
    QTest::newRow("both") << QStringList{u"--seed"_s, u"9"_s, u"--runs"_s, u"30"_s} << 30 << u"9"_s
                          << false << false;
    QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u""_s << true << false;
    QTest::newRow("short help") << QStringList{u"-h"_s} << 0 << u""_s << true << false;
    // Has to set the same flag as --help, although helpNamesTheOptions checks that the help text
    // leaves it out.
    QTest::newRow("help-all") << QStringList{u"--help-all"_s} << 0 << u""_s << true << false;
    QTest::newRow("version") << QStringList{u"--version"_s} << 0 << u""_s << false << true;
}

void CommandLineTest::accepted() {
    QFETCH(QStringList, arguments);
    QFETCH(int, runs);
    QFETCH(QString, seed);
    QFETCH(bool, help);
    QFETCH(bool, version);

    arguments.prepend(QStringLiteral("tavrel"));
    const LaunchOptions o = parseCommandLine(arguments);
    // Checked before the values, so that a line wrongly refused fails with the parser's own
    // message and not with a puzzling mismatch in runs or seed.
    QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
    QCOMPARE(o.runs.value_or(0), runs);
    // A missing seed gives a null QString, which compares equal to the empty text of the row.
    QCOMPARE(o.seed ? QString::number(*o.seed) : QString(), seed);
    QCOMPARE(o.help, help);
    QCOMPARE(o.version, version);
}

// The options without a value, alone and among the others.
void CommandLineTest::switches_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<bool>("quitAfterStart");
    QTest::addColumn<int>("runs");  // 0: not given

    QTest::newRow("neither") << QStringList{u"--runs"_s, u"5"_s} << false << false << 5;
    QTest::newRow("verbose") << QStringList{u"--verbose"_s} << true << false << 0;
    QTest::newRow("quit after start") << QStringList{u"--quit-after-start"_s} << false << true << 0;
    // --quit-after-start stands right before --runs 9: a switch that swallowed the argument after
    // it would leave runs unset.
    QTest::newRow("both, among values")
        << QStringList{u"--quit-after-start"_s, u"--runs"_s, u"9"_s, u"--verbose"_s} << true << true
        << 9;
}

void CommandLineTest::switches() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, verbose);
    QFETCH(bool, quitAfterStart);
    QFETCH(int, runs);

    arguments.prepend(QStringLiteral("tavrel"));
    const LaunchOptions o = parseCommandLine(arguments);
    QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
    QCOMPARE(o.verbose, verbose);
    QCOMPARE(o.quitAfterStart, quitAfterStart);
    QCOMPARE(o.runs.value_or(0), runs);
}

// The second column is a fragment the error must contain, not its full wording: the message may be
// reworded as long as it still names the offending value or option.
void CommandLineTest::refused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("runs 0") << QStringList{u"--runs"_s, u"0"_s} << u"--runs"_s;
    QTest::newRow("runs above the spin box")
        << QStringList{u"--runs"_s, u"100001"_s} << u"100001"_s;
    QTest::newRow("runs negative") << QStringList{u"--runs=-5"_s} << u"-5"_s;
    QTest::newRow("runs not a number") << QStringList{u"--runs"_s, u"many"_s} << u"many"_s;
    QTest::newRow("runs without a value") << QStringList{u"--runs"_s} << u"runs"_s;
    QTest::newRow("seed negative") << QStringList{u"--seed=-1"_s} << u"-1"_s;
    QTest::newRow("seed with a sign") << QStringList{u"--seed"_s, u"+4"_s} << u"+4"_s;
    // This is 2^64. Plain 64-bit wraparound would turn it into 0, a valid seed, so the overflow
    // has to be noticed and reported.
    QTest::newRow("seed too large")
        << QStringList{u"--seed"_s, u"18446744073709551616"_s} << u"18446744073709551616"_s;
    // A conversion that detects the base from the prefix would read this as 16; seeds are decimal
    // only.
    QTest::newRow("seed in hex") << QStringList{u"--seed"_s, u"0x10"_s} << u"0x10"_s;
    QTest::newRow("unknown option") << QStringList{u"--threads"_s, u"3"_s} << u"threads"_s;
    QTest::newRow("verbose with a value") << QStringList{u"--verbose=2"_s} << u"verbose"_s;
    QTest::newRow("stray argument") << QStringList{u"sim=1&SH=5"_s} << u"sim=1&SH=5"_s;
}

void CommandLineTest::refused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);

    arguments.prepend(QStringLiteral("tavrel"));
    const LaunchOptions o = parseCommandLine(arguments);
    // A line wrongly accepted fails here too, as an empty error contains none of the fragments.
    QVERIFY2(o.error.contains(mentions), qPrintable(o.error));
    QVERIFY(!o.runs.has_value() || !o.seed.has_value());
}

// The list holds only the program name: helpText has to be filled even when --help was not given.
void CommandLineTest::helpNamesTheOptions() {
    const QString help = parseCommandLine({QStringLiteral("tavrel")}).helpText;
    for (const char* option : {"--runs <N>", "--seed <S>", "--verbose", "--help", "--version"}) {
        QVERIFY2(help.contains(QLatin1String(option)), option);
    }
    // Accepted as --help, but not offered: there are no Qt options to list apart. The hook of
    // the start-up tests is for them alone.
    for (const char* hidden : {"--help-all", "--quit-after-start"}) {
        QVERIFY2(!help.contains(QLatin1String(hidden)), qPrintable(help));
    }
}

void CommandLineTest::thousands_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << qint64{0} << "0";
    QTest::newRow("three digits") << qint64{999} << "999";
    QTest::newRow("four digits") << qint64{1000} << "1 000";
    QTest::newRow("seven digits") << qint64{1234567} << "1 234 567";
    QTest::newRow("negative") << qint64{-12000} << "-12 000";
    // The sign must not count as a digit: grouping by the length of the text would see four
    // characters and give "- 100".
    QTest::newRow("negative, three digits") << qint64{-100} << "-100";
    // This value has no positive counterpart in qint64, so negating it before grouping would
    // overflow.
    QTest::newRow("the most negative")
        << std::numeric_limits<qint64>::min() << "-9 223 372 036 854 775 808";
}

void CommandLineTest::thousands() {
    QFETCH(qint64, value);
    QFETCH(QString, text);
    // The groups are joined by no-break spaces: a number never breaks across lines.
    QCOMPARE(groupThousands(value), grouped(text));
}

// The decimals column is an upper bound, not a fixed width: 1234567.0 with 1 decimal gets no
// fraction at all, and 12.50 with 2 ends after the 5.
void CommandLineTest::decimals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 1234567.0 << 1 << "1 234 567";
    QTest::newRow("one decimal") << 1234.56 << 1 << "1 234,6";
    QTest::newRow("trailing zero dropped") << 12.50 << 2 << "12,5";
    // Rounding has to come before grouping: 999 has no separator, but 999.96 to one decimal is
    // 1000.0, which needs one.
    QTest::newRow("rounds up into the whole part") << 999.96 << 1 << "1 000";
    QTest::newRow("negative") << -4567.25 << 2 << "-4 567,25";
    // Rounded to one decimal this is minus zero; the sign has to go along with the digits.
    QTest::newRow("negative that rounds to 0") << -0.01 << 1 << "0";
    // 2.5 is exact in binary, so this is a true tie. It goes away from zero, to 3; rounding half
    // to even would give 2.
    QTest::newRow("no decimals") << 2.5 << 0 << "3";
    QTest::newRow("small fraction") << 0.05 << 2 << "0,05";
}

void CommandLineTest::decimals() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(groupDecimal(value, decimals, QStringLiteral(",")), grouped(text));
}

QTEST_MAIN(CommandLineTest)
#include "commandline_test.moc"
