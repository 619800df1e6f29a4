/*
 * A panel for the settings of one output image set: subdirectory name, file prefix, save quality
 * and an optional maximum size, inside a static box whose label is also the output's name. Each
 * text field can be edited only when its matching flag allows it. The resize slider exists only
 * while the check box is ticked. The constructor or the check-box handler creates it through
 * CreeSliderTaille, and unticking destroys it, so every reader must allow for a null pointer.
 */
#include "PanelSaisieParametresImageSortie.h"

#include "PanelSaisieSlider.h"

PanelSaisieParametresImageSortie::PanelSaisieParametresImageSortie(
    wxString label, bool redimensionnement, wxString prefixe, bool modifprefixeposssible,
    wxString chemin, bool choixcheminpossible, wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      panel_saisie_taille_redimensionnement(nullptr)
{
    sizer_panel_saisie_parametres_image_sortie_staticbox = new wxStaticBox(this, -1, label);
    sizer_panel_saisie_parametres_image_sortie =
        new wxStaticBoxSizer(sizer_panel_saisie_parametres_image_sortie_staticbox, wxVERTICAL);

    wxBoxSizer* sizer_nom_sous_repertoire = new wxBoxSizer(wxHORIZONTAL);
    label_nom_sr = new wxStaticText(this, -1, wxT("Nom du sous-répertoire: "));
    text_ctrl_nom_sous_repertoire =
        new wxTextCtrl(this, -1, chemin, wxDefaultPosition, wxDefaultSize,
                       choixcheminpossible ? 0 : wxTE_READONLY);
    sizer_nom_sous_repertoire->Add(label_nom_sr, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_nom_sous_repertoire->Add(text_ctrl_nom_sous_repertoire, 1, wxALL | wxEXPAND, 2);
    sizer_panel_saisie_parametres_image_sortie->Add(sizer_nom_sous_repertoire, 0, wxALL | wxEXPAND,
                                                    2);

    wxBoxSizer* sizer_prefixe_fichier = new wxBoxSizer(wxHORIZONTAL);
    prefixe_fichier = new wxStaticText(this, -1, wxT("Préfixe des fichiers encadrés: "));
    text_ctrl_prefixe_fichier = new wxTextCtrl(this, -1, prefixe, wxDefaultPosition, wxDefaultSize,
                                               modifprefixeposssible ? 0 : wxTE_READONLY);
    sizer_prefixe_fichier->Add(prefixe_fichier, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_prefixe_fichier->Add(text_ctrl_prefixe_fichier, 1, wxALL | wxEXPAND, 2);
    sizer_panel_saisie_parametres_image_sortie->Add(sizer_prefixe_fichier, 0, wxALL | wxEXPAND, 2);

    // Whole percentages from 1 to 100, starting at 100; with no decimals, GetValeurEntiere returns
    // the slider's value unchanged.
    panel_saisie_qualite_enregistrement =
        new PanelSaisieSlider(this, -1, wxT("Qualité d'enregistrement (%) : "), 1, 100, 100, 0);
    sizer_panel_saisie_parametres_image_sortie->Add(panel_saisie_qualite_enregistrement, 0,
                                                    wxALL | wxEXPAND, 2);

    checkbox_redimensionnement = new wxCheckBox(this, -1, wxT("Redimensionnement"));
    sizer_panel_saisie_parametres_image_sortie->Add(checkbox_redimensionnement, 0, wxALL | wxEXPAND,
                                                    2);

    // The slider is created before SetSizer, so no explicit Layout is needed here, unlike in the
    // check-box handler.
    if (redimensionnement)
    {
        checkbox_redimensionnement->SetValue(true);
        CreeSliderTaille();
    }

    SetSizer(sizer_panel_saisie_parametres_image_sortie);

    Bind(wxEVT_COMMAND_CHECKBOX_CLICKED,
         &PanelSaisieParametresImageSortie::on_click_checkbox_redimensionnement, this,
         checkbox_redimensionnement->GetId());
}

PanelSaisieParametresImageSortie::~PanelSaisieParametresImageSortie() {}

wxString PanelSaisieParametresImageSortie::GetNomSortie()
{
    // The name is the label given to the constructor, read back from the box.
    return sizer_panel_saisie_parametres_image_sortie_staticbox->GetLabel();
}

wxString PanelSaisieParametresImageSortie::GetRepertoireDestination()
{
    return text_ctrl_nom_sous_repertoire->GetValue();
}

wxString PanelSaisieParametresImageSortie::GetPrefixeFichier()
{
    return text_ctrl_prefixe_fichier->GetValue();
}

int PanelSaisieParametresImageSortie::GetQualiteEnregistrement()
{
    return panel_saisie_qualite_enregistrement->GetValeurEntiere();
}

int PanelSaisieParametresImageSortie::GetTailleRedimensionement()
{
    // 0 stands for no resizing and is returned when the box is unticked or no slider exists; when
    // ticked with the slider at 500, it returns 500.
    if (checkbox_redimensionnement->IsChecked() && panel_saisie_taille_redimensionnement)
        return panel_saisie_taille_redimensionnement->GetValeurEntiere();
    return 0;
}

void PanelSaisieParametresImageSortie::on_click_checkbox_redimensionnement(
    wxCommandEvent& WXUNUSED(event))
{
    if (checkbox_redimensionnement->IsChecked())
    {
        // A tick never makes a second slider if one is already there.
        if (!panel_saisie_taille_redimensionnement)
            CreeSliderTaille();
        sizer_panel_saisie_parametres_image_sortie->Layout();
    }
    else if (panel_saisie_taille_redimensionnement)
    {
        // Destroying the child window also detaches it from the sizer. The pointer is reset so
        // that later reads return 0 and a new tick recreates the slider at its starting value.
        delete panel_saisie_taille_redimensionnement;
        panel_saisie_taille_redimensionnement = nullptr;
    }

    // The box changed height: let the window that holds it make room (or take it back),
    // so that the new slider is not drawn over the next box.
    InvalidateBestSize();
    if (wxWindow* parent = GetParent())
    {
        parent->FitInside();
        parent->Layout();
    }
}

// The maximum long side, back at 500, last in the box.
void PanelSaisieParametresImageSortie::CreeSliderTaille()
{
    // Each call adds a new slider at the end of the vertical box, below the check box, so callers
    // make one only when the pointer is null.
    panel_saisie_taille_redimensionnement =
        new PanelSaisieSlider(this, -1, wxT("Taille maximum du grand côté: "), 100, 3000, 500, 0);
    sizer_panel_saisie_parametres_image_sortie->Add(panel_saisie_taille_redimensionnement, 0,
                                                    wxALL | wxEXPAND, 2);
}
