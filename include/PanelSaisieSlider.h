#ifndef PANELSAISIESLIDER_H
#define PANELSAISIESLIDER_H

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/textctrl.h>

// A numeric input: a label, a slider over the value times 10^decimals, a
// read-only read-out and fine-adjust arrows.
class PanelSaisieSlider : public wxPanel
{
public:
    PanelSaisieSlider(wxWindow* parent, int id, wxString label, float minslider, float maxslider,
                      float valeurslider, int nombredecimales);
    virtual ~PanelSaisieSlider();

    int GetValeurEntiere();
    double GetValeurReelle();

    // Shows `texte` in a read-only read-out sized to the text and two blanks,
    // measured on a temporary text control of `proprietaire`. The caller lays out.
    static void AfficheLecture(wxWindow* proprietaire, wxTextCtrl* lecture, const wxString& texte);

    // A pair of arrows whose steps count by direction alone: its position is
    // put back in the middle of a wide range after every step. Only a click on
    // an arrow and the Up and Down keys step; typing on it changes nothing.
    static wxSpinButton* CreeFleches(wxWindow* parent);

    // The wheel over `w` is swallowed before the toolkit moves anything: a
    // count's arrows and read-out change only by clicks and keys.
    static void IgnoreMolette(wxWindow* w);

private:
    void AfficheValeurSlider();
    wxString TexteValeur();
    void on_molette(wxMouseEvent& event);
    void OnSpinButtonUpReglageFin(wxCommandEvent& event);
    void OnSpinButtonDownReglageFin(wxCommandEvent& event);

    wxBoxSizer* sizer;
    wxStaticText* label_valeur;
    wxSlider* slider_valeur;
    wxTextCtrl* text_ctrl;
    wxSpinButton* spin_button_reglage_fin;
    int nombre_decimales;
    int min;
    int max;
    int valeur;
    // Wheel rotation not yet turned into whole notches (smooth scrolling).
    int reste_molette;
};

#endif
