/*
 * Builds the main window: a notebook with its tabs on the left and six pages, each a panel whose
 * box sizer holds one content panel. The results panel is given the four settings panels, so it is
 * created after them and reads its parameters from them. After laying out, the window is grown so
 * that every tab shows, within the screen's work area, and that size becomes its minimum. While
 * the results panel reports processing, page changes are vetoed and closing is ignored, each with
 * a logged message.
 */
#include "FramePrincipal.h"

#include <algorithm>

#include <wx/gdicmn.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "PanelAbout.h"
#include "PanelCadres.h"
#include "PanelChoixImages.h"
#include "PanelParametresSortie.h"
#include "PanelResultat.h"
#include "PanelSaisieParametresSignature.h"

namespace
{
// A notebook page panel holding its content in a box sizer.
wxPanel* CreePage(wxNotebook* notebook, int orientation, wxBoxSizer*& sizer)
{
    // The page is a child of the notebook and owns its sizer through SetSizer.
    wxPanel* page =
        new wxPanel(notebook, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    sizer = new wxBoxSizer(orientation);
    page->SetSizer(sizer);
    return page;
}
} // namespace

FramePrincipal::FramePrincipal(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long /*style*/)
{
    // The style argument is ignored; the frame always gets the default frame style.
    Create(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE);

    panel_principal =
        new wxPanel(this, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    notebook_panel_principal =
        new wxNotebook(panel_principal, -1, wxDefaultPosition, wxDefaultSize, wxNB_LEFT);

    wxBoxSizer* sizer_pane_cadres;
    notebook_panel_principal_pane_cadres =
        CreePage(notebook_panel_principal, wxHORIZONTAL, sizer_pane_cadres);
    panel_cadres = new PanelCadres(3, notebook_panel_principal_pane_cadres, -1);
    sizer_pane_cadres->Add(panel_cadres, 1, wxEXPAND | wxALL, 3);

    wxBoxSizer* sizer_pane_signature;
    notebook_panel_principal_pane_signature =
        CreePage(notebook_panel_principal, wxHORIZONTAL, sizer_pane_signature);
    panel_signature = new PanelSaisieParametresSignature(notebook_panel_principal_pane_signature,
                                                         -1, wxColour(0, 0, 0));
    sizer_pane_signature->Add(panel_signature, 1, wxALL, 3);

    wxBoxSizer* sizer_pane_choix_images;
    notebook_panel_principal_pane_choix_Images =
        CreePage(notebook_panel_principal, wxHORIZONTAL, sizer_pane_choix_images);
    panel_choix_images = new PanelChoixImages(notebook_panel_principal_pane_choix_Images, -1);
    sizer_pane_choix_images->Add(panel_choix_images, 1, wxALL, 3);

    wxBoxSizer* sizer_pane_parametres_sortie;
    notebook_panel_principal_pane_parametres_sortie =
        CreePage(notebook_panel_principal, wxHORIZONTAL, sizer_pane_parametres_sortie);
    panel_parametres_sortie =
        new PanelParametresSortie(notebook_panel_principal_pane_parametres_sortie, -1);
    sizer_pane_parametres_sortie->Add(panel_parametres_sortie, 1, wxEXPAND | wxALL, 3);

    wxBoxSizer* sizer_pane_resultats;
    notebook_panel_principal_pane_resultat =
        CreePage(notebook_panel_principal, wxVERTICAL, sizer_pane_resultats);
    // Takes the settings panels, which must already exist.
    panel_resultat =
        new PanelResultat(panel_cadres, panel_signature, panel_choix_images,
                          panel_parametres_sortie, notebook_panel_principal_pane_resultat, -1);
    sizer_pane_resultats->Add(panel_resultat, 1, wxEXPAND | wxALL, 3);

    wxBoxSizer* sizer_pane_a_propos;
    notebook_panel_principal_pane_a_propos =
        CreePage(notebook_panel_principal, wxHORIZONTAL, sizer_pane_a_propos);
    sizer_pane_a_propos->Add(new PanelAbout(notebook_panel_principal_pane_a_propos, -1), 1,
                             wxEXPAND | wxALL, 3);

    // Tabs appear in the order added.
    notebook_panel_principal->AddPage(notebook_panel_principal_pane_cadres, wxT("Cadres"));
    notebook_panel_principal->AddPage(notebook_panel_principal_pane_signature, wxT("Signature"));
    notebook_panel_principal->AddPage(notebook_panel_principal_pane_choix_Images,
                                      wxT("Choix des Images"));
    notebook_panel_principal->AddPage(notebook_panel_principal_pane_parametres_sortie,
                                      wxT("Paramètres de sortie"));
    notebook_panel_principal->AddPage(notebook_panel_principal_pane_resultat, wxT("Résultats"));
    notebook_panel_principal->AddPage(notebook_panel_principal_pane_a_propos, wxT("À propos"));

    wxBoxSizer* sizer_panel_principal = new wxBoxSizer(wxHORIZONTAL);
    sizer_panel_principal->Add(notebook_panel_principal, 1, wxEXPAND | wxALL, 3);
    panel_principal->SetSizer(sizer_panel_principal);
    wxBoxSizer* sizer_frame_principal = new wxBoxSizer(wxHORIZONTAL);
    sizer_frame_principal->Add(panel_principal, 1, wxEXPAND, 0);
    SetSizer(sizer_frame_principal);
    // Fit first sets the client size the sizers ask for; the tabs' length is then added to it.
    sizer_frame_principal->Fit(this);
    // The notebook asks for its largest page and a strip that scrolls its tabs.
    // On the left the tabs stand one above the other, their labels turned
    // upright: showing them all takes the labels' lengths, each with its tab's
    // padding and borders, taken as twice the text's height.
    int onglets = 0;
    for (size_t i = 0; i < notebook_panel_principal->GetPageCount(); ++i)
    {
        const wxSize texte =
            notebook_panel_principal->GetTextExtent(notebook_panel_principal->GetPageText(i));
        // A label 100 pixels long and 15 high takes 130.
        onglets += texte.x + 2 * texte.y;
    }
    wxSize client = GetClientSize();
    // Only the shortfall is added: tabs taking 600 against a notebook needing 450 add 150.
    client.y += std::max(0, onglets - notebook_panel_principal->GetEffectiveMinSize().y);
    // Never beyond the screen's work area, the window manager's borders included.
    client.DecTo(wxGetClientDisplayRect().GetSize() - (GetSize() - GetClientSize()));
    // Set as a client size, as Fit does: a frame given its outer size before it
    // is first shown is placed by the window manager as if it had no size.
    SetClientSize(client);
    // The window cannot be made smaller than this computed size.
    SetSizeHints(GetSize());
    Layout();

    SetTitle(wxT("Tavolin"));

    // Only the notebook's page changes reach this handler.
    Bind(wxEVT_COMMAND_NOTEBOOK_PAGE_CHANGING, &FramePrincipal::on_notebook_page_changing, this,
         notebook_panel_principal->GetId());
    Bind(wxEVT_CLOSE_WINDOW, &FramePrincipal::on_quit, this, GetId());
}

FramePrincipal::~FramePrincipal() {}

void FramePrincipal::on_notebook_page_changing(wxNotebookEvent& event)
{
    // Veto keeps the current page while processing runs.
    if (panel_resultat->TraitementEnCours())
    {
        wxLogMessage(wxT("Vous ne pouvez pas modifier les paramètres pendant le traitement, "
                         "veuillez l'annuler avant."));
        event.Veto();
    }
}

void FramePrincipal::on_quit(wxCloseEvent& /*event*/)
{
    // Returning without closing leaves the window open.
    if (panel_resultat->TraitementEnCours())
    {
        wxLogMessage(wxT("Vous ne pouvez pas quitter le programme pendant le traitement, "
                         "veuillez l'annuler avant."));
        return;
    }
    // Unbound first, so that Close(true) reaches the default handling and destroys the frame
    // instead of returning here.
    Unbind(wxEVT_CLOSE_WINDOW, &FramePrincipal::on_quit, this, GetId());
    Close(true);
}
