/*
 * Answers --help, --version and unknown options from the raw argv before any application object
 * exists. withoutQtOptions first removes the options that Qt's application object takes, with
 * their values, so the parser neither reports them as unknown nor keeps their values as positional
 * arguments. answerHelpOrVersion then parses the rest and prints the answer, returning an exit
 * code, or nothing when the program should go on.
 */
#include "base/command_line.h"

#include "base/app_identity.h"

#include <QFileInfo>

#include <cstdio>

namespace zaz {

using namespace Qt::Literals::StringLiterals;

namespace {

// QGuiApplication's and QApplication's options, and those of the X and Wayland platforms;
// each is given with one dash or two.
const QStringList qtOptionsWithValue = {u"platform"_s, u"platformpluginpath"_s, u"platformtheme"_s, u"plugin"_s,
    u"qwindowgeometry"_s, u"qwindowicon"_s, u"qwindowtitle"_s, u"session"_s, u"display"_s, u"name"_s, u"title"_s,
    u"geometry"_s, u"style"_s, u"stylesheet"_s, u"visual"_s, u"qmljsdebugger"_s};
const QStringList qtOptionsAlone = {
    u"reverse"_s, u"widgetcount"_s, u"nograb"_s, u"dograb"_s, u"sync"_s, u"testability"_s};

} // namespace

QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The program name, any word without a leading dash and the "--" separator are kept;
        // arguments after the separator are still examined one by one.
        if (i == 0 || !argument.startsWith(u'-') || argument == u"--") {
            kept << argument;
            continue;
        }
        // Both dash forms give the same name: "--style=fusion" becomes "style", with its value
        // marked as attached.
        QString name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
        const bool valueAttached = name.contains(u'=');
        name = name.section(u'=', 0, 0);
        if (qtOptionsAlone.contains(name))
            continue;
        if (qtOptionsWithValue.contains(name)) {
            // A separate value, as in "-style fusion", is the next argument and is skipped along
            // with the option.
            if (!valueAttached)
                ++i;
            continue;
        }
        kept << argument;
    }
    return kept;
}

std::optional<int> answerHelpOrVersion(
    QCommandLineParser &parser, int argc, char **argv, const CommandLineAnswers &answers)
{
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    parser.parse(withoutQtOptions(arguments));
    // With argc 0 the program name is empty.
    const QString program = QFileInfo(arguments.value(0)).fileName();
    // Without an application object the parser's help names no program.
    const QString helpText =
        answers.help.isEmpty() ? parser.helpText().replace(QStringLiteral("<executable_name>"), program) : answers.help;
    if (parser.isSet(help)) {
        std::fputs(helpText.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::fputs(qPrintable(program + u' ' + appVersion() + u'\n'), stdout);
        return 0;
    }
    if (answers.refuseUnknownOptions && !parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().constFirst();
        // One letter gets one dash and longer names get two, so "x" shows as "-x" and "foo" as
        // "--foo"; only the first unknown option is named.
        const QString shown = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        std::fputs((answers.unknownOption.arg(program, shown) + u'\n' + helpText).toLocal8Bit().constData(), stderr);
        return 2;
    }
    return std::nullopt;
}

} // namespace zaz
