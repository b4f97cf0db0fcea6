#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <functional>

class QWidget;

namespace velmora {

class CIniFile;
struct FileLocations;

// The language chosen by the settings file: 0 Chinese when LANGUAGE begins with "CH",
// 1 English otherwise (also when the file or the key is missing).
int ReadLanguageIndex(const CIniFile& settings);

// Puts the Chinese texts in place for language 0; English needs no translation.
bool InstallLanguage(int languageIndex, QTranslator& translator);

// The program's icon in every size embedded in the program (16 to 256 pixels).
QIcon ApplicationIcon();

// The skin: the style sheet skin.qss in `skinDir`. False (and no skin) when it is missing,
// is no style sheet (binary, not UTF-8, larger than 1 MiB, not a regular file: a FIFO is
// never waited on) or does not parse as a whole.
bool LoadSkin(const QString& skinDir);

// The sheet parses without a single error.
bool StyleSheetParses(const QString& sheet);

// An installed program's per-user folders: the earlier launcher's tree taken over once,
// then the settings and picture folders made when missing. What happens is said on
// standard error.
void PrepareUserFolders(const FileLocations& locations);

// The application: language, skin, the main window run until it closes, exit code 0.
// SIGINT and SIGTERM close the window the same orderly way as its close box.
class CVelmoraApp {
  public:
    using ControlFactory = std::function<void(QWidget* dialog, int languageIndex)>;
    // Gives the built window what opens recordings, and the files named with --open.
    using RecordingSupport = std::function<void(QWidget* window, const QStringList& files)>;

    CVelmoraApp(int& argc, char** argv);
    int Run(const ControlFactory& createControls, const RecordingSupport& recordings = {});

  private:
    int& argc_;
    char** argv_;
};

}  // namespace velmora
