/*
 * Checks the input files of a project and returns what would stop its compile or look or sound
 * wrong in the intro, as error and warning lines. checkintro reads the inputs named in the globals
 * qz and misc one after another and collects lines in a checker. What only shows when files are
 * compared, such as colours that the font and a background share, is worked out once all of them
 * are read and then merged in behind the file it concerns. The module comes last, since judging it
 * can mean compiling and running a temporary intro. printcheck writes the finished list.
 */
#include "check/check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "compiler/cells.h"
#include "compiler/compile.h"
#include "check/modcheck.h"
#include "convert/cp437text.h"
#include "fonteditor/crdtable.h"
#include "graphics/pcx.h"
#include "graphics/pcxinfo.h"
#include "host/pc/dos.h"
#include "host/system.h"
#include "play/musicfit.h"
#include "project/qzrec.h"

namespace {

constexpr long ansirow = 160;   // 80 cells of character and attribute
constexpr long ansimax = 4000;  // the 25 rows of the text screen
constexpr size_t maxtext = 65535;

using histogram = std::array<uint32_t, 256>;

// Lines may only be appended while the inputs are read: checkintro remembers positions in this
// list as indices, and an insertion would shift them.
struct checker {
    std::vector<checkline> lines;
    void error(const std::string& s) { lines.push_back({true, s}); }
    void warn(const std::string& s) { lines.push_back({false, s}); }
};

std::string withext(const char (&field)[namelen], const char* ext) { return std::string(namestr(field)) + ext; }

// Gives -1 when the seek fails. The rewind matters to callers that go on to read the same file, as
// the coordinate table does.
long filesize(FILE* f)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    long n = std::ftell(f);
    std::rewind(f);
    return n;
}

// A picture as the compile decodes it; false (with the error line) when it
// can't be opened. Its format's faults are a warning.
bool readpicture(checker& c, const std::string& name, const std::string& label, uint8_t* pixels)
{
    FILE* f = dos_fopen(name.c_str(), "rb");
    if (!f) {
        c.error(compilemessage({compile_cantopen, name}));
        return false;
    }
    // One call both decodes into pixels and describes the faults; an empty string means there is
    // nothing to report. A faulty picture still counts as read, so the caller goes on with its
    // pixels.
    std::string what = pcx_describe(f, pixels);
    if (!what.empty())
        c.warn(name + " (" + label + "): " + what);
    std::fclose(f);
    return true;
}

// "3, 7-9, 241-255": the set indices of a 256-entry table.
template <class T>
std::string ranges(const T& set)
{
    std::string out;
    for (int i = 0; i < 256; ++i) {
        if (!set[i])
            continue;
        int j = i;
        // j moves to the last index of the run: with 7, 8 and 9 set, i = 7 ends at j = 9 and gives
        // "7-9", while a lone 3 leaves j = i and gives "3".
        while (j + 1 < 256 && set[j + 1])
            ++j;
        out += (out.empty() ? "" : ", ") + std::to_string(i) + (j > i ? "-" + std::to_string(j) : "");
        i = j;
    }
    return out;
}

std::string charname(int c)
{
    // The space is escaped too, as \x20, because charlist separates its entries with spaces and a
    // bare one would be lost.
    if (c > 32 && c < 127)
        return std::string(1, (char)c);
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    return buf;
}

// The characters of entries k (a list) as "A, b, ~".
std::string charlist(const std::vector<int>& codes)
{
    std::string out;
    for (int c : codes)
        out += (out.empty() ? "" : " ") + charname(c);
    return out;
}

