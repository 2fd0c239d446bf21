// The whole program on the memory frontend, in a copy of the demo workspace,
// driven by random keys, typed names and mouse events; when they run out,
// Esc until the program ends (a program that never ends is a finding). No
// new file is left behind, every intro in the folder is one that qz inspect
// accepts, every project file has 1125 bytes and every coordinate file 288.
#include <filesystem>

#include "compiler/introcheck.h"
#include "tests/memfront/memfront.h"
#include "host/pc/pc.h"
#include "project/qzrec.h"
#include "shell/menu.h"
#include "shell/screen.h"
#include "tests/fuzz/fuzzdir.h"

namespace {

struct fuzzfront : memfront {
    int escs = 0;
    void poll(int timeout_ms) override
    {
        if (!script.empty()) {
            memfront::poll(timeout_ms);
            return;
        }
        FUZZ_CHECK(++escs < 20000, "the program does not end on Esc");
        host_pushkey(key_esc);
        clock += 1000;
    }
};

std::vector<std::pair<std::string, bytes>> workspace;

const char typed[] = "abcdefghijklmnopqrstuvwxyzAJQ0123456789 -y";
const uint16_t specials[] = {key_esc,       key_enter,     key_backspace, key_f2,   key_f3,       key_f9,
                             key_altletter('s'),  key_altletter('l'),  key_altletter('c'),  key_altletter('x'), key_altletter('y'), key_altletter('z'),
                             key_pgup,      key_pgdn,      key_up,        key_down, key_tab,      key_f1};
const char* const names[] = {"demo", "font", "back1", "back2", "out", "x", "", "qz", "demo.qz"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::filesystem::path demo = std::filesystem::path(QZ_SOURCE_DIR) / "examples" / "demo";
    for (auto& e : std::filesystem::directory_iterator(demo))
        workspace.emplace_back(e.path().filename().string(), fuzz_read(e.path().string()));
    workspace.emplace_back("QZ.EXE", fuzz_stub());
    fuzz_enterdir(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_cleardir();
    for (auto& [name, content] : workspace)
        fuzz_write(name, content);
    fuzzfront fe;
    fuzzinput in{data, size};
    while (!in.empty()) {
        uint8_t op = in.byte(), a = in.byte();
        switch (op % 8) {
        case 0: case 1: case 2: fe.keys(std::string(1, typed[a % (sizeof typed - 1)])); break;
        case 3: fe.key(specials[a % (sizeof specials / sizeof specials[0])]); break;
        case 4: fe.keys(std::string(names[a % (sizeof names / sizeof names[0])]) + "\r"); break;
        case 5: fe.moveto(a * 640 / 256, in.byte() * 200 / 256); break;
        case 6: (a & 2) ? fe.press(a & 1) : fe.release(a & 1); break;
        case 7: fe.key((uint16_t)(a | in.byte() << 8)); break;
        }
    }
    std::memset(&qz, 0, sizeof qz);
    std::memset(&misc, 0, sizeof misc);
    memfront_start(fe);
    dosmain();
    pc.fe = nullptr;

    FUZZ_CHECK(!fuzz_hastemp(), "a new file left behind");
    for (auto& name : fuzz_files()) {
        std::string ext = name.size() > 3 ? name.substr(name.size() - 3) : "";
        for (char& c : ext)
            c = (char)std::toupper((unsigned char)c);
        size_t n = fuzz_read(name).size();
        if (ext == "EXE" && name != "QZ.EXE") {
            FILE* f = std::fopen(name.c_str(), "rb");
            introlayout l;
            std::string why;
            FUZZ_CHECK(f && introread(f, l, why), "%s is not a valid intro: %s", name.c_str(), why.c_str());
            std::fclose(f);
        } else if (ext == ".QZ") {
            FUZZ_CHECK(n == 1125, "%s has %zu bytes", name.c_str(), n);
        } else if (ext == "CRD") {
            FUZZ_CHECK(n == 288, "%s has %zu bytes", name.c_str(), n);
        }
    }
    return 0;
}
