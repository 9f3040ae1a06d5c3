#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace notara::app;

namespace {

struct ArgumentsCase {
    const char* arguments; // after the program's name, split at spaces
    CommandLineRequest request;
};

void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << "Notara " << c.arguments; }

constexpr auto None = CommandLineRequest::None;
constexpr auto Help = CommandLineRequest::Help;
constexpr auto Version = CommandLineRequest::Version;

class CommandLineRequests : public ::testing::TestWithParam<ArgumentsCase> { };

} // namespace

TEST_P(CommandLineRequests, OnlyTheFourWordsAnswerOnTheTerminal)
{
    const ArgumentsCase& c = GetParam();
    const QStringList arguments =
        (QStringLiteral("Notara ") + QString::fromUtf8(c.arguments)).split(u' ', Qt::SkipEmptyParts);
    EXPECT_EQ(commandLineRequest(arguments), c.request) << "Notara " << c.arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRequests,
    ::testing::Values(
        ArgumentsCase{"", None},
        ArgumentsCase{"--help", Help},
        ArgumentsCase{"-h", Help},
        ArgumentsCase{"--version", Version},
        ArgumentsCase{"-v", Version},
        // Qt's own options, whose letters hold a v or an h, go to Qt.
        ArgumentsCase{"-reverse", None},
        ArgumentsCase{"--reverse", None},
        ArgumentsCase{"-stylesheet x.qss", None},
        ArgumentsCase{"-stylesheet=x.qss", None},
        ArgumentsCase{"-platformtheme gtk3", None},
        ArgumentsCase{"-platformpluginpath /opt/plugins", None},
        ArgumentsCase{"-platform offscreen", None},
        ArgumentsCase{"-style fusion", None},
        ArgumentsCase{"--style=fusion", None},
        ArgumentsCase{"-qwindowgeometry 640x480+10+10", None},
        ArgumentsCase{"-session 1a2b3c", None},
        ArgumentsCase{"-visual 0x21", None},
        ArgumentsCase{"-widgetcount", None},
        // Unknown words, bundled letters, other spellings and file names are ignored.
        ArgumentsCase{"-word", None},
        ArgumentsCase{"--word", None},
        ArgumentsCase{"notes.txt", None},
        ArgumentsCase{"-hv", None},
        ArgumentsCase{"-help", None},
        ArgumentsCase{"-version", None},
        ArgumentsCase{"-?", None},
        ArgumentsCase{"--help-all", None},
        ArgumentsCase{"--version=2", None},
        ArgumentsCase{"-H", None},
        ArgumentsCase{"-V", None},
        // The value of one of Qt's options is Qt's, whatever it looks like.
        ArgumentsCase{"-style -v", None},
        ArgumentsCase{"--style --version", None},
        ArgumentsCase{"-stylesheet -h", None},
        ArgumentsCase{"-platformtheme --help", None},
        ArgumentsCase{"-qwindowtitle -v", None},
        // After a value, or beside other arguments, the words still answer.
        ArgumentsCase{"-style fusion -v", Version},
        ArgumentsCase{"-style=fusion -v", Version},
        ArgumentsCase{"-reverse --version", Version},
        ArgumentsCase{"-word notes.txt -h", Help},
        ArgumentsCase{"-stylesheet x.qss --help", Help},
        ArgumentsCase{"-style", None},
        // Help wins over the version, in either order.
        ArgumentsCase{"-v --help", Help},
        ArgumentsCase{"--help -v", Help},
        // -- ends the options: what follows is no request.
        ArgumentsCase{"-- -v", None},
        ArgumentsCase{"-- --help", None},
        ArgumentsCase{"-v -- --help", Version}));
