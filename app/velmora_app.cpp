#include "velmora_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QStringDecoder>
#include <QWidget>
#include <cstdio>

#include "app/control_ids.h"
#include "app/ini_file.h"
#include "app/unattended_run.h"
#include "app/unix_signals.h"
#include "app/velmora_dlg.h"
#include "record/chunk_writer.h"

namespace velmora {

int ReadLanguageIndex(const CIniFile& settings) {
    if (!settings.Exists()) {
        return 1;
    }
    QString language = settings.GetString(QStringLiteral("LANGUAGE"), 4);
    if (language.isEmpty()) {
        language = QStringLiteral("EN");
    }
    return language.startsWith(QLatin1String("CH")) ? 0 : 1;
}

bool InstallLanguage(int languageIndex, QTranslator& translator) {
    if (languageIndex != 0) {
        return true;
    }
    if (!translator.load(QStringLiteral(":/i18n/velmora_zh_CN.qm"))) {
        return false;
    }
    return QCoreApplication::installTranslator(&translator);
}

namespace {

// Set while StyleSheetParses tries a sheet on the UI thread.
bool styleSheetFailed = false;
QtMessageHandler previousHandler = nullptr;

void WatchParseWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("Could not parse"))) {
        styleSheetFailed = true;
        return;
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

}  // namespace

// Qt applies whatever rules of a damaged sheet it can read and only warns about the rest;
// a skin is all or nothing, so the sheet is tried on a widget of its own first.
bool StyleSheetParses(const QString& sheet) {
    styleSheetFailed = false;
    previousHandler = qInstallMessageHandler(WatchParseWarnings);
    {
        QWidget trial;
        trial.setStyleSheet(sheet);
        trial.ensurePolished();
    }
    qInstallMessageHandler(previousHandler);
    return !styleSheetFailed;
}

