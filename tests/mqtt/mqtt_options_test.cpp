#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "../record/record_test_support.h"
#include "record/mqtt_credentials.h"
#include "record/mqtt_options.h"

namespace velmora {
namespace {

using test::TempFolder;
using test::WriteFile;

// An environment made of a table.
EnvironmentLookup Environment(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

std::string PrivateFile(const TempFolder& folder, const std::string& content, mode_t mode = 0600) {
    const std::string path = folder / "credentials";
    WriteFile(path, content);
    chmod(path.c_str(), mode);
    return path;
}

struct FileCase {
    const char* content;
    const char* user;
    const char* password;
};

TEST(MqttCredentials, ReadsUserColonPasswordFromAPrivateFile) {
    const FileCase cases[] = {
        {"alice:secret\n", "alice", "secret"},
        {"alice:secret", "alice", "secret"},
        {"alice:secret\r\n", "alice", "secret"},
        {"# gateway 1\n\nalice:se:cr:et \n", "alice", "se:cr:et "},
        {"alice:\n", "alice", ""},
        {"gw-7:p\xC3\xA4ss#1\n# end\n", "gw-7", "p\xC3\xA4ss#1"},
    };
    TempFolder folder;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.content);
        MqttCredentials credentials;
        std::string error;
        ASSERT_TRUE(ReadCredentialsFile(PrivateFile(folder, c.content), credentials, error))
            << error;
        EXPECT_EQ(credentials.user, c.user);
        EXPECT_EQ(credentials.password, c.password);
    }
}

struct BadFileCase {
    const char* content;
    mode_t mode;
    const char* says;
};

TEST(MqttCredentials, RefusesBadFilesWithoutQuotingThePassword) {
    const BadFileCase cases[] = {
        {"alice:secret1\n", 0644, "can be read or changed by other users (mode 0644)"},
        {"alice:secret1\n", 0602, "chmod 600"},
        {"", 0600, "holds no USER:PASSWORD line"},
        {"# only a comment\n\n", 0600, "holds no USER:PASSWORD line"},
        {"alice secret1\n", 0600, "must be USER:PASSWORD"},
        {":secret1\n", 0600, "with a user name before the ':'"},
        {"alice:secret1\nbob:secret1\n", 0600, "more than one USER:PASSWORD line"},
    };
    TempFolder folder;
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.content);
        MqttCredentials credentials;
        std::string error;
        EXPECT_FALSE(
            ReadCredentialsFile(PrivateFile(folder, c.content, c.mode), credentials, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find("secret1"), std::string::npos) << error;
    }
}

TEST(MqttCredentials, AGroupReadableFileServesAServiceGroup) {
    TempFolder folder;
    MqttCredentials credentials;
    std::string error;
    EXPECT_TRUE(ReadCredentialsFile(PrivateFile(folder, "svc:pw\n", 0640), credentials, error))
        << error;
}

