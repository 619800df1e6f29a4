/*
 * A labelled, read-only path field with a Choisir button that fills it from a directory dialog.
 * When choice is not allowed, the button is hidden and the path stays as given. GetRepertoire
 * returns whatever the field holds, which may be empty.
 */
#include "PanelSaisieRepertoire.h"

#include <wx/dirdlg.h>
#include <wx/filefn.h>

PanelSaisieRepertoire::PanelSaisieRepertoire(wxString label, wxString chemin, bool choixpossible,
                                             wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    label_repertoire = new wxStaticText(this, -1, label);
    text_ctrl_repertoire =
        new wxTextCtrl(this, -1, chemin, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    button_choix_repertoire =
        new wxButton(this, -1, wxT("Choisir"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);

    sizer_panel_saisie_repertoire = new wxBoxSizer(wxHORIZONTAL);
    sizer_panel_saisie_repertoire->Add(label_repertoire, 0, wxALL | wxALIGN_CENTRE, 2);
    sizer_panel_saisie_repertoire->Add(text_ctrl_repertoire, 1, wxALL | wxEXPAND, 2);
    sizer_panel_saisie_repertoire->Add(button_choix_repertoire, 0, wxALL | wxALIGN_CENTRE, 2);

    // A hidden item takes no space in the sizer, so the field stretches over the button's place.
    if (!choixpossible)
        button_choix_repertoire->Hide();

    SetSizer(sizer_panel_saisie_repertoire);

    // Bound on the panel by the button's id, since button clicks propagate to the parent.
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &PanelSaisieRepertoire::on_click_button_choix_repertoire,
         this, button_choix_repertoire->GetId());
}

PanelSaisieRepertoire::~PanelSaisieRepertoire() {}

wxString PanelSaisieRepertoire::GetRepertoire()
{
    return text_ctrl_repertoire->GetValue();
}

void PanelSaisieRepertoire::on_click_button_choix_repertoire(wxCommandEvent& WXUNUSED(event))
{
    // The dialog opens at the current path, or at the working directory when none is set.
    wxString chemin_par_defaut = text_ctrl_repertoire->GetValue();
    if (chemin_par_defaut.IsEmpty())
        chemin_par_defaut = wxGetCwd();

    // Without wxDD_DIR_MUST_EXIST the dialog offers to create a new directory.
    wxDirDialog dialogue(this, wxT("Choisissez le répertoire"), chemin_par_defaut,
                         wxDD_DEFAULT_STYLE | wxDD_NEW_DIR_BUTTON);
    // Cancel keeps the previous path.
    if (dialogue.ShowModal() == wxID_OK)
        text_ctrl_repertoire->SetValue(dialogue.GetPath());
}
