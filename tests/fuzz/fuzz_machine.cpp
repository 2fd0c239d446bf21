// The machine on random and damaged programs: a .COM image, an .EXE made of
// a header from the input and its image, or the compiled demo with bytes of
// the input written over it (its header, the player, its blocks). Each runs
// on machine_run, headless or paced in a window of the memory frontend with
// keys, for at most 20 ms of virtual time (200 000 instructions), in a folder with a file, a link to it and a link out of
// it. Whatever the program does, the run ends, the file outside is never
// read or changed, no new file is left behind but what the program created
// and closed, and what the run keeps is within its bounds.
#include <algorithm>
#include <filesystem>

#include "cli/batch.h"
#include "host/pc/pc.h"
#include "host/pc/x86/machine.h"
#include "tests/fuzz/fuzzdir.h"
#include "tests/memfront/memfront.h"

namespace {

memfront fe;

// A window's frontend for the paced runs: its clock moves as the machine
// asks for it, the input's keys come one a poll, then Esc, again and again
// (a run that never ends on Esc is a finding).
struct fuzzwindow : memfront {
    int escs = 0;
    uint64_t now_us() override { return clock += 100; }
    void poll(int timeout_ms) override
    {
        if (!script.empty()) {
            memfront::poll(timeout_ms);
            return;
        }
        FUZZ_CHECK(++escs < 1000, "the play does not end on Esc");
        host_pushkey(key_esc);
        clock += 1000;
    }
};
bytes demo;                 // the compiled demo, when the player could be built
std::filesystem::path outside;  // a file beside the folder
const std::string secret = "outside the folder\n";

void makefolder()
{
    fuzz_cleardir();
    fuzz_write("DATA.TXT", bytes(100, 'd'));
    std::error_code ec;
    std::filesystem::create_symlink("DATA.TXT", "INSIDE.TXT", ec);
    std::filesystem::create_symlink(outside, "LINK.TXT", ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_enterdir(argc, argv);
    memfront_start(fe);
    // the runs in a folder of the working directory, the file outside it beside
    outside = std::filesystem::current_path() / "outside.txt";
    FILE* f = std::fopen(outside.c_str(), "wb");
    if (f) {
        std::fwrite(secret.data(), 1, secret.size(), f);
        std::fclose(f);
    }
    std::filesystem::create_directory("box");
    std::filesystem::current_path("box");
    return 0;
}

// The demo compiled once, at the first input: the compile's new files set up
// the handlers of the signals that end the program, which are to come after
// libFuzzer's own (it keeps a handler that is there before it, and its timer
// would then end the run).
static void compiledemo()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::filesystem::current_path("..");
    const std::filesystem::path src = std::filesystem::path(QZ_SOURCE_DIR) / "examples" / "demo";
    const std::filesystem::path stub = std::filesystem::path(QZ_BINARY_DIR) / "QZ.EXE";
    if (std::filesystem::exists(stub)) {
        for (auto& e : std::filesystem::directory_iterator(src))
            fuzz_write(e.path().filename().string(), fuzz_read(e.path().string()));
        fuzz_write("QZ.EXE", fuzz_read(stub.string()));
        char a0[] = "DEMO", a1[] = "OUT";
        char* args[] = {a0, a1};
        FILE* null = std::fopen("/dev/null", "w");
        if (batchcompile(2, args, null, null) == 0)
            demo = fuzz_read("OUT.EXE");
        std::fclose(null);
        for (auto& name : fuzz_files())
            if (name != outside.filename() && name != "box")
                std::filesystem::remove_all(name);
    }
    std::filesystem::current_path("box");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    compiledemo();
    makefolder();
    fuzzinput in{data, size};
    const uint8_t kind = in.byte();
    const bytes keys = kind & 0x40 ? in.take(4) : bytes{};
    std::string name = "P.COM";
    bytes program;
    if ((kind & 3) == 0) {
        program = in.take(0xFF00);
    } else if ((kind & 3) == 1 || demo.empty()) {
        // an MZ header whose fields come from the input, its image after it
        name = "P.EXE";
        program = in.take(28);
        program.resize(28);
        program[0] = 'M';
        program[1] = 'Z';
        const bytes rest = in.take(0x10000);
        program.insert(program.end(), rest.begin(), rest.end());
    } else {
        // the demo with bytes written over it: pairs of an offset and a byte
        name = "P.EXE";
        program = demo;
        while (!in.empty()) {
            const uint32_t at = (uint32_t)in.word() << 4 ^ in.byte();
            program[at % program.size()] = in.byte();
        }
    }
    fuzz_write(name, program);

    machineopts m;
    m.program = name;
    m.tail = kind & 0x80 ? " /T:3" : "";
    m.limit_ns = 20'000'000;
    m.timeout_ms = 20'000;
    m.captured = {"QZDUMP.BIN"};
    size_t kept = 0;
    m.onclose = [&](const std::string&, const std::vector<uint8_t>& d) { kept += d.size(); };
    // kind 40h: paced in a window, with the keys after the kind byte
    fuzzwindow win;
    if (kind & 0x40) {
        memfront_start(win);
        for (uint8_t k : keys)
            win.key(k % 4 == 0 ? key_esc : key_typed((char)('a' + k % 26)));
        m.realtime = true;
        m.escstops = true;
    }
    pc_poweron(false, false);
    machineresult r = machine_run(m);
    if (kind & 0x40)
        memfront_start(fe);

    FUZZ_CHECK(r.end != machine_overtime, "the run took its whole real time: %s", r.message.c_str());
    FUZZ_CHECK(r.console.size() <= 2 * 65536, "%zu bytes of console kept", r.console.size());
    FUZZ_CHECK(kept <= (64u << 20), "%zu bytes kept in memory", kept);
    FUZZ_CHECK(pc.keys.size() <= 15, "%zu keys in the buffer", pc.keys.size());
    FUZZ_CHECK(fuzz_read(outside.string()) == bytes(secret.begin(), secret.end()), "the file outside changed");
    FUZZ_CHECK(!fuzz_hastemp(), "a new file left behind");
    for (auto& f : fuzz_files()) {
        if (std::filesystem::is_symlink(f))
            continue;
        const bytes b = fuzz_read(f);
        FUZZ_CHECK(std::search(b.begin(), b.end(), secret.begin(), secret.end() - 1) == b.end(),
                   "%s holds what the file outside does", f.c_str());
    }
    if (r.end == machine_exited || r.end == machine_finished)
        FUZZ_CHECK(r.message.empty(), "a message for a run that ended by itself: %s", r.message.c_str());
    else
        FUZZ_CHECK(!r.message.empty() || r.end == machine_timeout || r.end == machine_escaped,
                   "a run ended (%d) without a message", (int)r.end);
    return 0;
}
