// Start-up: the saved port, the scan, the settings file, the language.
#include <sys/stat.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <filesystem>

#include "app/control_ids.h"
#include "app/ini_file.h"
#include "app/string_table.h"
#include "app/velmora_app.h"
#include "app_fixture.h"
#include "ui/template_table.h"
#include "velmora_version.h"

namespace velmora::test {
namespace {

TEST_F(AppTest, SavedPortOpenedAtStart) {
    const std::string link = LinkPath("saved");
    auto sim = StartSim("saved", {});
    WriteConfig("[Config]\nPROTOCOL=1\nMODEL=VT5300\nADDR=1\nCOM=4\nBAUD=2\n[Ports]\nCOM4=" + link +
                "\n");
    CVelmoraDlg& dlg = OpenWindow();
    EXPECT_TRUE(dlg.portOpen());
    EXPECT_EQ(dlg.comPort(), 4);
    EXPECT_EQ(dlg.State(), DlgState::Detecting);
    EXPECT_EQ(qobject_cast<QPushButton*>(dlg.Control(kCtlOpen))->text(), "Close");
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(kCtlPort))->currentText().toStdString(),
              "COM4 (" + link + ")");
    EXPECT_TRUE(messages_.empty());
}

// The saved port is missing: the listed ports are tried from the last one; a port that
// does not open is skipped without a message.
TEST_F(AppTest, ScanTriesLastPortFirstAndSkipsOnesThatDoNotOpen) {
    const std::string link = LinkPath("first");
    auto sim = StartSim("first", {});
    const std::string notATerminal = LinkPath("plain-file");
    QFile(QString::fromStdString(notATerminal)).open(QIODevice::WriteOnly);
    WriteConfig("[Config]\nPROTOCOL=1\nMODEL=VT5300\nADDR=1\nCOM=9\n[Ports]\nCOM1=" + link +
                "\nCOM2=" + notATerminal + "\nCOM3=" + notATerminal + "\n");
    CVelmoraDlg& dlg = OpenWindow();
    EXPECT_TRUE(dlg.portOpen());
    EXPECT_EQ(dlg.comPort(), 1);
    EXPECT_EQ(dlg.portsToScan(), 0);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(kCtlPort))->count(), 3);
}

// Every control of the template exists under its id, with its text in the language.
TEST_F(AppTest, EveryTemplateControlExists) {
    for (int language : {1, 0}) {
        QTranslator translator;
        if (language == 0) {
            ASSERT_TRUE(InstallLanguage(0, translator));
        }
        CVelmoraDlg& dlg = OpenWindow(language);
        int count = 0;
        const TemplateControl* controls = TemplateControls(count);
        for (int i = 0; i < count; ++i) {
            QWidget* control = dlg.Control(controls[i].id);
            ASSERT_NE(control, nullptr) << "control " << controls[i].id;
            if (controls[i].text != nullptr && controls[i].id != kCtlOpen) {
                const QString shown = control->property("text").toString();
                EXPECT_EQ(shown, QCoreApplication::translate(kTextContext, controls[i].text))
                    << "control " << controls[i].id;
                EXPECT_FALSE(shown.isEmpty()) << "control " << controls[i].id;
            }
        }
        // The product's name and the project's one version, in both languages.
        EXPECT_EQ(dlg.windowTitle(), "Velmora " VELMORA_VERSION);
        CloseWindow();
        QCoreApplication::removeTranslator(&translator);
    }
}

TEST_F(AppTest, NoPortListedGivesCom1ToCom15AndOpensNothing) {
    CVelmoraDlg& dlg = OpenWindow();
    auto* ports = qobject_cast<QComboBox*>(dlg.Control(kCtlPort));
    ASSERT_EQ(ports->count(), 15);
    EXPECT_EQ(ports->itemText(14), "COM15");
    EXPECT_FALSE(dlg.portOpen());
    EXPECT_EQ(dlg.State(), DlgState::Idle);
    qobject_cast<QPushButton*>(dlg.Control(kCtlOpen))->click();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Serial port open failed: no device is assigned to this port.");
    EXPECT_EQ(messages_[0].caption, "Message");
}

// The line settings are stored when the decision finds a sensor on the scanned port.
TEST_F(AppTest, DecisionStoresLineSettings) {
    const std::string link = LinkPath("decide");
    auto sim = StartSim("decide", {"--baud", "2400"});
    WriteConfig("[Config]\nPROTOCOL=1\nMODEL=VT5300\nADDR=1\nCOM=9\n[Ports]\nCOM5=" + link + "\n");
    CVelmoraDlg& dlg = OpenWindow();
    EXPECT_EQ(ReadConfig().find("BAUD="), std::string::npos);
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }));
    const CIniFile& settings = dlg.settings();
    EXPECT_EQ(settings.GetInt("COM", -1), 5);
    EXPECT_EQ(settings.GetInt("BAUD", -1), 0);  // no BAUD key: the list showed 2400
    EXPECT_EQ(settings.GetInt("PARITY", -1), 0);
}

