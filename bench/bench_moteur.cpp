// Frames real photographs with the engine and with ImageMagick's `convert`
// doing the same operations, side by side, and prints median times, ratios
// and the peak resident memory.
//
//   sh bench/prepare-photos.sh && ./build/bench_moteur [repetitions]
#include "Encadreur.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const char* const racine_photos = "/usr/share/backgrounds/mate";
const char* const photos[] = {
    "abstract/Elephants_5640x3172.jpg",
    "abstract/Elephants_3840x2160.jpg",
    "nature/Aqua.jpg",
};
const char* const texte_signature = "Photo Tavolin 2026";
const std::vector<double> pourcentages = {1, 2, 1};
const std::vector<wxColour> couleurs = {wxColour(240, 240, 240), wxColour(40, 40, 40),
                                        wxColour(200, 170, 120)};
const int qualite = 90;

double Secondes(std::chrono::steady_clock::time_point debut)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

double Mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Rgb(const wxColour& c)
{
    return "rgb(" + std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," +
           std::to_string(c.Blue()) + ")";
}

// Runs a program with its arguments, without a shell; true on success.
bool Lance(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int etat = 0;
    waitpid(pid, &etat, 0);
    return WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
}

long MaxRssKo(int qui)
{
    struct rusage r;
    getrusage(qui, &r);
    return r.ru_maxrss;
}

void Regle(Encadreur& e, const std::string& source, const std::string& destination, bool auto0)
{
    e.SetRepertoireSource(wxString::FromUTF8(source));
    e.SetRepertoireDestination(wxString::FromUTF8(destination));
    e.SetPrefixeFichier(auto0 ? "auto-" : "fixe-");
    e.SetPourcentagesCadres(pourcentages);
    e.SetCouleursCadres(couleurs);
    e.SetCouleursAutoCadres({auto0, false, false});
    e.SetSignature(texte_signature);
    e.SetPourcentageFonteSignature(2);
    e.SetPositionSignature("Bas-Droite");
    e.SetCouleurSignature(wxColour(20, 20, 20));
    e.SetQualiteEnregistrement(qualite);
    e.SetRedimensionnement(0);
}
} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    char modele[] = "/tmp/bench-moteur-XXXXXX";
    if (!mkdtemp(modele))
    {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string sortie = modele;

    std::printf("Encadrement de photographies: cadres 1 %%, 2 %%, 1 %%, signature 2 %%, "
                "qualité %d; médiane de %d passages\n",
                qualite, repetitions);
    bool une_photo = false;
    for (const char* relatif : photos)
    {
        const fs::path chemin = fs::path(racine_photos) / relatif;
        if (!fs::exists(chemin))
        {
            std::printf("absente: %s\n", chemin.c_str());
            continue;
        }
        une_photo = true;
        const std::string source = chemin.parent_path().string();
        const std::string nom = chemin.filename().string();

        Magick::Image image;
        image.ping(chemin.string());
        const size_t largeur = image.columns(), hauteur = image.rows();
        const double taille = static_cast<double>(std::max(largeur, hauteur));

        // The command line doing the same steps on the same file.
        std::vector<std::string> convert = {"convert", chemin.string()};
        int total = 0;
        for (size_t i = 0; i < pourcentages.size(); ++i)
        {
            const int t = static_cast<int>(taille * pourcentages[i] / 100);
            total += t;
            convert.insert(convert.end(), {"-bordercolor", Rgb(couleurs[i]), "-border",
                                           std::to_string(t) + "x" + std::to_string(t)});
        }
        const unsigned d = static_cast<unsigned>(1.4 * total);
        convert.insert(convert.end(),
                       {"-fill", Rgb(wxColour(20, 20, 20)), "-pointsize",
                        std::to_string(static_cast<int>(taille * 0.02)), "-gravity", "SouthEast",
                        "-annotate", "+" + std::to_string(d) + "+" + std::to_string(d),
                        texte_signature, "-quality", std::to_string(qualite),
                        sortie + "/convert-" + nom});

        Encadreur fixe, automatique;
        Regle(fixe, source, sortie, false);
        Regle(automatique, source, sortie, true);

        std::vector<double> t_fixe, t_convert, t_auto;
        for (int r = 0; r < repetitions; ++r)
        {
            auto debut = std::chrono::steady_clock::now();
            const wxString erreur = fixe.Encadre(wxString::FromUTF8(nom));
            t_fixe.push_back(Secondes(debut));
            if (!erreur.empty())
            {
                std::printf("échec: %s\n", static_cast<const char*>(erreur.utf8_str()));
                return 1;
            }

            debut = std::chrono::steady_clock::now();
            if (!Lance(convert))
            {
                std::printf("échec de convert\n");
                return 1;
            }
            t_convert.push_back(Secondes(debut));

            debut = std::chrono::steady_clock::now();
            const wxString erreur2 = automatique.Encadre(wxString::FromUTF8(nom));
            t_auto.push_back(Secondes(debut));
            if (!erreur2.empty())
            {
                std::printf("échec: %s\n", static_cast<const char*>(erreur2.utf8_str()));
                return 1;
            }
        }

        const double m_fixe = Mediane(t_fixe), m_convert = Mediane(t_convert),
                     m_auto = Mediane(t_auto);
        std::printf("\n%s (%zu x %zu)\n", relatif, largeur, hauteur);
        std::printf("  moteur, couleurs fixes     %7.3f s\n", m_fixe);
        std::printf("  convert, mêmes opérations  %7.3f s\n", m_convert);
        std::printf("  moteur, un cadre auto      %7.3f s\n", m_auto);
        std::printf("  (a) moteur / convert       %7.3f   (objectif <= 1.0)\n", m_fixe / m_convert);
        std::printf("  (b) auto / fixes           %7.3f   (objectif <= 1.25)\n", m_auto / m_fixe);
        std::printf("  (c) mémoire résidente maximale jusqu'ici: moteur %.0f Mo, convert %.0f Mo\n",
                    MaxRssKo(RUSAGE_SELF) / 1024.0, MaxRssKo(RUSAGE_CHILDREN) / 1024.0);
        std::fflush(stdout);
    }
    fs::remove_all(sortie);
    if (!une_photo)
    {
        std::printf("aucune photographie: lancer sh bench/prepare-photos.sh\n");
        return 1;
    }
    return 0;
}
