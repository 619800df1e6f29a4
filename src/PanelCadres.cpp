/*
 * Lets the user set how many frames to draw and the settings of each one. A read-only count with
 * arrows sits above a scrolled list of PanelSaisieParametresCadre boxes, with one box per frame in
 * order ("Cadre 1", "Cadre 2", …). The up arrow appends a box and the down arrow destroys the last
 * one. After each handler, NombreCadres equals the size of panels_cadre. The three getters rebuild
 * their cached vectors from the boxes on each call, so index i always refers to box i.
 */
#include "PanelCadres.h"

#include <algorithm>
#include <exception>

#include <wx/log.h>

#include "PanelSaisieSlider.h"

// Static hook shared by every instance, empty unless set elsewhere. The up handler calls it with
// the new count before it builds the box. A std::exception thrown from it cancels the addition.
std::function<void(int)> PanelCadres::essai_creation_cadre;

PanelCadres::PanelCadres(int nombrecadres, wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    NombreCadres = nombrecadres;

    label_nombre_cadres = new wxStaticText(this, -1, "Nombre de cadres: ");
    text_ctrl_nombre_cadres = new wxTextCtrl(this, -1, wxString::Format("%d", NombreCadres),
                                             wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    spin_button_nombre_cadres = PanelSaisieSlider::CreeFleches(this);
    // A notch would remove the last frame with its settings.
    PanelSaisieSlider::IgnoreMolette(text_ctrl_nombre_cadres);
    PanelSaisieSlider::IgnoreMolette(spin_button_nombre_cadres);

    wxBoxSizer* sizer_nombre_cadres = new wxBoxSizer(wxHORIZONTAL);
    sizer_nombre_cadres->Add(label_nombre_cadres, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_nombre_cadres->Add(text_ctrl_nombre_cadres, 0, wxALL | wxALIGN_CENTER, 2);
    sizer_nombre_cadres->Add(spin_button_nombre_cadres, 0, wxALL | wxALIGN_CENTER, 2);

    static_line_sep = new wxStaticLine(this, -1, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    static_line_sep->SetSizeHints(700, 2);

    sw_cadres =
        new wxScrolledWindow(this, -1, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    sw_cadres->SetScrollRate(10, 10);
    sizer_cadres = new wxBoxSizer(wxVERTICAL);
    sw_cadres->SetSizer(sizer_cadres);

    // Boxes are numbered from 1 for their titles but stored from index 0.
    panels_cadre.resize(nombrecadres);
    for (int i = 1; i <= nombrecadres; ++i)
    {
        panels_cadre[i - 1] = new PanelSaisieParametresCadre(
            sw_cadres, -1, wxString::Format("Cadre %d", i), *wxBLACK);
        sizer_cadres->Add(panels_cadre[i - 1], 0, wxEXPAND | wxALL, 2);
    }
    // Sizes the scrolled window to hold the first boxes before the outer sizer fits the panel
    // around it.
    sizer_cadres->Fit(sw_cadres);

    sizer_parametres_cadres = new wxBoxSizer(wxVERTICAL);
    sizer_parametres_cadres->Add(sizer_nombre_cadres, 0, wxALL | wxALIGN_RIGHT, 2);
    sizer_parametres_cadres->Add(static_line_sep, 0, wxEXPAND, 0);
    sizer_parametres_cadres->Add(sw_cadres, 1, wxEXPAND | wxALL, 2);
    SetSizer(sizer_parametres_cadres);

    // Must come after SetSizer: AfficheNombreCadres lays out sizer_parametres_cadres, which only
    // exists from here on.
    AfficheNombreCadres();
    sizer_parametres_cadres->Fit(this);

    // The arrows are reached through their id, so the line events of this spin button alone change
    // the count.
    Bind(wxEVT_SCROLL_LINEUP, &PanelCadres::OnSpinButtonUpNombreCadres, this,
         spin_button_nombre_cadres->GetId());
    Bind(wxEVT_SCROLL_LINEDOWN, &PanelCadres::OnSpinButtonDownNombreCadres, this,
         spin_button_nombre_cadres->GetId());
}

PanelCadres::~PanelCadres() {}

// Reads every box afresh, so a setting changed since the last call is seen; the member keeps a
// copy of the last result.
std::vector<double> PanelCadres::GetPourcentages()
{
    PourcentagesCadres.clear();
    for (PanelSaisieParametresCadre* panel : panels_cadre)
        PourcentagesCadres.push_back(panel->GetPourcentage());
    return PourcentagesCadres;
}

std::vector<wxColour> PanelCadres::GetCouleurs()
{
    CouleursCadres.clear();
    for (PanelSaisieParametresCadre* panel : panels_cadre)
        CouleursCadres.push_back(panel->GetCouleur());
    return CouleursCadres;
}

std::vector<bool> PanelCadres::GetCouleursAuto()
{
    CouleursCadresAuto.clear();
    for (PanelSaisieParametresCadre* panel : panels_cadre)
        CouleursCadresAuto.push_back(panel->GetCouleurAuto());
    return CouleursCadresAuto;
}

void PanelCadres::AfficheNombreCadres()
{
    PanelSaisieSlider::AfficheLecture(this, text_ctrl_nombre_cadres,
                                      wxString::Format("%d", NombreCadres));
    sizer_parametres_cadres->Layout();
}

void PanelCadres::OnSpinButtonUpNombreCadres(wxCommandEvent&)
{
    // The count is raised first so that the hook and the new title already see the new number; the
    // catch block brings it back in line.
    NombreCadres++;
    try
    {
        AfficheNombreCadres();
        // The place is reserved before the box exists, so a failure while building the box leaves
        // a null entry that the catch block can tell apart.
        panels_cadre.push_back(nullptr);
        if (essai_creation_cadre)
            essai_creation_cadre(NombreCadres);
        panels_cadre.back() = new PanelSaisieParametresCadre(
            sw_cadres, -1, wxString::Format("Cadre %d", NombreCadres), *wxBLACK);
        sizer_cadres->Add(panels_cadre.back(), 0, wxEXPAND | wxALL, 2);
        sizer_cadres->Layout();
        AjusteDefilement();
    }
    catch (const std::exception& e)
    {
        // FromUTF8 gives an empty string for text that is not valid UTF-8; the message is then
        // converted with the current locale instead.
        wxString texte = wxString::FromUTF8(e.what());
        if (texte.empty())
            texte = wxString(e.what());
        wxLogError(wxString::FromUTF8("On ne peut plus créer un nouveau cadre: %s"), texte);
        // Take the new place off again, so that count, list and read-out agree.
        if (static_cast<int>(panels_cadre.size()) == NombreCadres)
        {
            if (panels_cadre.back())
                panels_cadre.back()->Destroy();
            panels_cadre.pop_back();
        }
        NombreCadres = static_cast<int>(panels_cadre.size());
        AfficheNombreCadres();
        sizer_cadres->Layout();
        AjusteDefilement();
    }
}

void PanelCadres::OnSpinButtonDownNombreCadres(wxCommandEvent&)
{
    // With no frame left, a down click does nothing, so the count never goes below zero.
    if (NombreCadres == 0)
        return;
    // Destroy detaches the box from the scrolled window; the sizer and scroll range are then
    // redone to close the gap.
    panels_cadre.back()->Destroy();
    panels_cadre.pop_back();
    NombreCadres--;
    AfficheNombreCadres();
    sizer_cadres->Layout();
    AjusteDefilement();
}

// The scroll range follows the boxes added or removed.
void PanelCadres::AjusteDefilement()
{
    sw_cadres->FitInside();
}
