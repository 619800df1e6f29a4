/*
 * Shows the progress of a run and starts or stops it. "Encadrer" creates a ThreadTraitement with
 * the four input panels, this panel and a shared atomic end flag. The worker then reports through
 * the Gauge*, SetLabel* and TraitementTermine methods, each of which hands its widget work to
 * AppelGUI::Execute. Two flags follow the state: traitement_en_cours from start to end or cancel,
 * and attente_fin_thread while a cancel waits for the worker. Each update is also passed as text
 * to an optional observer, such as "GlobalValue 3", "Termine" or "Annule".
 */
#include "PanelResultat.h"

#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "AppelGUI.h"
#include "ThreadTraitement.h"

// Only stores the four panel pointers; they are handed to each worker thread that is created.
PanelResultat::PanelResultat(PanelCadres* panelcadres,
                             PanelSaisieParametresSignature* panelsaisieparametresignature,
                             PanelChoixImages* panelchoiximage,
                             PanelParametresSortie* panelparametressortie, wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      panel_cadres(panelcadres), panel_signature(panelsaisieparametresignature),
      panel_choix_images(panelchoiximage), panel_parametres_sortie(panelparametressortie),
      thread_traitement(nullptr), traitement_en_cours(false), attente_fin_thread(false)
{
    sizer_panel_resultat = new wxBoxSizer(wxVERTICAL);

    sizer_avancement_global_staticbox = new wxStaticBox(this, -1, wxT("Avancement Global"));
    label_avancement_global = new wxStaticText(this, -1, wxEmptyString);
    // The range of 10 holds only until the worker sets the real one.
    gauge_avancement_global =
        new wxGauge(this, -1, 10, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    gauge_avancement_global->SetValue(0);
    wxStaticBoxSizer* sizer_avancement_global =
        new wxStaticBoxSizer(sizer_avancement_global_staticbox, wxVERTICAL);
    sizer_avancement_global->Add(label_avancement_global, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_avancement_global->Add(gauge_avancement_global, 0, wxEXPAND | wxALL, 3);
    sizer_panel_resultat->Add(sizer_avancement_global, 0, wxEXPAND | wxALL, 3);

    sizer_avancement_local_staticbox = new wxStaticBox(this, -1, wxT("Avancement Local"));
    label_avancement_local = new wxStaticText(this, -1, wxEmptyString);
    label_nom_fichier_traite = new wxStaticText(this, -1, wxEmptyString);
    gauge_avancement_local =
        new wxGauge(this, -1, 10, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    gauge_avancement_local->SetValue(0);
    wxStaticBoxSizer* sizer_avancement_local =
        new wxStaticBoxSizer(sizer_avancement_local_staticbox, wxVERTICAL);
    sizer_avancement_local->Add(label_avancement_local, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_avancement_local->Add(label_nom_fichier_traite, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_avancement_local->Add(gauge_avancement_local, 0, wxEXPAND | wxALL, 3);
    sizer_panel_resultat->Add(sizer_avancement_local, 0, wxEXPAND | wxALL, 3);

    button_encadrer =
        new wxButton(this, -1, wxT("Encadrer"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // Stock id with an empty label: wxWidgets supplies the standard cancel label, and the handler
    // is bound by wxID_CANCEL below.
    button_annuler = new wxButton(this, wxID_CANCEL, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxBU_EXACTFIT);
    wxBoxSizer* sizer_boutons_resultat = new wxBoxSizer(wxHORIZONTAL);
    sizer_boutons_resultat->Add(button_encadrer, 0, wxALL | wxALIGN_CENTER, 3);
    sizer_boutons_resultat->Add(button_annuler, 0, wxALL | wxALIGN_CENTER, 3);
    // Shown only while a run is going on, in place of "Encadrer".
    button_annuler->Hide();
    sizer_panel_resultat->Add(sizer_boutons_resultat, 1, wxEXPAND | wxALL, 3);
    SetSizer(sizer_panel_resultat);

    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &PanelResultat::on_click_button_encadrer, this,
         button_encadrer->GetId());
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &PanelResultat::on_click_button_annuler, this, wxID_CANCEL);
}

PanelResultat::~PanelResultat() {}

bool PanelResultat::TraitementEnCours()
{
    return traitement_en_cours;
}

// Receives the text of each update and of the end or cancel of a run; an empty function turns
// reporting off.
void PanelResultat::SetObservateur(std::function<void(const wxString&)> f)
{
    observateur = std::move(f);
}

void PanelResultat::Observe(const wxString& quoi)
{
    if (observateur)
        observateur(quoi);
}

void PanelResultat::on_click_button_encadrer(wxCommandEvent& /*event*/)
{
    // A second click during a run, or while a cancel waits, does not start another worker.
    if (traitement_en_cours || attente_fin_thread)
        return;
    traitement_en_cours = true;
    // A run starts from empty gauges, not from what the previous one left.
    gauge_avancement_global->SetValue(0);
    gauge_avancement_local->SetValue(0);
    button_annuler->Show();
    button_encadrer->Hide();
    Layout();

    // A new flag for each run, shared with the worker; the cancel loop waits until it becomes
    // true.
    fin_thread = std::make_shared<std::atomic<bool>>(false);
    thread_traitement = new ThreadTraitement(panel_cadres, panel_signature, panel_choix_images,
                                             panel_parametres_sortie, this, fin_thread);
    // wxLogFatalError ends the program, so a run is never left half started.
    if (thread_traitement->Create() != wxTHREAD_NO_ERROR)
        wxLogFatalError(wxT("Création thread traitement impossible!"));
    else
        thread_traitement->Run();
}

void PanelResultat::on_click_button_annuler(wxCommandEvent& /*event*/)
{
    // A click while an earlier one waits for the worker does nothing.
    if (attente_fin_thread)
        return;
    int reponse = wxMessageBox(wxT("Voulez-vous vraiment interrompre le traitement ?"),
                               wxT("Tavolin"), wxYES_NO | wxICON_QUESTION, nullptr);
    // Answering no leaves the run going untouched.
    if (reponse != wxYES)
        return;

    // While the flag is set the worker has not made its end-of-run update,
    // which runs on this thread: its object is still alive.
    if (traitement_en_cours && thread_traitement)
    {
        attente_fin_thread = true;
        // The local copy keeps the flag alive for the wait loop whatever happens to the member.
        std::shared_ptr<std::atomic<bool>> fin = fin_thread;
        // Detached thread: only sets the request that TestDestroy() reports.
        thread_traitement->Delete();
        // After Delete, nothing here uses the worker object any more.
        thread_traitement = nullptr;
        // The worker may be waiting for a call of its own on this thread.
        while (!fin->load())
        {
            // Runs the worker's queued calls and every event but user input, so the worker can
            // finish while clicks and keys wait; the 1 ms sleep keeps the loop from spinning flat
            // out.
            AppelGUI::TraiteAppelsEnAttente();
            if (wxEventLoopBase* boucle = wxEventLoopBase::GetActive())
                boucle->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
            wxMilliSleep(1);
        }
        attente_fin_thread = false;
    }

    // Also reached with no run going, where it only resets the display.
    gauge_avancement_global->SetValue(0);
    gauge_avancement_local->SetValue(0);
    label_avancement_global->SetLabel(wxT("Traitement annulé !!!"));
    label_avancement_local->SetLabel(wxT("Traitement annulé !!!"));
    label_nom_fichier_traite->SetLabel(wxEmptyString);
    button_encadrer->Show();
    button_annuler->Hide();
    Layout();
    // Cleared last, after the display is restored, so "Encadrer" cannot start a run before the
    // panel is reset.
    traitement_en_cours = false;
    Observe(wxT("Annule"));
}

void PanelResultat::GaugeAvancementGlobalSetRange(int valeur)
{
    // The worker calls this, so the gauge is only touched in the step handed to AppelGUI.
    AppelGUI::Execute(
        [this, valeur]
        {
            // No source directory gives -1: an empty gauge.
            gauge_avancement_global->SetRange(valeur < 0 ? 0 : valeur);
            // The observer gets the value as received: -1 shows as "GlobalRange -1" while the
            // gauge gets 0.
            Observe(wxString::Format(wxT("GlobalRange %d"), valeur));
        });
}

void PanelResultat::GaugeAvancementLocalSetRange(int valeur)
{
    AppelGUI::Execute(
        [this, valeur]
        {
            // Same rule as the global gauge: a negative range gives an empty gauge.
            gauge_avancement_local->SetRange(valeur < 0 ? 0 : valeur);
            Observe(wxString::Format(wxT("LocalRange %d"), valeur));
        });
}

void PanelResultat::GaugeAvancementGlobalSetValue(int valeur)
{
    AppelGUI::Execute(
        [this, valeur]
        {
            gauge_avancement_global->SetValue(valeur);
            // The panel is laid out again so the gauge and its label keep their places.
            sizer_panel_resultat->Layout();
            Observe(wxString::Format(wxT("GlobalValue %d"), valeur));
        });
}

void PanelResultat::GaugeAvancementLocalSetValue(int valeur)
{
    AppelGUI::Execute(
        [this, valeur]
        {
            gauge_avancement_local->SetValue(valeur);
            sizer_panel_resultat->Layout();
            Observe(wxString::Format(wxT("LocalValue %d"), valeur));
        });
}

void PanelResultat::SetLabelAvancementGlobal(wxString label)
{
    AppelGUI::Execute(
        [this, &label]
        {
            // SetLabelText shows the text as it is, so an "&" in the text is not taken as a
            // mnemonic.
            label_avancement_global->SetLabelText(label);
            sizer_panel_resultat->Layout();
            Observe(wxT("LabelGlobal ") + label);
        });
}

void PanelResultat::SetLabelAvancementLocal(wxString label)
{
    AppelGUI::Execute(
        [this, &label]
        {
            label_avancement_local->SetLabelText(label);
            sizer_panel_resultat->Layout();
            Observe(wxT("LabelLocal ") + label);
        });
}

void PanelResultat::SetLabelNomFichierTraite(wxString label)
{
    AppelGUI::Execute(
        [this, &label]
        {
            // File names are shown as is, "&" included.
            label_nom_fichier_traite->SetLabelText(label);
            sizer_panel_resultat->Layout();
            Observe(wxT("LabelFichier ") + label);
        });
}

void PanelResultat::TraitementTermine()
{
    // One step on the GUI thread: the flag is cleared as "Encadrer" comes back.
    AppelGUI::Execute(
        [this]
        {
            traitement_en_cours = false;
            // The run is over; no later code uses the worker through this pointer.
            thread_traitement = nullptr;
            button_encadrer->Show();
            button_annuler->Hide();
            // Both labels show the end of the run, and the file name is cleared.
            label_avancement_global->SetLabel(wxT("Terminé !!!"));
            label_avancement_local->SetLabel(wxT("Terminé !!!"));
            label_nom_fichier_traite->SetLabel(wxEmptyString);
            Layout();
            Observe(wxT("Termine"));
        });
}
