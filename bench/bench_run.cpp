// A whole run from the "Encadrer" button in the PHPWebGallery layout (three
// black frames of 1.5 %, a signature, quality 100) over a photo tree, against
// the installed ImageMagick 6 convert doing the same operations for every file
// and output: as a serial shell loop, and in parallel with `xargs -P` the
// number of cores. Tavolin is timed inside this process, from the click to the
// end of the run; each convert loop as a whole process (fork/exec, wait4).
// Each repetition runs the three sides back to back, the first side changing
// from one repetition to the next. Also the longest gap between two 50 ms
// timer events on the GUI thread during Tavolin's runs.
//
//   bench_run [--repetitions N] [--tableau FILE] [photo folder]
//             (default: 3 repetitions, /usr/share/backgrounds/mate)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <Magick++.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/timer.h>

#include "Commandes.h"
#include "PreparationTraitement.h"
#include "Processus.h"
#include "Tableau.h"
#include "ThreadTraitement.h"
#include "moteur/Bibliotheque.h"

using horloge = std::chrono::steady_clock;
using namespace bench;
namespace fs = std::filesystem;

namespace
{
// The same signature text goes into the convert settings and into Tavolin's gallery settings, so
// both sides draw identical text.
const char* const SIGNATURE = "Tavolin 2026";

// The timer that sees the end of Tavolin's run and measures the GUI thread's gaps.
constexpr int PERIODE_MINUTERIE_MS = 50;

// Forked before the toolkit starts, while this process is small.
Lanceur* lanceur = nullptr;
// The exit status main returns when wxEntry itself returns 0; every failure path sets it to 1
// before ending the app.
int code_sortie = 0;

// Matches ".jpg" or ".jpeg" in any case on a regular, non-hidden file; e.g. "IMG.JPEG" is lowered
// to "img.jpeg" and ends with ".jpeg".
bool EstJpeg(const fs::directory_entry& e)
{
    std::string nom = e.path().filename().string(), bas = nom;
    std::transform(bas.begin(), bas.end(), bas.begin(), ::tolower);
    // The name must be strictly longer than the suffix, so a bare ".jpg" never matches (it is also
    // hidden).
    auto finit = [&bas](const std::string& s)
    { return bas.size() > s.size() && bas.compare(bas.size() - s.size(), s.size(), s) == 0; };
    return e.is_regular_file() && nom[0] != '.' && (finit(".jpg") || finit(".jpeg"));
}

// The convert commands of a run over `photos` into `sortie`, one per file and
// output, and the directories they write into.
struct Boucle
{
    std::vector<std::string> repertoires;
    std::vector<Commande> commandes;
};

// Visits the root and then every subdirectory, and writes each one's outputs under the same
// relative path in `sortie`; a file that cannot be pinged aborts the whole list with a
// runtime_error, which Demarre turns into Arret.
Boucle Commandes(const std::string& photos, const std::string& sortie, const Reglages& reglages)
{
    Boucle b;
    std::vector<fs::path> dirs = {photos};
    for (const auto& e : fs::recursive_directory_iterator(photos))
        if (e.is_directory())
            dirs.push_back(e.path());
    for (const auto& dir : dirs)
    {
        const std::string rel = fs::relative(dir, photos).string();
        // fs::relative gives "." for the root itself, which maps to `sortie` with no suffix; "a/b"
        // maps to sortie + "/a/b".
        const std::string out = sortie + (rel == "." ? "" : "/" + rel);
        const std::vector<Sortie> sorties = SortiesGalerie(out);
        for (const Sortie& s : sorties)
            b.repertoires.push_back(s.repertoire);
        for (const auto& e : fs::directory_iterator(dir))
        {
            if (!EstJpeg(e))
                continue;
            Magick::Image image;
            try
            {
                // ping reads only the attributes, not the pixels, which is enough for the width
                // and height each command needs.
                image.ping(e.path().string());
            }
            catch (const std::exception& x)
            {
                throw std::runtime_error("lecture de " + e.path().string() +
                                         " impossible: " + x.what());
            }
            // One command per photo and output, so the total is photos × outputs.
            for (const Sortie& s : sorties)
                b.commandes.push_back(CommandeConvert(reglages, e.path().string(), image.columns(),
                                                      image.rows(), s,
                                                      e.path().filename().string()));
        }
    }
    return b;
}

int Compte(const std::string& rep)
{
    int n = 0;
    std::error_code ec;
    // With the error_code overload a missing directory gives 0 instead of throwing, which the
    // callers then report as too few files written.
    for (const auto& e : fs::recursive_directory_iterator(rep, ec))
        n += e.is_regular_file();
    return n;
}

int Coeurs()
{
    cpu_set_t ensemble;
    // Counts only the CPUs this process may run on, so the parallel loop matches the cores
    // actually available; on failure it falls back to 1.
    if (sched_getaffinity(0, sizeof ensemble, &ensemble) == 0)
        return CPU_COUNT(&ensemble);
    return 1;
}

// One side of the comparison: its times, its peak memory, what it wrote.
struct Cote
{
    std::string nom;
    Serie temps;
    // Peak resident memory in KiB: for a convert side the largest over its rounds, for Tavolin the
    // whole process, filled in by Fin.
    long rss_ko = 0;
};

class AppBench : public wxApp
{
public:
    bool OnInit() override
    {
        photos = "/usr/share/backgrounds/mate";
        // Any argument that is not a recognised option is the photo folder, and the last one wins;
        // a trailing "--repetitions" with no value is also taken as the folder.
        for (int i = 1; i < argc; ++i)
        {
            const std::string a = argv[i].utf8_string();
            if ((a == "--repetitions" || a == "--tableau") && i + 1 < argc)
            {
                const std::string v = argv[++i].utf8_string();
                if (a == "--repetitions")
                    repetitions = std::max(1, std::atoi(v.c_str()));
                else
                    tableau = v;
            }
            else
                photos = a;
        }
        if (!fs::is_directory(photos))
        {
            std::fprintf(stderr, "erreur: pas de photos dans %s (sh bench/prepare-photos.sh)\n",
                         photos.c_str());
            code_sortie = 1;
            return false;
        }
        if (!ConvertPresent())
        {
            code_sortie = 1;
            return false;
        }
        // Errors of the run are printed, not shown in message boxes nobody closes.
        delete wxLog::SetActiveTarget(new wxLogStderr);

        char modele[] = "/tmp/tavolin-bench-XXXXXX";
        // mkdtemp fills in the XXXXXX of `modele` and creates the directory; every output, script
        // and journal of the run goes under it.
        brouillon = mkdtemp(modele);
        frame = new FrameEssai;
        SetTopWindow(frame);
        frame->Show();
        // Deferred to the event loop so the frame is shown before the set-up and the rounds start.
        CallAfter(&AppBench::Demarre);
        return true;
    }

