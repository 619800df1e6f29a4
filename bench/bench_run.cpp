// A whole run from the "Encadrer" button in the PHPWebGallery layout (three
// black frames of 1.5 %, a signature) over a photo tree, against a shell loop
// running ImageMagick's convert with the same operations for every file and
// output; and the longest gap between two 50 ms timer events on the GUI thread
// during the run.
//   bench_run [photo folder]     (default /usr/share/backgrounds/mate)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <Magick++.h>
#include <wx/app.h>
#include <wx/timer.h>

#include "../tests/support/PreparationTraitement.h"
#include "ThreadTraitement.h"

namespace fs = std::filesystem;
using horloge = std::chrono::steady_clock;

namespace
{
const char* const SIGNATURE = "Tavolin 2026";

std::string Guillemets(const std::string& s)
{
    std::string r = "'";
    for (char c : s)
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// The same operations as the engine, one convert per file and output.
std::string ScriptConvert(const std::string& photos, const std::string& sortie)
{
    struct Sortie
    {
        const char* sous;
        const char* prefixe;
        int taille;
    };
    const Sortie sorties[] = {{"", "", 500}, {"thumbnail", "TN-", 500}, {"pwg_high", "", 0}};
    std::string script = "set -e\n";
    std::vector<fs::path> dirs = {photos};
    for (const auto& e : fs::recursive_directory_iterator(photos))
        if (e.is_directory())
            dirs.push_back(e.path());
    for (const auto& dir : dirs)
    {
        const std::string rel = fs::relative(dir, photos).string();
        const std::string out = sortie + (rel == "." ? "" : "/" + rel);
        script += "mkdir -p " + Guillemets(out) + "\n";
        for (const auto& e : fs::directory_iterator(dir))
        {
            std::string nom = e.path().filename().string(), bas = nom;
            std::transform(bas.begin(), bas.end(), bas.begin(), ::tolower);
            if (!e.is_regular_file() || nom[0] == '.' ||
                !(bas.size() > 4 && (bas.substr(bas.size() - 4) == ".jpg" ||
                                     (bas.size() > 5 && bas.substr(bas.size() - 5) == ".jpeg"))))
                continue;
            Magick::Image image;
            image.ping(e.path().string());
            const double taille = std::max(image.columns(), image.rows());
            const int cadre = static_cast<int>(taille * (1.5 / 100));
            const int fonte = static_cast<int>(taille * (2.0 / 100));
            const unsigned d = static_cast<unsigned>(1.4 * (3 * cadre));
            for (const Sortie& s : sorties)
            {
                const std::string rep = out + (s.sous[0] ? std::string("/") + s.sous : "");
                script += "mkdir -p " + Guillemets(rep) + "\n";
                std::string c = "convert " + Guillemets(e.path().string());
                for (int i = 0; i < 3; ++i)
                    c += " -bordercolor black -border " + std::to_string(cadre) + "x" +
                         std::to_string(cadre);
                c += " -fill black -pointsize " + std::to_string(fonte) +
                     " -gravity SouthEast -annotate +" + std::to_string(d) + "+" +
                     std::to_string(d) + " " + Guillemets(SIGNATURE);
                if (s.taille)
                    c += " -scale " + std::to_string(s.taille) + "x" + std::to_string(s.taille);
                c += " -quality 100 " + Guillemets(rep + "/" + s.prefixe + nom);
                script += c + "\n";
            }
        }
    }
    return script;
}

int Compte(const std::string& rep)
{
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(rep))
        n += e.is_regular_file();
    return n;
}

class AppBench : public wxApp
{
public:
    bool OnInit() override
    {
        photos = argc > 1 ? std::string(argv[1].utf8_str()) : "/usr/share/backgrounds/mate";
        if (!fs::is_directory(photos))
        {
            std::fprintf(stderr, "pas de photos dans %s (sh bench/prepare-photos.sh)\n",
                         photos.c_str());
            return false;
        }
        char modele[] = "/tmp/tavolin-bench-XXXXXX";
        brouillon = mkdtemp(modele);
        frame = new FrameEssai;
        SetTopWindow(frame);
        frame->Show();
        CallAfter(&AppBench::Demarre);
        return true;
    }

    int OnExit() override
    {
        std::error_code ec;
        fs::remove_all(brouillon, ec);
        return 0;
    }

private:
    void Demarre()
    {
        fs::create_directories(brouillon + "/tavolin");
        reponses.Register();
        const bool pret = reponses.Preparation(frame, 20).Galerie(
            wxString::FromUTF8(photos), wxString::FromUTF8(brouillon + "/tavolin"), SIGNATURE);
        reponses.Unregister();
        wxButton* encadrer = BoutonLibelle(frame->Resultat(), "Encadrer");
        if (!pret || !encadrer)
        {
            std::fprintf(stderr, "réglages du traitement impossibles\n");
            frame->Destroy();
            return;
        }

        Bind(wxEVT_TIMER, &AppBench::SurMinuterie, this);
        minuterie.SetOwner(this);
        debut = dernier = horloge::now();
        minuterie.Start(50);
        CliqueBouton(encadrer);
        ProcessEvents(20);
    }

    void SurMinuterie(wxTimerEvent&)
    {
        const auto maintenant = horloge::now();
        ecart_max = std::max(ecart_max, maintenant - dernier);
        dernier = maintenant;
        if (frame->Resultat()->TraitementEnCours() || ThreadTraitement::NombreInstances() > 0)
            return;
        minuterie.Stop();
        const double tavolin = std::chrono::duration<double>(maintenant - debut).count();

        const std::string script = brouillon + "/convert.sh";
        std::ofstream(script) << ScriptConvert(photos, brouillon + "/convert");
        const auto t0 = horloge::now();
        const int rc = std::system(("sh " + script).c_str());
        const double convert = std::chrono::duration<double>(horloge::now() - t0).count();

        std::printf("fichiers écrits: tavolin %d, convert %d%s\n", Compte(brouillon + "/tavolin"),
                    Compte(brouillon + "/convert"), rc ? " (convert a échoué)" : "");
        std::printf("tavolin %.2f s, boucle convert %.2f s, rapport %.2f (objectif <= 0.9)\n",
                    tavolin, convert, tavolin / convert);
        std::printf("plus long écart entre deux minuteries de 50 ms: %.0f ms (objectif < 150)\n",
                    std::chrono::duration<double, std::milli>(ecart_max).count());
        std::fflush(stdout);
        frame->Destroy();
    }

    std::string photos, brouillon;
    FrameEssai* frame = nullptr;
    ReponsesDialogues reponses;
    wxTimer minuterie;
    horloge::time_point debut, dernier;
    horloge::duration ecart_max{};
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(AppBench);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
