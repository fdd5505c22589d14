#pragma once

#include "base/command_line.h"

#include <QLocale>

namespace zaz {

// zaz's help and its error line for an unknown option, in Japanese under a Japanese
// locale and in English otherwise; both languages are kept here side by side.
CommandLineAnswers zazCommandLine(const QLocale &locale = QLocale::system());

} // namespace zaz