    int OnExit() override
    {
        std::error_code ec;
        // Removes all outputs and scripts; the error_code keeps a failed removal from throwing on
        // exit.
        fs::remove_all(brouillon, ec);
        return 0;
    }

private:
    // Indices into `cotes` and the values queued in `a_faire`.
    enum
    {
        TAVOLIN,
        SERIE,
        PARALLELE
    };

    void Arret(const std::string& message)
    {
        // Flushing stdout first keeps the results already printed ahead of the error on stderr.
        std::fflush(stdout);
        std::fprintf(stderr, "erreur: %s\n", message.c_str());
        code_sortie = 1;
        // Makes any callback still queued (Tour, CoteSuivant) return at once; destroying the frame
        // then ends the event loop.
        arrete = true;
        frame->Destroy();
    }

    // Both convert loops: the same directories made first, then the same
    // commands, one after the other or `coeurs` at a time.
    void EcritScripts()
    {
        const Reglages reglages = ReglagesGalerie(SIGNATURE);
        auto ecrit = [&](const std::string& sortie, bool parallele)
        {
            const Boucle b = Commandes(photos, sortie, reglages);
            // Set on each call and overwritten; both calls walk the same photos, so both produce
            // the same count.
            attendus = static_cast<int>(b.commandes.size());
            // "set -e" stops the script at the first failing command, which LanceConvert sees as a
            // failure; all directories are made before any command runs.
            std::string script = "set -e\nmkdir -p";
            for (const std::string& r : b.repertoires)
                script += " " + Guillemets(r);
            script += "\n";
            if (parallele)
            {
                const std::string liste = brouillon + "/commandes-paralleles";
                std::ofstream f(liste, std::ios::binary);
                // NUL-separated so that `xargs -0 -n 1` passes each whole command as the single
                // argument of `sh -c`, `coeurs` at a time.
                for (const Commande& c : b.commandes)
                    f << Texte(c) << '\0';
                script += "/usr/bin/xargs -0 -P " + std::to_string(coeurs) + " -n 1 /bin/sh -c < " +
                          Guillemets(liste) + "\n";
            }
            else
                for (const Commande& c : b.commandes)
                    script += Texte(c) + "\n";
            // e.g. brouillon/serie.sh sits beside the serie directory, so clearing that output
            // before a run leaves the script in place.
            const std::string fichier = sortie + ".sh";
            std::ofstream(fichier) << script;
            return fichier;
        };
        script_serie = ecrit(brouillon + "/serie", false);
        script_parallele = ecrit(brouillon + "/parallele", true);
    }

