// The executable. The program itself links Qt, mpv and FFmpeg, some 240 libraries whose loading
// takes from a tenth to half a second before any code of the program can run; a SIGTERM or a
// SIGINT in that time would kill it outright (status 143) instead of ending it cleanly. So the
// executable is small, on the C library alone: it holds those signals back, not lost but
// pending, and loads the program as a module, which lets them through once its handlers are
// in place.

#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    sigprocmask(SIG_BLOCK, &quit, nullptr);

    // The module lies where the build and the installation put it, relative to this file.
    // Plain C library calls only: nothing else is loaded before the signals are held.
    char module[PATH_MAX + sizeof SEANSOR_MODULE];
    const ssize_t length = readlink("/proc/self/exe", module, PATH_MAX);
    if (length <= 0 || length >= PATH_MAX) {
        std::perror("seansor: /proc/self/exe");
        return 1;
    }
    module[length] = '\0';
    std::strcpy(std::strrchr(module, '/') + 1, SEANSOR_MODULE);
    // Global, as the libraries of an executable are: plugins that Qt and mpv load later find
    // them as they would.
    void *program = dlopen(module, RTLD_LAZY | RTLD_GLOBAL);
    if (!program) {
        std::fprintf(stderr, "seansor: %s\n", dlerror());
        return 1;
    }
    using TMain = int (*)(int, char **);
    const auto run = reinterpret_cast<TMain>(dlsym(program, "SeansorMain"));
    if (!run) {
        std::fprintf(stderr, "seansor: %s\n", dlerror());
        return 1;
    }
    return run(argc, argv);
}
