// DOS for one program: its memory blocks (the chain of memory control
// blocks in conventional memory, laid out as DOSBox lays them: the
// environment at 188h, the PSP at 192h, the top at 9FFFh), its environment
// (BLASTER with the sound card, and the program's path C:\NAME.EXE), its PSP
// and command tail, the program loaded (MZ or COM), and the functions of INT
// 21h that a small program calls: version, break checking, vectors, files by
// handle on the DOS file layer (drive C: is the current directory), memory,
// exit. Console output goes to the text screen; other functions end the run
// with their number.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/pc/dos.h"
#include "host/pc/sb16.h"
#include "host/pc/x86/x86.h"

namespace {

constexpr uint16_t firstmcb = 0x187;
constexpr uint16_t envparas = 9;
constexpr uint16_t memtop = 0x9FFF;  // the first paragraph past the memory DOS gives out

// DOS's errors.
enum doserror : uint16_t {
    err_function = 1, err_nofile = 2, err_nopath = 3, err_toomany = 4, err_denied = 5, err_handle = 6,
    err_mcb = 7, err_memory = 8, err_block = 9, err_access = 12,
};

// Memory control blocks.
struct mcb {
    uint16_t seg;
    char kind() const { return (char)rd8(lin(seg, 0)); }
    uint16_t owner() const { return rd16(lin(seg, 1)); }
    uint16_t size() const { return rd16(lin(seg, 3)); }
    void set(char k, uint16_t own, uint16_t paras) const
    {
        wr8(lin(seg, 0), (uint8_t)k);
        wr16(lin(seg, 1), own);
        wr16(lin(seg, 3), paras);
    }
    mcb next() const { return {(uint16_t)(seg + size() + 1)}; }
};

bool chainok(mcb m) { return m.kind() == 'M' || m.kind() == 'Z'; }

// The chain as DOS can walk it: from the first block up, each an 'M' or the
// last a 'Z', each past the one before and all below the top. One that is
// not (the program wrote over a block's header) is error 7, and no walk of
// it ever loops.
bool chainsound()
{
    uint32_t seg = firstmcb;
    for (;;) {
        mcb m{(uint16_t)seg};
        if (!chainok(m))
            return false;
        uint32_t next = seg + m.size() + 1u;
        if (next > memtop + 1u)
            return false;
        if (m.kind() == 'Z')
            return true;
        seg = next;  // past seg: the walk ends within A000h steps
    }
}

// Free blocks next to each other become one.
void coalesce()
{
    for (mcb m{firstmcb}; chainok(m) && m.kind() == 'M';) {
        mcb n = m.next();
        if (!chainok(n))
            return;
        if (m.owner() == 0 && n.owner() == 0)
            m.set(n.kind(), 0, (uint16_t)(m.size() + n.size() + 1));
        else
            m = n;
    }
}

// Split block m at paras, the rest a free block.
void split(mcb m, uint16_t paras)
{
    if (m.size() <= paras)
        return;
    mcb rest{(uint16_t)(m.seg + paras + 1)};
    rest.set(m.kind(), 0, (uint16_t)(m.size() - paras - 1));
    m.set('M', m.owner(), paras);
}

// A block by its segment (the one after its MCB); false for none.
bool blockof(uint16_t seg, mcb& out)
{
    for (mcb m{firstmcb}; chainok(m); m = m.next()) {
        if (m.seg + 1 == seg) {
            out = m;
            return true;
        }
        if (m.kind() == 'Z')
            break;
    }
    return false;
}

uint16_t largestfree()
{
    uint16_t best = 0;
    for (mcb m{firstmcb}; chainok(m); m = m.next()) {
        if (m.owner() == 0)
            best = std::max(best, m.size());
        if (m.kind() == 'Z')
            break;
    }
    return best;
}

// First fit, as DOS allocates by default; 0 when nothing is large enough.
uint16_t allocate(uint16_t paras, uint16_t owner)
{
    coalesce();
    for (mcb m{firstmcb}; chainok(m); m = m.next()) {
        if (m.owner() == 0 && m.size() >= paras) {
            split(m, paras);
            m.set(m.kind(), owner, paras);
            return (uint16_t)(m.seg + 1);
        }
        if (m.kind() == 'Z')
            break;
    }
    return 0;
}

// What a run may add to the folder (and to the files kept in memory): past
// it the disk is full.
constexpr uint64_t diskbudget = 64ull << 20;

// The end that a file of size bytes may reach within the budget.
uint64_t roomto(uint64_t size) { return size + (diskbudget - std::min(diskbudget, vm.diskused)); }

// A file of size bytes now ends at end: what it grew takes from the budget.
void grown(uint64_t size, uint64_t end)
{
    if (end > size)
        vm.diskused += end - size;
}

x86emu_regs_t& r() { return regs(); }
void ok() { frame_setflag(F_CF, false); }
void fail(uint16_t error)
{
    r().R_AX = error;
    frame_setflag(F_CF, true);
}

// The DOS file name of a path the program gives: drive C: and the root are
// the current directory; another drive or a directory is not there.
bool dosname(uint32_t at, std::string& name, std::string& full)
{
    std::string s;
    for (int i = 0; i < 128; ++i) {
        uint8_t c = rd8(at + (uint32_t)i);
        if (!c)
            break;
        s += (char)c;
    }
    full = s;
    if (s.size() >= 2 && s[1] == ':') {
        if ((s[0] | 0x20) != 'c')
            return false;
        s = s.substr(2);
    }
    if (!s.empty() && (s[0] == '\\' || s[0] == '/'))
        s = s.substr(1);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 32);
    name = s;
    return !s.empty() && s.find_first_of("\\/:") == std::string::npos && !dos_resolve(s.c_str()).empty();
}