    void Demarre()
    {
        // Must come before EcritScripts, because the parallel script embeds the core count.
        coeurs = Coeurs();
        try
        {
            EcritScripts();
        }
        catch (const std::exception& e)
        {
            return Arret(e.what());
        }
        if (attendus == 0)
            return Arret("aucune photo JPEG dans " + photos);
        base = brouillon + "/tavolin";
        fs::create_directories(base);
        reponses.Register();
        const bool pret = reponses.Preparation(frame, 20).Galerie(
            wxString::FromUTF8(photos), wxString::FromUTF8(base), SIGNATURE);
        reponses.Unregister();
        // The button is found by its label on the result page; a null result stops the bench.
        encadrer = BoutonLibelle(frame->Resultat(), "Encadrer");
        if (!pret || !encadrer)
            return Arret("réglages du traitement impossibles");

        cotes[TAVOLIN].nom = "Tavolin, depuis « Encadrer »";
        cotes[SERIE].nom = "boucle convert en série";
        cotes[PARALLELE].nom = "xargs -P " + std::to_string(coeurs) + " convert";
        std::printf(
            "\n== Exécution entière, présentation PHPWebGallery, %d fichiers attendus de "
            "chaque côté (%s, sous-répertoires compris)\n"
            "  trois cadres noirs de 1.5 %%, signature 2 %%, qualité 100; convert tel "
            "qu'installé, une commande par fichier et sortie\n"
            "  chronométrage: Tavolin dans ce processus, du clic sur « Encadrer » à la fin "
            "du traitement (fin vue par une minuterie\n"
            "  de %d ms, donc jusqu'à %d ms de trop); chaque boucle convert comme un "
            "script shell entier (fork/exec, wait4);\n"
            "  %d tours, les trois côtés une fois par tour, dos à dos, le premier changeant "
            "à chaque tour; médiane (min – max)\n",
            attendus, photos.c_str(), PERIODE_MINUTERIE_MS, PERIODE_MINUTERIE_MS, repetitions);
        std::fflush(stdout);

        // Timer events from `minuterie` come to SurMinuterie once the timer is owned by the app.
        Bind(wxEVT_TIMER, &AppBench::SurMinuterie, this);
        minuterie.SetOwner(this);
        CallAfter(&AppBench::Tour);
    }

