/*
 * Computes the median, minimum and maximum of timing series, formats them as text, and appends
 * fixed-width rows to a results file. Padding counts UTF-8 characters rather than bytes, so
 * accented labels line up.
 */
#include "Tableau.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace bench
{
namespace
{
constexpr double KO_PAR_MIO = 1024.0;

// Widths of the table's columns, in characters.
constexpr size_t COLONNE_CAS = 50, COLONNE_TAVOLIN = 14, COLONNE_PAIR = 26, COLONNE_RAPPORT = 9;

// Width of a UTF-8 text in characters: every byte but the continuation bytes.
size_t Largeur(const std::string& s)
{
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx; "é" is the two bytes C3 A9 and counts as one.
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}
} // namespace

double Serie::Mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // Works on a sorted copy: an odd size takes the middle, an even size averages the two middles,
    // so {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5; empty gives 0.
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Serie::Min() const
{
    return *std::min_element(valeurs.begin(), valeurs.end());
}

double Serie::Max() const
{
    return *std::max_element(valeurs.begin(), valeurs.end());
}

Serie Rapports(const Serie& a, const Serie& b)
{
    Serie r;
    // Pairs by index, only as far as the shorter series goes.
    for (size_t i = 0; i < a.valeurs.size() && i < b.valeurs.size(); ++i)
        r.valeurs.push_back(a.valeurs[i] / b.valeurs[i]);
    return r;
}

std::string Format(const char* format, double x)
{
    char t[64];
    // Output longer than 63 characters is cut by snprintf.
    std::snprintf(t, sizeof t, format, x);
    return t;
}

std::string Resume(const Serie& s)
{
    return Format("%.3f s", s.Mediane()) + " (" + Format("%.3f", s.Min()) + " – " +
           Format("%.3f", s.Max()) + ")";
}

double Mio(long ko)
{
    return ko / KO_PAR_MIO;
}

std::string Cale(const std::string& s, size_t largeur)
{
    const size_t l = Largeur(s);
    // Longer text is returned whole, not cut, so a wide cell pushes the rest of the row right.
    return l >= largeur ? s : s + std::string(largeur - l, ' ');
}

void LigneTableau(const std::string& fichier, const std::string& cas, const std::string& tavolin,
                  const std::string& pair, const std::string& rapport, const std::string& objectif)
{
    if (fichier.empty())
        return;
    std::error_code ec;
    // Checked before opening, since opening in append mode creates the file; the header goes in
    // when it is missing or has zero size.
    const bool vide =
        !std::filesystem::exists(fichier, ec) || std::filesystem::file_size(fichier, ec) == 0;
    std::ofstream f(fichier, std::ios::app);
    auto ligne = [&f](const std::string& a, const std::string& b, const std::string& c,
                      const std::string& d, const std::string& e)
    {
        f << Cale(a, COLONNE_CAS) << Cale(b, COLONNE_TAVOLIN) << Cale(c, COLONNE_PAIR)
          << Cale(d, COLONNE_RAPPORT) << e << "\n";
    };
    if (vide)
        ligne("cas", "Tavolin", "pair", "rapport", "objectif");
    ligne(cas, tavolin, pair, rapport, objectif);
}
} // namespace bench
