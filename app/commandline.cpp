/*
 * Turns the argument list into LaunchOptions without printing or quitting: a mistake becomes a
 * text in options.error, and help and version are only flagged for the caller. The options are
 * declared first, since both the help text and the parsing depend on them; then the flags are read
 * and the values checked. The first mistake ends the work, and what was set before it stays set.
 */
#include "app/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include "app/runstatus.h"

namespace tavrel {

LaunchOptions parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Симулятор боя: бои страницы симулятора считаются в фоне, по многу за раз."));
    const QCommandLineOption runsOption(
        QStringLiteral("runs"),
        QStringLiteral("Боёв на один расчёт, %1 … %2 (ставится в поле «Боёв:»).")
            .arg(RunStatus::kMinRuns)
            .arg(RunStatus::kMaxRuns),
        QStringLiteral("N"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"),
        QStringLiteral("Начальное число первого расчёта, как у tavrel-battle --seed S."),
        QStringLiteral("S"));
    const QCommandLineOption verboseOption(
        QStringLiteral("verbose"),
        QStringLiteral("Выводить в терминал и сообщения веб-движка: его отчёт о запуске "
                       "(qt.webenginecontext) и журнал Chromium."));
    // For tests and scripts that check the program starts: it quits once start-up is over.
    QCommandLineOption quitAfterStartOption(QStringLiteral("quit-after-start"));
    quitAfterStartOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(runsOption);
    parser.addOption(seedOption);
    parser.addOption(verboseOption);
    parser.addOption(quitAfterStartOption);
    // Not addHelpOption: it also lists --help-all for Qt's generic options, which this program
    // does not take apart. --help-all stays accepted, as --help, but unlisted.
    const QCommandLineOption helpOption(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("QCommandLineParser", "Displays help on commandline options."));
    QCommandLineOption helpAllOption(QStringLiteral("help-all"));
    helpAllOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(helpOption);
    parser.addOption(helpAllOption);
    // Takes both -v and --version, so -v is not free for --verbose.
    const QCommandLineOption versionOption = parser.addVersionOption();

    LaunchOptions options;
    // Made after the last option is added, so that it covers them all, and before parsing, so that
    // it is filled in on every return, errors included.
    options.helpText = parser.helpText();
    // parse() only reports a failure, where process() would print a message and end the program.
    // It takes the first argument for the program's name and skips it.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    options.help = parser.isSet(helpOption) || parser.isSet(helpAllOption);
    options.version = parser.isSet(versionOption);
    options.verbose = parser.isSet(verboseOption);
    options.quitAfterStart = parser.isSet(quitAfterStartOption);
    // Looked at after the flags, so --help with a stray word sets both help and error.
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("Лишние аргументы: %1")
                            .arg(parser.positionalArguments().join(QLatin1Char(' ')));
        return options;
    }
    if (parser.isSet(runsOption)) {
        bool ok = false;
        const QString text = parser.value(runsOption);
        // toInt() clears ok for text such as 12x, for an empty value and for a number too large
        // for an int; the range is checked only after that.
        const int runs = text.toInt(&ok);
        if (!ok || runs < RunStatus::kMinRuns || runs > RunStatus::kMaxRuns) {
            options.error = QStringLiteral("--runs: нужно целое число от %1 до %2, а не «%3»")
                                .arg(RunStatus::kMinRuns)
                                .arg(RunStatus::kMaxRuns)
                                .arg(text);
            return options;
        }
        options.runs = runs;
    }
    if (parser.isSet(seedOption)) {
        bool ok = false;
        const QString text = parser.value(seedOption);
        // toULongLong takes a sign and blanks; the seed is plain digits, as tavrel-battle has it.
        const bool digitsOnly =
            !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            });
        // ok guards the upper end: 18446744073709551616 is all digits but one too many for 64
        // bits, so it is refused. +5 would convert, but fails digitsOnly.
        const qulonglong seed = text.toULongLong(&ok);
        if (!ok || !digitsOnly) {
            options.error =
                QStringLiteral("--seed: нужно целое число от 0 до 18446744073709551615, а не «%1»")
                    .arg(text);
            return options;
        }
        options.seed = seed;
    }
    return options;
}

}  // namespace tavrel
