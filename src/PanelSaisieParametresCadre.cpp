/*
 * A panel for one frame's settings: a slider for its size in percent, a colour button and an
 * automatic-colour check box, all inside a static box titled with the name passed in. The button's
 * background colour is the stored colour. The constructor sets it, the click handler replaces it
 * from a colour dialog, and GetCouleur reads it back. The getters only read the controls' current
 * state.
 */
#include "PanelSaisieParametresCadre.h"

#include <wx/colordlg.h>

PanelSaisieParametresCadre::PanelSaisieParametresCadre(wxWindow* parent, int id, wxString nomcadre,
                                                       wxColour couleurbouton)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    sizer_couleur_cadre_staticbox = new wxStaticBox(this, -1, "Couleur");
    sizer_parametres_cadre_staticbox = new wxStaticBox(this, -1, nomcadre);
    // The slider runs from 0 to 15, starts at 1.5 and has one decimal, so it holds the integers 0
    // to 150 and starts at 15, and GetPourcentage divides by ten.
    panel_saisie_pourcentage_cadre =
        new PanelSaisieSlider(this, -1, "Pourcentage: ", 0, 15, 1.5, 1);
    button_couleur_cadre =
        new wxButton(this, -1, "-             -", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    checkbox_couleur_auto = new wxCheckBox(this, -1, "Couleur Auto.");

    // The text is drawn in the background colour, so the button shows only a coloured face.
    button_couleur_cadre->SetBackgroundColour(couleurbouton);
    button_couleur_cadre->SetForegroundColour(couleurbouton);

    sizer_parametres_cadre = new wxStaticBoxSizer(sizer_parametres_cadre_staticbox, wxHORIZONTAL);
    wxStaticBoxSizer* sizer_couleur_cadre =
        new wxStaticBoxSizer(sizer_couleur_cadre_staticbox, wxHORIZONTAL);

    sizer_parametres_cadre->Add(panel_saisie_pourcentage_cadre, 1, wxEXPAND | wxALL, 2);
    sizer_couleur_cadre->Add(button_couleur_cadre, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_couleur_cadre->Add(checkbox_couleur_auto, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_parametres_cadre->Add(sizer_couleur_cadre, 0, wxEXPAND | wxALL, 2);
    SetSizer(sizer_parametres_cadre);

    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &PanelSaisieParametresCadre::on_click_button_couleur_cadre,
         this, button_couleur_cadre->GetId());
}

PanelSaisieParametresCadre::~PanelSaisieParametresCadre() {}

double PanelSaisieParametresCadre::GetPourcentage()
{
    return panel_saisie_pourcentage_cadre->GetValeurReelle();
}

wxColour PanelSaisieParametresCadre::GetCouleur()
{
    return button_couleur_cadre->GetBackgroundColour();
}

bool PanelSaisieParametresCadre::GetCouleurAuto()
{
    return checkbox_couleur_auto->GetValue();
}

void PanelSaisieParametresCadre::on_click_button_couleur_cadre(wxCommandEvent&)
{
    wxColourDialog dialogue(this);
    // On Cancel the button, and so the stored colour, stay unchanged.
    if (dialogue.ShowModal() == wxID_OK)
    {
        wxColour couleur = dialogue.GetColourData().GetColour();
        button_couleur_cadre->SetBackgroundColour(couleur);
        button_couleur_cadre->SetForegroundColour(couleur);
    }
}
