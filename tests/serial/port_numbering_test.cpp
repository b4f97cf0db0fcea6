// The Linux COM numbering of the port list.
#include <gtest/gtest.h>

#include <set>

#include "serial/port_numbering.h"

namespace velmora {
namespace {

// One run of the numbering: the first three fields go in, the last two are what must come out.
struct NumberingCase {
    const char* name;
    QStringList system;
    std::map<int, QString> stored;
    std::set<QString> existing;                 // paths that exist besides the system's
    std::vector<std::pair<int, QString>> list;  // expected entries, in order
    // Only numbers newly given belong here; an entry already stored must not be written again.
    std::map<int, QString> written;             // expected new "Ports" entries
};

// ttyS devices prefer their index plus one, so ttyS3 becomes 4. Devices are served in the system's
// order: when ttyUSB0 comes first it takes 1, and ttyS0 has to move on to 2. Stored numbers go
// before both rules, and a stored path the system does not name is listed only if it exists.
const NumberingCase kCases[] = {
    {"TtySTakesItsOwnNumber",
     {"/dev/ttyS0", "/dev/ttyS3"},
     {},
     {},
     {{1, "/dev/ttyS0"}, {4, "/dev/ttyS3"}},
     {{1, "/dev/ttyS0"}, {4, "/dev/ttyS3"}}},
    {"OtherDevicesTakeTheLowestFreeNumber",
     {"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyACM0"},
     {},
     {},
     {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyS0"}, {3, "/dev/ttyACM0"}},
     {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyS0"}, {3, "/dev/ttyACM0"}}},
    {"StoredNumberIsKept",
     {"/dev/ttyUSB0", "/dev/ttyS0"},
     {{7, "/dev/ttyUSB0"}, {1, "/dev/ttyS0"}},
     {},
     {{1, "/dev/ttyS0"}, {7, "/dev/ttyUSB0"}},
     {}},
    {"StoredLinkListedWhenItExists",
     {"/dev/ttyS0"},
     {{1, "/tmp/sensor"}, {5, "/tmp/gone"}},
     {"/tmp/sensor"},
     {{1, "/tmp/sensor"}, {2, "/dev/ttyS0"}},
     {{2, "/dev/ttyS0"}}},
    {"NothingPresent", {}, {{3, "/tmp/gone"}}, {}, {}, {}},
};

class PortNumberingTest : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(PortNumberingTest, Numbers) {
    const NumberingCase& c = GetParam();
    std::map<int, QString> written;
    PortNumbering numbering;
    numbering.stored = c.stored;
    numbering.store = [&](int number, const QString& path) { written[number] = path; };
    // Knows only the extra paths, so the system's own devices must be listed without relying on
    // this answer.
    numbering.exists = [&](const QString& path) { return c.existing.count(path) > 0; };
    const std::vector<PortEntry> entries = NumberPorts(c.system, numbering);
    ASSERT_EQ(entries.size(), c.list.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].number, c.list[i].first);
        EXPECT_EQ(entries[i].path, c.list[i].second);
    }
    // Comparing the whole map also catches a needless write, as in "StoredNumberIsKept", where it
    // must stay empty.
    EXPECT_EQ(written, c.written);
}

INSTANTIATE_TEST_SUITE_P(Devices, PortNumberingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PortNumberingTest, EntryTextAndNumber) {
    EXPECT_EQ(PortEntryText({3, "/dev/ttyUSB0"}), "COM3 (/dev/ttyUSB0)");
    EXPECT_EQ(PortNumberOfText("COM3 (/dev/ttyUSB0)"), 3);
    EXPECT_EQ(PortNumberOfText("COM15"), 15);
    // 0 means that no number was found, which works because the numbering starts at 1.
    EXPECT_EQ(PortNumberOfText("COMx"), 0);
    EXPECT_EQ(PortNumberOfText("CO"), 0);
    // Leading zeros are read as decimal, not octal.
    EXPECT_EQ(PortNumberOfText("COM0042"), 42);
}

}  // namespace
}  // namespace velmora
