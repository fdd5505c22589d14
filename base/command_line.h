#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace zaz {

// How a program's command line is answered before any application object exists.
struct CommandLineAnswers {
    // Whether an option the parser does not know ends the program. Qt's own options
    // (-platform, -display, -style, …) are always allowed: the application object takes them.
    bool refuseUnknownOptions = false;
    // The help printed for --help and, after the error line, for an unknown option; empty
    // for the parser's own.
    QString help;
    // The error line for an unknown option, with %1 for the program and %2 for the option.
    QString unknownOption = QStringLiteral("%1: unknown option: %2");

    // The parser's help, and unknown options refused.
    static CommandLineAnswers refusing()
    {
        CommandLineAnswers answers;
        answers.refuseUnknownOptions = true;
        return answers;
    }
};

// Adds --help and --version to `parser` and answers them when asked, before any
// application object exists, so that both work without a display and never reach a
// running instance: prints the help or "<program> <version>" on standard output and
// returns 0. Refused unknown options print the error line and the help on standard error
// and return 2. Other options are left to the caller.
std::optional<int> answerHelpOrVersion(
    QCommandLineParser &parser, int argc, char **argv, const CommandLineAnswers &answers = {});

// The arguments without Qt's own options and their values, which the application object
// removes once it exists.
QStringList withoutQtOptions(const QStringList &arguments);

} // namespace zaz