TEST_F(AppTest, MissingSettingsFileIsCreatedWithDefaults) {
    CVelmoraDlg& dlg = OpenWindow();
    const CIniFile& settings = dlg.settings();
    EXPECT_EQ(settings.GetString("MODEL"), "VT5100");
    EXPECT_EQ(settings.GetInt("PROTOCOL", -1), 1);
    EXPECT_EQ(settings.GetString("ADDR"), "1");
    EXPECT_EQ(settings.GetInt("COM", -1), 0);  // no port chosen yet
    EXPECT_EQ(settings.GetInt("BAUD", -1), 2);
    EXPECT_EQ(settings.GetInt("PARITY", -1), 0);
    EXPECT_EQ(settings.GetString("PATH"), Root() + "/data");
    EXPECT_EQ(settings.GetString("LANGUAGE"), "");
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(kCtlBaud))->currentIndex(), 2);
    EXPECT_TRUE(dlg.recordFilePath().startsWith(Root() + "/data/VT5100_"));
}

// The first start with a sensor at the factory address: the fresh settings file names no
// port, so nothing is opened until the user opens the listed device; it holds address 1,
// so the device is polled there (not at the broadcast address 0) and its values arrive.
TEST_F(AppTest, FreshSettingsFilePollsAddressOne) {
    auto sim = StartSim("fresh", {"--protocol", "Modbus03", "--model", "VT5100"});
    systemPorts_ = {QString::fromStdString(LinkPath("fresh"))};
    CVelmoraDlg& dlg = OpenWindow();
    // The first start opens nothing unasked; the device is offered in the list.
    EXPECT_FALSE(dlg.portOpen());
    EXPECT_TRUE(sim->Received().empty());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(kCtlPort))->currentText().toStdString(),
              "COM1 (" + LinkPath("fresh") + ")");
    qobject_cast<QPushButton*>(dlg.Control(kCtlOpen))->click();
    ASSERT_TRUE(dlg.portOpen());
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }));
    // Every reply is published into the sample history.
    ASSERT_TRUE(WaitUntil([&] { return dlg.measurements().sampleStore.writeCursor() >= 3; }));
    EXPECT_EQ(dlg.busAddress(), 1);
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(kCtlAddress))->currentText(), "1");
    for (const std::string& request : sim->Received()) {
        EXPECT_EQ(request.substr(0, 17), "01 03 00 02 00 04");
    }
    EXPECT_TRUE(messages_.empty());
}

// Whatever the settings file holds, start-up takes the defaults for what it cannot read.
struct BadSettingsCase {
    const char* name;
    std::string content;
};

const BadSettingsCase kBadSettings[] = {
    {"BinaryGarbage", std::string("\x00\xff\x13[Config\x00\nBAUD=\x01\x02", 16)},
    {"Huge", "[Config]\nBAUD=4\n" + std::string(3 << 20, 'x')},
    {"WrongTypes", "[Config]\nPROTOCOL=two\nBAUD=9600baud\nPARITY=\nCOM=-\nMODEL=\n"},
    {"OutOfRange", "[Config]\nPROTOCOL=7\nBAUD=99\nPARITY=-4\nCOM=99999999999\n"},
    {"NoSection", "BAUD=4\nPROTOCOL=2\n"},
};

class BadSettingsTest : public AppTest, public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(BadSettingsTest, GiveDefaultsNeverACrash) {
    WriteConfig(GetParam().content);
    CVelmoraDlg& dlg = OpenWindow();
    EXPECT_EQ(dlg.State(), DlgState::Idle);
    EXPECT_EQ(dlg.modelName(), "VT5100");
    auto* baud = qobject_cast<QComboBox*>(dlg.Control(kCtlBaud));
    EXPECT_GE(baud->currentIndex(), -1);
    EXPECT_LE(baud->currentIndex(), 2);
    EXPECT_TRUE(messages_.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsTest, ::testing::ValuesIn(kBadSettings),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Unreadable { Junk, Huge, Folder };

class UnreadableSettingsTest : public AppTest, public ::testing::WithParamInterface<Unreadable> {};

// A settings file that can be neither read nor written: the device the system lists still
// gets COM1 for this run and opens at start, without a false "Serial port open failed".
TEST_P(UnreadableSettingsTest, ListedPortStillOpens) {
    auto sim = StartSim("listed", {});
    switch (GetParam()) {
        case Unreadable::Junk:
            WriteConfig(std::string("\x00\x7f\xfe junk \x00", 10));
            break;
        case Unreadable::Huge:
            WriteConfig("[Config]\nCOM=1\n" + std::string(50 << 20, 'x'));
            break;
        case Unreadable::Folder:
            ASSERT_TRUE(QDir().mkpath(ConfigPath()));
            break;
    }
    systemPorts_ = {QString::fromStdString(LinkPath("listed"))};
    CVelmoraDlg& dlg = OpenWindow();
    EXPECT_TRUE(dlg.portOpen());
    EXPECT_EQ(dlg.comPort(), 1);
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(kCtlPort))->currentText().toStdString(),
              "COM1 (" + LinkPath("listed") + ")");
    EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
    // Closing and opening again finds the device too.
    auto* open = qobject_cast<QPushButton*>(dlg.Control(kCtlOpen));
    open->click();
    open->click();
    EXPECT_TRUE(dlg.portOpen());
    EXPECT_TRUE(messages_.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableSettingsTest,
                         ::testing::Values(Unreadable::Junk, Unreadable::Huge, Unreadable::Folder),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Unreadable::Junk:
                                     return std::string("Junk");
                                 case Unreadable::Huge:
                                     return std::string("Huge");
                                 default:
                                     return std::string("Folder");
                             }
                         });

