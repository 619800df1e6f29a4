// Screenshots of the main window: each of the six pages with settings chosen,
// then the run page during a run. Started by scripts/captures.sh under Xvfb:
//   captures_pages <output folder> <photo folder> <scratch folder>
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/gauge.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "FramePrincipal.h"
#include "GuiTest.h"
#include "PanelChoixImages.h"
#include "PanelParametresSortie.h"
#include "PanelResultat.h"
#include "PanelSaisieParametresSignature.h"

namespace
{
int resultat_captures = 1;

// Answers the directory dialogs with `chemin` and the cancel question with yes.
class Reponses : public wxModalDialogHook
{
public:
    wxString chemin;

protected:
    int Enter(wxDialog* dlg) override
    {
        if (auto* d = dynamic_cast<wxDirDialog*>(dlg))
        {
            d->SetPath(chemin);
            d->wxDirDialogBase::SetPath(chemin);
            return wxID_OK;
        }
        if (dynamic_cast<wxMessageDialog*>(dlg))
            return wxID_YES;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

template <class T> T* Cherche(wxWindow* racine, const std::function<bool(T*)>& condition)
{
    for (wxWindow* w : racine->GetChildren())
    {
        if (T* t = dynamic_cast<T*>(w))
            if (condition(t))
                return t;
        if (T* t = Cherche<T>(w, condition))
            return t;
    }
    return nullptr;
}

template <class T> T* Premier(wxWindow* racine)
{
    return Cherche<T>(racine, [](T*) { return true; });
}

void Envoie(wxWindow* w, wxCommandEvent& ev)
{
    ev.SetEventObject(w);
    w->ProcessWindowEvent(ev);
    ProcessEvents(50);
}

void Clique(wxButton* b)
{
    wxCommandEvent ev(wxEVT_BUTTON, b->GetId());
    Envoie(b, ev);
}

wxButton* Bouton(wxWindow* racine, const wxString& libelle)
{
    return Cherche<wxButton>(racine, [&](wxButton* b) { return b->GetLabel() == libelle; });
}

class Fenetre : public FramePrincipal
{
public:
    Fenetre()
        : FramePrincipal(nullptr, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_FRAME_STYLE)
    {
    }
    wxNotebook* Notebook() { return notebook_panel_principal; }
    PanelResultat* Resultat() { return panel_resultat; }
    PanelChoixImages* Sources() { return panel_choix_images; }
    PanelParametresSortie* Sorties() { return panel_parametres_sortie; }
    PanelSaisieParametresSignature* Signature() { return panel_signature; }
};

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
        frame = new Fenetre;
        frame->SetSize(wxSize(960, 720));
        SetTopWindow(frame);
        frame->Show();
        CallAfter(&AppCaptures::Captures);
        return true;
    }

private:
    void Captures()
    {
        reponses.Register();
        bool ok = true;

        // Settings shown on the pages.
        reponses.chemin = photos;
        Clique(Bouton(frame->Sources(), "Choisir"));
        if (wxCheckBox* recursif = Premier<wxCheckBox>(frame->Sources()))
        {
            recursif->SetValue(true);
            wxCommandEvent ev(wxEVT_CHECKBOX, recursif->GetId());
            ev.SetInt(1);
            Envoie(recursif, ev);
        }
        reponses.chemin = brouillon;
        Clique(Bouton(frame->Sorties(), "Choisir"));
        if (wxRadioBox* type = Premier<wxRadioBox>(frame->Sorties()))
        {
            type->SetSelection(2);
            wxCommandEvent ev(wxEVT_RADIOBOX, type->GetId());
            ev.SetInt(2);
            Envoie(type, ev);
        }
        if (wxTextCtrl* texte = Cherche<wxTextCtrl>(frame->Signature(),
                                                    [](wxTextCtrl* t) { return t->IsEditable(); }))
            texte->SetValue(wxT("© Tavolin 2026"));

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
        Clique(Bouton(frame->Resultat(), wxT("Encadrer")));
        wxGauge* local = nullptr;
        int n = 0;
        for (wxWindow* w : frame->Resultat()->GetChildren())
            if (auto* g = dynamic_cast<wxGauge*>(w))
                if (n++ == 1)
                    local = g;
        ProcessEventsUntil([&] { return local && local->GetValue() >= 3; }, 120000);
        ok &= Capture(frame, dossier + "/7-traitement-en-cours.png");
        if (wxWindow* annuler = frame->Resultat()->FindWindow(wxID_CANCEL))
            Clique(static_cast<wxButton*>(annuler));
        reponses.Unregister();
        resultat_captures = ok ? 0 : 1;
        frame->Destroy();
    }

    wxString dossier, photos, brouillon;
    Fenetre* frame = nullptr;
    Reponses reponses;
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(AppCaptures);

int main(int argc, char** argv)
{
    const int rc = wxEntry(argc, argv);
    return rc ? rc : resultat_captures;
}
