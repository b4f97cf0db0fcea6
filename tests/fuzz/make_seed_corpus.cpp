// Writes the seed corpus of the receive-machine fuzz targets: valid frames of every payload
// layout for every model and protocol, whole and cut into chunks, with requests, reply
// timeouts, noise, bad checksums, acknowledgements and exception replies.
//   make_seed_corpus FOLDER          writes FOLDER/modbus and FOLDER/tazu68
//   make_seed_corpus --check FOLDER  fails when a seed there is missing or differs
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "protocol/receive_link.h"
#include "tests/protocol/frames.h"

namespace velmora::test {
namespace {

// Event codes lie above 0xFC, the longest chunk, so one byte tells an event from a chunk length.
constexpr uint8_t kTimeout = 0xFE;
constexpr uint8_t kRequest = 0xFD;

// One fuzz input (see receiver_fuzz_check.cpp for its form).
class Seed {
  public:
    // The first byte packs the model in the low two bits, 4 for Modbus04 and 8 for m/s2: model 2
    // with both set gives 14. A model above 3 would spill into the flags. The address is the
    // second byte.
    Seed(int model, bool modbus04, bool unitMs2, uint8_t address = 1)
        : bytes_{static_cast<uint8_t>(model | (modbus04 ? 4 : 0) | (unitMs2 ? 8 : 0)), address} {}

    Seed& Request() { return Event(kRequest); }
    Seed& Timeout() { return Event(kTimeout); }
    // The frame in one chunk, or cut before each offset in `cuts`.
    Seed& Chunks(const Bytes& frame, std::initializer_list<size_t> cuts = {}) {
        // Cuts must ascend and stay within the frame. A 14-byte frame cut at {1, 3} becomes chunks
        // of 1, 2 and 11 bytes; a cut at offset 0 or a repeated one adds nothing.
        size_t begin = 0;
        for (size_t cut : cuts) {
            Chunk(frame, begin, cut);
            begin = cut;
        }
        Chunk(frame, begin, frame.size());
        return *this;
    }
    // Refers into the seed, so callers that chain on a temporary must copy the bytes within the
    // same statement.
    const Bytes& bytes() const { return bytes_; }

  private:
    Seed& Event(uint8_t event) {
        bytes_.push_back(event);
        return *this;
    }
    // Writes a length byte and then the data. A range longer than 0xFC is split, so 300 bytes
    // become chunks of 252 and 48; an empty range writes nothing, so no chunk has length zero.
    void Chunk(const Bytes& frame, size_t begin, size_t end) {
        while (begin < end) {
            const size_t count = std::min<size_t>(end - begin, 0xFC);
            bytes_.push_back(static_cast<uint8_t>(count));
            bytes_.insert(bytes_.end(), frame.begin() + begin, frame.begin() + begin + count);
            begin += count;
        }
    }

