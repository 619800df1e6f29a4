#ifndef PANELSAISIEREPERTOIRE_H
#define PANELSAISIEREPERTOIRE_H

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// A label, a read-only field showing a directory and a "Choisir" button.
class PanelSaisieRepertoire : public wxPanel
{
public:
    PanelSaisieRepertoire(wxString label, wxString chemin, bool choixpossible, wxWindow* parent,
                          int id);
    virtual ~PanelSaisieRepertoire();

    // The directory shown in the field.
    wxString GetRepertoire();

private:
    void on_click_button_choix_repertoire(wxCommandEvent& event);

    wxStaticText* label_repertoire;
    wxTextCtrl* text_ctrl_repertoire;
    wxButton* button_choix_repertoire;
    wxBoxSizer* sizer_panel_saisie_repertoire;
};

#endif
