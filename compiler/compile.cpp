#include "compiler/compile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compiler/cells.h"
#include "compiler/introcheck.h"
#include "fonteditor/crdtable.h"
#include "graphics/pcx.h"
#include "host/pc/dos.h"
#include "host/pc/pc.h"
#include "host/system.h"
#include "project/editor.h"
#include "project/qzrec.h"
#include "shell/filelist.h"
#include "shell/input.h"
#include "shell/printable.h"
#include "shell/screen.h"

offrec offsets;
uint8_t* gscrn;
uint8_t* scrollsprite;
void* (*compilealloc)(size_t) = std::malloc;

namespace {

constexpr size_t maxtext = 65535;  // the text count has 16 bits
constexpr uint64_t maxoffset = 0xFFFFFFFFu;  // the table's entries have 32 bits
constexpr size_t outbufsize = 1 << 17;

// One compile: the output being written, the input open now, the output's
// end, and what stopped it.
struct compilejob {
    std::string output;
    std::string hostpath;  // the output at a path of the host's instead (outside the directory)
    dos_newfile out;
    FILE* in = nullptr;
    uint64_t end = 0;
    std::vector<char> outbuf;  // the output stream's buffer; lives until the output is closed
    compileresult result{compile_ok, ""};
};

// A step stops the compile: its result, false for the && of the steps.
bool fail(compilejob& j, compilefail f, const std::string& file, const std::string& why = "")
{
    j.result = {f, file, why};
    return false;
}

void put(compilejob& j, const void* p, size_t n)
{
    if (n == 0)
        return;  // an empty vector's data may be null
    std::fwrite(p, 1, n, j.out.f);
    j.end += n;
}

void copyrest(compilejob& j)
{
    static uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, j.in)) > 0)
        put(j, buf, n);
}

bool openinput(compilejob& j, const std::string& name)
{
    j.in = dos_fopen(name.c_str(), "rb");
    return j.in ? true : fail(j, compile_cantopen, name);
}

void closeinput(compilejob& j)
{
    if (j.in)
        std::fclose(j.in);
    j.in = nullptr;
}

// The size of the open input file.
uint64_t inputsize(compilejob& j)
{
    return filelength(j.in);
}

// The next block begins at the output's end: its table entry, unless that
// lies beyond what 32 bits address.
bool begin(compilejob& j, uint32_t& entry)
{
    if (j.end > maxoffset)
        return fail(j, compile_toolarge, j.output);
    entry = (uint32_t)j.end;
    return true;
}

void releasebuffers()
{
    std::free(gscrn);
    std::free(scrollsprite);
    gscrn = scrollsprite = nullptr;
}

std::string withext(const char (&field)[namelen], const char* ext) { return std::string(namestr(field)) + ext; }

// Whether the file output is one of the files the compile reads.
bool isinput(const char* output)
{
    std::vector<std::string> inputs = {"QZ.EXE"};
    for (auto& slot : qz.backpict)
        if (slot[0])
            inputs.push_back(withext(slot, ".PCX"));
    inputs.push_back(withext(qz.ansi, ".BIN"));
    inputs.push_back(withext(qz.text, ".TXT"));
    inputs.push_back(withext(qz.fontcrd, ".CRD"));
    inputs.push_back(withext(qz.fontpictx, ".PCX"));
    if (qz.fontpicty[0])
        inputs.push_back(withext(qz.fontpicty, ".PCX"));
    for (auto& in : inputs)
        if (dos_samefile(output, in.c_str()))
            return true;
    return false;
}

// The bytes of a text that the text block keeps, up to the first Ctrl-Z,
// line ends left out, into kept (when given); their count, or maxtext + 1
// when there are more than the count holds.
size_t keeptext(FILE* f, std::vector<uint8_t>* kept)
{
    uint8_t buf[16384];
    size_t n, count = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        for (size_t i = 0; i < n; ++i) {
            uint8_t b = buf[i];
            if (b == 26)
                return count;
            if (b == 13 || b == 10)
                continue;
            if (count == maxtext)
                return maxtext + 1;
            if (kept)
                kept->push_back(b);
            ++count;
        }
    return count;
}

// The player stub, open and checked for a DOS program an intro can begin
// with, before anything is written.
bool openplayer(compilejob& j)
{
    j.in = openstub();
    if (!j.in)
        return fail(j, compile_cantopen, "QZ.EXE");
    uint8_t head[mzheadersize];
    size_t n = std::fread(head, 1, sizeof head, j.in);
    std::string why;
    if (!stubcheck(head, n, inputsize(j), why))
        return fail(j, compile_badstub, "QZ.EXE", why);
    std::rewind(j.in);
    return true;
}