// The stored protocol is selected and its handler runs: a Modbus protocol needs an
// address other than 0; one outside the list leaves no selection and Tazu_68.
TEST_F(AppTest, StoredProtocolIsApplied) {
    WriteConfig("[Config]\nPROTOCOL=2\n");
    CVelmoraDlg& modbus = OpenWindow();
    EXPECT_EQ(modbus.protocolIndex(), 2);
    EXPECT_EQ(modbus.busAddress(), 1);
    EXPECT_FALSE(modbus.Control(kCtlSave)->isVisibleTo(&modbus));
    EXPECT_TRUE(modbus.Control(kCtlSetParity)->isVisibleTo(&modbus));
    EXPECT_EQ(modbus.settings().GetInt("PROTOCOL", 0), 2);
    CloseWindow();

    WriteConfig("[Config]\nPROTOCOL=7\n");
    CVelmoraDlg& none = OpenWindow();
    EXPECT_EQ(none.protocolIndex(), 0);
    EXPECT_EQ(qobject_cast<QComboBox*>(none.Control(kCtlProtocol))->currentIndex(), -1);
    EXPECT_EQ(none.settings().GetInt("PROTOCOL", 0), -1);
}

struct LanguageClickCase {
    const char* name;
    int radio;
    bool fileThere;
    const char* stored;  // LANGUAGE afterwards
    const char* text;    // the restart message, or nullptr for none
    const char* caption;
};

const LanguageClickCase kLanguageClicks[] = {
    {"Chinese", kCtlChinese, true, "CH", "重启软件生效!!", "提示"},
    {"English", kCtlEnglish, true, "EN", "Restart to take effect!!", "Message"},
    {"NoSettingsFile", kCtlChinese, false, "", nullptr, nullptr},
};

class LanguageClickTest : public AppTest,
                          public ::testing::WithParamInterface<LanguageClickCase> {};

