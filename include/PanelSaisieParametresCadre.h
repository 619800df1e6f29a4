/*
 * Declares one frame's settings box: a slider panel for the width, a colour button and a check box
 * for automatic colour, read back by the three getters. PanelCadres keeps one such box per frame
 * in panels_cadre.
 */
#ifndef PANELSAISIEPARAMETRESCADRE_H
#define PANELSAISIEPARAMETRESCADRE_H

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colour.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/string.h>

#include "PanelSaisieSlider.h"

// The settings of one frame: width, colour and automatic-colour flag.
class PanelSaisieParametresCadre : public wxPanel
{
public:
    PanelSaisieParametresCadre(wxWindow* parent, int id, wxString nomcadre, wxColour couleurbouton);
    virtual ~PanelSaisieParametresCadre();

    double GetPourcentage();
    wxColour GetCouleur();
    bool GetCouleurAuto();

private:
    void on_click_button_couleur_cadre(wxCommandEvent& event);

    wxStaticBoxSizer* sizer_parametres_cadre;
    PanelSaisieSlider* panel_saisie_pourcentage_cadre;
    wxStaticBox* sizer_parametres_cadre_staticbox;
    wxStaticBox* sizer_couleur_cadre_staticbox;
    wxButton* button_couleur_cadre;
    wxCheckBox* checkbox_couleur_auto;
};

#endif