// Where the settings block will begin, from the inputs' sizes, before the
// first byte is written: a compile whose blocks would start past what the
// table addresses is refused at once, not after writing 4 GiB. An input
// that can't be read here is left to its own step, which reports it in its
// turn.
bool plansize(compilejob& j)
{
    uint64_t end = inputsize(j);  // the stub
    for (auto& slot : qz.backpict)
        if (slot[0])
            end += pictblocksize;
    auto sizeof_input = [](const std::string& name, auto measure) -> uint64_t {
        FILE* f = dos_fopen(name.c_str(), "rb");
        if (!f)
            return UINT64_MAX;
        uint64_t n = measure(f);
        std::fclose(f);
        return n;
    };
    uint64_t ansi = sizeof_input(withext(qz.ansi, ".BIN"), [](FILE* f) { return filelength(f); });
    uint64_t text = sizeof_input(withext(qz.text, ".TXT"), [](FILE* f) { return (uint64_t)keeptext(f, nullptr); });
    uint64_t cells = sizeof_input(withext(qz.fontcrd, ".CRD"), [](FILE* f) {
        crdfile crd;
        crd_fresh(crd);
        crd_read(f, crd);
        return (uint64_t)glyphcount * crd.charx * crd.chary;
    });
    if (ansi == UINT64_MAX || text == UINT64_MAX || text > maxtext || cells == UINT64_MAX)
        return true;
    end += ansi + 2 + text + 2 + cells;
    return end > maxoffset ? fail(j, compile_toolarge, j.output) : true;
}

// The output, beside its target, when it replaces none of the inputs.
bool createoutput(compilejob& j)
{
    if (!j.hostpath.empty()) {
        j.out.f = std::fopen(j.hostpath.c_str(), "wb");
        if (!j.out.f)
            return fail(j, compile_cantcreate, j.output);
        j.outbuf.resize(outbufsize);
        std::setvbuf(j.out.f, j.outbuf.data(), _IOFBF, j.outbuf.size());
        return true;
    }
    if (isinput(j.output.c_str()))
        return fail(j, compile_isinput, j.output);
    if (!dos_create(j.out, j.output.c_str(), true))
        return fail(j, compile_cantcreate, j.output);
    j.outbuf.resize(outbufsize);
    std::setvbuf(j.out.f, j.outbuf.data(), _IOFBF, j.outbuf.size());
    return true;
}

// The player stub byte for byte.
bool copyplayer(compilejob& j)
{
    copyrest(j);
    closeinput(j);
    return true;
}

// Each background picture of the list: its 64000 pixels, then its palette.
bool writepictures(compilejob& j)
{
    for (int i = 0; i < 20; ++i) {
        if (!qz.backpict[i][0])
            continue;
        if (!begin(j, offsets.bin[i]) || !openinput(j, withext(qz.backpict[i], ".PCX")))
            return false;
        pcx_decode(j.in, j.out.f);
        j.end += pcxpixels;
        uint8_t pal[pcxpalsize];
        pcx_palette(j.in, pal);
        put(j, pal, sizeof pal);
        closeinput(j);
    }
    return true;
}

// The ANSI screen as it is.
bool writeansi(compilejob& j)
{
    if (!begin(j, offsets.ansi) || !openinput(j, withext(qz.ansi, ".BIN")))
        return false;
    if (j.end + inputsize(j) > maxoffset)
        return fail(j, compile_toolarge, j.output);  // found before the copy, not after 4 GiB of it
    copyrest(j);
    closeinput(j);
    return true;
}

// The text: its count, then its bytes up to the first Ctrl-Z, line ends left
// out.
bool writetext(compilejob& j)
{
    std::string name = withext(qz.text, ".TXT");
    if (!begin(j, offsets.text) || !openinput(j, name))
        return false;
    std::vector<uint8_t> kept;
    kept.reserve(4096);
    if (keeptext(j.in, &kept) > maxtext)
        return fail(j, compile_texttoolong, name);
    closeinput(j);
    uint8_t count[2] = {(uint8_t)(kept.size() & 0xFF), (uint8_t)(kept.size() >> 8)};
    put(j, count, 2);
    put(j, kept.data(), kept.size());
    return true;
}

// The cell size from the coordinate file; a short file leaves a fresh
// table's values.
bool writecellsize(compilejob& j, crdfile& crd)
{
    if (!begin(j, offsets.font) || !openinput(j, withext(qz.fontcrd, ".CRD")))
        return false;
    crd_fresh(crd);
    crd_read(j.in, crd);
    closeinput(j);
    put(j, &crd.charx, 1);
    put(j, &crd.chary, 1);
    return true;
}

// A font picture decoded into a fresh picture buffer. The 50 bytes past the
// pixels are cleared; the cells never read them.
bool readfontpicture(compilejob& j, const std::string& name, uint8_t*& buf)
{
    if (!openinput(j, name))
        return false;
    buf = static_cast<uint8_t*>(compilealloc(pictbuffersize));
    if (!buf)
        return fail(j, compile_nomemory, name);
    pcx_decode(j.in, buf);
    std::memset(buf + pcxpixels, 0, pictbuffersize - pcxpixels);
    return true;
}

// Font picture X, whose palette becomes the font palette of the settings,
// and font picture Y when the project names one.
bool readfontpictures(compilejob& j)
{
    if (!readfontpicture(j, withext(qz.fontpictx, ".PCX"), gscrn))
        return false;
    pcx_palette(j.in, misc.fontpal);
    closeinput(j);
    pcx_dacpalette(misc.fontpal);
    if (qz.fontpicty[0]) {
        if (!readfontpicture(j, withext(qz.fontpicty, ".PCX"), scrollsprite))
            return false;
        closeinput(j);
    }
    return true;
}