// The language radios store the choice and ask for a restart, in the chosen language.
TEST_P(LanguageClickTest, StoresAndAsksForRestart) {
    const LanguageClickCase& c = GetParam();
    CVelmoraDlg& dlg = OpenWindow();
    if (!c.fileThere) {
        QFile::remove(ConfigPath());
    }
    qobject_cast<QAbstractButton*>(dlg.Control(c.radio))->click();
    EXPECT_EQ(CIniFile(ConfigPath()).GetString("LANGUAGE"), c.stored);
    if (c.text == nullptr) {
        EXPECT_TRUE(messages_.empty());
        EXPECT_FALSE(CIniFile(ConfigPath()).Exists());
    } else {
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(messages_[0].caption, QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(qobject_cast<QPushButton*>(dlg.Control(kCtlOpen))->text(), "Open");
}

INSTANTIATE_TEST_SUITE_P(Radios, LanguageClickTest, ::testing::ValuesIn(kLanguageClicks),
                         [](const auto& info) { return std::string(info.param.name); });

// PATH names a folder in a legacy encoding (the GBK bytes of a Chinese word, no UTF-8):
// start-up and later writes of other keys keep the value byte for byte, and the recording
// goes into that very folder.
TEST_F(AppTest, LegacyEncodedPathIsKeptAndRecordedInto) {
    const std::string folder = QFile::encodeName(Root()).toStdString() + "/\xB2\xE2\xCA\xD4";
    const std::string pathLine = "PATH=" + folder + "\r\n";
    WriteConfig("[Config]\r\nMODEL=VT5300\r\n" + pathLine);
    CVelmoraDlg& dlg = OpenWindow();
    auto* models = qobject_cast<QComboBox*>(dlg.Control(kCtlModel));
    models->setCurrentIndex(3);
    emit models->activated(3);  // MODEL is written
    EXPECT_NE(ReadConfig().find("MODEL=VT5400\r\n"), std::string::npos);
    EXPECT_NE(ReadConfig().find(pathLine), std::string::npos) << ReadConfig();

    qobject_cast<QPushButton*>(dlg.Control(kCtlStartStop))->click();
    // The file is begun at once, in the folder of those bytes.
    const auto filesThere = [&] {
        std::error_code ec;
        return std::filesystem::is_directory(folder, ec) && !std::filesystem::is_empty(folder, ec);
    };
    ASSERT_TRUE(WaitUntil(filesThere, 5000));
    const std::string recordFile = dlg.recorder().FilePath();
    EXPECT_EQ(recordFile.rfind(folder + "/VT5400_", 0), 0u) << recordFile;
    qobject_cast<QPushButton*>(dlg.Control(kCtlStartStop))->click();
    CloseWindow();
    EXPECT_NE(ReadConfig().find(pathLine), std::string::npos);
    // Qt's own removal of the test folder cannot name these bytes.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A FIFO, or a folder, where the settings file or the skin should be: start-up neither
// waits for a writer nor writes over it, the window comes up on the defaults, and the
// run ends on time.
TEST_F(AppTest, SpecialFilesDoNotHoldUpStartUp) {
    for (const char* name : {"Config.ini", "skin.qss"}) {
        const QString path = Root() + "/config/" + name;
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << name;
    }
    QProcess velmora;
    StartVelmora(velmora, {"--quit-after", "1000"});
    ASSERT_TRUE(velmora.waitForStarted(5000));
    const bool ended = velmora.waitForFinished(15000);
    if (!ended) {
        velmora.kill();
        velmora.waitForFinished(5000);
    }
    EXPECT_TRUE(ended) << "start-up waited on a FIFO";
    EXPECT_EQ(velmora.exitCode(), 0);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(ConfigPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Writing never waits on a lock file: a garbage Config.ini.lock is not ours to honour.
TEST_F(AppTest, GarbageLockFileDoesNotDelayWrites) {
    QFile lock(ConfigPath() + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("\x01garbage");
    lock.close();
    CIniFile settings(ConfigPath());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(settings.SetInt("COM", i));
    }
    EXPECT_EQ(settings.GetInt("COM", -1), 19);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

struct LanguageCase {
    const char* value;  // nullptr: no LANGUAGE key
    int languageIndex;
};

class LanguageTest : public AppTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageTest, FirstTwoCharactersCHChooseChinese) {
    const LanguageCase& c = GetParam();
    WriteConfig(c.value ? std::string("[Config]\nLANGUAGE=") + c.value + "\n" : "[Config]\n");
    EXPECT_EQ(ReadLanguageIndex(CIniFile(ConfigPath())), c.languageIndex);
}

INSTANTIATE_TEST_SUITE_P(Values, LanguageTest,
                         ::testing::Values(LanguageCase{"CH", 0}, LanguageCase{"CHS", 0},
                                           LanguageCase{"ch", 1}, LanguageCase{"", 1},
                                           LanguageCase{"EN", 1}, LanguageCase{nullptr, 1}));

TEST_F(AppTest, MissingSettingsFileMeansEnglish) {
    EXPECT_EQ(ReadLanguageIndex(CIniFile(ConfigPath())), 1);
}

// LANGUAGE=CH puts every text of the window and the string table into Chinese.
TEST_F(AppTest, ChineseTranslationCoversTheWindow) {
    int count = 0;
    const int* ids = StringIds(count);
    std::vector<QString> english;
    for (int i = 0; i < count; ++i) {
        english.push_back(LoadString(ids[i]));
    }
    WriteConfig("[Config]\nLANGUAGE=CH\n");
    QTranslator translator;
    ASSERT_TRUE(InstallLanguage(ReadLanguageIndex(CIniFile(ConfigPath())), translator));
    CVelmoraDlg& dlg = OpenWindow(0);
    EXPECT_EQ(qobject_cast<QPushButton*>(dlg.Control(kCtlOpen))->text(), "打开");
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.Control(kCtlComCaption))->text(), "端口号:");
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(kCtlMode))->itemText(1), "自动输出");
    EXPECT_EQ(LoadString(kStrOperationSuccessful), "操作成功!!");
    EXPECT_EQ(LoadString(kStrAbout), "关于 Velmora(&A)...");
    EXPECT_EQ(
        QCoreApplication::translate("Velmora", "The sensor did not answer the command \"%1\".")
            .arg(QCoreApplication::translate("Velmora", "Set baud rate")),
        "传感器未应答命令“设置波特率”。");
    for (int i = 0; i < count; ++i) {
        EXPECT_NE(LoadString(ids[i]), english[i]) << "string " << ids[i];
    }
    CloseWindow();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(LoadString(kStrOpen), "Open");
}

}  // namespace
}  // namespace velmora::test