bool iscaptured(const std::string& name)
{
    const auto& c = vm.opts->captured;
    return std::find(c.begin(), c.end(), name) != c.end();
}

// A DOS device's name: NUL and CON are there (a file that is no file); the
// others end the run. False when the run ends.
bool device(const std::string& name, dosfile& f)
{
    int d = dos_device(name.c_str());
    if (d > 2) {
        vm_unprovided("the device " + name.substr(0, name.find('.')) + " (INT 21h function " +
                      (r().R_AH == 0x3C ? "3Ch" : "3Dh") + ")");
        return false;
    }
    f.device = d;
    f.used = d != 0;
    return true;
}

int freehandle()
{
    for (int h = 5; h < 20; ++h)
        if (!vm.files[h].used)
            return h;
    return -1;
}

dosfile* file(uint16_t h) { return h < 20 && vm.files[h].used ? &vm.files[h] : nullptr; }

void create()
{
    std::string name, full;
    if (!dosname(lin(r().R_DS, r().R_DX), name, full))
        return fail(err_nopath);
    int h = freehandle();
    if (h < 0)
        return fail(err_toomany);
    dosfile& f = vm.files[h];
    f = dosfile{};
    f.name = name;
    if (!device(name, f))
        return;
    if (!f.device && iscaptured(name))
        f.capture = true;
    else if (!f.device) {
        auto* nf = new dos_newfile;
        if (!dos_create(*nf, name.c_str())) {
            delete nf;
            return fail(err_denied);
        }
        f.newfile = nf;
        f.f = nf->f;
        f.created = true;
    }
    f.used = true;
    r().R_AX = (uint16_t)h;
    ok();
}

void open()
{
    std::string name, full;
    uint8_t mode = r().R_AL & 7;
    if (!dosname(lin(r().R_DS, r().R_DX), name, full))
        return fail(err_nopath);
    bool self = ("C:\\" + name) == vm.programname;
    if (mode > 2)
        return fail(err_access);
    int h = freehandle();
    if (h < 0)
        return fail(err_toomany);
    dosfile dev;
    if (!device(name, dev))
        return;
    if (dev.device) {
        dev.name = name;
        vm.files[h] = dev;
        r().R_AX = (uint16_t)h;
        return ok();
    }
    FILE* fp = nullptr;
    if (self && !vm.opts->programpath.empty()) {
        errno = EACCES;  // the intro itself is read only
        if (mode == 0)
            fp = std::fopen(vm.opts->programpath.c_str(), "rb");
    } else
        fp = dos_fopenbeneath(name.c_str(), mode != 0);
    if (!fp)
        return fail(errno == ENOENT ? err_nofile : err_denied);  // a link out of the folder: denied
    dosfile& f = vm.files[h];
    f = dosfile{};
    f.used = true;
    f.f = fp;
    f.size = filelength(fp);
    f.name = name;
    r().R_AX = (uint16_t)h;
    ok();
}

