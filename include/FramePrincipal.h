/*
 * Declares the main window: a wxFrame whose notebook holds six panes, one page each, with handlers
 * for a page about to change and for closing. Five pages are also kept by their own types: the
 * four that PanelResultat's constructor takes, plus PanelResultat, whose TraitementEnCours tells
 * whether a run is under way.
 */
#ifndef FRAMEPRINCIPAL_H
#define FRAMEPRINCIPAL_H

#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>

class PanelCadres;
class PanelSaisieParametresSignature;
class PanelChoixImages;
class PanelParametresSortie;
class PanelResultat;

// The main window: a notebook of six pages; page changes and closing are
// refused while a run is in progress.
class FramePrincipal : public wxFrame
{
public:
    FramePrincipal(wxWindow* parent, int id, const wxString& title,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_FRAME_STYLE);
    virtual ~FramePrincipal();

private:
    // Bound to the changing event, which wxWidgets lets a handler veto before the selection moves.
    void on_notebook_page_changing(wxNotebookEvent& event);
    void on_quit(wxCloseEvent& event);

protected:
    wxPanel* notebook_panel_principal_pane_cadres;
    wxPanel* notebook_panel_principal_pane_signature;
    wxPanel* notebook_panel_principal_pane_choix_Images;
    wxPanel* notebook_panel_principal_pane_parametres_sortie;
    wxPanel* notebook_panel_principal_pane_resultat;
    wxPanel* notebook_panel_principal_pane_a_propos;
    wxNotebook* notebook_panel_principal;
    wxPanel* panel_principal;
    PanelCadres* panel_cadres;
    PanelSaisieParametresSignature* panel_signature;
    PanelChoixImages* panel_choix_images;
    PanelParametresSortie* panel_parametres_sortie;
    PanelResultat* panel_resultat;
};

#endif
