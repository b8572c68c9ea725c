/* Loaded into the program that a screen check runs (LD_PRELOAD): when the
 * program dies of a fatal signal, gdb attaches to it and writes the stack of
 * every thread to its standard error, which the check keeps and prints; then
 * the signal takes its course. Only what a signal handler may call. */
#define _GNU_SOURCE
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

static void say(const char* s)
{
    ssize_t n = write(2, s, strlen(s));
    (void)n;
}

static void decimal(long v, char* out)
{
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    out[n] = '\0';
}

static void on_fatal(int sig)
{
    char pid[24], num[24];
    decimal((long)getpid(), pid);
    decimal((long)sig, num);
    say("\n*** the program died of signal ");
    say(num);
    say("; its threads:\n");
    const pid_t child = fork();
    if (child == 0) {
        dup2(2, 1);
        execlp("gdb", "gdb", "-nx", "-batch", "-p", pid, "-ex", "thread apply all bt", (char*)0);
        say("*** no backtrace: gdb could not be started\n");
        _exit(127);
    }
    if (child > 0)
        waitpid(child, 0, 0);
    /* The handler was reset on entry: the signal now ends the program. */
    raise(sig);
}

__attribute__((constructor)) static void install(void)
{
    /* Where ptrace is restricted to ancestors, let gdb attach. */
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_fatal;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    const int fatal[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
    for (unsigned i = 0; i < sizeof fatal / sizeof fatal[0]; ++i)
        sigaction(fatal[i], &sa, 0);
}