void closefile(dosfile& f, bool keep)
{
    if (f.capture) {
        if (keep && vm.opts->onclose)
            vm.opts->onclose(f.name, f.data);
    } else if (f.device) {
    } else if (f.created) {
        auto* nf = static_cast<dos_newfile*>(f.newfile);
        if (keep)
            dos_commit(*nf);
        else
            dos_discard(*nf);
        delete nf;
    } else if (f.f)
        std::fclose(f.f);
    f = dosfile{};
}

void close()
{
    dosfile* f = file(r().R_BX);
    if (r().R_BX < 5 && r().R_BX != 3 && r().R_BX != 4)
        return ok();  // the console stays
    if (!f)
        return fail(err_handle);
    closefile(*f, true);
    ok();
}

void read()
{
    uint16_t n = r().R_CX;
    uint32_t at = lin(r().R_DS, r().R_DX);
    if (r().R_BX < 5) {
        vm_unprovided("INT 21h function 3Fh from the console or another device (handle " + std::to_string(r().R_BX) + ")");
        return;
    }
    dosfile* f = file(r().R_BX);
    if (!f)
        return fail(err_handle);
    if (f->device == dev_con) {
        vm_unprovided("INT 21h function 3Fh from the console (CON)");
        return;
    }
    std::vector<uint8_t> buf(n);
    size_t got;
    if (f->device == dev_nul)
        got = 0;
    else if (f->capture) {
        got = f->pos < f->data.size() ? std::min<size_t>(n, f->data.size() - f->pos) : 0;
        std::memcpy(buf.data(), f->data.data() + f->pos, got);
        f->pos += got;
    } else {
        got = std::fread(buf.data(), 1, n, f->f);
        if (got < n && std::ferror(f->f)) {
            std::clearerr(f->f);
            return fail(err_denied);
        }
    }
    for (size_t i = 0; i < got; ++i)
        wr8(at + (uint32_t)i, buf[i]);
    vm_work(got);
    r().R_AX = (uint16_t)got;
    ok();
}

void write()
{
    uint16_t n = r().R_CX;
    uint32_t at = lin(r().R_DS, r().R_DX);
    uint16_t h = r().R_BX;
    if (h > 4 && !file(h))
        return fail(err_handle);
    // the program's bytes, as many as are taken
    std::vector<uint8_t> buf;
    auto take = [&](uint32_t k) {
        buf.resize(k);
        for (uint32_t i = 0; i < k; ++i)
            buf[i] = rd8(at + i);
        vm_work(k);
    };
    if (h <= 2) {  // the console, as each of the three is (standard output may be sent to NUL)
        take(n);
        if (h != 1 || !vm.opts->stdout_nul)
            for (uint8_t c : buf)
                bios_tty(c);
        r().R_AX = n;
        return ok();
    }
    if (h < 5) {
        vm_unprovided(std::string("INT 21h function 40h to ") + (h == 3 ? "the serial port" : "the printer") + " (handle " +
                      std::to_string(h) + ")");
        return;
    }
    dosfile* f = file(h);
    if (!f)
        return fail(err_handle);
    if (f->device) {
        if (f->device == dev_con) {
            take(n);
            for (uint8_t c : buf)
                bios_tty(c);
        }
        r().R_AX = n;
        return ok();
    }
    // What grows the file takes from the budget: past it the disk is full
    // (fewer bytes written; writing nothing, which sets the file's end at
    // the position, fails).
    const uint64_t pos = f->capture ? f->pos : (uint64_t)std::max<off_t>(0, ftello(f->f));
    const uint64_t size = f->capture ? f->data.size() : f->size, cap = roomto(size);
    const uint32_t fits = pos + n <= cap ? n : pos < cap ? (uint32_t)(cap - pos) : 0;
    if (n == 0 && pos > cap)
        return fail(err_denied);
    if (n && !fits) {
        r().R_AX = 0;
        return ok();
    }
    grown(size, pos + fits);
    take(fits);
    if (f->capture) {
        if (n == 0)
            f->data.resize(f->pos);
        else {
            if (f->data.size() < f->pos + fits)
                f->data.resize(f->pos + fits);
            std::memcpy(f->data.data() + f->pos, buf.data(), fits);
            f->pos += fits;
        }
    } else if (n == 0) {
        std::fflush(f->f);
        if (ftruncate(fileno(f->f), ftello(f->f)) != 0)
            return fail(err_denied);
        f->size = pos;
    } else if (std::fwrite(buf.data(), 1, fits, f->f) != fits) {
        std::clearerr(f->f);
        f->size = filelength(f->f);
        r().R_AX = 0;  // a full disk: DOS reports fewer bytes, not an error
        return ok();
    } else
        f->size = std::max(size, pos + fits);
    r().R_AX = (uint16_t)(n ? fits : 0);
    ok();
}

