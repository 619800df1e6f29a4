#ifndef PANELCADRES_H
#define PANELCADRES_H

#include <functional>
#include <vector>

#include <wx/colour.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "PanelSaisieParametresCadre.h"

// The "Cadres" page: the count of frames and one box per frame.
class PanelCadres : public wxPanel
{
public:
    PanelCadres(int nombrecadres, wxWindow* parent, int id);
    virtual ~PanelCadres();

    std::vector<double> GetPourcentages();
    std::vector<wxColour> GetCouleurs();
    std::vector<bool> GetCouleursAuto();

    // Called with the new count just before the up arrow creates a frame box, empty in the
    // program: lets a test make that creation fail and check the page stays consistent.
    static std::function<void(int)> essai_creation_cadre;

private:
    void AfficheNombreCadres();
    void OnSpinButtonUpNombreCadres(wxCommandEvent& event);
    void OnSpinButtonDownNombreCadres(wxCommandEvent& event);
    void AjusteDefilement();

    int NombreCadres;
    wxStaticText* label_nombre_cadres;
    wxTextCtrl* text_ctrl_nombre_cadres;
    wxSpinButton* spin_button_nombre_cadres;
    wxStaticLine* static_line_sep;
    std::vector<PanelSaisieParametresCadre*> panels_cadre;
    wxBoxSizer* sizer_parametres_cadres;
    wxBoxSizer* sizer_cadres;
    wxScrolledWindow* sw_cadres;
    std::vector<double> PourcentagesCadres;
    std::vector<wxColour> CouleursCadres;
    std::vector<bool> CouleursCadresAuto;
};

#endif
