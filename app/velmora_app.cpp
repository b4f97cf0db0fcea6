#include "velmora_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QStringDecoder>
#include <QWidget>
#include <cstdio>

#include "app/control_ids.h"
#include "app/earlier_tree.h"
#include "app/file_locations.h"
#include "app/ini_file.h"
#include "app/regular_file.h"
#include "app/settings_keys.h"
#include "app/unattended_run.h"
#include "app/unix_signals.h"
#include "app/velmora_dlg.h"
#include "app/window_command_line.h"
#include "record/chunk_writer.h"

namespace velmora {

int ReadLanguageIndex(const CIniFile& settings) {
    if (!settings.Exists()) {
        return 1;
    }
    return ReadTextSetting(settings, kLanguageSetting).startsWith(QLatin1String("CH")) ? 0 : 1;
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

bool LoadSkin(const QString& skinDir) {
    // A style sheet is a few kilobytes of text; anything else is not a skin.
    constexpr qint64 kMaxSkinSize = 1 << 20;
    const QString path = QDir(skinDir).filePath(QStringLiteral("skin.qss"));
    QByteArray bytes;
    switch (ReadRegularFile(path, kMaxSkinSize, &bytes)) {
        case RegularFileRead::Ok:
            break;
        case RegularFileRead::Missing:
        case RegularFileRead::Failed:
            qWarning("velmora: no skin at %s", qUtf8Printable(path));
            return false;
        case RegularFileRead::NotRegular:
        case RegularFileRead::TooLarge:
            qWarning("velmora: %s is no style sheet; the window is not skinned",
                     qUtf8Printable(path));
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError() || bytes.contains('\0')) {
        qWarning("velmora: %s is no style sheet; the window is not skinned", qUtf8Printable(path));
        return false;
    }
    if (!StyleSheetParses(text)) {
        qWarning("velmora: %s does not parse; the window is not skinned", qUtf8Printable(path));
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

void PrepareUserFolders(const FileLocations& locations) {
    for (const QString& line : TakeOverEarlierTree(locations)) {
        std::fprintf(stderr, "velmora: %s\n", qUtf8Printable(line));
    }
    // Recordings and pictures go to folders the user sees; the recording folder is made
    // when a recording starts, as for any folder chosen with Browse.
    for (const QString& dir : {locations.configDir, locations.pictureDir}) {
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "velmora: cannot create %s\n", qUtf8Printable(dir));
        }
    }
}

CVelmoraApp::CVelmoraApp(int& argc, char** argv) : argc_(argc), argv_(argv) {}

int CVelmoraApp::Run(const ControlFactory& createControls, const RecordingSupport& recordings) {
    IgnoreFileSizeSignal();
    // The help and the version need neither a display nor any file.
    if (AsksForHelpOrVersion(argc_, argv_)) {
        QCoreApplication core(argc_, argv_);
        SetApplicationIdentity();
        WindowCommandLine commandLine;
        commandLine.parser.process(core);  // prints and ends the program
        return 0;
    }
    QApplication application(argc_, argv_);
    SetApplicationIdentity();
    // The desktop entry names the icon for the task bar (Wayland matches the entry by name).
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    QApplication::setWindowIcon(ApplicationIcon());

    using QOption = QCommandLineOption;
    WindowCommandLine commandLine;
    QCommandLineParser& parser = commandLine.parser;
    parser.process(application);
    if (const QString problem = MillisecondsProblem(commandLine); !problem.isEmpty()) {
        std::fprintf(stderr, "velmora: %s\n", qUtf8Printable(problem));
        return 2;
    }

    FileLocations locations = LocateFiles(CurrentLocationInputs(QDir::currentPath()));
    if (locations.installed) {
        PrepareUserFolders(locations);
        // Taking over the earlier tree may have brought the user's own skin.
        locations = LocateFiles(CurrentLocationInputs(QDir::currentPath()));
    }
    const CIniFile settings(SettingsFilePath(locations));
    if (settings.State() == CIniFile::FileState::NotSettings) {
        qWarning(
            "velmora: %s is no settings file (not a regular text file of at most 1 MiB); "
            "the defaults are used and it is not written",
            qUtf8Printable(settings.path()));
    }
    const int languageIndex = ReadLanguageIndex(settings);
    QTranslator translator;
    InstallLanguage(languageIndex, translator);
    LoadSkin(locations.skinDir);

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
    clickAfter(commandLine.recordAfter, kCtlStartStop);
    clickAfter(commandLine.unitAfter, kCtlUnitMs2);
    clickAfter(commandLine.stopRecordAfter, kCtlStartStop);
    clickAfter(commandLine.spectrumAfter, kCtlViewSwitch);
    const QString grabPath = parser.value(commandLine.grab);
    bool grabPending = false;
    if (parser.isSet(commandLine.quitAfter)) {
        unattended.Add(parser.value(commandLine.quitAfter).toInt(), UnattendedRun::Kind::Closing,
                       [&] {
                           // While start-up shows a message box there is no window to take a
                           // picture of yet: it is taken once the box has gone.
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
    options.configDir = locations.configDir;
    options.programFilePath = QCoreApplication::applicationFilePath();
    options.dataDir = locations.dataDir;
    options.pictureDir = locations.pictureDir;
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
    } else {
        dialog.exec();
    }
    if (parser.isSet(commandLine.countsAtExit)) {
        std::printf("published: %llu, miscount: %s\n", dialog.measurements().PublishedCount(),
                    dialog.link().missCountText.c_str());
    }
    return 0;
}

}  // namespace velmora
