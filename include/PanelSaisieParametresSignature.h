/*
 * Declares the signature page: a slider for the text size, a colour button, a radio box for the
 * corner and a text field for the words, each read back by one of the four getters. PanelResultat
 * is constructed with this page.
 */
#ifndef PANELSAISIEPARAMETRESSIGNATURE_H
#define PANELSAISIEPARAMETRESSIGNATURE_H

#include <wx/button.h>
#include <wx/colour.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include "PanelSaisieSlider.h"

// The "Signature" page: size, colour, corner and text of the signature.
class PanelSaisieParametresSignature : public wxPanel
{
public:
    PanelSaisieParametresSignature(wxWindow* parent, int id, wxColour couleurbouton);
    virtual ~PanelSaisieParametresSignature();

    double GetPourcentage();
    wxColour GetCouleur();
    // The engine's PlaceSignature::coin is either top-right or bottom-right: NorthEastGravity or
    // SouthEastGravity.
    wxString GetPosition();
    wxString GetSignature();

private:
    void on_click_button_couleur_signature(wxCommandEvent& event);

    wxBoxSizer* sizer_parametres_signature;
    PanelSaisieSlider* panel_saisie_pourcentage_fonte_signature;
    wxStaticBox* sizer_couleur_signature_staticbox;
    wxButton* button_couleur_signature;
    wxRadioBox* radio_box_position_signature;
    wxStaticText* label_texte_signature;
    wxTextCtrl* text_ctrl_texte_signature;
};

#endif
