#include "PanelChoixImages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <climits>

#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace tavolin
{
wxDirTraverserSimple::wxDirTraverserSimple(wxArrayString& dirs) : m_dir(dirs) {}

wxDirTraverserSimple::~wxDirTraverserSimple() {}

namespace
{
// A path that the system refuses to resolve: every call that takes it whole fails.
bool TropLong(const wxString& chemin)
{
    return chemin.fn_str().length() >= PATH_MAX;
}

// stat() or lstat() of `chemin`, through its directory when the path is too
// long: that directory was opened by the walk, so its own path is shorter.
bool Examine(const wxString& chemin, struct stat& s, bool suit_lien)
{
    if (!TropLong(chemin))
        return (suit_lien ? stat(chemin.fn_str(), &s) : lstat(chemin.fn_str(), &s)) == 0;
    const int fd = open(chemin.BeforeLast('/').fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool trouve =
        fstatat(fd, chemin.AfterLast('/').fn_str(), &s, suit_lien ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
    close(fd);
    return trouve;
}
} // namespace

wxDirTraverseResult wxDirTraverserSimple::OnFile(const wxString& filename)
{
    // The walk tells directories from files by their full paths: a directory
    // whose path is too long comes here. It is kept, as one that cannot be
    // opened is, so that the run reports it; its contents cannot be reached.
    struct stat s;
    if (TropLong(filename) && Examine(filename, s, false))
    {
        if (S_ISLNK(s.st_mode))
            m_liens.push_back(filename);
        else if (S_ISDIR(s.st_mode) && Nouveau(filename))
            m_dir.Insert(filename, 0);
    }
    return wxDIR_CONTINUE;
}

wxDirTraverseResult wxDirTraverserSimple::OnDir(const wxString& dirname)
{
    struct stat s;
    if (lstat(dirname.fn_str(), &s) == 0 && S_ISLNK(s.st_mode))
    {
        m_liens.push_back(dirname);
        return wxDIR_IGNORE;
    }
    // The same directory under another name (a bind mount): already listed.
    if (!Nouveau(dirname))
        return wxDIR_IGNORE;
    m_dir.Insert(dirname, 0);
    return wxDIR_CONTINUE;
}

bool wxDirTraverserSimple::Nouveau(const wxString& nom)
{
    struct stat s;
    // A directory that cannot be examined is kept, as one that cannot be opened is.
    if (!Examine(nom, s, true))
        return true;
    return m_vus
        .emplace(static_cast<unsigned long long>(s.st_dev),
                 static_cast<unsigned long long>(s.st_ino))
        .second;
}

void wxDirTraverserSimple::Parcourt(const wxString& racine, const wxDir& dir, int flags)
{
    Nouveau(racine);
    dir.Traverse(*this, wxEmptyString, flags);
    // Links met while walking links make the next round; each round in name
    // order, so that the list does not depend on the order of the listing.
    while (!m_liens.empty())
    {
        std::vector<wxString> liens;
        liens.swap(m_liens);
        std::sort(liens.begin(), liens.end());
        for (const wxString& lien : liens)
        {
            // A link whose target is gone or already listed adds nothing.
            struct stat s;
            if (!Examine(lien, s, true) || !S_ISDIR(s.st_mode) || !Nouveau(lien))
                continue;
            m_dir.Insert(lien, 0);
            wxDir cible;
            bool ouvert;
            {
                wxLogNull silence;
                ouvert = cible.Open(lien);
            }
            if (ouvert)
                cible.Traverse(*this, wxEmptyString, flags);
        }
    }
}
} // namespace tavolin

PanelChoixImages::PanelChoixImages(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      mon_parent(parent)
{
    label_repertoire = new wxStaticText(this, -1, wxT("Répertoire Source: "));
    text_ctrl_repertoire =
        new wxTextCtrl(this, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    button_choix_repertoire =
        new wxButton(this, -1, wxT("Choisir"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);

    sizer_panel_saisie_repertoire = new wxBoxSizer(wxHORIZONTAL);
    sizer_panel_saisie_repertoire->Add(label_repertoire, 0, wxALL | wxALIGN_CENTRE, 2);
    sizer_panel_saisie_repertoire->Add(text_ctrl_repertoire, 1, wxALL | wxEXPAND, 2);
    sizer_panel_saisie_repertoire->Add(button_choix_repertoire, 0, wxALL | wxALIGN_CENTRE, 2);

    checkbox_parcours_recursif = new wxCheckBox(this, -1, wxT("Parcours Récursif."));

    sizer_panel_choix_images = new wxBoxSizer(wxVERTICAL);
    sizer_panel_choix_images->Add(sizer_panel_saisie_repertoire, 0, wxALL | wxEXPAND, 2);
    sizer_panel_choix_images->Add(checkbox_parcours_recursif, 0, wxALL | wxALIGN_RIGHT, 2);
    SetSizer(sizer_panel_choix_images);

    checkbox_parcours_recursif->Hide();

    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &PanelChoixImages::on_click_button_choix_repertoire, this,
         button_choix_repertoire->GetId());
    Bind(wxEVT_COMMAND_CHECKBOX_CLICKED, &PanelChoixImages::on_click_checkbox_parcours_recursif,
         this, checkbox_parcours_recursif->GetId());
}

PanelChoixImages::~PanelChoixImages()
{
    repertoires.Clear();
    noms_sous_repertoires.Clear();
}

unsigned int PanelChoixImages::GetNombreRepertoires()
{
    return repertoires.GetCount();
}

wxString PanelChoixImages::GetRepertoireSource(int numero)
{
    repertoires.Sort();
    // The caller keeps the index within the list; never read outside it.
    assert(numero >= 0 && static_cast<size_t>(numero) < repertoires.GetCount());
    if (numero < 0 || static_cast<size_t>(numero) >= repertoires.GetCount())
        return wxEmptyString;
    return repertoires[numero];
}

wxString PanelChoixImages::GetNomSousRepertoire(int numero)
{
    noms_sous_repertoires.Sort();
    assert(numero >= 0 && static_cast<size_t>(numero) < noms_sous_repertoires.GetCount());
    if (numero < 0 || static_cast<size_t>(numero) >= noms_sous_repertoires.GetCount())
        return wxEmptyString;
    return noms_sous_repertoires[numero];
}

void PanelChoixImages::on_click_button_choix_repertoire(wxCommandEvent& WXUNUSED(event))
{
    wxString chemin_par_defaut = text_ctrl_repertoire->GetValue();
    if (chemin_par_defaut.IsEmpty())
        chemin_par_defaut = wxGetCwd();

    // Only an existing directory can be chosen: no button for creating one.
    wxDirDialog dialogue(this, wxT("Choisissez le répertoire source"), chemin_par_defaut,
                         wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialogue.ShowModal() != wxID_OK)
        return;

    text_ctrl_repertoire->SetValue(dialogue.GetPath());
    checkbox_parcours_recursif->Show();
    checkbox_parcours_recursif->SetValue(false);
    // The page's own sizer too: laying the parent out leaves a panel of unchanged size as
    // it was, with the check box still unplaced.
    Layout();
    mon_parent->Layout();

    repertoires.Clear();
    noms_sous_repertoires.Clear();
    repertoires.Add(text_ctrl_repertoire->GetValue());
    noms_sous_repertoires.Add(wxT("/"));
}

void PanelChoixImages::on_click_checkbox_parcours_recursif(wxCommandEvent& WXUNUSED(event))
{
    repertoires.Clear();
    noms_sous_repertoires.Clear();

    const wxString racine = text_ctrl_repertoire->GetValue();
    if (checkbox_parcours_recursif->IsChecked())
    {
        wxDir dir;
        // A root that cannot be listed any more yields the root alone.
        if (wxDir::Exists(racine) && dir.Open(racine))
        {
            tavolin::wxDirTraverserSimple traverseur(repertoires);
            traverseur.Parcourt(racine, dir, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        }
        const size_t longueur = racine.length();
        for (size_t i = 0; i < repertoires.GetCount(); ++i)
        {
            wxString nom = repertoires[i].Mid(longueur);
            // A root ending with the separator ("/"): keep the separator in front of the
            // relative name, so that "/" stays first and the names append to a base directory.
            if (!nom.StartsWith(wxString(wxFILE_SEP_PATH)))
                nom.Prepend(wxFILE_SEP_PATH);
            noms_sous_repertoires.Add(nom);
        }
    }
    repertoires.Add(racine);
    noms_sous_repertoires.Add(wxT("/"));
}
