#include "ThreadTraitement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <wx/filefn.h>
#include <wx/log.h>

#include "AppelGUI.h"
#include "PanelCadres.h"
#include "PanelChoixImages.h"
#include "PanelParametresSortie.h"
#include "PanelResultat.h"
#include "PanelSaisieParametresSignature.h"

std::atomic<int> ThreadTraitement::nombre_instances{0};

namespace
{
// Controls may only be read on the GUI thread: every read of a page goes there.
template <typename F> auto Lit(F f) -> decltype(f())
{
    return AppelGUI::Execute(std::move(f));
}

// The fatal box is shown by the GUI thread; the program ends there.
void ErreurFatale(const wxString& message)
{
    AppelGUI::Execute([&message] { wxLogFatalError(wxT("%s"), message); });
}

// One level, mode 0777; the toolkit's own message on failure is left out,
// the caller logs the program's.
bool CreeRepertoire(const wxString& repertoire)
{
    wxLogNull silence;
    return wxMkdir(repertoire, 0777);
}

// A path that the system refuses to resolve: every call that takes it whole fails.
bool TropLong(const wxString& chemin)
{
    return chemin.fn_str().length() >= PATH_MAX;
}

// A plain file, or a link to one. A photo whose path is too long is examined
// through its open directory `fd` and listed all the same, so that the engine
// reports it.
bool EstFichier(const wxString& chemin, int fd, const wxString& nom)
{
    if (!TropLong(chemin))
        return wxFileExists(chemin);
    struct stat s;
    return fd >= 0 && fstatat(fd, nom.fn_str(), &s, 0) == 0 && S_ISREG(s.st_mode);
}

// Closes a descriptor of the system's when it goes out of scope.
struct Descripteur
{
    int fd;
    ~Descripteur()
    {
        if (fd >= 0)
            close(fd);
    }
};
} // namespace

ThreadTraitement::ThreadTraitement(PanelCadres* panelcadres,
                                   PanelSaisieParametresSignature* panelsaisieparametresignature,
                                   PanelChoixImages* panelchoiximage,
                                   PanelParametresSortie* panelparametressortie,
                                   PanelResultat* panelresultat,
                                   std::shared_ptr<std::atomic<bool>> fin)
    : wxThread(wxTHREAD_DETACHED), signal_fin{std::move(fin)}, panel_cadres(panelcadres),
      panel_signature(panelsaisieparametresignature), panel_choix_images(panelchoiximage),
      panel_parametres_sortie(panelparametressortie), panel_resultat(panelresultat), arret(false)
{
    ++nombre_instances;
}

void ThreadTraitement::OnExit() {}

ThreadTraitement::~ThreadTraitement()
{
    --nombre_instances;
}

int ThreadTraitement::NombreInstances()
{
    return nombre_instances.load();
}

wxThread::ExitCode ThreadTraitement::Entry()
{
    auto nombre_repertoires = [this]
    { return Lit([this] { return panel_choix_images->GetNombreRepertoires(); }); };

    panel_resultat->GaugeAvancementGlobalSetRange(static_cast<int>(nombre_repertoires()) - 1);

    // The photos of every source directory as they are now; the engine writes
    // over none of them.
    std::vector<wxString> images_sources;
    for (unsigned int i = 0; i < nombre_repertoires(); ++i)
    {
        const wxString source =
            Lit([this, i] { return panel_choix_images->GetRepertoireSource(i); });
        if (contenus.count(source))
            continue;
        const ContenuRepertoire& contenu = contenus[source] = ListeRepertoire(source);
        for (const wxString& nom : contenu.noms)
            images_sources.push_back(source + wxT("/") + nom);
    }
    encadreur.SetImagesSources(std::move(images_sources));

    for (unsigned int i = 0; i < nombre_repertoires(); ++i)
    {
        wxString base = Lit([this] { return panel_parametres_sortie->GetRepertoireDestination(); });
        wxString relatif = Lit([this, i] { return panel_choix_images->GetNomSousRepertoire(i); });
        wxString repertoire_destination = base + relatif;
        // No base directory (type "Aucune"): nothing is created, least of all
        // below the file system's root.
        if (!base.empty() && !wxDirExists(repertoire_destination) &&
            !CreeRepertoire(repertoire_destination))
            wxLogError(wxT("erreur à la création d'un des répertoires de sortie: %s"),
                       repertoire_destination);

        wxString source = Lit([this, i] { return panel_choix_images->GetRepertoireSource(i); });
        if (CreeListeImage(source) && !liste_images.empty())
        {
            panel_resultat->SetLabelAvancementGlobal(wxT("Traitement du répertoire SOURCE") +
                                                     relatif + wxT(" en cours..."));
            EncadreFichiers(i);
            if (arret)
                return 0;
        }
        panel_resultat->GaugeAvancementGlobalSetValue(static_cast<int>(i));
    }
    panel_resultat->TraitementTermine();
    return 0;
}

