// Screenshots of the main window: each of the six pages with settings chosen,
// then the run page during a run. Started by scripts/captures.sh under Xvfb:
//   captures_pages <output folder> <photo folder> <scratch folder>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/gauge.h>

#include "PreparationTraitement.h"
#include "moteur/Bibliotheque.h"

namespace
{
int resultat_captures = 1;

// A click on the button, then the events it leads to.
void Clique(wxButton* bouton)
{
    CliqueBouton(bouton);
    ProcessEvents(50);
}

bool Capture(wxFrame* frame, const wxString& fichier)
{
    ProcessEvents(400);
    const wxRect r = frame->GetScreenRect();
    const wxString commande = wxString::Format("import -window root -crop %dx%d+%d+%d +repage '%s'",
                                               r.width, r.height, r.x, r.y, fichier);
    const bool ok = std::system(commande.utf8_str()) == 0;
    std::printf("%s %s\n", ok ? "écrit" : "ÉCHEC", static_cast<const char*>(fichier.utf8_str()));
    return ok;
}

class AppCaptures : public wxApp
{
public:
    bool OnInit() override
    {
        if (argc != 4)
        {
            std::fprintf(stderr, "usage: captures_pages <sortie> <photos> <brouillon>\n");
            return false;
        }
        dossier = argv[1];
        photos = argv[2];
        brouillon = argv[3];
        frame = new FrameEssai;
        SetTopWindow(frame);
        frame->Show();
        CallAfter(&AppCaptures::Captures);
        return true;
    }

private:
    void Captures()
    {
        reponses.question = wxID_YES;
        reponses.Register();
        bool ok = true;

        // Settings shown on the pages.
        PreparationTraitement preparation = reponses.Preparation(frame, 50);
        preparation.Galerie(photos, brouillon, wxT("© Tavolin 2026"));

        const char* noms[] = {"1-cadres",           "2-signature",
                              "3-choix-des-images", "4-parametres-sortie",
                              "5-resultats",        "6-a-propos"};
        for (int i = 0; i < 6; ++i)
        {
            frame->Notebook()->SetSelection(i);
            ok &= Capture(frame, dossier + "/" + noms[i] + ".png");
        }

        // A run in progress, then cancelled.
        frame->Notebook()->SetSelection(4);
        ProcessEvents(100);
        Clique(BoutonLibelle(frame->Resultat(), wxT("Encadrer")));
        const std::vector<wxGauge*> jauges = Enfants<wxGauge>(frame->Resultat());
        wxGauge* local = jauges.size() > 1 ? jauges[1] : nullptr;
        ProcessEventsUntil([&] { return local && local->GetValue() >= 3; }, 120000);
        ok &= Capture(frame, dossier + "/7-traitement-en-cours.png");
        if (wxWindow* annuler = frame->Resultat()->FindWindow(wxID_CANCEL))
            Clique(static_cast<wxButton*>(annuler));
        reponses.Unregister();
        resultat_captures = ok ? 0 : 1;
        frame->Destroy();
    }

    wxString dossier, photos, brouillon;
    FrameEssai* frame = nullptr;
    ReponsesDialogues reponses;
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(AppCaptures);

int main(int argc, char** argv)
{
    // Before the toolkit starts its threads: the set-up changes the environment.
    moteur::PrepareBibliotheque();
    const int rc = wxEntry(argc, argv);
    return rc ? rc : resultat_captures;
}