// The samples the player leaves out for want of memory, by number and name:
// the project compiled to a temporary intro that the built-in machine runs
// until the player has loaded the module (its memory is DOSBox's). Empty
// when they all fit, or when the intro can't be made (the errors say why).
std::string samplesleftout(FILE* modfile)
{
    std::string dir = host_tempdir();
    if (dir.empty())
        return "";
    // Both globals are copied whole and put back before any of the later returns, so that a check
    // leaves the project as it found it.
    miscrec keptmisc = misc;  // the compile fills in the font palette and the table
    offrec keptoffsets = offsets;
    compileresult c = compileinto(dir + "/QZCHECK.EXE", "QZCHECK.EXE");
    musicfit f;
    if (c.fail == compile_ok)
        f = play_musicfit(dir + "/QZCHECK.EXE");
    host_removetree(dir);
    misc = keptmisc;
    offsets = keptoffsets;
    // This case comes before the list of samples: without room for tables and patterns there is no
    // music at all, so naming single samples would mislead.
    if (f.ran && f.nomem)
        return "the player has only " + std::to_string(f.blockbytes / 1024) +
               " KB of conventional memory left for the music in this intro, less than its tables and patterns "
               "need (" +
               std::to_string(f.needbytes / 1024) + " KB): the intro runs without music";
    if (!f.ran || !f.samples)
        return "";
    // Room for the title and 31 sample headers. It is zeroed so that a short file reads as empty
    // names and zero lengths.
    uint8_t h[20 + 31 * modsamplesize] = {};
    std::rewind(modfile);
    size_t got = std::fread(h, 1, sizeof h, modfile);
    std::string list;
    int out = 0, total = 0;
    uint64_t bytes = 0;
    for (int n = 0; n < f.samples; ++n) {
        // State 0 is not counted at all, 2 means left out, and any other value adds to the total
        // only.
        if (!f.state[n])
            continue;
        ++total;
        if (f.state[n] != 2)
            continue;
        const uint8_t* e = h + modtitlesize + n * modsamplesize;
        std::string name;
        // A name ends at its first zero byte or after 22 characters, and is taken only if all of
        // its 22 bytes were really read.
        for (int k = 0; k < 22 && (size_t)(e - h) + 22 <= got && e[k]; ++k)
            name += (char)e[k];
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        // The length is stored high byte first and counts 16-bit words: the bytes 0x10 0x00 are
        // 4096 words, so 8192 bytes.
        bytes += 2u * (uint32_t)(e[22] << 8 | e[23]);
        list += (out++ ? ", " : "") + std::to_string(n + 1) + (name.empty() ? "" : " \"" + name + "\"");
    }
    if (!out)
        return "";
    return std::to_string(out) + " of its " + std::to_string(total) + " samples (" + std::to_string(bytes / 1024) +
           " KB) don't fit in the " + std::to_string(f.blockbytes / 1024) +
           " KB of conventional memory the player has left for the music in this intro, and stay silent: " + list;
}

}  // namespace

