#ifndef PANELRESULTAT_H
#define PANELRESULTAT_H

#include <atomic>
#include <functional>
#include <memory>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

class PanelCadres;
class PanelSaisieParametresSignature;
class PanelChoixImages;
class PanelParametresSortie;
class ThreadTraitement;

// The "Résultats" page: starts and cancels a run and shows its progress.
// The progress methods are called by the worker's thread; each one is carried
// out on the GUI thread, the worker waiting until it is done.
class PanelResultat : public wxPanel
{
public:
    PanelResultat(PanelCadres* panelcadres,
                  PanelSaisieParametresSignature* panelsaisieparametresignature,
                  PanelChoixImages* panelchoiximage, PanelParametresSortie* panelparametressortie,
                  wxWindow* parent, int id);
    virtual ~PanelResultat();

    // True from "Encadrer" until the run has ended or has been cancelled.
    bool TraitementEnCours();

    void GaugeAvancementGlobalSetRange(int valeur);
    void GaugeAvancementLocalSetRange(int valeur);
    void GaugeAvancementGlobalSetValue(int valeur);
    void GaugeAvancementLocalSetValue(int valeur);
    void SetLabelAvancementGlobal(wxString label);
    void SetLabelAvancementLocal(wxString label);
    void SetLabelNomFichierTraite(wxString label);
    void TraitementTermine();

    // Called on the GUI thread with each progress update as it is applied
    // ("GlobalRange 2", "LocalValue 1", "LabelFichier Fichier en cours: a.jpg", "Termine").
    // Nothing in the program sets it: it lets the tests check each update a run applies.
    void SetObservateur(std::function<void(const wxString&)> observateur);

private:
    void on_click_button_encadrer(wxCommandEvent& event);
    void on_click_button_annuler(wxCommandEvent& event);
    void Observe(const wxString& quoi);

    PanelCadres* panel_cadres;
    PanelSaisieParametresSignature* panel_signature;
    PanelChoixImages* panel_choix_images;
    PanelParametresSortie* panel_parametres_sortie;
    ThreadTraitement* thread_traitement;
    bool traitement_en_cours;
    // Set by the current worker as its object is destroyed.
    std::shared_ptr<std::atomic<bool>> fin_thread;
    // True while the cancel handler waits for the worker to end.
    bool attente_fin_thread;
    std::function<void(const wxString&)> observateur;

protected:
    wxBoxSizer* sizer_panel_resultat;
    wxStaticBox* sizer_avancement_local_staticbox;
    wxStaticBox* sizer_avancement_global_staticbox;
    wxGauge* gauge_avancement_global;
    wxGauge* gauge_avancement_local;
    wxStaticText* label_avancement_global;
    wxStaticText* label_avancement_local;
    wxStaticText* label_nom_fichier_traite;
    wxButton* button_encadrer;
    wxButton* button_annuler;
};

#endif
