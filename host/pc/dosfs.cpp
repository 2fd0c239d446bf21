// DOS file names over the current directory of the host.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/pc/dos.h"
#include "host/pc/endsignals.h"

namespace fs = std::filesystem;

namespace {

int up(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool sameci(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (up((unsigned char)a[i]) != up((unsigned char)b[i]))
            return false;
    return true;
}

bool lessci(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return up((unsigned char)x) < up((unsigned char)y);
    });
}

// A character DOS takes in a file name.
bool doschar(unsigned char c)
{
    if (c >= 128)
        return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Split a name into its 8.3 parts; false when it doesn't fit.
bool split83(const std::string& name, std::string& base, std::string& ext)
{
    size_t dot = name.find('.');
    base = name.substr(0, dot);
    ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3)
        return false;
    if (ext.find('.') != std::string::npos)
        return false;
    for (char c : base + ext)
        if (!doschar((unsigned char)c))
            return false;
    return true;
}

// The mask and the name as the 11 characters of a directory entry, '*'
// expanded to '?', so that matching is a comparison place by place.
std::string fcb(const std::string& base, const std::string& ext)
{
    std::string out(11, ' ');
    auto put = [&](const std::string& part, size_t at, size_t width) {
        for (size_t i = 0, o = 0; i < part.size() && o < width; ++i) {
            if (part[i] == '*') {
                while (o < width)
                    out[at + o++] = '?';
                break;
            }
            out[at + o++] = (char)up((unsigned char)part[i]);
        }
    };
    put(base, 0, 8);
    put(ext, 8, 3);
    return out;
}

bool maskmatch(const std::string& mask, const std::string& base, const std::string& ext)
{
    size_t dot = mask.find('.');
    std::string mb = mask.substr(0, dot);
    std::string me = dot == std::string::npos ? "" : mask.substr(dot + 1);
    std::string m = fcb(mb, me), n = fcb(base, ext);
    for (size_t i = 0; i < 11; ++i)
        if (m[i] != '?' && m[i] != n[i])
            return false;
    return true;
}

struct match {
    std::string name;
    uint32_t size;
};
std::vector<match> search;  // the current directory search, in order

bool regularfile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

int findfirst(const char* mask, ffblk* ff, int attrib)
{
    (void)attrib;  // only ordinary files are ever listed
    search.clear();
    std::error_code ec;
    for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::string base, ext;
        if (!split83(name, base, ext) || !maskmatch(mask ? mask : "", base, ext))
            continue;
        std::error_code e2;
        if (!it->is_regular_file(e2))
            continue;
        uint64_t size = it->file_size(e2);
        search.push_back({name, e2 ? 0u : (uint32_t)std::min<uint64_t>(size, 0xFFFFFFFFu)});
    }
    std::sort(search.begin(), search.end(), [](const match& a, const match& b) {
        return lessci(a.name, b.name) || (!lessci(b.name, a.name) && a.name < b.name);
    });
    ff->ff_index = -1;
    return findnext(ff);
}

void dos_poweron() { search.clear(); }

int findnext(ffblk* ff)
{
    int i = ff->ff_index + 1;
    if (i < 0 || i >= (int)search.size())
        return -1;
    ff->ff_index = i;
    ff->ff_attrib = 0x20;
    ff->ff_fsize = search[i].size;
    std::snprintf(ff->ff_name, sizeof ff->ff_name, "%s", search[i].name.c_str());
    return 0;
}

namespace {

// The directory's names by their capitals, read once while an index stands.
int indexdepth = 0;
bool indexread = false;
std::unordered_map<std::string, std::vector<std::string>> indexed;

std::string capitals(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
        c = (char)up((unsigned char)c);
    return u;
}

// The names of the current directory that match n in another letter case.
std::vector<std::string> othercases(const std::string& n)
{
    std::vector<std::string> out;
    if (indexdepth > 0 && !indexread) {
        indexed.clear();
        std::error_code ec;
        for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
            std::string cand = it->path().filename().string();
            indexed[capitals(cand)].push_back(std::move(cand));
        }
        indexread = true;
    }
    if (indexdepth > 0) {
        auto it = indexed.find(capitals(n));
        if (it != indexed.end())
            out = it->second;
        return out;
    }
    std::error_code ec;
    for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec))
        if (std::string cand = it->path().filename().string(); sameci(cand, n))
            out.push_back(std::move(cand));
    return out;
}

// A file of the program's own took a name: the index reads the directory
// again when it is next asked.
void namesmoved() { indexread = false; }

}  // namespace

