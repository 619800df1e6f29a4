/*
 * Declares one output's settings box: a static box titled with the output's name around a
 * sub-directory field, a prefix field, a quality slider and a check box for resizing, with a
 * second slider for the long side. PanelParametresSortie keeps these boxes in panel_encadrement.
 */
#ifndef PANELSAISIEPARAMETRESIMAGESORTIE_H
#define PANELSAISIEPARAMETRESIMAGESORTIE_H

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Only declared, because both slider members are pointers, so its header is not needed here.
class PanelSaisieSlider;

// The settings of one output: name (the box's title), sub-directory, prefix,
// JPEG quality and optional maximum long side.
class PanelSaisieParametresImageSortie : public wxPanel
{
public:
    PanelSaisieParametresImageSortie(wxString label, bool redimensionnement, wxString prefixe,
                                     bool modifprefixeposssible, wxString chemin,
                                     bool choixcheminpossible, wxWindow* parent, int id);
    virtual ~PanelSaisieParametresImageSortie();

    wxString GetNomSortie();
    wxString GetRepertoireDestination();
    wxString GetPrefixeFichier();
    int GetQualiteEnregistrement();
    // Maximum long side in pixels, 0 when resizing is off.
    int GetTailleRedimensionement();

private:
    void on_click_checkbox_redimensionnement(wxCommandEvent& event);
    void CreeSliderTaille();

    wxStaticBox* sizer_panel_saisie_parametres_image_sortie_staticbox;
    wxStaticBoxSizer* sizer_panel_saisie_parametres_image_sortie;
    wxStaticText* label_nom_sr;
    wxTextCtrl* text_ctrl_nom_sous_repertoire;
    wxStaticText* prefixe_fichier;
    wxTextCtrl* text_ctrl_prefixe_fichier;
    PanelSaisieSlider* panel_saisie_qualite_enregistrement;
    wxCheckBox* checkbox_redimensionnement;
    PanelSaisieSlider* panel_saisie_taille_redimensionnement;
};

#endif
