#ifndef PREPARATIONTRAITEMENT_H
#define PREPARATIONTRAITEMENT_H

// The set-up of a run on the main window, as a user makes it on the pages,
// shared by the application tests, the run benchmark and the screenshots.
// No test framework here: the programs that script the window use it too.

#include <functional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "FramePrincipal.h"
#include "GuiTest.h"
#include "PanelChoixImages.h"
#include "PanelParametresSortie.h"
#include "PanelResultat.h"
#include "PanelSaisieParametresSignature.h"

// The main window, with its pages in reach.
class FrameEssai : public FramePrincipal
{
public:
    FrameEssai()
        : FramePrincipal(nullptr, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_FRAME_STYLE)
    {
    }
    PanelResultat* Resultat() { return panel_resultat; }
    PanelChoixImages* Sources() { return panel_choix_images; }
    PanelParametresSortie* Sorties() { return panel_parametres_sortie; }
    PanelSaisieParametresSignature* Signature() { return panel_signature; }
    wxNotebook* Notebook() { return notebook_panel_principal; }
};

// The steps before a run, through the pages' controls. `choisit` clicks a
// "Choisir" button and answers the directory dialog it opens with the folder
// given; events are dispatched for `pause` ms after each event sent. Each step
// returns false when its control is missing.
struct PreparationTraitement
{
    FrameEssai* frame;
    std::function<void(wxButton*, const wxString&)> choisit;
    int pause;

    // The source folder, with its sub-directories when `recursif`.
    bool Source(const wxString& racine, bool recursif)
    {
        return Choisit(frame->Sources(), racine) &&
               (!recursif || Agit(Cherche<wxCheckBox>(frame->Sources()),
                                  [](wxCheckBox* caseacocher) { CocheCase(caseacocher, true); }));
    }

    // The base folder of the outputs.
    bool Base(const wxString& base) { return Choisit(frame->Sorties(), base); }

    // 0 "Aucune", 1 simple or multiple, 2 PHPWebGallery.
    bool Type(int type)
    {
        return Agit(Cherche<wxRadioBox>(frame->Sorties()),
                    [type](wxRadioBox* radio) { SelectionneRadio(radio, type); });
    }

    // One more output of the simple or multiple type.
    bool AjouteSortie()
    {
        return Agit(Cherche<wxSpinButton>(frame->Sorties()),
                    [](wxSpinButton* spin) { PasSpin(spin, true); });
    }

    // The text of the signature.
    bool Signature(const wxString& texte)
    {
        wxTextCtrl* saisie =
            Cherche<wxTextCtrl>(frame->Signature(), [](wxTextCtrl* t) { return t->IsEditable(); });
        if (!saisie)
            return false;
        saisie->SetValue(texte);
        return true;
    }

    // The PHPWebGallery layout over `photos` and its sub-directories, written
    // below `sorties`, signed `signature`.
    bool Galerie(const wxString& photos, const wxString& sorties, const wxString& signature)
    {
        const bool source = Source(photos, true);
        const bool base = Base(sorties);
        const bool type = Type(2);
        return Signature(signature) && source && base && type;
    }

private:
    // `action` done on `controle`, then events dispatched; false when there is no control.
    template <class T, class F> bool Agit(T* controle, F action)
    {
        if (!controle)
            return false;
        action(controle);
        ProcessEvents(pause);
        return true;
    }

    bool Choisit(wxWindow* page, const wxString& chemin)
    {
        return Agit(BoutonLibelle(page, "Choisir"),
                    [&](wxButton* choisir) { choisit(choisir, chemin); });
    }
};

// For the programs that script the window: answers every directory dialog with
// `chemin` and every message box with `question`, and cancels any other dialog.
// Registered while it answers.
class ReponsesDialogues : public wxModalDialogHook
{
public:
    wxString chemin;
    int question = wxID_CANCEL;

    // The set-up of a run on `frame`, its directory dialogs answered here.
    PreparationTraitement Preparation(FrameEssai* frame, int pause)
    {
        return {frame,
                [this](wxButton* choisir, const wxString& dossier)
                {
                    chemin = dossier;
                    CliqueBouton(choisir);
                },
                pause};
    }

protected:
    int Enter(wxDialog* dialogue) override
    {
        if (auto* d = dynamic_cast<wxDirDialog*>(dialogue))
        {
            AccepteChemin(d, chemin);
            return wxID_OK;
        }
        if (dynamic_cast<wxMessageDialog*>(dialogue))
            return question;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

#endif
