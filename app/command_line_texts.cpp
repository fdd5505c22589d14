/*
 * Builds zaz's answers to --help and to an unknown option. It uses the Japanese texts when the
 * locale's language is Japanese, and the English help otherwise.
 */
#include "app/command_line_texts.h"

namespace zaz {

CommandLineAnswers zazCommandLine(const QLocale &locale)
{
    // Starts from refusing(), so any field a branch leaves unset keeps what refusing() gave; the
    // English branch leaves unknownOption that way.
    CommandLineAnswers answers = CommandLineAnswers::refusing();
    if (locale.language() == QLocale::Japanese) {
        answers.help = QStringLiteral("使い方: zaz [オプション]\n"
                                      "画面の隅にいるマスコット、Ruvove。\n"
                                      "\n"
                                      "オプション:\n"
                                      "  -h, --help     このヘルプを表示して終わります。\n"
                                      "  -v, --version  プログラムの名前とバージョンを表示して終わります。\n");
        answers.unknownOption = QStringLiteral("%1: 知らないオプションです: %2");
    } else {
        answers.help = QStringLiteral("Usage: zaz [options]\n"
                                      "Ruvove, a mascot in the corner of the screen.\n"
                                      "\n"
                                      "Options:\n"
                                      "  -h, --help     Print the options and end.\n"
                                      "  -v, --version  Print the program's name and version and end.\n");
    }
    return answers;
}

} // namespace zaz