    // The sides of the next round, starting one later than the previous round.
    void Tour()
    {
        if (arrete)
            return;
        // After the first round, before the second clears the serial output, its files are still
        // there to compare.
        if (tour == 1)
            CompareSorties();
        if (tour == repetitions)
            return Fin();
        a_faire.clear();
        for (int k = 0; k < 3; ++k)
            a_faire.push_back((tour + k) % 3);
        ++tour;
        CallAfter(&AppBench::CoteSuivant);
    }

    void CoteSuivant()
    {
        if (arrete)
            return;
        if (a_faire.empty())
            return Tour();
        const int cote = a_faire.front();
        a_faire.erase(a_faire.begin());
        // Tavolin's side returns at once; its timer queues the next side when the run ends.
        if (cote == TAVOLIN)
            return LanceTavolin();
        // The convert side blocks the GUI thread until its script ends, then the next side is
        // queued.
        LanceConvert(cote);
        if (!arrete)
            CallAfter(&AppBench::CoteSuivant);
    }

    // After the first round: how many of Tavolin's files are those of the
    // serial convert loop, byte for byte.
    void CompareSorties()
    {
        const std::string serie = brouillon + "/serie";
        int identiques = 0;
        // Each serial output is compared with the file at the same relative path under Tavolin's
        // output; the count is printed against `attendus`.
        for (const auto& e : fs::recursive_directory_iterator(serie))
            if (e.is_regular_file())
                identiques += Contenu(e.path().string()) ==
                              Contenu(base + "/" + fs::relative(e.path(), serie).string());
        std::printf("  sorties de Tavolin identiques octet pour octet à celles de la boucle "
                    "convert: %d sur %d\n",
                    identiques, attendus);
        std::fflush(stdout);
    }

    void LanceConvert(int cote)
    {
        const bool parallele = cote == PARALLELE;
        const std::string sortie = brouillon + (parallele ? "/parallele" : "/serie");
        const std::string journal = brouillon + "/journal.txt";
        std::error_code ec;
        // Clearing the old output and journal first means Compte counts only this run's files.
        fs::remove_all(sortie, ec);
        fs::remove(journal, ec);
        const Lanceur::Resultat r =
            lanceur->Lance({{"/bin/sh", parallele ? script_parallele : script_serie}}, "", journal);
        // A non-negative `echec` marks failure; the journal of the failed script is added to the
        // message.
        if (r.echec >= 0)
            return Arret(cotes[cote].nom + ": la boucle a échoué (" + Etat(r.etat) + ")\n" +
                         Contenu(journal));
        const int ecrits = Compte(sortie);
        if (ecrits < attendus)
            return Arret(cotes[cote].nom + ": " + std::to_string(ecrits) + " fichiers écrits sur " +
                         std::to_string(attendus));
        // Times and memory are recorded only for a run that wrote every expected file.
        cotes[cote].temps.valeurs.push_back(r.secondes);
        cotes[cote].rss_ko = std::max(cotes[cote].rss_ko, r.max_rss_ko);
    }

    void LanceTavolin()
    {
        std::error_code ec;
        fs::remove_all(base, ec);
        fs::create_directories(base);
        // Reset each round, so `ecarts` holds one maximum gap per round; `dernier` starts at the
        // click, so the first gap is measured from it.
        ecart_tour = horloge::duration{};
        debut = dernier = horloge::now();
        minuterie.Start(PERIODE_MINUTERIE_MS);
        CliqueBouton(encadrer);
    }

    void SurMinuterie(wxTimerEvent&)
    {
        const auto maintenant = horloge::now();
        // e.g. ticks at 0, 50 and 230 ms give a gap of 180 ms for this round.
        ecart_tour = std::max(ecart_tour, maintenant - dernier);
        dernier = maintenant;
        // The run counts as finished only when the result page reports no processing and no worker
        // thread instance exists; the measured time may then be up to one period late.
        if (frame->Resultat()->TraitementEnCours() || ThreadTraitement::NombreInstances() > 0)
            return;
        minuterie.Stop();
        const int ecrits = Compte(base);
        if (ecrits < attendus)
            return Arret("Tavolin: " + std::to_string(ecrits) + " fichiers écrits sur " +
                         std::to_string(attendus));
        // Duration from the click to the tick that saw the end, in seconds.
        cotes[TAVOLIN].temps.valeurs.push_back(
            std::chrono::duration<double>(maintenant - debut).count());
        ecarts.valeurs.push_back(std::chrono::duration<double, std::milli>(ecart_tour).count());
        CallAfter(&AppBench::CoteSuivant);
    }

