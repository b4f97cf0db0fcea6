/*
 * Checks how recording paths are put together from a folder, a model text and a time, as plain
 * string results. A first name comes from BuildRecordFilePath, a later one from
 * FollowUpRecordFilePath, which takes the old stamp off before adding a new one, and
 * NumberedRecordFilePath tells apart names that would otherwise be equal.
 */
#include "record/record_file_path.h"

#include <chrono>

#include <gtest/gtest.h>

#include "record_test_support.h"

namespace velmora {
namespace {

// The path functions take a time_t, which is given here in whole seconds, so the milliseconds are
// zero.
std::time_t At(int year, int month, int day, int hour, int minute, int second) {
    return std::chrono::system_clock::to_time_t(
        test::LocalTime(year, month, day, hour, minute, second, 0));
}

TEST(RecordFilePathTest, NamedAfterModelAndLocalTime) {
    EXPECT_EQ(BuildRecordFilePath("/home/u/data", "VT5100", At(2024, 3, 5, 9, 7, 2)),
              "/home/u/data/VT5100_20240305090702.csv");
}

struct ModelCase {
    const char* model;
    const char* safe;
};

TEST(RecordFilePathTest, ModelTextCannotLeaveTheDataFolder) {
    const ModelCase cases[] = {
        {"VT5300", "VT5300"},   {"../../etc/x", "______etc_x"}, {"a/b", "a_b"},
        {"A b:c*?", "A_b_c__"}, {"ok-name_1", "ok-name_1"},     {"", ""},
    };
    // Each replaced character becomes one underscore, so ../../ gives six. An empty model still
    // yields a name, /d/_20240102030405.csv.
    for (const ModelCase& c : cases) {
        EXPECT_EQ(FileNameSafeModel(c.model), c.safe) << c.model;
        EXPECT_EQ(BuildRecordFilePath("/d", c.model, At(2024, 1, 2, 3, 4, 5)),
                  std::string("/d/") + c.safe + "_20240102030405.csv");
    }
}

struct FollowUpCase {
    const char* current;
    const char* next;
};

TEST(RecordFilePathTest, FollowUpFileKeepsFolderAndModel) {
    const FollowUpCase cases[] = {
        {"/d/VT5100_20240305090702.csv", "/d/VT5100_20240305101112.csv"},
        {"/d/x/VT5_A_20240305090702.csv", "/d/x/VT5_A_20240305101112.csv"},
        {"/d/custom.csv", "/d/custom_20240305101112.csv"},
        {"/d/VT5100_123.csv", "/d/VT5100_123_20240305101112.csv"},
        {"VT5100_20240305090702.csv", "VT5100_20240305101112.csv"},
        {"/d/VT5100_20240305090702_2.csv", "/d/VT5100_20240305101112.csv"},
        {"/d/VT5100_20240305090702_x.csv", "/d/VT5100_20240305090702_x_20240305101112.csv"},
    };
    // A final underscore with fourteen digits is replaced, together with a number such as _2 after
    // it. Endings like _123 or _x count as part of the name, so the new stamp goes behind them.
    for (const FollowUpCase& c : cases) {
        EXPECT_EQ(FollowUpRecordFilePath(c.current, At(2024, 3, 5, 10, 11, 12)), c.next);
    }
}

TEST(RecordFilePathTest, NumberedNamesKeepThePlainNameFirst) {
    EXPECT_EQ(NumberedRecordFilePath("/d/VT5300_20261215180001.csv", 1),
              "/d/VT5300_20261215180001.csv");
    EXPECT_EQ(NumberedRecordFilePath("/d/VT5300_20261215180001.csv", 2),
              "/d/VT5300_20261215180001_2.csv");
    EXPECT_EQ(NumberedRecordFilePath("/d/VT5300_20261215180001.csv", 12),
              "/d/VT5300_20261215180001_12.csv");
    EXPECT_EQ(NumberedRecordFilePath("/d/x", 3), "/d/x_3");
    // A name that is just .csv counts as having no extension, so the number goes at the very end.
    EXPECT_EQ(NumberedRecordFilePath("/d/.csv", 2), "/d/.csv_2");
}

TEST(RecordFilePathTest, DefaultDataFolderIsBesideTheProgramsFolder) {
    // The program's own name and its bin folder are both dropped before data is added.
    EXPECT_EQ(DefaultDataPath("/opt/velmora/bin/velmora"), "/opt/velmora/data");
}

}  // namespace
}  // namespace velmora