TEST(MqttCredentials, SpecialFilesAndMissingFilesAreRefusedAtOnce) {
    TempFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    MqttCredentials credentials;
    std::string error;
    // A FIFO nobody writes to must not hang the start.
    EXPECT_FALSE(ReadCredentialsFile(fifo, credentials, error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(ReadCredentialsFile(folder.path(), credentials, error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(ReadCredentialsFile(folder / "missing", credentials, error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(
        ReadCredentialsFile(PrivateFile(folder, std::string(70000, 'a')), credentials, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST(MqttCredentials, ComeFromTheEnvironment) {
    MqttCredentials credentials;
    std::string error;
    ASSERT_TRUE(CredentialsFromEnvironment(Environment({}), credentials, error));
    EXPECT_TRUE(credentials.Empty());
    ASSERT_TRUE(CredentialsFromEnvironment(
        Environment({{"VELMORA_MQTT_USER", "gw"}, {"VELMORA_MQTT_PASSWORD", "pw"}}), credentials,
        error));
    EXPECT_EQ(credentials.user, "gw");
    EXPECT_EQ(credentials.password, "pw");
    ASSERT_TRUE(
        CredentialsFromEnvironment(Environment({{"VELMORA_MQTT_USER", "gw"}}), credentials, error));
    EXPECT_EQ(credentials.password, "");
    EXPECT_FALSE(CredentialsFromEnvironment(Environment({{"VELMORA_MQTT_PASSWORD", "pw1234"}}),
                                            credentials, error));
    EXPECT_NE(error.find("VELMORA_MQTT_USER is not"), std::string::npos) << error;
    EXPECT_EQ(error.find("pw1234"), std::string::npos);
}

TEST(MqttOptions, DefaultsFromAUrlAlone) {
    MqttSettings settings;
    settings.url = "mqtt://broker/plant";
    MqttOptions options;
    MqttContent content{MqttEvery::Second, 9};
    std::string error;
    ASSERT_TRUE(BuildMqttOptions(settings, Environment({}), options, content, error)) << error;
    EXPECT_EQ(content.every, MqttEvery::Row);
    EXPECT_EQ(content.batchRows, 1u);
    EXPECT_EQ(options.qos, 1);
    EXPECT_EQ(options.queueLimit, 100000u);
    EXPECT_EQ(options.connectTimeout, std::chrono::seconds(10));
    EXPECT_TRUE(options.credentials.Empty());
    EXPECT_FALSE(options.hostLevel.empty());
    EXPECT_EQ(options.clientId.rfind("velmora-", 0), 0u);
    EXPECT_LE(options.clientId.size(), 23u);
    EXPECT_NE(options.clientId.find(std::to_string(getpid())), std::string::npos);
}

TEST(MqttOptions, TakesEverySetting) {
    TempFolder folder;
    WriteFile(folder / "ca.pem", "ca");
    WriteFile(folder / "cert.pem", "cert");
    WriteFile(folder / "key.pem", "key");
    MqttSettings settings;
    settings.url = "mqtts://broker/plant";
    settings.every = "second";
    settings.caFile = folder / "ca.pem";
    settings.certFile = folder / "cert.pem";
    settings.keyFile = folder / "key.pem";
    settings.credentialsFile = PrivateFile(folder, "file-user:file-pw\n");
    settings.qos = "2";
    settings.queue = "500";
    settings.clientId = "gw-7";
    settings.connectTimeout = "3";
    MqttOptions options;
    MqttContent content;
    std::string error;
    // The file wins over the environment.
    ASSERT_TRUE(BuildMqttOptions(settings, Environment({{"VELMORA_MQTT_USER", "env-user"}}),
                                 options, content, error))
        << error;
    EXPECT_EQ(content.every, MqttEvery::Second);
    EXPECT_TRUE(options.endpoint.tls);
    EXPECT_EQ(options.caFile, settings.caFile);
    EXPECT_EQ(options.certFile, settings.certFile);
    EXPECT_EQ(options.keyFile, settings.keyFile);
    EXPECT_EQ(options.credentials.user, "file-user");
    EXPECT_EQ(options.credentials.password, "file-pw");
    EXPECT_EQ(options.qos, 2);
    EXPECT_EQ(options.queueLimit, 500u);
    EXPECT_EQ(options.clientId, "gw-7");
    EXPECT_EQ(options.connectTimeout, std::chrono::seconds(3));
}

// With batches the queue keeps the rows asked for, in messages of that many rows.
TEST(MqttOptions, BatchesKeepTheQueuedRows) {
    MqttSettings settings;
    settings.url = "mqtt://broker/plant";
    settings.batch = "50";
    settings.queue = "1000";
    MqttOptions options;
    MqttContent content;
    std::string error;
    ASSERT_TRUE(BuildMqttOptions(settings, Environment({}), options, content, error)) << error;
    EXPECT_EQ(content.every, MqttEvery::Row);
    EXPECT_EQ(content.batchRows, 50u);
    EXPECT_EQ(options.queueLimit, 20u);
    settings.queue = "10";
    ASSERT_TRUE(BuildMqttOptions(settings, Environment({}), options, content, error)) << error;
    EXPECT_EQ(options.queueLimit, 2u);
}

struct BadSettings {
    MqttSettings settings;
    const char* says;
};

TEST(MqttOptions, RefusesBadSettingsWithAClearMessage) {
    TempFolder folder;
    WriteFile(folder / "ca.pem", "ca");
    auto with = [](auto change) {
        MqttSettings settings;
        settings.url = "mqtts://broker/plant";
        change(settings);
        return settings;
    };
    const std::string missing = folder / "missing.pem";
    const BadSettings cases[] = {
        {with([](MqttSettings& s) { s.url = "mqtt://u:pw9@broker/p"; }), "--mqtt-credentials"},
        {with([](MqttSettings& s) { s.every = "minute"; }), "--mqtt-every takes row or second"},
        {with([](MqttSettings& s) { s.batch = "0"; }), "--mqtt-batch takes"},
        {with([](MqttSettings& s) { s.batch = "1001"; }), "--mqtt-batch takes"},
        {with([](MqttSettings& s) {
             s.every = "second";
             s.batch = "10";
         }),
         "not with --mqtt-every second"},
        {with([&](MqttSettings& s) {
             s.url = "mqtt://broker/p";
             s.caFile = folder / "ca.pem";
         }),
         "need an mqtts:// URL"},
        {with([&](MqttSettings& s) { s.certFile = folder / "ca.pem"; }), "go together"},
        {with([&](MqttSettings& s) { s.caFile = missing; }), "--mqtt-ca: cannot read"},
        {with([](MqttSettings& s) { s.qos = "3"; }), "--mqtt-qos takes 0, 1 or 2"},
        {with([](MqttSettings& s) { s.queue = "9"; }), "--mqtt-queue takes"},
        {with([](MqttSettings& s) { s.queue = "1e5"; }), "--mqtt-queue takes"},
        {with([](MqttSettings& s) { s.connectTimeout = "0"; }), "--mqtt-timeout takes seconds"},
        {with([&](MqttSettings& s) { s.credentialsFile = folder / "none"; }),
         "cannot open the credentials file"},
        {with([](MqttSettings& s) { s.clientId = "\xFF"; }), "UTF-8"},
    };
    for (const BadSettings& c : cases) {
        SCOPED_TRACE(c.says);
        MqttOptions options;
        MqttContent content;
        std::string error;
        EXPECT_FALSE(BuildMqttOptions(c.settings, Environment({}), options, content, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find("pw9"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace velmora