    void Fin()
    {
        struct rusage moi;
        getrusage(RUSAGE_SELF, &moi);
        // On Linux ru_maxrss is in KiB, the unit of rss_ko.
        cotes[TAVOLIN].rss_ko = moi.ru_maxrss;
        std::printf("  fichiers écrits à chaque tour: %d de chaque côté\n", attendus);
        for (const Cote& c : cotes)
            std::printf("  %s %s, mémoire max %.0f Mio\n", Cale(c.nom, LARGEUR_LIBELLE).c_str(),
                        Resume(c.temps).c_str(), Mio(c.rss_ko));
        std::printf("  (mémoire: Tavolin = ce processus entier, fenêtre comprise; convert = le "
                    "plus grand de ses processus)\n");
        auto rapport = [&](int pair, const char* objectif)
        {
            // The median of per-round ratios, printed beside the ratio of the medians, which can
            // differ from it.
            const Serie r = Rapports(cotes[TAVOLIN].temps, cotes[pair].temps);
            std::printf("  %s %.3f  (tours %.3f – %.3f; rapport des médianes %.3f)   objectif %s\n",
                        Cale("Tavolin / " + cotes[pair].nom, LARGEUR_LIBELLE).c_str(), r.Mediane(),
                        r.Min(), r.Max(),
                        cotes[TAVOLIN].temps.Mediane() / cotes[pair].temps.Mediane(), objectif);
            LigneTableau(tableau,
                         "exécution " + std::to_string(attendus / 3) + " photos / " +
                             cotes[pair].nom,
                         Format("%.2f s", cotes[TAVOLIN].temps.Mediane()),
                         Format("%.2f s", cotes[pair].temps.Mediane()), Format("%.3f", r.Mediane()),
                         objectif);
        };
        rapport(PARALLELE, "<= 0.85");
        rapport(SERIE, "<= 0.9 (ancien objectif)");
        std::printf("  plus long écart entre deux minuteries de %d ms: %.0f ms (médiane des tours "
                    "%.0f ms)   objectif < 150 ms\n",
                    PERIODE_MINUTERIE_MS, ecarts.Max(), ecarts.Mediane());
        LigneTableau(tableau,
                     "écart max des minuteries " + std::to_string(PERIODE_MINUTERIE_MS) + " ms",
                     Format("%.0f ms", ecarts.Max()), "", "", "< 150 ms");
        std::fflush(stdout);
        frame->Destroy();
    }

    std::string photos, brouillon, base, tableau, script_serie, script_parallele;
    int repetitions = 3, coeurs = 1, attendus = 0, tour = 0;
    bool arrete = false;
    FrameEssai* frame = nullptr;
    wxButton* encadrer = nullptr;
    ReponsesDialogues reponses;
    wxTimer minuterie;
    horloge::time_point debut, dernier;
    horloge::duration ecart_tour{};
    Cote cotes[3];
    Serie ecarts;
    std::vector<int> a_faire;
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(AppBench);

int main(int argc, char** argv)
{
    // Before the toolkit starts its threads: the set-up changes the environment.
    moteur::PrepareBibliotheque();
    // Built before wxEntry and kept on main's stack for the whole app; LanceConvert reaches it
    // through the global pointer.
    Lanceur l;
    lanceur = &l;
    const int rc = wxEntry(argc, argv);
    // A nonzero toolkit status wins; otherwise the status set by the bench's own failures.
    return rc != 0 ? rc : code_sortie;
}