dos_dirindex::dos_dirindex()
{
    if (indexdepth++ == 0)
        indexread = false;
}

dos_dirindex::~dos_dirindex()
{
    if (--indexdepth == 0) {
        indexed.clear();
        indexread = false;
    }
}

bool dos_validname(const char* name)
{
    std::string base, ext;
    return name && split83(name, base, ext);
}

std::string dos_resolve(const char* name)
{
    if (!name)
        return "";
    std::string n = name;
    if (n.empty() || n.size() > 255)
        return "";
    for (unsigned char c : n)
        if (c < 32 || c == '/' || c == '\\' || c == ':' || c == 127)
            return "";
    if (n[0] == '.' || n.back() == '.')
        return "";  // an empty base, or a name the host would take as a directory
    if (regularfile(n))
        return n;
    // Of several names in other letter cases, a file goes before anything
    // else, and the same one is taken whatever order the directory lists.
    std::string found;
    bool foundfile = false;
    for (const std::string& cand : othercases(n)) {
        bool file = regularfile(cand);
        if (found.empty() || (file && !foundfile) || (file == foundfile && cand < found)) {
            found = cand;
            foundfile = file;
        }
    }
    return found.empty() ? n : found;
}

namespace {

// The same file, by device and inode.
bool samestat(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool dos_samefile(const char* a, const char* b) { return samestat(dos_resolve(a), dos_resolve(b)); }

bool dos_isfile(const char* name, const char* hostpath) { return samestat(dos_resolve(name), hostpath ? hostpath : ""); }

uint64_t filelength(FILE* f)
{
    struct stat st;
    return f && fstat(fileno(f), &st) == 0 ? (uint64_t)st.st_size : 0;
}

std::string dos_fileid(FILE* f)
{
    struct stat st;
    if (!f || fstat(fileno(f), &st) != 0)
        return "";
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

namespace dos {
int access(const char* name, int amode)
{
    std::string p = dos_resolve(name);
    if (p.empty() || !regularfile(p))
        return -1;
    return ::access(p.c_str(), amode == 0 ? F_OK : amode) == 0 ? 0 : -1;
}
}  // namespace dos

FILE* dos_fopen(const char* name, const char* mode)
{
    std::string p = dos_resolve(name);
    if (p.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    std::error_code ec;
    bool existed = fs::exists(p, ec);
    if (existed && !regularfile(p)) {
        errno = EISDIR;
        return nullptr;
    }
    FILE* f = std::fopen(p.c_str(), mode);
    if (f && !existed)
        namesmoved();
    return f;
}

int dos_device(const char* name)
{
    std::string base = capitals(name ? name : "");
    base = base.substr(0, base.find('.'));
    static const char* const names[] = {"NUL", "CON", "AUX", "PRN", "COM1", "COM2", "COM3", "COM4",
                                        "LPT1", "LPT2", "LPT3", "CLOCK$"};
    for (int i = 0; i < (int)(sizeof names / sizeof names[0]); ++i)
        if (base == names[i])
            return i + 1;
    return 0;
}

FILE* dos_fopenbeneath(const char* name, bool write)
{
    std::string p = dos_resolve(name);
    if (p.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = -1;
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
    open_how how{};
    how.flags = (uint64_t)flags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    fd = (int)::syscall(SYS_openat2, AT_FDCWD, p.c_str(), &how, sizeof how);
    if (fd < 0 && errno == ENOSYS)
#endif
        fd = ::open(p.c_str(), flags | O_NOFOLLOW);  // no link at all where the kernel can't tell
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, write ? "r+b" : "rb");
    if (!f)
        ::close(fd);
    return f;
}

namespace {

// The registry of pending new files: plain data, so that a signal handler
// can remove them. A slot's name is written before it is marked used.
constexpr int maxpending = 16;
struct pendingfile {
    volatile sig_atomic_t used;
    char path[4096];  // absolute, in case the directory changes meanwhile
};
pendingfile pending[maxpending];

void removepending() { dos_removepending(); }

constexpr int nsig = endsignals_max;
struct sigaction before[nsig];

// Remove the temps, then the action that was there before ours (a
// sanitizer's report, the default): raised again, the signal is delivered
// to it when this handler returns; a fault happens again.
void onend(int sig)
{
    int e = errno;
    removepending();
    sigaction(sig, &before[sig], nullptr);
    raise(sig);
    errno = e;
}

// A signal sent from outside is taken only where nothing else handles it:
// a handler of the program's own may go on after it (the terminal frontend's
// removes the temps itself). A fault ends the program whoever handles it.
void catchend(int sig, bool fault)
{
    struct sigaction sa {}, old{};
    if (sigaction(sig, nullptr, &old) != 0)
        return;
    bool dfl = old.sa_handler == SIG_DFL && !(old.sa_flags & SA_SIGINFO);
    bool ign = old.sa_handler == SIG_IGN && !(old.sa_flags & SA_SIGINFO);
    if (ign || (!fault && !dfl))
        return;
    sa.sa_handler = onend;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    before[sig] = old;
    sigaction(sig, &sa, nullptr);
}

void guardpending()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::atexit(removepending);
    forstopsignals([](int sig) { catchend(sig, false); });
    for (int sig : faultsignals)
        catchend(sig, true);
}

int addpending(const std::string& temp)
{
    std::string path = temp;
    if (char* cwd = temp[0] == '/' ? nullptr : ::getcwd(nullptr, 0)) {
        path = std::string(cwd) + "/" + temp;
        std::free(cwd);
    }
    if (path.size() >= sizeof pending[0].path)
        return -1;
    for (int i = 0; i < maxpending; ++i)
        if (!pending[i].used) {
            std::memcpy(pending[i].path, path.c_str(), path.size() + 1);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            pending[i].used = 1;
            return i;
        }
    return -1;
}

void droppending(int slot)
{
    if (slot >= 0 && slot < maxpending)
        pending[slot].used = 0;
}

// Make a rename durable. Not every file system syncs a directory; the file
// has its new name by then either way.
void syncdir(const std::string& file)
{
    size_t slash = file.rfind('/');
    std::string dir = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void dos_removepending()
{
    for (auto& p : pending)
        if (p.used) {
            ::unlink(p.path);
            p.used = 0;
        }
}

bool dos_create(dos_newfile& nf, const char* name, bool throughlink)
{
    nf = dos_newfile{};
    if (!dos_validname(name))
        return false;  // DOS creates no such file
    std::string target = dos_resolve(name);
    if (target.empty())
        return false;
    // The temp lies in the directory of the file it replaces, so that the
    // rename stays on one file system.
    std::string dir;
    std::error_code ec;
    if (throughlink && fs::is_symlink(target, ec)) {
        fs::path real = fs::canonical(target, ec);
        if (!ec) {
            target = real.string();
            dir = real.parent_path().string() + "/";
        }
    }
    mode_t perm = 0666;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)
            return false;  // a read-only file stays as it is
        perm = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        perm &= ~mask;
    }
    guardpending();
    // Signals that would end the program wait until the temp is registered.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    std::string made = dir + ".qznew-XXXXXX";
    std::vector<char> tmpl(made.begin(), made.end());
    tmpl.push_back(0);
    int fd = ::mkstemp(tmpl.data());
    int slot = fd < 0 ? -1 : addpending(tmpl.data());
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (fd < 0)
        return false;
    FILE* f = slot < 0 ? nullptr : ::fdopen(fd, "w+b");
    if (!f) {
        ::close(fd);
        ::unlink(tmpl.data());
        droppending(slot);
        return false;
    }
    ::fchmod(fd, perm);
    nf.f = f;
    nf.temp = tmpl.data();
    nf.target = target;
    nf.slot = slot;
    return true;
}

void dos_discard(dos_newfile& nf)
{
    if (nf.f)
        std::fclose(nf.f);
    if (!nf.temp.empty())
        ::unlink(nf.temp.c_str());
    droppending(nf.slot);
    nf = dos_newfile{};
}

bool dos_commit(dos_newfile& nf)
{
    if (!nf.f)
        return false;
    // Write errors show at the flush, the sync or the close. The data reach
    // the disk before the rename, which replaces the old file in one step:
    // after a power cut the name holds the old file or the whole new one.
    bool ok = std::fflush(nf.f) == 0 && !std::ferror(nf.f);
    ok = ok && (::fsync(fileno(nf.f)) == 0 || errno == EINVAL);  // EINVAL: a file system without sync
    ok = (std::fclose(nf.f) == 0) && ok;
    nf.f = nullptr;
    if (ok)
        ok = ::rename(nf.temp.c_str(), nf.target.c_str()) == 0;
    if (ok) {
        syncdir(nf.target);
        namesmoved();
    } else {
        ::unlink(nf.temp.c_str());
    }
    droppending(nf.slot);
    nf = dos_newfile{};
    return ok;
}