// The glyph cells cut out of the font pictures, one after the other.
bool writecells(compilejob& j, const crdfile& crd)
{
    int w = crd.charx, h = crd.chary;
    std::vector<uint8_t> cells((size_t)glyphcount * w * h);
    for (int k = 0; k < glyphcount; ++k)
        cutcell(crd.crds, k, w, h, gscrn, scrollsprite, cells.data() + (size_t)k * w * h);
    put(j, cells.data(), cells.size());
    return true;
}

// The settings, then the offset table.
bool writesettings(compilejob& j)
{
    if (!begin(j, offsets.misc))
        return false;
    put(j, &misc, sizeof misc);
    uint8_t table[offrecsize];
    offrec_pack(offsets, table);
    put(j, table, sizeof table);
    return true;
}

}  // namespace

FILE* openstub(std::string* where)
{
    // The one in the current directory wins, also when it can't be read.
    std::string path = dos::access("QZ.EXE", 0) == 0 ? "QZ.EXE" : host_installedfile("QZ.EXE");
    if (where)
        *where = path;
    if (path.empty())
        return nullptr;
    return path == "QZ.EXE" ? dos_fopen("QZ.EXE", "rb") : std::fopen(path.c_str(), "rb");
}

std::string stubplaces()
{
    std::vector<std::string> dirs = host_installeddirs();
    std::string s = "none here";
    if (dirs.size() == 2)
        s += ", in " + printable(dirs[0]) + " or beside the program in " + printable(dirs[1]);
    return s;
}

namespace {

compileresult compile(compilejob& j)
{
    std::memset(&offsets, 0, sizeof offsets);
    dos_dirindex names;  // every input resolved from one reading of the directory
    crdfile crd;
    bool ok = openplayer(j) && plansize(j) && createoutput(j) && copyplayer(j) && writepictures(j) && writeansi(j) &&
              writetext(j) && writecellsize(j, crd) && readfontpictures(j) && writecells(j, crd) &&
              writesettings(j);
    closeinput(j);
    releasebuffers();
    if (!j.hostpath.empty()) {
        bool written = false;
        if (j.out.f) {
            written = ok && std::fflush(j.out.f) == 0 && !std::ferror(j.out.f);
            written = std::fclose(j.out.f) == 0 && written;
            if (!written)
                std::remove(j.hostpath.c_str());
        }
        if (!ok)
            return j.result;
        return {written ? compile_ok : compile_cantwrite, j.output};
    }
    if (!ok) {
        dos_discard(j.out);
        return j.result;
    }
    if (!dos_commit(j.out))
        return {compile_cantwrite, j.output};
    return {compile_ok, j.output};
}

}  // namespace

compileresult compileto(const char* output)
{
    compilejob j;
    j.output = output;
    return compile(j);
}

compileresult compileinto(const std::string& path, const char* name)
{
    compilejob j;
    j.output = name;
    j.hostpath = path;
    return compile(j);
}

std::string compilemessage(const compileresult& r)
{
    std::string file = printable(r.file);
    switch (r.fail) {
    case compile_ok:
        return "wrote " + file;
    case compile_cantopen:
        if (r.file == "QZ.EXE" && dos::access("QZ.EXE", 0) != 0)
            return "can't open QZ.EXE (" + stubplaces() + ")";
        return "can't open " + file;
    case compile_badstub:
        return file + " is not a player stub: " + r.why;
    case compile_cantcreate:
        return "can't create " + file;
    case compile_isinput:
        return file + " is an input of the compile: give another output name";
    case compile_cantwrite:
        return "can't write " + file;
    case compile_texttoolong:
        return file + " holds more than 65535 bytes of text (line ends and what follows Ctrl-Z not counted)";
    case compile_toolarge:
        return file + " would pass 4 GiB: the offset table can't address its blocks";
    case compile_nomemory:
        return "Not enough memory.";
    }
    return "";
}

void compileshow(const compileresult& r)
{
    switch (r.fail) {
    case compile_ok:
        pmakeintro();
        break;
    case compile_cantopen:
    case compile_badstub:
    case compile_cantcreate:
    case compile_isinput:
        scrnprint("Can't open file!", 0, 0, 0x0F);
        break;
    case compile_cantwrite:
    case compile_toolarge:
        scrnprint("Can't write file!", 0, 0, 0x0F);
        break;
    case compile_texttoolong:
        scrnprint("Text too long!", 0, 0, 0x0F);
        break;
    case compile_nomemory:
        // Through standard output, at the cursor; then the program ends.
        scrnprint("Not enough memory.", wherex() - 1, wherey() - 1, 0x07);
        host_wait(0);
        host_exit(1, "Not enough memory.");
    }
}

void compileintro()
{
    char file[13];
    askfile("*.exe", "Make EXE : [        ].EXE", 15, file, ".EXE");
    compileshow(compileto(file));
}
