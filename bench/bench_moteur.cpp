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
#include <cstring>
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

// Runs `convert` from a small process forked at start-up, so that the child's
// peak resident memory is its own and not a copy of this process's.
class Lanceur
{
public:
    struct Resultat
    {
        double secondes;
        long max_rss_ko;
        int reussi;
    };

    Lanceur()
    {
        int vers[2], retour[2];
        if (pipe(vers) != 0 || pipe(retour) != 0)
            std::exit(1);
        if (fork() == 0)
        {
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

    Resultat Lance(const std::vector<std::string>& arguments)
    {
        std::string message;
        for (const std::string& a : arguments)
            message += a + '\0';
        const size_t taille = message.size();
        Ecrit(ecriture, &taille, sizeof taille);
        Ecrit(ecriture, message.data(), taille);
        Resultat r{};
        Lit(lecture, &r, sizeof r);
        return r;
    }

private:
    static void Ecrit(int fd, const void* p, size_t n)
    {
        const char* c = static_cast<const char*>(p);
        while (n > 0)
        {
            const ssize_t k = write(fd, c, n);
            if (k <= 0)
                std::exit(1);
            c += k;
            n -= static_cast<size_t>(k);
        }
    }
    static bool Lit(int fd, void* p, size_t n)
    {
        char* c = static_cast<char*>(p);
        while (n > 0)
        {
            const ssize_t k = read(fd, c, n);
            if (k <= 0)
                return false;
            c += k;
            n -= static_cast<size_t>(k);
        }
        return true;
    }

    static void Boucle(int entree, int sortie)
    {
        size_t taille;
        while (Lit(entree, &taille, sizeof taille))
        {
            std::string message(taille, '\0');
            Lit(entree, message.data(), taille);
            std::vector<char*> argv;
            for (size_t i = 0; i < taille; i += std::strlen(&message[i]) + 1)
                argv.push_back(&message[i]);
            argv.push_back(nullptr);

            const auto debut = std::chrono::steady_clock::now();
            const pid_t pid = fork();
            if (pid == 0)
            {
                execvp(argv[0], argv.data());
                _exit(127);
            }
            int etat = 0;
            struct rusage usage;
            wait4(pid, &etat, 0, &usage);
            Resultat r{Secondes(debut), usage.ru_maxrss, WIFEXITED(etat) && WEXITSTATUS(etat) == 0};
            Ecrit(sortie, &r, sizeof r);
        }
    }

    int ecriture = -1, lecture = -1;
};

long MaxRssKo()
{
    struct rusage r;
    getrusage(RUSAGE_SELF, &r);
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
    Lanceur lanceur; // first, while this process is small
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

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
        long rss_convert = 0;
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

            const Lanceur::Resultat c = lanceur.Lance(convert);
            if (!c.reussi)
            {
                std::printf("échec de convert\n");
                return 1;
            }
            t_convert.push_back(c.secondes);
            rss_convert = std::max(rss_convert, c.max_rss_ko);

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
        std::printf("  (c) mémoire résidente maximale: moteur %.0f Mo (processus, jusqu'ici), "
                    "convert %.0f Mo\n",
                    MaxRssKo() / 1024.0, rss_convert / 1024.0);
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
