#pragma once

#include <QStringList>

namespace notara::app {

// What the command line asks to be answered on the terminal instead of a
// window. Everything else is Qt's own option or ignored.
enum class CommandLineRequest { None, Help, Version };

// Reads the arguments as main() has them, the program first. Only the exact
// words --help, -h, --version and -v answer; the word after one of Qt's own
// options that take a value (-style -v) belongs to Qt; -- ends the options.
CommandLineRequest commandLineRequest(const QStringList& arguments);

// Prints the usage or the version and ends the program when the command line
// asks for one; returns otherwise. Needs no display.
void answerCommandLine(int argc, char* argv[]);

} // namespace notara::app