bool ThreadTraitement::CreeListeImage(wxString repertoiresource)
{
    liste_images.clear();
    // A directory that was not in the list at the start is listed now.
    auto trouve = contenus.find(repertoiresource);
    const ContenuRepertoire contenu =
        trouve != contenus.end() ? trouve->second : ListeRepertoire(repertoiresource);
    switch (contenu.acces)
    {
    case Acces::ouvert:
        break;
    case Acces::illisible:
        wxLogError(wxT("erreur lors de l'ouverture du répertoire source: %s"), repertoiresource);
        return false;
    case Acces::trop_long:
        wxLogError(wxT("erreur lors de l'ouverture du répertoire source et de ses "
                       "sous-répertoires, chemin trop long: %s"),
                   repertoiresource);
        return false;
    case Acces::impenetrable:
        wxLogError(wxT("erreur lors de l'accès au contenu du répertoire source: %s"),
                   repertoiresource);
        return false;
    }
    encadreur.SetRepertoireSource(repertoiresource);
    liste_images = contenu.noms;
    return true;
}

ThreadTraitement::ContenuRepertoire ThreadTraitement::ListeRepertoire(const wxString& repertoire)
{
    ContenuRepertoire contenu;
    wxDir dir(repertoire);
    if (!dir.IsOpened())
    {
        contenu.acces = TropLong(repertoire) ? Acces::trop_long : Acces::illisible;
        return contenu;
    }
    // A directory that can be listed but not entered (read without search
    // permission) gives names whose files cannot be reached.
    const Descripteur fd{open(repertoire.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    struct stat s;
    if (fd.fd >= 0 && fstatat(fd.fd, ".", &s, 0) != 0 && errno == EACCES)
    {
        contenu.acces = Acces::impenetrable;
        return contenu;
    }
    contenu.acces = Acces::ouvert;
    RecupereFichiers(wxT("*.jpg"), dir, fd.fd, contenu.noms);
    RecupereFichiers(wxT("*.jpeg"), dir, fd.fd, contenu.noms);
    return contenu;
}

void ThreadTraitement::RecupereFichiers(wxString extension, wxDir& dir, int fd,
                                        std::vector<wxString>& noms)
{
    // The toolkit's own pattern matching tells cases apart here: every file is
    // listed and matched ignoring case. Its "files" are whatever is not a
    // directory: broken links, devices and pipes are left out.
    const wxString motif = extension.Lower();
    const wxString repertoire = dir.GetNameWithSep();
    wxString nom;
    for (bool suite = dir.GetFirst(&nom, wxEmptyString, wxDIR_FILES); suite;
         suite = dir.GetNext(&nom))
        if (wxMatchWild(motif, nom.Lower(), false) && EstFichier(repertoire + nom, fd, nom))
            noms.push_back(nom);
}

void ThreadTraitement::EncadreFichiers(unsigned int num)
{
    const int nombre_encadrement =
        static_cast<int>(Lit([this] { return panel_parametres_sortie->GetNombreEncadrement(); }));
    const int nombre_images = static_cast<int>(liste_images.size());

    panel_resultat->GaugeAvancementLocalSetRange(nombre_encadrement * nombre_images);

    if (!encadreur.SetPourcentagesCadres(Lit([this] { return panel_cadres->GetPourcentages(); })))
        ErreurFatale(wxT("erreur affectation pourcentage cadres"));
    encadreur.SetCouleursCadres(Lit([this] { return panel_cadres->GetCouleurs(); }));
    encadreur.SetCouleursAutoCadres(Lit([this] { return panel_cadres->GetCouleursAuto(); }));
    if (!encadreur.SetPourcentageFonteSignature(
            Lit([this] { return panel_signature->GetPourcentage(); })))
        ErreurFatale(wxT("erreur affectation pourcentage fonte signature"));
    encadreur.SetPositionSignature(Lit([this] { return panel_signature->GetPosition(); }));
    encadreur.SetCouleurSignature(Lit([this] { return panel_signature->GetCouleur(); }));
    encadreur.SetSignature(Lit([this] { return panel_signature->GetSignature(); }));

    for (int num_sortie = 0; num_sortie < nombre_encadrement; ++num_sortie)
    {
        const wxString base =
            Lit([this] { return panel_parametres_sortie->GetRepertoireDestination(); });
        const wxString relatif =
            Lit([this, num] { return panel_choix_images->GetNomSousRepertoire(num); });
        const wxString sous =
            Lit([this, num_sortie]
                { return panel_parametres_sortie->GetSousRepertoireDestination(num_sortie); });
        const wxString repertoire_destination = base + relatif + wxT("/") + sous;

        const bool rep_OK =
            wxDirExists(repertoire_destination) || CreeRepertoire(repertoire_destination);
        if (!rep_OK)
        {
            wxLogError(wxT("erreur à la création d'un des répertoires de sortie: %s"),
                       repertoire_destination);
            continue;
        }

        panel_resultat->SetLabelAvancementLocal(wxT("Écriture vers: DESTINATION") + relatif +
                                                wxT("/") + sous);
        encadreur.SetRepertoireDestination(repertoire_destination);
        encadreur.SetPrefixeFichier(Lit(
            [this, num_sortie] { return panel_parametres_sortie->GetPrefixeFichier(num_sortie); }));
        encadreur.SetQualiteEnregistrement(
            Lit([this, num_sortie]
                { return panel_parametres_sortie->GetQualiteEnregistrement(num_sortie); }));
        encadreur.SetRedimensionnement(
            Lit([this, num_sortie]
                { return panel_parametres_sortie->GetTailleRedimensionement(num_sortie); }));

        for (unsigned int i = 0; i < liste_images.size(); ++i)
        {
            const wxString nomfichier = liste_images[i];
            panel_resultat->SetLabelNomFichierTraite(wxT("Fichier en cours: ") + nomfichier);
            const wxString retour = encadreur.Encadre(nomfichier);
            // Cancellation point. Ends by returning from Entry(): the toolkit's
            // Exit() from a detached thread deletes the object before the
            // thread's own clean-up, which still uses it.
            if (TestDestroy())
            {
                // Delete() on the GUI thread still reads this object after it
                // has set the request: end only once the GUI thread runs calls
                // again, which it does after Delete() has returned.
                AppelGUI::Execute([] {});
                arret = true;
                return;
            }
            if (!retour.empty())
            {
                const wxString locallog =
                    Lit([this, num_sortie]
                        { return panel_parametres_sortie->GetNomSortie(num_sortie); }) +
                    wxT(": encadrement de ") + nomfichier + wxT(" PROBLÈME... ") + retour;
                wxLogError(wxT("Erreur à l'encadrement: %s"), locallog);
            }
            panel_resultat->GaugeAvancementLocalSetValue(nombre_images * num_sortie +
                                                         static_cast<int>(i) + 1);
        }
    }
}