void seek()
{
    dosfile* f = file(r().R_BX);
    if (!f)
        return fail(err_handle);
    int64_t off = (int32_t)((uint32_t)r().R_CX << 16 | r().R_DX);
    uint8_t how = r().R_AL;
    if (how > 2)
        return fail(err_function);
    int64_t pos;
    if (f->device)
        pos = 0;
    else if (f->capture) {
        int64_t from = how == 0 ? 0 : how == 1 ? (int64_t)f->pos : (int64_t)f->data.size();
        pos = from + off;
        if (pos < 0)
            return fail(err_function);
        f->pos = (size_t)pos;
    } else {
        if (fseeko(f->f, (off_t)off, how == 0 ? SEEK_SET : how == 1 ? SEEK_CUR : SEEK_END) != 0)
            return fail(err_function);
        pos = ftello(f->f);
    }
    r().R_DX = (uint16_t)(pos >> 16);
    r().R_AX = (uint16_t)pos;
    ok();
}

void memory(uint8_t fn)
{
    uint16_t seg = r().R_ES;
    mcb m{};
    if (!chainsound())
        return fail(err_mcb);
    if (fn == 0x48) {
        uint16_t got = allocate(r().R_BX, vm.psp);
        if (!got) {
            r().R_BX = largestfree();
            return fail(err_memory);
        }
        r().R_AX = got;
        return ok();
    }
    if (!blockof(seg, m))
        return fail(err_block);
    if (fn == 0x49) {
        m.set(m.kind(), 0, m.size());
        coalesce();
        return ok();
    }
    // 4Ah: the block grows into a free one after it, or shrinks
    uint16_t want = r().R_BX;
    coalesce();
    if (want > m.size()) {
        mcb n = m.next();
        uint32_t room = m.size() + (m.kind() == 'M' && chainok(n) && n.owner() == 0 ? n.size() + 1u : 0u);
        if (want > room) {
            r().R_BX = (uint16_t)room;
            return fail(err_memory);
        }
        if (room > m.size())
            m.set(n.kind(), m.owner(), (uint16_t)room);
    }
    split(m, want);
    coalesce();
    ok();
}

void breakcheck()
{
    switch (r().R_AL) {
    case 0: r().R_DL = vm.breakcheck; break;
    case 1: vm.breakcheck = r().R_DL & 1; break;
    default: vm_unprovided("INT 21h function 33h, subfunction " + std::to_string(r().R_AL)); break;
    }
}

}  // namespace

