#ifndef THREADTRAITEMENT_H
#define THREADTRAITEMENT_H

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include <wx/dir.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "Encadreur.h"

class PanelCadres;
class PanelSaisieParametresSignature;
class PanelChoixImages;
class PanelParametresSortie;
class PanelResultat;

// The worker of one run (detached: the toolkit deletes it when it ends). It
// walks the source directories, creates the output tree and frames every JPEG
// file for every output. Every read of a page and every progress update is
// carried out on the GUI thread.
class ThreadTraitement : public wxThread
{
public:
    // `fin`, when given, is set to true as the object is destroyed.
    ThreadTraitement(PanelCadres* panelcadres,
                     PanelSaisieParametresSignature* panelsaisieparametresignature,
                     PanelChoixImages* panelchoiximage,
                     PanelParametresSortie* panelparametressortie, PanelResultat* panelresultat,
                     std::shared_ptr<std::atomic<bool>> fin = nullptr);
    void OnExit() override;
    virtual ~ThreadTraitement();
    ExitCode Entry() override;

    // Number of worker objects alive in the process: the tests and the run benchmark wait
    // for it to fall to 0, since a detached worker outlives the end of its run.
    static int NombreInstances();

private:
    // Whether a source directory could be read when the run started.
    enum class Acces
    {
        ouvert,
        // It cannot be listed.
        illisible,
        // Its path is too long to be opened.
        trop_long,
        // It can be listed but not entered: none of its entries can be reached.
        impenetrable
    };

    // What one source directory held when the run started.
    struct ContenuRepertoire
    {
        Acces acces = Acces::illisible;
        std::vector<wxString> noms;
    };

    void EncadreFichiers(unsigned int num);
    bool CreeListeImage(wxString repertoiresource);
    static ContenuRepertoire ListeRepertoire(const wxString& repertoire);
    // `fd`: the same directory opened by the system, or -1.
    static void RecupereFichiers(wxString extension, wxDir& dir, int fd,
                                 std::vector<wxString>& noms);

    // Sets the end flag when destroyed, after every other member.
    struct SignalFin
    {
        std::shared_ptr<std::atomic<bool>> fin;
        ~SignalFin()
        {
            if (fin)
                fin->store(true);
        }
    };
    SignalFin signal_fin;

    Encadreur encadreur;
    PanelCadres* panel_cadres;
    PanelSaisieParametresSignature* panel_signature;
    PanelChoixImages* panel_choix_images;
    PanelParametresSortie* panel_parametres_sortie;
    PanelResultat* panel_resultat;
    std::vector<wxString> liste_images;
    // Every source directory's photos, listed once at the start of the run:
    // the files that the run writes are never framed by it.
    std::map<wxString, ContenuRepertoire> contenus;
    // A stop was requested: the run ends without its end-of-run update.
    bool arret;

    static std::atomic<int> nombre_instances;
};

#endif
