#ifndef PANELCHOIXIMAGES_H
#define PANELCHOIXIMAGES_H

#include <set>
#include <utility>
#include <vector>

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
// Collects every directory met by a walk, each one in front of the others,
// each real directory once (by device and inode). Links to directories are put
// aside and walked after the tree, each only if its target has not been seen,
// so that real directories win over links to them whatever the listing order.
// A directory whose path is too long to be opened is collected all the same,
// so that the run reports it.
// Kept in the program's namespace: the toolkit has an internal class of the same name.
class wxDirTraverserSimple : public wxDirTraverser
{
public:
    explicit wxDirTraverserSimple(wxArrayString& dirs);
    virtual ~wxDirTraverserSimple();
    wxDirTraverseResult OnFile(const wxString& filename) override;
    wxDirTraverseResult OnDir(const wxString& dirname) override;

    // Walks the open directory `dir` (named `racine`) with `flags`, then the
    // links put aside, those found below them in turn.
    void Parcourt(const wxString& racine, const wxDir& dir, int flags);

private:
    // Records the identity of the directory `nom` (links followed); false
    // when it was already seen.
    bool Nouveau(const wxString& nom);

    wxArrayString& m_dir;
    std::set<std::pair<unsigned long long, unsigned long long>> m_vus;
    std::vector<wxString> m_liens;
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