void dos_service()
{
    uint8_t fn = r().R_AH;
    switch (fn) {
    case 0x00: vm_exit(0); break;
    case 0x02: bios_tty(r().R_DL); break;
    case 0x09: {
        uint32_t at = lin(r().R_DS, r().R_DX);
        for (int i = 0; i < 65535; ++i) {
            uint8_t c = rd8(at + (uint32_t)i);
            if (c == '$')
                break;
            bios_tty(c);
        }
        break;
    }
    case 0x25: wr16(r().R_AL * 4u, r().R_DX); wr16(r().R_AL * 4u + 2, r().R_DS); break;
    case 0x30:
        r().R_AX = 0x0005;  // DOS 5.0
        r().R_BX = 0;
        r().R_CX = 0;
        break;
    case 0x33: breakcheck(); break;
    case 0x35:
        r().R_BX = rd16(r().R_AL * 4u);
        setseg(R_ES_INDEX, rd16(r().R_AL * 4u + 2));
        break;
    case 0x3C: create(); break;
    case 0x3D: open(); break;
    case 0x3E: close(); break;
    case 0x3F: read(); break;
    case 0x40: write(); break;
    case 0x42: seek(); break;
    case 0x48:
    case 0x49:
    case 0x4A: memory(fn); break;
    case 0x4C: vm_exit(r().R_AL); break;
    default: {
        char what[64];
        std::snprintf(what, sizeof what, "INT 21h function %02Xh (AX=%04Xh)", fn, r().R_AX);
        vm_unprovided(what);
        break;
    }
    }
}

void dos_closeall(bool keep)
{
    for (auto& f : vm.files)
        if (f.used)
            closefile(f, keep);
}