bool LoadSkin(const QString& configDir) {
    // A style sheet is a few kilobytes of text; anything else is not a skin.
    constexpr qint64 kMaxSkinSize = 1 << 20;
    QFile skin(QDir(configDir).filePath(QStringLiteral("skin.qss")));
    if (!skin.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("velmora: no skin at %s", qUtf8Printable(skin.fileName()));
        return false;
    }
    const QByteArray bytes = skin.read(kMaxSkinSize + 1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (bytes.size() > kMaxSkinSize || utf8.hasError() || bytes.contains('\0')) {
        qWarning("velmora: %s is no style sheet; the window is not skinned",
                 qUtf8Printable(skin.fileName()));
        return false;
    }
    if (!StyleSheetParses(text)) {
        qWarning("velmora: %s does not parse; the window is not skinned",
                 qUtf8Printable(skin.fileName()));
        return false;
    }
    qApp->setStyleSheet(text);
    return true;
}

QIcon ApplicationIcon() {
    QIcon icon;
    const QDir renderings(QStringLiteral(":/window-icon"));
    for (const QString& name : renderings.entryList(QDir::Files)) {
        icon.addFile(renderings.filePath(name));
    }
    return icon;
}

CVelmoraApp::CVelmoraApp(int& argc, char** argv) : argc_(argc), argv_(argv) {}

int CVelmoraApp::Run(const ControlFactory& createControls, const RecordingSupport& recordings) {
    IgnoreFileSizeSignal();
    QApplication application(argc_, argv_);
    QApplication::setApplicationName(QStringLiteral("VODIZARA"));
    // The desktop entry names the icon for the task bar (Wayland matches the entry by name).
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    QApplication::setWindowIcon(ApplicationIcon());

    // Hooks for unattended runs (the demo measurement, screenshots).
    using QOption = QCommandLineOption;
    QCommandLineParser parser;
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                       QStringLiteral("Close the window after MS milliseconds."),
                                       QStringLiteral("MS"));
    const QCommandLineOption grab(QStringLiteral("grab"),
                                  QStringLiteral("Save a picture of the window when closing."),
                                  QStringLiteral("FILE"));
    const QOption recordAfter(QStringLiteral("record-after"),
                              QStringLiteral("Press Start after MS milliseconds (0: before any "
                                             "data is received)."),
                              QStringLiteral("MS"));
    const QOption stopRecordAfter(QStringLiteral("stop-record-after"),
                                  QStringLiteral("Press Stop after MS milliseconds."),
                                  QStringLiteral("MS"));
    const QOption unitAfter(QStringLiteral("unit-ms2-after"),
                            QStringLiteral("Click the m/s2 unit button after MS milliseconds."),
                            QStringLiteral("MS"));
    const QOption spectrumAfter(QStringLiteral("spectrum-after"),
                                QStringLiteral("Switch the chart to the spectrum view after MS "
                                               "milliseconds."),
                                QStringLiteral("MS"));
    const QOption countsAtExit(QStringLiteral("counts-at-exit"),
                               QStringLiteral("Print the measurements published and the "
                                              "Miscount on standard output when closing."));
    parser.addOptions(
        {quitAfter, grab, recordAfter, stopRecordAfter, unitAfter, spectrumAfter, countsAtExit});
    // Recordings to study, each in an analysis window (a file manager passes them so).
    const QOption open(QStringLiteral("open"),
                       QStringLiteral("Open the recordings FILE... (the rotated parts of one "
                                      "recording, or several recordings) in analysis windows."));
    parser.addOption(open);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A recording to open."),
                                 QStringLiteral("[FILE...]"));
    parser.addHelpOption();
    parser.process(application);

    const QString configDir = QDir::current().absoluteFilePath(QStringLiteral("../config"));
    const CIniFile settings(QDir(configDir).filePath(QStringLiteral("Config.ini")));
    const int languageIndex = ReadLanguageIndex(settings);
    QTranslator translator;
    InstallLanguage(languageIndex, translator);
    LoadSkin(configDir);

    // Signals are watched from before the window exists: one that comes while start-up
    // shows a message box closes the box, and the window then closes right after start-up.
    UnixSignalWatcher signalWatcher;
    UnattendedRun unattended;
    bool closeRequested = false;
    const auto requestClose = [&closeRequested] {
        closeRequested = true;
        QApplication::closeAllWindows();
    };
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalled, &application, [&] {
        unattended.Cancel();
        requestClose();
    });

    // The unattended run's steps are timed from here, before anything can block.
    CVelmoraDlg* window = nullptr;  // once it is built
    const auto click = [&window](int id) {
        if (auto* button = window->findChild<QAbstractButton*>(QStringLiteral("ctl%1").arg(id))) {
            button->click();
        }
    };
    const auto clickAfter = [&](const QOption& option, int id) {
        if (parser.isSet(option)) {
            unattended.Add(parser.value(option).toInt(), UnattendedRun::Kind::OnWindow,
                           [click, id] { click(id); });
        }
    };
    clickAfter(recordAfter, kCtlStartStop);
    clickAfter(unitAfter, kCtlUnitMs2);
    clickAfter(stopRecordAfter, kCtlStartStop);
    clickAfter(spectrumAfter, kCtlViewSwitch);
    const QString grabPath = parser.value(grab);
    bool grabPending = false;
    if (parser.isSet(quitAfter)) {
        unattended.Add(parser.value(quitAfter).toInt(), UnattendedRun::Kind::Closing, [&] {
            // While start-up shows a message box there is no window to take a picture of
            // yet: it is taken once the box has gone.
            if (window == nullptr) {
                grabPending = !grabPath.isEmpty();
            } else if (!grabPath.isEmpty()) {
                window->grab().save(grabPath);
            }
            requestClose();
        });
    }
    unattended.Start();

    DlgOptions options;
    options.configDir = configDir;
    options.programFilePath = QCoreApplication::applicationFilePath();
    options.pictureDir = QDir::current().absoluteFilePath(QStringLiteral("../picture"));
    options.languageIndex = languageIndex;
    options.createControls = createControls;
    CVelmoraDlg dialog(std::move(options));
    window = &dialog;
    if (recordings) {
        recordings(&dialog, parser.positionalArguments());
    }
    // Steps that fell due while start-up showed a message box; 0 ms: before the first
    // received byte is handled.
    unattended.WindowReady();
    if (closeRequested) {
        if (grabPending) {
            dialog.grab().save(grabPath);
        }
        dialog.done(QDialog::Rejected);
        return 0;
    }
    dialog.exec();
    if (parser.isSet(countsAtExit)) {
        std::printf("published: %llu, miscount: %s\n", dialog.measurements().PublishedCount(),
                    dialog.link().missCountText.c_str());
    }
    return 0;
}

}  // namespace velmora
