#ifndef BENCH_TABLEAU_H
#define BENCH_TABLEAU_H

// The benchmarks' figures: statistics over paired repetitions, their printed
// form, and the rows of the final table.

#include <string>
#include <vector>

namespace bench
{
// Times of one side over the repetitions.
struct Serie
{
    std::vector<double> valeurs;

    static double Mediane(std::vector<double> v);
    double Mediane() const { return Mediane(valeurs); }
    double Min() const;
    double Max() const;
};

// The ratios a[i] / b[i] of the pairs of one repetition each.
Serie Rapports(const Serie& a, const Serie& b);

// `x` through the printf format `format`.
std::string Format(const char* format, double x);

// "1.234 s (1.200 – 1.300)": median and spread of a time series.
std::string Resume(const Serie& s);

// Kibibytes, as getrusage gives them, in mebibytes.
double Mio(long ko);

// Width of the labels before the figures in the printed results.
constexpr size_t LARGEUR_LIBELLE = 34;

// `s` padded with spaces to `largeur` characters (UTF-8 counted as characters).
std::string Cale(const std::string& s, size_t largeur);

// One row of the final table, appended to `fichier` (the header first when
// the file is new or empty); nothing when `fichier` is empty.
void LigneTableau(const std::string& fichier, const std::string& cas, const std::string& tavolin,
                  const std::string& pair, const std::string& rapport, const std::string& objectif);
} // namespace bench

#endif
