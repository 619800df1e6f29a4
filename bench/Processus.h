#ifndef BENCH_PROCESSUS_H
#define BENCH_PROCESSUS_H

// The benchmarks' launcher: whole processes timed from the first fork to the
// last wait, with the peak resident memory that wait4 reports.

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench
{
// A command line: an absolute path and its arguments, run without a shell.
using Commande = std::vector<std::string>;

// Runs commands from a small process forked before the caller grows, so that
// the peak resident memory that wait4 reports is the command's own.
class Lanceur
{
public:
    struct Resultat
    {
        double secondes; // from the first fork to the last wait
        long max_rss_ko; // the largest peak of the processes and their waited children
        int echec;       // index of the command that failed, -1 when all succeeded
        int etat;        // its wait status
    };

    Lanceur();

    // The commands one after the other, stopping at the first that fails;
    // `environnement` ("NAME=value" or "") is added to theirs; their standard
    // and error outputs go to the file `journal`.
    Resultat Lance(const std::vector<Commande>& commandes, const std::string& environnement,
                   const std::string& journal);

private:
    int ecriture = -1, lecture = -1;
};

// A wait status in words: "code de sortie 1", "signal Killed".
std::string Etat(int etat);

// The whole content of a file, empty when it cannot be read.
std::string Contenu(const std::string& chemin);
} // namespace bench

#endif
