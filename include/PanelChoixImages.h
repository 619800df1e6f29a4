#ifndef PANELCHOIXIMAGES_H
#define PANELCHOIXIMAGES_H

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tavolin
{
// Collects every directory met by a walk, each one in front of the others.
// Kept in the program's namespace: the toolkit has an internal class of the same name.
class wxDirTraverserSimple : public wxDirTraverser
{
public:
    explicit wxDirTraverserSimple(wxArrayString& dirs);
    virtual ~wxDirTraverserSimple();
    wxDirTraverseResult OnFile(const wxString& filename) override;
    wxDirTraverseResult OnDir(const wxString& dirname) override;

private:
    wxArrayString& m_dir;
};
} // namespace tavolin

// The "Choix des Images" page: the source root and, on request, all its sub-directories.
class PanelChoixImages : public wxPanel
{
public:
    PanelChoixImages(wxWindow* parent, int id);
    virtual ~PanelChoixImages();

    // Number of source directories; 0 before a root is chosen.
    unsigned int GetNombreRepertoires();
    // Full path of directory `numero`, in sorted order (sorts the list in place).
    wxString GetRepertoireSource(int numero);
    // Path of directory `numero` relative to the root, "/" for the root (sorts in place).
    wxString GetNomSousRepertoire(int numero);

protected:
    wxBoxSizer* sizer_panel_choix_images;
    wxStaticText* label_repertoire;
    wxTextCtrl* text_ctrl_repertoire;
    wxButton* button_choix_repertoire;
    wxCheckBox* checkbox_parcours_recursif;
    wxBoxSizer* sizer_panel_saisie_repertoire;

private:
    void on_click_button_choix_repertoire(wxCommandEvent& event);
    void on_click_checkbox_parcours_recursif(wxCommandEvent& event);

    wxWindow* mon_parent;
    wxArrayString repertoires;
    wxArrayString noms_sous_repertoires;
};

#endif