namespace {

// The environment: BLASTER with the card, then the program's path.
void writeenv(uint16_t seg)
{
    std::string vars;
    std::string blaster = vm.opts->blaster ? *vm.opts->blaster : vm.opts->sound ? sb16_blaster : "";
    if (!blaster.empty())
        vars += "BLASTER=" + blaster + '\0';
    vars += '\0';
    std::string block = vars + std::string("\x01\x00", 2) + vm.programname + '\0';
    for (size_t i = 0; i < block.size() && i < envparas * 16u; ++i)
        wr8(lin(seg, (uint16_t)i), (uint8_t)block[i]);
}

void writepsp(uint16_t psp, uint16_t env)
{
    uint32_t p = lin(psp, 0);
    for (uint32_t i = 0; i < 256; ++i)
        wr8(p + i, 0);
    wr8(p, 0xCD);
    wr8(p + 1, 0x20);
    wr16(p + 2, memtop);
    wr8(p + 5, 0xEA);  // the far call into DOS of old programs
    wr16(p + 6, 0xFFF0);
    wr16(p + 8, 0xF000);
    for (int v : {0x22, 0x23, 0x24}) {
        wr16(p + 0x0A + (v - 0x22) * 4u, rd16(v * 4u));
        wr16(p + 0x0C + (v - 0x22) * 4u, rd16(v * 4u + 2));
    }
    wr16(p + 0x16, psp);
    static const uint8_t jft[20] = {1, 1, 1, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint32_t i = 0; i < 20; ++i)
        wr8(p + 0x18 + i, jft[i]);
    wr16(p + 0x2C, env);
    wr16(p + 0x32, 20);
    wr16(p + 0x34, 0x18);
    wr16(p + 0x36, psp);
    wr8(p + 0x50, 0xCD);
    wr8(p + 0x51, 0x21);
    wr8(p + 0x52, 0xCB);
    for (uint32_t fcb : {0x5Cu, 0x6Cu})
        for (uint32_t i = 1; i < 12; ++i)
            wr8(p + fcb + i, ' ');
    std::string tail = vm.opts->tail.substr(0, 126);
    if (!tail.empty() && tail[0] != ' ')
        tail = " " + tail.substr(0, 125);
    wr8(p + 0x80, (uint8_t)tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
        wr8(p + 0x81 + (uint32_t)i, (uint8_t)tail[i]);
    wr8(p + 0x81 + (uint32_t)tail.size(), 13);
}

bool cantload(const std::string& why)
{
    vm.result.end = machine_cantload;
    vm.result.message = why;
    return false;
}

}  // namespace

bool dos_load()
{
    vm.programname = "C:\\" + vm.opts->program;
    for (char& c : vm.programname)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 32);
    FILE* f = vm.opts->programpath.empty() ? dos_fopen(vm.opts->program.c_str(), "rb")
                                           : std::fopen(vm.opts->programpath.c_str(), "rb");
    if (!f)
        return cantload("could not be opened");
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && data.size() < 0xA0000)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);

    // the chain: the environment, the program's block, the free rest
    mcb env{firstmcb};
    env.set('M', 0x0008, envparas);  // owned by the program once it has a PSP
    mcb prog{(uint16_t)(firstmcb + envparas + 1)};
    uint16_t psp = (uint16_t)(prog.seg + 1);
    prog.set('Z', 0, (uint16_t)(memtop - psp));
    vm.psp = psp;
    vm.env = (uint16_t)(env.seg + 1);

    bool mz = data.size() >= 28 && ((data[0] == 'M' && data[1] == 'Z') || (data[0] == 'Z' && data[1] == 'M'));
    auto word = [&](size_t at) { return (uint16_t)(data[at] | data[at + 1] << 8); };
    uint16_t loadseg = (uint16_t)(psp + 0x10), cs, ip, ss, sp;
    uint32_t imagesize, need;
    uint16_t paras;
    if (mz) {
        uint32_t filesize = word(4) * 512u - (word(2) ? 512u - word(2) : 0u);
        uint32_t header = word(8) * 16u;
        if (filesize > data.size() || header > filesize)
            return cantload("is cut short: its header names more than the file holds");
        imagesize = filesize - header;
        need = 0x10 + (imagesize + 15) / 16 + word(10);
        uint32_t want = std::min<uint32_t>(0x10 + (imagesize + 15) / 16 + word(12), 0xFFFF);
        if (need > prog.size())
            return cantload("needs more memory than the machine's 640 KB");
        paras = (uint16_t)std::min<uint32_t>(std::max(want, need), prog.size());
        for (uint32_t i = 0; i < imagesize; ++i)
            wr8(lin(loadseg, 0) + i, data[header + i]);
        for (uint32_t k = 0; k < word(6); ++k) {
            uint32_t at = word(24) + k * 4u;
            if (at + 4 > data.size())
                return cantload("is damaged: its relocation table passes its end");
            uint32_t where = lin((uint16_t)(loadseg + word(at + 2)), word(at));
            wr16(where, (uint16_t)(rd16(where) + loadseg));
        }
        cs = (uint16_t)(loadseg + word(22));
        ip = word(20);
        ss = (uint16_t)(loadseg + word(14));
        sp = word(16);
    } else {
        if (data.size() > 0xFF00)
            return cantload("is too large for a .COM program");
        imagesize = (uint32_t)data.size();
        paras = prog.size();
        for (uint32_t i = 0; i < imagesize; ++i)
            wr8(lin(psp, 0x100) + i, data[i]);
        cs = ss = psp;
        ip = 0x100;
        sp = 0xFFFE;
        wr16(lin(psp, 0xFFFE), 0);
    }
    split(prog, paras);
    prog.set(prog.kind(), psp, paras);
    env.set('M', psp, envparas);
    writeenv(vm.env);
    writepsp(psp, vm.env);

    x86emu_regs_t& x = regs();
    setseg(R_CS_INDEX, cs);
    setseg(R_SS_INDEX, ss);
    setseg(R_DS_INDEX, psp);
    setseg(R_ES_INDEX, psp);
    setseg(R_FS_INDEX, 0);
    setseg(R_GS_INDEX, 0);
    x.R_EIP = ip;
    x.R_ESP = sp;
    // the registers DOSBox starts a program with
    x.R_EAX = 0;
    x.R_EBX = 0;
    x.R_ECX = 0xFF;
    x.R_EDX = psp;
    x.R_ESI = ip;
    x.R_EDI = sp;
    x.R_EBP = 0x091C;
    x.R_EFLG = 0x7202;
    vm.breakcheck = 1;
    vm.diskused = 0;
    for (auto& file : vm.files)
        file = dosfile{};
    return true;
}
