// Runs a host program as a user runs it, in a child process with a time limit (a hang, not a time check):
// its status and output, SIGINT at its first instant or once its output holds a text, as another user, with
// stdout on a full device. Also the checks on its log the program tests share.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace programtest {

struct Outcome {
    bool        exited = false;     // ended by itself, not by a signal or the time limit
    int         code = -1;          // its exit status when it did
    bool        timedOut = false;
    std::string out;                // stdout and stderr together (stderr alone when stdout goes elsewhere)
};

// How the program is started.
struct Launch {
    bool        interruptAtStart = false;   // SIGINT blocked and already sent: it arrives the moment the
                                            // program lets it in, the earliest it could
    std::string interruptAfter;             // SIGINT once the output holds this text
    double      limitSeconds = 30;          // killed after this long (a hang, not a time check)
    bool        unprivileged = false;       // run as user "nobody" when the test runs as root, so that
                                            // permission bits hold for it as they do for a user
    bool        stdoutToFull = false;       // stdout is /dev/full: every write fails
    std::string directory;                  // its working folder ("" for the test's own)
    std::vector<std::string> environment;   // NAME=VALUE added to the test's environment, less the
                                            // program's own variables
    std::vector<int> processors;            // the host processors it may run on, as `taskset -c` gives
                                            // them (empty: the test's own)
};

inline Outcome RunProgram(const std::string& path, const std::vector<std::string>& args, const Launch& launch = {})
{
    Outcome run;
    std::vector<std::string> words = {path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ENGINE_DISC_ROOT=", 17) != 0 && std::strncmp(*e, "ENGINE_ARENA_MIB=", 17) != 0)
            variables.push_back(*e);
    variables.insert(variables.end(), launch.environment.begin(), launch.environment.end());
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const bool dropRoot = launch.unprivileged && geteuid() == 0;
    cpu_set_t processors;
    CPU_ZERO(&processors);
    for (const int p : launch.processors)
        CPU_SET(p, &processors);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    // The child starts with the mask of the thread that forks it: SIGINT is blocked before the fork, so that
    // it is held from the child's first instant.
    sigset_t before;
    if (launch.interruptAtStart)
        pthread_sigmask(SIG_BLOCK, &interrupt, &before);
    pid_t pid = fork();
    if (pid != 0 && launch.interruptAtStart)
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        int full = launch.stdoutToFull ? open("/dev/full", O_WRONLY) : -1;
        if (dup2(launch.stdoutToFull ? full : fds[1], 1) < 0 || dup2(fds[1], 2) < 0)
            _exit(126);
        if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0)
            _exit(126);
        if (dropRoot && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        if (!launch.processors.empty() && sched_setaffinity(0, sizeof processors, &processors) != 0)
            _exit(126);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return run;
    }
    if (launch.interruptAtStart)
        kill(pid, SIGINT);
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    bool interrupted = false;
    char buf[4096];
    for (;;) {
        double left = launch.limitSeconds - elapsed();
        pollfd p = {fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left * 1000) + 1) == 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        run.out.append(buf, size_t(n));
        if (!interrupted && !launch.interruptAfter.empty() && run.out.find(launch.interruptAfter) != std::string::npos) {
            interrupted = true;
            kill(pid, SIGINT);
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited = !run.timedOut && WIFEXITED(status);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The lines appear in this order (other lines may come in between).
inline void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines) {
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nlog:\n" << log;
        at = found + line.size();
    }
}

inline std::string LastLine(const std::string& log)
{
    size_t end = log.size() && log.back() == '\n' ? log.size() - 1 : log.size();
    size_t begin = log.rfind('\n', end ? end - 1 : 0);
    return log.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1));
}

} // namespace programtest