// An input that can't be opened adds an error and the check goes on, so one run reports on the
// other files as well. Trouble with the module is only a warning, as the intro then runs without
// music or with some samples silent.
std::vector<checkline> checkintro()
{
    dos_dirindex names;  // every input resolved from one reading of the directory
    checker c;
    if (FILE* s = openstub())
        std::fclose(s);
    else
        c.error(compilemessage({compile_cantopen, "QZ.EXE"}));

    // Background pictures: what colours each one uses.
    auto pixels = std::make_unique<uint8_t[]>(pcxpixels);
    struct background {
        std::string name, base;
        size_t after;  // its lines end here in c.lines
        histogram used;
    };
    std::vector<background> backs;
    for (int i = 0; i < 20; ++i) {
        if (!qz.backpict[i][0])
            continue;
        std::string name = withext(qz.backpict[i], ".PCX");
        std::string label = std::string("picture ") + (char)('A' + i);
        // A picture that can't be opened has its error line already and stays out of backs, so no
        // colour remarks follow for it.
        if (!readpicture(c, name, label, pixels.get()))
            continue;
        // The position is taken after readpicture, so a format warning for this picture comes
        // before its colour remarks.
        background b{name + " (" + label + ")", namestr(qz.backpict[i]), c.lines.size(), {}};
        // The pixels are counted at once because the next picture is decoded into the same buffer.
        for (int p = 0; p < pcxpixels; ++p)
            ++b.used[pixels[p]];
        backs.push_back(b);
    }

    std::string name = withext(qz.ansi, ".BIN");
    if (FILE* f = dos_fopen(name.c_str(), "rb")) {
        long n = filesize(f);
        std::fclose(f);
        // A file of 500 bytes holds three rows and 20 bytes over, which gives the second warning.
        // 4000 bytes are exactly 25 rows and give none.
        if (n > ansimax)
            c.warn(name + ": " + std::to_string(n) + " bytes, more than the 25 rows of 160 bytes (4000) that the "
                   "screen shows: the rest is not shown");
        else if (n % ansirow != 0)
            c.warn(name + ": " + std::to_string(n) + " bytes, not a whole number of 160-byte rows: the last " +
                   std::to_string(n % ansirow) + " bytes are not shown");
    } else
        c.error(compilemessage({compile_cantopen, name}));

    // The text as the compile keeps it.
    std::string textname = withext(qz.text, ".TXT");
    std::array<bool, 256> inthetext{};
    bool havetext = false;
    if (FILE* f = dos_fopen(textname.c_str(), "rb")) {
        size_t kept = 0;
        std::vector<uint8_t> bytes;
        int b;
        // b is an int so that byte 255 stays distinct from EOF. Byte 26, the DOS end-of-file mark,
        // ends the text, and line breaks are dropped without counting towards its length.
        while ((b = std::fgetc(f)) != EOF && b != 26)
            if (b != 13 && b != 10) {
                ++kept;
                inthetext[b] = true;
                // The copy stops growing at 65536 bytes while kept counts on. The UTF-8 test runs
                // only when kept is within maxtext, and then the copy is complete.
                if (bytes.size() <= maxtext)
                    bytes.push_back((uint8_t)b);
            }
        std::fclose(f);
        havetext = true;
        if (kept > maxtext)
            c.error(compilemessage({compile_texttoolong, textname}));
        else if (utf8_looks(bytes.data(), bytes.size()))
            c.warn(textname + ": looks like UTF-8: each character beyond ASCII shows as two to four characters "
                   "of code page 437 (qz text FILE " + textname + " converts it)");
    } else
        c.error(compilemessage({compile_cantopen, textname}));
    size_t textlines = c.lines.size();

    crdfile crd;
    crd_fresh(crd);
    std::string crdname = withext(qz.fontcrd, ".CRD");
    bool havecrd = false;
    if (FILE* f = dos_fopen(crdname.c_str(), "rb")) {
        long n = filesize(f);
        crd_read(f, crd);
        std::fclose(f);
        havecrd = true;
        if (n < crdfilesize)
            c.warn(crdname + ": " + std::to_string(n) + " bytes, not 288: what it lacks counts as a fresh table "
                   "(cells 5 x 5, no entry set)");
        else if (n > crdfilesize)
            c.warn(crdname + ": " + std::to_string(n) + " bytes, not 288: only the first 288 are read");
    } else
        c.error(compilemessage({compile_cantopen, crdname}));
    size_t crdend = c.lines.size();

    auto pictx = std::make_unique<uint8_t[]>(pcxpixels);
    auto picty = std::make_unique<uint8_t[]>(pcxpixels);
    bool havex = readpicture(c, withext(qz.fontpictx, ".PCX"), "font picture X", pictx.get());
    // Picture Y is optional: an empty name skips it without an error, whereas picture X is tried
    // in any case.
    bool havey = qz.fontpicty[0] && readpicture(c, withext(qz.fontpicty, ".PCX"), "font picture Y", picty.get());

    // Remarks that go behind the lines of the input they concern: at the
    // position in c.lines where that input's lines end.
    std::vector<std::pair<size_t, checkline>> behind;
    std::vector<checkline> crdlines, textwarn;
    if (havecrd) {
        int w = crd.charx, h = crd.chary;
        std::vector<int> right, bottom, inY, nopicture;
        for (int k = 0; k < crdentries; ++k) {
            uint16_t x = crd_x(crd.crds, k);
            if (x == crdunset)
                continue;
            int ch = 32 + k;
            // x selects the picture as well as the column: below 320 it is picture X, from 320 to
            // 639 picture Y, from 640 none. With x = 630 and a width of 16, left is 310 and the
            // cell would end at 326, past the edge. One cell can be listed under both right and
            // bottom.
            if (x >= 640)
                nopicture.push_back(ch);
            else if (x >= 320 && !qz.fontpicty[0])
                inY.push_back(ch);
            else {
                unsigned left = x >= 320 ? x - 320u : x;
                if (left + w > (unsigned)pcxwidth)
                    right.push_back(ch);
                if (crd_y(crd.crds, k) + h > pcxheight)
                    bottom.push_back(ch);
            }
        }
        auto cells = [&](const std::vector<int>& v, const char* what) {
            if (!v.empty())
                crdlines.push_back({false, crdname + ": the cells of " + charlist(v) + " " + what});
        };
        if (w == 0 || h == 0)
            crdlines.push_back({false, crdname + ": the cell size is " + std::to_string(w) + " x " +
                                           std::to_string(h) + ": the intro shows no scroller"});
        cells(nopicture, "name no font picture (x of 640 or more): they are empty");
        cells(inY, "lie in font picture Y, which the project does not name: they are empty");
        cells(right, "reach past the right edge of their picture: they go on at the left of the next row");
        cells(bottom, "reach past the bottom of their picture: colour 0 there");

        if (havetext) {
            std::vector<int> missing;
            // The range tests must stand before crd_x, because b - 32 is a table entry only for 32
            // to 126. A space is passed over, as it is blank anyway.
            for (int b = 0; b < 256; ++b)
                if (inthetext[b] && b != ' ' && (b < 32 || b > 126 || crd_x(crd.crds, b - 32) == crdunset))
                    missing.push_back(b);
            if (!missing.empty())
                textwarn.push_back({false, textname + ": " + std::to_string(missing.size()) +
                                               (missing.size() == 1 ? " character has" : " characters have") +
                                               " no glyph cell in " + crdname + " and show as blanks: " +
                                               charlist(missing)});
        }

        // Every colour but 0 in the cells takes the font's palette.
        std::array<bool, 256> fontcolour{};
        std::vector<uint8_t> cell((size_t)w * h);
        for (int k = 0; k < crdentries; ++k) {
            cutcell(crd.crds, k, w, h, havex ? pictx.get() : nullptr, havey ? picty.get() : nullptr, cell.data());
            // Colour 0 stays unmarked however often it occurs, so it never counts as a font colour
            // below.
            for (uint8_t v : cell)
                fontcolour[v] = v != 0;
        }
        // If the font uses 241-255, lowest becomes 241 and highest 240, and the advice reads
        // --colors 240. As colour 0 is never marked, highest is always set by the loop and lowest
        // is at least 1.
        int lowest = 256, highest = 0;  // of the font's colours; of the others
        for (int i = 0; i < 256; ++i)
            if (fontcolour[i])
                lowest = std::min(lowest, i);
            else
                highest = i;
        for (auto& b : backs) {
            bool free = false;
            // A colour is free when neither the font nor this picture uses it; a single one is
            // enough to avoid the warning.
            for (int i = 0; i < 256; ++i)
                free = free || (!fontcolour[i] && !b.used[i]);
            if (!free)
                behind.push_back({b.after, {false, b.name + ": uses every colour that the font leaves, so none is "
                                                 "free for the backdrop of the frame-buffer fades: its pixels of "
                                                 "colour " + std::to_string(highest) + " show the backdrop while "
                                                 "they run (qz picture SOURCE " + b.base + " --colors " +
                                                 std::to_string(std::max(lowest - 1, 2)) + " leaves one free)"}});
            std::array<bool, 256> shared{};
            // This counts pixels, not colours: 100 pixels of colour 241 and 20 of colour 250 give
            // 120 and the list "241, 250".
            uint64_t count = 0;
            for (int i = 0; i < 256; ++i)
                if (fontcolour[i] && b.used[i]) {
                    shared[i] = true;
                    count += b.used[i];
                }
            if (count)
                behind.push_back({b.after, {false, b.name + ": " + std::to_string(count) +
                                                 " pixels in colours that the font uses too (" + ranges(shared) +
                                                 "): they show in the font's colours"}});
        }
    }

    // The merge walks behind only once, so it must be in rising order of position: the pictures'
    // remarks are in it already, then come the text's, then the table's.
    for (auto& l : textwarn)
        behind.push_back({textlines, l});
    for (auto& l : crdlines)
        behind.push_back({crdend, l});
    std::vector<checkline> out;
    size_t k = 0;
    for (size_t i = 0; i <= c.lines.size(); ++i) {
        for (; k < behind.size() && behind[k].first == i; ++k)
            out.push_back(behind[k].second);
        if (i < c.lines.size())
            out.push_back(c.lines[i]);
    }

    if (misc.mod[0]) {
        std::string mod = withext(misc.mod, ".MOD");
        if (FILE* f = dos_fopen(mod.c_str(), "rb")) {
            std::string why = modcheck(f);
            // The temporary intro is made only for a module that passed modcheck, and f must still
            // be open because the sample headers are read from it.
            std::string left = why.empty() ? samplesleftout(f) : "";
            std::fclose(f);
            if (!why.empty())
                out.push_back({false, mod + ": the player can't play it (" + why + "): the intro runs without music"});
            if (!left.empty())
                out.push_back({false, mod + ": " + left});
        } else
            out.push_back({false, mod + ": can't open it: the intro runs without music"});
    }
    return out;
}

// With warningsonly set the error lines are skipped; otherwise each line is printed with its kind
// in front.
void printcheck(const std::vector<checkline>& lines, FILE* out, bool warningsonly)
{
    for (auto& l : lines) {
        if (warningsonly && l.error)
            continue;
        std::string s = l.error ? "error: " : "warning: ";
        // Control bytes and all bytes from 127 up are written as escapes such as \x81, so names
        // and texts in code page 437 can't upset the output. The unsigned type keeps high bytes
        // from turning negative and printing as more than two digits.
        for (unsigned char ch : l.text) {
            if (ch < 32 || ch >= 127) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", ch);
                s += buf;
            } else
                s += (char)ch;
        }
        std::fprintf(out, "%s\n", s.c_str());
    }
}
