#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace notara::app {

namespace {

// Qt's own options that take the next argument as their value; Qt reads
// each with one dash or two.
bool takesQtValue(const QString& argument)
{
    static const QStringList names = {
        // QApplication's
        QStringLiteral("style"), QStringLiteral("stylesheet"),
        // QGuiApplication's
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"),
        // The X11 platform's
        QStringLiteral("display"), QStringLiteral("geometry"), QStringLiteral("title"),
        QStringLiteral("icon"), QStringLiteral("name"), QStringLiteral("visual"),
    };
    QStringView name(argument);
    if (name.startsWith(u"--"))
        name = name.sliced(2);
    else if (name.startsWith(u'-'))
        name = name.sliced(1);
    else
        return false;
    return names.contains(name);
}

} // namespace

CommandLineRequest commandLineRequest(const QStringList& arguments)
{
    bool version = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == u"--")
            break;
        // Whole words only: -reverse or -stylesheet read as bundled letters
        // would hold a -v or an -h.
        if (argument == u"--help" || argument == u"-h")
            return CommandLineRequest::Help;
        if (argument == u"--version" || argument == u"-v")
            version = true;
        else if (takesQtValue(argument))
            ++i;
    }
    return version ? CommandLineRequest::Version : CommandLineRequest::None;
}

void answerCommandLine(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineRequest request = commandLineRequest(arguments);
    if (request == CommandLineRequest::None)
        return;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A drill for reading staff notation.\n"
                       "Its settings (Notara.ini) and key map (keymap.conf) are kept beside the\n"
                       "program when its folder is writable, otherwise in ~/.config/Notara/.\n"
                       "Qt's own options, such as -style fusion or -reverse, are passed on to Qt;\n"
                       "other arguments are ignored."));
    // Listed by hand rather than by addHelpOption(), which also offers
    // --help-all: its list of Qt's options needs a QApplication, and so a
    // display. The usage lists only what answers.
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays help on commandline options.")));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Displays version information.")));
    // The parser prints and exits through the application object; no display
    // is needed for that.
    const QCoreApplication terminal(argc, argv);
    if (request == CommandLineRequest::Help)
        parser.showHelp();
    parser.showVersion();
}

} // namespace notara::app
