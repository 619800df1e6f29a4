/*
 * Runs lists of commands in a child process that the Lanceur constructor forks and that stays
 * alive, talking to its caller through two pipes. Lance serialises a request (environment, log
 * path, commands) into one length-prefixed message; Boucle decodes it, forks and execs each
 * command, gathers status and peak memory with wait4, and writes a Resultat back as raw bytes.
 * Both processes run the same binary, so the struct layout and native byte order agree. Requests
 * go one at a time: each Lance blocks until its answer is read.
 */
#include "Processus.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bench
{
namespace
{
// The messages between the caller and the launcher's process: numbers as
// 4 bytes, strings as their length and bytes.
void Ajoute(std::string& m, uint32_t n)
{
    // Raw native-order bytes, read back only by Nombre in the launcher.
    m.append(reinterpret_cast<char*>(&n), sizeof n);
}

void Ajoute(std::string& m, const std::string& s)
{
    Ajoute(m, static_cast<uint32_t>(s.size()));
    m += s;
}

uint32_t Nombre(const std::string& m, size_t& i)
{
    uint32_t n;
    std::memcpy(&n, m.data() + i, sizeof n);
    i += sizeof n;
    return n;
}

std::string Chaine(const std::string& m, size_t& i)
{
    const uint32_t n = Nombre(m, i);
    std::string s = m.substr(i, n);
    i += n;
    return s;
}

void Ecrit(int fd, const void* p, size_t n)
{
    const char* c = static_cast<const char*>(p);
    while (n > 0)
    {
        const ssize_t k = write(fd, c, n);
        // A failed or zero-length write ends the process at once, in the caller as well as in the
        // launcher.
        if (k <= 0)
            _exit(1);
        c += k;
        n -= static_cast<size_t>(k);
    }
}

bool Lit(int fd, void* p, size_t n)
{
    char* c = static_cast<char*>(p);
    while (n > 0)
    {
        const ssize_t k = read(fd, c, n);
        // Returns false at end of file, which is how Boucle sees that the caller's end of the pipe
        // has closed and stops.
        if (k <= 0)
            return false;
        c += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// Status of a command that could not be started, as a shell reports it.
constexpr int NON_EXECUTABLE = 127;

// The launcher's process: runs each list of commands received on `entree`,
// answers its result on `sortie`.
void Boucle(int entree, int sortie)
{
    uint64_t taille;
    while (Lit(entree, &taille, sizeof taille))
    {
        std::string m(taille, '\0');
        if (!Lit(entree, m.data(), taille))
            return;
        size_t i = 0;
        const std::string environnement = Chaine(m, i);
        const std::string journal = Chaine(m, i);
        std::vector<Commande> commandes(Nombre(m, i));
        for (Commande& c : commandes)
        {
            c.resize(Nombre(m, i));
            for (std::string& a : c)
                a = Chaine(m, i);
        }

        Lanceur::Resultat r{0, 0, -1, 0};
        const auto debut = std::chrono::steady_clock::now();
        for (size_t k = 0; k < commandes.size(); ++k)
        {
            std::vector<char*> argv;
            for (std::string& a : commandes[k])
                argv.push_back(a.data());
            argv.push_back(nullptr);
            const pid_t pid = fork();
            if (pid == 0)
            {
                // Opened in each child with O_APPEND, so every command of the list adds to the
                // same log; if it cannot be opened, the outputs stay inherited.
                const int fd = open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
                if (fd >= 0)
                {
                    dup2(fd, 1);
                    dup2(fd, 2);
                    close(fd);
                }
                // putenv keeps the pointer, and the string lives until execv; the change affects
                // only this child.
                if (!environnement.empty())
                    putenv(const_cast<char*>(environnement.c_str()));
                // execv does no PATH search, hence the absolute paths in Commande.
                execv(argv[0], argv.data());
                std::fprintf(stderr, "exécution impossible: %s (%s)\n", argv[0],
                             std::strerror(errno));
                _exit(NON_EXECUTABLE);
            }
            int etat = 0;
            struct rusage usage
            {
            };
            // A failed fork or wait is reported as exit status 127; usage then stays zeroed and
            // adds nothing to the peak.
            if (pid < 0 || wait4(pid, &etat, 0, &usage) != pid)
                etat = NON_EXECUTABLE << 8;
            // ru_maxrss is in kilobytes on Linux and covers the child and its waited descendants;
            // the list keeps the largest.
            r.max_rss_ko = std::max(r.max_rss_ko, usage.ru_maxrss);
            if (!(WIFEXITED(etat) && WEXITSTATUS(etat) == 0))
            {
                r.echec = static_cast<int>(k);
                r.etat = etat;
                break;
            }
        }
        r.secondes =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        Ecrit(sortie, &r, sizeof r);
    }
}
} // namespace

Lanceur::Lanceur()
{
    int vers[2], retour[2];
    // O_CLOEXEC keeps these pipes out of the executed commands.
    if (pipe2(vers, O_CLOEXEC) != 0 || pipe2(retour, O_CLOEXEC) != 0)
    {
        std::perror("pipe2");
        std::exit(1);
    }
    // Flushing before the fork stops buffered output from being written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
    {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0)
    {
        // Each process closes the ends it does not use, so that a closed writer shows up as end of
        // file to the reader.
        close(vers[1]);
        close(retour[0]);
        Boucle(vers[0], retour[1]);
        _exit(0);
    }
    close(vers[0]);
    close(retour[1]);
    ecriture = vers[1];
    lecture = retour[0];
}

Lanceur::Resultat Lanceur::Lance(const std::vector<Commande>& commandes,
                                 const std::string& environnement, const std::string& journal)
{
    std::string m;
    Ajoute(m, environnement);
    Ajoute(m, journal);
    Ajoute(m, static_cast<uint32_t>(commandes.size()));
    for (const Commande& c : commandes)
    {
        Ajoute(m, static_cast<uint32_t>(c.size()));
        for (const std::string& a : c)
            Ajoute(m, a);
    }
    const uint64_t taille = m.size();
    Ecrit(ecriture, &taille, sizeof taille);
    Ecrit(ecriture, m.data(), m.size());
    Resultat r{};
    if (!Lit(lecture, &r, sizeof r))
    {
        std::fprintf(stderr, "erreur: le lanceur de processus s'est arrêté\n");
        std::exit(1);
    }
    return r;
}

std::string Etat(int etat)
{
    if (WIFEXITED(etat))
        return "code de sortie " + std::to_string(WEXITSTATUS(etat));
    if (WIFSIGNALED(etat))
        return std::string("signal ") + strsignal(WTERMSIG(etat));
    return "état " + std::to_string(etat);
}

std::string Contenu(const std::string& chemin)
{
    // A file that cannot be opened yields an empty string.
    std::ifstream f(chemin);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
} // namespace bench
