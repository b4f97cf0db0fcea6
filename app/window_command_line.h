#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

namespace velmora {

// The window program's command line: --help, --version and the hooks for unattended runs
// (the demo measurement, screenshots, the tests).
struct WindowCommandLine {
    WindowCommandLine();

    QCommandLineParser parser;
    const QCommandLineOption quitAfter;
    const QCommandLineOption grab;
    const QCommandLineOption recordAfter;
    const QCommandLineOption stopRecordAfter;
    const QCommandLineOption unitAfter;
    const QCommandLineOption spectrumAfter;
    const QCommandLineOption countsAtExit;
    // Recordings to study, each in an analysis window (a file manager passes them so).
    const QCommandLineOption open;
};

// Checks the options that take milliseconds (a whole number from 0 up) once the parser has
// processed the command line; returns the first problem ("--quit-after: \"abc\" is not a
// number of milliseconds"), empty when all are good.
QString MillisecondsProblem(const WindowCommandLine& commandLine);

// The command line asks only for the help or the version (-h, -?, --help, --help-all, -v,
// --version before any "--"): answered without a window, so without a display.
bool AsksForHelpOrVersion(int argc, char** argv);

// The program's name ("velmora": messages, the window class) and the project's version.
void SetApplicationIdentity();

}  // namespace velmora
