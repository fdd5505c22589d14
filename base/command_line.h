#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

namespace zaz {

// Adds --help and --version to `parser` and answers them when asked, before any
// application object exists, so that both work without a display and never reach a
// running instance: prints the help or "<program> <version>" on standard output and
// returns 0. Other options are left to the caller (the application object removes Qt's).
std::optional<int> answerHelpOrVersion(QCommandLineParser &parser, int argc, char **argv);

} // namespace zaz
