#include "host/system.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef QZ_DATADIR_FROM_BIN
#define QZ_DATADIR_FROM_BIN "../share/qz"
#endif

namespace fs = std::filesystem;

std::string host_installedfile(const char* name)
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "";
    fs::path p = exe.parent_path() / QZ_DATADIR_FROM_BIN / name;
    return fs::is_regular_file(p, ec) ? p.lexically_normal().string() : "";
}

std::string host_which(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(at, end - at);
        at = end + 1;
        if (dir.empty())
            continue;  // an empty entry would mean the current directory: never taken
        std::string p = dir + "/" + program;
        struct stat st;
        if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0)
            return p;
    }
    return "";
}

int host_run(const std::vector<std::string>& argv, std::string& why)
{
    if (argv.empty()) {
        why = "nothing to run";
        return -1;
    }
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // As system() does: the terminal's Ctrl-C reaches the program, which
    // ends, and we go on to clean up after it.
    struct sigaction ign{}, oldint{}, oldquit{};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGINT, &ign, &oldint);
    sigaction(SIGQUIT, &ign, &oldquit);
    pid_t pid = ::fork();
    if (pid == 0) {
        sigaction(SIGINT, &oldint, nullptr);
        sigaction(SIGQUIT, &oldquit, nullptr);
        ::execv(args[0], args.data());
        _exit(127);
    }
    int status = -1;
    if (pid < 0)
        why = std::strerror(errno);
    else {
        int st = 0;
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
        status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    }
    sigaction(SIGINT, &oldint, nullptr);
    sigaction(SIGQUIT, &oldquit, nullptr);
    return status;
}

std::string host_tempdir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/qz-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    return ::mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

void host_removetree(const std::string& dir)
{
    std::error_code ec;
    if (!dir.empty())
        fs::remove_all(dir, ec);
}

bool host_linkcwd(const std::string& link)
{
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return !ec && ::symlink(cwd.c_str(), link.c_str()) == 0;
}

bool host_isterminal(FILE* f) { return isatty(fileno(f)) == 1; }
