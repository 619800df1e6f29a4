/*
 * Declares the output settings page: a base-directory chooser, a radio box for the output type
 * and, in a scrolled window, one settings box per output, whose count the arrows change. The
 * indexed getters bear the names of the per-output box's own getters, and PanelResultat is
 * constructed with this page.
 */
#ifndef PANELPARAMETRESSORTIE_H
#define PANELPARAMETRESSORTIE_H

#include <vector>

#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Forward declarations are enough here, since the page holds these panels only through pointers.
class PanelSaisieRepertoire;
class PanelSaisieParametresImageSortie;

// The "Paramètres de sortie" page: base output directory, output type and outputs.
class PanelParametresSortie : public wxPanel
{
public:
    PanelParametresSortie(wxWindow* parent, int id);
    virtual ~PanelParametresSortie();

    // Number of outputs.
    unsigned int GetNombreEncadrement();
    // An output's name is its box's title, as the per-output panel describes.
    wxString GetNomSortie(int index);
    // The base output directory, "" until one is chosen.
    wxString GetRepertoireDestination();
    // The sub-directory of output `index`.
    wxString GetSousRepertoireDestination(int index);
    wxString GetPrefixeFichier(int index);
    int GetQualiteEnregistrement(int index);
    // The per-output box's getter of this name gives 0 when resizing is off.
    int GetTailleRedimensionement(int index);

private:
    void AfficheNombreSorties();
    void OnSpinButtonUpNombreSorties(wxCommandEvent& event);
    void OnSpinButtonDownNombreSorties(wxCommandEvent& event);
    void OnRadioboxSelectedTypeSortie(wxCommandEvent& event);
    void EnleveSorties();
    void CreeSortieSimpleOuMultiple();
    void CreeSortiePHPWebGallery();
    void AjusteZoneSorties();

    int NombreSorties;
    PanelSaisieRepertoire* panel_saisie_repertoire_base;
    wxStaticText* label_nombre_sorties;
    wxTextCtrl* text_ctrl_nombre_sorties;
    wxSpinButton* spin_button_nombre_sorties;
    std::vector<PanelSaisieParametresImageSortie*> panel_encadrement;
    wxRadioBox* radio_box_type_sortie;
    wxBoxSizer* sizer_panel_parametres_sortie;
    wxBoxSizer* sizer_parametres;
    wxBoxSizer* sizer_nombre_sorties;
    wxScrolledWindow* sw_parametre;
};

#endif