    Bytes bytes_;
};

// Only the sign of the accelerations depends on n: odd is negative, even positive. Fields(1) and
// Fields(3) are therefore equal.
BlockFields Fields(int n) {
    BlockFields f{};
    for (int axis = 0; axis < 3; ++axis) {
        f.acc[axis] = (axis + 1) * 123456 * (n % 2 ? -1 : 1);
        f.fre[axis] = static_cast<int16_t>(125 * (axis + 1));
        f.vel[axis] = 1560 * (axis + 1);
        f.disp[axis] = 198 * (axis + 1);
        f.ac[axis] = static_cast<int16_t>(707 + axis);
        f.vp[axis] = static_cast<int16_t>(1000 + axis);
    }
    f.aux = 2500;
    return f;
}

// Twelve bytes, four per axis. Odd n gives -250000, -500000 and -750000, even n the same values
// positive.
Bytes Acc32(int n) {
    Bytes b;
    for (int axis = 0; axis < 3; ++axis) {
        PutInt32(b, (axis + 1) * 250000 * (n % 2 ? -1 : 1));
    }
    return b;
}

// 24-bit values, least significant byte first, around the 90000 offset.
Bytes Basic24(bool modbus04) {
    Bytes b;
    for (int axis = 0; axis < 3; ++axis) {
        // Gives 91000, 92000 and 93000. The first is 0x016378 and is stored as 78 63 01.
        const uint32_t value = 90000 + 1000 * (axis + 1);
        b.insert(b.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                           static_cast<uint8_t>(value >> 16)});
        // The zero is a fourth, most significant byte, which makes the payload 12 bytes instead of
        // 9.
        if (modbus04) {
            b.push_back(0);
        }
    }
    return b;
}

// Three bytes per axis. They serve both as a whole payload and as the head of BlockC.
Bytes Bcd3Values() {
    return {0x01, 0x23, 0x45, 0x10, 0x98, 0x76, 0x00, 0x50, 0x00};
}

// BlockC: Bcd3 accelerations, then the integer fields.
Bytes BlockC(bool withExtension) {
    // The length is 9 + 6 + 12 + 12 + 2 = 41 bytes, or 53 with the extension.
    Bytes b = Bcd3Values();
    for (int axis = 0; axis < 3; ++axis) {
        PutInt16(b, static_cast<int16_t>(125 * (axis + 1)));
    }
    for (int axis = 0; axis < 3; ++axis) {
        PutInt32(b, 1560 * (axis + 1));
    }
    for (int axis = 0; axis < 3; ++axis) {
        PutInt32(b, 198 * (axis + 1));
    }
    // The six extra values go before the closing 2500, not after it, so that value moves by 12
    // bytes.
    if (withExtension) {
        for (int i = 0; i < 6; ++i) {
            PutInt16(b, static_cast<int16_t>(700 + i));
        }
    }
    PutInt16(b, 2500);
    return b;
}

Bytes Join(const Bytes& a, const Bytes& b) {
    Bytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// XOR with a nonzero value changes the byte for certain and keeps the frame's length. The frame is
// taken by value, so the caller still has the good one; at must lie inside it.
Bytes Altered(Bytes frame, size_t at) {
    frame[at] ^= 0x5A;
    return frame;
}

// Indexed by the model number that Seed packs into its first byte, so the order must stay the
// same.
const char* const kModelNames[4] = {"vt5100", "vt5200", "vt5300", "vt5400"};

// Builds the regular seeds from model, protocol and layout, then adds single cases of damaged or
// unexpected traffic. The keys become file names, so two seeds with one name would leave only the
// later one.
std::map<std::string, Bytes> ModbusSeeds() {
    std::map<std::string, Bytes> seeds;
    for (int model = 0; model < 4; ++model) {
        for (bool modbus04 : {false, true}) {
            const uint8_t function = modbus04 ? 4 : 3;
            const std::string name =
                std::string(modbus04 ? "modbus04-" : "modbus03-") + kModelNames[model];
            std::map<std::string, Bytes> layouts;
            if (model >= 2) {
                // The number after n is the count of data bytes: here 4 zero bytes and a 44-byte
                // block make 48.
                layouts["n48-block-a-lead"] = Join({0, 0, 0, 0}, BlockA(Fields(1), false));
                // Model 2 gets BlockB here but BlockA in the layout with the lead; model 3 gets
                // BlockA in both.
                layouts["n44"] = model == 2 ? BlockB(Fields(2), false) : BlockA(Fields(2), false);
                layouts["n56"] = model == 2 ? BlockB(Fields(3), true) : BlockA(Fields(3), true);
                layouts["n12-acc32"] = Acc32(4);
            } else {
                layouts[modbus04 ? "n12-basic24" : "n9-basic24"] = Basic24(modbus04);
            }
            for (const auto& [layout, data] : layouts) {
                const Bytes frame = ModbusReply(1, function, data);
                seeds[name + "-" + layout] =
                    Seed(model, modbus04, false).Request().Chunks(frame).bytes();
                // In m/s2, cut after the address, inside the data and before the CRC, two
                // frames back to back, a timeout between them.
                seeds[name + "-" + layout + "-chunked-ms2"] =
                    Seed(model, modbus04, true)
                        .Request()
                        .Chunks(Join(frame, frame), {1, 3, 7, frame.size() - 1, frame.size() + 2})
                        .Timeout()
                        .Chunks(frame)
                        .bytes();
            }
        }
    }
    // Offset 9 is inside the data, so the altered copy below keeps its length but no longer fits
    // its CRC. The cut at 20 falls inside that copy, and the good reply follows with no timeout
    // between.
    const Bytes reply = ModbusReply(1, 3, BlockA(Fields(5), false));
    seeds["modbus03-vt5400-bad-crc-then-good"] =
        Seed(3, false, false).Request().Chunks(Join(Altered(reply, 9), reply), {20}).bytes();
    // Noise and a full reply from address 2 come before the request, though the seed's own address
    // is 1; its own reply comes last.
    seeds["modbus03-vt5300-noise-other-address-then-reply"] =
        Seed(2, false, false)
            .Chunks({0x00, 0xFF, 0x02, 0x03, 0x68})
            .Chunks(ModbusReply(2, 3, Acc32(1)))
            .Request()
            .Chunks(ModbusReply(1, 3, Acc32(2)))
            .bytes();
    // The CRC makes this eight bytes, cut in the middle.
    seeds["modbus03-write-echo"] =
        Seed(2, false, false).Request().Chunks(WithCrc({1, 6, 0, 0x12, 0, 0xA2}), {4}).bytes();
    // In Modbus an exception reply sets the high bit of the function code, so 0x83 answers
    // function 3.
    seeds["modbus03-exception-then-reply"] = Seed(2, false, false)
                                                 .Request()
                                                 .Chunks(WithCrc({1, 0x83, 0x02}))
                                                 .Request()
                                                 .Chunks(ModbusReply(1, 3, BlockB(Fields(6), true)))
                                                 .bytes();
    // The header announces 48 data bytes but only two arrive before the timeout.
    seeds["modbus03-half-frame-timeout-then-reply"] =
        Seed(3, false, false)
            .Request()
            .Chunks({1, 3, 48, 0, 0})
            .Timeout()
            .Request()
            .Chunks(ModbusReply(1, 3, Join({0, 0, 0, 0}, BlockA(Fields(7), false))))
            .bytes();
    // A header that never gets its function byte outgrows the frame buffer.
    seeds["modbus03-endless-header-then-reply"] =
        Seed(3, false, false)
            .Chunks(Join({1}, Bytes(ReceiveLink::kBufferSize + 100, 0x55)))
            .Chunks(reply)
            .bytes();
    // Two data bytes are fewer than in any of the layouts above.
    seeds["modbus04-vt5100-short-reply"] =
        Seed(0, true, false).Request().Chunks(ModbusReply(1, 4, {0x10, 0x5F})).bytes();
    return seeds;
}

// Pairs every model with every layout, since only the command byte depends on the model: 4 models,
// 6 layouts and 2 forms give 48 seeds before the special cases.
std::map<std::string, Bytes> Tazu68Seeds() {
    std::map<std::string, Bytes> seeds;
    // The number after l is the data length plus 4: BlockC has 41 bytes without its extension and
    // gives l45.
    const std::map<std::string, Bytes> layouts = {
        {"l13-bcd", Bcd3Values()},
        {"l16-acc32", Acc32(1)},
        {"l45-block-c", BlockC(false)},
        {"l57-block-c-ext", BlockC(true)},
        {"l48-block-a", BlockA(Fields(1), false)},
        {"l60-block-a-ext", BlockA(Fields(2), true)},
    };
    for (int model = 0; model < 4; ++model) {
        const uint8_t command = model >= 2 ? 0x18 : 0x04;
        for (const auto& [layout, data] : layouts) {
            const Bytes frame = Tazu68Frame(1, command, data);
            const std::string name = std::string("tazu68-") + kModelNames[model] + "-" + layout;
            seeds[name] = Seed(model, false, false).Request().Chunks(frame).bytes();
            // Two frames run together, cut near the start, one byte before the first frame ends
            // and one byte into the second. A timeout and a whole frame follow.
            seeds[name + "-chunked-ms2"] =
                Seed(model, false, true)
                    .Request()
                    .Chunks(Join(frame, frame), {1, 2, 5, frame.size() - 1, frame.size() + 1})
                    .Timeout()
                    .Chunks(frame)
                    .bytes();
        }
    }
    // Altered at offset 7 for the bad sum, and used whole as the good frame that closes the last
    // two seeds.
    const Bytes frame = Tazu68Frame(1, 0x18, BlockC(true));
    seeds["tazu68-bad-sum-then-good"] =
        Seed(2, false, false).Request().Chunks(Join(Altered(frame, 7), frame), {30}).bytes();
    // Both replies carry a single data byte; the first also arrives in two pieces.
    seeds["tazu68-ack-and-refusal"] = Seed(2, false, false)
                                          .Request()
                                          .Chunks(Tazu68Frame(1, 0x0B, {0}), {3})
                                          .Request()
                                          .Chunks(Tazu68Frame(1, 0x0C, {1}))
                                          .bytes();
    // The length 0x7F is 127, well above the 60 of the longest layout here. The good frame follows
    // without a timeout.
    seeds["tazu68-too-long-length-then-frame"] =
        Seed(3, false, false).Chunks({0x68, 0x7F, 0x01}).Chunks(frame).bytes();
    // Breaks off twice, first after six bytes of a frame with length 60, then after only two
    // bytes, with a timeout each time.
    seeds["tazu68-half-frame-timeout-then-frame"] = Seed(3, false, false)
                                                        .Request()
                                                        .Chunks({0x68, 60, 1, 0x18, 0, 1})
                                                        .Timeout()
                                                        .Chunks({0x68, 0x05})
                                                        .Timeout()
                                                        .Chunks(frame)
                                                        .bytes();
    return seeds;
}

// Returns the number of seeds that failed and goes on after each, so one run reports them all.
// Files in the folder that match no seed are not noticed.
int WriteOrCheck(const std::filesystem::path& folder, const std::map<std::string, Bytes>& seeds,
                 bool check) {
    namespace fs = std::filesystem;
    int problems = 0;
    // Checking creates nothing, so a missing folder shows up as missing seeds.
    if (!check) {
        fs::create_directories(folder);
    }
    for (const auto& [name, bytes] : seeds) {
        const fs::path path = folder / name;
        if (check) {
            std::ifstream in(path, std::ios::binary);
            // The extra parentheses keep this from being parsed as a function declaration. A file
            // that did not open reads as empty, hence the separate is_open test below.
            const Bytes stored((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
            if (!in.is_open() || stored != bytes) {
                std::fprintf(stderr, "seed %s is missing or out of date\n", path.c_str());
                ++problems;
            }
        } else {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                ++problems;
            }
        }
    }
    return problems;
}

}  // namespace
}  // namespace velmora::test

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: make_seed_corpus [--check] FOLDER\n");
        return 2;
    }
    // The folder is the last argument in both forms of the command.
    const std::filesystem::path folder = argv[argc - 1];
    int problems =
        velmora::test::WriteOrCheck(folder / "modbus", velmora::test::ModbusSeeds(), check);
    // Runs even if the first folder had problems, so both are reported.
    problems += velmora::test::WriteOrCheck(folder / "tazu68", velmora::test::Tazu68Seeds(), check);
    if (problems != 0 && check) {
        std::fprintf(stderr, "regenerate with: make_seed_corpus %s\n", folder.c_str());
    }
    // Exit code 1 means a seed failed, while 2 above is kept for wrong usage.
    return problems == 0 ? 0 : 1;
}
