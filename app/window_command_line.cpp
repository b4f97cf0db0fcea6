/*
 * Declares the window program's options to Qt's parser and answers two questions about a command
 * line: whether its millisecond values are usable, and whether it asks for help or the version.
 * The two checks read different sources. AsksForHelpOrVersion looks at the raw argv and needs
 * neither a parser nor an application object, while MillisecondsProblem reads the parser's results
 * and so has to run after parsing. SetApplicationIdentity supplies the name and version that the
 * parser's version output prints, so it belongs before that output.
 */
#include "window_command_line.h"

#include <QCoreApplication>
#include <cstring>

#include "velmora_version.h"

namespace velmora {

WindowCommandLine::WindowCommandLine()
    : quitAfter(QStringLiteral("quit-after"),
                QStringLiteral("Close the window after MS milliseconds."), QStringLiteral("MS")),
      grab(QStringLiteral("grab"), QStringLiteral("Save a picture of the window when closing."),
           QStringLiteral("FILE")),
      recordAfter(QStringLiteral("record-after"),
                  QStringLiteral("Press Start after MS milliseconds (0: before any data is "
                                 "received)."),
                  QStringLiteral("MS")),
      stopRecordAfter(QStringLiteral("stop-record-after"),
                      QStringLiteral("Press Stop after MS milliseconds."), QStringLiteral("MS")),
      unitAfter(QStringLiteral("unit-ms2-after"),
                QStringLiteral("Click the m/s2 unit button after MS milliseconds."),
                QStringLiteral("MS")),
      spectrumAfter(QStringLiteral("spectrum-after"),
                    QStringLiteral("Switch the chart to the spectrum view after MS milliseconds."),
                    QStringLiteral("MS")),
      countsAtExit(QStringLiteral("counts-at-exit"),
                   QStringLiteral("Print the measurements published and the Miscount on standard "
                                  "output when closing.")),
      open(QStringLiteral("open"),
           QStringLiteral("Open the recordings FILE... (the rotated parts of one recording, or "
                          "several recordings) in analysis windows.")) {
    parser.setApplicationDescription(QStringLiteral(
        "Reads, charts and records a three-axis vibration sensor on a serial port."));
    parser.addOptions(
        {quitAfter, grab, recordAfter, stopRecordAfter, unitAfter, spectrumAfter, countsAtExit});
    // A flag without a value: in "--open a.csv b.csv" the parser only marks it as set, and both
    // names arrive as positional arguments.
    parser.addOption(open);
    // Only describes the argument for the help text; the parser does not insist on a file being
    // given.
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A recording to open."),
                                 QStringLiteral("[FILE...]"));
    parser.addHelpOption();
    parser.addVersionOption();
}

QString MillisecondsProblem(const WindowCommandLine& commandLine) {
    for (const QCommandLineOption* option :
         {&commandLine.quitAfter, &commandLine.recordAfter, &commandLine.stopRecordAfter,
          &commandLine.unitAfter, &commandLine.spectrumAfter}) {
        if (!commandLine.parser.isSet(*option)) {
            continue;
        }
        // When an option is repeated, this is its last value, so earlier ones go unchecked.
        const QString value = commandLine.parser.value(*option);
        bool ok = false;
        const int ms = value.toInt(&ok);
        // Empty text, "1.5" and numbers too large for an int such as 3000000000 clear ok;
        // "--quit-after=-5" converts and is caught by the sign.
        if (!ok || ms < 0) {
            return QStringLiteral("--%1: \"%2\" is not a number of milliseconds")
                .arg(option->names().constFirst(), value);
        }
    }
    return {};
}

bool AsksForHelpOrVersion(int argc, char** argv) {
    static const char* const kAnsweredAlone[] = {"-h",         "-?", "--help",
                                                 "--help-all", "-v", "--version"};
    for (int i = 1; i < argc; ++i) {
        // Whatever follows "--" is a file name, so "-- --help" names a file and asks for nothing.
        if (std::strcmp(argv[i], "--") == 0) {
            return false;
        }
        for (const char* option : kAnsweredAlone) {
            if (std::strcmp(argv[i], option) == 0) {
                return true;
            }
        }
    }
    return false;
}

void SetApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    // QStringLiteral needs a string literal, so VELMORA_VERSION must be defined with its quotes.
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
}

}  // namespace velmora
