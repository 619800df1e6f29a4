/*
 * A panel for the signature's settings: font size as a percentage, colour, corner and text. As in
 * the frame panel, the colour lives in the button's background, set at construction and replaced
 * through the colour dialog. The getters read the controls as they are, and the position is passed
 * out as the text of the chosen label.
 */
#include "PanelSaisieParametresSignature.h"

#include <wx/colordlg.h>

PanelSaisieParametresSignature::PanelSaisieParametresSignature(wxWindow* parent, int id,
                                                               wxColour couleurbouton)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    // From 0.1 to 20, starting at 2, with one decimal: the slider holds the integers 1 to 200 and
    // starts at 20.
    panel_saisie_pourcentage_fonte_signature =
        new PanelSaisieSlider(this, -1, "Pourcentage: ", 0.1, 20, 2, 1);

    button_couleur_signature =
        new wxButton(this, -1, "-             -", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    button_couleur_signature->SetBackgroundColour(couleurbouton);
    button_couleur_signature->SetForegroundColour(couleurbouton);

    sizer_couleur_signature_staticbox = new wxStaticBox(this, -1, "Couleur");
    wxStaticBoxSizer* sizer_couleur_signature =
        new wxStaticBoxSizer(sizer_couleur_signature_staticbox, wxHORIZONTAL);
    sizer_couleur_signature->Add(button_couleur_signature, 0, wxALL | wxALIGN_CENTER, 2);

    wxBoxSizer* sizer_pourcentage_couleur_signature = new wxBoxSizer(wxHORIZONTAL);
    sizer_pourcentage_couleur_signature->Add(panel_saisie_pourcentage_fonte_signature, 1,
                                             wxALL | wxALIGN_CENTER, 2);
    sizer_pourcentage_couleur_signature->Add(sizer_couleur_signature, 0, wxALL | wxALIGN_CENTER, 2);

    // These labels are exactly what GetPosition returns, so renaming one changes the value passed
    // out.
    const wxString radio_box_position_signature_choices[] = {"Bas-Droite", "Haut-Droite"};
    // A major dimension of 0 takes the number of choices, so the two buttons sit side by side in
    // one row.
    radio_box_position_signature =
        new wxRadioBox(this, -1, "Position", wxDefaultPosition, wxDefaultSize, 2,
                       radio_box_position_signature_choices, 0, wxRA_SPECIFY_COLS);
    radio_box_position_signature->SetSelection(0);

    label_texte_signature = new wxStaticText(this, -1, "Texte de la signature: ");
    // The field starts empty, so GetSignature may return an empty string.
    text_ctrl_texte_signature = new wxTextCtrl(this, -1, wxEmptyString);

    wxBoxSizer* sizer_texte_signature = new wxBoxSizer(wxHORIZONTAL);
    sizer_texte_signature->Add(label_texte_signature, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_texte_signature->Add(text_ctrl_texte_signature, 1, wxEXPAND | wxALL, 2);

    sizer_parametres_signature = new wxBoxSizer(wxVERTICAL);
    // Only this row grows in height when the panel is taller than it needs to be.
    sizer_parametres_signature->Add(sizer_pourcentage_couleur_signature, 1, wxEXPAND | wxALL, 2);
    sizer_parametres_signature->Add(radio_box_position_signature, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_parametres_signature->Add(sizer_texte_signature, 0, wxEXPAND | wxALL, 2);
    SetSizer(sizer_parametres_signature);
    // Start at the size the controls need: laid out smaller, GTK gets negative sizes.
    sizer_parametres_signature->Fit(this);

    // The button's click propagates up to this panel, so it is bound here and filtered by the
    // button's id.
    Bind(wxEVT_COMMAND_BUTTON_CLICKED,
         &PanelSaisieParametresSignature::on_click_button_couleur_signature, this,
         button_couleur_signature->GetId());
}

PanelSaisieParametresSignature::~PanelSaisieParametresSignature() {}

double PanelSaisieParametresSignature::GetPourcentage()
{
    return panel_saisie_pourcentage_fonte_signature->GetValeurReelle();
}

wxColour PanelSaisieParametresSignature::GetCouleur()
{
    return button_couleur_signature->GetBackgroundColour();
}

// For example, the first choice gives "Bas-Droite"; a selection is always set, starting with the
// first.
wxString PanelSaisieParametresSignature::GetPosition()
{
    return radio_box_position_signature->GetStringSelection();
}

wxString PanelSaisieParametresSignature::GetSignature()
{
    return text_ctrl_texte_signature->GetValue();
}

void PanelSaisieParametresSignature::on_click_button_couleur_signature(wxCommandEvent&)
{
    wxColourDialog dialogue(this);
    // Cancel leaves the colour unchanged.
    if (dialogue.ShowModal() == wxID_OK)
    {
        wxColour couleur = dialogue.GetColourData().GetColour();
        button_couleur_signature->SetBackgroundColour(couleur);
        button_couleur_signature->SetForegroundColour(couleur);
    }
}
