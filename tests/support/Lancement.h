#ifndef LANCEMENT_H
#define LANCEMENT_H

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

// A program run as a process of its own, for tests that need a fresh
// process: its own environment, another user, its peak memory.
namespace lancementtest
{
struct Resultat
{
    int code = -1;           // exit status, or -1 when it did not exit
    std::string erreurs;     // its standard error
    long memoire_max_ko = 0; // peak resident memory
};

// Runs `programme` with `arguments` and exactly the environment `env`; as the
// user and group `uid` (>= 0) when this process may change to it.
inline Resultat Lance(const std::string& programme, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& env, int uid = -1)
{
    std::vector<char*> argv{const_cast<char*>(programme.c_str())}, envp;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    Resultat r;
    int tube[2];
    if (pipe2(tube, O_CLOEXEC) != 0)
        return r;
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(tube[1], 2);
        if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
                         setuid(static_cast<uid_t>(uid)) != 0))
            _exit(126);
        execve(programme.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(tube[1]);
    char tampon[4096];
    for (ssize_t n; (n = read(tube[0], tampon, sizeof tampon)) != 0;)
        if (n > 0)
            r.erreurs.append(tampon, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    close(tube[0]);
    int statut = 0;
    struct rusage usage = {};
    while (pid > 0 && wait4(pid, &statut, 0, &usage) < 0 && errno == EINTR)
    {
    }
    if (pid > 0 && WIFEXITED(statut))
        r.code = WEXITSTATUS(statut);
    r.memoire_max_ko = usage.ru_maxrss;
    return r;
}

// The environment a program gets in these tests: a search path, and `plus`.
inline std::vector<std::string> Environnement(const std::vector<std::string>& plus)
{
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    env.insert(env.end(), plus.begin(), plus.end());
    return env;
}
} // namespace lancementtest

#endif
