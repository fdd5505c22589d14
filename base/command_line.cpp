#include "base/command_line.h"

#include "base/app_identity.h"

#include <QFileInfo>

#include <cstdio>

namespace zaz {

std::optional<int> answerHelpOrVersion(QCommandLineParser &parser, int argc, char **argv)
{
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Unknown options are not an error here: they may be Qt's own (-platform, -display).
    parser.parse(arguments);
    const QString program = QFileInfo(arguments.value(0)).fileName();
    if (parser.isSet(help)) {
        // Without an application object the help names no program.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), program);
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::fputs(qPrintable(program + u' ' + appVersion() + u'\n'), stdout);
        return 0;
    }
    return std::nullopt;
}

} // namespace zaz
