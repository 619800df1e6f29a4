/*
 * Collects the settings of the output images. The fields are a base directory, a type chosen in a
 * three-way radio box, and a scrolled list of PanelSaisieParametresImageSortie boxes kept in
 * panel_encadrement. Choosing a type rebuilds the list. "Aucune" empties it. The simple or
 * multiple type starts with one output and shows the count with arrows to add or remove outputs.
 * The PHPWebGallery type builds three fixed outputs and hides the count. The indexed getters read
 * box i of the list; an index outside the list gives an empty string or 0.
 */
#include "PanelParametresSortie.h"
#include "PanelSaisieSlider.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include <wx/log.h>

#include "PanelSaisieParametresImageSortie.h"
#include "PanelSaisieRepertoire.h"

namespace
{
// The caller keeps the index within the list; never read outside it.
bool IndexValide(int index, size_t nombre)
{
    // Stops a debug build at the faulty call; a release build still gets false and the caller
    // returns its empty value.
    assert(index >= 0 && static_cast<size_t>(index) < nombre);
    return index >= 0 && static_cast<size_t>(index) < nombre;
}
} // namespace

PanelParametresSortie::PanelParametresSortie(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    sizer_panel_parametres_sortie = new wxBoxSizer(wxVERTICAL);

    panel_saisie_repertoire_base = new PanelSaisieRepertoire(
        wxT("Répertoire de base des sorties: "), wxEmptyString, true, this, -1);
    sizer_panel_parametres_sortie->Add(panel_saisie_repertoire_base, 0, wxALL | wxEXPAND, 2);

    // The order of these labels is the type number: the switch in OnRadioboxSelectedTypeSortie and
    // the computed current type both rely on 0, 1 and 2 in this order.
    const wxString types[] = {wxT("Aucune"), wxT("Encadrement simple ou multiple"),
                              wxT("Sortie PHPWebGallery")};
    radio_box_type_sortie = new wxRadioBox(this, -1, wxT("Type de sortie"), wxDefaultPosition,
                                           wxDefaultSize, 3, types, 0, wxRA_SPECIFY_COLS);
    radio_box_type_sortie->SetSelection(0);
    sizer_panel_parametres_sortie->Add(radio_box_type_sortie, 0, wxALL | wxALIGN_RIGHT, 2);

    SetSizer(sizer_panel_parametres_sortie);

    label_nombre_sorties = new wxStaticText(this, -1, wxT("Nombre de sorties: "));
    // Set before the read-out is first filled, so the count shows 1 when the row is revealed.
    NombreSorties = 1;
    text_ctrl_nombre_sorties =
        new wxTextCtrl(this, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    spin_button_nombre_sorties = PanelSaisieSlider::CreeFleches(this);
    // A notch would remove the last output with its settings.
    PanelSaisieSlider::IgnoreMolette(text_ctrl_nombre_sorties);
    PanelSaisieSlider::IgnoreMolette(spin_button_nombre_sorties);
    sizer_nombre_sorties = new wxBoxSizer(wxHORIZONTAL);
    sizer_nombre_sorties->Add(label_nombre_sorties, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_nombre_sorties->Add(text_ctrl_nombre_sorties, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_nombre_sorties->Add(spin_button_nombre_sorties, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_panel_parametres_sortie->Add(sizer_nombre_sorties, 0, wxALL | wxALIGN_RIGHT, 2);
    // The count row stays hidden until the simple or multiple type is chosen.
    sizer_panel_parametres_sortie->Show(sizer_nombre_sorties, false);

    sw_parametre =
        new wxScrolledWindow(this, -1, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    sizer_parametres = new wxBoxSizer(wxVERTICAL);
    sw_parametre->SetSizer(sizer_parametres);
    // 50 steps of 20 pixels give a first virtual area of 1000 pixels each way; FitInside just
    // after sizes it to what the sizer needs.
    sw_parametre->SetScrollbars(20, 20, 50, 50, 0, 0);
    sizer_panel_parametres_sortie->Add(sw_parametre, 1, wxALL | wxEXPAND, 2);
    // The scrollable area follows the boxes from the start.
    sw_parametre->FitInside();

    AfficheNombreSorties();

    Bind(wxEVT_COMMAND_RADIOBOX_SELECTED, &PanelParametresSortie::OnRadioboxSelectedTypeSortie,
         this, radio_box_type_sortie->GetId());
    Bind(wxEVT_SCROLL_LINEUP, &PanelParametresSortie::OnSpinButtonUpNombreSorties, this,
         spin_button_nombre_sorties->GetId());
    Bind(wxEVT_SCROLL_LINEDOWN, &PanelParametresSortie::OnSpinButtonDownNombreSorties, this,
         spin_button_nombre_sorties->GetId());
}

PanelParametresSortie::~PanelParametresSortie()
{
    panel_encadrement.clear();
}

// 0 while the type is "Aucune", 3 for PHPWebGallery, otherwise the number of outputs added.
unsigned int PanelParametresSortie::GetNombreEncadrement()
{
    return panel_encadrement.size();
}

wxString PanelParametresSortie::GetNomSortie(int index)
{
    if (!IndexValide(index, panel_encadrement.size()))
        return wxString();
    return panel_encadrement[index]->GetNomSortie();
}

wxString PanelParametresSortie::GetRepertoireDestination()
{
    return panel_saisie_repertoire_base->GetRepertoire();
}

wxString PanelParametresSortie::GetSousRepertoireDestination(int index)
{
    if (!IndexValide(index, panel_encadrement.size()))
        return wxString();
    return panel_encadrement[index]->GetRepertoireDestination();
}

wxString PanelParametresSortie::GetPrefixeFichier(int index)
{
    if (!IndexValide(index, panel_encadrement.size()))
        return wxString();
    return panel_encadrement[index]->GetPrefixeFichier();
}

int PanelParametresSortie::GetQualiteEnregistrement(int index)
{
    if (!IndexValide(index, panel_encadrement.size()))
        return 0;
    return panel_encadrement[index]->GetQualiteEnregistrement();
}

int PanelParametresSortie::GetTailleRedimensionement(int index)
{
    if (!IndexValide(index, panel_encadrement.size()))
        return 0;
    return panel_encadrement[index]->GetTailleRedimensionement();
}

void PanelParametresSortie::AfficheNombreSorties()
{
    PanelSaisieSlider::AfficheLecture(this, text_ctrl_nombre_sorties,
                                      wxString::Format(wxT("%d"), NombreSorties));
    sizer_nombre_sorties->Layout();
}

void PanelParametresSortie::OnSpinButtonUpNombreSorties(wxCommandEvent& WXUNUSED(event))
{
    try
    {
        // Named after the count it will give: with two outputs, the new box is "Sortie 3".
        const wxString nom = wxT("Sortie ") + wxString::Format(wxT("%d"), NombreSorties + 1);
        // Created as a child of the scrolled window, with no resizing, prefix "cadre-" and its own
        // name as subdirectory, like the first output of this type.
        PanelSaisieParametresImageSortie* sortie = new PanelSaisieParametresImageSortie(
            nom, false, wxT("cadre-"), true, nom, true, sw_parametre, -1);
        // If push_back throws, the box already exists as a child window; it is destroyed so that
        // no stray box is left, and the error goes on to the outer catch.
        try
        {
            panel_encadrement.push_back(sortie);
        }
        catch (...)
        {
            sortie->Destroy();
            throw;
        }
        // Taken from the list rather than incremented, so the count cannot drift from the boxes.
        NombreSorties = panel_encadrement.size();
        AfficheNombreSorties();
        // The box joins the sizer only once it is in the list, so a failure above leaves the
        // layout as it was.
        sizer_parametres->Add(sortie, 1, wxALL | wxEXPAND, 2);
        sizer_parametres->Layout();
        sizer_panel_parametres_sortie->Layout();
        AjusteZoneSorties();
    }
    catch (const std::exception& e)
    {
        wxString texte = wxString::FromUTF8(e.what());
        if (texte.empty())
            texte = wxString(e.what());
        wxLogError(wxT("On ne peut plus créer une nouvelle sortie: %s"), texte);
        // Realigns the read-out with the list, which a failure left unchanged.
        NombreSorties = panel_encadrement.size();
        AfficheNombreSorties();
    }
}

void PanelParametresSortie::OnSpinButtonDownNombreSorties(wxCommandEvent& WXUNUSED(event))
{
    // At least one output always remains with this type; a down click at 1 does nothing.
    if (NombreSorties < 2 || panel_encadrement.size() < 2)
        return;
    PanelSaisieParametresImageSortie* derniere = panel_encadrement.back();
    panel_encadrement.pop_back();
    // Deleting a window also takes it out of the sizer that holds it, so the layouts below close
    // the gap.
    delete derniere;
    NombreSorties = panel_encadrement.size();
    AfficheNombreSorties();
    sizer_parametres->Layout();
    sizer_panel_parametres_sortie->Layout();
    AjusteZoneSorties();
}

void PanelParametresSortie::OnRadioboxSelectedTypeSortie(wxCommandEvent& WXUNUSED(event))
{
    // Without a base directory no output can be built: the choice is put back to "Aucune".
    if (panel_saisie_repertoire_base->GetRepertoire().IsEmpty())
    {
        radio_box_type_sortie->SetSelection(0);
        return;
    }
    // GTK also reports a click on the type already selected; that click changes nothing.
    const int type_actuel = panel_encadrement.empty()               ? 0
                            : spin_button_nombre_sorties->IsShown() ? 1
                                                                    : 2;
    const int type_choisi = radio_box_type_sortie->GetSelection();
    if (type_choisi == type_actuel)
        return;
    switch (type_choisi)
    {
    case 0:
        EnleveSorties();
        break;
    case 1:
        CreeSortieSimpleOuMultiple();
        break;
    case 2:
        CreeSortiePHPWebGallery();
        break;
    }
}

// Deletes every box and hides the count row; each of the three types goes through here before
// building its own list.
void PanelParametresSortie::EnleveSorties()
{
    for (PanelSaisieParametresImageSortie* sortie : panel_encadrement)
        delete sortie;
    panel_encadrement.clear();
    sizer_panel_parametres_sortie->Show(sizer_nombre_sorties, false);
    sizer_panel_parametres_sortie->Layout();
    AjusteZoneSorties();
}

void PanelParametresSortie::CreeSortieSimpleOuMultiple()
{
    EnleveSorties();
    // The count is reset before the row is shown again, so it never shows the previous count.
    NombreSorties = 1;
    AfficheNombreSorties();
    sizer_panel_parametres_sortie->Show(sizer_nombre_sorties, true);
    PanelSaisieParametresImageSortie* sortie = new PanelSaisieParametresImageSortie(
        wxT("Sortie 1"), false, wxT("cadre-"), true, wxT("Sortie 1"), true, sw_parametre, -1);
    panel_encadrement.push_back(sortie);
    sizer_parametres->Add(sortie, 1, wxALL | wxEXPAND, 2);
    sizer_panel_parametres_sortie->Layout();
    sizer_parametres->Layout();
    AjusteZoneSorties();
}

void PanelParametresSortie::CreeSortiePHPWebGallery()
{
    EnleveSorties();
    struct Preset
    {
        const wxChar* nom;
        bool redimensionnement;
        const wxChar* prefixe;
        const wxChar* sous_repertoire;
    };
    // Each entry gives the name, whether the image is resized, the file prefix and the
    // subdirectory. The thumbnails get "TN-" in "thumbnail", the high-resolution copy is not
    // resized and goes to "pwg_high", and the reduced image has neither prefix nor subdirectory.
    const Preset presets[] = {{wxT("Image réduite"), true, wxT(""), wxT("")},
                              {wxT("Vignette"), true, wxT("TN-"), wxT("thumbnail")},
                              {wxT("Image Haute Résolution"), false, wxT(""), wxT("pwg_high")}};
    for (const Preset& p : presets)
    {
        PanelSaisieParametresImageSortie* sortie =
            new PanelSaisieParametresImageSortie(p.nom, p.redimensionnement, p.prefixe, false,
                                                 p.sous_repertoire, false, sw_parametre, -1);
        panel_encadrement.push_back(sortie);
        sizer_parametres->Add(sortie, 1, wxALL | wxEXPAND, 2);
    }
    sizer_panel_parametres_sortie->Layout();
    sizer_parametres->Layout();
    AjusteZoneSorties();
}

// Called after every change to the list, so the scroll range keeps up with the boxes that were
// added or removed.
void PanelParametresSortie::AjusteZoneSorties()
{
    // The scrollable area follows the boxes, so that every box can be scrolled to.
    sw_parametre->FitInside();
    sw_parametre->Layout();
}
